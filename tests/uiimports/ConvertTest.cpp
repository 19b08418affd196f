/*
 * Runs small DXF drawings through the importers and checks the geometry that comes out. A drawing
 * is either a stored data file or text built with DxfText and saved by Write; Process then
 * converts it. The file import puts its results in the database, read back through Objects and
 * ObjectCount, while the contour and wallpaper imports are checked through the entity list of
 * their DataArea. Two tests need no drawing: they call IsSimplePolyline and ContourLevelOfLayer
 * directly with tables of cases.
 */
#include "ImportFixture.h"

#include "cadkit/qz_list.h"

#include <cmath>
#include <tuple>

namespace {

// Measures the direction from the centre to the point in degrees, counter-clockwise from the x
// axis. atan2 gives negative angles below the axis, so 360 is added there: a point straight below
// the centre gives -90 and comes back as 270. Expected angles must therefore be brought below 360
// before they are compared.
double AngleOf(const ImportFixture::Point& p, double cx, double cy) {
    double a = std::atan2(p.y - cy, p.x - cx) * 180.0 / M_PI;
    return a < 0 ? a + 360.0 : a;
}

} // namespace

TEST_F(ImportFixture, TheFileImportTurnsCirclesArcsLinesAndPolylinesIntoDxfObjects) {
    FDXFFileImport import(nullptr, Data("shapes.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    // The converted entities are held as database objects, so the list that the other imports keep
    // their results in must be empty here.
    EXPECT_EQ(LL_GET_LIST_COUNT(import.DataArea()->entity_list), 0);
    const std::vector<Object> objects = Objects();
    // The checks below pick objects by position, in the order in which the import stored them, so
    // the number is asserted before anything is indexed.
    ASSERT_EQ(objects.size(), 8u);
    for (const Object& o : objects) {
        // The stored count is a 16-bit field apart from the points themselves, and the two must
        // agree.
        EXPECT_EQ(o.count, int16(o.points.size()));
        for (const Point& p : o.points)
            EXPECT_EQ(p.number, 0);
    }

    // Radius 100: a step of 10 / (200 pi) x 360 = 5.73 degrees, points from 0 up to 360 - step.
    const double step = 10.0 / (2.0 * M_PI * 100.0) * 360.0;
    const Object& big = objects[0];
    EXPECT_EQ(big.closed, 1);
    // 360 / 5.73 is 62.8, so whole steps from 0 reach index 62 and make 63 points.
    ASSERT_EQ(big.points.size(), 63u);
    for (std::size_t i = 0; i < big.points.size(); ++i) {
        const Point& p = big.points[i];
        EXPECT_NEAR(std::hypot(p.x - 1000.0, p.y - 2000.0), 100.0, 1e-3);
        EXPECT_EQ(p.z, 30.0f);
        // The last point is off the regular grid and is checked after the loop. Index 62 would
        // fall at 62 x 5.7296 = 355.2 degrees, but the point is held at 360 - step = 354.3, which
        // leaves one full step to the start of the ring.
        if (i + 1 < big.points.size()) {
            EXPECT_NEAR(AngleOf(p, 1000, 2000), std::fmod(i * step + 360.0, 360.0), 1e-3) << i;
        }
    }
    EXPECT_NEAR(AngleOf(big.points.back(), 1000, 2000), 360.0 - step, 1e-3);
    EXPECT_NEAR(big.points[0].x, 1100.0f, 1e-3);

    // Radius 1: the step is held at 10 degrees, 36 points.
    EXPECT_EQ(objects[1].closed, 1);
    // The formula alone would give 10 / (2 pi) x 360 = 573 degrees for this radius, more than a
    // full turn, hence the upper limit. With 10 degrees the last point at 350 lies on the grid as
    // well.
    EXPECT_EQ(objects[1].points.size(), 36u);
    EXPECT_NEAR(AngleOf(objects[1].points.back(), 0, 0), 350.0, 1e-3);

    // 350 to 10 degrees sweeps 20 degrees through 0: 350, 355.7, 361.5, 367.2 and the end at 10.
    const Object& arc = objects[2];
    EXPECT_EQ(arc.closed, 0);
    ASSERT_EQ(arc.points.size(), 5u);
    // Angles past 360 are written less one turn because AngleOf returns them that way: 361.5
    // becomes 1.5 and 367.2 becomes 7.2. A fourth step would reach 372.9, beyond the end at 370,
    // so the arc's own end point closes the row.
    const double expected[] = {350.0, 350.0 + step, 350.0 + 2 * step - 360.0, 350.0 + 3 * step - 360.0, 10.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(AngleOf(arc.points[i], 0, 0), expected[i], 1e-3) << i;
        EXPECT_EQ(arc.points[i].z, 7.0f);
    }

    // A sweep of 2 degrees is not more than the step: the two end points alone.
    ASSERT_EQ(objects[3].points.size(), 2u);
    EXPECT_NEAR(AngleOf(objects[3].points[0], 0, 0), 10.0, 1e-3);
    EXPECT_NEAR(AngleOf(objects[3].points[1], 0, 0), 12.0, 1e-3);

    const Object& line = objects[4];
    EXPECT_EQ(line.closed, 0);
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.points[0].x, 1.0f);
    EXPECT_EQ(line.points[0].y, 2.0f);
    EXPECT_EQ(line.points[0].z, 3.0f);
    EXPECT_EQ(line.points[1].x, 4.0f);
    EXPECT_EQ(line.points[1].y, 5.0f);
    EXPECT_EQ(line.points[1].z, 6.0f);

    // A closed polyline of two vertices is an open object; three vertices closed by bit 1 or bit 32 stay
    // closed. These 2-D polylines give no elevation: their vertices' z does not count.
    EXPECT_EQ(objects[5].closed, 0);
    ASSERT_EQ(objects[5].points.size(), 2u);
    EXPECT_EQ(objects[5].points[1].z, 0.0f);
    EXPECT_EQ(objects[6].closed, 1);
    EXPECT_EQ(objects[6].points.size(), 3u);
    EXPECT_EQ(objects[6].points[2].x, 10.0f);
    EXPECT_EQ(objects[6].points[2].z, 0.0f);
    EXPECT_EQ(objects[7].closed, 1);
    EXPECT_EQ(objects[7].points.size(), 4u);
}

// Covers radii and angles for which the step formula gives no usable result. A radius of 0 would
// divide by zero and one of -5 would give a negative step, so both circles are expected with the
// 10 degree step and its 36 points.
TEST_F(ImportFixture, ACircleWithoutAPositiveRadiusTakesTheLargestStepAndHugeValuesKeepACountThatFits) {
    DxfText dxf;
    dxf.Section("ENTITIES");
    dxf.Group(0, "CIRCLE").Group(8, "0").Group(10, 5.0).Group(20, 5.0).Group(40, -5.0);
    dxf.Group(0, "CIRCLE").Group(8, "0").Group(10, 5.0).Group(20, 5.0).Group(40, 0.0);
    dxf.Group(0, "ARC")
        .Group(8, "0")
        .Group(10, 0.0)
        .Group(20, 0.0)
        .Group(40, 100.0)
        .Group(50, -1e300)
        .Group(51, 1e300);
    dxf.Group(0, "CIRCLE").Group(8, "0").Group(10, 5.0).Group(20, 5.0).Group(40, 1e6);
    dxf.EndSection().Eof();
    FDXFFileImport import(nullptr, Write("radius.dxf", dxf.str()), &db);
    // One transaction for the many points of the huge circle.
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    ASSERT_EQ(import.Process(nullptr), 1);
    ASSERT_EQ(db.CommitTransaction(), PtOK);
    const std::vector<Object> objects = Objects();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].points.size(), 36u);
    EXPECT_EQ(objects[1].points.size(), 36u);
    // The sweep of this arc is 2e300 degrees, far too many steps to count, so only the two points
    // that an arc needs at least are asked for, with a count that agrees.
    EXPECT_GE(objects[2].points.size(), 2u);
    EXPECT_EQ(objects[2].count, int16(objects[2].points.size()));
    // At radius 1e6 the step would be 0.00057 degrees and the ring about 628,000 points, while an
    // int16 count ends at 32767. The lower bound makes sure that the circle is still drawn finely.
    EXPECT_GT(objects[3].points.size(), 30000u);
    EXPECT_EQ(objects[3].count, int16(objects[3].points.size()));
    EXPECT_EQ(objects[3].closed, 1);
}

namespace {

// Builds a polyline entity by hand, with one vertex for each flag value given, so that flag
// combinations can be tried without a drawing. The record owns the entity and purges it at the end
// of its scope; a copy would purge the same pointer a second time. With withList false no vertex
// list is attached, which differs from a list that is empty.
struct PolylineRecord {
    QZ_ENTITY* entity = QZ_CREATE_ENTITY();
    explicit PolylineRecord(int16 flags, std::initializer_list<int16> vertexFlags, bool withList = true) {
        entity->type = QZ_POLYLINE;
        auto* record = QZ_CREATE_POLYLINE_ENT();
        record->flags = flags;
        if (withList) {
            record->vertices = LL_CREATE_LIST();
            for (int16 f : vertexFlags) {
                QZ_ENTITY* v = QZ_CREATE_ENTITY();
                v->type = QZ_VERTEX;
                auto* vertex = QZ_CREATE_VERTEX_ENT();
                vertex->flags = f;
                v->data = vertex;
                LL_ADD_LIST_ITEM(record->vertices, LL_TAIL, v, QZ_DT_VERTEX);
            }
        }
        entity->data = record;
    }
    ~PolylineRecord() { QZ_PURGE_ENTITY(entity); }
};

} // namespace

// Checks which flag bits make a polyline more than a simple one. 0x56 is 2 + 4 + 16 + 64, so 1, 8,
// 32 and 128 are allowed on the polyline; 0xDB is 1 + 2 + 8 + 16 + 64 + 128, so only 4 and 32 are
// allowed among a vertex's low eight bits.
TEST(SimplePolyline, TheMasksDecide) {
    EXPECT_EQ(kDxfPolylineNotSimpleMask, 0x56);
    EXPECT_EQ(kDxfVertexNotSimpleMask, 0xDB);
    const struct {
        int16 flags;
        int16 vertexFlag;
        int16 simple;
    } cases[] = {
        {0, 0, 1}, {1, 0, 1},  {8, 0, 1},    {32, 0, 1}, {1 | 8 | 32, 4 | 32, 1},
        {2, 0, 0}, {4, 0, 0},  {16, 0, 0},   {64, 0, 0}, {0, 1, 0},
        {0, 2, 0}, {0, 8, 0},  {0, 16, 0},   {0, 64, 0}, {0, 128, 0},
        {0, 4, 1}, {0, 32, 1}, {0x80, 0, 1},
    };
    for (const auto& c : cases) {
        // The flag under test sits on the middle vertex of three, so looking at the first or last
        // vertex alone would not pass.
        PolylineRecord p(c.flags, {0, c.vertexFlag, 0});
        EXPECT_EQ(FDXFInput::IsSimplePolyline(p.entity), c.simple) << c.flags << " " << c.vertexFlag;
    }
    PolylineRecord noList(0, {}, false);
    EXPECT_EQ(FDXFInput::IsSimplePolyline(noList.entity), 0);
    // An empty list holds no vertex that could break the rule and counts as simple, whereas a
    // polyline with no list does not.
    PolylineRecord empty(0, {});
    EXPECT_EQ(FDXFInput::IsSimplePolyline(empty.entity), 1);
    // This entity gets its type but no polyline record from the test, and must be turned down both
    // as a polyline and as a line.
    QZ_ENTITY* bare = QZ_CREATE_ENTITY();
    bare->type = QZ_POLYLINE;
    EXPECT_EQ(FDXFInput::IsSimplePolyline(bare), 0);
    bare->type = QZ_LINE;
    EXPECT_EQ(FDXFInput::IsSimplePolyline(bare), 0);
    QZ_PURGE_ENTITY(bare);
    EXPECT_EQ(FDXFInput::IsSimplePolyline(nullptr), 0);
}

// The prefix must match in case and include the underscore. After it, the longest leading part
// that forms a number counts and the rest is ignored: "5e" gives 5 and "+7x" gives 7. Text with no
// digits gives level 0 but is still a contour layer, and "inf" is such text here, although strtod
// would read it as infinity.
TEST(ContourLevel, TheNumberAfterThePrefix) {
    const struct {
        const char* layer;
        bool contour;
        double level;
    } cases[] = {
        {"Contour_65", true, 65},
        {"Contour_65.5", true, 65.5},
        {"Contour_-0.5", true, -0.5},
        {"Contour_7.", true, 7},
        {"Contour_7.5e3", true, 7500},
        {"Contour_1e-05", true, 1e-05},
        {"Contour_5e", true, 5},
        {"Contour_inf", true, 0},
        {"Contour_ -3", true, -3},
        {"Contour_+7x", true, 7},
        {"Contour_abc", true, 0},
        {"Contour_", true, 0},
        {"Contour_99999999999", true, 99999999999.0},
        {"contour_5", false, 0},
        {"Other_5", false, 0},
        {"Contour", false, 0},
        {nullptr, false, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1, which no case expects, shows that the function sets the level to 0
        // even when it returns false.
        double level = -1;
        EXPECT_EQ(ContourLevelOfLayer(c.layer, level), c.contour) << (c.layer ? c.layer : "null");
        EXPECT_EQ(level, c.level) << (c.layer ? c.layer : "null");
    }
}

TEST_F(ImportFixture, ContourPolylinesTakeTheirLevelAsHeightOthersKeepTheirs) {
    FDXFContourImport import(nullptr, Data("contours.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    EXPECT_FALSE(import.HeaderRead());
    std::vector<QZ_ENTITY*> entities = Entities(import.DataArea()->entity_list);
    ASSERT_GE(entities.size(), 3u);
    // The second layer is "Contour_65.5": its lines keep the half.
    const double heights[] = {65.0, 65.5, 12.0};
    for (int i = 0; i < 3; ++i) {
        auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entities[i]->data);
        for (QZ_ENTITY* v : Entities(polyline->vertices))
            EXPECT_EQ(static_cast<QZ_VERTEX_ENT*>(v->data)->location.z, heights[i]) << i;
    }
    for (QZ_ENTITY* e : entities) {
        EXPECT_STREQ(e->layer, "Contr DXF");
        EXPECT_STREQ(e->ltype, "BYLAYER");
        EXPECT_EQ(e->color, 256);
    }
    // The contour import leaves its polylines in the entity list and writes no objects to the
    // database, the reverse of the file import.
    EXPECT_EQ(ObjectCount(), 0);
}

namespace {

// A 2-D polyline of three vertices in its plane, with the plane's normal and elevation.
DxfText PlanePolyline(double nx, double ny, double nz, double elevation) {
    DxfText dxf;
    dxf.Section("ENTITIES").Group(0, "POLYLINE").Group(8, "0").Group(66, "1");
    // Group 30 of the POLYLINE is the elevation along the plane's normal; the vertices' own z
    // stays 0 and plays no part in it.
    dxf.Group(10, 0.0).Group(20, 0.0).Group(30, elevation);
    dxf.Group(210, nx).Group(220, ny).Group(230, nz);
    // The bulge of 0.5 belongs to the segment that starts at its vertex, from (10, 0) to (10, 3).
    // Only the first element spells out std::tuple, since the type of the list is deduced from it
    // and the plain braces then convert to that type.
    for (const auto& [x, y, bulge] : {std::tuple{0.0, 0.0, 0.0}, {10.0, 0.0, 0.5}, {10.0, 3.0, 0.0}})
        dxf.Group(0, "VERTEX").Group(8, "0").Group(10, x).Group(20, y).Group(30, 0.0).Group(42, bulge);
    dxf.Group(0, "SEQEND").EndSection().Eof();
    return dxf;
}

} // namespace

// The arbitrary-axis rule: for the normal (0, -1, 0) the plane's x runs along world x, its y along world z,
// and the elevation 5 lies at world y = -5.
TEST_F(ImportFixture, APolylineOfAVerticalPlaneStandsWhereItWasDrawn) {
    const std::string path = Write("wall.dxf", PlanePolyline(0, -1, 0, 5).str());
    FDXFFileImport import(nullptr, path, &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    const std::vector<Object> objects = Objects();
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0].points.size(), 3u);
    // The third vertex is (10, 3) in the plane: 10 along (1, 0, 0), 3 along (0, 0, 1) and 5 along
    // the normal (0, -1, 0) add up to (10, -5, 3).
    const float expected[3][3] = {{0, -5, 0}, {10, -5, 0}, {10, -5, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(objects[0].points[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(objects[0].points[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(objects[0].points[i].z, expected[i][2]) << i;
    }
    // Its arc, out of plan, came in as a chord, and the report says so.
    EXPECT_EQ(import.ReportText(), "1 arcs of bulged polyline segments came in as straight segments (chords).");

    FDXFWallpaperImport background(nullptr, path, &db);
    ASSERT_EQ(background.Process(nullptr), 1);
    const QZ_RECT_3D& box = background.DataArea()->scrn_glb->dwg_box;
    EXPECT_DOUBLE_EQ(box.min.y, -5.0);
    EXPECT_DOUBLE_EQ(box.max.y, -5.0);
    EXPECT_DOUBLE_EQ(box.max.x, 10.0);
    ASSERT_EQ(LL_GET_LIST_COUNT(background.DataArea()->entity_list), 1);
    auto* kept = static_cast<QZ_ENTITY*>(background.DataArea()->entity_list->first->data);
    // The vertices now hold world coordinates, so the entity must be a 3-D polyline with an
    // upright extrusion. With the old normal still in place, the plane could be applied to them a
    // second time.
    EXPECT_EQ(static_cast<QZ_POLYLINE_ENT*>(kept->data)->flags & 8, 8) << "a 3-D polyline now";
    EXPECT_EQ(kept->extrusion.z, 1.0);
}

TEST_F(ImportFixture, ALevelPlaneSeenFromAboveOrBelowKeepsItsPlanAndATiltedCircleIsLeftOut) {
    {
        FDXFFileImport import(nullptr, Write("up.dxf", PlanePolyline(0, 0, 1, 2).str()), &db);
        ASSERT_EQ(import.Process(nullptr), 1);
    }
    {
        FDXFFileImport import(nullptr, Write("down.dxf", PlanePolyline(0, 0, -1, 2).str()), &db);
        ASSERT_EQ(import.Process(nullptr), 1);
    }
    // Both imports wrote to the same database, so index 0 is the plane seen from above and index 1
    // the one seen from below.
    const std::vector<Object> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_FLOAT_EQ(objects[0].points[2].y, 3.0f);
    EXPECT_FLOAT_EQ(objects[0].points[2].z, 2.0f);
    // For the normal (0, 0, -1) the arbitrary-axis rule turns the plane's x to (-1, 0, 0) and
    // keeps y at (0, 1, 0), so (10, 3) at elevation 2 becomes (-10, 3, -2).
    EXPECT_FLOAT_EQ(objects[1].points[2].x, -10.0f) << "seen from below, x turns round";
    EXPECT_FLOAT_EQ(objects[1].points[2].z, -2.0f);

    DxfText dxf;
    dxf.Section("ENTITIES");
    dxf.Group(0, "CIRCLE").Group(8, "0").Group(10, 5.0).Group(20, 5.0).Group(40, 2.0);
    dxf.Group(210, 1.0).Group(220, 0.0).Group(230, 0.0);
    dxf.Group(0, "CIRCLE").Group(8, "0").Group(10, 5.0).Group(20, 5.0).Group(40, 2.0);
    dxf.EndSection().Eof();
    FDXFFileImport import(nullptr, Write("circles.dxf", dxf.str()), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    // Two polylines from the imports above and one circle make three; the circle with the normal
    // (1, 0, 0) adds nothing.
    EXPECT_EQ(ObjectCount(), 3) << "only the level circle";
    EXPECT_EQ(import.ReportText(), "Parts of the DXF drawing were not imported:\n"
                                   "1 arcs and circles drawn in a plane that is not level (their extrusion "
                                   "is not vertical), which no object of the run can follow");
}

// Survey coordinates: at y = 1.38e7 ft a float steps by a whole foot, so .5 is half a foot away.
TEST_F(ImportFixture, TheLargestRoundingToSinglePrecisionIsToldInTheRunsUnits) {
    DxfText survey;
    survey.Section("ENTITIES").Line("0", 1000.25, 13800000.5, 1003.5, 13800003.25).EndSection().Eof();
    FDXFFileImport import(nullptr, Write("survey.dxf", survey.str()), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    const std::string advice = " to the single precision in which the run keeps its points. Moving the "
                               "drawing's origin near the site before it is saved as DXF keeps its geometry.";
    // The largest single error counts, not the sum: 13800000.5 loses 0.5 and 13800003.25 loses
    // 0.25, while both x values are exact in a float. Argument 0 reports in feet and 1 in metres,
    // 0.5 x 0.3048 = 0.152.
    EXPECT_EQ(import.ReportText(0), "Coordinates were rounded by up to 0.500 ft" + advice);
    EXPECT_EQ(import.ReportText(1), "Coordinates were rounded by up to 0.152 m" + advice);
    // The value lies midway between two floats, and the tie goes to the even one, 13800000.
    EXPECT_EQ(Objects()[0].points[0].y, 13800000.0f);

    // Near the origin nothing shows.
    DxfText site;
    // 1003.1 and 2003.7 have no exact float either, but they are off by less than 0.0001, too
    // little to be reported.
    site.Section("ENTITIES").Line("0", 1000.25, 2000.5, 1003.1, 2003.7).EndSection().Eof();
    FDXFFileImport near(nullptr, Write("site.dxf", site.str()), &db);
    ASSERT_EQ(near.Process(nullptr), 1);
    EXPECT_EQ(near.ReportText(), "");
}
