#pragma once
// The program's application object on a temporary installation with the real views, a plan-like view of
// the tests' own under the plan view's template (the plan view comes later), and a small site.

#include "ModalWatchdog.h"
#include "TempDir.h"
#include "cadkitdraw/DrawFixture.h"

#include "CALCSND/geometry/FRunTime.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FVEPStatusBar.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/shell/newproApp.h"
#include "UI/views/FListView.h"
#include "UI/views/FObjectView.h"
#include "UI/views/FPerspectiveView.h"
#include "UI/views/FProgramViews.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/docview/TDocManager.h"
#include "platform/gui/Help.h"
#include "platform/gui/Timers.h"
#include "platform/objdb/PtCodes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

inline QApplication& ViewsTestApp() {
    static int argc = 1;
    static char name[] = "test_views";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    WatchModalWindows();
    return *app;
}

// A plan projection of the run's drawing: looks straight down, shows every input object.
class TestPlanView : public FObjectView {
public:
    explicit TestPlanView(FVEPDocument& doc) : FObjectView(doc, nullptr, 0, 0, 1, 100000.0) {
        shownFilter.SetAllObjects(1);
        offeredFilter.CopyFrom(shownFilter);
        offeredFilter.SetShowContours(1);
        Attach();
    }
    ~TestPlanView() override { SetDrawingData(nullptr); }
    const char* GetViewName() override { return "Plan View"; }
    int GetHelpContext() override { return 60; }
    bool VnRevert(bool clear) override {
        FObjectView::VnRevert(clear);
        selectionList.clear();
        Attach();
        return true;
    }

private:
    void Attach() {
        SetDrawingData(nullptr);
        FVEPDocument* doc = GetVEPDocument();
        parasite = std::make_unique<FQZDataParasite>(this, dynamic_cast<FQZData*>(doc->GetDrawingData()));
        SetDrawingData(parasite.get());
    }
    std::unique_ptr<FQZDataParasite> parasite;
};

struct SitePoint {
    float x, y;
};

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ViewsTestApp();
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        ASSERT_EQ(RegisterCalcGeometryClasses(), PtOK);
        InstallDrawingDataFactory();
        const std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        WritePrivateProfileString("Diagnostics", "skipInputCheck", "1", "qar.ini");
        // The tests' own plan view stands in for the program's, on the drawing of the whole site.
        InstallProgramViews();
        InstallProgramViewClasses({{"Plan View", ViewClassOf<TestPlanView>()}});
        app = std::make_unique<newproApp>(false);
        app->Start();
    }
    void TearDown() override {
        app.reset();
        FVEPDocument::SetDrawingDataFactory(nullptr);
    }

    TCommandActions& Actions() { return app->Frame()->Actions(); }
    QMdiArea* Client() { return app->Frame()->GetClientWindow(); }

    // Gives a command through its action, as its menu item would.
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

    // File > New with the site below; the run's first view is closed, so tests open the views they need
    // on the drawing of the whole site.
    FVEPDocument* NewSite() {
        files.Answer(runs / "site");
        Choose(24331);
        FVEPDocument* doc = app->CurrentRun();
        if (!doc)
            return nullptr;
        AddSite(*doc);
        doc->RebuildDrawingData();
        for (TView* view : std::vector<TView*>(doc->GetViews()))
            delete view;
        Flush();
        return doc;
    }

    template <class T>
    void Add(FVEPDocument& doc, T* object, const char* name, std::vector<SitePoint> points) {
        PtBase* db = doc.GetDatabase();
        FPreferences* p = doc.GetPreferences();
        object->SetName(name);
        for (const SitePoint& at : points) {
            FPoint* point = object->CreatePoint(p, nullptr);
            point->x.value = at.x;
            point->y.value = at.y;
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            object->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(object->AssignToDatabase(db), PtOK);
        ASSERT_EQ(object->Store(3), PtOK);
        object->Release();
        p->Release();
    }

    // A roadway along y = 0, a wall along y = 60 and two receivers beyond it, 400 x 100 ft.
    void AddSite(FVEPDocument& doc) {
        FPreferences* p = doc.GetPreferences();
        Add(doc, p->NewRoadway(), "Main St", {{0, 0}, {400, 0}});
        Add(doc, p->NewBarrier(), "Wall", {{40, 60}, {360, 60}});
        Add(doc, p->NewReceiver(), "R0", {{100, 100}});
        Add(doc, p->NewReceiver(), "R1", {{300, 100}});
        p->Release();
    }

    // A new view of a template on the run, in the MDI child the program opens for it, painted once.
    template <class V> V* Open(FVEPDocument& doc, const char* description) {
        TView* view = doc.GetDocManager().CreateView(doc, FindRunTemplate(doc, description));
        auto* v = dynamic_cast<V*>(view);
        if (!v)
            return nullptr;
        Paint(*v);
        return v;
    }
    // The view at the size the program gave its window, painted once.
    static void Paint(QWidget& view) {
        QApplication::processEvents();
        if (auto* w = dynamic_cast<TWindow*>(&view))
            w->UpdateWindow();
    }

    // Runs what is queued, closed windows' deletion included.
    static void Flush() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A click at the client pixel of a world point, delivered once the double-click time has passed.
    void ClickAt(FObjectView& view, float x, float y, Qt::KeyboardModifiers keys = {}) {
        int16 sx = 0, sy = 0;
        ASSERT_TRUE(view.WorldPointToScreen(MakeViewPoint(x, y), sx, sy));
        QTest::mouseClick(&view, Qt::LeftButton, keys, QPoint(sx, sy));
        clock.Advance(300);
    }

    ScopedIniDir ini;
    TempDir runs;
    KitCopy kit;
    ScopedKitDir kitDir{kit.path()};
    ScriptedMessageBox boxes;
    ScriptedWaitCursor cursors;
    ScriptedFileDialog files;
    ScriptedGauges gauges;
    RecordingHelpService help;
    ManualTimerService clock;
    std::unique_ptr<newproApp> app;
};
