// The roadway input dialog: its segments and their traffic, the pages that follow the noise descriptor,
// Copy Traffic, and the traffic sheet's rows.
#include "TrafficDialogsFixture.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace {

// Typed values are followed here from the roadway dialog's sheets and pages into the roadway's
// points and their traffic. A segment is known by its start point, which carries its traffic, so
// three points list two segments and the last point starts none. The dialog switches between a
// sheet of points and a sheet of flows by tab, and what was typed in the flows is read back when
// the segment or the tab changes and on Apply. Tests that need a roadway add it before they open
// the dialog. The last test calls the traffic row parser and formatter directly, without a dialog.
class RoadwayDialog : public TrafficDialogsTest {
protected:
    // Asked for on every use instead of kept, since a change of noise descriptor gives the page
    // other controls.
    FRoadwayTrafficChildTabDialog* Page(FRoadwayDialog& dialog) { return dialog.TrafficPage(); }
    std::vector<std::string> SegmentNames(FRoadwayDialog& dialog) {
        std::vector<std::string> out;
        QComboBox* list = Page(dialog)->SegmentList();
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->itemText(i).toStdString());
        return out;
    }
};

// Records the segments announced as selected.
class SelectionRecorder : public TView {
public:
    // Constructing the view on the document is enough for it to receive notifications, so a test
    // creates it just before the step it wants to watch.
    explicit SelectionRecorder(TDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Selection Recorder"; }
    bool HandleNotification(int code, std::intptr_t item) override {
        if (code == vnObjectSelected) {
            // What the item points to depends on the code, so it is cast only after the code has
            // been checked.
            auto* record = reinterpret_cast<ViewNotificationStruct*>(item);
            PtObject* point = nullptr;
            if (record->second.HasTarget() && record->second.LoadTarget() == PtOK)
                point = record->second.Loaded();
            // A notification without a segment, or with one that fails to load, is recorded as
            // null, so the count still matches the number of announcements.
            points.push_back(point);
        }
        return false;
    }
    std::vector<PtObject*> points;
};

TEST_F(RoadwayDialog, ThreePointsListTwoSegmentsAndEachSegmentShowsItsOwnFlows) {
    FRoadway* road = AddRoadway("Main St", {0, 100, 200});
    const std::vector<FRoadPoint*> points = RoadPoints(*road);
    auto* dialog = OpenDialog<FRoadwayDialog>(65);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCurrentObject(), road);
    EXPECT_EQ(dialog->Sheet()->GetMaxRows(), 3);
    Tab(*dialog, 1);
    ASSERT_NE(Page(*dialog), nullptr);
    // isVisibleTo asks whether the sheet would show if the dialog did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(dialog->Sheet()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->TrafficSheet().Sheet()->isVisibleTo(dialog));
    PtString first, second;
    points[0]->GetPointName(&first);
    points[1]->GetPointName(&second);
    // The third point ends the second segment and starts none, so it is not listed.
    EXPECT_EQ(SegmentNames(*dialog), (std::vector<std::string>{first.c_str(), second.c_str()}));
    EXPECT_EQ(Page(*dialog)->SegmentStart(), points[0]);
    TSpreadSheet* flows = dialog->TrafficSheet().Sheet();
    // A new segment already has one flow for each of five vehicle types, from Auto to Motorcycle.
    ASSERT_EQ(flows->GetMaxRows(), 5);
    EXPECT_EQ(flows->GetCellText(1, 1), "Auto");
    EXPECT_EQ(flows->GetCellText(1, 5), "Motorcycle");
    // Row 0 holds the headings; cell arguments are column, then row.
    EXPECT_EQ(flows->GetCellText(3, 0), "Speed (mph)");

    // Choosing the second segment keeps the first one's typed rows and tells the views.
    auto recorder = std::make_unique<SelectionRecorder>(*doc);
    Type(*flows, 2, 1, "750");
    EXPECT_TRUE(dialog->IsDirty());
    Page(*dialog)->SegmentList()->setCurrentIndex(1);
    // setCurrentIndex does not send activated, which stands for a user's choice, so the signal is
    // emitted by hand.
    emit Page(*dialog)->SegmentList()->activated(1);
    EXPECT_EQ(Page(*dialog)->SegmentStart(), points[1]);
    // The typed row has to be saved before the start point changes. In the other order the 750
    // would land in the second segment's flow, which must still be 0.
    EXPECT_EQ(Flows(TrafficOf(points[0]))[0]->volume, 750);
    EXPECT_EQ(Flows(TrafficOf(points[1]))[0]->volume, 0);
    EXPECT_EQ(flows->GetCellText(2, 1), "0");
    // One choice makes one announcement, naming the new segment's start point.
    ASSERT_EQ(recorder->points.size(), 1u);
    EXPECT_EQ(recorder->points[0], points[1]);
    recorder.reset();
    Click(*dialog, IDC_APPLY);
    EXPECT_FALSE(dialog->IsDirty());
    EXPECT_EQ(Flows(TrafficOf(points[0]))[0]->volume, 750);
    road->Release();
}

TEST_F(RoadwayDialog, TheTrafficTabFollowsTheNoiseDescriptorAndItsChange) {
    // Set before the dialog opens, so the tab is built for Ldn from the start.
    SetDescriptor(kLdn);
    FRoadway* road = AddRoadway("Main St", {0, 100});
    auto* dialog = OpenDialog<FRoadwayDialog>(65);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->TabControl()->tabText(1).toStdString(), "Ldn");
    Tab(*dialog, 1);
    TSpreadSheet* flows = dialog->TrafficSheet().Sheet();
    // The flow sheet has twelve fixed columns, and those of other descriptors are hidden by width
    // 0. Column 1, the vehicle type, appears in both sets checked here.
    const auto visible = [&] {
        std::vector<int> shown;
        for (int c = 1; c <= 12; ++c)
            if (flows->GetColumnWidth(c) > 0)
                shown.push_back(c);
        return shown;
    };
    EXPECT_EQ(visible(), (std::vector<int>{1, 6, 7, 8}));
    EXPECT_EQ(flows->GetCellText(6, 0), "% Day");
    EXPECT_EQ(flows->GetCellText(7, 0), "% Night");
    EXPECT_EQ(flows->GetCellText(8, 0), "Speed (mph)");
    ASSERT_NE(Page(*dialog)->ControlAs<QLineEdit>(225), nullptr);

    // Setup > General switched the run to Lden while the tab is shown.
    SetDescriptor(kLden);
    // The tab is current while its page changes, so the page and its controls must be fetched
    // again: field 225 goes and field 224 takes its place.
    doc->NotifyViews(vnPreferencesChanged);
    EXPECT_EQ(dialog->TabControl()->tabText(1).toStdString(), "Lden");
    ASSERT_NE(Page(*dialog), nullptr);
    EXPECT_NE(Page(*dialog)->ControlAs<QLineEdit>(224), nullptr);
    EXPECT_EQ(Page(*dialog)->ControlAs<QLineEdit>(225), nullptr);
    EXPECT_EQ(visible(), (std::vector<int>{1, 9, 10, 11, 12}));
    EXPECT_EQ(flows->GetCellText(10, 0), "%Evening");

    // The ADT belongs to the segment's traffic; a value beyond six digits is refused.
    QLineEdit* adt = Page(*dialog)->ControlAs<QLineEdit>(224);
    adt->setFocus();
    adt->selectAll();
    QTest::keyClicks(adt, "24000");
    EXPECT_TRUE(dialog->IsDirty());
    Click(*dialog, IDC_APPLY);
    // The typed daily volume is kept in the traffic of the segment's start point, in the field for
    // Lden.
    EXPECT_EQ(TrafficOf(RoadPoints(*road)[0])->dailyVolumeLden, 24000);
    // The other tabs show the point sheet with their columns.
    Tab(*dialog, 2);
    EXPECT_TRUE(dialog->Sheet()->isVisibleTo(dialog));
    EXPECT_FALSE(flows->isVisibleTo(dialog));
    EXPECT_GT(dialog->Sheet()->GetColumnWidth(2), 0);
    EXPECT_EQ(dialog->Sheet()->GetColumnWidth(3), 0);
    road->Release();
}

TEST_F(RoadwayDialog, CopyTrafficGivesEveryOtherPointAFreshNamedCopy) {
    FRoadway* road = AddRoadway("Main St", {0, 100, 200, 300});
    const std::vector<FRoadPoint*> points = RoadPoints(*road);
    // Object ids tell a fresh copy from a traffic object that was merely changed in place.
    std::vector<PtObjectId> before;
    for (FRoadPoint* p : points)
        before.push_back(TrafficOf(p)->ObjectId());
    const int32 choices = doc->TrafficChoices()->Count();
    auto* dialog = OpenDialog<FRoadwayDialog>(65);
    ASSERT_NE(dialog, nullptr);
    Tab(*dialog, 1);
    // The source is the second segment, so the copy has to reach points on both sides of it.
    Page(*dialog)->SegmentList()->setCurrentIndex(1);
    emit Page(*dialog)->SegmentList()->activated(1);
    // Typed but not applied: Copy Traffic must read the sheet first, or the copies would miss the
    // 1500. The grouping comma is dropped on reading.
    Type(*dialog->TrafficSheet().Sheet(), 2, 2, "1,500");
    boxes.ClearRecord();
    // The answer is queued before the click, because the question comes up and is answered while
    // the click is being handled.
    boxes.Answer(IDYES);
    Click(*Page(*dialog), IDC_COPY_TRAFFIC);
    ASSERT_GE(boxes.Count(), 1u);
    PtString secondName;
    points[1]->GetPointName(&secondName);
    EXPECT_EQ(boxes.boxes[0].text, "Do you wish to copy traffic from " + std::string(secondName.c_str()) +
                                       " to all other segments in the Roadway?");
    EXPECT_EQ(boxes.boxes[0].caption, "Copy Traffic");
    // All four points are checked, including the last one, which starts no segment but gets a copy
    // too.
    for (std::size_t i = 0; i < points.size(); ++i) {
        FTrafficChoice* t = TrafficOf(points[i]);
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(Flows(t)[1]->volume, 1500) << i;
        if (i == 1) {
            // The source keeps its own traffic object and is not replaced by a copy of itself.
            EXPECT_EQ(t->ObjectId(), before[1]);
            continue;
        }
        EXPECT_NE(t->ObjectId(), before[i]) << i;
        EXPECT_EQ(t->assigned, 1);
        // Copies are named after the roadway and their point's number, so point 3 would get Main
        // St::3.
        EXPECT_EQ(std::string(t->name.c_str()), "Main St::" + std::to_string(points[i]->pointNumber));
    }
    // The old copies left the run: as many choices as before.
    EXPECT_EQ(doc->TrafficChoices()->Count(), choices);
    // Revert takes the copies back.
    dialog->Revert();
    EXPECT_EQ(TrafficOf(points[0])->ObjectId(), before[0]);
    road->Release();
}

TEST_F(RoadwayDialog, TrafficRowsAreSavedOnEveryReadBackAndRowCommandsBeginTheEdit) {
    FRoadway* road = AddRoadway("Main St", {0, 100, 200});
    const std::vector<FRoadPoint*> points = RoadPoints(*road);
    auto* dialog = OpenDialog<FRoadwayDialog>(65);
    ASSERT_NE(dialog, nullptr);
    Tab(*dialog, 1);
    TSpreadSheet* flows = dialog->TrafficSheet().Sheet();
    // Leaving the tab reads the page back: the typed row reaches the flow.
    Type(*flows, 2, 3, "321");
    Tab(*dialog, 0);
    EXPECT_EQ(Flows(TrafficOf(points[0]))[2]->volume, 321);
    // Applying here ends the edit, so the Revert further down goes back to five flows with the 321
    // in place.
    Click(*dialog, IDC_APPLY);
    ASSERT_FALSE(dialog->IsDirty());

    // Insert Row on the traffic tab begins the edit first, so Revert takes the new flow away.
    Tab(*dialog, 1);
    // Row 3 is selected whole, so the new flow goes in before it at index 2 and the flow with 321
    // moves to index 3.
    flows->SelectBlock(1, 3, -1, 3);
    Choose(153);
    EXPECT_TRUE(dialog->IsDirty());
    // A level of -1 means no transaction is open. One must be open before the row is inserted, or
    // Revert could not take the row away.
    EXPECT_NE(dialog->TransactionLevel(), -1);
    std::vector<FVehicleFlowStruct*> now = Flows(TrafficOf(points[0]));
    ASSERT_EQ(now.size(), 6u);
    // An inserted flow has no vehicle type yet, and the sheet shows that as Unknown.
    EXPECT_EQ(now[2]->vehicleType, kNoVehicleType);
    EXPECT_EQ(now[3]->volume, 321);
    EXPECT_EQ(flows->GetMaxRows(), 6);
    EXPECT_EQ(flows->GetCellText(1, 3), "Unknown");
    // The point sheet keeps its rows.
    EXPECT_EQ(dialog->Sheet()->GetMaxRows(), 3);
    dialog->Revert();
    EXPECT_EQ(Flows(TrafficOf(points[0])).size(), 5u);
    EXPECT_EQ(flows->GetMaxRows(), 5);

    // Append and Delete act on the flows too.
    Choose(293);
    EXPECT_EQ(Flows(TrafficOf(points[0])).size(), 6u);
    flows->SelectBlock(1, 1, -1, 1);
    Choose(152);
    now = Flows(TrafficOf(points[0]));
    // Six flows after the append, less the deleted first one, leave five. The Auto row was
    // removed, so medium trucks come first.
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[0]->vehicleType, kMediumTrucks);
    road->Release();
}

TEST_F(RoadwayDialog, ARoadwaySelectedWithoutASegmentShowsItsFirstSegment) {
    FRoadway* road = AddRoadway("Main St", {0, 100, 200});
    const std::vector<FRoadPoint*> points = RoadPoints(*road);
    auto* dialog = OpenDialog<FRoadwayDialog>(65);
    ASSERT_NE(dialog, nullptr);
    Tab(*dialog, 1);
    // A segment named by a view.
    ViewNotificationStruct segment;
    segment.viewType = kViewRoadway;
    segment.object.SetTarget(road);
    segment.second.SetTarget(points[1]);
    // The record names the roadway as its object and the segment's start point as its second
    // target.
    doc->NotifyViews(vnObjectSelected, reinterpret_cast<std::intptr_t>(&segment));
    EXPECT_EQ(Page(*dialog)->SegmentStart(), points[1]);
    EXPECT_EQ(Page(*dialog)->SegmentList()->currentIndex(), 1);
    TSpreadSheet* flows = dialog->TrafficSheet().Sheet();
    // Left unapplied on purpose: the next notification changes the segment and has to save this
    // row first.
    Type(*flows, 2, 1, "42");
    // The roadway alone: its first segment becomes current and fills the sheet.
    ViewNotificationStruct whole;
    whole.viewType = kViewRoadway;
    whole.object.SetTarget(road);
    // No second target is set this time, so the dialog has to choose the segment itself.
    doc->NotifyViews(vnObjectSelected, reinterpret_cast<std::intptr_t>(&whole));
    EXPECT_EQ(Page(*dialog)->SegmentStart(), points[0]);
    EXPECT_EQ(Page(*dialog)->SegmentList()->currentIndex(), 0);
    EXPECT_EQ(Flows(TrafficOf(points[1]))[0]->volume, 42);
    // The sheet was filled again from the first segment. A leftover 42 here would be saved to the
    // wrong segment by the next Apply.
    EXPECT_EQ(flows->GetCellText(2, 1), "0");
    Type(*flows, 2, 1, "43");
    Click(*dialog, IDC_APPLY);
    EXPECT_EQ(Flows(TrafficOf(points[0]))[0]->volume, 43);
    // The 43 went to the first segment only.
    EXPECT_EQ(Flows(TrafficOf(points[1]))[0]->volume, 42);
    road->Release();
}

TEST_F(RoadwayDialog, PointRowsPagesAndPavementCheck) {
    auto* dialog = OpenDialog<FRoadwayDialog>(65);
    ASSERT_NE(dialog, nullptr);
    // A run without roadways: one new, unsaved roadway from the counter.
    ASSERT_NE(dialog->GetCurrentObject(), nullptr);
    // The new roadway exists only in the dialog until Apply; after the Apply on the Flow Control
    // tab below it is stored.
    EXPECT_FALSE(dialog->GetCurrentObject()->IsStored());
    FPreferences* p = doc->GetPreferences();
    EXPECT_EQ(dialog->CurrentPage()->ControlAs<QComboBox>(IDC_NAME)->currentText().toStdString(),
              "Roadway" + std::to_string(p->roadwayCounter));
    p->Release();
    EXPECT_EQ(dialog->CurrentPage()->ControlAs<QLineEdit>(203)->text().toStdString(), "12.00");
    // Without points there is no segment whose traffic could be copied.
    Tab(*dialog, 1);
    boxes.ClearRecord();
    // With no start point to copy from, the button shows an error instead of the usual question.
    Click(*dialog->CurrentPage(), IDC_COPY_TRAFFIC);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Error");
    EXPECT_TRUE(Asked(IDS_SELECT_SEGMENT_FIRST));
    // One point lists no segment, yet its traffic fills the sheet.
    Tab(*dialog, 0);
    Choose(293);
    Tab(*dialog, 1);
    // A segment needs two points, so the list is empty, but the single point already has traffic
    // with its five flows.
    EXPECT_EQ(Page(*dialog)->SegmentList()->count(), 0);
    EXPECT_NE(Page(*dialog)->SegmentStart(), nullptr);
    EXPECT_EQ(dialog->TrafficSheet().Sheet()->GetMaxRows(), 5);
    Tab(*dialog, 0);
    // Deletes that point again, so the roadway has none when the headings are checked.
    Choose(152);
    EXPECT_EQ(dialog->Sheet()->GetCellText(5, 0), "Z (pavement) (ft)");
    // Every heading whole: a column is at least as wide as its heading's text.
    {
        TSpreadSheet* sheet = dialog->Sheet();
        QFont bold = sheet->horizontalHeader()->font();
        // Measured in bold, so that a heading drawn in bold still fits its column.
        bold.setBold(true);
        // The sheet counts columns from 1, its Qt view from 0, hence c - 1.
        for (int c = 1; c <= sheet->GetMaxCols(); ++c)
            if (!sheet->isColumnHidden(c - 1)) {
                EXPECT_GE(sheet->columnWidth(c - 1), QFontMetrics(bold).horizontalAdvance(
                                                         QString::fromStdString(sheet->GetCellText(c, 0))))
                    << sheet->GetCellText(c, 0);
            }
    }
    // Row texts: a name alone, a name and a number, and a whole row with a comma in its notes.
    FRoadPoint point;
    // Starting values that differ from those in the rows show which fields a short row leaves
    // alone: North keeps number 4, and Ramp with 9 changes the number but not x.
    point.pointNumber = 4;
    point.x.value = 7.0f;
    ASSERT_TRUE(dialog->ParseRowText("North\r", &point));
    EXPECT_EQ(std::string(point.name.c_str()), "North");
    EXPECT_EQ(point.pointNumber, 4);
    ASSERT_TRUE(dialog->ParseRowText("Ramp\t9\r", &point));
    EXPECT_EQ(point.pointNumber, 9);
    EXPECT_FLOAT_EQ(point.x.value, 7.0f);
    // Fields are split at tabs only, so the comma in the notes survives, while the one in 1,000 is
    // removed as grouping. OGAC is stored as 2.
    ASSERT_TRUE(dialog->ParseRowText("End\t3\t1,000\t20\t5\tOGAC\t1\tbridge, east\r", &point));
    EXPECT_FLOAT_EQ(point.x.value, 1000.0f);
    EXPECT_FLOAT_EQ(point.z.value, 5.0f);
    EXPECT_EQ(point.pavementType, 2);
    EXPECT_EQ(point.onStructure, 1);
    EXPECT_EQ(std::string(point.notes.c_str()), "bridge, east");
    // Numbers are written with six decimals and without grouping, whatever form they were typed
    // in.
    EXPECT_EQ(dialog->GetRowText(&point, 1),
              "End\t3\t1000.000000\t20.000000\t5.000000\tOGAC\t1\tbridge, east\r");
    ASSERT_TRUE(dialog->ParseRowText("End\t3\t1\t2\t3\tOpen graded\t0\t\r", &point));
    // An unknown pavement name does not reject the row; the type falls back to 0.
    EXPECT_EQ(point.pavementType, 0);
    // The comma in 62,5 does not group thousands, so the whole row is refused rather than read as
    // 625.
    EXPECT_FALSE(dialog->ParseRowText("End\t3\t62,5\t2\t3\r", &point));

    // An unknown pavement typed in the sheet is reported and still marks the dialog dirty.
    Choose(293);
    boxes.ClearRecord();
    Type(*dialog->Sheet(), 6, 1, "Open graded");
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Unknown Pavement Type");
    EXPECT_EQ(boxes.boxes[0].text, "Pavement Type should be Average. SEE KOLM POLICY.");
    EXPECT_TRUE(dialog->IsDirty());
    // Flow Control: the device and the share of vehicles affected.
    Tab(*dialog, 2);
    auto* device = dialog->CurrentPage()->ControlAs<QComboBox>(208);
    ASSERT_NE(device, nullptr);
    // The index is set and activated is emitted separately, as with the segment list.
    device->setCurrentIndex(2);
    emit device->activated(2);
    Click(*dialog, IDC_APPLY);
    auto* road = dynamic_cast<FRoadway*>(dialog->GetCurrentObject());
    ASSERT_TRUE(road && road->IsStored());
    EXPECT_EQ(road->controlDevice, 2);
    EXPECT_EQ(dialog->Sheet()->GetColumnWidth(1) > 0, true);
    // Tabs 2 and 3 share the point sheet: column 8 is hidden here and shown on the next tab, where
    // column 7 is hidden instead.
    EXPECT_EQ(dialog->Sheet()->GetColumnWidth(8), 0);
    Tab(*dialog, 3);
    EXPECT_GT(dialog->Sheet()->GetColumnWidth(8), 0);
    EXPECT_EQ(dialog->Sheet()->GetColumnWidth(7), 0);
}

// One row text, the result expected from parsing it, and the values the flow must hold afterwards.
struct TrafficRowCase {
    const char* text;
    bool readable;
    int16 type;
    int32 volume;
    float speed;
    int16 percent;
};

TEST(TrafficRowsTest, VolumesAreClampedAndOnlyGroupingCommasAreRemoved) {
    // 150000 is cut to 99999 and -40 raised to 0, while the percentage -3 is kept as typed. An
    // unknown vehicle becomes kNoVehicleType. A misplaced comma, as in 1,2345 or 62,5, rejects the
    // row and changes nothing, not even the type that was read before it. A type alone is accepted
    // but changes nothing either.
    const TrafficRowCase cases[] = {
        {"Auto\t150000\t65\r", true, kAutos, 99999, 65.0f, 7},
        {"Heavy Truck\t1,200\t55.5\r", true, kHeavyTrucks, 1200, 55.5f, 7},
        {"Buses\t-40\t30\t-3\r", true, kBuses, 0, 30.0f, -3},
        {"Truck\t5\r", true, kNoVehicleType, 5, 1.0f, 7},
        {"Auto\t1,2345\t65\r", false, kMotorcycles, 9, 1.0f, 7},
        {"Auto\t62,5\r", false, kMotorcycles, 9, 1.0f, 7},
        {"Auto\r", true, kMotorcycles, 9, 1.0f, 7},
    };
    for (const TrafficRowCase& c : cases) {
        FVehicleFlowStruct flow;
        // Each case starts from the same values, none of which its row would produce, so a field
        // that was not written shows up as 9, 1.0 or 7.
        flow.vehicleType = kMotorcycles;
        flow.volume = 9;
        flow.volumeSpeed.value = 1.0f;
        flow.percent = 7;
        EXPECT_EQ(ParseTrafficRow(c.text, flow, 0), c.readable) << c.text;
        EXPECT_EQ(flow.vehicleType, c.type) << c.text;
        EXPECT_EQ(flow.volume, c.volume) << c.text;
        EXPECT_FLOAT_EQ(flow.volumeSpeed.value, c.speed) << c.text;
        EXPECT_EQ(flow.percent, c.percent) << c.text;
    }
    // Every column in order, in metric units: speeds are stored in mph.
    FVehicleFlowStruct flow;
    // The last argument 1 selects metric units: 80 km/h divided by 1.609 gives 49.71 mph, and 110
    // gives 68.35.
    ASSERT_TRUE(ParseTrafficRow("Medium Truck\t10\t80\t20\t90\t60\t40\t100\t50\t30\t20\t110\r", flow, 1));
    EXPECT_NEAR(flow.volumeSpeed.value, 49.71, 0.01);
    EXPECT_EQ(flow.ldnNightPercent, 40);
    EXPECT_EQ(flow.ldenEveningPercent, 30);
    EXPECT_NEAR(flow.ldenSpeed.value, 68.35, 0.01);
    // Formatting converts the speeds back and writes them with two decimals, the percentages as
    // whole numbers, in the same column order that the parser reads.
    EXPECT_EQ(FormatTrafficRow(flow, 1),
              "Medium Truck\t10\t80.00\t20\t90.00\t60\t40\t100.00\t50\t30\t20\t110.00\r");
}

} // namespace
