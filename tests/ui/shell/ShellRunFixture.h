/*
 * Runs the shell for a test from start to end: SetUp writes a dictionary and settings, builds the
 * application, registers test views and table openers and starts it, and TearDown destroys it.
 * Tests get a run from NewRun, which queues an answer for the file dialog and then gives the New
 * command, and go on through Choose and Enabled, which work on the menu's actions. NamedTestView
 * supplies the windows those commands open, told apart by template name. The scripted services are
 * members, so they are in place before the application is built.
 */
#pragma once
// The program's application object on a temporary installation, with small views of the tests' own
// registered under the template descriptions of the real ones, so that runs open in the shell.

#include "ModalWatchdog.h"
#include "TempDir.h"

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/shell/newproApp.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/docview/TDocManager.h"
#include "platform/gui/Help.h"
#include "platform/gui/Timers.h"
#include "platform/objdb/PtCodes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

#include <cstring>
#include <string>

// QApplication keeps referring to argc and argv for its whole life, so they are static and outlive
// this call. WatchModalWindows runs on every call, also when an application already exists.
inline QApplication& ShellTestApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // One application per process, whichever test makes it first.
    static QApplication* app = qApp ? qApp : new QApplication(argc, argv);
    WatchModalWindows();
    return *app;
}

// A view with a window of its own, named after its template; it answers the view-name query and accepts
// commit and revert like the run's real views.
class NamedTestView : public TView {
public:
    // Keeps the name pointer and makes no copy, so the characters must outlive the view. The
    // window starts without a parent; Child finds it again once the shell has put it in an MDI
    // child.
    NamedTestView(FVEPDocument& doc, const char* name) : TView(doc), name(name), window(new QWidget) {
        window->setObjectName(name);
        auto* layout = new QVBoxLayout(window);
        auto* label = new QLabel(QString::fromUtf8(name), window);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        window->setWindowTitle(QString::fromUtf8(name));
        window->setMinimumSize(480, 300);
    }
    // window is a QPointer and reads null once Qt has destroyed the widget, so nothing is deleted
    // twice. Deleting the MDI child destroys the window as its Qt child; a window that sits in
    // none is deleted by itself.
    ~NamedTestView() override {
        // The window goes with its MDI child frame.
        if (!window)
            return;
        if (auto* child = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            delete child;
        else
            delete window.data();
    }
    const char* GetViewName() override { return name; }
    void* GetWindow() override { return window.data(); }
    bool SetDocTitle(const char* docname, int) override {
        if (window)
            window->setWindowTitle(QString("%1 : %2").arg(name, docname));
        return true;
    }
    // For vnIsViewNamed the item is a pointer to the name asked for, compared by its characters
    // and not by address. Codes other than this one, commit and revert get false.
    bool HandleNotification(int code, std::intptr_t item) override {
        if (code == vnIsViewNamed)
            return std::strcmp(reinterpret_cast<const char*>(item), name) == 0;
        return code == vnCommit || code == vnRevert;
    }
    QWidget* Window() const { return window.data(); }
    QMdiSubWindow* Child() const {
        return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    }

private:
    const char* name;
    QPointer<QWidget> window;
};

// Makes each name a class of its own whose constructor needs only the document, which is the form
// given to ViewClassOf.
template <const char* Name> class TestViewOf : public NamedTestView {
public:
    explicit TestViewOf(FVEPDocument& doc) : NamedTestView(doc, Name) {}
};

// Arrays with linkage, because a string literal cannot be a template argument. They last as long
// as the program, as the pointer kept by NamedTestView requires.
inline constexpr char kPlanViewName[] = "Plan View";
inline constexpr char kPerspectiveViewName[] = "Perspective View";
inline constexpr char kRoadwayInputName[] = "Roadway Input";
inline constexpr char kBarrierInputName[] = "Barrier Input";
inline constexpr char kTrafficInputName[] = "Traffic Input";
inline constexpr char kRoadwayTableName[] = "Roadway Input Table";
inline constexpr char kSoundLevelsName[] = "Sound Levels";
inline constexpr char kLdnTrafficName[] = "Traffic Input Table, Ldn, QAR Vehicles";

class ShellRunTest : public ::testing::Test {
protected:
    // Settings are written before the application is built, and templates and openers are
    // installed before Start. A failed ASSERT returns early with app still null, which TearDown
    // accepts.
    void SetUp() override {
        ShellTestApp();
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        const std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        WritePrivateProfileString("Diagnostics", "skipInputCheck", "1", "qar.ini");
        app = std::make_unique<newproApp>(false);
        // The order of this list does not decide the order of registration. Some tests rely on the
        // descriptions left out here, whose commands must open nothing.
        RegisterViewTemplates(*app->GetDocManager(),
                              {{kPlanViewName, ViewClassOf<TestViewOf<kPlanViewName>>()},
                               {kPerspectiveViewName, ViewClassOf<TestViewOf<kPerspectiveViewName>>()},
                               {kBarrierInputName, ViewClassOf<TestViewOf<kBarrierInputName>>()},
                               {kRoadwayInputName, ViewClassOf<TestViewOf<kRoadwayInputName>>()},
                               {kTrafficInputName, ViewClassOf<TestViewOf<kTrafficInputName>>()}});
        // The tables register their own templates.
        for (const char* table : {kRoadwayTableName, kSoundLevelsName, kLdnTrafficName})
            app->GetDocManager()->AddTemplate(std::make_unique<FVEPViewTemplate>(
                table, "*", "RUN", kHiddenTemplate,
                FViewClass{[table](FVEPDocument& d) -> TView* { return new NamedTestView(d, table); },
                           [](TView&) { return true; }}));
        // And the openers behind the table commands: 276 opens the Ldn table for descriptor 2 only.
        InstallTableOpener(
            76, [](FVEPDocument& d, FBarrierDesign*) { return OpenTableFromTemplate(d, kRoadwayTableName); });
        InstallTableOpener(
            131, [](FVEPDocument& d, FBarrierDesign*) { return OpenTableFromTemplate(d, kSoundLevelsName); });
        // GetPreferences hands out a reference that has to be released, so the descriptor is read
        // into ldn first. A run without preferences counts as not Ldn, and the opener returns
        // false.
        InstallTableOpener(276, [](FVEPDocument& d, FBarrierDesign*) {
            FPreferences* p = d.GetPreferences();
            const bool ldn = p && p->trafficEntryType == 2;
            if (p)
                p->Release();
            return ldn && OpenTableFromTemplate(d, kLdnTrafficName);
        });
        app->Start();
    }
    // The application goes while the services and temporary folders still exist.
    void TearDown() override { app.reset(); }

    TCommandRouter& Router() { return app->Frame()->Router(); }
    TCommandActions& Actions() { return app->Frame()->Actions(); }
    QMdiArea* Client() { return app->Frame()->GetClientWindow(); }

    // Gives a command through its menu item's action, as a click would.
    void Choose(int id) {
        QAction* a = Actions().Find(id);
        ASSERT_NE(a, nullptr) << id;
        // QAction::trigger does nothing on a disabled action, so the enabled states are brought up
        // to date first.
        Actions().UpdateAll();
        a->trigger();
    }
    // An id that has no action counts as disabled.
    bool Enabled(int id) {
        Actions().Update(id);
        QAction* a = Actions().Find(id);
        return a && a->isEnabled();
    }

    // File > New, with the run folder answered in the Save dialog.
    FVEPDocument* NewRun(const std::string& name) {
        // The answer is queued first, because the dialog asks for it while the command runs.
        files.Answer(runs / name);
        Choose(24331);
        return app->CurrentRun();
    }

    // Stores one receiver with a point at y = 100 and one roadway running from x = -1000 to x =
    // 1000. Points are assigned and stored before the object that lists them. A failed ASSERT
    // leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void AddReceiverAndRoadway(FVEPDocument& doc) {
        PtBase* db = doc.GetDatabase();
        FPreferences* p = doc.GetPreferences();
        ASSERT_NE(p, nullptr);
        FReceiver* r = p->NewReceiver();
        FPoint* point = r->CreatePoint(p, nullptr);
        point->y.value = 100.0f;
        ASSERT_EQ(point->AssignToDatabase(db), PtOK);
        ASSERT_EQ(point->Store(3), PtOK);
        r->GetPointSet()->Append(point);
        point->Release();
        ASSERT_EQ(r->AssignToDatabase(db), PtOK);
        ASSERT_EQ(r->Store(3), PtOK);
        r->Release();
        FRoadway* road = p->NewRoadway();
        ASSERT_NE(road, nullptr);
        for (float x : {-1000.0f, 1000.0f}) {
            FPoint* rp = road->CreatePoint(p, nullptr);
            rp->x.value = x;
            ASSERT_EQ(rp->AssignToDatabase(db), PtOK);
            ASSERT_EQ(rp->Store(3), PtOK);
            road->GetPointSet()->Append(rp);
            rp->Release();
        }
        ASSERT_EQ(road->AssignToDatabase(db), PtOK);
        ASSERT_EQ(road->Store(3), PtOK);
        road->Release();
        p->Release();
    }

    // Overwrites both fields at once, so a test that cares about one must still give a value for
    // the other.
    void SetPreferences(FVEPDocument& doc, int16 resultsState, int16 descriptor) {
        FPreferences* p = doc.GetPreferences();
        ASSERT_NE(p, nullptr);
        p->resultsState = resultsState;
        p->trafficEntryType = descriptor;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }

    // Members are destroyed in reverse order, so app, declared last, goes before the folders and
    // services above it.
    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedWaitCursor cursors;
    ScriptedFileDialog files;
    ScriptedGauges gauges;
    RecordingHelpService help;
    ManualTimerService clock;
    std::unique_ptr<newproApp> app;
};
