// The import file-open dialog and the state of its option box.

#include "UI/dialogs/FFileOpenDialog.h"

#include "TempDir.h"
#include "gui/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

// Opens the import dialog on a file made for the test, clicks its option box with the mouse and
// checks what the dialog and the caller's request hold afterwards. Run queues its work first and
// then calls Execute, whose event loop carries the work out and closes the dialog. The dialog
// writes the file name and the box state into the fixture's request, so that object has to outlive
// it. The last test puts scripted answers in place of the window.
class FileOpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        GuiTestApp();
        file = dir / "site.dxf";
        // The request demands an existing file, so one is written here; the temporary stream
        // closes at the end of the statement, before a dialog looks for it.
        std::ofstream(file) << "0\nEOF\n";
        request.title = "Import DXF File";
        request.filter = "DXF Files (*.dxf)|*.dxf|";
        request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        request.initialDir = dir.path();
        request.fileName = file;
    }
    // Runs the dialog; act runs inside it, then it closes with OK or Cancel.
    int Run(FFileOpenDialog& dialog, const std::function<void()>& act, bool ok) {
        // Queued before Execute, which returns only once the dialog has closed. The captured
        // references stay valid because the callback runs while Run is still waiting in that call.
        QTimer::singleShot(0, &dialog, [&] {
            act();
            // The Open button's handling: the dialog checks the chosen file.
            QDialog& base = dialog;
            // Both calls are virtual, so going through the QDialog reference still runs the
            // dialog's own handling.
            if (ok)
                base.accept();
            else
                base.reject();
        });
        return dialog.Execute();
    }
    // On the box itself: the row is wider than the box and its caption.
    void Click(FFileOpenDialog& dialog) {
        QCheckBox* box = dialog.OptionBox();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    TempDir dir;
    std::string file;
    TOpenFileRequest request;
};

TEST_F(FileOpenDialogTest, TheOptionBoxCarriesTheCallersCaption) {
    FFileOpenDialog dialog(nullptr, request, "Import As Background");
    EXPECT_EQ(dialog.OptionBox()->text().toStdString(), "Import As Background");
    EXPECT_EQ(dialog.OptionBox()->property("controlId").toInt(), IDC_OPTION_CHECK);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Import DXF File");
    EXPECT_FALSE(dialog.IsOptionChecked());
}

TEST_F(FileOpenDialogTest, OptionStateAfterOk) {
    struct Case {
        int clicks;
        bool checked;
    };
    // Each case has a new dialog but the same request. The two-click case follows one that left
    // checkBoxState true and still ends unchecked, so a new dialog does not take its starting
    // state from there.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}}) {
        FFileOpenDialog dialog(nullptr, request, "Import Shielding Factors");
        EXPECT_EQ(Run(
                      dialog,
                      [&] {
                          for (int i = 0; i < c.clicks; ++i)
                              Click(dialog);
                      },
                      true),
                  IDOK);
        EXPECT_EQ(dialog.IsOptionChecked(), c.checked) << c.clicks << " clicks";
        EXPECT_EQ(request.fileName, file);
        EXPECT_EQ(request.checkBoxState, c.checked);
    }
}

// Cancel does not undo a click: the box was clicked once while the dialog ran, and it stays
// checked after IDCANCEL.
TEST_F(FileOpenDialogTest, CancelLeavesTheOptionAsItWas) {
    FFileOpenDialog dialog(nullptr, request, "Import As Background");
    EXPECT_EQ(Run(
                  dialog, [&] { Click(dialog); }, false),
              IDCANCEL);
    EXPECT_TRUE(dialog.IsOptionChecked());
    EXPECT_EQ(request.fileName, file) << "the request keeps its file name";
}

TEST_F(FileOpenDialogTest, AScriptedCommonDialogAnswersForTheWindow) {
    // The two answers are used in order, one for each Execute of the same dialog: first a file
    // with the box checked, then a cancel.
    ScriptedCommonFileDialog script;
    script.Answer("/runs/site.dat", true);
    script.AnswerCancel();
    FFileOpenDialog dialog(nullptr, request, "Import Shielding Factors", IDD_IMPORT_FILE_OPEN,
                           "Import Borelux-2.0 Input File");
    EXPECT_EQ(dialog.Execute(), IDOK);
    ASSERT_EQ(script.requests.size(), 1u);
    // The title passed to the constructor takes the place of the request's "Import DXF File".
    EXPECT_EQ(script.requests[0].title, "Import Borelux-2.0 Input File");
    EXPECT_EQ(script.requests[0].checkBoxLabel, "Import Shielding Factors");
    EXPECT_EQ(request.fileName, "/runs/site.dat");
    EXPECT_TRUE(dialog.IsOptionChecked());
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(dialog.IsOptionChecked()) << "Cancel leaves the option as it was";
}

} // namespace
