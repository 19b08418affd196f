/*
 * Checks which texts the validators accept, how a dialog applies them when a field is left or OK
 * is pressed, and how it sets focus, tab order and mnemonic letters; the file dialog and help
 * services follow. Message boxes and file dialogs are scripted, so their requests are recorded and
 * nothing waits for a user. Transfer moves a value between text and variable: TRANSFER_GET fills
 * the variable from the text, TRANSFER_SET the text from the variable. Tests that look at the
 * focus first need a shown and active window, since Qt gives keyboard focus only there.
 */
#include "platform/base/ScriptedServices.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Help.h"
#include "platform/gui/TDialog.h"
#include "platform/gui/Validators.h"

#include "GuiTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

// A fresh fixture is made for each test, so the count of recorded boxes starts at zero. The
// scripted box is a member and thus built before SetUp creates the application.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override { GuiTestApp(); }
    ScriptedMessageBox boxes;
};

TEST_F(DialogsTest, Int16RangeRefusesWhatWouldWrapWithTheRangeMessage) {
    TInt16RangeValidator v(0, 30000, 7);
    // 70000 kept to 16 bits would be 4464, inside the range: the wide parse refuses it.
    EXPECT_FALSE(v.IsValid("70000"));
    EXPECT_TRUE(v.IsValid("30000"));
    EXPECT_FALSE(v.IsValid("30001"));
    // An empty text is not read as 0, even though 0 is in the range.
    EXPECT_FALSE(v.IsValid(""));
    // Valid also reports the refusal, while IsValid is silent: after four IsValid calls and this
    // one there is exactly one box.
    EXPECT_FALSE(v.Valid("70000", nullptr));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Value not in range 0 to 30000");
    EXPECT_EQ(boxes.Last().caption, "KOLM QAR");
    EXPECT_EQ(boxes.Last().style & MB_ICONMASK, MB_ICONEXCLAMATION);
    int16 value = 5;
    std::string text = "70000";
    // The result is the size of the variable, 2 bytes for an int16, also when the text is refused.
    // It tells nothing about success.
    EXPECT_EQ(v.Transfer(text, &value, TRANSFER_GET), 2);
    EXPECT_EQ(value, 5); // an invalid value never reaches the variable
    value = 123;
    v.Transfer(text, &value, TRANSFER_SET);
    EXPECT_EQ(text, "123");
}

TEST_F(DialogsTest, RangeValidatorsKeepBothLimitsAndTheirFilters) {
    struct Case {
        std::string text;
        bool valid;
    };
    // Both limits belong to the range, so 300 and 0 pass. "1e2" would be 100 and inside it, but
    // exponent notation is refused.
    TFloat32RangeValidator f(0, 300, 11, "%.1f");
    for (const Case& c :
         std::vector<Case>{{"300", true}, {"0", true}, {"300.1", false}, {"-1", false}, {"1e2", false}})
        EXPECT_EQ(f.IsValid(c.text), c.valid) << c.text;
    std::string minus = "-";
    EXPECT_FALSE(f.IsValidInput(minus, false)); // min 0: no minus sign
    // A lower limit below zero lets the lone minus through while typing, although it is not a
    // number yet.
    TInt16RangeValidator signedRange(-999, 999, 7);
    EXPECT_TRUE(signedRange.IsValidInput(minus, false));
    // Twenty nines overflow even a 64-bit integer, so a parse that overflows has to count as
    // invalid instead of yielding some wrapped value.
    TInt32RangeValidator big(0, 999999, 10);
    EXPECT_FALSE(big.IsValid("99999999999999999999"));
    big.Error(nullptr);
    EXPECT_EQ(boxes.Last().text, "Value not in range 0 to 999999");
    // The message shows float limits with six decimals, whatever format the field itself uses.
    f.Error(nullptr);
    EXPECT_EQ(boxes.Last().text, "Value not in range 0.000000 to 300.000000");
    // 12.25 is exact in binary and lies midway between 12.2 and 12.3; the tie goes to the even
    // digit, which gives 12.2.
    float x = 12.25f;
    std::string text;
    f.Transfer(text, &x, TRANSFER_SET);
    EXPECT_EQ(text, "12.2");
}

TEST_F(DialogsTest, Float32RangeTransferTakesOnlyAValueInRange) {
    struct Case {
        const char* text;
        bool taken;
        float value;
    };
    // The rows cover both limits, values just outside them, and texts that are no usable number.
    // "nan" matters because comparisons with it are false, so a test that merely rejects what is
    // below or above the limits would let it pass. Refused rows carry 0, which is never compared.
    const Case cases[] = {{"300", true, 300.0f}, {"0", true, 0.0f},  {"12.5", true, 12.5f},
                          {"300.5", false, 0},   {"-1", false, 0},   {"1e9", false, 0},
                          {"", false, 0},        {"abc", false, 0},  {"nan", false, 0},
                          {"inf", false, 0},     {"-0.01", false, 0}};
    for (const Case& c : cases) {
        TFloat32RangeValidator v(0, 300, 11, "%.1f");
        // No row has 77 as its value, so finding it afterwards proves that a refused text left the
        // variable untouched.
        float value = 77.0f;
        std::string text = c.text;
        EXPECT_EQ(v.Transfer(text, &value, TRANSFER_GET), 4) << c.text;
        EXPECT_EQ(value, c.taken ? c.value : 77.0f) << c.text;
        EXPECT_EQ(v.IsValid(c.text), c.taken) << c.text << ": the check and the transfer agree";
    }
}

TEST_F(DialogsTest, PictureValidatorFillsAndChecksAlternatives) {
    TPictureValidator v("[Average][DGAC][OGAC][PCC]", 25639, true);
    // A named string is needed because IsValidInput may change it: "P" begins just one of the four
    // alternatives and is completed to "PCC" in place.
    std::string typed = "P";
    EXPECT_TRUE(v.IsValidInput(typed, false));
    EXPECT_EQ(typed, "PCC");
    std::string bad = "X";
    EXPECT_FALSE(v.IsValidInput(bad, false));
    EXPECT_TRUE(v.IsValid("DGAC"));
    // "DG" begins an alternative, but the final check wants a whole one.
    EXPECT_FALSE(v.IsValid("DG"));
}

TEST_F(DialogsTest, OkClosesOnlyWhenTheFieldsAreValid) {
    enum { IDC_COUNT = 101 };
    TDialog dialog(nullptr, 27600);
    QLineEdit* edit = dialog.AddEdit(IDC_COUNT, 7);
    dialog.AddButton(IDOK, "OK");
    // The dialog takes over the validator, so the test keeps no pointer to it.
    dialog.SetValidator(IDC_COUNT, std::make_unique<TInt16RangeValidator>(0, 30000, 7));
    // A length of 7 leaves six characters to type. 70000 needs five, so the field lets it in and
    // the refusal is left to the validator.
    EXPECT_EQ(edit->maxLength(), 6);
    dialog.show();
    edit->setFocus();
    QTest::keyClicks(edit, "7-0000"); // the minus is filtered out as it is typed
    EXPECT_EQ(edit->text().toStdString(), "70000");
    QTest::mouseClick(dialog.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // At least one box is required before Last is read; the exact number is left open.
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Value not in range 0 to 30000");
    // With a valid text the same button closes the dialog, and the result is that button's id.
    edit->setText("7000");
    QTest::mouseClick(dialog.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
}

// A modeless dialog whose buttons were made before its fields: it opens in the first field that takes text,
// Tab goes through the fields before the buttons, and each labelled field gets a letter no other control has.
TEST_F(DialogsTest, AModelessDialogOpensInItsFirstFieldWithItsFieldsLetteredBeforeItsButtons) {
    enum {
        IDC_NAME = 101,
        IDC_NAME_LABEL,
        IDC_HEIGHT,
        IDC_HEIGHT_LABEL,
        IDC_SHOWN,
        IDC_WIDTH,
        IDC_WIDTH_LABEL
    };
    TDialog dialog(nullptr, 27600);
    auto* layout = new QVBoxLayout(&dialog);
    auto* buttons = new QHBoxLayout;
    // By default Qt tabs through widgets in the order they were created. Making the buttons first
    // would put them ahead of the fields, so the expected order appears only if the dialog
    // rearranges it.
    buttons->addWidget(dialog.AddButton(IDOK, "&Apply"));
    buttons->addWidget(dialog.AddButton(IDCANCEL, "Close"));
    const auto row = [&](QWidget* label, QWidget* field) {
        auto* line = new QHBoxLayout;
        line->addWidget(label);
        line->addWidget(field);
        layout->addLayout(line);
    };
    QLineEdit* name = dialog.AddEdit(IDC_NAME, 20);
    name->setText("Receiver7");
    row(dialog.AddStatic(IDC_NAME_LABEL, "Name:"), name);
    // C++ does not fix which argument is evaluated first, so label and field may be created in
    // either order here. The dialog has to pair them correctly both ways.
    row(dialog.AddStatic(IDC_HEIGHT_LABEL, "Height (ft):"), dialog.AddEdit(IDC_HEIGHT, 10));
    // A label without a colon shows a value: it names no field.
    row(dialog.AddStatic(IDC_WIDTH_LABEL, "12.5 ft"), dialog.AddEdit(IDC_WIDTH, 10));
    layout->addWidget(dialog.AddCheckBox(IDC_SHOWN, "Shown in Plan"));
    layout->addLayout(buttons);
    dialog.show();
    // Without this wait the window might not be active yet and there would be no focus widget to
    // compare.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->selectedText().toStdString(), "Receiver7");
    std::vector<QWidget*> order;
    // Six controls take the focus: three edits, the check box and two buttons. Each is recorded
    // before Tab is pressed, so the first entry is the field the dialog opened in.
    for (int i = 0; i < 6; ++i) {
        order.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    std::vector<QWidget*> reading;
    // The casts give the list a single element type, which the braces need for a range loop.
    for (int id : {int(IDC_NAME), int(IDC_HEIGHT), int(IDC_WIDTH), int(IDC_SHOWN), IDOK, IDCANCEL})
        reading.push_back(dialog.Control(id));
    EXPECT_EQ(order, reading);

    // Letters: a word's initial that no control has yet ("&Apply" keeps its A), in tab order.
    EXPECT_EQ(dialog.ControlAs<QLabel>(IDC_NAME_LABEL)->text().toStdString(), "&Name:");
    EXPECT_EQ(dialog.ControlAs<QLabel>(IDC_HEIGHT_LABEL)->text().toStdString(), "&Height (ft):");
    EXPECT_EQ(dialog.ControlAs<QLabel>(IDC_WIDTH_LABEL)->text().toStdString(), "12.5 ft");
    EXPECT_EQ(dialog.ControlAs<QCheckBox>(IDC_SHOWN)->text().toStdString(), "&Shown in Plan");
    // A label cannot take the focus itself; Qt passes its mnemonic on to the buddy. This link is
    // what makes Alt+H below reach the height field.
    EXPECT_EQ(dialog.ControlAs<QLabel>(IDC_HEIGHT_LABEL)->buddy(), dialog.Control(IDC_HEIGHT));
    QTest::keyClick(&dialog, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Control(IDC_HEIGHT));
    // The program reads and writes its own texts: a new unit keeps the letter.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_HEIGHT_LABEL), "Height (ft):");
    dialog.SetDlgItemText(IDC_HEIGHT_LABEL, "Height (m):");
    EXPECT_EQ(dialog.ControlAs<QLabel>(IDC_HEIGHT_LABEL)->text().toStdString(), "&Height (m):");
    // The added ampersand is hidden from the program for a check box just as for a label.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SHOWN), "Shown in Plan");
}

// A modeless dialog in a window of the main window, as the input dialogs are, whose first text field cannot
// take text (disabled, or read-only) opens in the first one that can, its text selected.
TEST_F(DialogsTest, AModelessDialogOpensInItsFirstFieldThatTakesText) {
    enum { IDC_FIRST = 101, IDC_SECOND };
    QMdiArea area;
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "first field disabled" : "first field read-only");
        // The dialog starts without a parent and is taken over by the sub-window. Deleting child
        // at the end of the round therefore deletes the dialog and its fields, and the next round
        // begins with an empty area.
        auto* dialog = new TDialog(nullptr, 27601);
        QMdiSubWindow* child = area.addSubWindow(dialog);
        auto* layout = new QVBoxLayout(dialog);
        QLineEdit* first = dialog->AddEdit(IDC_FIRST, 20);
        QLineEdit* second = dialog->AddEdit(IDC_SECOND, 20);
        first->setText("Fixed");
        second->setText("Typed here");
        // Qt never focuses a disabled field, but a read-only one can hold the focus, so the dialog
        // has to pass over it deliberately. That is why both are tried.
        if (disabled)
            first->setEnabled(false);
        else
            first->setReadOnly(true);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(dialog->AddButton(IDCANCEL, "Close"));
        child->show();
        // The focus settles while the activation is processed, so the events must run before it is
        // read.
        area.setActiveSubWindow(child);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), second);
        EXPECT_EQ(second->selectedText().toStdString(), "Typed here");
        delete child;
    }
}

TEST_F(DialogsTest, ExecuteReturnsTheClosingId) {
    TDialog dialog;
    dialog.AddButton(IDCANCEL, "Cancel");
    // Execute blocks in its own event loop, so the click is queued beforehand and runs once that
    // loop turns. With the dialog as context the call is dropped if the dialog is gone.
    QTimer::singleShot(0, &dialog, [&] { dialog.ControlAs<QPushButton>(IDCANCEL)->click(); });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

TEST_F(DialogsTest, ScriptedFileDialogRecordsAndAnswers) {
    ScriptedCommonFileDialog files;
    // One answer is queued for two calls of Run, so the second finds none; both are still
    // recorded.
    files.Answer("/runs/site.dxf", true);
    TOpenFileRequest r;
    r.title = "Import DXF File";
    r.filter = "DXF File (*.dxf)|*.dxf|";
    r.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    r.checkBoxLabel = "Import As Background";
    // The request goes through the service function, as program code would send it, and lands in
    // files, which took the service's place when it was constructed.
    const TOpenFileResult got = CommonFileDialogService().Run(r);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.path, "/runs/site.dxf");
    EXPECT_TRUE(got.checkBoxState);
    EXPECT_FALSE(CommonFileDialogService().Run(r).ok); // empty queue: cancelled
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(files.requests[0].title, "Import DXF File");
    // The three flags add up bit by bit: 0x4 + 0x800 + 0x1000 = 0x1804.
    EXPECT_EQ(files.requests[0].flags, 0x1804u);
    // Pairs of name and pattern become one Qt filter each. A name that already shows its pattern
    // stays as it is, the other gets "(*.dat)" appended, and the bar at the end adds no empty
    // third filter.
    EXPECT_EQ(QtNameFilters("DXF File (*.dxf)|*.dxf|Borelux-2 data|*.dat|"),
              (std::vector<std::string>{"DXF File (*.dxf)", "Borelux-2 data (*.dat)"}));
}

TEST_F(DialogsTest, HelpPagesByFileAndContext) {
    // The help file's name without its extension is the folder and the context number is the page.
    // A number without a page, as 12345, leads to the contents instead.
    EXPECT_EQ(HelpPageFor("qar.hlp", HELP_CONTEXT, 24384), "qar/24384.html");
    EXPECT_EQ(HelpPageFor("qar.hlp", HELP_CONTEXT, 12345), "qar/contents.html");
    EXPECT_EQ(HelpPageFor("kolm.hlp", HELP_CONTENTS, 0), "kolm/contents.html");
    EXPECT_EQ(HelpPageFor("qar.hlp", HELP_HELPONHELP, 0), "qar/helponhelp.html");
    QtHelpService help;
    // The window opened for a help file can be found by that file's name until HELP_QUIT; after
    // that the lookup gives null.
    EXPECT_TRUE(help.WinHelp(nullptr, "qar.hlp", HELP_CONTEXT, 24385));
    ASSERT_TRUE(help.WindowOf("qar.hlp"));
    EXPECT_NE(help.WindowOf("qar.hlp")->toPlainText().indexOf("Keyboard shortcuts"), -1);
    help.WinHelp(nullptr, "qar.hlp", HELP_QUIT, 0);
    EXPECT_EQ(help.WindowOf("qar.hlp"), nullptr);
}

TEST_F(DialogsTest, LeavingAFieldChecksItButCancelDoesNot) {
    TDialog dialog;
    QLineEdit* a = dialog.AddEdit(101, 7);
    QLineEdit* b = dialog.AddEdit(102, 7);
    QPushButton* cancel = dialog.AddButton(IDCANCEL, "Cancel");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(cancel);
    // 5 is a proper number and fails on the range alone.
    dialog.SetValidator(101, std::make_unique<TInt16RangeValidator>(20, 80, 7));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    a->setFocus();
    a->setText("5");
    // Moving to the second field triggers the check of the first: one box appears and the focus
    // goes back.
    b->setFocus();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Value not in range 20 to 80");
    EXPECT_TRUE(a->hasFocus()); // the focus stays in the field
    // The first field still holds 5, yet moving to Cancel adds no box; otherwise a user could not
    // leave the dialog without correcting the field.
    cancel->setFocus();
    EXPECT_EQ(boxes.Count(), 1u);
}
