#pragma once
// The regular grid layout over a contour zone and the ground elevation at its nodes, interpolated from
// surface control points of known elevation.

#include "CALCSND/geometry/PolyWrapLL.h"
#include "cadkit/qz_types.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <vector>

class FPolylineObject;
class PtBase;

class FSurfaceMesh {
public:
    // The zone's polygon; a null, open or degenerate zone leaves the mesh invalid.
    explicit FSurfaceMesh(FPolylineObject* zone);
    // A polygon of n > 2 corners.
    FSurfaceMesh(int16 n, const float* xs, const float* ys);
    ~FSurfaceMesh() = default;
    FSurfaceMesh(const FSurfaceMesh&) = delete;
    FSurfaceMesh& operator=(const FSurfaceMesh&) = delete;

    // The receivers' points in the window and points every spacing along the attenuator segments that
    // meet the window (not ground zones, not segments on a structure). A database error is reported.
    void CollectControlPoints(PtBase* database);
    // Offers a control point with the next running number; kept only within the widened x range of a
    // valid mesh. Updates averageZ.
    void AddControlPoint(double x, double y, double z);
    int16 ContainsVertex(const QZ_POLY_3D* vertex) const;
    int16 InsideOrNear(const QZ_POLY_3D* vertex) const;
    // Writes the ground elevation at the vertex's x, y into its z; nothing when the mesh is invalid.
    void ElevationAt(QZ_POLY_3D* vertex);

    // 1 to 8: the 45-degree sector of the direction (dx, dy), counter-clockwise from +x.
    static int16 SectorOf(double dx, double dy);

    std::unique_ptr<PolyWrapLL> outline;
    double lowerLeftX = 0.0, lowerLeftY = 0.0;
    double upperRightX = 0.0, upperRightY = 0.0;
    float spacing = 0.0f;
    double spacingD = 0.0;
    double margin = 0.0;
    double xMinWide = 0.0, xMaxWide = 0.0;
    int16 valid = 0;
    int16 rows = 0;
    int16 columns = 0;
    double averageZ = 0.0;
    std::vector<QZ_POLY_3D> controlPoints;
    int16 offered = 0;

private:
    void Layout();
    bool InWindow(double x, double y) const;
    void OfferSegment(double x1, double y1, double z1, double x2, double y2, double z2);
    double sumZ = 0.0;
};
