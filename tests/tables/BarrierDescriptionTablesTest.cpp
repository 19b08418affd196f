// The barrier descriptions and barrier segment descriptions tables: the worked wall and berm, the cost
// rounding, the total row, metric units, and the run's barriers added, changed and deleted.
#include "ResultTablesFixture.h"

#include <fstream>
#include <iterator>

namespace {

constexpr int kFirstRow = 16;

using Rows = std::vector<std::vector<std::string>>;

} // namespace

TEST(BarrierCost, RoundsToWholeHundreds) {
    const std::pair<double, float> cases[] = {{149.99, 100.0f},  {150.0, 200.0f}, {1249.0, 1200.0f},
                                              {1250.0, 1300.0f}, {49.0, 0.0f},    {43000.0, 43000.0f}};
    for (auto [cost, rounded] : cases)
        EXPECT_EQ(RoundCostToHundreds(cost), rounded) << cost;
}

TEST_F(ResultTableTest, BarrierDescriptionsShowTheWorkedWallAndBermAndTheirTotal) {
    // Heights 10, 12 and 8 ft at three points 100 ft apart, $20 a square foot and $5 a foot.
    FBarrier* wall = AddBarrier("Wall", 0, {{0, 50, 10}, {100, 50, 12}, {200, 50, 8}});
    wall->wallCost.value = 20.0f;
    wall->additionalCost.value = 5.0f;
    ASSERT_EQ(wall->Store(3), PtOK);
    // Top width 4 ft, run 2 to rise 1, 6 ft high over 100 ft.
    FBarrier* berm = AddBarrier("Berm", 1, {{0, 80, 6}, {0, 180, 6}});
    berm->topWidth.value = 4.0f;
    berm->bermCost.value = 10.0f;
    ASSERT_EQ(berm->Store(3), PtOK);
    auto* t = OpenFor<FBarrierDetailsTable>(nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->HeadingRowCount(), kFirstRow - 1);
    EXPECT_EQ(Cell(*t, 3, 14), " ft");
    EXPECT_EQ(Cell(*t, 10, 14), " ft:ft");
    EXPECT_EQ(Cell(*t, 8, 14), " cu yd");
    const std::vector<std::string> total{"", "", "", "", "", "", "", "", "", "Total Cost  ", "46600 "};
    EXPECT_EQ(SheetRows(*t),
              (Rows{{" Wall", "W", "8.00 ", "10.50 ", "12.00 ", "200 ", "2100 ", "", "", "", "43000 "},
                    // 96 square feet of cross-section over 100 ft: 355.56 cubic yards.
                    {" Berm", "B", "6.00 ", "6.00 ", "6.00 ", "100 ", "", "356 ", "4 ", "2.0:1.0 ", "3600 "},
                    total}));
    auto* row = dynamic_cast<FBarrierDetailsRow*>(t->Rows()[kFirstRow]);
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->Volume(), 355.555f, 0.01f);

    // Metric: heights, length and top width in metres, area and volume in square and cubic metres; the
    // cost and the slope stay.
    SetUnits(1, true);
    EXPECT_EQ(Cell(*t, 3, 14), " m");
    EXPECT_EQ(Cell(*t, 8, 14), " cu m");
    EXPECT_EQ(SheetRow(*t, kFirstRow), (std::vector<std::string>{" Wall", "W", "2.44 ", "3.20 ", "3.66 ",
                                                                 "61 ", "195 ", "", "", "", "43000 "}));
    EXPECT_EQ(SheetRow(*t, kFirstRow + 1)[9], "2.0:1.0 ");
    EXPECT_EQ(SheetRow(*t, kFirstRow + 2), total);

    // The export holds the barrier rows only.
    const std::string csv = runs / "barriers.csv";
    saveAs.Answer(csv);
    Choose(CM_TABLE_EXPORT);
    std::ifstream in(csv, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "\"Wall\",\"W\",2.44,3.20,3.66,61,195,\"\",\"\",\"\",43000\r\n"
                    "\"Berm\",\"B\",1.83,1.83,1.83,30,\"\",272,1,\"2.0:1.0\",3600\r\n");
    wall->Release();
    berm->Release();
}

TEST_F(ResultTableTest, BarrierSegmentDescriptionsShowEachSegmentAndABlankRowPerBarrier) {
    FBarrier* wall = AddBarrier("Wall", 0, {{0, 50, 10}, {100, 50, 12}, {200, 50, 0}});
    wall->wallCost.value = 20.0f;
    wall->additionalCost.value = 5.0f;
    ASSERT_EQ(wall->Store(3), PtOK);
    FBarrier* lone = AddBarrier("Lone", 1, {{0, 80, 6}});
    // The second point stands on a structure with important reflections.
    FPoint* p = nullptr;
    ASSERT_EQ(wall->GetFirstPoint(p), PtOK);
    wall->ReleasePoint(p);
    ASSERT_EQ(wall->GetNextPoint(p), PtOK);
    auto* second = static_cast<FBarrierPoint*>(p);
    second->onStructure = 1;
    second->reflections = 1;
    ASSERT_EQ(second->Store(3), PtOK);
    const std::string name2 = second->name.str();
    const int16 number2 = second->pointNumber;
    wall->ReleasePoint(p);
    auto* t = OpenFor<FBarrierSegmentDetailsTable>(nullptr);
    ASSERT_NE(t, nullptr);
    const Rows rows = SheetRows(*t);
    ASSERT_EQ(rows.size(), 4u);
    // A wall segment from 10 to 12 ft over 100 ft: area 1,100, cost 22,000 + 500.
    EXPECT_EQ(rows[0][0], " Wall");
    EXPECT_EQ(rows[0][1], "W");
    EXPECT_EQ(
        std::vector<std::string>(rows[0].begin() + 5, rows[0].end()),
        (std::vector<std::string>{"10.00 ", "11.00 ", "12.00 ", "100 ", "1100 ", " ", " ", "", "22500 "}));
    EXPECT_EQ(rows[1],
              (std::vector<std::string>{"", "", "", " " + name2, std::to_string(number2) + " ", "12.00 ",
                                        "6.00 ", "0.00 ", "100 ", "600 ", "Y", "Y", "", "12500 "}));
    // The blank row ends the barrier; a barrier of one point has the blank row alone.
    EXPECT_EQ(rows[2], std::vector<std::string>(14, ""));
    EXPECT_EQ(rows[3], std::vector<std::string>(14, ""));
    EXPECT_EQ(t->Rows()[kFirstRow + 1]->GetRowKind(), kRowData);
    // The blank rows are data rows: the export writes them as empty lines.
    const std::string csv = runs / "segments.csv";
    saveAs.Answer(csv);
    Choose(CM_TABLE_EXPORT);
    std::ifstream in(csv, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 14), "\"Wall\",\"W\",\"\",");
    const std::string tail = "12.00,6.00,0.00,100,600,\"Y\",\"Y\",\"\",12500\r";
    ASSERT_GE(lines[1].size(), tail.size());
    EXPECT_EQ(lines[1].substr(lines[1].size() - tail.size()), tail);
    EXPECT_EQ(lines[2], "\r");
    EXPECT_EQ(lines[3], "\r");

    // Selecting the blank row selects the barrier's last point.
    ASSERT_NE(PlanView(), nullptr);
    PlanView()->selected.clear();
    t->EvBlockSelected(1, kFirstRow + 2, 14, kFirstRow + 2);
    ASSERT_EQ(PlanView()->selected.size(), 1u);
    EXPECT_EQ(PlanView()->selected[0], wall->ObjectId());
    EXPECT_TRUE(t->Rows()[kFirstRow + 1]->GetSecondRef()->HasTarget());
    wall->Release();
    lone->Release();
}

TEST_F(ResultTableTest, BarrierTablesFollowTheRunsBarriers) {
    auto* details = OpenFor<FBarrierDetailsTable>(nullptr);
    auto* segments = OpenFor<FBarrierSegmentDetailsTable>(nullptr);
    ASSERT_NE(details, nullptr);
    ASSERT_NE(segments, nullptr);
    // No barriers: the total alone, reading 0; the segment table is empty.
    EXPECT_EQ(RowCells(*details, kFirstRow - 1)[10], "0 ");
    EXPECT_EQ(segments->Rows()[kFirstRow - 1]->GetRowKind(), kRowEmptyLine);

    FBarrier* wall = AddBarrier("Wall", 0, {{0, 50, 10}, {100, 50, 10}});
    wall->wallCost.value = 20.0f;
    ASSERT_EQ(wall->Store(3), PtOK);
    Notify(vnObjectAdded, wall);
    FBarrier* zero = AddBarrier("Zero", 0, {{0, 60, 0}, {100, 60, -1}});
    Notify(vnObjectAdded, zero);
    EXPECT_EQ(SheetRows(*details),
              (Rows{{" Wall", "W", "10.00 ", "10.00 ", "10.00 ", "100 ", "1000 ", "", "", "", "20000 "},
                    // Both heights at 0 or below: no length, nothing counted.
                    {" Zero", "W", "0.00 ", "0.00 ", "0.00 ", "0 ", "0 ", "", "", "", "0 "},
                    {"", "", "", "", "", "", "", "", "", "Total Cost  ", "20000 "}}));
    EXPECT_EQ(SheetRows(*segments).size(), 4u);
    EXPECT_EQ(Cell(*segments, 1, kFirstRow), " Wall");
    EXPECT_EQ(Cell(*segments, 1, kFirstRow + 2), " Zero");

    // A point more on the wall: its rows are built again in place.
    FPreferences* prefs = doc->GetPreferences();
    auto* point = dynamic_cast<FBarrierPoint*>(wall->CreatePoint(prefs, nullptr));
    prefs->Release();
    point->x.value = 200;
    point->y.value = 50;
    point->height.value = 10;
    ASSERT_EQ(point->AssignToDatabase(db), PtOK);
    ASSERT_EQ(point->Store(3), PtOK);
    wall->GetPointSet()->Append(point);
    point->Release();
    ASSERT_EQ(wall->Store(3), PtOK);
    Notify(vnObjectChanged, wall);
    EXPECT_EQ(SheetRow(*details, kFirstRow)[5], "200 ");
    EXPECT_EQ(SheetRow(*details, kFirstRow + 2)[10], "40000 ");
    EXPECT_EQ(SheetRows(*segments).size(), 5u);
    EXPECT_EQ(Cell(*segments, 1, kFirstRow + 3), " Zero");

    Notify(vnObjectDeleted, wall);
    EXPECT_EQ(SheetRows(*details),
              (Rows{{" Zero", "W", "0.00 ", "0.00 ", "0.00 ", "0 ", "0 ", "", "", "", "0 "},
                    {"", "", "", "", "", "", "", "", "", "Total Cost  ", "0 "}}));
    EXPECT_EQ(SheetRows(*segments).size(), 2u);
    EXPECT_EQ(Cell(*segments, 1, kFirstRow), " Zero");
    // Selecting a description row selects its barrier alone.
    PlanView()->selected.clear();
    details->EvBlockSelected(1, kFirstRow, 11, kFirstRow);
    EXPECT_EQ(PlanView()->selected, (std::vector<PtObjectId>{zero->ObjectId()}));
    PlanView()->selected.clear();
    details->EvBlockSelected(1, kFirstRow + 1, 11, kFirstRow + 1);
    EXPECT_TRUE(PlanView()->selected.empty());
    wall->Release();
    zero->Release();
}
