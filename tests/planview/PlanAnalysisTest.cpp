// The plan view's analysis commands from the main menu: barrier designs, roadway profiles, skew-section
// lines, the contour commands with the real contouring program and the contour tracker's files, and the
// contour levels dialog.
#include "ImageCompare.h"
#include "PlanViewFixture.h"
#include "RunObjects.h"

#include "CALCSND/CALCSND.h"
#include "CALCSND/contour/ContourCommands.h"
#include "CALCSND/contour/FContourTracker.h"
#include "CALCSND/contourfiles/FNMPlotProcess.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FContourZone.h"
#include "SCRNENTY/FScreenEntity.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/imports/FDXFContourDrawingImport.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FArcView.h"
#include "UI/views/FBarrierElevationView.h"
#include "UI/views/FPlanAnalysisViews.h"
#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"

#include "platform/gui/TDialog.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The launch dialogs answered OK with the run's one design.
class OneDesignLaunch final : public IContourLaunchService {
public:
    // Installs itself as the launch service while it is constructed and keeps the service it
    // replaced, which the destructor puts back. Two of these must therefore be destroyed in the
    // reverse order of their construction.
    OneDesignLaunch() { previous = SetContourLaunchService(this); }
    ~OneDesignLaunch() override { SetContourLaunchService(previous); }
    // Answers OK with the design held for the caller, or Cancel with a null choice when no design
    // has been set.
    int LaunchContour(HWND, int16, FContourZone*, FBarrierDesign*& chosen, FVEPDocument&) override {
        chosen = Hold();
        return chosen ? IDOK : IDCANCEL;
    }
    // Both choices are the same design, so Hold runs twice and each out parameter carries a hold
    // of its own.
    int LaunchMultiContour(HWND, int16, FContourZone*, FBarrierDesign*& a, FBarrierDesign*& b,
                           FVEPDocument&) override {
        a = Hold();
        b = Hold();
        return a ? IDOK : IDCANCEL;
    }
    // Borrowed from the fixture, which keeps its own hold and must outlast the launches. Null
    // makes both dialogs answer Cancel.
    FBarrierDesign* design = nullptr;

private:
    // Adds a hold before the pointer leaves, so that a caller releasing its choice does not use up
    // the fixture's hold.
    FBarrierDesign* Hold() {
        if (design)
            design->Retain();
        return design;
    }
    IContourLaunchService* previous;
};

// The levels of the polylines on the contour layer of a drawing, in the drawing's order.
std::vector<double> LineLevels(QZ_DATA_AREA* drawing) {
    std::vector<double> levels;
    // A missing drawing or one without an entity list reads as no levels, the same result as a
    // drawing without contour lines.
    if (!drawing || !drawing->entity_list)
        return levels;
    for (LL_LIST_ITEM* item = drawing->entity_list->first; item; item = item->next) {
        auto* entity = static_cast<QZ_ENTITY*>(item->data);
        if (entity->type != QZ_POLYLINE || std::string(entity->layer) != "Contr DXF")
            continue;
        // The first vertex stands for the whole polyline, since a contour line lies at one height.
        // A polyline needs at least one vertex. A level drawn as three separate lines gives three
        // entries, so the size of the result counts lines and not distinct levels.
        auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entity->data);
        auto* vertex = static_cast<QZ_ENTITY*>(polyline->vertices->first->data);
        levels.push_back(static_cast<QZ_VERTEX_ENT*>(vertex->data)->location.z);
    }
    return levels;
}

} // namespace

// The Setup dialogs' runner, which the program installs (its header repeats the views' codes).
void RunSetupDialog(QWidget* parent, FVEPDocument& run, int resourceId);

// The edits of the contour levels dialog.
constexpr int kEditSoundLevelMinimum = 101, kEditSoundLevelMaximum = 102, kEditSoundLevelStep = 103,
              kEditRelativeMinimum = 104, kEditRelativeMaximum = 105;

// Adds to the plan-view fixture a run named site and helpers that place objects by their pixel
// offset from the middle of the plan. Tests build positions as World(At(dx, dy)) and later turn
// them back with Pixel to click on the same spot, so objects and clicks agree whatever the size of
// the window.
class PlanAnalysis : public PlanViewTest {
protected:
    void SetUp() override {
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
    }
    // An offset from the middle of the plan in pixels: in a plan 800 wide and 600 high, At(-200,
    // 0) is (200, 300).
    TPoint At(int dx, int dy) const { return {plan->width() / 2 + dx, plan->height() / 2 + dy}; }
    // Takes plan coordinates but averages in pixels, which gives a click position halfway along
    // the segment and away from its two end points.
    TPoint Middle(XY p, XY q) {
        const TPoint s = Pixel(p), e = Pixel(q);
        return {(s.x + e.x) / 2, (s.y + e.y) / 2};
    }
    // Type 0 is a wall and type 1 a berm.
    void AddBarrier(XY a, XY b, int16 type) {
        FBarrier* barrier = Make(&FPreferences::NewBarrier);
        barrier->barrierType = type;
        AddStored(barrier, {a, b});
    }
    void AddReceiverAt(XY at) { AddStored(Make(&FPreferences::NewReceiver), {at}); }
    // Counts what is in the database, so an object that exists in memory without having been
    // stored is not counted. The tests use this to tell a design shown in a view from one the run
    // keeps.
    template <class T> int32 Stored() {
        PtAllSet<T> set(doc->GetDatabase());
        return set.Count();
    }
    // The barriers of the design of the open barrier view, in the design's order, by their first x.
    std::vector<float> WrappedBarrierXs(FBarrierDesign* design) {
        std::vector<float> xs;
        for (int32 i = 0; i < design->wrappers.Count(); ++i) {
            FBarrierWrapper* w = nullptr;
            EXPECT_EQ(design->wrappers.Get(w, i, PtFromStart), PtOK);
            FBarrier* b = nullptr;
            // The wrapper links to the barrier instead of containing it, so the target is loaded
            // before its points can be read. Each object taken from a set with Get goes back with
            // PutBack once its value has been copied.
            EXPECT_EQ(w->barrier.LoadTarget(b), PtOK);
            FPoint* p = nullptr;
            EXPECT_EQ(b->GetPointSet()->Get(p, 0, PtFromStart), PtOK);
            xs.push_back(p->x.value);
            b->GetPointSet()->PutBack(p);
            design->wrappers.PutBack(w);
        }
        return xs;
    }
    // In the order of the document's own list of views, on which OpenBarrierView and the before
    // and after comparison of the ordering test depend.
    std::vector<FBarrierElevationView*> BarrierViews() {
        std::vector<FBarrierElevationView*> found;
        for (TView* v : doc->GetViews())
            if (auto* b = dynamic_cast<FBarrierElevationView*>(v))
                found.push_back(b);
        return found;
    }
    // The plan's child made the active one again, so the menu's commands reach it.
    void ActivatePlan() {
        // The plan sits directly inside its MDI child, so the parent is the window to activate.
        // Events are processed before returning so that the activation has taken effect when the
        // next command is chosen.
        auto* child = qobject_cast<QMdiSubWindow*>(plan->parentWidget());
        ASSERT_NE(child, nullptr);
        child->mdiArea()->setActiveSubWindow(child);
        QApplication::processEvents();
    }
    // The last barrier view in the document's list, or null when there is none, which is how the
    // tests check that a refused command opened nothing.
    FBarrierElevationView* OpenBarrierView() {
        const auto views = BarrierViews();
        return views.empty() ? nullptr : views.back();
    }
};

TEST_F(PlanAnalysis, NewBarrierDesignNeedsAReceiverAndABarrierAndLeavesNothingWhenRefused) {
    const XY a = World(At(-200, 0)), b = World(At(-100, 0)), r = World(At(0, 120));
    AddBarrier(a, b, 0);
    AddReceiverAt(r);

    // Each pass selects one half of what the command needs, first the barrier alone and then the
    // receiver alone. The boxes are cleared at the end of a pass because the next one again
    // expects a count of exactly 1.
    for (TPoint pick : {Middle(a, b), Pixel(r)}) {
        Select(pick);
        Choose(226);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, "You must select at least 1 Receiver and 1 Barrier.");
        EXPECT_EQ(boxes.Last().caption, "Barrier Design Error");
        EXPECT_EQ(boxes.Last().style & MB_ICONEXCLAMATION, unsigned(MB_ICONEXCLAMATION));
        EXPECT_EQ(OpenBarrierView(), nullptr);
        // The refused design's wrapper and its segment records are gone with it.
        EXPECT_EQ(Stored<FBarrierWrapper>(), 0);
        EXPECT_EQ(Stored<FPerturb>(), 0);
        EXPECT_EQ(Stored<FBarrierDesign>(), 0);
        boxes.boxes.clear();
    }

    Select(Middle(a, b));
    // With Shift held the click adds the receiver to the selection; a plain Select here would drop
    // the barrier and bring back the refusal tested above.
    Mouse(QEvent::MouseButtonPress, Pixel(r), Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, Pixel(r), Qt::LeftButton, Qt::ShiftModifier);
    clock.Advance(300);
    Choose(226);
    EXPECT_EQ(boxes.Count(), 0u);
    FBarrierElevationView* view = OpenBarrierView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetDesign(), nullptr);
    // The new design lives in its view under a placeholder name and is not in the database yet,
    // which is why the stored count below is 0 although the view has a design.
    EXPECT_STREQ(view->GetDesign()->name.c_str(), "unsaved");
    EXPECT_EQ(view->GetDesign()->receivers.Count(), 1);
    EXPECT_FLOAT_EQ(view->GetDesign()->losSubsourceHeight, 11.48f);
    EXPECT_EQ(Stored<FBarrierDesign>(), 0) << "Remember stores it";
}

TEST_F(PlanAnalysis, WallsComeBeforeBermsUnlessBermOrderIsSet) {
    // Three walls and a berm, picked from left to right; the second wall with both its segments.
    std::vector<XY> starts;
    // Barrier i starts at pixel offset -240 + 120 * i, peaks 40 further on and ends 80 further on.
    // For i = 2, the berm, that is 0, 40 and 80. A gap of 40 separates neighbours, and the
    // distinct start positions let WrappedBarrierXs tell the barriers apart.
    for (int i = 0; i < 4; ++i) {
        const XY s = World(At(-240 + 120 * i, -60)), m = World(At(-200 + 120 * i, -20)),
                 e = World(At(-160 + 120 * i, -60));
        starts.push_back(s);
        FBarrier* barrier = Make(&FPreferences::NewBarrier);
        barrier->barrierType = i == 2 ? 1 : 0;
        AddStored(barrier, {s, m, e});
    }
    const XY r = World(At(0, 150));
    AddReceiverAt(r);
    // The plain Select of the receiver starts a fresh selection, so the second pass does not
    // inherit the picks of the first. Barrier 1 is picked by both its segments but appears once in
    // each expected order: two picks of one barrier must give one wrapper.
    const auto pickAll = [&] {
        Select(Pixel(r));
        for (int i = 0; i < 4; ++i) {
            const XY m = World(At(-200 + 120 * i, -20));
            for (XY end : i == 1 ? std::vector<XY>{starts[i], World(At(-160 + 120 * i, -60))}
                                 : std::vector<XY>{starts[i]}) {
                const TPoint at = Middle(end, m);
                Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ShiftModifier);
                Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::ShiftModifier);
                clock.Advance(300);
            }
        }
    };
    // The walk goes over the selection from the newest pick back: walls inserted at the front end in
    // the order they were picked.
    for (auto [bermOrder, expected] :
         {std::pair{"0", std::vector<int>{0, 1, 3, 2}}, std::pair{"1", std::vector<int>{2, 3, 1, 0}}}) {
        // The picks are walked as 3, 2, 1, 0. With bermOrder 0 wall 3 goes in, berm 2 goes behind
        // it, and walls 1 and 0 go in front in turn, which gives 0, 1, 3, 2. With 1 the berm leads
        // and the walls follow from the newest pick back: 2, 3, 1, 0. The setting has to be
        // written before the command is chosen.
        WritePrivateProfileString("Diagnostics", "bermOrder", bermOrder, "qar.ini");
        pickAll();
        // The view of the first pass stays open during the second, so the new view is found as the
        // one missing from this list and not by its position.
        const auto before = BarrierViews();
        Choose(226);
        ASSERT_EQ(boxes.Count(), 0u);
        const auto after = BarrierViews();
        ASSERT_EQ(after.size(), before.size() + 1);
        FBarrierElevationView* view = nullptr;
        for (FBarrierElevationView* v : after)
            if (std::find(before.begin(), before.end(), v) == before.end())
                view = v;
        ASSERT_NE(view, nullptr);
        std::vector<float> want;
        for (int i : expected)
            want.push_back(starts[i].x);
        EXPECT_EQ(WrappedBarrierXs(view->GetDesign()), want) << "bermOrder " << bermOrder;
        // The view just opened would otherwise receive the next pass's command in place of the
        // plan.
        ActivatePlan();
    }
}

TEST_F(PlanAnalysis, RoadwayProfileTakesPartOfOneRoadwayOnly) {
    const XY a = World(At(-200, 0)), b = World(At(0, 0)), c = World(At(200, 0));
    // One roadway of two segments that meet at b, and below it a second roadway of a single
    // segment. Two picks can thus fall on one roadway or on two, and only the latter is to be
    // refused.
    AddStored(Make(&FPreferences::NewRoadway), {a, b, c});
    const XY d = World(At(-200, 100)), e = World(At(200, 100));
    AddStored(Make(&FPreferences::NewRoadway), {d, e});
    const XY r = World(At(0, -150));
    AddReceiverAt(r);
    const auto shiftPick = [&](TPoint at) {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ShiftModifier);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::ShiftModifier);
        clock.Advance(300);
    };
    // Each entry makes a selection that the command must refuse with the same message. The lambdas
    // capture the positions and shiftPick by reference, so they have to run inside this test.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"nothing", [] {}},
        {"two roadways",
         [&] {
             Select(Middle(a, b));
             shiftPick(Middle(d, e));
         }},
        {"a roadway and a receiver",
         [&] {
             Select(Middle(a, b));
             shiftPick(Pixel(r));
         }},
    };
    for (const auto& [name, select] : refused) {
        Select(At(300, 300)); // empties the selection
        select();
        Choose(59);
        ASSERT_EQ(boxes.Count(), 1u) << name;
        EXPECT_EQ(boxes.Last().text,
                  "To Create an Arc Length Profile you should select part of only 1 Roadway.");
        EXPECT_EQ(boxes.Last().caption, "Arc View Error");
        boxes.boxes.clear();
    }
    // Two segments are picked, but both belong to the first roadway, so the selection still counts
    // as part of one roadway. The profile then has the three points a, b and c.
    Select(Middle(a, b));
    shiftPick(Middle(b, c));
    Choose(59);
    EXPECT_EQ(boxes.Count(), 0u);
    FArcView* profile = nullptr;
    for (TView* v : doc->GetViews())
        if (auto* p = dynamic_cast<FArcView*>(v))
            profile = p;
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(profile->Roadway(), nullptr);
    EXPECT_EQ(profile->Roadway()->GetPointSet()->Count(), 3);
}

TEST_F(PlanAnalysis, ASkewSectionLineOverNothingSaysSo) {
    // An empty run: nothing in the view.
    Choose(62);
    // State 3 waits for the first end of the line, 4 for the second, and -1 means that no line is
    // being drawn. The state returns to -1 also when the finished line is refused.
    EXPECT_EQ(plan->InputState(), 3);
    Click(At(-100, 0));
    EXPECT_EQ(plan->InputState(), 4);
    Move(At(0, 50));
    Click(At(100, 50));
    EXPECT_EQ(plan->InputState(), -1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "There are no QAR Objects in the Current View.");
    EXPECT_EQ(boxes.Last().caption, "Skew Error");

    // A barrier the line passes by.
    AddBarrier(World(At(-100, -100)), World(At(100, -100)), 0);
    // The barrier lies at offset -100 while the line runs between 0 and 50, so they cannot meet.
    // The clicks come without a move between them here, which shows that the line does not depend
    // on one.
    Choose(62);
    Click(At(-100, 0));
    Click(At(100, 50));
    // The boxes were not cleared after the first refusal, so this count includes it.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text,
              "There are no QAR Objects in the Current View which are in the desired Cross Section.");
    EXPECT_EQ(plan->InputState(), -1);

    // Parallel Barriers > New draws its line the same way, in states 5 and 6.
    Choose(261);
    EXPECT_EQ(plan->InputState(), 5);
    Click(At(-100, 0));
    EXPECT_EQ(plan->InputState(), 6);
    Click(At(100, 50));
    EXPECT_EQ(plan->InputState(), -1);
}

TEST_F(PlanAnalysis, RecalculateNamesTheAttachedGridFile) {
    // The texts and the enabled states are refreshed by UpdateAll, so it is called again after
    // each change to the tracker and before the menu is read.
    Actions().UpdateAll();
    QAction* recalculate = Actions().Find(109);
    ASSERT_NE(recalculate, nullptr);
    EXPECT_EQ(recalculate->text().toStdString(), "Recalculate Contours...");
    EXPECT_FALSE(recalculate->isEnabled());
    EXPECT_FALSE(Enabled(115));
    EXPECT_FALSE(Enabled(266));

    // The test does not write this file: attaching the path is enough to name the command and
    // enable it.
    plan->GetContourTracker()->SetGridFile(runs / "site/north.grd");
    Actions().UpdateAll();
    EXPECT_EQ(recalculate->text().toStdString(), "Recalculate Contours from north.grd...");
    EXPECT_TRUE(recalculate->isEnabled());
    EXPECT_TRUE(Enabled(115));

    plan->GetContourTracker()->ClearGridFile();
    EXPECT_TRUE(plan->GetContourTracker()->HasNoGridFile());
    Actions().UpdateAll();
    EXPECT_EQ(recalculate->text().toStdString(), "Recalculate Contours...");
    EXPECT_FALSE(Enabled(115));
}

// A run beside a straight roadway with a contour zone north of it, calculated from the plan's menu with
// the real contouring program.
class PlanContours : public PlanAnalysis {
protected:
    void SetUp() override {
        PlanAnalysis::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone. Without this
        // check the lines below would go on with a plan or a run that was not made.
        if (HasFatalFailure())
            return;
        // A short interval makes the tests notice quickly that the program has finished. It is a
        // global setting, so TearDown puts 2000 back for the tests that follow.
        SetContourPollInterval(20);
        InstallContourDrawingImport();
        const fs::path program = programs / "qarcontour";
        fs::copy_file(QARCONTOUR_PATH, program);
        // The settings have to name the copied program before a calculation is started, since this
        // entry is where its path is given.
        WritePrivateProfileString("NMPLOT", "NMPlotExecutable", program.c_str(), "qar.ini");
        AddTrafficRoad();
        FContourZone* z = Make(&FPreferences::NewContourZone);
        AddStored(z, {zone, {zoneEnd.x, zone.y}, zoneEnd, {zone.x, zoneEnd.y}});
        // The zone reaches up to y = 700, so the whole run is brought into view.
        // CalculateSoundLevels clicks on the zone's edge and needs it on screen.
        plan->FullView();
        plan->UpdateWindow();
        // An empty design is enough for the launch. The fixture keeps the hold that comes with new
        // until TearDown, and launch passes out further holds on the same object.
        design = new FBarrierDesign;
        ASSERT_EQ(design->AssignToDatabase(doc->GetDatabase()), PtOK);
        ASSERT_EQ(design->Store(3), PtOK);
        launch.design = design;
        // The design and the road were stored directly in the database, so the run is marked as
        // changed by hand before it is committed.
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    void TearDown() override {
        SetContourPollInterval(2000);
        // The contouring program is ended before the run is taken down and before the members,
        // among them the folder with its copy, are destroyed.
        ContourProgramProcess().End();
        // Null when SetUp stopped before the design was made.
        if (design)
            design->Release();
        PlanAnalysis::TearDown();
    }
    // Builds a roadway along y = 0 from x = -1000 to 1000, below the zone, with the same traffic
    // linked to its three points. Each point is given its values and traffic, then stored, then
    // appended, and the road is stored last with its points in place.
    void AddTrafficRoad() {
        PtBase* db = doc->GetDatabase();
        FTrafficChoice* traffic = NewStoredTraffic(*doc, 0, 1000, 60.0f);
        FPreferences* p = doc->GetPreferences();
        FRoadway* road = p->NewRoadway();
        for (float x : {-1000.0f, 0.0f, 1000.0f}) {
            const XY w{x, 0.0f};
            auto* point = dynamic_cast<FRoadPoint*>(road->CreatePoint(p, nullptr));
            point->x.value = w.x;
            point->y.value = w.y;
            point->trafficChoice.SetTarget(traffic);
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            road->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(road->AssignToDatabase(db), PtOK);
        ASSERT_EQ(road->Store(3), PtOK);
        // The road did not go through AddStored, so the drawing is told about it here; storing an
        // object in the database does not by itself show that it was drawn.
        if (auto* data = dynamic_cast<FQZData*>(doc->GetDrawingData()))
            data->UpdateObject(road, QZ_ADD, true, false);
        road->Release();
        // The points refer to the traffic by their links, so the hold from creating it is no
        // longer needed.
        traffic->Release();
        p->Release();
    }
    // The three values are the lowest level, the highest level and the step: {40, 80, 5} asks for
    // 40, 45 and so on up to 80. They are stored in the run's preferences, so this has to come
    // before the calculation.
    void SetLevels(FContourLevelDef levels) {
        FPreferences* p = doc->GetPreferences();
        p->soundLevelContours = levels;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }
    // Borrowed from the document: nothing is to be released, and the pointer is fetched anew for
    // each reading.
    QZ_DATA_AREA* RunDrawing() { return dynamic_cast<FQZData*>(doc->GetDrawingData())->DataArea(); }
    // The zone selected and the sound-level contour calculated from the Contours menu.
    void CalculateSoundLevels() {
        // Clicks the middle of the zone's edge at y = 100, which is the point (0, 100) in plan
        // coordinates. The command works on the selected zone and asks for one if there is none.
        Select(Middle(zone, {zoneEnd.x, zone.y}));
        Choose(234);
    }

    TempDir programs;
    OneDesignLaunch launch;
    FBarrierDesign* design = nullptr;
    // The zone's corners, north of the roadway.
    XY zone{-300.0f, 100.0f}, zoneEnd{300.0f, 700.0f};
};

TEST_F(PlanContours, ACalculatedContourIsDrawnSavedAndLoadedAgain) {
    SetLevels({40.0f, 80.0f, 5.0f});
    CalculateSoundLevels();
    // Comparing the list of texts, and not its size, prints any unexpected message when the test
    // fails.
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
    FContourTracker* tracker = plan->GetContourTracker();
    EXPECT_TRUE(tracker->HasContourSet());
    EXPECT_TRUE(tracker->IsGridUnsaved());
    const std::vector<double> levels = LineLevels(RunDrawing());
    // The range 40 to 80 in steps of 5 has nine levels. At least three lines must be drawn,
    // without fixing how many of the levels occur inside the zone.
    ASSERT_GE(levels.size(), 3u);
    EXPECT_TRUE(Enabled(266));
    EXPECT_TRUE(plan->ShownFilter().ShowContours());
    EXPECT_FALSE(plan->ShownFilter().ShowReceivers());

    plan->UpdateWindow();
    // A line drawn per level inside the zone; a few pixels may differ with the platform's fonts and
    // anti-aliasing: 0.2 % of the picture.
    EXPECT_TRUE(MatchesReference(plan->BackingImage(),
                                 std::string(QAR_TEST_DATA_DIR) + "/planview/sound-level-contours.png", 0.002,
                                 "sound-level-contours"));

    // Save Contour Set offers the kind of the calculated contours only; another extension is refused.
    const std::string saved = runs / "site/north.slc";
    // Two answers are queued for one command: the first has the wrong extension, so the dialog
    // comes up a second time and takes the next. That is why two requests are expected below, and
    // the one at index asked is the first of them.
    files.Answer(runs / "site/north.txt");
    files.Answer(saved);
    const std::size_t asked = files.asked.size();
    Choose(266);
    ASSERT_EQ(files.asked.size(), asked + 2);
    const FFileDialogRequest& save = files.asked[asked].request;
    EXPECT_EQ(save.title, "Save Contour Set");
    ASSERT_EQ(save.filters.size(), 1u);
    EXPECT_EQ(save.filters[0].second, "*.slc");
    EXPECT_TRUE(save.overwritePrompt);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot change extension"});
    EXPECT_EQ(boxes.Last().caption, "Contour Save Error");
    // HasContourSet tells whether there are contours not yet saved, not whether any are shown. It
    // turns false on saving while the lines stay in the drawing.
    EXPECT_FALSE(tracker->HasContourSet());
    EXPECT_FALSE(Enabled(266));
    ASSERT_TRUE(fs::exists(saved));

    // Loading it back gives the same lines; the filter offers every kind of contour set.
    boxes.boxes.clear();
    files.Answer(saved);
    Choose(232);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    const auto& load = files.asked.back().request;
    EXPECT_EQ(load.title, "Load Contour");
    std::vector<std::string> kinds;
    for (const auto& [description, pattern] : load.filters)
        kinds.push_back(pattern);
    EXPECT_EQ(kinds, (std::vector<std::string>{"*.slc;*.nrc;*.ldc", "*.slc", "*.nrc", "*.ldc"}))
        << "the dialog opens listing every kind";
    // The comparison is exact and includes the order, so saving and loading may neither lose a
    // line nor alter a level.
    EXPECT_EQ(LineLevels(RunDrawing()), levels);
    EXPECT_FALSE(tracker->HasContourSet()) << "loaded contours are saved ones";
    // The picture is read from the backing image, so pending drawing has to be done first.
    plan->UpdateWindow();
    EXPECT_TRUE(MatchesReference(plan->BackingImage(),
                                 std::string(QAR_TEST_DATA_DIR) + "/planview/sound-level-contours.png", 0.002,
                                 "sound-level-contours-loaded"));

    // Delete Contour Set and Delete Grid File offer their kinds in the run's folder under a Delete button,
    // and ask before they delete: No keeps the file. The contours on screen, kept in the deleted set alone,
    // may be saved again; a deleted grid file is attached no more.
    const std::string grid = runs / "site/temp.grd";
    ASSERT_TRUE(fs::exists(grid));
    // The last member is the number of file filters expected: one for each of the three kinds of
    // contour set, without the combined entry that the load dialog has, and one for grid files.
    struct Case {
        int command;
        const char* title;
        std::string file;
        std::size_t kinds;
    } cases[] = {{233, "Delete Contour Set", saved, 3u}, {111, "Delete Grid File", grid, 1u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // No has to come first, because Yes removes the file that the other pass needs. Each pass
        // queues its file and its answer before choosing the command.
        for (int answer : {IDNO, IDYES}) {
            boxes.boxes.clear();
            files.Answer(c.file);
            boxes.Answer(answer);
            Choose(c.command);
            const FFileDialogRequest& asked = files.asked.back().request;
            EXPECT_EQ(asked.title, c.title);
            EXPECT_EQ(asked.filters.size(), c.kinds);
            EXPECT_EQ(asked.acceptLabel, "Delete");
            EXPECT_EQ(fs::path(asked.initialDir), fs::path(runs / "site"));
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.Last().caption, c.title);
            EXPECT_EQ(boxes.Last().text, "Delete the file " + fs::path(c.file).filename().string() +
                                             "?\nA deleted file cannot be brought back.");
            // Both bits are checked together: the box offers Yes and No, and the second button,
            // No, is the default.
            EXPECT_EQ(boxes.Last().style & (MB_YESNO | MB_DEFBUTTON2), unsigned(MB_YESNO | MB_DEFBUTTON2));
            EXPECT_EQ(fs::exists(c.file), answer == IDNO);
        }
    }
    EXPECT_TRUE(Enabled(266)) << "the contours on screen may be saved again";
    EXPECT_TRUE(tracker->HasNoGridFile());
    EXPECT_FALSE(Enabled(109));
    // The set just deleted is written again from the lines on screen, which must still equal those
    // first calculated.
    files.Answer(saved);
    Choose(266);
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(LineLevels(RunDrawing()), levels);
}

namespace {
// Reads in binary mode so that the comparison is byte for byte. A file that cannot be opened gives
// an empty string, so the test first asserts that its contents are not empty; otherwise two
// missing files would compare as equal.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}
// The files a contour left in the run's folder beside those it names.
std::vector<std::string> SideFiles(const fs::path& run) {
    // Looks in the run's folder itself and not in its subfolders, and finds the marks anywhere in
    // a name. The order is that of the directory, which does not matter as long as an empty list
    // is expected.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(run))
        if (const std::string name = e.path().filename().string();
            name.find(".new") != std::string::npos || name.find(".part") != std::string::npos)
            out.push_back(name);
    return out;
}
} // namespace

// A contour that draws nothing changes nothing: the receivers stay shown and their tool offered, and the
// contours shown before, their grid and drawing files and the unsaved set stay as they were.
TEST_F(PlanContours, AContourThatDrawsNothingLeavesTheViewAndTheFilesAsTheyWere) {
    const fs::path run = runs / "site";
    FContourTracker* tracker = plan->GetContourTracker();
    // Levels above every level of the grid, on a plan without contours.
    // The receiver tool of the tool bar, as its enabler offers it.
    const auto receiverTool = [&] { return app->Frame()->Router().QueryEnable(180).enabled; };
    ASSERT_NE(Button(180), nullptr);
    ASSERT_TRUE(receiverTool());
    // The levels asked for are 150, 155 and 160, so the program has a grid to work on but no line
    // to draw.
    SetLevels({150.0f, 160.0f, 5.0f});
    CalculateSoundLevels();
    ASSERT_EQ(BoxTexts().size(), 1u);
    // Compares the beginning of the message alone, since rfind from position 0 can match nowhere
    // else. Whatever text follows is left open.
    EXPECT_EQ(BoxTexts()[0].rfind("No contour line lies within the contour zone.", 0), 0u) << BoxTexts()[0];
    EXPECT_TRUE(plan->ShownFilter().ShowReceivers());
    EXPECT_TRUE(receiverTool());
    EXPECT_TRUE(LineLevels(RunDrawing()).empty());
    EXPECT_FALSE(tracker->HasContourSet());
    EXPECT_TRUE(tracker->HasNoGridFile());
    EXPECT_FALSE(fs::exists(run / "temp.grd"));
    EXPECT_FALSE(fs::exists(run / "qar.dxf"));
    EXPECT_EQ(SideFiles(run), std::vector<std::string>{});

    // Contours drawn, then levels outside the grid's range again.
    boxes.boxes.clear();
    SetLevels({40.0f, 80.0f, 5.0f});
    CalculateSoundLevels();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
    const std::vector<double> levels = LineLevels(RunDrawing());
    ASSERT_GE(levels.size(), 3u);
    // Taken after a calculation that did draw and before the one that will not, so that any
    // rewriting of the two files shows up.
    const std::string grid = FileBytes(run / "temp.grd"), drawing = FileBytes(run / "qar.dxf");
    ASSERT_FALSE(grid.empty());
    ASSERT_FALSE(drawing.empty());
    SetLevels({150.0f, 160.0f, 5.0f});
    boxes.Answer(IDYES); // the unsaved grid is overwritten
    boxes.Answer(IDYES); // the unsaved contours are dropped
    CalculateSoundLevels();
    // The two questions answered above come first, so the message about the missing lines is at
    // index 2.
    ASSERT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(BoxTexts()[2].rfind("No contour line lies within the contour zone.", 0), 0u) << BoxTexts()[2];
    EXPECT_EQ(LineLevels(RunDrawing()), levels) << "the contours of before are shown";
    EXPECT_TRUE(FileBytes(run / "temp.grd") == grid) << "temp.grd as it was";
    EXPECT_TRUE(FileBytes(run / "qar.dxf") == drawing) << "qar.dxf as it was";
    EXPECT_EQ(SideFiles(run), std::vector<std::string>{});
    // Although the user agreed to drop these contours, they are still the unsaved set, because
    // nothing was drawn to replace them.
    EXPECT_TRUE(tracker->HasContourSet());
    EXPECT_TRUE(Enabled(266)) << "Save Contour Set is offered for them still";
    EXPECT_EQ(tracker->GetGridFilePath(), (run / "temp.grd").string());
}

TEST_F(PlanAnalysis, ContourCalculationsWaitWhileACalculationRuns) {
    for (int id : {234, 235, 236})
        EXPECT_TRUE(Enabled(id)) << id;
    {
        // Marks a calculation as running until the end of this block. The braces matter: the
        // command chosen afterwards needs the busy state to be over.
        FCalculationBusy busy;
        ASSERT_TRUE(busy.Acquired());
        for (int id : {234, 235, 236})
            EXPECT_FALSE(Enabled(id)) << id;
    }
    // Without a selected contour zone the calculation says what it needs.
    Choose(235);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please select a contour zone"});
}

TEST_F(PlanContours, HalfDecibelStepsKeepTheirHalves) {
    SetLevels({40.0f, 80.0f, 0.5f});
    CalculateSoundLevels();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
    const std::vector<double> levels = LineLevels(RunDrawing());
    ASSERT_GE(levels.size(), 4u);
    // Counts levels such as 52.5, whose fraction is one half. If the levels were cut to whole
    // numbers on their way through the program, the count would be 0.
    const auto halves = std::count_if(levels.begin(), levels.end(),
                                      [](double z) { return std::fabs(z - std::floor(z) - 0.5) < 1e-9; });
    EXPECT_GT(halves, 0);
    // Doubled, a multiple of one half is whole: 52.5 gives 105 and a remainder of 0, while 52.25
    // gives 104.5 and 0.5. Halves are exact in binary, so no tolerance is needed.
    for (double z : levels)
        EXPECT_EQ(std::fmod(z * 2.0, 1.0), 0.0) << z;
}

TEST_F(PlanAnalysis, ContourLevelsAreShownWithTwoDecimalsAndStoredInOrder) {
    FPreferences* p = doc->GetPreferences();
    p->soundLevelContours = {55.0f, 1000.0f, 5.0f}; // out of range: the defaults come back
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    // Choose does not return while the modal dialog is open, so the work on it is queued
    // beforehand and runs in the dialog's own event loop. An ASSERT in here leaves the lambda and
    // not the test.
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Define Contour Levels");
        EXPECT_EQ(d->GetDlgItemText(kEditSoundLevelMinimum), "0.00");
        EXPECT_EQ(d->GetDlgItemText(kEditSoundLevelMaximum), "150.00");
        EXPECT_EQ(d->GetDlgItemText(kEditRelativeMinimum), "-30.00");
        // Both pairs of limits are typed the wrong way round, 80 to 60 and 5 to -5. They must be
        // stored as 60 to 80 and -5 to 5, without a message.
        d->ControlAs<QLineEdit>(kEditSoundLevelMinimum)->setText("80");
        d->ControlAs<QLineEdit>(kEditSoundLevelMaximum)->setText("60");
        d->ControlAs<QLineEdit>(kEditSoundLevelStep)->setText("2.5");
        d->ControlAs<QLineEdit>(kEditRelativeMinimum)->setText("5");
        d->ControlAs<QLineEdit>(kEditRelativeMaximum)->setText("-5");
        QTest::mouseClick(d->ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    app->SetSetupDialog(101, RunSetupDialog);
    Choose(101);
    // Fetched again after the dialog, since the earlier hold was released and the stored values
    // are what counts.
    p = doc->GetPreferences();
    EXPECT_FLOAT_EQ(p->soundLevelContours.low, 60.0f);
    EXPECT_FLOAT_EQ(p->soundLevelContours.high, 80.0f);
    EXPECT_FLOAT_EQ(p->soundLevelContours.step, 2.5f);
    EXPECT_FLOAT_EQ(p->levelDifferenceContours.low, -5.0f);
    EXPECT_FLOAT_EQ(p->levelDifferenceContours.high, 5.0f);
    EXPECT_FLOAT_EQ(p->levelDifferenceContours.step, 1.0f);
    p->Release();
    EXPECT_EQ(boxes.Count(), 0u);
}

namespace {
// Types name into the next modal design picker and presses OK.
void AnswerPicker(const char* name) {
    // Must be called before the command that opens the picker, because that command blocks until
    // the picker closes. The pointer to the name is captured, not the text, so the string has to
    // live until then; the tests pass literals.
    QTimer::singleShot(0, [name] {
        auto* d = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText(name);
        QTest::mouseClick(d->ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
}

// Records the design-deleted codes the other views are sent.
class DesignListener : public TView {
public:
    explicit DesignListener(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Listener"; }
    // An object deletion is recorded by its code alone. The two design codes carry a pointer to an
    // FDesignRecord, from which the design is read while the notification is being delivered.
    // Commit and revert are answered with true so that this view does not stand in their way.
    bool HandleNotification(int code, std::intptr_t item) override {
        if (code == vnBarrierDesignDeleted || code == vnParallelDesignDeleted || code == vnObjectDeleted)
            codes.push_back(code);
        if (code == vnBarrierDesignDeleted || code == vnParallelDesignDeleted)
            designs.push_back(*reinterpret_cast<FDesignRecord*>(item)->design);
        return code == vnCommit || code == vnRevert;
    }
    std::vector<int> codes;
    // Plain addresses without a hold. The designs are deleted after the notification, so the
    // entries are for counting and must not be dereferenced.
    std::vector<PtObject*> designs;
};
} // namespace

TEST_F(PlanAnalysis, DesignsAreOpenedAndDeletedByName) {
    PtBase* db = doc->GetDatabase();
    AddBarrier(World(At(-100, 0)), World(At(100, 0)), 0);
    PtAllSet<FBarrier> barriers(db);
    FBarrier* barrier = nullptr;
    ASSERT_EQ(barriers.Get(barrier, 0, PtFromStart), PtOK);
    auto* barrierDesign = new FBarrierDesign;
    barrierDesign->name = "Plan A";
    // The design refers to its barrier through this wrapper, which is stored and appended before
    // the design itself is stored.
    auto* wrapper = new FBarrierWrapper(barrier);
    barriers.PutBack(barrier);
    ASSERT_EQ(wrapper->AssignToDatabase(db), PtOK);
    ASSERT_EQ(wrapper->Store(3), PtOK);
    barrierDesign->wrappers.Append(wrapper);
    wrapper->Release();
    ASSERT_EQ(barrierDesign->AssignToDatabase(db), PtOK);
    ASSERT_EQ(barrierDesign->Store(3), PtOK);
    auto* parallelDesign = new EMDesign;
    parallelDesign->SetName("Cut 1");
    ASSERT_EQ(parallelDesign->AssignToDatabase(db), PtOK);
    ASSERT_EQ(parallelDesign->Store(3), PtOK);
    // Only the run keeps them: a hold left over would be a link the delete warns about.
    barrierDesign->Release();
    parallelDesign->Release();
    auto* listener = new DesignListener(*doc);

    AnswerPicker("Plan A");
    Choose(227);
    FBarrierElevationView* view = OpenBarrierView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetDesign(), nullptr);
    EXPECT_STREQ(view->GetDesign()->name.c_str(), "Plan A");
    // Closed again: the view's hold would be a link the delete warns about.
    qobject_cast<QMdiSubWindow*>(view->parentWidget())->close();
    // Closing the window leaves the deletion of the view for later. Delivering the deferred
    // deletions here makes sure that the view and its hold on the design are gone before the
    // delete command runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    ASSERT_EQ(OpenBarrierView(), nullptr);
    ActivatePlan();

    // Deleting it tells the other views first.
    AnswerPicker("Plan A");
    Choose(230);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(listener->codes, std::vector<int>{vnBarrierDesignDeleted});
    ASSERT_EQ(listener->designs.size(), 1u);
    EXPECT_EQ(Stored<FBarrierDesign>(), 0);
    // Its wrapper and segment record go with it; the barrier is the run's and stays.
    EXPECT_EQ(Stored<FBarrierWrapper>(), 0);
    EXPECT_EQ(Stored<FPerturb>(), 0);
    EXPECT_EQ(Stored<FBarrier>(), 1);
    EXPECT_TRUE(doc->IsDirty());

    AnswerPicker("Cut 1");
    Choose(257);
    EXPECT_EQ(boxes.Count(), 0u);
    // The codes add up over both deletions. The barrier design gave one; the parallel design adds
    // the deletion of the object and then that of the design.
    EXPECT_EQ(listener->codes,
              (std::vector<int>{vnBarrierDesignDeleted, vnObjectDeleted, vnParallelDesignDeleted}));
    EXPECT_EQ(Stored<EMDesign>(), 0);
}

TEST_F(PlanAnalysis, RegistrationCommandsChooseTheirPickingModes) {
    Choose(144);
    EXPECT_EQ(plan->PickMode(), 2);
    EXPECT_FALSE(Enabled(142)) << "no DXF drawing was imported";
    // Sets the mark that an import leaves, so the DXF registration is enabled without a drawing
    // being read.
    plan->dxfImported = 1;
    Choose(142);
    EXPECT_EQ(plan->PickMode(), 3);

    // Three picked points open the DXF registration; Cancel ends the picking.
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetResourceId(), 30500);
        d->CloseWindow(IDCANCEL);
    });
    // The third pick opens the modal dialog and returns when it has been closed, so the answer had
    // to be queued before the first. The picks are at (-100, 0), (0, 40) and (100, 80) from the
    // middle.
    for (int i = 0; i < 3; ++i)
        Select(At(-100 + 100 * i, 40 * i));
    EXPECT_EQ(plan->PickMode(), -1);

    // Typed Coordinates runs its dialog at once.
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetResourceId(), 30500);
        d->CloseWindow(IDCANCEL);
    });
    Choose(145);
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetResourceId(), 30800);
        d->CloseWindow(IDCANCEL);
    });
    Choose(143);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PlanContours, GridFilesAreSavedAttachedAndDeleted) {
    CalculateSoundLevels();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
    FContourTracker* tracker = plan->GetContourTracker();
    const std::string temp = runs / "site/temp.grd";
    // The calculation attaches its grid by itself, under the fixed name temp.grd and still
    // unsaved.
    ASSERT_EQ(tracker->GetGridFilePath(), temp);

    // Unsaved contours and grid: both loads ask first, and No changes nothing.
    const std::size_t asked = files.asked.size();
    // One No is queued for each command. The request count below stays the same, which shows that
    // the question comes before the file dialog.
    boxes.Answer(IDNO);
    Choose(232);
    boxes.Answer(IDNO);
    Choose(110);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  "An unsaved contour is present.\nProceeding with this operation will destroy it.\nProceed?",
                  "An unsaved grid file is attached.Attach anyway?"}));
    EXPECT_EQ(boxes.Last().style & MB_DEFBUTTON2, unsigned(MB_DEFBUTTON2));
    EXPECT_EQ(files.asked.size(), asked);
    EXPECT_TRUE(tracker->HasContourSet());
    EXPECT_TRUE(tracker->IsGridUnsaved());

    // Save Grid File moves the calculated grid to the user's name.
    const std::string kept = runs / "site/kept.grd";
    files.Answer(kept);
    Choose(115);
    EXPECT_FALSE(fs::exists(temp));
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(tracker->GetGridFilePath(), kept);
    EXPECT_EQ(tracker->GetGridFileName(), "kept.grd");
    EXPECT_FALSE(tracker->IsGridUnsaved());

    // Attached again, it brings its contour type and zone.
    tracker->ClearGridFile();
    tracker->ClearZonePolygon();
    files.Answer(kept);
    Choose(110);
    EXPECT_EQ(tracker->GetGridFilePath(), kept);
    EXPECT_EQ(tracker->GetContourType(), 0);
    ASSERT_NE(tracker->GetZonePolygon(), nullptr);
    EXPECT_FALSE(tracker->IsGridUnsaved());

    // Recalculate runs the program again on the attached grid once the unsaved contours may go.
    boxes.boxes.clear();
    // One question is expected: the grid has been saved under its own name, but the contours of
    // the first calculation have not.
    boxes.Answer(IDYES);
    Choose(109);
    EXPECT_EQ(
        BoxTexts(),
        std::vector<std::string>{
            "An unsaved contour is present.\nProceeding with this operation will destroy it.\nProceed?"});
    EXPECT_TRUE(tracker->HasContourSet());
    EXPECT_GE(LineLevels(RunDrawing()).size(), 3u);

    // Delete Grid File removes the chosen file once the user agrees, and the grid is attached no more.
    boxes.boxes.clear();
    files.Answer(kept);
    boxes.Answer(IDYES);
    Choose(111);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(files.asked.back().request.title, "Delete Grid File");
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Delete the file kept.grd?\nA deleted file cannot be brought back."});
    EXPECT_TRUE(tracker->HasNoGridFile());
}

namespace {
// Stands for the skew-section and parallel-barrier views: a view of the run and nothing more.
class ViewDouble : public TView {
public:
    explicit ViewDouble(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Double"; }
    // Accepts commit and revert and leaves every other code unhandled.
    bool HandleNotification(int code, std::intptr_t) override { return code == vnCommit || code == vnRevert; }
};

// Catches what the plan hands to the two kinds of view. The handlers set in SetUp store their
// arguments in the members, which the tests read once the command has returned.
class PlanSkewSection : public PlanAnalysis {
protected:
    void SetUp() override {
        // Until the program has its own views of these kinds; the program's views replace them.
        PlanTestApp();
        // Installed before the base SetUp runs, so the view classes are in place by the time it
        // creates the run.
        InstallProgramViewClasses({{"Skew Section", ViewClassOf<ViewDouble>()},
                                   {"Parallel Barrier View", ViewClassOf<ViewDouble>()}});
        PlanAnalysis::SetUp();
        // Copies the name and takes no hold on the design. The handler captures this fixture, so
        // it must not remain installed after the test.
        PlanAnalysisViews().setParallelDesign = [this](TView&, EMDesign* design) {
            PtString name;
            design->GetName(&name);
            shownDesign = name.c_str();
        };
        // The handler owns the list and the crossings in it: it copies each x before deleting the
        // crossing and then deletes the list. The end points come by reference, so their values
        // are copied as well.
        PlanAnalysisViews().startSkewSection = [this](TView& view, std::list<FSkewSelectObject*>* crossings,
                                                      const FPoint& a, const FPoint& b, int16 value) {
            started = &view;
            for (FSkewSelectObject* c : *crossings) {
                xs.push_back(c->point.x.value);
                delete c;
            }
            delete crossings;
            ends = {a.x.value, b.x.value};
            this->value = value;
        };
    }
    // Both handlers point to this fixture and are removed first, so that nothing done by the base
    // TearDown can call them.
    void TearDown() override {
        PlanAnalysisViews().startSkewSection = nullptr;
        PlanAnalysisViews().setParallelDesign = nullptr;
        PlanAnalysis::TearDown();
    }
    TView* started = nullptr;
    std::vector<float> xs;
    std::vector<float> ends;
    int16 value = 0;
    std::string shownDesign;
};
} // namespace

TEST_F(PlanSkewSection, TheCrossingsOfTheLineGoToANewSkewSectionView) {
    // Two barriers across the line, one beside it.
    AddBarrier(World(At(-50, -100)), World(At(-50, 100)), 0);
    AddBarrier(World(At(60, -100)), World(At(60, 100)), 0);
    AddBarrier(World(At(-200, 150)), World(At(200, 150)), 0);
    Choose(62);
    Click(At(-150, 0));
    Move(At(150, 0));
    Click(At(150, 0));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    ASSERT_NE(started, nullptr);
    ASSERT_EQ(xs.size(), 2u);
    // Sorted because the order in which the crossings arrive is not what this test checks.
    std::sort(xs.begin(), xs.end());
    // Each barrier stands upright in the plan, so the line crosses it at the barrier's own x. The
    // third barrier runs at offset 150, clear of the line at 0, and must not add a crossing.
    EXPECT_NEAR(xs[0], World(At(-50, 0)).x, 1e-3);
    EXPECT_NEAR(xs[1], World(At(60, 0)).x, 1e-3);
    EXPECT_EQ(ends, (std::vector<float>{World(At(-150, 0)).x, World(At(150, 0)).x}));
    EXPECT_EQ(value, 1);
}

TEST_F(PlanSkewSection, OpenShowsTheChosenParallelDesignInANewView) {
    auto* design = new EMDesign;
    design->SetName("Cut 1");
    ASSERT_EQ(design->AssignToDatabase(doc->GetDatabase()), PtOK);
    ASSERT_EQ(design->Store(3), PtOK);
    // The run keeps the stored design, and the picker finds it there by name.
    design->Release();
    const std::size_t views = doc->GetViews().size();
    AnswerPicker("Cut 1");
    Choose(260);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(doc->GetViews().size(), views + 1);
    EXPECT_EQ(shownDesign, "Cut 1");
}
