// Drawings as they come from the field: 2-D polylines at their elevation, entities the import leaves out
// counted by kind and reason, bulged segments that become chords, kinds the reader does not read and
// drawing units that are not converted, all told in the import's report.
#include "ImportFixture.h"

#include <cmath>

namespace {

std::string Heading() {
    return "Parts of the DXF drawing were not imported:";
}

} // namespace

TEST_F(ImportFixture, TwoDimensionalPolylinesLieAtTheirElevationAndThreeDimensionalOnesKeepTheirHeights) {
    FDXFFileImport import(nullptr, Data("elevations.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    const std::vector<Object> objects = Objects();
    ASSERT_EQ(objects.size(), 3u);
    // The road's elevation is 12.5 whatever its vertices' z says.
    ASSERT_EQ(objects[0].points.size(), 2u);
    for (const Point& p : objects[0].points)
        EXPECT_EQ(p.z, 12.5f);
    // The wall's plane is seen from below: elevation 13.75 along -z is -13.75 in world coordinates, and x
    // turns with it.
    ASSERT_EQ(objects[1].points.size(), 2u);
    EXPECT_EQ(objects[1].points[0].x, -10.0f);
    EXPECT_EQ(objects[1].points[0].y, 20.0f);
    for (const Point& p : objects[1].points)
        EXPECT_EQ(p.z, -13.75f);
    // A 3-D polyline's vertices carry their own heights; its elevation group means nothing.
    ASSERT_EQ(objects[2].points.size(), 2u);
    EXPECT_EQ(objects[2].points[0].z, 11.0f);
    EXPECT_EQ(objects[2].points[1].z, 18.0f);
    EXPECT_EQ(import.ReportText(), "");
}

TEST_F(ImportFixture, EveryEntityLeftOutIsCountedByKindAndReason) {
    // Points on the receivers' layer, a terrain of faces, a dimension, a mesh and lines on layers that are
    // off or frozen; the line on TERRAIN comes in. Both variants take lines and leave out the rest.
    const std::string told =
        Heading() + "\n" + "3 entities on layers that are off, frozen or locked (3 LINE)\n" +
        "4 entities of kinds this import does not take (1 3DFACE, 1 DIMENSION, 2 POINT)\n" +
        "1 polylines with curve-fit or spline-fit vertices or mesh faces, which this import cannot take";
    FDXFFileImport import(nullptr, Data("dropped.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(import.ReportText(), told);
    FDXFWallpaperImport background(nullptr, Data("dropped.dxf"), &db);
    ASSERT_EQ(background.Process(nullptr), 1);
    EXPECT_EQ(LL_GET_LIST_COUNT(background.DataArea()->entity_list), 1);
    EXPECT_EQ(background.ReportText(), told);
}

TEST_F(ImportFixture, ADrawingWithoutAnEntitiesSectionSaysSo) {
    FDXFFileImport import(nullptr, Data("no_entities.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(import.ReportText(),
              Heading() + "\nThe drawing has no ENTITIES section: it holds nothing to import.");
}

TEST_F(ImportFixture, BulgedSegmentsThatBecomeChordsAreCounted) {
    FDXFFileImport import(nullptr, std::string(QAR_TEST_DATA_DIR) + "/cadkit/bulges.dxf", &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    const std::vector<Object> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].points.size(), 3u) << "the arc's chord only";
    EXPECT_EQ(objects[1].closed, 1);
    // One bulged segment in the open polyline, and the closing segment of the closed one.
    EXPECT_EQ(import.ReportText(),
              "2 arcs of bulged polyline segments came in as straight segments (chords).");
    // As a background the kit draws the arcs: nothing to tell.
    FDXFWallpaperImport background(nullptr, std::string(QAR_TEST_DATA_DIR) + "/cadkit/bulges.dxf", &db);
    ASSERT_EQ(background.Process(nullptr), 1);
    EXPECT_EQ(background.ReportText(), "");
}

TEST_F(ImportFixture, KindsNotReadAreNamedWithTheWayToKeepThemAndUnitsAreNotConverted) {
    FDXFFileImport import(nullptr, Data("unread_mm.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    EXPECT_EQ(import.DrawingUnits(), 4);
    const std::vector<Object> objects = Objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].points[1].x, 1000.0f) << "the millimetres stand as they are";
    EXPECT_EQ(
        import.ReportText(),
        Heading() + "\n" +
            "6 entities of kinds that cannot be imported (2 LWPOLYLINE, 1 MTEXT, 1 SPLINE, 1 HATCH, "
            "1 ELLIPSE)\n" +
            "To keep them, save the drawing as an R12 DXF file, which writes them as kinds this program "
            "reads, and import that file.\n" +
            "The drawing gives its units as millimetres ($INSUNITS 4): they are not converted, each "
            "drawing unit is taken as one foot, the unit the run keeps its coordinates in.");
}

TEST_F(ImportFixture, UnitsAreToldOnlyWhenTheyNameAnotherUnit) {
    struct Case {
        const char* units;
        const char* told;
    };
    const Case cases[] = {{"2", ""},
                          {"0", ""},
                          {"99", ""},
                          {"-3", ""},
                          {"1", "inches ($INSUNITS 1)"},
                          {"6", "metres ($INSUNITS 6)"},
                          {"21", "US survey feet ($INSUNITS 21)"}};
    for (const Case& c : cases) {
        DxfText dxf;
        dxf.Section("HEADER").Group(9, "$INSUNITS").Group(70, c.units).EndSection();
        dxf.Section("ENTITIES").Line("0", 0, 0, 1, 1).EndSection().Eof();
        FDXFFileImport import(nullptr, Write("units.dxf", dxf.str()), &db);
        ASSERT_EQ(import.Process(nullptr), 1);
        const std::string report = import.ReportText();
        if (!*c.told)
            EXPECT_EQ(report, "") << c.units;
        else
            EXPECT_NE(report.find(std::string("The drawing gives its units as ") + c.told), std::string::npos)
                << c.units << ": " << report;
    }
}
