#include "CALCSND/contour/FSurfaceMesh.h"

#include "NOBJECT/FPoint.h"

#include <cmath>

namespace {

double Tol(double v) {
    return 1e-7 * (1.0 + std::fabs(v));
}

struct Nearest {
    double distanceSquared;
    double z;
    int16 used;
};

} // namespace

FSurfaceMesh::FSurfaceMesh(FPolylineObject* zone) {
    if (zone == nullptr)
        return;
    outline = std::make_unique<PolyWrapLL>(zone);
    Layout();
}

FSurfaceMesh::FSurfaceMesh(int16 n, const float* xs, const float* ys) {
    outline = std::make_unique<PolyWrapLL>(n, xs, ys);
    Layout();
}

void FSurfaceMesh::Layout() {
    if (outline == nullptr || outline->count < 3)
        return;
    FPoint lower;
    FPoint upper;
    outline->LowerCorner(lower);
    outline->UpperCorner(upper);
    lowerLeftX = lower.x.value;
    lowerLeftY = lower.y.value;
    upperRightX = upper.x.value;
    upperRightY = upper.y.value;
    const double w = upperRightX - lowerLeftX;
    const double h = upperRightY - lowerLeftY;
    spacing = static_cast<float>((w < h ? w : h) / 6.0);
    spacingD = spacing;
    if (std::fabs(spacingD) <= 1e-7)
        return;
    auto lay = [this](double& low, double& high, int16& count) {
        int32 n = static_cast<int32>((high - low) / spacingD);
        if (n % 2 != 0)
            ++n;
        count = static_cast<int16>(n + 1);
        low = (low + high - n * spacingD) / 2.0;
        high = low + n * spacingD;
    };
    lay(lowerLeftX, upperRightX, columns);
    lay(lowerLeftY, upperRightY, rows);
    margin = columns * spacingD * 0.1;
    xMinWide = lowerLeftX - spacingD;
    xMaxWide = lowerLeftX + (columns - 1) * spacingD + spacingD;
    valid = 1;
}

bool FSurfaceMesh::InWindow(double x, double y) const {
    return lowerLeftX - Tol(lowerLeftX) <= x && x <= upperRightX + Tol(upperRightX) &&
           lowerLeftY - Tol(lowerLeftY) <= y && y <= upperRightY + Tol(upperRightY);
}

void FSurfaceMesh::AddControlPoint(double x, double y, double z) {
    if (valid == 0 || !(xMinWide - Tol(xMinWide) <= x && x < xMaxWide - Tol(xMaxWide)))
        return;
    controlPoints.push_back(QZ_POLY_3D{static_cast<int16>(controlPoints.size()), x, y, z});
    double sum = 0.0;
    for (const QZ_POLY_3D& c : controlPoints)
        sum += c.z;
    averageZ = sum / static_cast<double>(controlPoints.size());
}

int16 FSurfaceMesh::ContainsVertex(const QZ_POLY_3D* vertex) const {
    return outline != nullptr && outline->count > 2 ? outline->ContainsVertex(vertex) : 0;
}

int16 FSurfaceMesh::InsideOrNear(const QZ_POLY_3D* vertex) const {
    if (ContainsVertex(vertex) != 0)
        return 1;
    if (outline == nullptr || outline->count < 3)
        return 0;
    return DistanceToPolygon(outline->list, vertex) < margin ? 1 : 0;
}

int16 FSurfaceMesh::SectorOf(double dx, double dy) {
    const double e = 1e-7;
    int16 q;
    if (dx >= -e && dy >= -e)
        q = 1;
    else if (dx < -e && dy >= -e)
        q = 2;
    else if (dx < -e && dy < -e)
        q = 3;
    else
        q = 4;
    double a;
    if (std::fabs(dx) <= e && std::fabs(dy) <= e) {
        a = 0.0;
    } else if (q == 1 && dx <= e) {
        a = 1.0;
    } else if (q == 2 && dy <= e) {
        a = 2.0;
    } else {
        const double t = (q == 1 || q == 3) ? dy / dx : -dx / dy;
        const double g = std::fabs(t) > e ? (std::sqrt(t * t + 1.0) - 1.0) / t : 0.0;
        a = q - 1 + g;
    }
    static const double b[4] = {0.414213562, 1.414213562, 2.414213562, 3.414213562};
    const double bq = b[q - 1];
    return static_cast<int16>(a <= bq + Tol(bq) ? 2 * q - 1 : 2 * q);
}

void FSurfaceMesh::ElevationAt(QZ_POLY_3D* vertex) {
    if (valid == 0)
        return;
    Nearest table[8][3];
    for (auto& sector : table)
        for (Nearest& n : sector)
            n = Nearest{1.7e200, 0.0, 0};
    for (const QZ_POLY_3D& c : controlPoints) {
        if (!InWindow(c.x, c.y))
            continue;
        const double dx = c.x - vertex->x;
        const double dy = c.y - vertex->y;
        const double d2 = dx * dx + dy * dy;
        Nearest* s = table[SectorOf(dx, dy) - 1];
        const Nearest entry{d2, c.z, 1};
        if (s[0].distanceSquared - Tol(s[0].distanceSquared) > d2) {
            s[2] = s[1];
            s[1] = s[0];
            s[0] = entry;
        } else if (s[1].distanceSquared - Tol(s[1].distanceSquared) > d2) {
            s[2] = s[1];
            s[1] = entry;
        } else if (s[2].distanceSquared - Tol(s[2].distanceSquared) > d2) {
            s[2] = entry;
        }
    }
    double sumW = 0.0;
    double sumWZ = 0.0;
    bool any = false;
    bool coincident = false;
    double coincidentZ = 0.0;
    for (const auto& sector : table)
        for (const Nearest& n : sector) {
            if (n.used == 0)
                continue;
            any = true;
            const double d4 = n.distanceSquared * n.distanceSquared;
            if (d4 <= 1e-7) {
                coincident = true;
                coincidentZ = n.z;
                continue;
            }
            const double w = 1.0 / d4;
            sumW += w;
            sumWZ += w * n.z;
        }
    if (!any)
        vertex->z = averageZ;
    else if (coincident)
        vertex->z = coincidentZ;
    else
        vertex->z = sumWZ / sumW;
}
