#pragma once
// A plan polygon over a closed object's points (or coordinate arrays), held as a drawing-kit vertex list so
// that the kit's polygon tests run on it many times; and small plane functions on kit vertex records.

#include "cadkit/qz_types.h"
#include "platform/base/WinTypes.h"

class FPoint;
class FPolylineObject;

class PolyWrapLL {
public:
    // A closed object gives its polygon; an open or null object an empty wrapper.
    explicit PolyWrapLL(FPolylineObject* object);
    // n > 2 coordinates give a polygon with z = 0.
    PolyWrapLL(int16 n, const float* xs, const float* ys);
    ~PolyWrapLL();
    PolyWrapLL(const PolyWrapLL&) = delete;
    PolyWrapLL& operator=(const PolyWrapLL&) = delete;

    // Strictly inside: a point on the outline is not contained.
    int16 ContainsPoint(const FPoint* point) const;
    int16 ContainsVertex(const QZ_POLY_3D* vertex) const;
    int16 Contains(double x, double y) const;
    // On an edge, the closing edge included.
    int16 OnBoundary(const FPoint* point) const;
    int16 CrossesSegment(double x1, double y1, double x2, double y2) const;
    // The z of the first vertex at the point's x and y.
    int16 VertexZAt(const FPoint* point, double& z) const;
    void LowerCorner(FPoint& out) const;
    void UpperCorner(FPoint& out) const;

    LL_LIST_HDR* list = nullptr;
    LL_LIST_ITEM* items = nullptr;
    QZ_POLY_3D* vertices = nullptr;
    int16 count = 0;

private:
    void Link(int16 n);
};

// 1 when the segment meets an edge of the polygon in the list, the closing edge included.
int16 PolygonEdgesCross(const QZ_LINE_2D* segment, const LL_LIST_HDR* list);
void FootOfPerpendicular(QZ_POLY_3D* out, const QZ_POLY_3D* point, const QZ_POLY_3D* a, const QZ_POLY_3D* b);
int16 PointWithinSegmentBox(const QZ_POLY_3D* point, const QZ_POLY_3D* a, const QZ_POLY_3D* b);
double QZPointPlanDistance(const QZ_POLY_3D* a, const QZ_POLY_3D* b);
// The smallest plan distance from the point to an edge of the closed polygon; a list without vertices is
// farther than any distance.
double DistanceToPolygon(const LL_LIST_HDR* list, const QZ_POLY_3D* point);
