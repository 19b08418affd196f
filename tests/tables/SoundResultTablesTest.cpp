// The sound levels table and the two diagnosis tables on stored results: the worked numbers, the impact
// types, the dwelling-unit block, the results gate and its reloads, and a calculated run cell for cell.
#include "ResultTablesFixture.h"

#include "../dialogs/WholeText.h"
#include "CALCSND/CALCSND.h"

#include <QFontMetrics>
#include <QStyle>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

// Sheet rows of the first data row: the heading's rows and the blank top line before them.
constexpr int kSoundLevelsFirstRow = 20;
constexpr int kDiagnosisFirstRow = 18;

std::string Fixed(double value, int decimals, const char* after = " ") {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, value, after);
    return text;
}

// A receiver's level as the table rounds it: trunc((L + 0.0501) * 10) / 10, worked out here on its own.
double TenthOfEnergy(double energy) {
    return std::trunc((10.0 * std::log10(energy) + 0.0501) * 10.0) / 10.0;
}

// A heading cell without the blanks that pad it over its span.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string Number(int32 n) {
    return std::to_string(n) + " ";
}

} // namespace

TEST(SoundLevelsRounding, ToATenthWithTheOffsetOf501) {
    EXPECT_FLOAT_EQ(Tenth(65.35), 65.4f);
    EXPECT_FLOAT_EQ(Tenth(65.349), 65.3f);
    EXPECT_FLOAT_EQ(Tenth(70.0), 70.0f);
    EXPECT_FLOAT_EQ(Tenth(-3.26), -3.2f);
}

TEST_F(ResultTableTest, SoundLevelsShowTheReceiverRowsAndTheDwellingUnitBlock) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    FReceiver* b = AddReceiverAt("B", 0, 200, 9);
    StoreResults(a, 1e7f, 1e6f);
    StoreResults(b, 1e6f, 1e6f);
    SetResultsState(2);
    auto* t = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->HeadingRowCount(), kSoundLevelsFirstRow - 1);
    EXPECT_EQ(static_cast<QWidget*>(t->GetWindow())->windowTitle().toStdString(), "Sound Levels : site:2");
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 23), " RESULTS: SOUND LEVELS ");
    EXPECT_EQ(Trimmed(Cell(*t, 3, 8)), "  INPUT HEIGHTS");
    EXPECT_EQ(Trimmed(Cell(*t, 1, 8)), " BARRIER DESIGN:");
    EXPECT_EQ(Trimmed(Cell(*t, 1, 10)), " ATMOSPHERICS:");
    EXPECT_EQ(Cell(*t, 4, 14), " LAeq1h");
    EXPECT_EQ(Cell(*t, 13, 18), " dB");
    const int r = kSoundLevelsFirstRow;
    EXPECT_EQ(SheetRow(*t, r),
              (std::vector<std::string>{" A", Number(a->sequenceNumber), "1 ", "0.0 ", "70.0 ", "66 ",
                                        "70.0 ", "10 ", " Snd Lvl", "60.0 ", "10.0 ", "8 ", "2.0 "}));
    EXPECT_EQ(SheetRow(*t, r + 1),
              (std::vector<std::string>{" B", Number(b->sequenceNumber), "9 ", "0.0 ", "60.0 ", "66 ",
                                        "60.0 ", "10 ", " ----", "60.0 ", "0.0 ", "8 ", "-8.0 "}));
    // A line, three title lines, a split line, the three summaries and a closing line.
    EXPECT_EQ(t->Rows().Count(), r + 1 + 9);
    EXPECT_EQ(Cell(*t, 1, r + 3), " Dwelling Units");
    EXPECT_EQ(Cell(*t, 5, r + 4), " Avg");
    // On screen the block's headings show whole: a heading wider than its level column runs on over the
    // empty cells beside it.
    for (int c : {1, 3, 4}) {
        const QString heading = QString::fromStdString(Cell(*t, c, r + 3)).trimmed();
        SCOPED_TRACE(heading.toStdString());
        const QRect shown = t->Sheet().visualRect(t->Sheet().model()->index(r + 3 - 1, c - 1));
        EXPECT_GE(shown.width(), QFontMetrics(t->Sheet().font()).horizontalAdvance(heading));
    }
    EXPECT_EQ(Cell(*t, 6, r + 5), " dB");
    const std::vector<std::string> empty(7, "");
    const auto summary = [&](const char* label, const char* total, const char* min, const char* avg,
                             const char* max) {
        std::vector<std::string> cells{std::string(" ") + label, "", total, min, avg, max};
        cells.insert(cells.end(), empty.begin(), empty.end());
        return cells;
    };
    // 1 and 9 dwelling units with noise reductions of 10.0 and 0.0.
    EXPECT_EQ(SheetRow(*t, r + 7), summary("All Selected", "10 ", "0.0 ", "5.0 ", "10.0 "));
    EXPECT_EQ(SheetRow(*t, r + 8), summary("All Impacted", "1 ", "10.0 ", "10.0 ", "10.0 "));
    EXPECT_EQ(SheetRow(*t, r + 9), summary("All that meet NR Goal", "1 ", "10.0 ", "10.0 ", "10.0 "));
    EXPECT_EQ(t->Sheet().GetBorder(13, r + 7), 4);
    EXPECT_EQ(t->Sheet().GetBorder(1, r + 10), 1);
    // The dwelling-unit block stays out of the export.
    const std::string csv = runs / "levels.csv";
    saveAs.Answer(csv);
    Choose(CM_TABLE_EXPORT);
    std::ifstream in(csv, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "\"A\"," + std::to_string(a->sequenceNumber) +
                        ",1,0.0,70.0,66,70.0,10,\"Snd Lvl\",60.0,10.0,8,2.0\r\n\"B\"," +
                        std::to_string(b->sequenceNumber) +
                        ",9,0.0,60.0,66,60.0,10,\"----\",60.0,0.0,8,-8.0\r\n");
    a->Release();
    b->Release();
}

struct ImpactCase {
    float existing;
    float criterion;
    float substantial;
    const char* increase;
    const char* type;
};

// The no-barrier level is 70.0; the receiver's criteria change and the table follows (notification 25).
TEST_F(ResultTableTest, ImpactTypesFollowTheReceiversCriteria) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    StoreResults(a, 1e7f, 1e6f);
    SetResultsState(2);
    auto* t = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(t, nullptr);
    const ImpactCase cases[] = {
        {0.0f, 70.0f, 10.0f, "70.0 ", " Snd Lvl"},    {0.0f, 71.0f, 10.0f, "70.0 ", " ----"},
        {60.0f, 71.0f, 10.0f, "10.0 ", " Sub'l Inc"}, {60.0f, 70.0f, 10.0f, "10.0 ", " Both"},
        {60.1f, 71.0f, 10.0f, "9.9 ", " ----"},       {80.0f, 71.0f, -10.0f, "-10.0 ", " Sub'l Inc"},
    };
    for (const ImpactCase& c : cases) {
        SCOPED_TRACE(c.type);
        a->existingLevel = c.existing;
        a->impactCriterion = c.criterion;
        a->substantialIncrease = c.substantial;
        ASSERT_EQ(a->Store(3), PtOK);
        Notify(vnObjectChanged, a);
        EXPECT_EQ(Cell(*t, 7, kSoundLevelsFirstRow), c.increase);
        EXPECT_EQ(Cell(*t, 9, kSoundLevelsFirstRow), c.type);
        EXPECT_EQ(Cell(*t, 6, kSoundLevelsFirstRow), Fixed(c.criterion, 0));
    }
    // The summary of the impacted follows too: the last case is impacted.
    EXPECT_EQ(Cell(*t, 3, kSoundLevelsFirstRow + 7), "1 ");
    a->Release();
}

TEST_F(ResultTableTest, InvalidAndSilentReceiversAndReceiversWithoutResults) {
    FReceiver* bad = AddReceiverAt("Bad", 0, 100, 2);
    FReceiver* quiet = AddReceiverAt("Quiet", 0, 200, 3);
    FReceiver* none = AddReceiverAt("None", 0, 300, 4);
    StoreResults(bad, 1e7f, 1e6f, {1e6f}, 1);
    StoreResults(quiet, 0.0f, 1e6f);
    SetResultsState(1);
    auto* t = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(t, nullptr);
    const int r = kSoundLevelsFirstRow;
    EXPECT_EQ(SheetRow(*t, r), (std::vector<std::string>{" Bad", Number(bad->sequenceNumber), "2 ", "0.0 ",
                                                         "invalid ", "66 ", "invalid ", "10 ", " invalid",
                                                         "invalid ", "invalid ", "8 ", "invalid "}));
    // No energy without barriers: 0.0, and the noise reduction is 0.0 minus the level with barriers.
    EXPECT_EQ(SheetRow(*t, r + 1),
              (std::vector<std::string>{" Quiet", Number(quiet->sequenceNumber), "3 ", "0.0 ", "0.0 ", "66 ",
                                        "0.0 ", "10 ", " ----", "60.0 ", "-60.0 ", "8 ", "-68.0 "}));
    // The receiver without results has no row, and the note under the rows counts it; the invalid row
    // takes part in the sums with its zeros.
    EXPECT_EQ(Cell(*t, 1, r + 2), " " + MissingResultsText(1, 3));
    EXPECT_EQ(Cell(*t, 3, r + 8), "5 ");
    EXPECT_EQ(Cell(*t, 4, r + 8), "-60.0 ");
    EXPECT_EQ(Cell(*t, 5, r + 8), "-30.0 ");
    // A summary that accepts no row shows zeros.
    EXPECT_EQ(SheetRow(*t, r + 9)[2], "0 ");
    EXPECT_EQ(SheetRow(*t, r + 9)[3], "0.0 ");

    auto* vehicles = OpenFor<FSoundResultsByVehicleTable>(nullptr);
    ASSERT_NE(vehicles, nullptr);
    EXPECT_EQ(
        SheetRow(*vehicles, kDiagnosisFirstRow),
        (std::vector<std::string>{" Bad", Number(bad->sequenceNumber), "invalid ", " Autos", "invalid "}));
    // No energy of any type: a total of 0.0 and empty partial cells.
    EXPECT_EQ(SheetRow(*vehicles, kDiagnosisFirstRow + 5),
              (std::vector<std::string>{" Quiet", Number(quiet->sequenceNumber), "0.0 ", " Autos", ""}));
    auto* segments = OpenFor<FSoundResultsByBarrierTable>(nullptr);
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(SheetRow(*segments, kDiagnosisFirstRow),
              (std::vector<std::string>{" Bad", Number(bad->sequenceNumber), "invalid ", "", "", "", ""}));
    EXPECT_EQ(SheetRow(*segments, kDiagnosisFirstRow + 1),
              (std::vector<std::string>{" Quiet", Number(quiet->sequenceNumber), "60.0 ", "", "", "", ""}));
    EXPECT_EQ(segments->Rows().Count(), kDiagnosisFirstRow + 2);
    EXPECT_EQ(Cell(*segments, 1, kDiagnosisFirstRow + 2), " " + MissingResultsText(1, 3));
    bad->Release();
    quiet->Release();
    none->Release();
}

TEST_F(ResultTableTest, VehicleDiagnosisShowsTheStandardTypesAndTheDefinedUserTypes) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    // Two types of 60.0 dBA each and nothing else.
    StoreResults(a, 1e7f, 1e6f, {1e6f, 0.0f, 1e6f});
    SetResultsState(2);
    auto* t = OpenFor<FSoundResultsByVehicleTable>(nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->HeadingRowCount(), kDiagnosisFirstRow - 1);
    EXPECT_EQ(Trimmed(Cell(*t, 1, 5)), " RESULTS: SOUND-LEVEL DIAGNOSIS BY VEHICLE TYPE");
    const int r = kDiagnosisFirstRow;
    EXPECT_EQ(DataRows(*t), (std::vector<std::vector<std::string>>{
                                {" A", Number(a->sequenceNumber), "63.0 ", " Autos", "60.0 "},
                                {"", "", "", " MTrucks", ""},
                                {"", "", "", " HTrucks", "60.0 "},
                                {"", "", "", " Buses", ""},
                                {"", "", "", " Motorcycles", ""}}));
    EXPECT_EQ(Cell(*t, 5, r + 2), "60.0 ");

    // User vehicle 2 based on buses joins after the motorcycles; user 1 without a base does not.
    FEmission* emission = doc->GetEmission();
    ASSERT_NE(emission, nullptr);
    FEmissionElementStruct* element = nullptr;
    for (int16 c = emission->elements.Get(element, 0, PtFromStart); c == PtOK;
         c = emission->elements.Get(element, 1, PtFromCurrent)) {
        if (element->vehicleType == 6) {
            element->similarType = 3;
            ASSERT_EQ(element->Store(3), PtOK);
        }
        emission->elements.PutBack(element);
    }
    emission->Release();
    doc->NotifyViews(vnSoundLevelsCalculated, 0);
    ASSERT_EQ(t->Rows().Count(), r - 1 + 6);
    EXPECT_EQ(RowCells(*t, r - 1 + 5), (std::vector<std::string>{"", "", "", " User 2", ""}));
    a->Release();
}

// A calculated run: the sound levels rows are the stored energies as levels, the segment diagnosis totals
// the stored with-barrier energy, and the results come and go with Calculate and with a discarding change.
TEST_F(ResultTableTest, ACalculatedRunShowsItsStoredResultsAndFollowsRecalculationAndDiscard) {
    AddRoad();
    FBarrier* wall = AddBarrier("Wall", 0, {{-800, 25, 12}, {0, 25, 12}, {800, 25, 12}}, 2.0f, 1, 1);
    std::vector<FReceiver*> receivers{AddReceiverAt("R1", 0, 60), AddReceiverAt("R2", 300, 120),
                                      AddReceiverAt("R3", -400, -80)};
    ASSERT_NO_FATAL_FAILURE(Calculate());
    auto* levels = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    auto* segments = OpenFor<FSoundResultsByBarrierTable>(nullptr);
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(segments, nullptr);
    const auto expectStored = [&] {
        int segmentRow = kDiagnosisFirstRow - 1;
        for (std::size_t k = 0; k < receivers.size(); ++k) {
            FReceiver* r = receivers[k];
            SCOPED_TRACE(r->name.str());
            FReceiverResults* results = nullptr;
            ASSERT_EQ(r->results.LoadTarget(results), PtOK);
            const double none = TenthOfEnergy(results->noBarrierEnergy);
            const double with = TenthOfEnergy(results->withBarrierEnergy);
            const std::vector<std::string> cells = RowCells(*levels, kSoundLevelsFirstRow - 1 + int(k));
            EXPECT_EQ(cells[0], " " + r->name.str());
            EXPECT_EQ(cells[4], Fixed(none, 1));
            EXPECT_EQ(cells[9], Fixed(with, 1));
            EXPECT_EQ(cells[10], Fixed(float(float(none) - float(with)), 1));
            // The title row of the receiver in the diagnosis by barrier segment.
            while (segmentRow < segments->Rows().Count() &&
                   RowCells(*segments, segmentRow)[0] != " " + r->name.str())
                ++segmentRow;
            ASSERT_LT(segmentRow, segments->Rows().Count());
            EXPECT_EQ(RowCells(*segments, segmentRow)[2],
                      Fixed(float(10.0 * std::log10(results->withBarrierEnergy)), 1));
            r->results.UnloadTarget();
        }
    };
    expectStored();
    // The receiver behind the wall is shielded; the segments that carry the most sound come first.
    EXPECT_NE(RowCells(*levels, kSoundLevelsFirstRow - 1)[10], "0.0 ");
    EXPECT_EQ(RowCells(*segments, kDiagnosisFirstRow - 1)[3], " Wall");

    // A change of the input discards the results: the tables empty.
    boxes.Answer(IDOK);
    doc->MarkChanged(true, true);
    EXPECT_EQ(ResultsState(), 0);
    for (FTableView* t : {static_cast<FTableView*>(levels), static_cast<FTableView*>(segments)}) {
        EXPECT_EQ(t->Rows().Count(), t->HeadingRowCount() + 1);
        EXPECT_EQ(t->Rows()[t->HeadingRowCount()]->GetRowKind(), kRowEmptyLine);
    }
    // The receivers move; Calculate stores new results and the tables show them.
    for (FReceiver* r : receivers) {
        FPoint* p = nullptr;
        ASSERT_EQ(r->GetFirstPoint(p), PtOK);
        p->y.value += 40.0f;
        ASSERT_EQ(p->Store(3), PtOK);
        r->ReleasePoint(p);
    }
    ASSERT_NO_FATAL_FAILURE(Calculate());
    for (FReceiver* r : receivers)
        ASSERT_EQ(r->Reread(), PtOK);
    expectStored();
    EXPECT_EQ(Cell(*levels, 1, kSoundLevelsFirstRow), " R1");
    for (FReceiver* r : receivers)
        r->Release();
    wall->Release();
}

// Valid results, Calculate, Yes to discard them, and the input check refuses the run: nothing was removed,
// so the results stay valid: the open table keeps its rows, the Tables commands stay on and a table opened
// afterwards shows every receiver.
TEST_F(ResultTableTest, ACalculateTheInputCheckRefusesKeepsTheValidResultsInTheTables) {
    AddRoad();
    // Two receivers at one place, which the input check refuses; a calculation with the check switched off
    // gave both their results.
    std::vector<FReceiver*> receivers{AddReceiverAt("R1", 0, 60), AddReceiverAt("Twin", 0, 60),
                                      AddReceiverAt("R3", 300, 120)};
    ASSERT_NO_FATAL_FAILURE(Calculate());
    auto* levels = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(levels, nullptr);
    const auto shown = DataRows(*levels);
    ASSERT_GT(shown.size(), receivers.size());
    for (std::size_t k = 0; k < receivers.size(); ++k)
        EXPECT_EQ(shown[k][0], " " + receivers[k]->name.str());

    WritePrivateProfileString("Diagnostics", "skipInputCheck", "0", "qar.ini");
    boxes.ClearRecord();
    boxes.Answer(IDYES);
    Choose(137);
    ASSERT_GE(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Current results are valid.\nDiscard and recalculate?");
    EXPECT_EQ(boxes.Last().text, "Error(s) found in input data\nFix error(s) and try again");
    EXPECT_EQ(ResultsState(), 2);
    EXPECT_EQ(DataRows(*levels), shown);
    Actions().UpdateAll();
    for (int id : {131, 274, 275})
        EXPECT_TRUE(Actions().Find(id)->isEnabled()) << id;
    auto* vehicles = OpenFor<FSoundResultsByVehicleTable>(nullptr);
    ASSERT_NE(vehicles, nullptr);
    const auto rows = DataRows(*vehicles);
    ASSERT_EQ(rows.size(), 5 * receivers.size()) << "five vehicle types a receiver";
    for (std::size_t k = 0; k < receivers.size(); ++k)
        EXPECT_EQ(rows[5 * k][0], " " + receivers[k]->name.str());
    for (FReceiver* r : receivers)
        r->Release();
}

TEST_F(ResultTableTest, TheTablesMenuOpensEachTableOnceResultsExist) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    StoreResults(a, 1e7f, 1e6f, {1e6f});
    Actions().UpdateAll();
    for (int id : {131, 274, 275})
        EXPECT_FALSE(Actions().Find(id)->isEnabled()) << id;
    SetResultsState(2);
    const std::pair<int, const char*> commands[] = {{131, "Sound Levels"},
                                                    {274, "Diagnosis by Barrier Segment"},
                                                    {275, "Diagnosis by Vehicle Type"},
                                                    {134, "Barrier Descriptions Table"},
                                                    {128, "Barrier-Segment Descriptions"}};
    for (auto [id, name] : commands) {
        SCOPED_TRACE(name);
        const std::size_t before = doc->GetViews().size();
        Choose(id);
        Choose(id);
        ASSERT_EQ(doc->GetViews().size(), before + 2);
        auto* t = dynamic_cast<FTableView*>(doc->GetViews().back());
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->GetTableName(), name);
        EXPECT_NE(Trimmed(Cell(*t, 2, 8) + Cell(*t, 3, 8)).find(" INPUT HEIGHTS"), std::string::npos);
    }
    a->Release();
}

TEST_F(ResultTableTest, AUnitSwitchRewritesTheHeadingAndKeepsTheLevels) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    StoreResults(a, 1e7f, 1e6f, {1e6f});
    SetResultsState(2);
    auto* t = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Trimmed(Cell(*t, 3, 10)), "  68 deg F, 50% RH");
    const std::vector<std::string> row = SheetRow(*t, kSoundLevelsFirstRow);
    SetUnits(1, true);
    EXPECT_EQ(Trimmed(Cell(*t, 3, 10)), "  20 deg C, 50% RH");
    EXPECT_EQ(SheetRow(*t, kSoundLevelsFirstRow), row);
    a->Release();
}

// Twelve segments of one wall at a receiver, each with its own result, and one result of two segments:
// the title shows the largest, nine rows the next, the two smallest stay unseen.
TEST_F(ResultTableTest, SegmentDiagnosisShowsTheTenLargestSegmentsLargestFirst) {
    std::vector<std::tuple<float, float, float>> points;
    for (int i = 0; i <= 12; ++i)
        points.push_back({float(100 * i), 50.0f, 10.0f});
    FBarrier* wall = AddBarrier("Wall", 0, points);
    std::vector<FBarrierPoint*> starts;
    FPoint* p = nullptr;
    for (int16 c = wall->GetFirstPoint(p); c == PtOK; c = wall->GetNextPoint(p)) {
        p->Retain();
        starts.push_back(static_cast<FBarrierPoint*>(p));
        wall->ReleasePoint(p);
    }
    ASSERT_EQ(starts.size(), 13u);
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    StoreResults(a, 1e8f, 1e7f);
    FReceiverResults* results = nullptr;
    ASSERT_EQ(a->results.LoadTarget(results), PtOK);
    // Segment k carries 10^k at the heights as entered (choice 1 of 2); a value at choice 0 is not read.
    for (int k = 0; k < 12; ++k) {
        auto* result = new FPerturbVectorResult(wall, starts[std::size_t(k)]);
        result->levels = {-1.0f, std::pow(10.0f, float(k))};
        ASSERT_EQ(result->AssignToDatabase(db), PtOK);
        ASSERT_EQ(result->Store(3), PtOK);
        ASSERT_EQ(results->perturbResults.Append(result), PtOK);
        result->Release();
    }
    // Two segments at once: the whole energy counts for both, choice 1 of each (index 1 * 2 + 1).
    auto* pair = new FPerturbMatrixResult(wall, starts[0], wall, starts[1]);
    pair->levels = {0.0f, 0.0f, 0.0f, 1e5f};
    ASSERT_EQ(pair->AssignToDatabase(db), PtOK);
    ASSERT_EQ(pair->Store(3), PtOK);
    ASSERT_EQ(results->perturbResults.Append(pair), PtOK);
    pair->Release();
    ASSERT_EQ(results->Store(3), PtOK);
    a->results.UnloadTarget();
    SetResultsState(2);

    auto* t = OpenFor<FSoundResultsByBarrierTable>(nullptr);
    ASSERT_NE(t, nullptr);
    const auto rows = DataRows(*t);
    ASSERT_EQ(rows.size(), 10u);
    const auto segment = [&](int k) {
        PtString name;
        starts[std::size_t(k)]->GetPointName(&name);
        return std::vector<std::string>{" Wall", " " + name.str(),
                                        std::to_string(starts[std::size_t(k)]->pointNumber) + " "};
    };
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 3),
              (std::vector<std::string>{" A", Number(a->sequenceNumber), "70.0 "}));
    // Segments 0 and 1 hold 10^0 + 10^5 and 10^1 + 10^5, just above segment 5; segments 2 and 3 are unseen.
    const int order[10] = {11, 10, 9, 8, 7, 6, 1, 0, 5, 4};
    const char* levels[10] = {"110.0 ", "100.0 ", "90.0 ", "80.0 ", "70.0 ",
                              "60.0 ",  "50.0 ",  "50.0 ", "50.0 ", "40.0 "};
    for (int shown = 0; shown < 10; ++shown) {
        SCOPED_TRACE(shown);
        const std::vector<std::string>& row = rows[std::size_t(shown)];
        EXPECT_EQ(std::vector<std::string>(row.begin() + 3, row.begin() + 6), segment(order[shown]));
        EXPECT_EQ(row[6], levels[shown]);
        if (shown > 0) {
            EXPECT_EQ(row[0], "");
            EXPECT_EQ(row.size(), 8u);
        }
    }
    for (FBarrierPoint* s : starts)
        s->Release();
    wall->Release();
    a->Release();
}

TEST_F(ResultTableTest, SelectionRunsBothWaysBetweenAResultRowAndItsReceiver) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    FReceiver* b = AddReceiverAt("B", 0, 200, 1);
    StoreResults(a, 1e7f, 1e6f, {1e6f});
    StoreResults(b, 1e7f, 1e6f, {1e6f});
    SetResultsState(2);
    auto* t = OpenFor<FSoundResultsByVehicleTable>(nullptr);
    ASSERT_NE(t, nullptr);
    // A selection in a view selects the receiver's first row.
    Notify(vnObjectSelected, b);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    ASSERT_TRUE(t->Sheet().GetSelection(c1, r1, c2, r2));
    EXPECT_EQ(r1, kDiagnosisFirstRow + 5);
    // A row of the table selects its receiver in the views.
    PlanView()->selected.clear();
    t->EvBlockSelected(1, kDiagnosisFirstRow + 2, 5, kDiagnosisFirstRow + 2);
    EXPECT_EQ(PlanView()->selected, (std::vector<PtObjectId>{a->ObjectId()}));
    a->Release();
    b->Release();
}
// A heading wider than its column runs on over the empty cells after it, as far as it needs.
TEST_F(ResultTableTest, AHeadingRunsOnOverTheEmptyCellsAfterIt) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    StoreResults(a, 1e7f, 1e6f);
    SetResultsState(2);
    auto* t = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(t, nullptr);
    TSpreadSheet& sheet = t->Sheet();
    QFont bold = sheet.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const auto text = [&](int c, int r) { return QString::fromStdString(sheet.GetCellText(c, r)).trimmed(); };
    std::vector<std::string> whole;
    for (int r = 1; r <= t->HeadingRowCount(); ++r) {
        for (int c = 1; c <= sheet.GetMaxCols(); c += std::max(1, sheet.columnSpan(r - 1, c - 1))) {
            const QString shown = text(c, r);
            if (shown.isEmpty())
                continue;
            const int span = sheet.columnSpan(r - 1, c - 1);
            int width = 0;
            for (int k = 0; k < span; ++k)
                width += sheet.columnWidth(c - 1 + k);
            const bool fits = metrics.horizontalAdvance(" " + shown) + 8 <= width;
            if (fits)
                whole.push_back(shown.toStdString());
            // Cut only where the next cell holds a text of its own, or at the table's edge.
            const int next = c + span;
            EXPECT_TRUE(fits || next > sheet.GetMaxCols() || !text(next, r).isEmpty())
                << "row " << r << " column " << c << ": \"" << shown.toStdString() << "\"";
        }
    }
    for (const char* heading : {"No Barrier", "With Barrier", "Noise Reduction", "RESULTS: SOUND LEVELS"})
        EXPECT_NE(std::find(whole.begin(), whole.end(), heading), whole.end()) << heading;
    a->Release();
}

// The headings of the table that a text of its own follows too closely to show whole, "row, column:
// text" each: a heading is shown whole over its cell and the empty cells it runs on over.
std::vector<std::string> CutHeadings(FTableView& t) {
    TSpreadSheet& sheet = t.Sheet();
    QFont bold = sheet.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The room an item view leaves on each side of a cell's text.
    const int margins = 2 * (sheet.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &sheet) + 1);
    std::vector<std::string> cut;
    for (int r = 1; r <= t.HeadingRowCount(); ++r)
        for (int c = 1; c <= sheet.GetMaxCols(); c += std::max(1, sheet.columnSpan(r - 1, c - 1))) {
            const QString shown = QString::fromStdString(sheet.GetCellText(c, r)).trimmed();
            if (shown.isEmpty())
                continue;
            int width = 0;
            for (int k = 0; k < sheet.columnSpan(r - 1, c - 1); ++k)
                width += sheet.columnWidth(c - 1 + k);
            if (metrics.horizontalAdvance(" " + shown) + margins > width)
                cut.push_back(std::to_string(r) + ", " + std::to_string(c) + ": " + shown.toStdString());
        }
    return cut;
}

// The heading is written again when the run's identification changes, after a calculation and when the
// results are discarded (the table then empty): it runs on over the empty cells as when it opened.
TEST_F(ResultTableTest, TheHeadingsStayWholeWhenTheTableWritesThemAgain) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    StoreResults(a, 1e7f, 1e6f);
    SetResultsState(2);
    auto* t = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(t, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"opened", [] {}},
        {"identification changed", [&] { doc->NotifyViews(vnPreferencesChanged, 0); }},
        {"results discarded",
         [&] {
             boxes.Answer(IDOK);
             doc->MarkChanged(true, true);
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        QApplication::processEvents();
        const std::vector<std::string> cut = CutHeadings(*t);
        EXPECT_TRUE(cut.empty()) << cut.size() << " cut, the first " << (cut.empty() ? "" : cut.front());
    }
    EXPECT_EQ(t->Rows()[t->HeadingRowCount()]->GetRowKind(), kRowEmptyLine);
    a->Release();
}

// A table opened before any calculation holds its headings alone: they run on over the empty cells too.
TEST_F(ResultTableTest, TheHeadingsOfATableOpenedEmptyAreWhole) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    auto* t = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(t, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(t->Rows()[t->HeadingRowCount()]->GetRowKind(), kRowEmptyLine);
    const std::vector<std::string> cut = CutHeadings(*t);
    EXPECT_TRUE(cut.empty()) << cut.size() << " cut, the first " << (cut.empty() ? "" : cut.front());
    a->Release();
}

// Opened through the Tables menu, every cell of a table shows as many characters of its text as its
// columns are wide in characters: the headings in bold, the dwelling-unit block in the plain font.
TEST_F(ResultTableTest, EveryCellShowsAsManyCharactersAsItsColumnsAreWide) {
    FReceiver* a = AddReceiverAt("A", 3, 100, 1);
    StoreResults(a, 1e7f, 1e6f, {1e6f});
    SetResultsState(2);
    for (int id : {131, 275, 134}) {
        SCOPED_TRACE(id);
        Choose(id);
        QApplication::processEvents();
        auto* t = dynamic_cast<FTableView*>(doc->GetViews().back());
        ASSERT_NE(t, nullptr);
        TSpreadSheet& sheet = t->Sheet();
        std::vector<std::string> findings;
        wholetext::CellsFit(
            &sheet, 0, sheet.model()->rowCount() - 1,
            [&](int column) { return sheet.GetColumnWidth(column + 1); }, findings);
        for (const std::string& f : findings)
            ADD_FAILURE() << t->GetTableName() << ": " << f;
    }
    a->Release();
}

// Under Ldn and Lden the criterion column stands under the descriptor's heading and holds the receiver's own
// criterion, as under LAeq1h: the impact is judged against what the analyst entered for the receiver.
TEST_F(ResultTableTest, UnderLdnAndLdenTheCriterionIsTheReceiversOwn) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    StoreResults(a, 1e7f, 1e6f); // 70.0 dBA without barriers
    SetResultsState(2);
    for (auto [descriptor, name] : {std::pair<int16, const char*>{kLdn, " Ldn"}, {kLden, " Lden"}}) {
        SCOPED_TRACE(name);
        FPreferences* p = doc->GetPreferences();
        p->trafficEntryType = descriptor;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        auto* t = OpenFor<FSoundResultsByReceiverTable>(nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Trimmed(Cell(*t, 5, 14)), name);
        for (auto [criterion, impact] : {std::pair<float, const char*>{66.0f, " Snd Lvl"}, {71.0f, " ----"}}) {
            a->impactCriterion = criterion;
            ASSERT_EQ(a->Store(3), PtOK);
            Notify(vnObjectChanged, a);
            EXPECT_EQ(Cell(*t, 6, kSoundLevelsFirstRow), Fixed(criterion, 0));
            EXPECT_EQ(Cell(*t, 9, kSoundLevelsFirstRow), impact);
        }
        auto* child = qobject_cast<QMdiSubWindow*>(static_cast<QWidget*>(t->GetWindow())->parentWidget());
        ASSERT_NE(child, nullptr);
        child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    a->Release();
}

// After a stopped calculation the note under the rows is shown whole, over the cells after it and on more
// lines where the table is narrower; the export keeps its data rows only and says how many receivers it
// leaves out, and why.
TEST_F(ResultTableTest, AStoppedCalculationsNoteShowsWholeAndItsExportSaysWhatItLeavesOut) {
    FReceiver* a = AddReceiverAt("A", 0, 100, 1);
    FReceiver* b = AddReceiverAt("B", 0, 200, 1);
    FReceiver* c = AddReceiverAt("C", 0, 300, 1);
    StoreResults(a, 1e7f, 1e6f, {1e6f});
    SetResultsState(1);
    Choose(131);
    auto* t = dynamic_cast<FSoundResultsByReceiverTable*>(doc->GetViews().back());
    ASSERT_NE(t, nullptr);
    Show(*t);
    TSpreadSheet& sheet = t->Sheet();
    const int r = kSoundLevelsFirstRow + 1;
    const std::string note = " " + MissingResultsText(2, 3);
    ASSERT_EQ(Cell(*t, 1, r), note);
    int width = 0;
    for (int k = 0; k < sheet.columnSpan(r - 1, 0); ++k)
        width += sheet.columnWidth(k);
    const QFontMetrics metrics(sheet.font());
    const int lines = sheet.rowHeight(r - 1) / metrics.lineSpacing();
    EXPECT_GT(sheet.columnSpan(r - 1, 0), 1) << "the note runs on over the empty cells after it";
    EXPECT_GE(lines * (width - 8), metrics.horizontalAdvance(QString::fromStdString(note)))
        << lines << " lines of " << width << " pixels";
    EXPECT_LE(metrics
                  .boundingRect(QRect(0, 0, width - 8, 1 << 20), Qt::TextWordWrap,
                                QString::fromStdString(note))
                  .height(),
              sheet.rowHeight(r - 1));

    const std::string path = runs / "levels.csv";
    saveAs.Answer(path);
    boxes.ClearRecord();
    Choose(CM_TABLE_EXPORT);
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.rfind("\"A\",", 0), 0u) << file;
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1) << "data rows only: " << file;
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Export Table");
    EXPECT_EQ(boxes.Last().text, "Receivers left out of the file: 2 of 3. The calculation was stopped before "
                                 "they had results, and the file holds only the receivers that have results. "
                                 "Calculate Sound Levels to complete them, then export again.");

    // A complete run's export says nothing.
    SetResultsState(2);
    StoreResults(b, 1e7f, 1e6f, {1e6f});
    StoreResults(c, 1e7f, 1e6f, {1e6f});
    t->VnRevert(false);
    boxes.ClearRecord();
    saveAs.Answer(path);
    Choose(CM_TABLE_EXPORT);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    a->Release();
    b->Release();
    c->Release();
}
