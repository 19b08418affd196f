#pragma once
// The program's main window with its real views and tables on a temporary installation, and the example run
// shipped in examples/: how it is made from its input file, where its copies go.

#include "ModalWatchdog.h"
#include "TempDir.h"

#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "NOBJECT/document/QarInstallation.h"
#include "TABLES/openers/FTableOpeners.h"
#include "TABLES/parallel/FParallelTableClasses.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/dialogs/FContourLaunchDialogs.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/imports/FDXFContourDrawingImport.h"
#include "UI/parallel/FParallelViews.h"
#include "UI/shell/AboutDialog.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FStartRuns.h"
#include "UI/shell/newproApp.h"
#include "UI/views/FPlanView.h"
#include "UI/views/FProgramViews.h"
#include "app/QarProgram.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/docview/TDocManager.h"
#include "platform/gui/Help.h"
#include "platform/gui/Timers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline QApplication& FirstRunApp() {
    static int argc = 1;
    static char name[] = "test_firstrun";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* qt = new QApplication(argc, argv);
        QApplication::setApplicationName("KOLM QAR"); // as main() names it: the user's folders follow it
        return qt;
    }();
    WatchModalWindows();
    return *app;
}

// An empty home folder for the test's lifetime: the user's settings and data folders are inside it, and no
// QAR_INI_DIR points elsewhere.
class ScopedEmptyHome : public TempDir {
public:
    ScopedEmptyHome() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "QAR_INI_DIR"})
            if (const char* v = std::getenv(name))
                saved.emplace_back(name, v);
            else
                saved.emplace_back(name, std::nullopt);
        setenv("HOME", path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*this / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (*this / ".local/share").c_str(), 1);
        unsetenv("QAR_INI_DIR");
    }
    ~ScopedEmptyHome() {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The examples folder of the sources, and whether the tests write what they make back into it
// (QAR_WRITE_EXAMPLES=1) in place of comparing with it.
inline std::string ExamplesDir() {
    return QAR_EXAMPLES_DIR;
}
inline std::string ExampleRunDir() {
    return ExamplesDir() + "/example-site";
}
inline bool WritingExamples() {
    const char* v = std::getenv("QAR_WRITE_EXAMPLES");
    return v && std::string(v) == "1";
}

// Answers the contour launch dialog as the user does: picks the design by name in its list and presses
// OK. A dialog it cannot answer so is cancelled, so that the test never waits on it.
inline void AnswerContourLaunch(const QString& design, std::string& zoneShown) {
    QTimer::singleShot(0, [design, &zoneShown] {
        auto* dialog = dynamic_cast<FContourLaunchDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        zoneShown = dialog->GetDlgItemText(IDC_ZONE_NAME);
        if (auto* list = dialog->findChild<QListWidget*>())
            for (QListWidgetItem* item : list->findItems(design, Qt::MatchExactly))
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK")
                QTest::mouseClick(button, Qt::LeftButton);
        if (QDialog* still = dialog; still->isVisible())
            still->reject();
    });
}

class FirstRunTest : public ::testing::Test {
protected:
    // The program as main() starts it, on an empty home folder; the splash goes at a click, as the user
    // would close it.
    void SetUp() override {
        FirstRunApp();
        InstallProgramParts();
        ASSERT_TRUE(EnsureInstallationSettings());
        app = MakeProgramApp(false);
        StartProgram(*app);
        if (AboutDialog* splash = app->Splash())
            QTest::mouseClick(splash, Qt::LeftButton);
        QApplication::processEvents();
    }
    void TearDown() override { app.reset(); }

    // The runs a start without arguments opens (the example, the first time), once the event loop runs.
    FVEPDocument* OpenTheStartRuns() {
        OpenStartRunsWhenRunning(*app, ProgramStartRuns({}, ExamplesDir()));
        if (!QTest::qWaitFor([this] { return app->CurrentRun() != nullptr; }, 20000))
            return nullptr;
        QApplication::processEvents();
        return app->CurrentRun();
    }
    // A copy of the example opened as the first start opens it, its plan painted.
    FPlanView* OpenExample() {
        FStartRuns start;
        start.example = ExampleRunDir();
        start.exampleCopy = runs / "example-site";
        EXPECT_EQ(OpenStartRuns(*app->GetDocManager(), start), 1);
        FPlanView* plan = PlanOf(app->CurrentRun());
        if (plan)
            PaintPlan(plan);
        return plan;
    }

    TCommandActions& Actions() { return app->Frame()->Actions(); }
    // A command through its menu item, as a click gives it.
    void Choose(int id) {
        QAction* a = Actions().Find(id);
        ASSERT_NE(a, nullptr) << id;
        Actions().UpdateAll();
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }
    // Gives the command and hands the modal window it opens, of type W, to act, which must close it.
    template <class W> void WithModal(int command, const std::function<void(W&)>& act) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* w = dynamic_cast<W*>(QApplication::activeModalWidget());
            if (!w)
                return;
            shown = true;
            act(*w);
            if (w->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                static_cast<QDialog*>(w)->done(QDialog::Rejected);
            }
        });
        Choose(command);
        EXPECT_TRUE(shown) << "no window came up for " << command;
    }
    FPlanView* PlanOf(FVEPDocument* doc) {
        if (doc)
            for (TView* v : doc->GetViews())
                if (auto* p = dynamic_cast<FPlanView*>(v))
                    return p;
        return nullptr;
    }
    // The plan view painted at the size the program gave it.
    void PaintPlan(FPlanView* plan) {
        QApplication::processEvents();
        plan->UpdateWindow();
        QApplication::processEvents();
    }

    // Makes the example run in folder through the program's commands: File New, the import of the example's
    // input file, the objects such a file cannot hold, File Save and File Close.
    void MakeExampleRun(const std::string& folder);
    void MakeExampleDesign(FVEPDocument& run);
    std::string ReportsShown();

    ScopedEmptyHome home;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedWaitCursor cursors;
    ScriptedFileDialog files;
    ScriptedGauges gauges;
    RecordingHelpService help;
    ManualTimerService clock;
    std::unique_ptr<newproApp> app;
};
