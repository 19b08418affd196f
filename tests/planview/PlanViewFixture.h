#pragma once
// The program's main window on a temporary installation with the real views: runs are made with File New
// through the command router and open in their plan view, which the tests drive with mouse events and
// scripted tablet packets.

#include "ModalWatchdog.h"
#include "TempDir.h"
#include "ToolBarButtons.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/shell/newproApp.h"
#include "UI/views/FPlanAnalysisViews.h"
#include "UI/views/FPlanView.h"
#include "UI/views/FProgramViews.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/docview/TDocManager.h"
#include "platform/gui/Help.h"
#include "platform/gui/Timers.h"
#include "platform/tablet/Tablet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

inline QApplication& PlanTestApp() {
    static int argc = 1;
    static char name[] = "test_planview";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    WatchModalWindows();
    return *app;
}

struct XY {
    float x, y;
};

// The process-wide view classes and plan-view hooks a test installs are put back as they were after it.
class ScopedViewClasses {
public:
    ScopedViewClasses() : classes(ProgramViewClasses()), hooks(PlanAnalysisViews()) {}
    ~ScopedViewClasses() {
        ReplaceProgramViewClasses(classes);
        PlanAnalysisViews() = hooks;
    }
    ScopedViewClasses(const ScopedViewClasses&) = delete;
    ScopedViewClasses& operator=(const ScopedViewClasses&) = delete;

private:
    FViewClasses classes;
    FPlanAnalysisViews hooks;
};

class PlanViewTest : public ::testing::Test {
protected:
    // First, so that it is made before SetUp installs anything and goes after TearDown.
    ScopedViewClasses installed;

    void SetUp() override {
        PlanTestApp();
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        const std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        WritePrivateProfileString("Diagnostics", "skipInputCheck", "1", "qar.ini");
        InstallDrawingDataFactory();
        InstallProgramViews();
        FDigitizerWindow::ResetOpenFailure();
        StartApp();
    }
    void TearDown() override { app.reset(); }

    void StartApp() {
        app = std::make_unique<newproApp>(false);
        app->Start();
    }

    TCommandActions& Actions() { return app->Frame()->Actions(); }
    // A command through its menu item, as a click would give it.
    void Choose(int id) {
        QAction* a = Actions().Find(id);
        ASSERT_NE(a, nullptr) << id;
        Actions().UpdateAll();
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }
    bool Enabled(int id) {
        Actions().Update(id);
        QAction* a = Actions().Find(id);
        return a && a->isEnabled();
    }
    QAction* Button(int id) { return ToolBarButton(*app, id); }
    // A tool-bar button clicked: it toggles and sends its command.
    void Press(int id) {
        QAction* a = Button(id);
        ASSERT_NE(a, nullptr) << id;
        // The bar follows the enablers on an idle timer; a click comes after it has caught up.
        a->setEnabled(app->Frame()->Router().QueryEnable(id).enabled);
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }

    // File New with the run folder answered; the run's plan view, painted once.
    FPlanView* NewRun(const std::string& name) {
        files.Answer(runs / name);
        Choose(24331);
        doc = app->CurrentRun();
        if (!doc)
            return nullptr;
        return ShownPlan();
    }
    FPlanView* ShownPlan() {
        plan = nullptr;
        for (TView* v : doc->GetViews())
            if (auto* p = dynamic_cast<FPlanView*>(v))
                plan = p;
        if (plan) {
            // A child of a known size, so pixels map to the world the same way on every run.
            app->Frame()->show();
            if (auto* child = qobject_cast<QMdiSubWindow*>(plan->parentWidget())) {
                child->showNormal();
                child->resize(660, 520);
            }
            QApplication::processEvents();
            plan->UpdateWindow();
        }
        return plan;
    }

    // Mouse messages as the window system gives them.
    void Mouse(QEvent::Type type, TPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        if (type == QEvent::MouseMove)
            held = heldButtons;
        const QPointF local(at.x, at.y);
        QMouseEvent e(type, local, plan->mapToGlobal(local), button, held, mods);
        if (type == QEvent::MouseButtonPress)
            heldButtons = button;
        if (type == QEvent::MouseButtonRelease)
            heldButtons = Qt::NoButton;
        QApplication::sendEvent(plan, &e);
    }
    void Click(TPoint at, Qt::KeyboardModifiers mods = {}) {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, mods);
    }
    void RightClick(TPoint at) {
        Mouse(QEvent::MouseButtonPress, at, Qt::RightButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton);
    }
    void Move(TPoint at, Qt::KeyboardModifiers mods = {}) {
        Mouse(QEvent::MouseMove, at, Qt::NoButton, mods);
    }
    // A click that selects: the program waits out its double-click time first.
    void Select(TPoint at) {
        Click(at);
        clock.Advance(300);
    }

    TPoint Pixel(XY world) {
        int16 x = 0, y = 0;
        EXPECT_TRUE(plan->WorldPointToScreen(MakeViewPoint(world.x, world.y), x, y));
        return {x, y};
    }
    XY World(TPoint pixel) {
        FPoint p;
        EXPECT_TRUE(plan->ScreenToWorld(int16(pixel.x), int16(pixel.y), p));
        return {p.x.value, p.y.value};
    }

    // The points of the run's objects of one all-set, object by object.
    std::vector<std::vector<XY>> Points(PtAllSetBase* set) {
        std::vector<std::vector<XY>> out;
        for (int32 i = 0; i < set->Count(); ++i) {
            PtObject* o = nullptr;
            EXPECT_EQ(set->GetObject(o, i, PtFromStart), PtOK);
            auto* polyline = dynamic_cast<FPolylineObject*>(o);
            std::vector<XY> points;
            FPointOnDemandLSet* ps = polyline->GetPointSet();
            for (int32 k = 0; k < ps->Count(); ++k) {
                FPoint* p = nullptr;
                EXPECT_EQ(ps->Get(p, k, PtFromStart), PtOK);
                points.push_back({p->x.value, p->y.value});
                ps->PutBack(p);
            }
            out.push_back(points);
            set->PutBack(o);
        }
        return out;
    }

    // A new object from the run's factory.
    template <class T> T* Make(T* (FPreferences::*factory)(const T*)) {
        FPreferences* p = doc->GetPreferences();
        T* object = (p->*factory)(nullptr);
        p->Release();
        return object;
    }

    // A stored object with points at the world positions, shown in the plan as the run's others are.
    template <class T> void AddStored(T* object, std::vector<XY> at) {
        PtBase* db = doc->GetDatabase();
        FPreferences* p = doc->GetPreferences();
        for (XY w : at) {
            FPoint* point = object->CreatePoint(p, nullptr);
            point->x.value = w.x;
            point->y.value = w.y;
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            object->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(object->AssignToDatabase(db), PtOK);
        ASSERT_EQ(object->Store(3), PtOK);
        if (auto* data = dynamic_cast<FQZData*>(doc->GetDrawingData()))
            data->UpdateObject(object, QZ_ADD, true, false);
        object->Release();
        p->Release();
        plan->Invalidate(true);
        plan->UpdateWindow();
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes)
            out.push_back(b.text);
        return out;
    }

    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedWaitCursor cursors;
    ScriptedFileDialog files;
    ScriptedGauges gauges;
    RecordingHelpService help;
    ManualTimerService clock;
    ScriptedTabletSource tablet;
    std::unique_ptr<newproApp> app;
    FVEPDocument* doc = nullptr;
    FPlanView* plan = nullptr;
    Qt::MouseButtons heldButtons = Qt::NoButton;
};
