// The tables of a parallel-barrier design, opened from the view's commands and following the notifications
// of their own design only.
#include "ParallelViewFixture.h"

// Follows one location table from an uncalculated design through a cancelled run to a finished
// one. The last cell of a row is the one watched: dashes stand there until a run completes.
TEST_F(ParallelViewTest, TheLocationTableShowsDashesUntilCalculatedAndReloadsOnEachCalculation) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    auto* table = OpenTable<FParallelLocationTable>(*view, CM_PB_TABLE_LOCATIONS);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Sheet().GetCellText(1, 8).substr(0, 25), " PARALLEL BARRIER DESIGN:");
    auto rows = DataRows(*table);
    ASSERT_EQ(rows.size(), 2u);
    // DataRows joins the cells of a row with "|", so the text before the first bar is the name and
    // the text after the last bar is the last column.
    EXPECT_EQ(rows[0].substr(0, rows[0].find('|')), " PReceiver1");
    EXPECT_EQ(rows[0].substr(rows[0].rfind('|') + 1), "--- ") << "never calculated";

    // A cancelled run reloads too, and the design's state 2 shows dashes.
    echomar.cancel = true;
    Activate(*view);
    // The Echomar gauge reads the cancel flag at its first step and answers 2 from then on, so the
    // flag has to be set before the command is chosen.
    Choose(CM_PB_CALCULATE);
    ASSERT_EQ(design->state, 2);
    for (const std::string& row : DataRows(*table))
        EXPECT_EQ(row.substr(row.rfind('|') + 1), "--- ");
    // Clearing the flag is enough for the next run, because a new gauge is created for it and
    // starts out not cancelled.
    echomar.cancel = false;
    Activate(*view);
    Choose(CM_PB_REMEMBER);
    Choose(CM_PB_CALCULATE);
    ASSERT_EQ(design->state, 1);
    // DataRows returns copies of the cell texts, so the rows must be read again after a
    // calculation.
    rows = DataRows(*table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].substr(rows[0].rfind('|') + 1), "--- ");

    // Two commands, two windows.
    auto* second = OpenTable<FParallelLocationTable>(*view, CM_PB_TABLE_LOCATIONS);
    // OpenTable returns the last matching view in the document's list. Had the command reused the
    // open window, the same pointer would come back.
    EXPECT_NE(second, table);
}

// Three tables are opened on one design, then sent a foreign location, then an added, an edited
// and a deleted location of their own. The row counts show which tables reacted.
TEST_F(ParallelViewTest, TheTablesFollowOnlyTheirOwnDesignsObjects) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    auto* cross = OpenTable<FParallelCrossInputTable>(*view, CM_PB_TABLE_CROSS_SECTION);
    auto* locations = OpenTable<FParallelLocationTable>(*view, CM_PB_TABLE_LOCATIONS);
    auto* roads = OpenTable<FPredefinedParallelRoadwayTable>(*view, CM_PB_TABLE_ROADWAYS);
    ASSERT_TRUE(cross && locations && roads);

    // The cross section: six point rows, the surface's name on the first, no NRC on the last; the notes of
    // the first point below them.
    auto points = DataRows(*cross);
    ASSERT_EQ(points.size(), 6u);
    EMSurface* surface = Parts(design->surfaces)[0];
    const std::string name = surface->name.str();
    // These are the values EnterSurface pasted for its first point: 20, 15 and 0.5. The distance
    // is written with one decimal, the height and the NRC with two.
    EXPECT_EQ(points[0], " " + name + "||1 |20.0 |15.00 |0.50");
    EXPECT_EQ(points[5].substr(0, 3), "||6");
    // The NRC belongs to the segment that starts at a point. Six points make five segments, so the
    // sixth row ends in an empty cell.
    EXPECT_EQ(points[5].substr(points[5].rfind('|')), "|");
    EXPECT_EQ(DataRows(*cross, kRowSegmentNote), (std::vector<std::string>{name + "::1  wall top|||||"}));

    // The roadways: name, number, pavement, position and the first flow of each standard vehicle.
    auto roadRows = DataRows(*roads);
    ASSERT_EQ(roadRows.size(), 2u);
    // The first cut ends after the cell "0.10". If that cell were missing, npos + 6 would wrap to
    // 5 and the comparison would fail on five characters.
    EXPECT_EQ(roadRows[0].substr(0, roadRows[0].find("|0.10 ") + 6).substr(0, 19), " Source1|1 | Averag");
    // Volume and speed pairs for autos, medium trucks and heavy trucks, as EnterRoadwayTraffic
    // typed them.
    EXPECT_NE(roadRows[0].find("|1000 |60 |0 |0 |100 |55 |"), std::string::npos) << roadRows[0];

    // An analysis location of another design is not accepted.
    FPreferences* p = doc->GetPreferences();
    EMDesign* other = NewDesign(*p);
    EMReceiver* stranger = p->NewEMReceiver(other);
    p->Release();
    ASSERT_EQ(other->AssignToDatabase(doc->GetDatabase()), PtOK);
    ASSERT_EQ(stranger->AssignToDatabase(doc->GetDatabase()), PtOK);
    auto* at = new FPoint();
    stranger->points.Append(at);
    at->Release();
    ASSERT_EQ(stranger->Store(3), PtOK);
    // The notification is sent by hand with a real, stored location, so its design is what sets it
    // apart from one the table would append.
    ViewNotificationStruct record;
    record.viewType = kViewPBReceiver;
    record.object.SetTarget(stranger);
    doc->NotifyViews(vnObjectAdded, reinterpret_cast<std::intptr_t>(&record));
    EXPECT_EQ(DataRows(*locations).size(), 2u);

    // One of its own, placed in the view, is appended; changed in its dialog, rebuilt; deleted, removed.
    Activate(*view);
    // The button toggles: the first press starts placing locations, the second one ends it after
    // the click.
    Press(CM_PB_NEW_LOCATION);
    ClickAt(*view, 25.0f, 20.0f);
    Press(CM_PB_NEW_LOCATION);
    ASSERT_EQ(DataRows(*locations).size(), 3u);
    EXPECT_EQ(DataRows(*cross).size(), 6u) << "a location is no surface";
    Activate(*view);
    Choose(CM_PB_LOCATIONS);
    auto* dialog = Dialog<FParallelReceiverDialog>();
    ASSERT_NE(dialog, nullptr);
    Activate(*dialog);
    auto* combo = dialog->CurrentPage()->findChild<QComboBox*>();
    ASSERT_EQ(combo->count(), 3);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is sent
    // directly. Index 2 is the third entry.
    emit combo->activated(2);
    ClickTab(*dialog, 1);
    auto* text = dialog->CurrentPage()->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    text->setPlainText("behind the north wall");
    Click(*dialog, IDC_APPLY);
    // An edited location must replace its rows. Appending them again would give four data rows
    // here.
    EXPECT_EQ(DataRows(*locations).size(), 3u);
    EXPECT_EQ(DataRows(*locations, kRowNote).size(), 1u);
    const std::string note = DataRows(*locations, kRowNote)[0];
    // The two spaces separate the location's label from its note. The note fills the first cell
    // and the other three stay empty.
    EXPECT_EQ(note.substr(note.find("  ")), "  behind the north wall|||");
    boxes.ClearRecord();
    Click(*dialog, IDC_DELETE);

    EXPECT_EQ(DataRows(*locations).size(), 2u);
    EXPECT_TRUE(DataRows(*locations, kRowNote).empty());
    int drawn = 0;
    for (FScreenEntity* e : *view->DesignDrawing()->Entities())
        drawn += e->GetEntityType() == kEntityPBReceiver;
    EXPECT_EQ(drawn, 2) << "the view drops the deleted location too";
    EXPECT_EQ(design->receivers.Count(), 2);
    stranger->Release();
    other->Release();
}

// The new volume is stored first and announced afterwards, so the row can change only through the
// notification.
TEST_F(ParallelViewTest, TrafficAppliedToASourceRewritesItsRow) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    auto* roads = OpenTable<FPredefinedParallelRoadwayTable>(*view, CM_PB_TABLE_ROADWAYS);
    ASSERT_NE(roads, nullptr);
    EMSource* source = Parts(design->sources)[1];
    FTrafficChoice* traffic = nullptr;
    ASSERT_EQ(source->trafficChoice.LoadTarget(traffic), PtOK);
    FVehicleFlowStruct* flow = nullptr;
    ASSERT_EQ(traffic->vehicles.Get(flow, 0, PtFromStart), PtOK);
    flow->volume = 4321;
    ASSERT_EQ(flow->Store(3), PtOK);
    traffic->vehicles.PutBack(flow);
    ParallelTrafficChoiceNotificationStruct record;
    record.choice.SetTarget(traffic);
    record.design = design;
    record.source = source;
    // The target is unloaded after the record has been given it, since SetTarget needs the loaded
    // object.
    source->trafficChoice.UnloadTarget();
    // Another design's record changes nothing.
    ParallelTrafficChoiceNotificationStruct elsewhere;
    static_cast<PtOnDemandBase&>(elsewhere.choice) = record.choice;
    // Choice and source match the real record and the design field is not set, so the design alone
    // tells the two records apart.
    elsewhere.source = source;
    doc->NotifyViews(vnParallelTrafficChoiceChanged, reinterpret_cast<std::intptr_t>(&elsewhere));
    EXPECT_EQ(DataRows(*roads)[1].find("4321"), std::string::npos);
    doc->NotifyViews(vnParallelTrafficChoiceChanged, reinterpret_cast<std::intptr_t>(&record));
    EXPECT_NE(DataRows(*roads)[1].find("|4321 |"), std::string::npos) << DataRows(*roads)[1];
}

// The tables must follow the view from the design to its copy, and close once that copy is gone.
TEST_F(ParallelViewTest, RememberAsMovesTheTablesToTheCopyAndDeletingTheDesignClosesThem) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    BuildDesign(*view);
    ASSERT_FALSE(HasFailure());
    Activate(*view);
    Choose(CM_PB_CALCULATE);
    Activate(*view);
    Choose(CM_PB_REMEMBER);
    ASSERT_EQ(design->state, 1);
    auto* locations = OpenTable<FParallelLocationTable>(*view, CM_PB_TABLE_LOCATIONS);
    auto* cross = OpenTable<FParallelCrossInputTable>(*view, CM_PB_TABLE_CROSS_SECTION);
    auto* roads = OpenTable<FUserDefinedParallelRoadwayTable>(*view, CM_PB_TABLE_USER_ROADWAYS);
    ASSERT_TRUE(locations && cross && roads);
    EXPECT_NE(DataRows(*locations)[0].substr(DataRows(*locations)[0].rfind('|') + 1), "--- ");
    Activate(*view);
    // The answer is queued before the command, because the picker is modal and Choose does not
    // return until it closes. The timer fires inside the picker's own event loop.
    AnswerPicker("Copy");
    Choose(CM_PB_REMEMBER_AS);
    EMDesign* copy = view->GetDesign();
    ASSERT_NE(copy, design);
    for (FParallelDesignTable* t : std::initializer_list<FParallelDesignTable*>{locations, cross, roads}) {
        EXPECT_EQ(t->Design(), copy);
        EXPECT_EQ(t->GetDesignName(), "Copy");
    }
    // The copy keeps state 1 but its locations were never calculated.
    for (const std::string& row : DataRows(*locations))
        EXPECT_EQ(row.substr(row.rfind('|') + 1), "--- ");
    EXPECT_EQ(DataRows(*cross).size(), 6u);
    EXPECT_EQ(DataRows(*roads).size(), 2u);

    // The copy deleted behind the view: Discard finds it gone and the tables close.
    ASSERT_EQ(copy->Delete(1), PtOK);
    view->VnRevert(false);
    Flush();
    for (TView* v : doc->GetViews())
        EXPECT_EQ(dynamic_cast<FParallelDesignTable*>(v), nullptr);
}

// The same stored values are read in English and then in metric units, which checks both the
// conversion and the rounding of the cells.
TEST_F(ParallelViewTest, TheTablesWriteTheirCellsAsTheRunsUnitsAsk) {
    FParallelBarrierView* view = NewDesignView();
    ASSERT_NE(view, nullptr);
    // A roadway at 12.345 ft, 5 ft high, and a surface whose seventh point carries notes, made in code.
    FPreferences* p = doc->GetPreferences();
    PtBase* db = doc->GetDatabase();
    EMSource* road = p->NewEMSource(design);
    EMSurface* surface = p->NewEMSurface(design);
    p->Release();
    auto* at = new FPoint();
    at->x.value = 12.345f;
    at->y.value = 5.0f;
    ASSERT_EQ(road->AssignToDatabase(db), PtOK);
    road->points.Append(at);
    at->Release();
    FTrafficChoice* traffic = nullptr;
    ASSERT_EQ(road->trafficChoice.LoadTarget(traffic), PtOK);
    FVehicleFlowStruct* autos = nullptr;
    ASSERT_EQ(traffic->vehicles.Get(autos, 0, PtFromStart), PtOK);
    autos->volume = 1200;
    autos->volumeSpeed.value = 55.0f;
    ASSERT_EQ(autos->Store(3), PtOK);
    traffic->vehicles.PutBack(autos);
    road->trafficChoice.UnloadTarget();
    ASSERT_EQ(road->Store(3), PtOK);
    ASSERT_EQ(surface->AssignToDatabase(db), PtOK);
    surface->name = "Surface1";
    // The points are numbered 6 and 7 but stand first and second in the set, so the rows and notes
    // must use pointNumber and not the position.
    for (int16 n : {6, 7}) {
        auto* sp = new EMSurfacePoint();
        sp->pointNumber = n;
        sp->x.value = float(n);
        sp->nrc = 0.05;
        if (n == 7)
            sp->notes = "tall panel";
        surface->points.Append(sp);
        sp->Release();
    }
    ASSERT_EQ(surface->Store(3), PtOK);
    design->sources.Append(road);
    design->surfaces.Append(surface);
    ASSERT_EQ(design->Store(3), PtOK);
    road->Release();
    surface->Release();
    // The view was opened on the empty design, so it is given the design again now that the
    // roadway and surface are in it.
    view->SetDesign(design);

    auto* roads = OpenTable<FPredefinedParallelRoadwayTable>(*view, CM_PB_TABLE_ROADWAYS);
    auto* cross = OpenTable<FParallelCrossInputTable>(*view, CM_PB_TABLE_CROSS_SECTION);
    ASSERT_TRUE(roads && cross);
    auto rows = DataRows(*roads);
    ASSERT_EQ(rows.size(), 1u);
    // 12.345 is cut to one decimal and 5 is written with two.
    EXPECT_NE(rows[0].find("| Average|12.3 |5.00 |1200 |55 |"), std::string::npos) << rows[0];
    EXPECT_EQ(DataRows(*cross, kRowSegmentNote), (std::vector<std::string>{"Surface1::7  tall panel|||||"}));
    EXPECT_EQ(DataRows(*cross)[1], "||7 |7.0 |0.00 |") << "the last point has no NRC";

    // In a metric run the coordinates and speeds follow; the NRC does not.
    FPreferences* prefs = doc->GetPreferences();
    prefs->unitSystem = 1;
    ASSERT_EQ(prefs->Store(3), PtOK);
    prefs->Release();
    doc->Commit(true);
    doc->Revert(true);
    ASSERT_EQ(doc->GetUnitSystem(), 1);
    doc->NotifyViews(vnUnitsChanged, 0);
    rows = DataRows(*roads);
    // 12.345 ft is 3.763 m and shows as 3.8, 5 ft is 1.524 m and shows as 1.52, and 55 mph is 88.5
    // km/h and shows as 89. The volume of 1200 has no unit to convert.
    EXPECT_NE(rows[0].find("|3.8 |1.52 |1200 |89 |"), std::string::npos) << rows[0];
    EXPECT_EQ(DataRows(*cross)[0].substr(DataRows(*cross)[0].rfind('|')), "|0.05");
}
