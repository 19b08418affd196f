// A working session on the example where what the user made changes only when asked: a design remembered
// under a new name leaves the old one as it was remembered, Esc never takes away a drawn object, a tool
// given up leaves the run unchanged, and an Undo brings back all it hid.

#include "FirstRunFixture.h"
#include "ToolBarButtons.h"

#include "CALCSND/contour/ContourSetDrawing.h"
#include "CALCSND/contour/FContourTracker.h"
#include "CALCSND/contourfiles/ContourSetFile.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "SCRNENTY/FBarrierDesignScreenEntities.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/parallel/FParallelBarrierView.h"
#include "UI/parallel/FParallelDialogs.h"
#include "UI/views/FBarrierElevationView.h"
#include "UI/views/FQZDataBarrierDesign.h"
#include "cadkit/qz_entity.h"
#include "platform/gui/TDialog.h"
#include "platform/objdb/PtSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace {

std::string LabelOf(const FBDBarrierScreenEntity* segment) {
    const QZ_ENTITY* text = segment ? segment->HeightLabel() : nullptr;
    const char* v = text ? static_cast<QZ_TEXT_ENT*>(text->data)->value : nullptr;
    return v ? v : "";
}

} // namespace

class UnaskedChanges : public FirstRunTest {
protected:
    std::vector<FBarrierElevationView*> BarrierViews() {
        std::vector<FBarrierElevationView*> out;
        if (FVEPDocument* run = app->CurrentRun())
            for (TView* v : run->GetViews())
                if (auto* b = dynamic_cast<FBarrierElevationView*>(v))
                    out.push_back(b);
        return out;
    }
    // Barrier Analysis > Open, the design picked by name, its view painted; the newest barrier view.
    FBarrierElevationView* OpenDesign(const char* name) {
        const std::size_t before = BarrierViews().size();
        WithModal<TDialog>(227, [name](TDialog& dialog) {
            auto* list = dialog.ControlAs<QListWidget>(IDC_DESIGN_LIST);
            for (QListWidgetItem* item : list->findItems(name, Qt::MatchExactly))
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            QTest::mouseClick(dialog.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
        });
        const auto views = BarrierViews();
        if (views.size() != before + 1)
            return nullptr;
        FBarrierElevationView* view = views.back();
        QApplication::processEvents();
        view->UpdateWindow();
        QApplication::processEvents();
        return view;
    }
    // The design's wall segments in the order the drawing holds them, the barrier's own.
    static std::vector<FBDBarrierScreenEntity*> Segments(FBarrierElevationView& view) {
        std::vector<FBDBarrierScreenEntity*> out;
        for (FScreenEntity* e : *view.DesignDrawing()->Entities())
            if (auto* s = dynamic_cast<FBDBarrierScreenEntity*>(e))
                out.push_back(s);
        return out;
    }
    // A click on the middle of the segment, as the user picks it.
    void PickSegment(FBarrierElevationView& view, FBDBarrierScreenEntity* segment) {
        const QZ_PNT_3D a = segment->StartPoint(), b = segment->EndPoint();
        int16 x = 0, y = 0;
        ASSERT_TRUE(view.WorldToScreen(QZ_PNT_3D{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, x, y));
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(x, y));
        clock.Advance(300);
        ASSERT_EQ(view.SelectionList().size(), 1u);
        ASSERT_EQ(view.SelectionList().front(), segment);
    }
    std::vector<std::string> Labels(FBarrierElevationView& view) {
        std::vector<std::string> out;
        for (auto* s : Segments(view))
            out.push_back(LabelOf(s));
        return out;
    }
    // File > Save, File > Close and File > Open of the same run: what is on disk, read afresh.
    void SaveAndReopen() {
        const std::string folder = app->CurrentRun()->GetDocPath();
        Choose(24333);
        ASSERT_FALSE(app->CurrentRun()->IsDirty());
        Choose(24339);
        ASSERT_EQ(app->CurrentRun(), nullptr);
        files.Answer(folder + "/" + kRunDataFile);
        Choose(24332);
        QApplication::processEvents();
        ASSERT_NE(app->CurrentRun(), nullptr);
        PaintPlan(PlanOf(app->CurrentRun()));
    }

    // The noise wall picked, its east end Ctrl-dragged, then Edit > Undo.
    void DragTheWallsEndAndUndo(FPlanView* plan) {
        Activate(plan);
        Click(plan, Pixel(plan, 600.0f, 80.0f));
        const QPoint from = Pixel(plan, 1200.0f, 80.0f), to = from + QPoint(0, 30);
        const auto mouse = [plan](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(at), plan->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::ControlModifier);
            QApplication::sendEvent(plan, &e);
        };
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + QPoint(0, 15), Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        ASSERT_TRUE(Enabled(24321)) << "the drag is there to undo";
        Choose(24321);
    }
    // The view's window made the active one, as a click on its frame makes it.
    void Activate(QWidget* view) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(view->parentWidget()))
            app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        QApplication::processEvents();
    }
    // The active window closed as its close button closes it.
    void CloseActiveWindow() {
        QMdiSubWindow* child = app->Frame()->GetClientWindow()->activeSubWindow();
        ASSERT_NE(child, nullptr);
        child->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A tool-bar button clicked, once the bar has caught up with the enablers.
    void Press(int id) {
        QAction* a = ToolBarButton(*app, id);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(QTest::qWaitFor([a] { return a->isEnabled(); }, 2000)) << id;
        QToolButton* b = qobject_cast<QToolButton*>(app->ControlBar()->Bar()->widgetForAction(a));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QPoint Pixel(FPlanView* plan, float x, float y) {
        int16 px = 0, py = 0;
        EXPECT_TRUE(plan->WorldPointToScreen(MakeViewPoint(x, y), px, py));
        return {px, py};
    }
    // A click, then the double-click time waited out.
    void Click(FPlanView* plan, QPoint at) {
        QTest::mouseClick(plan, Qt::LeftButton, {}, at);
        clock.Advance(300);
    }
    // A tool's button, once the bar's idle refresh has run.
    bool ToolEnabled(int id) {
        QTest::qWait(250);
        QAction* a = ToolBarButton(*app, id);
        return a && a->isEnabled();
    }
    void Esc(FPlanView* plan) { QTest::keyClick(plan, Qt::Key_Escape); }
    int32 Count(const PtClassInfo& cls) { return PtAllSetBase(app->CurrentRun()->GetDatabase(), &cls).Count(); }
    bool Enabled(int id) {
        Actions().UpdateAll();
        QAction* a = Actions().Find(id);
        return a && a->isEnabled();
    }
    // The objects of the class whose names are not among before, with their point counts.
    template <class T> std::vector<int32> NewObjectPoints(const std::vector<std::string>& before) {
        std::vector<int32> out;
        PtAllSet<T> all(app->CurrentRun()->GetDatabase());
        for (int32 i = 0; i < all.Count(); ++i) {
            T* each = nullptr;
            EXPECT_EQ(all.Get(each, i, PtFromStart), PtOK);
            if (!each)
                break;
            if (std::find(before.begin(), before.end(), each->name.c_str()) == before.end())
                out.push_back(each->GetPointSet()->Count());
            all.PutBack(each);
        }
        return out;
    }
    template <class T> std::vector<std::string> Names() {
        std::vector<std::string> out;
        PtAllSet<T> all(app->CurrentRun()->GetDatabase());
        for (int32 i = 0; i < all.Count(); ++i) {
            T* each = nullptr;
            EXPECT_EQ(all.Get(each, i, PtFromStart), PtOK);
            if (!each)
                break;
            out.push_back(each->name.c_str());
            all.PutBack(each);
        }
        return out;
    }
};

// Perturb Up on segment 2 of "Wall Heights", then Remember As "Design A": the new design has the raised
// height, the old one the height it was remembered with, in the views and in the saved run.
TEST_F(UnaskedChanges, RememberAsLeavesTheOldDesignAsItWasRemembered) {
    ASSERT_NE(OpenExample(), nullptr);
    FBarrierElevationView* view = OpenDesign("Wall Heights");
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> remembered = Labels(*view);
    ASSERT_GE(remembered.size(), 2u);
    ASSERT_EQ(remembered[1], "4.27");
    ASSERT_NO_FATAL_FAILURE(PickSegment(*view, Segments(*view)[1]));
    Choose(248); // Perturb Up
    ASSERT_EQ(LabelOf(Segments(*view)[1]), "4.88");
    WithModal<TDialog>(229, [](TDialog& dialog) {
        dialog.ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText("Design A");
        QTest::mouseClick(dialog.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    ASSERT_EQ(view->GetDesign()->name, PtString("Design A"));
    view->UpdateWindow();
    std::vector<std::string> raised = remembered;
    raised[1] = "4.88";
    EXPECT_EQ(Labels(*view), raised);
    FBarrierElevationView* old = OpenDesign("Wall Heights");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(Labels(*old), remembered);

    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    for (const auto& [name, heights] : {std::pair{"Wall Heights", remembered}, std::pair{"Design A", raised}}) {
        FBarrierElevationView* shown = OpenDesign(name);
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_EQ(Labels(*shown), heights) << name;
    }
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}

// No at "Barrier Design Has Changed.  Do You Wish To Remember It?" leaves the design as remembered; Yes
// keeps the move.
TEST_F(UnaskedChanges, ClosingADesignWithNoLeavesItAsRemembered) {
    ASSERT_NE(OpenExample(), nullptr);
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        FBarrierElevationView* view = OpenDesign("Wall Heights");
        ASSERT_NE(view, nullptr);
        const std::vector<std::string> before = Labels(*view);
        ASSERT_NO_FATAL_FAILURE(PickSegment(*view, Segments(*view)[1]));
        Choose(248);
        std::vector<std::string> raised = Labels(*view);
        ASSERT_NE(raised, before);
        boxes.Answer(answer);
        ASSERT_TRUE(view->VnIsDirty());
        CloseActiveWindow();
        ASSERT_TRUE(BarrierViews().empty()) << boxes.Count();
        ASSERT_GE(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, "Barrier Design Has Changed.  Do You Wish To Remember It?");
        boxes.boxes.clear();
        FBarrierElevationView* again = OpenDesign("Wall Heights");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Labels(*again), answer == IDNO ? before : raised);
        CloseActiveWindow();
        ASSERT_TRUE(BarrierViews().empty());
    }
}

// An Undo of an edit in the plan between the Perturb Up and the No takes back the edit only: the design
// still goes back to the heights it was remembered with.
TEST_F(UnaskedChanges, AnUndoElsewhereLeavesTheDesignToGoBackToItsRememberedHeights) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    FBarrierElevationView* view = OpenDesign("Wall Heights");
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> remembered = Labels(*view);
    ASSERT_NO_FATAL_FAILURE(PickSegment(*view, Segments(*view)[1]));
    Choose(248);
    ASSERT_NE(Labels(*view), remembered);
    ASSERT_NO_FATAL_FAILURE(DragTheWallsEndAndUndo(plan));
    Activate(view);
    boxes.ClearRecord();
    boxes.Answer(IDNO);
    CloseActiveWindow();
    ASSERT_TRUE(BarrierViews().empty());
    FBarrierElevationView* again = OpenDesign("Wall Heights");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Labels(*again), remembered);
}

// A roadway of three clicks, Esc, a click, Esc, Esc: each Esc takes a step back while one is left, then the
// roadway, long enough to exist, ends as the right button ends it and stays in the run with its points.
TEST_F(UnaskedChanges, EscNeverDeletesAnObjectThatHasThePointsItNeeds) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    const std::vector<std::string> before = Names<FRoadway>();
    Press(181);
    for (float x : {200.0f, 400.0f, 600.0f})
        Click(plan, Pixel(plan, x, -250.0f));
    Esc(plan);
    Click(plan, Pixel(plan, 800.0f, -250.0f));
    Esc(plan);
    ASSERT_EQ(plan->InputState(), kInputBand);
    Esc(plan);
    EXPECT_EQ(plan->InputState(), kInputIdle) << "the further Esc ends the roadway";
    EXPECT_EQ(NewObjectPoints<FRoadway>(before), std::vector<int32>{2});
    EXPECT_TRUE(Enabled(24333)) << "the new roadway is to be saved";

    // One point of a barrier is no barrier: Esc takes it back and gives the barrier up.
    const int32 barriers = Count(FBarrier::classInfo);
    Press(179);
    Click(plan, Pixel(plan, 200.0f, -200.0f));
    Esc(plan);
    Esc(plan);
    EXPECT_EQ(plan->InputState(), kInputIdle);
    EXPECT_EQ(Count(FBarrier::classInfo), barriers);
}

// The barrier tool on an unchanged run, one click, Esc, Esc: nothing was made, so Save stays greyed, Close
// asks nothing, and the next barrier gets the name this one would have had.
TEST_F(UnaskedChanges, AToolGivenUpLeavesTheRunUnchanged) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    ASSERT_FALSE(Enabled(24333)) << "the example opens unchanged";
    const std::vector<std::string> before = Names<FBarrier>();
    Press(179);
    Click(plan, Pixel(plan, 300.0f, -200.0f));
    ASSERT_EQ(Count(FBarrier::classInfo), int32(before.size() + 1));
    Esc(plan);
    Esc(plan);
    ASSERT_EQ(plan->InputState(), kInputIdle);
    EXPECT_EQ(Names<FBarrier>(), before);
    EXPECT_FALSE(Enabled(24333)) << "Save stays greyed";

    // The next barrier made is named as the given-up one was.
    Press(179);
    Click(plan, Pixel(plan, 300.0f, -200.0f));
    const std::vector<std::string> first = Names<FBarrier>();
    Esc(plan);
    Esc(plan);
    Press(179);
    Click(plan, Pixel(plan, 300.0f, -200.0f));
    EXPECT_EQ(Names<FBarrier>(), first) << "no name was used up";
    Esc(plan);
    Esc(plan);

    boxes.ClearRecord();
    Choose(24339);
    EXPECT_EQ(boxes.Count(), 0u) << "Close asked: " << (boxes.Count() ? boxes.Last().text : "");
    EXPECT_EQ(app->CurrentRun(), nullptr);
}

// A contour set shown hides the receivers and greys their tool; an Undo of a Ctrl-drag rebuilds the
// drawing without the lines, and the receivers and their tool come back with it.
TEST_F(UnaskedChanges, AnUndoThatTakesTheContourLinesAwayBringsTheReceiversBack) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    const auto receiversShown = [plan] { return plan->ShownFilter().ShowReceivers() != 0; };
    ASSERT_TRUE(receiversShown());
    ASSERT_TRUE(ToolEnabled(180));

    // Contours > Load Contour Set: two lines across the site.
    ContourSetEntity line;
    line.type = ContourSetPolyline;
    line.layer = "Contr DXF";
    std::vector<ContourSetEntity> lines;
    for (double y : {-150.0, 250.0}) {
        line.vertices = {{-1000.0, y, 0.0}, {1000.0, y, 0.0}};
        lines.push_back(line);
    }
    const std::string set = runs / "lines.slc";
    ASSERT_TRUE(WriteContourSetDXF(&lines, "Contr DXF", set));
    files.Answer(set);
    Choose(232);
    PaintPlan(plan);
    QZ_DATA_AREA* drawing = dynamic_cast<FQZData*>(app->CurrentRun()->GetDrawingData())->DataArea();
    ASSERT_EQ(ContourSetEntitiesOf(drawing, "Contr DXF").size(), 2u);
    ASSERT_FALSE(receiversShown());
    ASSERT_FALSE(ToolEnabled(180)) << "the receiver tool is greyed while the lines hide the receivers";

    ASSERT_NO_FATAL_FAILURE(DragTheWallsEndAndUndo(plan));
    PaintPlan(plan);
    drawing = dynamic_cast<FQZData*>(app->CurrentRun()->GetDrawingData())->DataArea();
    ASSERT_TRUE(ContourSetEntitiesOf(drawing, "Contr DXF").empty()) << "the Undo took the lines away";
    EXPECT_TRUE(receiversShown()) << "the receivers show again";
    EXPECT_TRUE(ToolEnabled(180)) << "and their tool is there";
}

// A creation tool's press and release more than a click apart, straight across or straight down, is a drag
// and enters no point; a hand's jitter of 3 pixels is still a click.
TEST_F(UnaskedChanges, AStraightDragEntersNoPointAndAJitterIsAClick) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    Press(181);
    const QPoint from = Pixel(plan, 300.0f, -250.0f);
    for (const QPoint by : {QPoint(40, 0), QPoint(0, 40), QPoint(-40, 0), QPoint(0, -40)}) {
        SCOPED_TRACE(std::to_string(by.x()) + "," + std::to_string(by.y()));
        QTest::mousePress(plan, Qt::LeftButton, {}, from);
        QTest::mouseMove(plan, from + by / 2);
        QTest::mouseRelease(plan, Qt::LeftButton, {}, from + by);
        clock.Advance(300);
        EXPECT_EQ(plan->PointsEntered(), 0);
    }
    QTest::mousePress(plan, Qt::LeftButton, {}, from);
    QTest::mouseRelease(plan, Qt::LeftButton, {}, from + QPoint(3, -3));
    clock.Advance(300);
    EXPECT_EQ(plan->PointsEntered(), 1) << "the jitter entered its point";
    Esc(plan);
    Esc(plan);
}

// File > Save while a roadway of the calculated example is half entered: the levels its points changed are
// discarded with the save (the results state goes to 0) and the run is saved.
TEST_F(UnaskedChanges, SaveWithAnObjectHalfEnteredDiscardsTheLevelsItChanged) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    FVEPDocument* run = app->CurrentRun();
    Choose(137);
    ASSERT_EQ(boxes.Count(), 0u) << ReportsShown();
    Activate(plan); // Calculate showed its table
    const auto state = [run] {
        FPreferences* p = run->GetPreferences();
        const int16 s = p->resultsState;
        p->Release();
        return s;
    };
    ASSERT_NE(state(), 0);
    Press(181);
    Click(plan, Pixel(plan, 200.0f, -250.0f));
    Click(plan, Pixel(plan, 600.0f, -250.0f));
    ASSERT_EQ(plan->InputState(), kInputBand) << "the roadway is still taking points";
    ASSERT_NE(state(), 0) << "no question between the clicks";
    Choose(24333);
    EXPECT_EQ(state(), 0) << "the saved run keeps no levels the roadway changed";
    EXPECT_FALSE(run->IsDirty());
    Esc(plan);
    Esc(plan);
}

// On a run whose descriptor is Ldn, a section line across both carriageways, which carry no Ldn traffic: the
// design takes both roadways and says which carry no traffic and where to enter it; closing the design's
// view with No closes its Roadways dialog with it.
TEST_F(UnaskedChanges, AParallelDesignSaysWhichRoadwaysCarryNoTrafficAndClosesItsDialogs) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    FVEPDocument* run = app->CurrentRun();
    WithModal<TDialog>(150, [](TDialog& d) {
        auto* descriptor = d.ControlAs<QComboBox>(IDC_TRAFFIC_ENTRY);
        descriptor->setCurrentIndex(descriptor->findText("Ldn"));
        QTest::mouseClick(d.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    boxes.ClearRecord();
    Choose(261); // Parallel Barriers > New
    const QPoint first = Pixel(plan, 900.0f, -300.0f), second = Pixel(plan, 900.0f, 300.0f);
    Click(plan, first);
    QTest::mouseMove(plan, second);
    Click(plan, second);
    QApplication::processEvents();
    ASSERT_EQ(run->EMDesigns()->Count(), 1);
    FParallelBarrierView* view = nullptr;
    for (TView* v : run->GetViews())
        if (auto* p = dynamic_cast<FParallelBarrierView*>(v))
            view = p;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetDesign(), nullptr);
    EXPECT_EQ(view->GetDesign()->sources.Count(), 2) << "both carriageways are in the design";
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Parallel Barrier Design");
    EXPECT_EQ(boxes.Last().text,
              "Parallel barrier design \"PB Design1\" takes roadways that carry no Ldn traffic where the "
              "section line crosses them:\nEASTBOUND LANES\nWESTBOUND LANES\nEnter their traffic in Parallel "
              "Barriers > Roadways, or choose another Traffic Entry Type in Setup > General.");

    Choose(CM_PB_ROADWAYS); // Parallel Barriers > Roadways
    const auto roadwayDialogs = [run] {
        int n = 0;
        for (TView* v : run->GetViews())
            n += dynamic_cast<FParallelSourceDialog*>(v) != nullptr;
        return n;
    };
    ASSERT_EQ(roadwayDialogs(), 1);
    Activate(view);
    boxes.ClearRecord();
    boxes.Answer(IDNO);
    CloseActiveWindow();
    ASSERT_GE(boxes.Count(), 1u) << "the changed design asks";
    EXPECT_EQ(roadwayDialogs(), 0) << "the Roadways dialog went with its design";
}
