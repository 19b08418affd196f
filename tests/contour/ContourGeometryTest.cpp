/*
 * Tests the steps that turn the stored objects of a run into a contour grid, working on a
 * temporary object database. The fixture opens the database and writes small roadways, barriers,
 * zones and receivers into it. The tests then hand that database to the node check, to the control
 * point collection of the surface mesh and to the full grid build. In the last test these meet:
 * stored points supply the elevations, the roadway fixes some node values, and the result is read
 * back from the drawing and from the grid file.
 */
#include "CALCSND/contour/CheckReceiverGeometry.h"
#include "CALCSND/contour/ContourGrid.h"

#include "TempRunDatabase.h"

#include "CALCSND/contour/FSurfaceMesh.h"
#include "CALCSND/contourfiles/GridFile.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/RunDataClasses.h"
#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace {

// A run with one roadway, one tree zone and one ground zone.
class GeometryRun : public ::testing::Test, protected TempRunDatabase {
protected:
    void SetUp() override {
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        // An ASSERT inside a helper only leaves that helper, so the macro passes its failure on; a
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_NO_FATAL_FAILURE(OpenRunDatabase());
    }
    void TearDown() override {
        // The references held by the test are given back while the database is still open.
        for (PtObject* o : kept)
            o->Release();
        CloseRunDatabase();
        // A message box that a test did not expect fails it here, with the last text as the
        // explanation; Last() is asked only when there is a box.
        EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? boxes.Last().text : "");
    }
    // Stores one object with its points in the given order. The first point gets z0 and every
    // later one z1, so a two-point line can slope; onStructure reaches only point types derived
    // from FStructurePoint.
    template <class Object, class Point>
    void Add(std::initializer_list<std::pair<float, float>> points, float z0 = 0.0f, float z1 = 0.0f,
             int16 onStructure = 0) {
        auto* object = new Object;
        EXPECT_EQ(object->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(object->Store(), PtOK);
        kept.push_back(object);
        std::size_t k = 0;
        for (auto [x, y] : points) {
            auto* point = new Point;
            point->x.value = x;
            point->y.value = y;
            point->z.value = k++ == 0 ? z0 : z1;
            if constexpr (std::is_base_of_v<FStructurePoint, Point>)
                point->onStructure = onStructure;
            EXPECT_EQ(point->AssignToDatabase(&db), PtOK);
            EXPECT_EQ(point->Store(), PtOK);
            EXPECT_EQ(object->points.Append(point), PtOK);
            // The local reference ends once the point is stored and appended, whereas the object
            // itself stays referenced through kept until TearDown.
            point->Release();
        }
        EXPECT_EQ(object->Store(), PtOK);
    }

    ScriptedMessageBox boxes;
    std::vector<PtObject*> kept;
};

} // namespace

TEST_F(GeometryRun, RoadwaysTreeAndGroundZoneEdges) {
    Add<FRoadway, FRoadPoint>({{0, 0}, {100, 0}});
    Add<FTreeZone, FPoint>({{0, 50}, {100, 50}, {100, 80}, {0, 80}});
    Add<FGroundZone, FPoint>({{200, 0}, {300, 0}, {300, 100}});
    // The move follows the direction of the edge, not the inside of the zone: (250, 0) goes up
    // into the ground zone, while (300, 50) goes right and out of it.
    struct Case {
        double x, y;
        int16 answer;
        double movedX, movedY;
    } cases[] = {
        {50, 0, kNodeOnRoadway, 50, 0},  {50, 10, kNodeUsable, 50, 10},
        {50, 50, kNodeMoved, 50, 50.01}, // along +x: y moves up
        {0, 65, kNodeMoved, -0.01, 65},  // closing edge from (0, 80) down to (0, 50)
        {250, 0, kNodeMoved, 250, 0.01}, {300, 50, kNodeMoved, 300.01, 50}, // edge up along +y
    };
    for (const Case& c : cases) {
        // The check moves a node through its reference arguments, so each case works on copies and
        // keeps its own input for the message.
        double x = c.x, y = c.y;
        EXPECT_EQ(CheckReceiverGeometry(&db, x, y), c.answer) << c.x << "," << c.y;
        EXPECT_NEAR(x, c.movedX, 1e-9);
        EXPECT_NEAR(y, c.movedY, 1e-9);
    }
}

TEST_F(GeometryRun, EmptyRunLeavesEveryNodeUsable) {
    double x = 1, y = 2;
    EXPECT_EQ(CheckReceiverGeometry(&db, x, y), kNodeUsable);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
}

// Only the first receiver and the barrier contribute: 1 + 7 = 8 points. The far receiver, the
// roadway on a structure and the ground zone add none, and their elevations of 99, 50 and 70 would
// show up in the average.
TEST_F(GeometryRun, ControlPointsFromReceiversAndAttenuatorsNearTheZone) {
    Add<FReceiver, FPoint>({{30, 30}}, 10.0f);
    Add<FReceiver, FPoint>({{500, 30}}, 99.0f);                         // outside the window
    Add<FBarrier, FBarrierPoint>({{-100, 20}, {100, 20}}, 0.0f, 20.0f); // clipped to x 0 ... 60
    Add<FRoadway, FRoadPoint>({{0, 40}, {60, 40}}, 50.0f, 50.0f, 1);    // on a structure
    Add<FGroundZone, FPoint>({{0, 10}, {60, 10}, {60, 50}}, 70.0f, 70.0f);
    const float xs[] = {0, 60, 60, 0};
    const float ys[] = {0, 0, 60, 60};
    FSurfaceMesh mesh(4, xs, ys);
    mesh.CollectControlPoints(&db);
    ASSERT_EQ(mesh.controlPoints.size(), 8u);
    EXPECT_DOUBLE_EQ(mesh.controlPoints[0].z, 10.0);
    // The barrier rises from 0 to 20 over 200 ft, so at x = 0 it stands at 10 and gains 1 for each
    // 10 ft mesh spacing, up to 16 at x = 60. The flags number its points from 1.
    for (int k = 0; k < 7; ++k) {
        const QZ_POLY_3D& c = mesh.controlPoints[static_cast<std::size_t>(k) + 1];
        EXPECT_EQ(c.flag, k + 1);
        EXPECT_NEAR(c.x, 10.0 * k, 1e-9);
        EXPECT_NEAR(c.y, 20.0, 1e-9);
        EXPECT_NEAR(c.z, 10.0 + k, 1e-6);
    }
    // The barrier elevations 10 + 11 + ... + 16 make 91, and the receiver adds 10: 101 / 8 =
    // 12.625.
    EXPECT_NEAR(mesh.averageZ, (10.0 + 91.0) / 8.0, 1e-6);
    // The node lies exactly on the receiver, so it takes that elevation and the barrier points
    // have no weight.
    QZ_POLY_3D node{0, 30, 30, 0};
    mesh.ElevationAt(&node);
    EXPECT_DOUBLE_EQ(node.z, 10.0);
}

namespace {

class ConstantCalculator : public ContourCalculator {
public:
    float EvaluatePoint(double, double, double z) override {
        ++calls;
        lastZ = z;
        return 65.0f;
    }
    // Type 2 is what puts "LevelDifference" into the first text of the grid file.
    int16 GetContourType() const override { return 2; }
    int calls = 0;
    double lastZ = -1.0;
};

} // namespace

TEST_F(GeometryRun, GridOverAStoredZoneMarksRoadwayNodes) {
    Add<FRoadway, FRoadPoint>({{100, 0}, {200, 0}}, 12.0f, 12.0f);
    Add<FReceiver, FPoint>({{300, 300}}, 12.0f);
    auto* zone = new FContourZone;
    // Kept at once, so that TearDown releases the zone even if an assertion below ends the test
    // early.
    kept.push_back(zone);
    ASSERT_EQ(zone->AssignToDatabase(&db), PtOK);
    for (auto [x, y] : {std::pair<float, float>{0, 0}, {600, 0}, {600, 600}, {0, 600}}) {
        auto* point = new FPoint;
        point->x.value = x;
        point->y.value = y;
        ASSERT_EQ(point->AssignToDatabase(&db), PtOK);
        ASSERT_EQ(point->Store(), PtOK);
        ASSERT_EQ(zone->points.Append(point), PtOK);
        point->Release();
    }
    ASSERT_EQ(zone->Store(), PtOK);

    ConstantCalculator calc;
    FAbstractGrid::GridCommon common;
    common.calculator = &calc;
    std::vector<std::string> messages;
    common.setMessage = [&](const std::string& text) { messages.push_back(text); };
    QZ_DATA_AREA* drawing = QZ_CREATE_DATA_AREA();
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(BuildGridFile(zone, &db, tmp / "z.grd", common, drawing));
    ASSERT_NE(drawing->entity_list, nullptr);
    // The 600 ft square has 7 x 7 nodes 100 ft apart, and the nodes on the roadway are drawn too.
    // The z of a drawn point is the calculated value, not the ground elevation.
    EXPECT_EQ(drawing->entity_list->count, 49);
    auto* entity = static_cast<QZ_ENTITY*>(drawing->entity_list->last->data);
    EXPECT_STREQ(entity->layer, "Contr DXF");
    EXPECT_STREQ(entity->ltype, "BYLAYER");
    auto* point = static_cast<QZ_PNT_ENT*>(QZ_GET_ENTITY_DATA(entity));
    EXPECT_EQ(point->pnt.x, 600.0);
    EXPECT_EQ(point->pnt.y, 600.0);
    EXPECT_EQ(point->pnt.z, 65.0);
    QZ_PURGE_DATA_AREA(drawing);
    const std::vector<std::string> expected = {"Collecting surface control points",
                                               "Calculating primary grid surface", "Writing primary grid",
                                               "Subdividing grids..."};
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(calc.lastZ, 12.0); // every control point is at 12 ft

    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(tmp / "z.grd", data, error)) << error;
    EXPECT_EQ(data.texts[0], "QAR=LevelDifference");
    EXPECT_EQ(data.texts[1], "ZONE=4(0.00,0.00)(600.00,0.00)(600.00,600.00)(0.00,600.00)");
    ASSERT_EQ(data.grid.size(), 49u);
    // Values are stored column by column as i * 7 + j, so these are the nodes (100, 0) and (200,
    // 0), the two ends of the roadway.
    EXPECT_EQ(data.grid[1 * 7 + 0], 120.0);
    EXPECT_EQ(data.grid[2 * 7 + 0], 120.0);
    EXPECT_EQ(data.grid[3 * 7 + 0], 65.0);
    // 49 nodes less the 2 on the roadway, which get 120 without a calculation; no finer grid adds
    // calls.
    EXPECT_EQ(calc.calls, 47);
}
