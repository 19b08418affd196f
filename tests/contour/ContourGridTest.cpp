/*
 * Tests the contour grid from its layout to the finished file, with calculators that evaluate a
 * formula in place of a noise model. The first tests take single rules in isolation: mesh layout,
 * interpolated elevations, sectors, subdivision depth, subgrid names and the deviation test. The
 * later ones run the whole build, in which the primary grid is evaluated first and blocks of two
 * by two cells are then refined where the field bends too much. They read the file back and
 * compare values, names and parents, and the count of evaluations shows which nodes were
 * calculated, inherited or skipped.
 */
#include "CALCSND/contour/ContourGrid.h"
#include "CALCSND/contourfiles/GridFile.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A field given by a function of the node position; counts the evaluations.
class FieldCalculator : public ContourCalculator {
public:
    // The type selects the first text of the grid file: 0 gives "SoundLevel" and 1 gives
    // "NoiseReduction".
    explicit FieldCalculator(std::function<float(double, double)> f, int16 type = 0)
        : f(std::move(f)), type(type) {}
    // Ignores the elevation, so the results depend on the node position alone, including any small
    // move made by the geometry check.
    float EvaluatePoint(double x, double y, double) override {
        ++calls;
        return f(x, y);
    }
    int16 GetContourType() const override { return type; }
    std::function<float(double, double)> f;
    int16 type;
    int calls = 0;
};

std::vector<FGridZonePoint> Rectangle(float w, float h) {
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// The coordinate arrays live only until the return, so the mesh must have taken what it needs from
// them by then.
FSurfaceMesh MeshOf(const std::vector<FGridZonePoint>& zone) {
    std::vector<float> xs, ys;
    for (const FGridZonePoint& p : zone) {
        xs.push_back(static_cast<float>(p.x));
        ys.push_back(static_cast<float>(p.y));
    }
    return FSurfaceMesh(static_cast<int16>(zone.size()), xs.data(), ys.data());
}

} // namespace

TEST(SurfaceMesh, LayoutCentresEvenNodeCountsOnTheZone) {
    FSurfaceMesh square = MeshOf(Rectangle(60, 60));
    ASSERT_EQ(square.valid, 1);
    // The shorter side is divided into 6 intervals, 60 / 6 = 10, and the margin below is 0.7 of
    // that spacing.
    EXPECT_FLOAT_EQ(square.spacing, 10.0f);
    EXPECT_EQ(square.columns, 7);
    EXPECT_EQ(square.rows, 7);
    EXPECT_DOUBLE_EQ(square.lowerLeftX, 0.0);
    EXPECT_DOUBLE_EQ(square.lowerLeftY, 0.0);
    EXPECT_DOUBLE_EQ(square.margin, 7.0);

    FSurfaceMesh tall = MeshOf(Rectangle(60, 95));
    EXPECT_EQ(tall.columns, 7);
    // 95 / 10 = 9.5 intervals become 10, hence 11 nodes. They span 100, and the excess of 5 is
    // split evenly: -2.5 to 97.5.
    EXPECT_EQ(tall.rows, 11);
    EXPECT_DOUBLE_EQ(tall.lowerLeftY, -2.5);
    EXPECT_DOUBLE_EQ(tall.upperRightY, 97.5);

    // 6.5 and 7.2 spacings along x: 7 and 9 nodes.
    EXPECT_EQ(MeshOf(Rectangle(65, 10 * 6)).columns, 7);
    // The number of intervals goes to the nearest even one, which lets blocks of two by two cells
    // cover the grid: 6.5 becomes 6 and 7.2 becomes 8. Eight intervals span 80, so 4 hangs over on
    // each side of 72.
    EXPECT_EQ(MeshOf(Rectangle(72, 60)).columns, 9);
    EXPECT_DOUBLE_EQ(MeshOf(Rectangle(72, 60)).lowerLeftX, -4.0);

    // Three points on one line enclose no area. The mesh is then not valid, and ElevationAt leaves
    // the z it was given.
    FSurfaceMesh flat = MeshOf({{0, 0}, {100, 0}, {50, 0}});
    EXPECT_EQ(flat.valid, 0);
    QZ_POLY_3D v{0, 1, 1, 42.0};
    flat.ElevationAt(&v);
    EXPECT_EQ(v.z, 42.0);
}

TEST(SurfaceMesh, ElevationFromControlPoints) {
    FSurfaceMesh mesh = MeshOf(Rectangle(60, 60));
    // The starting z of 5 shows that a valid mesh without control points writes 0 instead of
    // leaving the value alone.
    QZ_POLY_3D v{0, 30, 30, 5.0};
    mesh.ElevationAt(&v);
    EXPECT_EQ(v.z, 0.0); // no control point at all
    mesh.AddControlPoint(10, 10, 4.0);
    mesh.AddControlPoint(50, 50, 8.0);
    mesh.AddControlPoint(200, 10, 100.0); // beyond the widened x range: not kept
    EXPECT_EQ(mesh.controlPoints.size(), 2u);
    EXPECT_DOUBLE_EQ(mesh.averageZ, 6.0);
    mesh.ElevationAt(&v);
    EXPECT_DOUBLE_EQ(v.z, 6.0); // equidistant
    // A node on a control point has distance 0, where the weight 1/d^4 cannot be formed, so it
    // takes the elevation of that point directly.
    QZ_POLY_3D on{0, 10, 10, 0.0};
    mesh.ElevationAt(&on);
    EXPECT_DOUBLE_EQ(on.z, 4.0);
    QZ_POLY_3D near{0, 20, 20, 0.0};
    mesh.ElevationAt(&near);
    // Weights 1/d^4: d^2 = 200 and 1800.
    const double w1 = 1.0 / (200.0 * 200.0), w2 = 1.0 / (1800.0 * 1800.0);
    // The nearer point weighs 81 times as much, since (1800 / 200)^2 = 81: (81 * 4 + 8) / 82 is
    // about 4.05.
    EXPECT_DOUBLE_EQ(near.z, (w1 * 4.0 + w2 * 8.0) / (w1 + w2));
}

TEST(SurfaceMesh, SectorsOfFortyFiveDegrees) {
    // Sectors count counter-clockwise from the +x axis. A direction on the 90 or 180 degree line
    // belongs to the sector that ends there, 2 and 4, and a zero vector falls into sector 1.
    struct Case {
        double dx, dy;
        int16 sector;
    } cases[] = {{1, 0.1, 1}, {1, 0.9, 1},   {1, 1.2, 2},   {0, 1, 2},    {-0.1, 1, 3}, {-1, 0.1, 4},
                 {-1, 0, 4},  {-1, -0.1, 5}, {-0.1, -1, 6}, {0.1, -1, 7}, {1, -0.1, 8}, {0, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(FSurfaceMesh::SectorOf(c.dx, c.dy), c.sector) << c.dx << "," << c.dy;
}

// The level counts how often the spacing can be halved without going below the minimum. 500 allows
// 250 but not 125, so 1; 800 allows 400 and exactly 200, so 2; the last case stops at the cap of
// 10.
TEST(ContourGrid, MaximumSubdivisionLevel) {
    EXPECT_EQ(FGrid::MaxSubdivisionLevel(100.0f, 200.0f), 0);
    EXPECT_EQ(FGrid::MaxSubdivisionLevel(500.0f, 200.0f), 1);
    EXPECT_EQ(FGrid::MaxSubdivisionLevel(800.0f, 200.0f), 2);
    EXPECT_EQ(FGrid::MaxSubdivisionLevel(1.0e9f, 1.0f), 10);
}

TEST(ContourGrid, SubgridNameCounterCarriesAndWraps) {
    ResetSubgridNameCounter();
    std::vector<std::string> names;
    // Each digit runs through the 75 consecutive characters from '0' to 'z', so ':' follows '9',
    // and the 76th name is the first to carry into the next digit.
    for (int k = 0; k < 76; ++k) {
        names.push_back(SubgridNameCounter());
        AdvanceSubgridNameCounter();
    }
    EXPECT_EQ(names[9], "0009");
    EXPECT_EQ(names[10], "000:");
    EXPECT_EQ(names[74], "000z");
    EXPECT_EQ(names[75], "0010");
    ResetSubgridNameCounter();
    // 75^4 names in all: advance until "zzzz", then one more wraps.
    long steps = 0;
    while (std::strcmp(SubgridNameCounter(), "zzzz") != 0) {
        AdvanceSubgridNameCounter();
        ++steps;
    }
    // "0000" is already the first name, so reaching "zzzz" takes one step less than the 75^4 =
    // 31640625 names.
    EXPECT_EQ(steps, 75L * 75 * 75 * 75 - 1);
    AdvanceSubgridNameCounter();
    EXPECT_STREQ(SubgridNameCounter(), "0000");
}

// The y difference of the segment goes to x and the x difference to y, scaled to a total length of
// 0.01. For (3, 4) with length 5 this gives 0.01 * 4 / 5 = 0.008 and 0.01 * 3 / 5 = 0.006.
TEST(ContourGrid, MovingANodeOffASegmentSwapsTheDifferences) {
    double x = 5, y = 0;
    MoveNodeOffSegment(x, y, 0, 0, 10, 0);
    EXPECT_DOUBLE_EQ(x, 5.0);
    EXPECT_DOUBLE_EQ(y, 0.01);
    x = 0, y = 0;
    MoveNodeOffSegment(x, y, 0, 0, 3, 4);
    EXPECT_DOUBLE_EQ(x, 0.008);
    EXPECT_DOUBLE_EQ(y, 0.006);
}

TEST(ContourGrid, SubdivisionCriterion) {
    FSurfaceMesh mesh = MeshOf(Rectangle(600, 600));
    FieldCalculator calc([](double, double) { return 0.0f; });
    FAbstractGrid::GridCommon common;
    // The grid is built directly here, without BuildGridFile, which takes the mesh as an argument,
    // so the mesh is set by hand.
    common.mesh = &mesh;
    common.calculator = &calc;
    FGrid grid(common, 1, 200.0f);
    ASSERT_EQ(grid.nx, 7);
    for (int16 i = 0; i < 7; ++i)
        for (int16 j = 0; j < 7; ++j)
            grid.SetValue(50.0f, i, j);
    // The child halves the parent spacing of 100 and covers one block of two by two parent cells.
    FSubGrid child(grid);
    EXPECT_EQ(child.level, 1);
    EXPECT_FLOAT_EQ(child.spacing, 50.0f);

    struct Case {
        int16 i, j; // parent node changed
        float value;
        bool subdivide;
    } cases[] = {
        {3, 3, 51.0f, false},       // centre deviation equal to the tolerance
        {3, 3, 51.5f, true},        // centre
        {2, 3, 51.5f, true},        // edge midpoint
        {4, 4, 53.5f, true},        // corner shifts the diagonals' mean by 1.75
        {4, 4, 51.5f, false},       // ... by 0.75 only
        {3, 3, GridNoValue, false}, // an inherited node without value
    };
    for (const Case& c : cases) {
        grid.SetValue(c.value, c.i, c.j);
        // The block starts at parent node (2, 2) and reaches (4, 4), so (3, 3) is its centre and x
        // runs from 200 to 400. The call is repeated for each case because it takes over the
        // parent values as they are at that moment.
        child.InitFromParent(2, 2);
        EXPECT_EQ(child.NeedsSubdivision(), c.subdivide) << c.i << "," << c.j << " " << c.value;
        EXPECT_DOUBLE_EQ(child.x0, 200.0);
        EXPECT_DOUBLE_EQ(child.x1, 400.0);
        // Restoring the flat field leaves a single changed node in each case.
        grid.SetValue(50.0f, c.i, c.j);
    }
}

TEST(ContourGrid, SquareZoneWritesOnlyThePrimaryGrid) {
    TempDir dir;
    const auto zone = Rectangle(600, 600);
    FSurfaceMesh mesh = MeshOf(zone);
    // This field bends by far more than the tolerance: over a 200 ft block the centre is off by
    // 100 * 100 / 1000 = 10. Only the spacing limit prevents refinement, as halving 100 would fall
    // below 200.
    FieldCalculator calc([](double x, double y) { return static_cast<float>(x * x / 1000.0 + y); });
    FAbstractGrid::GridCommon common;
    common.calculator = &calc;
    int drawn = 0;
    common.addPoint = [&](double, double, double) { ++drawn; };
    ASSERT_TRUE(BuildGridFile(zone, 1, 200.0f, mesh, dir / "a.grd", common));
    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(dir / "a.grd", data, error)) << error;
    EXPECT_EQ(data.caseText, "QAR 1.0b");
    ASSERT_EQ(data.texts.size(), 2u);
    EXPECT_EQ(data.texts[0], "QAR=SoundLevel");
    EXPECT_EQ(data.texts[1], "ZONE=4(0.00,0.00)(600.00,0.00)(600.00,600.00)(0.00,600.00)");
    EXPECT_EQ(data.ni, 7);
    EXPECT_EQ(data.nj, 7);
    EXPECT_DOUBLE_EQ(data.di, 100.0);
    EXPECT_TRUE(data.subgrids.empty());
    EXPECT_EQ(calc.calls, 49);
    EXPECT_EQ(drawn, 49);
    ASSERT_EQ(data.grid.size(), 49u);
    // Index 3 * 7 + 5 is the node at x = 300 and y = 500, so 90 + 500 = 590.
    EXPECT_FLOAT_EQ(static_cast<float>(data.grid[3 * 7 + 5]), 300.0f * 300.0f / 1000.0f + 500.0f);
}

TEST(ContourGrid, CurvedFieldIsRefinedOneLevelWithNamedSubgrids) {
    TempDir dir;
    const auto zone = Rectangle(6000, 3000);
    FSurfaceMesh mesh = MeshOf(zone);
    // Curved along x only where x > 3000: those blocks deviate by more than 1 dB.
    auto field = [](double x, double) {
        return static_cast<float>(x > 3000.0 ? (x - 3000.0) * (x - 3000.0) / 10000.0 : 0.0);
    };
    FieldCalculator calc(field, 1);
    FAbstractGrid::GridCommon common;
    common.calculator = &calc;
    int16 lastStepTotal = 0;
    // Returning false lets the build go on; true would cancel it.
    common.step = [&](int32, int32 total) {
        lastStepTotal = static_cast<int16>(total);
        return false;
    };
    ASSERT_TRUE(BuildGridFile(zone, 1, 200.0f, mesh, dir / "b.grd", common));
    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(dir / "b.grd", data, error)) << error;
    EXPECT_EQ(data.texts[0], "QAR=NoiseReduction");
    EXPECT_EQ(data.ni, 13);
    EXPECT_EQ(data.nj, 7);
    EXPECT_DOUBLE_EQ(data.di, 500.0);
    // Blocks at i = 6, 8, 10 (x from 3000) in 3 rows of blocks are curved; the spacing 250 is the last level.
    ASSERT_EQ(data.subgrids.size(), 9u);
    EXPECT_EQ(common.subgridCount, 9);
    // Progress is counted for each grid separately, so the last total is the 16 new nodes of one
    // subgrid and not the sum for the file.
    EXPECT_EQ(lastStepTotal, 16);
    for (std::size_t k = 0; k < data.subgrids.size(); ++k) {
        const GridFileSubgrid& s = data.subgrids[k];
        const char expected[5] = {'0', '0', '0', static_cast<char>('0' + k), 0};
        EXPECT_EQ(s.name, expected);
        EXPECT_EQ(s.parent, "GRID");
        EXPECT_EQ(s.ni, 5);
        EXPECT_EQ(s.nj, 5);
        // A subgrid has 5 x 5 nodes, of which 3 x 3 coincide with parent nodes. Only the other 16
        // are calculated and written.
        ASSERT_EQ(s.values.size(), 16u);
    }
    const GridFileSubgrid& first = data.subgrids[0];
    // The file counts parent nodes from 1, so the block at i = 6, j = 0 is stored as 7 and 1.
    EXPECT_EQ(first.i, 7);
    EXPECT_EQ(first.j, 1);
    // First new node: (i, j) = (0, 1) at x 3000, y 250; the third: (1, 0) at x 3250.
    EXPECT_FLOAT_EQ(static_cast<float>(first.values[0]), field(3000.0, 250.0));
    // The new nodes follow column by column: (0, 1), (0, 3), then (1, 0).
    EXPECT_FLOAT_EQ(static_cast<float>(first.values[2]), field(3250.0, 0.0));
    // 91 primary nodes and 9 subgrids of 16 new nodes each make 235; inherited nodes are not
    // calculated again.
    EXPECT_EQ(calc.calls, 13 * 7 + 9 * 16);
}

TEST(ContourGrid, NodesFarOutsideTheZoneCarryNoValue) {
    TempDir dir;
    const std::vector<FGridZonePoint> zone = {{0, 0}, {600, 0}, {0, 600}};
    FSurfaceMesh mesh = MeshOf(zone);
    FieldCalculator calc([](double, double) { return 60.0f; });
    FAbstractGrid::GridCommon common;
    common.calculator = &calc;
    int drawn = 0;
    common.addPoint = [&](double, double, double v) {
        ++drawn;
        EXPECT_EQ(v, 60.0);
    };
    ASSERT_TRUE(BuildGridFile(zone, 1, 200.0f, mesh, dir / "c.grd", common));
    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(dir / "c.grd", data, error)) << error;
    // The 21 nodes with i + j of 7 or more lie at least 70.7 ft beyond the hypotenuse, which
    // leaves 28 to be calculated and drawn.
    int without = 0;
    for (double v : data.grid)
        without += v == GridNoValue ? 1 : 0;
    EXPECT_GT(without, 0);
    EXPECT_EQ(drawn + without, 49);
    EXPECT_EQ(calc.calls, drawn);
    // (600, 600) is 424 ft from the hypotenuse, beyond the 70 ft margin; (400, 300) is 70.7 ft away.
    EXPECT_EQ(data.grid[6 * 7 + 6], GridNoValue);
    EXPECT_EQ(data.grid[4 * 7 + 3], GridNoValue);
    EXPECT_EQ(data.grid[4 * 7 + 2], 60.0); // 0 ft from the edge
}

// A moved node is checked once more at its new position. If that is usable it is evaluated there;
// if it would have to move again, it gets no value. A node on a roadway gets 120 without a
// calculation.
TEST(ContourGrid, GeometryCheckAnswers) {
    struct Case {
        std::vector<int16> answers;
        float expected;
        int checks;
        bool evaluated;
    } cases[] = {
        {{kNodeUsable}, 7.0f, 1, true},
        {{kNodeOnRoadway}, 120.0f, 1, false},
        {{kNodeMoved, kNodeUsable}, 7.0f, 2, true},
        {{kNodeMoved, kNodeMoved}, GridNoValue, 2, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto zone = Rectangle(600, 600);
        FSurfaceMesh mesh = MeshOf(zone);
        double seenX = 0;
        FieldCalculator calc([&](double x, double y) {
            // Keeps the x at which the first node was really evaluated, to show that the moved
            // position reaches the calculator.
            if (x < 1.0 && y == 0.0)
                seenX = x;
            return 7.0f;
        });
        FAbstractGrid::GridCommon common;
        common.calculator = &calc;
        int checks = 0;
        // Only node (0, 0) differs; the move pushes it by 0.01 along x.
        common.checkGeometry = [&](double& x, double& y) -> int16 {
            // The bound of 1 rather than 0 still recognises the node on its second check, when x
            // is already 0.01.
            if (x > 1.0 || y != 0.0)
                return kNodeUsable;
            // Each check consumes one answer, so the list must be as long as the number of checks
            // the build makes for this node.
            const int16 a = c.answers[static_cast<std::size_t>(checks++)];
            if (a == kNodeMoved)
                x += 0.01;
            return a;
        };
        ASSERT_TRUE(BuildGridFile(zone, 1, 200.0f, mesh, dir / "d.grd", common));
        GridFileData data;
        std::string error;
        ASSERT_TRUE(ReadGridFile(dir / "d.grd", data, error)) << error;
        EXPECT_EQ(static_cast<float>(data.grid[0]), c.expected);
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(calc.calls, c.evaluated ? 49 : 48);
        if (c.checks == 2 && c.evaluated) {
            EXPECT_DOUBLE_EQ(seenX, 0.01);
        }
    }
}

TEST(ContourGrid, CancelStopsWithoutAnEndRecord) {
    TempDir dir;
    const auto zone = Rectangle(600, 600);
    FSurfaceMesh mesh = MeshOf(zone);
    FieldCalculator calc([](double, double) { return 1.0f; });
    FAbstractGrid::GridCommon common;
    common.calculator = &calc;
    // Asks to stop once five nodes are done; the build then returns false, sets cancelled and
    // makes no sixth evaluation.
    common.step = [](int32 done, int32) { return done == 5; };
    EXPECT_FALSE(BuildGridFile(zone, 1, 200.0f, mesh, dir / "e.grd", common));
    EXPECT_EQ(common.cancelled, 1);
    EXPECT_EQ(calc.calls, 5);

    FSurfaceMesh degenerate = MeshOf({{0, 0}, {100, 0}, {50, 0}});
    EXPECT_FALSE(BuildGridFile(zone, 1, 200.0f, degenerate, dir / "f.grd", common));
}

TEST(ContourGrid, SubgridsOfSubgridsNameTheirParents) {
    TempDir dir;
    const auto zone = Rectangle(6000, 3000);
    FSurfaceMesh mesh = MeshOf(zone);
    // Curved everywhere along x: every block of every level deviates.
    FieldCalculator calc([](double x, double) { return static_cast<float>(x * x / 10000.0); });
    FAbstractGrid::GridCommon common;
    common.calculator = &calc;
    ASSERT_TRUE(BuildGridFile(zone, 1, 100.0f, mesh, dir / "g.grd", common));
    // 500 can be halved to 250 and 125 while staying at or above the minimum of 100, but 62.5
    // would be too fine.
    EXPECT_EQ(common.maxLevel, 2);
    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(dir / "g.grd", data, error)) << error;
    // 18 blocks of the primary grid, each with 4 blocks of its own, written depth first.
    ASSERT_EQ(data.subgrids.size(), 18u * 5u);
    // Names start again at "0000" for each file, even when an earlier test in the same process has
    // used some.
    EXPECT_EQ(data.subgrids[0].name, "0000");
    EXPECT_EQ(data.subgrids[0].parent, "GRID");
    // Blocks start at every second parent node, counted from 1, and j changes faster than i.
    const std::pair<int, int> cells[] = {{1, 1}, {1, 3}, {3, 1}, {3, 3}};
    for (int k = 0; k < 4; ++k) {
        const GridFileSubgrid& s = data.subgrids[static_cast<std::size_t>(k) + 1];
        EXPECT_EQ(s.parent, "0000");
        EXPECT_EQ(s.i, cells[k].first);
        EXPECT_EQ(s.j, cells[k].second);
    }
    EXPECT_EQ(data.subgrids[1].name, "0001");
    // Depth first means that the four children take 0001 to 0004 before the second primary block
    // gets its name.
    EXPECT_EQ(data.subgrids[5].name, "0005");
    EXPECT_EQ(data.subgrids[5].parent, "GRID");
    // The first grandchild's first new node: (0, 1) at spacing 125 from the origin.
    EXPECT_FLOAT_EQ(static_cast<float>(data.subgrids[1].values[0]), 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(data.subgrids[1].values[2]), 125.0f * 125.0f / 10000.0f);
}
