// A working session on the example where edits and results must keep what they are: an Undo leaves the
// edits made before it to be saved, and levels never stay under settings they were not calculated with.

#include "FirstRunFixture.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "SCRNENTY/FScreenEntity.h"
#include "TABLES/results/FSoundResultsByReceiverTable.h"
#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/input/FRoadwayDialog.h"
#include "UI/shell/FStartRuns.h"
#include "platform/gui/TDialog.h"
#include "platform/sheet/TSpreadSheet.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

constexpr int kPointZColumn = 5; // the roadway dialog's "Z (pavement)"

FPoint* PointOf(FPolylineObject& object, int32 k) {
    FPoint* point = nullptr;
    EXPECT_EQ(object.GetPointSet()->Get(point, k, PtFromStart), PtOK);
    object.GetPointSet()->PutBack(point);
    return point;
}

} // namespace

class KeptEdits : public FirstRunTest {
protected:
    // The plan's window made the active one, as a click on its frame makes it.
    void Activate(FPlanView* plan) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(plan->parentWidget()))
            app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        QApplication::processEvents();
    }
    QPoint Pixel(FPlanView* plan, float x, float y) {
        int16 px = 0, py = 0;
        EXPECT_TRUE(plan->WorldPointToScreen(MakeViewPoint(x, y), px, py));
        return {px, py};
    }
    void Mouse(FPlanView* plan, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), plan->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::ControlModifier);
        QApplication::sendEvent(plan, &e);
    }
    // A click on the plan at a world point, then the double-click time waited out.
    void ClickAt(FPlanView* plan, float x, float y) {
        QTest::mouseClick(plan, Qt::LeftButton, {}, Pixel(plan, x, y));
        clock.Advance(300);
    }
    std::string SelectedName(FPlanView* plan) {
        if (plan->SelectionList().size() != 1)
            return "<" + std::to_string(plan->SelectionList().size()) + " selected>";
        FPolylineObjectOnDemand* ref = plan->SelectionList().front()->ObjectRef();
        FPolylineObject* object = nullptr;
        if (!ref || ref->LoadTarget(object) != PtOK || !object)
            return "<unreadable>";
        PtString name;
        object->GetName(&name);
        ref->UnloadTarget();
        return name.c_str();
    }
    template <class D> D* Dialog() {
        for (TView* v : app->CurrentRun()->GetViews())
            if (auto* d = dynamic_cast<D*>(v))
                return d;
        return nullptr;
    }
    bool BoxShown(const std::string& text) const {
        for (const auto& b : boxes.boxes)
            if (b.text == text)
                return true;
        return false;
    }
};

// Edit > Undo takes back the last graphical edit only: the roadway point applied before it is still to be
// saved, Close asks, and Yes stores it.
TEST_F(KeptEdits, AnUndoLeavesTheEarlierEditsToSaveAndCloseAsksForThem) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    FVEPDocument* run = app->CurrentRun();
    const std::string folder = run->GetDocPath();

    // The westbound roadway selected, Input > Roadways, W2's Z set to 6, Apply.
    ClickAt(plan, 1000.0f, 30.0f);
    ASSERT_EQ(SelectedName(plan), "WESTBOUND LANES");
    Choose(65);
    auto* roads = Dialog<FRoadwayDialog>();
    ASSERT_NE(roads, nullptr);
    PtString shown;
    roads->GetCurrentObject()->GetName(&shown);
    ASSERT_STREQ(shown.c_str(), "WESTBOUND LANES");
    ASSERT_EQ(roads->Sheet()->GetCellText(1, 2), "W2");
    TSpreadSheet& sheet = *roads->Sheet();
    sheet.model()->setData(sheet.model()->index(1, kPointZColumn - 1), "6", Qt::EditRole);
    ASSERT_TRUE(roads->IsDirty());
    QTest::mouseClick(roads->ControlAs<QPushButton>(IDC_APPLY), Qt::LeftButton);
    Actions().UpdateAll();
    ASSERT_TRUE(Actions().Find(24333)->isEnabled()) << "Save";

    // The wall's east end Ctrl+dragged, then Edit > Undo.
    Activate(plan);
    ClickAt(plan, 600.0f, 80.0f);
    ASSERT_EQ(SelectedName(plan), "NOISE WALL");
    const QPoint from = Pixel(plan, 1200.0f, 80.0f), to = from + QPoint(0, 30);
    Mouse(plan, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(plan, QEvent::MouseMove, from + QPoint(0, 15), Qt::LeftButton);
    Mouse(plan, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(plan, QEvent::MouseButtonRelease, to, Qt::NoButton);
    FBarrier* wall = run->FindBarrierByName("NOISE WALL");
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(PointOf(*wall, 2)->y.value, 80.0f) << "the drag moved the east end";
    Choose(24321);
    EXPECT_EQ(PointOf(*wall, 2)->y.value, 80.0f) << "Undo put it back";
    wall->Release();

    Actions().UpdateAll();
    EXPECT_TRUE(Actions().Find(24333)->isEnabled())
        << "Save stays: the run still differs from what is stored";
    boxes.ClearRecord();
    Choose(24339);
    ASSERT_EQ(boxes.Count(), 1u) << "Close asks";
    EXPECT_EQ(boxes.Last().text, "The run has been changed.\n\nDo you want to save the changes?");
    EXPECT_EQ(app->CurrentRun(), nullptr);

    files.Answer((fs::path(folder) / kRunDataFile).string());
    Choose(24332);
    run = app->CurrentRun();
    ASSERT_NE(run, nullptr);
    FRoadway* road = run->FindRoadwayByName("WESTBOUND LANES");
    ASSERT_NE(road, nullptr);
    EXPECT_NEAR(PointOf(*road, 1)->z.GetInUnits(1), 6.0, 1e-4) << "Yes stored W2's Z of 6 m";
    road->Release();
    wall = run->FindBarrierByName("NOISE WALL");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(PointOf(*wall, 2)->y.value, 80.0f) << "the undone drag was not stored";
    wall->Release();
}

// Undo takes the edit back and leaves the plan showing what the user had zoomed to.
TEST_F(KeptEdits, AnUndoKeepsThePlansZoom) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    FVEPDocument* run = app->CurrentRun();
    Choose(55); // View > Zoom Out
    PaintPlan(plan);
    const QPoint wallEnd = Pixel(plan, 1200.0f, 80.0f), origin = Pixel(plan, 0.0f, 0.0f);
    ClickAt(plan, 600.0f, 80.0f);
    ASSERT_EQ(SelectedName(plan), "NOISE WALL");
    const QPoint to = wallEnd + QPoint(0, 20);
    Mouse(plan, QEvent::MouseButtonPress, wallEnd, Qt::LeftButton);
    Mouse(plan, QEvent::MouseMove, wallEnd + QPoint(0, 10), Qt::LeftButton);
    Mouse(plan, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(plan, QEvent::MouseButtonRelease, to, Qt::NoButton);
    FBarrier* wall = run->FindBarrierByName("NOISE WALL");
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(PointOf(*wall, 2)->y.value, 80.0f) << "the drag moved the east end";
    wall->Release();

    Choose(24321);
    PaintPlan(plan);
    EXPECT_EQ(Pixel(plan, 1200.0f, 80.0f), wallEnd)
        << "the plan shows the same part of the site at the same scale";
    EXPECT_EQ(Pixel(plan, 0.0f, 0.0f), origin);
}

// Levels stand for the noise descriptor they were calculated for: choosing Ldn in Setup > General asks, then
// discards them, no table shows them under Ldn, and a run without Ldn traffic is refused
// by the input check, which says what to enter.
TEST_F(KeptEdits, ANewDescriptorDiscardsTheLevelsAndOneWithoutTrafficIsRefused) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    FVEPDocument* run = app->CurrentRun();
    Choose(137);
    ASSERT_EQ(boxes.Count(), 0u) << ReportsShown();
    Choose(131);
    auto* table = Dialog<FSoundResultsByReceiverTable>();
    ASSERT_NE(table, nullptr);
    const auto rowOf = [&](const char* receiver) {
        for (int row = 1; row <= table->Sheet().GetMaxRows(); ++row)
            if (table->Sheet().GetCellText(1, row) == std::string(" ") + receiver)
                return row;
        return 0;
    };
    ASSERT_GT(rowOf("R01"), 0) << "the levels are listed";

    boxes.ClearRecord();
    WithModal<TDialog>(150, [](TDialog& d) {
        auto* descriptor = d.ControlAs<QComboBox>(IDC_TRAFFIC_ENTRY);
        ASSERT_NE(descriptor, nullptr);
        descriptor->setCurrentIndex(descriptor->findText("Ldn"));
        QTest::mouseClick(d.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    EXPECT_TRUE(BoxShown("You have changed the Traffic Entry Type (the noise descriptor), which the sound "
                         "level results were calculated with: the results will no longer be valid.\nChoose "
                         "Calculate > Sound Levels to calculate them again.\n\nOK keeps the new settings and "
                         "sets the results aside; Cancel goes back to the dialog with nothing stored."));
    FPreferences* p = run->GetPreferences();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->trafficEntryType, 2);
    EXPECT_EQ(p->resultsState, 0) << "the levels are no longer valid";
    p->Release();
    EXPECT_EQ(rowOf("R01"), 0) << "no level is shown under Ldn";

    // Calculate asks nothing about valid results; its input check refuses the run and says what to enter.
    boxes.ClearRecord();
    Choose(137);
    EXPECT_FALSE(BoxShown("Current results are valid.\nDiscard and recalculate?"));
    const std::string reports = ReportsShown();
    EXPECT_NE(
        reports.find("\nNo traffic for the noise descriptor: no roadway carries Ldn traffic. Enter an ADT "
                     "(veh/24hrs) and, for at least one vehicle type, a % Day or % Night and a Speed for a "
                     "roadway segment, or choose another Traffic Entry Type in Setup > General.\n"),
        std::string::npos)
        << reports;
    EXPECT_NE(reports.find("Found 1 error in input data"), std::string::npos) << reports;
    p = run->GetPreferences();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->resultsState != 1 && p->resultsState != 2)
        << p->resultsState << ": nothing was calculated";
    p->Release();
    EXPECT_EQ(rowOf("R01"), 0);
}

// Setup > General opened and left with OK, nothing changed: the run is as it was, its levels valid, and Close
// asks nothing.
TEST_F(KeptEdits, SetupGeneralWithNothingChangedLeavesTheRunUnchanged) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    FVEPDocument* run = app->CurrentRun();
    Choose(137);
    ASSERT_EQ(boxes.Count(), 0u) << ReportsShown();
    ASSERT_FALSE(run->IsDirty()) << "the calculation stored its levels";
    boxes.ClearRecord();
    WithModal<TDialog>(150,
                       [](TDialog& d) { QTest::mouseClick(d.ControlAs<QPushButton>(IDOK), Qt::LeftButton); });
    EXPECT_FALSE(run->IsDirty());
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
    FPreferences* p = run->GetPreferences();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->resultsState, 0) << "the levels stay valid";
    p->Release();
    Choose(24339);
    EXPECT_EQ(boxes.Count(), 0u) << "Close asks nothing: " << ReportsShown();
    EXPECT_EQ(app->GetDocManager()->GetCurrentDoc(), nullptr);
}
