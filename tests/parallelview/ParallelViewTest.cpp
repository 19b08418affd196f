// The parallel-barrier view driven as the program drives it: its design built with the mouse and the three
// dialogs, remembered, calculated, cancelled, copied and discarded through the menus' commands.
#include "ParallelViewFixture.h"

#include "CALCSND/EMIT.h"
#include "CALCSND/parallel/Echomar.h"
#include "ImageCompare.h"
#include "UI/views/FListView.h"
#include "cadkit/qz_entity.h"

#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>

namespace {

// Drives the parallel-barrier view through menu commands, mouse clicks and dialogs, then checks
// the design's parts, the message boxes and the notifications sent to the views. The tests start
// from NewDesignView, and most let BuildDesign put a surface, two roadways and two locations into
// the fixture's design and remember it. Answers to boxes and pickers are queued before the command
// that asks for them, because the question comes up while the command runs. What a command did is
// then read from the design itself, from the recorded boxes and from a NotificationRecorder, which
// counts only from its creation on.
std::string TextOf(const QZ_ENTITY* text) {
    const char* v = text ? static_cast<QZ_TEXT_ENT*>(text->data)->value : nullptr;
    return v ? v : "";
}

} // namespace

TEST_F(ParallelViewTest, ADesignIsBuiltWithTheMouseAndTheDialogsRememberedAndCalculated) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle().toStdString(), "Parallel Barrier View-PB Design1 : " + doc->GetTitle());
    EXPECT_FALSE(Enabled(CM_PB_CALCULATE)) << "no locations and no roadways yet";
    for (int id : {179, 180, 181})
        EXPECT_FALSE(Enabled(id)) << id;
    NotificationRecorder recorder(*doc);

    BuildDesign(*view);
    // A failed ASSERT inside a helper returns from the helper only, so the test has to look for
    // failures itself before it goes on with a half-built design.
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(view->VnIsDirty());
    // The flag is 1 right after Remember and goes back to 0 when a calculation puts new results
    // into the design.
    EXPECT_EQ(design->remembered, 1);

    // The surface came from the pasted rows, in feet, the notes of the first point kept.
    auto surfaces = Parts(design->surfaces);
    ASSERT_EQ(surfaces.size(), 1u);
    std::vector<EMSurfacePoint*> points;
    // The list hands its points out as FPoint, while nrc and notes belong to EMSurfacePoint, hence
    // the cast.
    for (FPoint* point : Parts(surfaces[0]->points))
        points.push_back(dynamic_cast<EMSurfacePoint*>(point));
    ASSERT_EQ(points.size(), 6u);
    EXPECT_FLOAT_EQ(points[0]->x.value, 20.0f);
    EXPECT_FLOAT_EQ(points[0]->y.value, 15.0f);
    EXPECT_DOUBLE_EQ(points[0]->nrc, 0.5);
    EXPECT_EQ(points[0]->notes, PtString("wall top"));
    EXPECT_FLOAT_EQ(points[3]->x.value, -10.0f);
    EXPECT_FLOAT_EQ(points[3]->y.value, 2.0f);
    EXPECT_TRUE(points[5]->notes.str().empty());

    // A roadway clicked near a surface point sits 0.1 above it; one over a segment on the segment.
    auto sources = Parts(design->sources);
    ASSERT_EQ(sources.size(), 2u);
    // The x comes from the mouse position and may be off by a fraction of a pixel's width, so it
    // gets a tolerance; the y is derived from the surface and is compared closely.
    EXPECT_NEAR(FirstPoint(sources[0])->x.value, 10.0f, 0.3f);
    EXPECT_FLOAT_EQ(FirstPoint(sources[0])->y.value, 0.1f);
    EXPECT_NEAR(FirstPoint(sources[1])->x.value, -5.0f, 0.3f);
    // The segment runs through (10, 0) and (-10, 2). The expected height is worked out from the x
    // the roadway really got, so a click that lands slightly off does not matter: at x = -5 it is
    // 2 x (-15) / -20 = 1.5.
    EXPECT_NEAR(FirstPoint(sources[1])->y.value, 2.0f * (FirstPoint(sources[1])->x.value - 10.0f) / -20.0f,
                1e-5f);

    // Two clicks placed two analysis locations; the heights stay where they were clicked.
    auto receivers = Parts(design->receivers);
    ASSERT_EQ(receivers.size(), 2u);
    EXPECT_NEAR(FirstPoint(receivers[0])->x.value, 28.0f, 0.3f);
    EXPECT_NEAR(FirstPoint(receivers[0])->y.value, 15.0f, 0.3f);
    EXPECT_NEAR(FirstPoint(receivers[1])->x.value, -28.0f, 0.3f);
    // Only the step between the numbers is checked; the number of the first location is left open.
    EXPECT_EQ(receivers[1]->number, receivers[0]->number + 1);

    // Each roadway carries the traffic typed on its own Traffic page.
    const auto flows = [&](EMSource* s) {
        // The choice is loaded just long enough to copy volume and speed into plain pairs, and
        // unloaded before returning, so the result does not depend on the loaded object. The check
        // on loading is an EXPECT because a gtest ASSERT cannot be used in a function that returns
        // a value.
        FTrafficChoice* t = nullptr;
        EXPECT_EQ(s->trafficChoice.LoadTarget(t), PtOK);
        std::vector<std::pair<int, float>> out;
        for (FVehicleFlowStruct* f : Parts(t->vehicles))
            out.emplace_back(f->volume, f->volumeSpeed.value);
        s->trafficChoice.UnloadTarget();
        return out;
    };
    EXPECT_EQ(flows(sources[0])[0], std::make_pair(1000, 60.0f));
    EXPECT_EQ(flows(sources[0])[2], std::make_pair(100, 55.0f));
    EXPECT_EQ(flows(sources[1])[0], std::make_pair(800, 50.0f));
    // No traffic of this kind was entered for the second roadway, so only the volume is compared
    // and the speed is left open.
    EXPECT_EQ(flows(sources[1])[2].first, 0);

    // The drawing: one entity per surface segment, roadway and location.
    std::map<int16, int> kinds;
    // A kind that was not drawn reads as 0 from the map, so a missing entity shows up as a wrong
    // count. The six surface points make five segments.
    for (FScreenEntity* e : *view->DesignDrawing()->Entities())
        ++kinds[e->GetEntityType()];
    EXPECT_EQ(kinds[kEntityPBSurface], 5);
    EXPECT_EQ(kinds[kEntityPBSource], 2);
    EXPECT_EQ(kinds[kEntityPBReceiver], 2);

    // Boxes shown while the design was being built are dropped, so the success message found below
    // must come from this calculation.
    boxes.ClearRecord();
    ASSERT_TRUE(Enabled(CM_PB_CALCULATE));
    Choose(CM_PB_CALCULATE);
    EXPECT_TRUE(BoxShown("Process completed successfully"));
    // State 1 stands for a completed run; a cancelled one leaves 2, as the next test shows. The
    // results are not yet stored, which is why remembered falls to 0.
    EXPECT_EQ(design->state, 1);
    EXPECT_EQ(design->remembered, 0);
    for (float level : Levels(*design))
        EXPECT_NE(level, kNotCalculated);
    // The recorder was there during the building too, so the count of 1 also shows that building
    // and remembering a design do not announce a calculation.
    EXPECT_EQ(recorder.counts[vnParallelDesignCalculated], 1);
    EXPECT_EQ(recorder.designs[vnParallelDesignCalculated], design);
    EXPECT_TRUE(view->VnIsDirty()) << "the results are remembered with the next Remember";

    // The analysis-locations table shows the levels the model stored, with one decimal.
    auto* table = OpenTable<FParallelLocationTable>(*view, CM_PB_TABLE_LOCATIONS);
    ASSERT_NE(table, nullptr);
    const auto rows = DataRows(*table);
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        char level[32];
        std::snprintf(level, sizeof level, "%.1f ", double(Levels(*design)[k]));
        // The level is the last column, so everything after the last bar is compared, including
        // the blank that ends the cell: a level of 65.04 must appear as "65.0 ". Rows are matched
        // to levels by position, so the table has to list the locations in the design's order.
        EXPECT_EQ(rows[k].substr(rows[k].rfind('|') + 1), level) << rows[k];
    }

    // A second Calculate first offers to remember the design: No changes nothing, Yes remembers it and
    // calculates.
    boxes.ClearRecord();
    // The table was opened after the view, so the view is made the active window again before the
    // command is chosen.
    Activate(*view);
    boxes.Answer(IDNO);
    Choose(CM_PB_CALCULATE);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Current data has not been remembered.\nRemember it now and calculate?");
    EXPECT_EQ(boxes.Last().caption, "Parallel barrier design");
    // The low four bits of a message box style hold the set of buttons; masking them leaves icon
    // and default button out of the comparison.
    EXPECT_EQ(boxes.Last().style & 0xF, unsigned(MB_YESNO));
    EXPECT_EQ(design->state, 1);
    EXPECT_EQ(design->remembered, 0);
    // After No the count stands still, so no run was started, not even one that ended early.
    EXPECT_EQ(recorder.counts[vnParallelDesignCalculated], 1);

    boxes.ClearRecord();
    boxes.Answer(IDYES);
    Choose(CM_PB_CALCULATE);
    EXPECT_TRUE(design->IsStored()) << "remembered, then calculated";
    EXPECT_EQ(recorder.counts[vnParallelDesignCalculated], 2);
    EXPECT_TRUE(BoxShown("Process completed successfully"));
}

TEST_F(ParallelViewTest, CancelAbortsKeepsTheLevelsAndTellsTheOtherViews) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    // Created after the design is built, so it sees just what the cancelled run sends.
    NotificationRecorder recorder(*doc);
    echomar.cancel = true;
    boxes.ClearRecord();
    Choose(CM_PB_CALCULATE);
    EXPECT_TRUE(BoxShown("Process Aborted"));
    EXPECT_FALSE(BoxShown("Process completed successfully"));
    // A cancelled run has a state of its own and leaves the levels at the marker for not
    // calculated. It still sends the calculated notification once, so the other views learn of the
    // new state, and the view becomes dirty.
    EXPECT_EQ(design->state, 2);
    for (float level : Levels(*design))
        EXPECT_EQ(level, kNotCalculated);
    EXPECT_EQ(recorder.counts[vnParallelDesignCalculated], 1);
    EXPECT_TRUE(view->VnIsDirty());
}

TEST_F(ParallelViewTest, ASecondCalculateCannotStartWhileOneRuns) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    NotificationRecorder recorder(*doc);
    // Starts as true so that the test fails if the hook is not reached: only the hook can set it
    // to false.
    bool enabledMeanwhile = true;
    // The hook runs in the middle of the calculation. It refreshes the commands first, since their
    // enabled state is read right after, and then calls Calculate directly, past the disabled menu
    // item, so the function's own guard against a second run is tested as well.
    echomar.onStep = [&] {
        Actions().UpdateAll();
        enabledMeanwhile = Enabled(CM_PB_CALCULATE);
        view->Calculate();
    };
    Choose(CM_PB_CALCULATE);
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_EQ(recorder.counts[vnParallelDesignCalculated], 1) << "one run, one notification";
    EXPECT_EQ(design->state, 1);
    // The flag is asked of the class, not of one view, and must be down again once the run is
    // over, or no later calculation could start.
    EXPECT_FALSE(FParallelBarrierView::Calculating());
}

TEST_F(ParallelViewTest, RememberAsRenamesUnsavedAndOtherwiseCopies) {
    FParallelBarrierView* view = NewDesignView("unsaved");
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    NotificationRecorder recorder(*doc);
    AnswerPicker("North");
    Choose(CM_PB_REMEMBER_AS);
    // A design named "unsaved" is renamed in place: the view keeps the same object, so there is no
    // replacement to announce.
    EXPECT_EQ(view->GetDesign(), design);
    EXPECT_EQ(design->name, PtString("North"));
    EXPECT_EQ(recorder.counts[vnParallelDesignReplaced], 0);
    EXPECT_EQ(view->windowTitle().toStdString(), "Parallel Barrier View-North : " + doc->GetTitle());
    EXPECT_FALSE(view->VnIsDirty());

    // An unremembered change, then a copy: the copy has it, the old design keeps what was remembered.
    Press(CM_PB_NEW_LOCATION);
    ClickAt(*view, 25.0f, 20.0f);
    Press(CM_PB_NEW_LOCATION);
    ASSERT_EQ(design->receivers.Count(), 3);
    AnswerPicker("South");
    Choose(CM_PB_REMEMBER_AS);
    EXPECT_EQ(recorder.counts[vnParallelDesignReplaced], 1);
    EMDesign* copy = view->GetDesign();
    // For a design that already has a name the view moves to a new object. The notification
    // carries both the old and the new design, so that other views can follow the change.
    ASSERT_NE(copy, design);
    EXPECT_EQ(recorder.replaced, design);
    EXPECT_EQ(recorder.replacement, copy);
    EXPECT_EQ(copy->name, PtString("South"));
    EXPECT_TRUE(copy->IsStored());
    EXPECT_EQ(copy->receivers.Count(), 3);
    EXPECT_EQ(copy->sources.Count(), 2);
    EXPECT_EQ(copy->surfaces.Count(), 1);
    // The third location was placed after the last Remember. It goes into the copy, while the old
    // design returns to its stored two.
    EXPECT_EQ(design->receivers.Count(), 2) << "read back as remembered";
    EXPECT_EQ(design->name, PtString("North"));
    EXPECT_STREQ(view->GetViewName(), "Parallel Barrier View-South");
    EXPECT_FALSE(view->VnIsDirty());
}

TEST_F(ParallelViewTest, RememberAsNeverLeavesAHalfMadeCopy) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    // A location deleted behind the design's back: the copy cannot take it.
    EMReceiver* gone = Parts(design->receivers)[1];
    // Retain and Forget bracket the deletion, so that the location stays valid for as long as it
    // is used here.
    gone->Retain();
    ASSERT_EQ(gone->Delete(1), PtOK);
    gone->Forget();
    EMDesignAllSet all(doc->GetDatabase());
    const int32 before = all.Count();
    boxes.ClearRecord();
    AnswerPicker("Copy");
    Choose(CM_PB_REMEMBER_AS);
    EXPECT_TRUE(BoxShown("The copy of the parallel barrier design could not be made completely: nothing was "
                         "remembered."));
    EXPECT_EQ(view->GetDesign(), design);
    // The designs are listed anew after the failed copy. An equal count and the missing name
    // together show that neither an extra design nor a renamed one was left in the database.
    EMDesignAllSet after(doc->GetDatabase());
    EXPECT_EQ(after.Count(), before);
    for (int32 i = 0; i < after.Count(); ++i) {
        EMDesign* d = nullptr;
        ASSERT_EQ(after.Get(d, i, PtFromStart), PtOK);
        EXPECT_NE(d->name, PtString("Copy"));
        // Pairs with the Get above: each design taken from the set is handed back before the next
        // one is read.
        after.PutBack(d);
    }
}

TEST_F(ParallelViewTest, OpenShowsTheChosenDesignInANewView) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    const auto viewsBefore = doc->GetViews().size();
    AnswerPicker("PB Design1");
    Choose(CM_PB_OPEN);
    EXPECT_EQ(doc->GetViews().size(), viewsBefore + 1);
    EXPECT_EQ(view->GetDesign(), design) << "this view is unchanged";
    FParallelBarrierView* other = nullptr;
    // The views of the document are of several kinds, so the new one is found by its type and by
    // not being the view the command was chosen in.
    for (TView* v : doc->GetViews())
        if (auto* p = dynamic_cast<FParallelBarrierView*>(v); p && p != view)
            other = p;
    ASSERT_NE(other, nullptr);
    // Both views show one and the same design object, not two copies of it.
    EXPECT_EQ(other->GetDesign(), design);
}

TEST_F(ParallelViewTest, DiscardOfADeletedDesignLeavesTheViewWithoutOne) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    NotificationRecorder recorder(*doc);
    ASSERT_EQ(design->Delete(1), PtOK);
    // The design is deleted without the view's knowledge. Reverting is where the view finds this
    // out: it lets go of the design, drops the design's name from its own and sends one
    // notification for the deleted object and one for the deleted design.
    view->VnRevert(false);
    EXPECT_EQ(view->GetDesign(), nullptr);
    EXPECT_STREQ(view->GetViewName(), "Parallel Barrier View");
    EXPECT_EQ(recorder.counts[vnObjectDeleted], 1);
    EXPECT_EQ(recorder.counts[vnParallelDesignDeleted], 1);
    EXPECT_EQ(recorder.designs[vnParallelDesignDeleted], design);
    FPoint lo, hi;
    // Drawing without a design only has to get through; the extents are not looked at.
    view->DesignDrawing()->BuildDrawing(lo, hi);
}

TEST_F(ParallelViewTest, AnEmptyDesignDrawsAtTheDefaultExtentsAndOthersObjectsAreIgnored) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    FPoint lo, hi;
    view->DesignDrawing()->BuildDrawing(lo, hi);
    EXPECT_EQ(lo.x.value, 0.0f);
    // With nothing to measure, the extents fall back to 0 to 640 across and 0 to 480 upwards.
    EXPECT_EQ(hi.x.value, 640.0f);
    EXPECT_EQ(hi.y.value, 480.0f);

    // A location of another design changes neither the drawing nor the dirty flag.
    FPreferences* p = doc->GetPreferences();
    EMDesign* other = NewDesign(*p);
    EMReceiver* stranger = p->NewEMReceiver(other);
    p->Release();
    ASSERT_EQ(other->AssignToDatabase(doc->GetDatabase()), PtOK);
    ASSERT_EQ(stranger->AssignToDatabase(doc->GetDatabase()), PtOK);
    auto* at = new FPoint();
    at->x.value = 5.0f;
    stranger->points.Append(at);
    // The list has the point by now, so the hold from its creation is given up.
    at->Release();
    ASSERT_EQ(stranger->Store(3), PtOK);
    ViewNotificationStruct record;
    record.viewType = kViewPBReceiver;
    // The record names the location that changed. It travels as an address in the integer
    // parameter, so it has to outlive the call.
    record.object.SetTarget(stranger);
    doc->NotifyViews(vnObjectChanged, reinterpret_cast<std::intptr_t>(&record));
    // The view receives the notification like any other, but must see that the location belongs to
    // another design and leave it out.
    EXPECT_TRUE(view->DesignDrawing()->Entities()->empty());
    EXPECT_FALSE(view->VnIsDirty());
    stranger->Release();
    other->Release();
}

TEST_F(ParallelViewTest, TheTrafficPageFollowsTheNoiseDescriptor) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    PlaceSource(*view, 100.0f, 100.0f);
    Choose(CM_PB_ROADWAYS);
    auto* roads = Dialog<FParallelSourceDialog>();
    ASSERT_NE(roads, nullptr);
    Activate(*roads);
    ClickTab(*roads, 1);
    // Column 1 is shown for every descriptor, and each of the columns 2 to 12 belongs to exactly
    // one of them. For descriptor 2 the columns 1, 6, 7 and 8 have a width and the other eight are
    // hidden.
    struct Case {
        int16 descriptor;
        const char* caption;
        std::vector<int> shown;
    };
    for (const Case& c : {Case{0, "LAeq1h Hourly", {1, 2, 3}}, Case{1, "LAeq1h Percent", {1, 4, 5}},
                          Case{2, "Ldn", {1, 6, 7, 8}}, Case{3, "Lden", {1, 9, 10, 11, 12}}}) {
        FPreferences* p = doc->GetPreferences();
        p->trafficEntryType = c.descriptor;
        p->Release();
        // The open dialog learns of the changed preference through this notification. It stays
        // open for all four cases, so each case after the first also tests the change from the
        // page before it.
        doc->NotifyViews(vnPreferencesChanged, 0);
        EXPECT_EQ(roads->TabControl()->GetCaption(1), c.caption);
        for (int col = 1; col <= 12; ++col) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), col) != c.shown.end();
            // A hidden column remains in the sheet with width 0, which keeps the column numbers
            // the same on every page.
            EXPECT_EQ(roads->TrafficSheet()->GetColumnWidth(col) > 0, shown)
                << c.caption << " column " << col;
        }
    }
    // The row text carries all twelve fields whatever the page; a short row changes only what it gives.
    FVehicleFlowStruct flow;
    flow.vehicleType = 2;
    flow.volume = 12;
    flow.ldnDayPercent = 80;
    flow.ldnSpeed.value = 50.0f;
    // Fields are separated by tabs and the row ends with a carriage return; speeds have two
    // decimals, shares and volumes none. The day share 80 is the sixth field and its speed 50.00
    // the eighth, though other pages hide those columns.
    EXPECT_EQ(roads->TrafficRowText(flow), "Heavy Truck\t12\t0.00\t0\t0.00\t80\t0\t50.00\t0\t0\t0\t0.00\r");
    // The misspelt name matches no vehicle type and gives 9, and 150000 is cut to the upper limit
    // 99999. The row ends after two fields, so the day share of 80 stays.
    roads->ParseTrafficRow("Hevy Truck\t150000", flow);
    EXPECT_EQ(flow.vehicleType, 9);
    EXPECT_EQ(flow.volume, 99999);
    EXPECT_EQ(flow.ldnDayPercent, 80);
    // The volume has a lower limit too: -5 becomes 0. The third and fourth fields go to the speed
    // of the volume page and to the percentage.
    roads->ParseTrafficRow("Auto\t-5\t30\t7", flow);
    EXPECT_EQ(flow.vehicleType, 0);
    EXPECT_EQ(flow.volume, 0);
    EXPECT_FLOAT_EQ(flow.volumeSpeed.value, 30.0f);
    EXPECT_EQ(flow.percent, 7);
}

// On an Ldn run a roadway is calculated from the day and night shares of its ADT typed on the Ldn page of
// its Traffic tab; shares that make 200 % of the ADT are refused by the check, which names the roadway.
TEST_F(ParallelViewTest, TheSharesTypedOnTheLdnPageAreWhatIsCalculated) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    FPreferences* p = doc->GetPreferences();
    p->trafficEntryType = 2;
    p->Release();
    doc->NotifyViews(vnPreferencesChanged, 0);
    PlaceSurfaceAndRoadways(*view);
    Activate(*view);
    Press(CM_PB_NEW_LOCATION);
    ClickAt(*view, 28.0f, 15.0f);
    Press(CM_PB_NEW_LOCATION);
    Choose(CM_PB_ROADWAYS);
    auto* roads = Dialog<FParallelSourceDialog>();
    ASSERT_NE(roads, nullptr);
    // Types the ADT and pastes one vehicle row for the roadway the dialog is showing, then applies
    // both. The row starts at the first column, hidden ones included, so four zeros stand before
    // the day share, the night share and the speed. A failed ASSERT leaves only the lambda, which
    // is why HasFailure is asked afterwards.
    auto enter = [&](const char* adt, const std::string& row) {
        Activate(*roads);
        ClickTab(*roads, 1);
        QLineEdit* edit = roads->CurrentPage()->ControlAs<QLineEdit>(211);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, adt);
        PasteInto(*roads->TrafficSheet(), 1, 1, row);
        Click(*roads, IDC_APPLY);
    };
    enter("48000", "Auto\t0\t0\t0\t0\t62\t38\t60\r\n");
    auto* combo = roads->CurrentPage()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    // Which of the two roadways the dialog opens with is not assumed; the other one is simply the
    // remaining index.
    const int other = combo->currentIndex() == 0 ? 1 : 0;
    // Qt sends activated only when a user picks an entry, so the signal is emitted by hand to make
    // the dialog change roadways.
    emit combo->activated(other);
    enter("48000", "Auto\t0\t0\t0\t0\t100\t100\t60\r\n");
    // Read after the change, so this is the name of the roadway with the bad shares, which the
    // error message must contain.
    const std::string refused = combo->currentText().toStdString();
    ASSERT_FALSE(HasFailure());

    Activate(*view);
    // Remembering first keeps Calculate from asking whether to do so.
    Choose(CM_PB_REMEMBER);
    Choose(CM_PB_CALCULATE);
    EXPECT_FALSE(BoxShown("Process completed successfully"));
    // The check stops the run before a level is stored. Using at() makes an empty list an
    // exception instead of a read past its end.
    EXPECT_EQ(Levels(*design).at(0), kNotCalculated);
    FListView* list = nullptr;
    for (TView* v : doc->GetViews())
        if (auto* l = dynamic_cast<FListView*>(v))
            list = l;
    ASSERT_NE(list, nullptr);
    // The first roadway has 62 + 38 = 100 and is not listed; the second has 100 + 100 = 200. So
    // there is one line for the error and one for the count.
    EXPECT_EQ(list->Lines(), (std::vector<std::string>{
                                 "Bad traffic percentage: " + refused +
                                     " volume=Ldn: the Ldn percentages of all vehicle types and periods must "
                                     "add up to 100 % of the ADT; they add up to 200",
                                 "Found 1 error in input data"}));

    // 62 / 38 on both: (62 + 10 x 38) x 48000 / 2400 = 8840 autos an hour at 60 mph under each.
    enter("48000", "Auto\t0\t0\t0\t0\t62\t38\t60\r\n");
    Activate(*view);
    Choose(CM_PB_REMEMBER);
    boxes.ClearRecord();
    Choose(CM_PB_CALCULATE);
    EXPECT_TRUE(BoxShown("Process completed successfully"));
    EXPECT_NE(Levels(*design).at(0), kNotCalculated);
    // A separate model is loaded from the design to look at the emission levels that come out of
    // the typed shares, which the design itself does not show.
    Echomar model;
    ASSERT_EQ(model.Load(*design, 2), 0);
    double lower, engine, stack;
    // The expected levels come straight from the emission function, given 8840 vehicles of type 0
    // at 60 mph, so both ways have to arrive at the same numbers.
    CalcParallelSourceEmission(std::vector<FVehicleFlowValues>{{0, 8840, 60.0f}}, {}, 0, 0, lower, engine,
                               stack);
    ASSERT_EQ(model.subSourceCount, 6);
    // Three sub-sources belong to each roadway, so the groups start at 0 and 3. The first of a
    // group is compared with the lower level and the next with the engine level.
    for (int s = 0; s < 6; s += 3) {
        EXPECT_GT(model.subSources[std::size_t(s)].level, 0.0) << "an empty road";
        EXPECT_EQ(model.subSources[std::size_t(s)].level, lower);
        EXPECT_EQ(model.subSources[std::size_t(s) + 1].level, engine);
    }
}

TEST_F(ParallelViewTest, TheScreenEntitiesDrawTheSectionAndAnswerTheHeightQuestions) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    int dashed = 0;
    for (FScreenEntity* e : *view->DesignDrawing()->Entities()) {
        if (auto* s = dynamic_cast<FPBSurfaceScreenEntity*>(e)) {
            // The line type is turned into a string because comparing character arrays directly
            // would compare addresses.
            if (std::string(s->LineEntity()->ltype) == "ABSDASH")
                ++dashed;
            const QZ_PNT_3D a = s->StartPoint(), b = s->EndPoint();
            double h = -1.0;
            // HeightAtX writes h only when the segment has an answer, so the -1 set before the
            // call is still there if it has none. Leaving out the right end means that a point
            // shared by two segments is answered by one of them.
            s->HeightAtX(view, std::max(a.x, b.x), h);
            EXPECT_EQ(h, -1.0) << "the right end belongs to the segment beyond it";
            if (a.x != b.x) {
                s->HeightAtX(view, (a.x + b.x) / 2, h);
                // Halfway along, the height is the mean of the two ends: between (10, 0) and (-10,
                // 2) it is 1 at x = 0.
                EXPECT_NEAR(h, (a.y + b.y) / 2, 1e-6);
            } else {
                s->HeightAtX(view, a.x, h);
                EXPECT_EQ(h, -1.0) << "a vertical segment gives no height";
            }
        }
        if (auto* r = dynamic_cast<FPBReceiverScreenEntity*>(e)) {
            EXPECT_EQ(r->NameText(), nullptr);
            EXPECT_FALSE(TextOf(r->NumberText()).empty());
            EXPECT_FLOAT_EQ(r->SecondCorner().x.value - r->FirstCorner().x.value, 2.0f);
        }
        if (auto* s = dynamic_cast<FPBSourceScreenEntity*>(e)) {
            EXPECT_FLOAT_EQ(float(s->EndPoint().y - s->StartPoint().y), 12.0f);
            for (int k = 0; k < 3; ++k)
                ASSERT_NE(s->Circle(k), nullptr);
        }
    }
    EXPECT_EQ(dashed, 1) << "only the segment whose start point absorbs";

    // The reference picture of the calculated design.
    Choose(CM_PB_CALCULATE);
    ASSERT_EQ(design->state, 1);
    Activate(*view);
    Choose(214);
    // Pending painting is carried out before the window is grabbed, so the picture shows the
    // calculated design.
    view->UpdateWindow();
    EXPECT_TRUE(
        MatchesReference(view->grab().toImage(),
                         std::string(QAR_SOURCE_DIR) + "/tests/data/parallelview/calculated-design.png", 0.01,
                         "calculated-design"));
}

TEST_F(ParallelViewTest, TheSurfaceSheetReadsRowsAsTyped) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    Choose(CM_PB_CROSS_SECTION);
    auto* dialog = Dialog<FParallelSurfaceDialog>();
    ASSERT_NE(dialog, nullptr);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the title and allows further text after it.
    EXPECT_EQ(dialog->windowTitle().toStdString().rfind(
                  "Parallel Cross Section Input-PB Design1 : " + doc->GetTitle(), 0),
              0u);
    EXPECT_EQ(dialog->GetPrintTitle(), "ParallelSurface: <name>   Type: <type>");
    struct Case {
        const char* text;
        int16 number;
        float x, y;
        double nrc;
        const char* notes;
    };
    // A row changes only the fields it reaches, so one ending at the number or at y keeps NRC and
    // notes. One that reaches the NRC without giving notes clears them. An NRC above 1 is taken as
    // typed, the comma in 1,234.5 is skipped, and whatever follows the carriage return is ignored.
    for (const Case& c : {Case{"7", 7, 1, 2, 0.25, "old"}, Case{"8\t3\t4", 8, 3, 4, 0.25, "old"},
                          Case{"9\t3\t4\t1.5", 9, 3, 4, 1.5, ""},
                          Case{"10\t1,234.5\t4\t0.1\tpanel\rrest", 10, 1234.5f, 4, 0.1, "panel"}}) {
        // Every case gets a new point with known values, so a kept field can be told from one that
        // was read.
        EMSurfacePoint p;
        p.x.value = 1;
        p.y.value = 2;
        p.nrc = 0.25;
        p.notes = "old";
        EXPECT_TRUE(dialog->ParseRowText(c.text, &p));
        EXPECT_EQ(p.pointNumber, c.number) << c.text;
        EXPECT_FLOAT_EQ(p.x.value, c.x) << c.text;
        EXPECT_FLOAT_EQ(p.y.value, c.y) << c.text;
        EXPECT_DOUBLE_EQ(p.nrc, c.nrc) << c.text;
        EXPECT_EQ(p.notes.str(), c.notes) << c.text;
    }
    // A General-page NRC not yet applied is what the next new point gets.
    Activate(*dialog);
    Click(*dialog, IDC_NEW);
    QLineEdit* nrc = dialog->CurrentPage()->ControlAs<QLineEdit>(201);
    ASSERT_NE(nrc, nullptr);
    nrc->setText("0.30");
    Choose(293);
    auto* surface = dynamic_cast<EMSurface*>(dialog->GetCurrentObject());
    ASSERT_NE(surface, nullptr);
    auto* first = dynamic_cast<EMSurfacePoint*>(FirstPoint(surface));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->nrc, 0.3, 1e-6);

    // Binding another design with unapplied edits and answering Cancel keeps the old design and the edits.
    FPreferences* p = doc->GetPreferences();
    EMDesign* other = NewDesign(*p);
    p->Release();
    boxes.Answer(IDCANCEL);
    // The edits left from the new surface above are still unapplied, so binding another design has
    // to ask first and meets the queued Cancel.
    dialog->SetDesign(other);
    EXPECT_TRUE(dialog->BoundDesign().RefersTo(design));
    EXPECT_TRUE(dialog->IsDirty());
    other->Release();
}

TEST_F(ParallelViewTest, TheLocationAndRoadwayPagesMoveTheFirstPointAndThePavement) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    FPreferences* prefs = doc->GetPreferences();
    prefs->unitSystem = 1;
    ASSERT_EQ(prefs->Store(3), PtOK);
    prefs->Release();
    doc->Commit(true);
    doc->Revert(true);
    // The dialogs below are opened only once the document itself reports the new unit system.
    ASSERT_EQ(doc->GetUnitSystem(), 1);

    Choose(CM_PB_LOCATIONS);
    auto* locations = Dialog<FParallelReceiverDialog>();
    ASSERT_NE(locations, nullptr);
    Activate(*locations);
    Click(*locations, IDC_NEW);
    auto* location = dynamic_cast<EMReceiver*>(locations->GetCurrentObject());
    ASSERT_NE(location, nullptr);
    ASSERT_EQ(location->points.Count(), 1) << "a location without a point gets one at once";
    EXPECT_TRUE(FirstPoint(location)->IsStored());
    auto* page = locations->CurrentPage();
    EXPECT_EQ(page->ControlAs<QLineEdit>(221)->text().toStdString(), "0.00");
    EXPECT_EQ(page->ControlAs<QLineEdit>(203)->text().toInt(), location->number);
    EXPECT_FALSE(page->ControlAs<QLineEdit>(203)->isEnabled());
    QLineEdit* horiz = page->ControlAs<QLineEdit>(221);
    horiz->clear();
    // Real key strokes are sent because the dialog becomes dirty through typing, and Apply has to
    // find something to apply.
    QTest::keyClicks(horiz, "12.5");
    ASSERT_TRUE(locations->IsDirty());
    Click(*locations, IDC_APPLY);
    // The expected value goes through the conversion of the same unit system, so the comparison
    // does not depend on the unit in which coordinates are held.
    FCoordinate expected;
    expected.SetInUnits(1, 12.5);
    EXPECT_FLOAT_EQ(FirstPoint(location)->x.value, expected.value);
    EXPECT_TRUE(location->IsStored());
    EXPECT_EQ(design->receivers.Count(), 1) << "the view took the applied location into its design";

    Activate(*view);
    Choose(CM_PB_ROADWAYS);
    auto* roads = Dialog<FParallelSourceDialog>();
    ASSERT_NE(roads, nullptr);
    Activate(*roads);
    EXPECT_EQ(roads->TrafficSheet()->GetCellText(3, 0), "Speed (km/h)");
    Click(*roads, IDC_NEW);
    auto* source = dynamic_cast<EMSource*>(roads->GetCurrentObject());
    ASSERT_NE(source, nullptr);
    // DGACOGAC starts with DGAC but must give 0, not 1, so the whole name has to match and not
    // just its beginning.
    for (auto [typed, index] : {std::pair{"DGAC", 1}, std::pair{"DGACOGAC", 0}, std::pair{"PCC", 3}}) {
        QLineEdit* pavement = roads->CurrentPage()->ControlAs<QLineEdit>(201);
        pavement->setText(typed);
        // Setting the text from code clears Qt's modified flag and sends no textEdited signal, so
        // both are supplied by hand to make this look like typing.
        pavement->setModified(true);
        emit pavement->textEdited(typed);
        roads->CurrentPage()->Transfer(nullptr, TRANSFER_GET);
        EXPECT_EQ(source->pavement, index) << typed;
    }
}

namespace {

// The status bar's text while the pointer rests on a command's item in its menu of the menu bar.
std::string HintOverItem(TDecoratedMDIFrame& frame, const char* popup, int id) {
    QMenuBar* bar = frame.menuBar();
    QMenu* menu = frame.PopupByText(popup);
    if (!menu)
        return "<no menu " + std::string(popup) + ">";
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QApplication::processEvents();
    // If the item is not in the menu, this text is returned and shows up in the failed comparison.
    std::string shown = "<no item " + std::to_string(id) + ">";
    for (QAction* a : menu->actions())
        if (a->data().toInt() == id && !a->menu()) {
            const QPointF at = menu->actionGeometry(a).center();
            QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            // The move goes straight to the menu, so the real pointer plays no part, and the hint
            // is read while the menu is still open. This works for a disabled item too, which is
            // the case the caller needs.
            QApplication::sendEvent(menu, &move);
            shown = frame.statusBar()->currentMessage().toStdString();
        }
    menu->hide();
    QApplication::processEvents();
    return shown;
}

} // namespace

// An analysis location typed into its dialog, without pressing New first, belongs to the design: the view
// draws it, its table lists it and the design calculates; until it has its parts, Calculate says what it
// lacks.
TEST_F(ParallelViewTest, ALocationTypedInItsDialogIsDrawnListedAndCalculated) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    TDecoratedMDIFrame& frame = *app->Frame();
    EXPECT_EQ(
        HintOverItem(frame, "&Parallel Barriers", CM_PB_CALCULATE),
        "Calculate needs at least one analysis location and one roadway in the design: add them with the "
        "tool bar or Parallel Barriers > Analysis Locations and Roadways.");
    PlaceSurfaceAndRoadways(*view);
    EnterRoadwayTraffic(*view);
    ASSERT_FALSE(HasFailure());
    // With the roadways in place the command is still disabled, and the hint must now name just
    // the location that is lacking.
    EXPECT_FALSE(Enabled(CM_PB_CALCULATE));
    EXPECT_EQ(HintOverItem(frame, "&Parallel Barriers", CM_PB_CALCULATE),
              "Calculate needs at least one analysis location in the design: add one with the tool bar or "
              "Parallel Barriers > Analysis Locations.");

    Activate(*view);
    Choose(CM_PB_LOCATIONS);
    auto* locations = Dialog<FParallelReceiverDialog>();
    ASSERT_NE(locations, nullptr);
    Activate(*locations);
    auto* page = locations->CurrentPage();
    // Beside the east wall, at its top.
    for (auto [id, typed] : {std::pair{221, "28"}, std::pair{223, "15"}}) {
        QLineEdit* edit = page->ControlAs<QLineEdit>(id);
        ASSERT_NE(edit, nullptr) << id;
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    }
    ASSERT_TRUE(locations->IsDirty());
    Click(*locations, IDC_APPLY);

    auto receivers = Parts(design->receivers);
    // New was not pressed, so it is Apply that has to create the location and put it into the
    // design.
    ASSERT_EQ(receivers.size(), 1u) << "the design holds the location";
    EXPECT_FLOAT_EQ(FirstPoint(receivers[0])->x.value, 28.0f);
    EXPECT_FLOAT_EQ(FirstPoint(receivers[0])->y.value, 15.0f);
    int drawn = 0;
    for (FScreenEntity* e : *view->DesignDrawing()->Entities())
        drawn += e->GetEntityType() == kEntityPBReceiver;
    EXPECT_EQ(drawn, 1) << "the view draws it";
    auto* table = OpenTable<FParallelLocationTable>(*view, CM_PB_TABLE_LOCATIONS);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(DataRows(*table).size(), 1u) << "the table lists it";

    Activate(*view);
    Choose(CM_PB_REMEMBER);
    boxes.ClearRecord();
    ASSERT_TRUE(Enabled(CM_PB_CALCULATE));
    Choose(CM_PB_CALCULATE);
    EXPECT_TRUE(BoxShown("Process completed successfully"));
    EXPECT_NE(Levels(*design).at(0), kNotCalculated);
}
