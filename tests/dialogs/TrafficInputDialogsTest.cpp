// The traffic-choice and user-defined vehicle dialogs, the assignment of a choice to the plan view's
// selection, and a run entered through the dialogs and the plan view, calculated from the menu.
#include "TrafficDialogsFixture.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "SCRNENTY/FScreenEntity.h"

namespace {

// Drives the traffic-choice, emission and roadway dialogs as a user would, by menu command, typed
// or pasted cells and button clicks, then reads the stored objects back through the fixture's
// helpers. An edit stays in its dialog until Apply; from there it reaches the run's objects, and
// the tests check that other open dialogs and views follow. The later tests hand copies of a
// choice to roadway segments and compare the calculated energies of a run entered by hand with one
// built from objects. Loaded results and set elements are borrowed, so they are put back or
// unloaded before their owner is released.
class TrafficInput : public TrafficDialogsTest {
protected:
    // Reads the list from the format of the first data cell, so a test sees the vehicle types
    // offered at that moment, including changes made by another dialog.
    static std::vector<std::string> TypeList(FSegContDialog& dialog) {
        return dialog.Sheet()->GetCellFormat(1, 1).items;
    }
};

TEST_F(TrafficInput, ANewRunOffersOneUnsavedChoiceOfTheFiveStandardTypes) {
    auto* dialog = OpenDialog<FTrafficDialog>(64);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->Choice(), nullptr);
    EXPECT_FALSE(dialog->Choice()->IsStored());
    EXPECT_EQ(dialog->windowTitle().toStdString().rfind("Traffic Input : ", 0), 0u);
    TSpreadSheet* sheet = dialog->Sheet();
    ASSERT_EQ(sheet->GetMaxRows(), 5);
    EXPECT_EQ(sheet->GetCellText(1, 1), "Auto");
    EXPECT_EQ(sheet->GetCellText(1, 5), "Motorcycle");
    // Row 0 holds the column headings; the unit in it goes with unit system 0, which SetUp
    // selects.
    EXPECT_EQ(sheet->GetCellText(3, 0), "Speed (mph)");
    EXPECT_EQ(TypeList(*dialog), (std::vector<std::string>{"Auto", "Medium Truck", "Heavy Truck", "Buses",
                                                           "Motorcycle", "Unknown"}));
    // Rows typed with grouping commas; the Notes tab hides the whole sheet, Assignment keeps the columns.
    Paste(*sheet, "Auto\t1,200\t65\r\nMedium Truck\t150000\t55\r\n");
    EXPECT_TRUE(dialog->IsDirty());
    Tab(*dialog, 4);
    // Starts at 0 so that the row heading column must be hidden as well.
    for (int c = 0; c <= 12; ++c)
        EXPECT_EQ(sheet->GetColumnWidth(c), 0) << c;
    // Going back through tab 1 before tab 5 also shows that the hidden columns can return: column
    // 4 has a width again although the Notes tab had set it to 0.
    Tab(*dialog, 1);
    Tab(*dialog, 5);
    EXPECT_GT(sheet->GetColumnWidth(4), 0);
    EXPECT_EQ(sheet->GetColumnWidth(2), 0);
    Tab(*dialog, 1);
    QLineEdit* total = dialog->CurrentPage()->ControlAs<QLineEdit>(202);
    ASSERT_NE(total, nullptr);
    total->setFocus();
    total->selectAll();
    // Seven digits do not fit: the edit refuses the last one.
    QTest::keyClicks(total, "1000000");
    EXPECT_EQ(total->text().toStdString(), "100000");
    total->selectAll();
    QTest::keyClicks(total, "999999");
    Click(*dialog, IDC_APPLY);
    EXPECT_FALSE(dialog->IsDirty());
    FTrafficChoice* choice = dialog->Choice();
    ASSERT_TRUE(choice->IsStored());
    EXPECT_EQ(choice->hourlyVolume, 999999);
    const std::vector<FVehicleFlowStruct*> flows = Flows(choice);
    // The flows are indexed from 0 in sheet row order. The pasted "1,200" loses its comma and is
    // stored as 1200.
    EXPECT_EQ(flows[0]->volume, 1200);
    // A row's volume stops at five digits: the pasted 150000 is stored as 99999, while the total
    // above may go up to 999999.
    EXPECT_EQ(flows[1]->volume, 99999);
    EXPECT_FLOAT_EQ(flows[1]->volumeSpeed.value, 55.0f);
    // The first Apply turns the unsaved choice into a stored one, so it now appears in the name
    // list and can be deleted.
    EXPECT_EQ(dialog->NameList().Count(), 1);
    EXPECT_TRUE(dialog->ControlAs<QPushButton>(IDC_DELETE)->isEnabled());
}

TEST_F(TrafficInput, DefiningUser2InTheEmissionDialogAddsItToAnOpenTrafficDialog) {
    auto* traffic = OpenDialog<FTrafficDialog>(64);
    ASSERT_NE(traffic, nullptr);
    auto* emission = OpenDialog<FEmissionDialog>(77);
    ASSERT_NE(emission, nullptr);
    TSpreadSheet* sheet = emission->Sheet();
    // One fixed row for each user type. The name cell is locked and New and Delete are disabled,
    // so the user can only fill rows in, not add or remove them.
    ASSERT_EQ(sheet->GetMaxRows(), 4);
    EXPECT_EQ(sheet->GetCellText(1, 2), "User2");
    EXPECT_EQ(sheet->GetCellText(2, 2), "Unknown");
    EXPECT_EQ(sheet->GetCellText(3, 2), "0.000000");
    EXPECT_TRUE(sheet->IsLocked(1, 2));
    EXPECT_FALSE(emission->ControlAs<QPushButton>(IDC_NEW)->isEnabled());
    EXPECT_FALSE(emission->ControlAs<QPushButton>(IDC_DELETE)->isEnabled());
    EXPECT_FALSE(emission->ControlAs<QPushButton>(IDC_APPLY)->isEnabled());
    EXPECT_FALSE(Enabled(153));
    EXPECT_FALSE(Enabled(293));
    EXPECT_FALSE(Enabled(152));
    // Only the similar type and the last number are typed; with the type still at "Unknown" the
    // vehicle would not be offered in the traffic dialog.
    Type(*sheet, 2, 2, "Heavy Truck");
    Type(*sheet, 5, 2, "30");
    EXPECT_TRUE(emission->IsDirty());
    Click(*emission, IDC_APPLY);
    EXPECT_FALSE(emission->IsDirty());
    // The traffic dialog was opened before the Apply and is not reopened, so its list must have
    // been refreshed by the change. User2 goes in ahead of the closing "Unknown".
    EXPECT_EQ(TypeList(*traffic), (std::vector<std::string>{"Auto", "Medium Truck", "Heavy Truck", "Buses",
                                                            "Motorcycle", "User2", "Unknown"}));
    FEmission* run = doc->GetEmission();
    ASSERT_NE(run, nullptr);
    FEmissionElementStruct* element = nullptr;
    // Elements count from 0 and sheet rows from 1, so User2 in row 2 is element 1. Its vehicle
    // type is 6, since the user types follow on from the standard ones: User2 is 6 and User3 is 7.
    ASSERT_EQ(run->elements.Get(element, 1, PtFromStart), PtOK);
    EXPECT_EQ(element->vehicleType, 6);
    EXPECT_EQ(element->similarType, kHeavyTrucks);
    EXPECT_FLOAT_EQ(element->slope, 30.0f);
    run->elements.PutBack(element);
    run->Release();
    // A similar type that is no vehicle name leaves the type undefined.
    FEmissionElementStruct row;
    // Parsing succeeds although "Truck" is not in the type list: the bad name affects only the
    // similar type, and the numbers after it are still read, the last one giving slope 3.
    ASSERT_TRUE(emission->ParseRecordText("User3\tTruck\t1\t2\t3\r", &row));
    EXPECT_EQ(row.vehicleType, 7);
    EXPECT_EQ(row.similarType, kNoVehicleType);
    EXPECT_FLOAT_EQ(row.slope, 3.0f);
}

// A similar type pasted as another user type is stored but defines nothing: the traffic type list leaves
// that vehicle out, as the calculation and the input check do.
TEST_F(TrafficInput, OnlyAStandardSimilarTypeOffersAUserVehicle) {
    auto* traffic = OpenDialog<FTrafficDialog>(64);
    ASSERT_NE(traffic, nullptr);
    auto* emission = OpenDialog<FEmissionDialog>(77);
    ASSERT_NE(emission, nullptr);
    // Covers the possible kinds of similar type: another user type for User1, standard types for
    // User2 and User4, and "Unknown" for User3.
    Paste(*emission->Sheet(), "User1\tUser2\t1\t2\t3\r\nUser2\tBuses\t1\t2\t3\r\nUser3\tUnknown\t1\t2\t3\r\n"
                              "User4\tMotorcycle\t1\t2\t3\r\n");
    Click(*emission, IDC_APPLY);
    FEmission* run = doc->GetEmission();
    ASSERT_NE(run, nullptr);
    FEmissionElementStruct* element = nullptr;
    ASSERT_EQ(run->elements.Get(element, 0, PtFromStart), PtOK);
    EXPECT_EQ(element->similarType, 6) << "stored as pasted";
    run->elements.PutBack(element);
    run->Release();
    // Only User2 and User4 are added. User1 is missing even though its similar type, User2, is
    // itself defined as a bus, so the definition is not followed through a second user type.
    EXPECT_EQ(TypeList(*traffic), (std::vector<std::string>{"Auto", "Medium Truck", "Heavy Truck", "Buses",
                                                            "Motorcycle", "User2", "User4", "Unknown"}));
}

TEST_F(TrafficInput, AssignmentGivesTheSelectedSegmentsCopiesAndPassesOverTheBarrier) {
    FRoadway* road = AddRoadway("Main St", {-200, 0, 200});
    const std::vector<FRoadPoint*> points = RoadPoints(*road);
    // Ids are kept rather than pointers because the old copies are expected to leave the run, and
    // the ids are looked up again after that.
    std::vector<PtObjectId> before;
    for (FRoadPoint* p : points)
        before.push_back(TrafficOf(p)->ObjectId());
    FBarrier* wall = Make(&FPreferences::NewBarrier);
    wall->SetName("Wall");
    AddStored(wall, {{-100, 60}, {100, 60}});
    // The plan view selects both segments and the barrier.
    auto* data = dynamic_cast<FQZData*>(doc->GetDrawingData());
    ASSERT_NE(data, nullptr);
    std::list<FScreenEntity*> chosen;
    for (FScreenEntity* e : *data->Entities())
        if (e->GetEntityType() == kEntityRoadway || e->GetEntityType() == kEntityBarrier)
            chosen.push_back(e);
    // Three points make two segments, and the barrier is the third entity.
    ASSERT_EQ(chosen.size(), 3u);
    FSelectionListRecord select;
    select.entities = &chosen;
    doc->NotifyViews(vnSelectSegments, reinterpret_cast<std::intptr_t>(&select));

    // The roadway dialog shows the first segment's traffic meanwhile.
    auto* roadwayDialog = OpenDialog<FRoadwayDialog>(65);
    ASSERT_NE(roadwayDialog, nullptr);
    Tab(*roadwayDialog, 1);
    auto* dialog = OpenDialog<FTrafficDialog>(64);
    ASSERT_NE(dialog, nullptr);
    // Left unapplied on purpose, so that the assignment has to deal with a dirty dialog.
    Type(*dialog->Sheet(), 2, 1, "800");
    Tab(*dialog, 5);
    // Unapplied changes of the dialog itself: Yes applies them first, then the applied choice is given.
    boxes.ClearRecord();
    // The answers are queued before the click because both questions come up while the click is
    // being handled: first whether to assign, then whether to apply the changes.
    boxes.Answer(IDYES);
    boxes.Answer(IDYES);
    Click(*dialog->CurrentPage(), IDC_ASSIGN_TRAFFIC);
    ASSERT_GE(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "Assign Traffic Choice");
    EXPECT_TRUE(Asked(IDS_ASSIGN_TRAFFIC));
    EXPECT_TRUE(Asked(IDS_APPLY_BEFORE_ASSIGN));
    EXPECT_FALSE(dialog->IsDirty());
    for (std::size_t i = 0; i < 2; ++i) {
        FTrafficChoice* t = TrafficOf(points[i]);
        ASSERT_NE(t, nullptr);
        // Each segment gets a new object, neither its former choice nor the dialog's own, so a
        // later edit to one segment cannot alter the other or the listed choice.
        EXPECT_NE(t->ObjectId(), before[i]);
        EXPECT_NE(t, dialog->Choice());
        EXPECT_EQ(t->assigned, 1);
        EXPECT_EQ(std::string(t->name.c_str()), "Main St::" + std::to_string(points[i]->pointNumber));
        // 800 was typed but not applied before the click, so finding it here proves that the apply
        // came before the copying.
        EXPECT_EQ(Flows(t)[0]->volume, 800);
    }
    // A segment's traffic hangs on its starting point. The third point only ends the roadway, so
    // it keeps the choice it had.
    EXPECT_EQ(TrafficOf(points[2])->ObjectId(), before[2]);
    // The roadway dialog's edits reach the segment's new copy.
    Type(*roadwayDialog->TrafficSheet().Sheet(), 2, 2, "900");
    Click(*roadwayDialog, IDC_APPLY);
    EXPECT_EQ(Flows(TrafficOf(points[0]))[1]->volume, 900);
    // The 800 must survive: a roadway dialog still holding the old traffic would put the earlier
    // volume back when it applies the 900.
    EXPECT_EQ(Flows(TrafficOf(points[0]))[0]->volume, 800);
    // The segments' old copies left the run.
    for (std::size_t i = 0; i < 2; ++i) {
        bool listed = false;
        PtAllSetBase* all = doc->TrafficChoices();
        for (int32 k = 0; k < all->Count(); ++k) {
            PtObject* o = nullptr;
            ASSERT_EQ(all->GetObject(o, k, PtFromStart), PtOK);
            listed = listed || o->ObjectId() == before[i];
            all->PutBack(o);
        }
        EXPECT_FALSE(listed) << i;
    }
    // The segments' copies stay out of the dialog's list.
    EXPECT_EQ(dialog->NameList().Count(), 1);
    // Cancel: nothing is given and the edit stays.
    Type(*dialog->Sheet(), 2, 1, "5");
    // Yes to the assignment, then Cancel to applying the edit; the second answer must call off the
    // whole operation.
    boxes.Answer(IDYES);
    boxes.Answer(IDCANCEL);
    FTrafficChoice* kept = TrafficOf(points[0]);
    Click(*dialog->CurrentPage(), IDC_ASSIGN_TRAFFIC);
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(TrafficOf(points[0]), kept);
    road->Release();
}

// Records the traffic choices announced as changed.
class ChoiceRecorder : public TView {
public:
    explicit ChoiceRecorder(TDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Choice Recorder"; }
    bool HandleNotification(int code, std::intptr_t item) override {
        if (code == vnTrafficChoiceChanged) {
            auto* record = reinterpret_cast<TrafficChoiceNotificationStruct*>(item);
            if (record->choice.LoadTarget() == PtOK)
                choices.push_back(record->choice.Loaded());
            // Counts announcements that name a roadway or a segment start, to tell a change to a
            // segment's traffic from a change to a choice of the run.
            segments += record->roadway != nullptr || record->segmentStart != nullptr;
        }
        return false;
    }
    std::vector<PtObject*> choices;
    int segments = 0;
};

TEST_F(TrafficInput, ApplyAnnouncesTheChoiceAndASegmentsOwnCopyIsShownAlone) {
    auto recorder = std::make_unique<ChoiceRecorder>(*doc);
    auto* dialog = OpenDialog<FTrafficDialog>(64);
    ASSERT_NE(dialog, nullptr);
    Type(*dialog->Sheet(), 2, 2, "40");
    Click(*dialog, IDC_APPLY);
    ASSERT_EQ(recorder->choices.size(), 1u);
    EXPECT_EQ(recorder->choices[0], dialog->Choice());
    EXPECT_EQ(recorder->segments, 0);
    // Removed here so that the roadway added next is not recorded.
    recorder.reset();

    // A segment's own copy (as the parallel-barrier source dialog hands one over).
    FRoadway* road = AddRoadway("Main St", {0, 100});
    FTrafficChoice* copy = TrafficOf(RoadPoints(*road)[0]);
    ASSERT_NE(copy, nullptr);
    // Command 64 always opens another dialog.
    Send(64);
    FTrafficDialog* second = nullptr;
    for (TView* view : doc->GetViews())
        if (auto* d = dynamic_cast<FTrafficDialog*>(view); d && d != dialog)
            second = d;
    ASSERT_NE(second, nullptr);
    second->ShowChoiceForSegment(copy, nullptr, nullptr);
    EXPECT_EQ(second->Choice(), copy);
    EXPECT_EQ(second->TabControl()->GetTabCount(), 1);
    auto* name = second->CurrentPage()->ControlAs<QComboBox>(IDC_NAME);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(name->currentText().toStdString(), std::string(copy->name.c_str()));
    EXPECT_FALSE(second->ControlAs<QPushButton>(IDC_NEW)->isEnabled());
    EXPECT_FALSE(second->ControlAs<QPushButton>(IDC_DELETE)->isEnabled());
    road->Release();
}

// The stored results of the run's one receiver.
FReceiverResults* ResultsOf(FVEPDocument& run, FReceiver*& receiver) {
    // The receiver is handed back through the reference, and the results stay loaded on success,
    // so the caller must unload them and release the receiver when done. Null means no receiver or
    // no loadable results; in the second case the receiver is still set.
    receiver = dynamic_cast<FReceiver*>(run.GetFirstObject(run.Receivers()));
    if (!receiver)
        return nullptr;
    FReceiverResults* results = nullptr;
    if (!receiver->results.HasTarget() || receiver->results.LoadTarget(results) != PtOK)
        return nullptr;
    return results;
}

TEST_F(TrafficInput, ARunEnteredThroughTheDialogsCalculatesAsTheSameRunBuiltInCode) {
    // The roadway and its traffic through the roadway dialog.
    auto* dialog = OpenDialog<FRoadwayDialog>(65);
    ASSERT_NE(dialog, nullptr);
    Choose(293);
    Choose(293);
    // The third column is x, so the roadway runs from x = -1000 to x = 1000 along y = 0, the same
    // points as the loop in the coded run uses. The comma in "-1,000" also tests grouped
    // coordinates.
    Paste(*dialog->Sheet(), "West\t0\t-1,000\t0\t0\tAverage\t0\t\r\nEast\t0\t1000\t0\t0\tAverage\t0\t\r\n");
    QLineEdit* name = dialog->CurrentPage()->ControlAs<QComboBox>(IDC_NAME)->lineEdit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Main St");
    Click(*dialog, IDC_APPLY);
    Tab(*dialog, 1);
    Paste(*dialog->TrafficSheet().Sheet(),
          "Auto\t1,200\t65\r\nMedium Truck\t100\t60\r\nHeavy Truck\t50\t55\r\n");
    Click(*dialog, IDC_APPLY);
    ASSERT_FALSE(dialog->IsDirty());
    // A receiver in the plan view.
    plan->FullView();
    // The dialog was the last window in use; the plan view has to be active before the command
    // that places the receiver is pressed.
    ActivatePlan();
    Press(180);
    Click(Pixel({0, 150}));
    Press(180);
    ASSERT_EQ(doc->Receivers()->Count(), 1);
    // NewRun below makes doc point to another run, so the entered one is remembered here.
    FVEPDocument* entered = doc;
    Choose(24333);
    boxes.ClearRecord();
    Choose(137);
    // No message is expected from the calculation, so whatever was shown is reported with its text
    // as a failure.
    for (const FRecordedMessageBox& b : boxes.boxes)
        ADD_FAILURE() << b.caption << ": " << b.text;
    FReceiver* receiver = nullptr;
    FReceiverResults* got = ResultsOf(*entered, receiver);
    ASSERT_NE(got, nullptr);
    FPoint* at = nullptr;
    ASSERT_EQ(receiver->GetPointSet()->Get(at, 0, PtFromStart), PtOK);
    // The position is read back rather than taken as (0, 150), because a click lands on a whole
    // pixel. The coded receiver must stand at exactly this point for the energies to be equal.
    const float rx = at->x.value, ry = at->y.value, rz = at->z.value;
    receiver->GetPointSet()->PutBack(at);
    // Without this, two runs that both calculated nothing would pass the comparison.
    ASSERT_GT(got->noBarrierEnergy, 0.0f);

    // The same run in code.
    ASSERT_NE(NewRun("code"), nullptr);
    PtBase* db = doc->GetDatabase();
    FPreferences* p = doc->GetPreferences();
    FRoadway* road = p->NewRoadway();
    road->SetName("Main St");
    for (float x : {-1000.0f, 1000.0f}) {
        FPoint* rp = road->CreatePoint(p, nullptr);
        rp->x.value = x;
        // The point is assigned to the database before it is stored, and appended to the roadway
        // before the local reference is released.
        ASSERT_EQ(rp->AssignToDatabase(db), PtOK);
        ASSERT_EQ(rp->Store(3), PtOK);
        road->GetPointSet()->Append(rp);
        rp->Release();
    }
    ASSERT_EQ(road->AssignToDatabase(db), PtOK);
    ASSERT_EQ(road->Store(3), PtOK);
    const struct {
        int32 volume;
        float speed;
    } traffic[3] = {{1200, 65.0f}, {100, 60.0f}, {50, 55.0f}};
    // The segment already has a traffic choice with its standard rows, so the first three are
    // overwritten in place: autos, medium trucks and heavy trucks, as pasted in the entered run.
    // The other rows keep their defaults in both runs.
    std::vector<FVehicleFlowStruct*> flows = Flows(TrafficOf(RoadPoints(*road)[0]));
    for (int i = 0; i < 3; ++i) {
        flows[std::size_t(i)]->volume = traffic[i].volume;
        flows[std::size_t(i)]->volumeSpeed.value = traffic[i].speed;
        ASSERT_EQ(flows[std::size_t(i)]->Store(3), PtOK);
    }
    road->Release();
    FReceiver* r = p->NewReceiver();
    FPoint* point = r->CreatePoint(p, nullptr);
    point->x.value = rx;
    point->y.value = ry;
    point->z.value = rz;
    ASSERT_EQ(point->AssignToDatabase(db), PtOK);
    ASSERT_EQ(point->Store(3), PtOK);
    r->GetPointSet()->Append(point);
    point->Release();
    ASSERT_EQ(r->AssignToDatabase(db), PtOK);
    ASSERT_EQ(r->Store(3), PtOK);
    r->Release();
    p->Release();
    // Objects stored directly bypass the dialogs, so the run is marked as changed by hand.
    doc->SetDirty(true);
    Choose(24333);
    Choose(137);
    FReceiver* coded = nullptr;
    FReceiverResults* want = ResultsOf(*doc, coded);
    ASSERT_NE(want, nullptr);
    // Compared exactly, without a tolerance: equal input must give identical results whichever way
    // it was entered.
    EXPECT_EQ(got->noBarrierEnergy, want->noBarrierEnergy);
    EXPECT_EQ(got->withBarrierEnergy, want->withBarrierEnergy);
    for (int v = 0; v < 9; ++v)
        EXPECT_EQ(got->vehicleEnergy[v], want->vehicleEnergy[v]) << v;
    // Unloaded only after the last comparison, since got and want point into the loaded results.
    receiver->results.UnloadTarget();
    coded->results.UnloadTarget();
    receiver->Release();
    coded->Release();
}

} // namespace
