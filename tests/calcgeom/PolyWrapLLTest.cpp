/*
 * Tests the wrapper that presents a zone or two coordinate arrays as a linked polygon, together
 * with the plane geometry functions that work on such a list. The constructor fills vertices and
 * list items, and the queries for containment, boundary, crossing and corners then run over them.
 * When the input does not form a polygon the list is null and the queries answer 0. A separate
 * test feeds in degenerate shapes to make sure the walks end, and the last one appends a point
 * entity to a CAD data area.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/CalcGeometry.h"
#include "CALCSND/geometry/PolyWrapLL.h"
#include "NOBJECT/FElevationLine.h"
#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"

#include <cfloat>

using PolyWrapTest = GeomFixture;

TEST_F(PolyWrapTest, ZoneGivesItsPolygon) {
    FGroundZone* zone = GroundZone({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}});
    PolyWrapLL poly(zone);
    ASSERT_EQ(poly.count, 4);
    ASSERT_NE(poly.list, nullptr);
    EXPECT_EQ(poly.list->count, 4);
    // The list's nodes are the wrapper's own items, and the links end in null on both sides. The
    // edge from the last vertex back to the first is therefore not in the list, and the queries
    // must add it themselves.
    EXPECT_EQ(poly.list->first, &poly.items[0]);
    EXPECT_EQ(poly.list->last, &poly.items[3]);
    EXPECT_EQ(poly.items[0].prev, nullptr);
    EXPECT_EQ(poly.items[3].next, nullptr);
    EXPECT_EQ(poly.items[1].data_type, QZ_DT_POLY_3D);
    EXPECT_EQ(poly.vertices[2].z, 3.0);

    FPoint inside = MakePoint(5, 5), edge = MakePoint(10, 5), outside = MakePoint(15, 5);
    EXPECT_EQ(poly.ContainsPoint(&inside), 1);
    EXPECT_EQ(poly.ContainsPoint(&edge), 0); // strictly inside only
    EXPECT_EQ(poly.OnBoundary(&edge), 1);
    // This point lies on the edge from (0, 10) back to (0, 0), the one that has no link.
    FPoint closing = MakePoint(0, 5);
    EXPECT_EQ(poly.OnBoundary(&closing), 1);
    EXPECT_EQ(poly.ContainsPoint(&outside), 0);
    EXPECT_EQ(poly.OnBoundary(&outside), 0);
    EXPECT_EQ(poly.ContainsPoint(nullptr), 0);
    QZ_POLY_3D v{0, 2, 3, 0};
    EXPECT_EQ(poly.ContainsVertex(&v), 1);
    EXPECT_EQ(poly.Contains(-1, 3), 0);

    // The segment stops at x = -1, one unit short of the zone. An infinite line at y = 5 would
    // meet it.
    EXPECT_EQ(poly.CrossesSegment(-5, 5, -1, 5), 0);
    EXPECT_EQ(poly.CrossesSegment(-5, 5, 5, 5), 1);
    EXPECT_EQ(poly.CrossesSegment(-2, 2, 2, 2), 1); // meets only the closing edge

    double z = 0;
    FPoint corner = MakePoint(10, 10);
    EXPECT_EQ(poly.VertexZAt(&corner, z), 1);
    EXPECT_EQ(z, 3.0);
    EXPECT_EQ(poly.VertexZAt(&inside, z), 0);
    // The start value 99 shows that the corners are overwritten. The z of the lower corner becomes
    // 0, although the lowest vertex has z = 1, so it is not a minimum over the heights.
    FPoint low = MakePoint(99, 99, 99), high;
    poly.LowerCorner(low);
    poly.UpperCorner(high);
    EXPECT_EQ(low.x.value, 0.0f);
    EXPECT_EQ(low.y.value, 0.0f);
    EXPECT_EQ(low.z.value, 0.0f);
    EXPECT_EQ(high.x.value, 10.0f);
    EXPECT_EQ(high.y.value, 10.0f);
}

TEST_F(PolyWrapTest, OpenObjectsGiveAnEmptyWrapper) {
    auto* line = new FElevationLine();
    held.push_back(line);
    PolyWrapLL open(line);
    PolyWrapLL none(static_cast<FPolylineObject*>(nullptr));
    // Both an open line and a null object must give the same empty wrapper, which callers can
    // query without checking it first.
    for (PolyWrapLL* poly : {&open, &none}) {
        EXPECT_EQ(poly->list, nullptr);
        EXPECT_EQ(poly->count, 0);
        FPoint p = MakePoint(1, 1), corner = MakePoint(7, 7);
        double z = -1;
        EXPECT_EQ(poly->ContainsPoint(&p), 0);
        EXPECT_EQ(poly->OnBoundary(&p), 0);
        EXPECT_EQ(poly->CrossesSegment(0, 0, 5, 5), 0);
        EXPECT_EQ(poly->VertexZAt(&p, z), 0);
        // With no vertices there is no corner to report, so the argument keeps its former value,
        // 7.
        poly->LowerCorner(corner);
        EXPECT_EQ(corner.x.value, 7.0f);
    }
}

TEST(PolyWrapArrays, OnlyMoreThanTwoCoordinates) {
    const float xs[] = {0, 4, 4}, ys[] = {0, 0, 3};
    // Two points enclose no area and give no list. From three points on a list is built, with z
    // set to 0.
    PolyWrapLL two(2, xs, ys);
    EXPECT_EQ(two.list, nullptr);
    PolyWrapLL three(3, xs, ys);
    ASSERT_EQ(three.count, 3);
    EXPECT_EQ(three.vertices[2].z, 0.0);
    // The slanted edge from (0, 0) to (4, 3) is at y = 2.25 for x = 3, so (3, 1) lies below it and
    // inside.
    EXPECT_EQ(three.Contains(3, 1), 1);
}

TEST(PolyWrapArrays, DegenerateZonesEndWithoutLooping) {
    const struct {
        const char* what;
        std::vector<float> xs, ys;
    } zones[] = {
        {"zero area, collinear", {0, 5, 10}, {0, 0, 0}},
        {"zero area, there and back", {0, 10, 0, 10}, {0, 10, 0, 10}},
        {"all points the same", {3, 3, 3, 3}, {3, 3, 3, 3}},
        {"repeated points", {0, 0, 10, 10, 10, 0}, {0, 0, 0, 10, 10, 10}},
        {"collinear points on the edges", {0, 5, 10, 10, 10, 5, 0, 0}, {0, 0, 0, 5, 10, 10, 10, 5}},
        {"vertical sliver", {2, 2, 2}, {0, 5, 10}},
    };
    // The probes include points on vertices, on edges and far outside, as the special branches are
    // most likely taken there.
    const double probes[][2] = {{5, 5}, {0, 0}, {3, 3}, {5, 0}, {2, 5}, {-1, 0}, {10, 5}, {20, 20}};
    for (const auto& zone : zones) {
        PolyWrapLL poly(int16(zone.xs.size()), zone.xs.data(), zone.ys.data());
        ASSERT_NE(poly.list, nullptr) << zone.what;
        for (const auto& probe : probes) {
            FPoint p = MakePoint(float(probe[0]), float(probe[1]));
            const int16 in = poly.ContainsPoint(&p);
            const int16 on = poly.OnBoundary(&p);
            // Inside means strictly inside, so no point may be reported both inside and on the
            // boundary, however flat the zone is.
            EXPECT_FALSE(in && on) << zone.what;
            QZ_POLY_3D v{0, probe[0], probe[1], 0};
            EXPECT_GE(DistanceToPolygon(poly.list, &v), 0.0) << zone.what;
            // The result is left unchecked on purpose of this loop: the call only has to return.
            poly.CrossesSegment(probe[0], probe[1], probe[0] + 7, probe[1] + 3);
        }
        FPoint middle = MakePoint(5, 5);
        // These shapes enclose nothing, so (5, 5) must be outside, even for the there-and-back
        // zone whose diagonal runs through it.
        if (std::string(zone.what).rfind("zero area", 0) == 0 ||
            std::string(zone.what) == "all points the same") {
            EXPECT_EQ(poly.ContainsPoint(&middle), 0) << zone.what;
        }
    }
    // Collinear points on the edges do not change what is inside.
    const float xs[] = {0, 5, 10, 10, 10, 5, 0, 0}, ys[] = {0, 0, 0, 5, 10, 10, 10, 5};
    PolyWrapLL square(8, xs, ys);
    EXPECT_EQ(square.Contains(5, 5), 1);
    EXPECT_EQ(square.Contains(5, 0), 0);
    EXPECT_EQ(square.Contains(11, 5), 0);
}

TEST(PlaneFunctions, FootBoxAndDistances) {
    QZ_POLY_3D a{0, 0, 0, 0}, b{0, 10, 0, 0}, p{0, 3, 4, 9}, foot{};
    FootOfPerpendicular(&foot, &p, &a, &b);
    // The foot of (3, 4) on the x axis is (3, 0). The z of 9 comes from the projected point, not
    // from the line.
    EXPECT_DOUBLE_EQ(foot.x, 3.0);
    EXPECT_EQ(foot.y, 0.0);
    EXPECT_EQ(foot.z, 9.0);
    QZ_POLY_3D c{0, 5, 0, 0}, d{0, 5, 10, 0}, q{0, 1, 3, 0};
    FootOfPerpendicular(&foot, &q, &c, &d);
    // EXPECT_EQ is deliberate here: a foot off by a rounding error in x would fail the box test
    // below, since that box has no width.
    EXPECT_EQ(foot.x, 5.0); // a vertical line gives a.x exactly
    EXPECT_DOUBLE_EQ(foot.y, 3.0);
    EXPECT_EQ(PointWithinSegmentBox(&foot, &c, &d), 1);
    EXPECT_EQ(PointWithinSegmentBox(&d, &c, &d), 1);
    QZ_POLY_3D beyond{0, 5, 11, 0};
    EXPECT_EQ(PointWithinSegmentBox(&beyond, &c, &d), 0);
    // Only x and y count: 3 and 4 give 5, and the height of 9 is left out.
    EXPECT_DOUBLE_EQ(QZPointPlanDistance(&a, &p), 5.0);

    const float xs[] = {0, 10, 10, 0}, ys[] = {0, 0, 10, 10};
    PolyWrapLL square(4, xs, ys);
    // For (5, 3) the nearest edge is y = 0, at distance 3. The point (13, 14) is 3 and 4 away from
    // the vertex (10, 10), which gives 5.
    QZ_POLY_3D inside{0, 5, 3, 0}, corner{0, 13, 14, 0};
    EXPECT_DOUBLE_EQ(DistanceToPolygon(square.list, &inside), 3.0);
    EXPECT_DOUBLE_EQ(DistanceToPolygon(square.list, &corner), 5.0); // beyond every edge: the nearest vertex
    // With no polygon the distance is the largest double, so it cannot win a search for the
    // nearest polygon.
    EXPECT_EQ(DistanceToPolygon(nullptr, &inside), DBL_MAX);
}

TEST(AddPointEntity, AppendsAPointOnTheLayer) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    ASSERT_NE(da, nullptr);
    FPoint p = MakePoint(1, 2, 3);
    AddPointEntity(da, "Contr DXF", "BYLAYER", p);
    // Without a data area the call does nothing, so the count below is 1 and not 2.
    AddPointEntity(nullptr, "Contr DXF", "BYLAYER", p);
    ASSERT_NE(da->entity_list, nullptr);
    ASSERT_EQ(da->entity_list->count, 1);
    auto* entity = static_cast<QZ_ENTITY*>(da->entity_list->last->data);
    EXPECT_EQ(QZ_GET_ENTITY_TYPE(entity), 1);
    EXPECT_STREQ(entity->layer, "Contr DXF");
    EXPECT_STREQ(entity->ltype, "BYLAYER");
    EXPECT_EQ(entity->color, 256);
    EXPECT_EQ(entity->extrusion.z, 1.0);
    auto* point = static_cast<QZ_PNT_ENT*>(QZ_GET_ENTITY_DATA(entity));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->pnt.x, 1.0);
    EXPECT_EQ(point->pnt.z, 3.0);
    EXPECT_EQ(point->angle, 0.0);
    // The purge comes last because entity and point lead into this data area.
    QZ_PURGE_DATA_AREA(da);
}
