/*
 * Lays an evenly spaced grid of nodes over a polygon's bounding box and estimates the ground
 * height at a point from scattered points of known height. Construction fixes the window, the
 * spacing and the valid flag, which the later steps test before they work. CollectControlPoints
 * fills controlPoints through AddControlPoint, and ElevationAt reads that list, so collecting has
 * to come first. With no usable point the height falls back to averageZ, which starts at 0.
 */
#include "CALCSND/contour/FSurfaceMesh.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/GIter.h"
#include "cadkit/qz_clip.h"

#include <cmath>

namespace {

constexpr const char* kContourFile = "..\\CALCSND\\CONTOUR";

// Slack for comparisons that grows with the size of the value: 1e-7 at 0, about 0.1 at 1000000.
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
    // A sixth of the shorter side, rounded to float; spacingD takes the rounded value, so both
    // fields agree exactly.
    spacing = static_cast<float>((w < h ? w : h) / 6.0);
    spacingD = spacing;
    if (std::fabs(spacingD) <= 1e-7)
        return;
    // Makes the number of intervals even and centres them on the old range, which they then
    // replace. With spacing 100, a side from 0 to 900 gives 9, raised to 10, and becomes -50 to
    // 950 with 11 nodes; a side from 0 to 1050 gives 10 and shrinks to 25 to 1025.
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
    // Set last, so that the early returns above leave the mesh invalid.
    valid = 1;
}

bool FSurfaceMesh::InWindow(double x, double y) const {
    return lowerLeftX - Tol(lowerLeftX) <= x && x <= upperRightX + Tol(upperRightX) &&
           lowerLeftY - Tol(lowerLeftY) <= y && y <= upperRightY + Tol(upperRightY);
}

void FSurfaceMesh::AddControlPoint(double x, double y, double z) {
    // The number is used up even when the point is turned down, so stored numbers can have gaps.
    const int16 number = offered++;
    // y is not tested here. ElevationAt applies the full window later, so averageZ can include
    // points that it passes over.
    if (valid == 0 || !(xMinWide - Tol(xMinWide) <= x && x < xMaxWide - Tol(xMaxWide)))
        return;
    controlPoints.push_back(QZ_POLY_3D{number, x, y, z});
    sumZ += z;
    averageZ = sumZ / static_cast<double>(controlPoints.size());
}

void FSurfaceMesh::OfferSegment(double x1, double y1, double z1, double x2, double y2, double z2) {
    const QZ_RECT_2D window{lowerLeftX, lowerLeftY, upperRightX, upperRightY};
    const QZ_LINE_2D segment{{x1, y1}, {x2, y2}};
    QZ_LINE_2D inside{};
    QZ_LINE_2D unused{};
    QZ_CLIPWINDOW(&window, &segment, 0, &inside, &unused);
    // The result was zeroed before the clip, and four zeros are taken to mean that nothing lies in
    // the window.
    if (inside.p1.x == 0.0 && inside.p1.y == 0.0 && inside.p2.x == 0.0 && inside.p2.y == 0.0)
        return;
    const double length = std::hypot(x2 - x1, y2 - y1);
    // Height by distance from the first end of the unclipped segment: from 10 to 20 over a length
    // of 100, a clip point 25 along gets 12.5.
    auto zAt = [&](const QZ_PNT_2D& p) {
        return length > 0.0 ? z1 + (z2 - z1) * std::hypot(p.x - x1, p.y - y1) / length : z1;
    };
    const double zs = zAt(inside.p1);
    const double ze = zAt(inside.p2);
    const double clipped = std::hypot(inside.p2.x - inside.p1.x, inside.p2.y - inside.p1.y);
    // Keeps the loop below from dividing by zero and from stepping by nothing without end.
    if (clipped < 1e-7 || spacingD <= 0.0)
        return;
    // Starts at the clipped start; the far end gets a point only if a step lands on it. A clipped
    // length of 250 with spacing 100 gives points at 0, 100 and 200.
    for (double d = 0.0; d / clipped <= 1.0; d += spacingD) {
        const double t = d / clipped;
        AddControlPoint(inside.p1.x + (inside.p2.x - inside.p1.x) * t,
                        inside.p1.y + (inside.p2.y - inside.p1.y) * t, zs + (ze - zs) * t);
    }
}

void FSurfaceMesh::CollectControlPoints(PtBase* database) {
    if (valid == 0 || database == nullptr)
        return;
    GASPntIter receivers(new FReceiverAllSet(database));
    for (receivers.First(); receivers.status == PtOK; receivers.Next()) {
        const FPoint* p = receivers.point;
        if (p != nullptr && InWindow(p->x.value, p->y.value))
            AddControlPoint(p->x.value, p->y.value, p->z.value);
    }
    // Running off the end of the set is the normal finish. After another status the points
    // gathered so far stay, and the attenuators are still read.
    if (receivers.status != PtOK && receivers.status != PtEndOfSet)
        ReportDBError(nullptr, receivers.status, kContourFile, 1334);

    PtAllSet<FAttenuator> attenuators(database);
    GASSegIter it(&attenuators);
    for (it.First(); it.status == PtOK; it.Next()) {
        if (it.object == nullptr || it.firstPoint == nullptr || it.secondPoint == nullptr)
            continue;
        const int16 flags = it.object->GetCheckFlags();
        if ((flags & 0x4) != 0)
            continue;
        // Such a segment is dropped on the strength of its first point alone; the second is not
        // looked at.
        if ((flags & 0x8) != 0) {
            const auto* start = dynamic_cast<const FStructurePoint*>(it.firstPoint);
            if (start != nullptr && start->onStructure != 0)
                continue;
        }
        const FPoint& a = *it.firstPoint;
        const FPoint& b = *it.secondPoint;
        OfferSegment(a.x.value, a.y.value, a.z.value, b.x.value, b.y.value, b.z.value);
    }
    if (it.status != PtOK && it.status != PtEndOfSet)
        ReportDBError(nullptr, it.status, kContourFile, 1362);
}

int16 FSurfaceMesh::ContainsVertex(const QZ_POLY_3D* vertex) const {
    return outline != nullptr && outline->count > 2 ? outline->ContainsVertex(vertex) : 0;
}

int16 FSurfaceMesh::InsideOrNear(const QZ_POLY_3D* vertex) const {
    if (ContainsVertex(vertex) != 0)
        return 1;
    if (outline == nullptr || outline->count < 3)
        return 0;
    // The margin is a tenth of columns times spacing: 7 columns at 100 accept a vertex less than
    // 70 outside.
    return DistanceToPolygon(outline->list, vertex) < margin ? 1 : 0;
}

// Finds the quadrant, then the half of it, without trigonometric calls. With t the tangent of the
// angle into the quadrant, g is the tangent of half that angle, which rises from 0 to 1. For (1,
// 2), t is 2 and g is 0.618, above 0.414, hence sector 2. An exact 45 degrees falls in the lower
// sector.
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
        // Straight up, and straight left below, are settled here because the division further down
        // would have a divisor near zero.
        a = 1.0;
    } else if (q == 2 && dy <= e) {
        a = 2.0;
    } else {
        const double t = (q == 1 || q == 3) ? dy / dx : -dx / dy;
        const double g = std::fabs(t) > e ? (std::sqrt(t * t + 1.0) - 1.0) / t : 0.0;
        a = q - 1 + g;
    }
    // The tangent of 22.5 degrees plus the quadrant's offset, which is where each quadrant splits
    // in two.
    static const double b[4] = {0.414213562, 1.414213562, 2.414213562, 3.414213562};
    const double bq = b[q - 1];
    return static_cast<int16>(a <= bq + Tol(bq) ? 2 * q - 1 : 2 * q);
}

void FSurfaceMesh::ElevationAt(QZ_POLY_3D* vertex) {
    if (valid == 0)
        return;
    // Keeps the three nearest points of each sector, so that a cluster on one side cannot crowd
    // out the other directions.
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
        // A point must be nearer by more than the tolerance to displace another, so on a tie the
        // one offered earlier keeps its place.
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
            // This is the fourth power of the distance, so points within about 0.018 count as
            // lying on the vertex. Their height is taken as it is, since the weight would grow
            // without bound.
            if (d4 <= 1e-7) {
                coincident = true;
                coincidentZ = n.z;
                continue;
            }
            // Near points dominate: height 10 at distance 1 and 27 at distance 2 weigh 1 and 1/16,
            // which gives 11.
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
