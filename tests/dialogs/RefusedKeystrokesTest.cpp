// Keystrokes the fields of the object dialogs refuse: each refused key beeps and the status bar says what the
// field takes; a paste that holds a refused character is refused whole; a field that cannot be edited and a
// key that replaces a selection are not refused.
#include "SegmentListsFixture.h"

#include "UI/dialogs/input/FReceiverDialog.h"

#include <QClipboard>
#include <QLineEdit>
#include <QStatusBar>

namespace {

constexpr const char* kUnsignedFloat = "Digits and a decimal point only, 0 to 999999";
constexpr const char* kSignedFloat = "Digits, a minus sign and a decimal point only, -100000000 to 100000000";
constexpr const char* kInt16 = "Digits only, 0 to 30000";
constexpr const char* kInt32 = "Digits only, 0 to 999999";
constexpr const char* kPavement = "One of: Average, DGAC, OGAC, PCC";

struct Typing {
    int command; // 65 roadways, 66 receivers
    int tab;
    int edit;
    const char* kind;
    const char* typed;
    const char* shown;
    std::size_t beeps;
    const char* hint; // status bar after the last refused key ("" when none was refused)
};

const Typing kTypings[] = {
    {65, 0, 203, "float", "1e400", "1400", 1, kUnsignedFloat},
    {65, 0, 203, "float", "-5", "5", 1, kUnsignedFloat},
    {65, 0, 203, "float", "1,2", "12", 1, kUnsignedFloat},
    {65, 0, 203, "float", "12abc", "12", 3, kUnsignedFloat},
    {65, 0, 203, "float", "12.5", "12.5", 0, ""},
    {66, 0, 221, "signed float", "-5", "-5", 0, ""},
    {66, 0, 221, "signed float", "1e400", "1400", 1, kSignedFloat},
    {66, 0, 230, "int16", "1e400", "1400", 1, kInt16},
    {66, 0, 230, "int16", "-5", "5", 1, kInt16},
    {66, 0, 230, "int16", "1,2", "12", 1, kInt16},
    {66, 0, 230, "int16", "12abc", "12", 3, kInt16},
    {66, 0, 230, "int16 full", "1234567", "123456", 1, "At most 6 characters"},
    {66, 0, 230, "int16", "1.5", "15", 1, kInt16},
    {66, 1, 201, "int32", "1e400", "1400", 1, kInt32},
    {66, 1, 201, "int32", "-5", "5", 1, kInt32},
    {66, 1, 201, "int32", "1,2", "12", 1, kInt32},
    {66, 1, 201, "int32", "12abc", "12", 3, kInt32},
    {65, 0, 220, "picture", "X", "", 1, kPavement},
    {65, 0, 220, "picture", "dgx", "dg", 1, kPavement},
    {65, 0, 220, "picture", "OGAC", "OGAC", 0, ""},
};

class RefusedKeystrokes : public SegmentListsTest {
protected:
    FSegContDialog* Open(int command, int tab) {
        Choose(command);
        QApplication::processEvents();
        const int resource = command == 65 ? 29000 : IDD_RECEIVER_INPUT;
        FSegContDialog* dialog = nullptr;
        for (TView* view : doc->GetViews())
            if (auto* d = dynamic_cast<FSegContDialog*>(view); d && d->GetResourceId() == resource)
                dialog = d;
        if (dialog && tab != 0) {
            dialog->TabControl()->SetCurrentTab(tab);
            dialog->TabControl()->onTabClicked(tab);
        }
        return dialog;
    }
    QLineEdit* Field(FSegContDialog& dialog, int id) {
        return dialog.CurrentPage()->ControlAs<QLineEdit>(id);
    }
    // The field cleared and given the focus, as a click into it does.
    QLineEdit* Cleared(FSegContDialog& dialog, int id) {
        QLineEdit* edit = Field(dialog, id);
        if (!edit)
            return nullptr;
        edit->window()->activateWindow();
        QApplication::processEvents();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        boxes.beeps.clear();
        boxes.ClearRecord();
        app->Frame()->statusBar()->clearMessage();
        return edit;
    }
    std::string Status() { return app->Frame()->statusBar()->currentMessage().toStdString(); }
};

TEST_F(RefusedKeystrokes, EachRefusedKeyBeepsAndTheStatusBarSaysWhatTheFieldTakes) {
    for (const Typing& t : kTypings) {
        SCOPED_TRACE(std::string(t.kind) + " field " + std::to_string(t.edit) + " typed " + t.typed);
        FSegContDialog* dialog = Open(t.command, t.tab);
        ASSERT_NE(dialog, nullptr);
        QLineEdit* edit = Cleared(*dialog, t.edit);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, t.typed);
        EXPECT_EQ(edit->text().toStdString(), t.shown);
        EXPECT_EQ(boxes.beeps.size(), t.beeps);
        EXPECT_EQ(Status(), t.hint);
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text
                                                       : ""); // a refused key shows no box
        // Editing keys are never refused.
        boxes.beeps.clear();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Left);
        EXPECT_TRUE(boxes.beeps.empty());
    }
}

TEST_F(RefusedKeystrokes, APasteWithARefusedCharacterIsRefusedWholeAndSignalled) {
    FSegContDialog* dialog = Open(66, 0);
    ASSERT_NE(dialog, nullptr);
    QLineEdit* edit = Cleared(*dialog, 230);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "7");
    QApplication::clipboard()->setText("12a");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), "7");
    EXPECT_EQ(boxes.beeps.size(), 1u);
    EXPECT_EQ(Status(), kInt16);

    boxes.beeps.clear();
    QApplication::clipboard()->setText("25");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), "725");
    EXPECT_TRUE(boxes.beeps.empty());

    // Leaving the field takes its refusal message away.
    QTest::keyClick(edit, Qt::Key_Backspace);
    Field(*dialog, 209)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Status(), "");
}

TEST_F(RefusedKeystrokes, AFieldThatCannotBeEditedNeitherBeepsNorSpeaks) {
    // The receiver's sequence number is shown on every page and never edited.
    FSegContDialog* dialog = Open(66, 0);
    ASSERT_NE(dialog, nullptr);
    QLineEdit* sequence = Field(*dialog, 203);
    ASSERT_NE(sequence, nullptr);
    ASSERT_FALSE(sequence->isEnabled());
    const QString shown = sequence->text();
    boxes.beeps.clear();
    app->Frame()->statusBar()->clearMessage();
    QTest::keyClicks(sequence, "x-1");
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(sequence, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(sequence->text(), shown);
    EXPECT_TRUE(boxes.beeps.empty());
    EXPECT_EQ(Status(), "");
}

TEST_F(RefusedKeystrokes, AKeyThatReplacesTheWholeSelectionIsJudgedAsTheNewText) {
    struct Replacing {
        int command;
        int edit;
        const char* held;
        Qt::Key key;
        const char* shown;
        std::size_t beeps;
        const char* hint;
    };
    const Replacing cases[] = {
        {66, 221, "-5", Qt::Key_Minus, "-", 0, ""},      // signed float
        {65, 220, "OGAC", Qt::Key_D, "d", 0, ""},        // pavement type
        {66, 230, "25", Qt::Key_Minus, "25", 1, kInt16}, // unsigned: refused whatever it replaces
    };
    for (const Replacing& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.edit) + " holding " + c.held);
        FSegContDialog* dialog = Open(c.command, 0);
        ASSERT_NE(dialog, nullptr);
        QLineEdit* edit = Cleared(*dialog, c.edit);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, c.held);
        ASSERT_EQ(edit->text().toStdString(), c.held);
        edit->selectAll();
        boxes.beeps.clear();
        app->Frame()->statusBar()->clearMessage();
        QTest::keyClick(edit, c.key);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        EXPECT_EQ(boxes.beeps.size(), c.beeps);
        EXPECT_EQ(Status(), c.hint);
        // Closed without its change, so the next dialog's first change asks nothing.
        boxes.Answer(IDNO);
        QTest::keyClick(edit, Qt::Key_Escape);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RefusedKeystrokes, ARefusedValueKeepsTheFocusInItsOwnDialogOnlyAndOnlyOnce) {
    FSegContDialog* roadways = Open(65, 0);
    FSegContDialog* receivers = Open(66, 0);
    ASSERT_TRUE(roadways && receivers);
    QLineEdit* width = Field(*roadways, 203);
    QLineEdit* sign = Field(*receivers, 221);
    QLineEdit* dwellings = Field(*receivers, 230);
    ASSERT_TRUE(width && sign && dwellings);
    receivers->window()->activateWindow();
    QApplication::processEvents();
    const auto clickAndClear = [](QLineEdit* edit) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
    };
    boxes.ClearRecord();
    // A field emptied, then left for the other input dialog: another window, nothing is checked.
    clickAndClear(sign);
    QTest::mouseClick(width, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), width);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    // Back in the first dialog, another field is given a value out of range and left for the empty one:
    // one message, for the field left, which keeps the focus.
    clickAndClear(dwellings);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    QTest::keyClicks(dwellings, "70000");
    QTest::mouseClick(sign, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Value not in range 0 to 30000");
    EXPECT_EQ(QApplication::focusWidget(), dwellings);
}

} // namespace
