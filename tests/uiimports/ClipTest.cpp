#include "ImportFixture.h"

#include "CALCSND/geometry/PolyWrapLL.h"

namespace {

using XY = std::vector<std::pair<double, double>>;

int16 FlagsOf(QZ_ENTITY* polyline) {
    return static_cast<QZ_POLYLINE_ENT*>(polyline->data)->flags;
}

} // namespace

TEST_F(ImportFixture, ClippingToTheZoneKeepsWhatTouchesItAndSplitsWhereARunLiesOutside) {
    FDXFContourImport import(nullptr, Data("contours.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    LL_LIST_HDR* list = import.DataArea()->entity_list;
    const std::size_t before = Entities(list).size();
    import.ClipToBoundary(nullptr);
    EXPECT_EQ(Entities(list).size(), before);

    const float xs[] = {0, 100, 100, 0};
    const float ys[] = {0, 0, 100, 100};
    PolyWrapLL zone(4, xs, ys);
    import.ClipToBoundary(&zone);

    std::vector<QZ_ENTITY*> e = Entities(list);
    EXPECT_EQ(Types(list),
              (std::vector<int16>{QZ_POLYLINE, QZ_POLYLINE, QZ_POLYLINE, QZ_POLYLINE, QZ_POLYLINE,
                                  QZ_POLYLINE, QZ_POLYLINE, QZ_POLYLINE, QZ_TEXT, QZ_POINT}));
    ASSERT_EQ(e.size(), 10u);
    // Inside polylines are left as they were.
    EXPECT_EQ(VertexXY(e[0]), (XY{{10, 10}, {20, 20}, {30, 10}}));
    EXPECT_EQ(FlagsOf(e[0]), 0);
    // The closed ring that leaves the zone and comes back: two open pieces, the second right after the first,
    // on the contour layer.
    EXPECT_EQ(VertexXY(e[3]), (XY{{50, 50}, {150, 50}}));
    EXPECT_EQ(FlagsOf(e[3]), 8);
    EXPECT_EQ(VertexXY(e[4]), (XY{{150, 80}, {50, 80}}));
    EXPECT_EQ(FlagsOf(e[4]), 8);
    EXPECT_STREQ(e[4]->layer, "Contr DXF");
    EXPECT_STREQ(e[4]->ltype, "BYLAYER");
    EXPECT_EQ(e[4]->color, 256);
    // The first vertex goes when its segment lies outside.
    EXPECT_EQ(VertexXY(e[5]), (XY{{150, 150}, {50, 60}}));
    EXPECT_EQ(FlagsOf(e[5]), 8);
    // The last vertex goes the same way.
    EXPECT_EQ(VertexXY(e[6]), (XY{{50, 70}, {150, 150}}));
    EXPECT_EQ(FlagsOf(e[6]), 8);
    // A segment across the zone with both ends outside stays whole; the polyline entirely outside is gone.
    EXPECT_EQ(VertexXY(e[7]), (XY{{-50, 20}, {150, 20}}));
    EXPECT_EQ(FlagsOf(e[7]), 0);
    // Of the texts only the one inside is left; the point outside stays.
    EXPECT_STREQ(static_cast<QZ_TEXT_ENT*>(e[8]->data)->value, "inside");
    EXPECT_EQ(LL_GET_LIST_COUNT(list), 10);
}

TEST_F(ImportFixture, ClippingToAnEmptyZoneLeavesNoPolylineOrText) {
    FDXFContourImport import(nullptr, Data("contours.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    PolyWrapLL none(nullptr);
    import.ClipToBoundary(&none);
    EXPECT_EQ(Types(import.DataArea()->entity_list), (std::vector<int16>{QZ_POINT}));
}
