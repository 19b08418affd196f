#pragma once
// The program's main window with its real views and tables on a temporary installation, and the example run
// shipped in examples/: how it is made from its input file, where its copies go.

#include "TempDir.h"

#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/openers/FTableOpeners.h"
#include "TABLES/parallel/FParallelTableClasses.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/imports/FDXFContourDrawingImport.h"
#include "UI/parallel/FParallelViews.h"
#include "UI/shell/AboutDialog.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/newproApp.h"
#include "UI/views/FPlanView.h"
#include "UI/views/FProgramViews.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/docview/TDocManager.h"
#include "platform/gui/Help.h"
#include "platform/gui/Timers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

inline QApplication& FirstRunApp() {
    static int argc = 1;
    static char name[] = "test_firstrun";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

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

class FirstRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        FirstRunApp();
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        const std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        InstallDrawingDataFactory();
        InstallContourDrawingImport();
        InstallProgramViews();
        InstallObjectInputDialogs();
        InstallParallelBarrierViews();
        InstallParallelTables();
        app = std::make_unique<newproApp>(false);
        InstallTableOpeners(*app->GetDocManager());
        app->Start();
        // The splash goes at a click, as the user would close it.
        if (AboutDialog* splash = app->Splash())
            QTest::mouseClick(splash, Qt::LeftButton);
        app->Frame()->showNormal();
        app->Frame()->resize(1000, 700);
        QApplication::processEvents();
    }
    void TearDown() override { app.reset(); }

    TCommandActions& Actions() { return app->Frame()->Actions(); }
    // A command through its menu item, as a click gives it.
    void Choose(int id) {
        QAction* a = Actions().Find(id);
        ASSERT_NE(a, nullptr) << id;
        Actions().UpdateAll();
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }
    FPlanView* PlanOf(FVEPDocument* doc) {
        if (doc)
            for (TView* v : doc->GetViews())
                if (auto* p = dynamic_cast<FPlanView*>(v))
                    return p;
        return nullptr;
    }
    // The plan view's window at a known size, painted.
    void ShowPlan(FPlanView* plan) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(plan->parentWidget())) {
            child->showNormal();
            child->move(0, 0);
            child->resize(760, 540);
        }
        QApplication::processEvents();
        plan->UpdateWindow();
        QApplication::processEvents();
    }

    // Makes the example run in folder through the program's commands: File New, the import of the example's
    // input file, the objects such a file cannot hold, File Save and File Close.
    void MakeExampleRun(const std::string& folder);
    std::string ReportsShown();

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
