// The keyboard in the dialogs of the example: an input dialog opens, and New ends, in the field the user
// types into; Tab reaches the fields before the buttons; every labelled field has an Alt+letter of its own.
#include "FirstRunFixture.h"

#include "NOBJECT/FReceiver.h"
#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

#include <map>
#include <set>

namespace {

QLineEdit* TextOf(QWidget* focus) {
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(focus);
}

// The letter after a text's mnemonic mark, or 0.
QChar Mnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&')
                return text[i + 1].toLower();
            ++i;
        }
    return QChar();
}

// The labelled fields, check boxes and radio buttons of a dialog shown that have no Alt+letter, and the
// letters two of its controls share (the main menu's letters count for a dialog inside the main window).
std::string MissingOrShared(QWidget& dialog) {
    std::string out;
    std::map<QChar, std::string> taken;
    const auto take = [&](QChar letter, const std::string& who) {
        if (auto it = taken.find(letter); it != taken.end())
            out += "\n  '" + std::string(1, char(letter.unicode())) + "' of \"" + who + "\" and \"" +
                   it->second + "\"";
        taken[letter] = who;
    };
    if (!dialog.isWindow())
        if (QMenuBar* bar = dialog.window()->findChild<QMenuBar*>())
            for (QAction* a : bar->actions())
                if (const QChar m = Mnemonic(a->text()); !m.isNull())
                    take(m, a->text().toStdString());
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog))
            continue;
        QString text;
        bool needs = false;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
            needs = l->buddy() != nullptr;
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            text = static_cast<QAbstractButton*>(w)->text();
            needs = true;
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
        }
        const QChar m = Mnemonic(text);
        if (!m.isNull())
            take(m, text.toStdString());
        else if (needs)
            out += "\n  no letter: \"" + text.toStdString() + "\"";
    }
    return out;
}

} // namespace

class InputDialogKeys : public FirstRunTest {
protected:
    FSegContDialog* ActiveInputDialog() {
        QMdiSubWindow* child = app->Frame()->GetClientWindow()->activeSubWindow();
        return child ? dynamic_cast<FSegContDialog*>(child->widget()) : nullptr;
    }
    // Input > Roadways on the example, once the dialog has the keyboard.
    FSegContDialog* OpenRoadways() {
        FVEPDocument* run = OpenTheStartRuns();
        if (!run)
            return nullptr;
        PaintPlan(PlanOf(run));
        Choose(65);
        QApplication::processEvents();
        FSegContDialog* dialog = ActiveInputDialog();
        return dialog && FocusIn(dialog) ? dialog : nullptr;
    }
    bool FocusIn(QWidget* dialog) {
        return QTest::qWaitFor(
            [dialog] {
                return QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget());
            },
            3000);
    }
};

TEST_F(InputDialogKeys, ReceiversOpenInTheNameAndNewGoesOnInTheNewObjectsName) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    PaintPlan(PlanOf(run));
    Choose(66);
    QApplication::processEvents();
    FSegContDialog* dialog = ActiveInputDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FocusIn(dialog));

    // The focus is in the page's name, its whole text selected: typing replaces it.
    QWidget* name = dialog->CurrentPage()->Control(IDC_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), name);
    ASSERT_NE(TextOf(name), nullptr);
    EXPECT_EQ(TextOf(name)->selectedText().toStdString(), dialog->GetObjectName());
    QTest::keyClicks(QApplication::focusWidget(), "North");
    EXPECT_EQ(TextOf(name)->text().toStdString(), "North");

    // Tab goes through every field of the page before it reaches a button of the dialog.
    std::vector<QWidget*> fields;
    for (QWidget* w : dialog->CurrentPage()->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !qobject_cast<QPushButton*>(w) && !(TextOf(w) && qobject_cast<QComboBox*>(w->parentWidget())))
            fields.push_back(w);
    QWidget* focus = QApplication::focusWidget();
    std::set<QWidget*> reached{focus};
    for (int tab = 0; tab < 20 && !qobject_cast<QPushButton*>(focus); ++tab) {
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        reached.insert(focus);
    }
    for (QWidget* f : fields)
        EXPECT_TRUE(reached.count(f)) << f->metaObject()->className() << " is reached before the buttons";

    // New: the typed name is given up, and the focus goes to the new receiver's name, selected.
    boxes.Answer(IDNO);
    QTest::mouseClick(dialog->ControlAs<QPushButton>(IDC_NEW), Qt::LeftButton);
    name = dialog->CurrentPage()->Control(IDC_NAME);
    ASSERT_EQ(QApplication::focusWidget(), name) << "New leaves the focus in the name, not on its button";
    const std::string offered = dialog->GetObjectName();
    EXPECT_EQ(TextOf(name)->selectedText().toStdString(), offered);
    QTest::keyClicks(name, "East");
    QTest::keyClick(name, Qt::Key_Space);
    QTest::keyClicks(name, "1");
    EXPECT_EQ(TextOf(name)->text().toStdString(), "East 1") << "a space types, it does not press New again";
    QTest::mouseClick(dialog->ControlAs<QPushButton>(IDC_APPLY), Qt::LeftButton);
    FReceiver* made = run->FindReceiverByName("East 1");
    ASSERT_NE(made, nullptr) << "the typed name is the new receiver's";
    made->Release();
    FReceiver* first = run->FindReceiverByName("North");
    EXPECT_EQ(first, nullptr) << "the name typed before New was not stored";
    if (first)
        first->Release();
}

// Each labelled field has an Alt+letter no other control of its dialog has, and the letter takes the focus
// to it; in an input dialog the main menu's letters stay the menu's.
TEST_F(InputDialogKeys, EveryLabelledFieldHasALetterOfItsOwn) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    PaintPlan(PlanOf(run));
    WithModal<TDialog>(150, [&](TDialog& d) {
        EXPECT_EQ(MissingOrShared(d), "") << "Setup > General";
        auto* humidity = d.ControlAs<QLineEdit>(IDC_HUMIDITY);
        ASSERT_NE(humidity, nullptr);
        QLabel* label = nullptr;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy() == humidity)
                label = l;
        ASSERT_NE(label, nullptr) << "the humidity's label names it";
        const QChar letter = Mnemonic(label->text());
        ASSERT_FALSE(letter.isNull()) << label->text().toStdString();
        // The keys go to the active window, as they do on the screen.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(d.windowHandle(), Qt::Key(Qt::Key_A + (letter.unicode() - 'a')), Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), humidity)
            << "Alt+" << char(letter.unicode()) << " " << label->text().toStdString() << " focus "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
            << " active "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                             : "none");
        d.done(IDCANCEL);
    });
    for (int command : {65, 66, 67}) {
        SCOPED_TRACE(command);
        Choose(command);
        QApplication::processEvents();
        FSegContDialog* dialog = ActiveInputDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(MissingOrShared(*dialog), "") << dialog->GetDialogTitle();
        // Another page has its own fields, and they get letters too.
        TTabStrip* tabs = dialog->TabControl();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(dialog->CurrentIndex(), 1);
        EXPECT_EQ(MissingOrShared(*dialog), "") << dialog->GetDialogTitle() << ", second page";
        boxes.Answer(IDNO);
        dialog->CloseDialog();
        QApplication::processEvents();
    }
}

// Edit > Append Row takes the keyboard to the new row: what is typed next fills its first cell and leaves the
// roadway's name as it was.
TEST_F(InputDialogKeys, TypingAfterAppendRowFillsTheNewRow) {
    FSegContDialog* dialog = OpenRoadways();
    ASSERT_NE(dialog, nullptr);
    const std::string name = dialog->GetObjectName();
    TSpreadSheet* sheet = dialog->Sheet();
    const int rows = sheet->GetMaxRows();
    Choose(293);
    Choose(293);
    ASSERT_EQ(sheet->GetMaxRows(), rows + 2);
    // The keys go where the focus is, as the user's do.
    for (char c : std::string("2000"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the cell takes its text once its editor closes
    EXPECT_EQ(sheet->GetCellText(1, rows + 2), "2000");
    QLineEdit* shown = TextOf(dialog->CurrentPage()->Control(IDC_NAME));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString(), name) << "the name is not typed over";
    boxes.Answer(IDNO);
    dialog->CloseDialog();
    QApplication::processEvents();
}

// From the page's last field Tab goes into the point sheet, out of it after its last cell, to the tab strip,
// then through the dialog's buttons and back to the page; Shift+Tab leaves the sheet before its first cell.
TEST_F(InputDialogKeys, TabGoesFromThePageThroughTheSheetToTheTabStripAndTheButtons) {
    FSegContDialog* dialog = OpenRoadways();
    ASSERT_NE(dialog, nullptr);
    TSpreadSheet* sheet = dialog->Sheet();
    QWidget* page = dialog->CurrentPage();
    const auto tab = [](Qt::Key key = Qt::Key_Tab) {
        QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget();
    };
    QWidget* focus = QApplication::focusWidget();
    QWidget* lastField = focus;
    ASSERT_TRUE(page->isAncestorOf(focus));
    for (int i = 0; i < 40 && page->isAncestorOf(focus); ++i) {
        lastField = focus;
        focus = tab();
    }
    ASSERT_EQ(focus, sheet) << "the page's last field is followed by the sheet";

    int shownColumns = 0;
    for (int c = 1; c <= sheet->GetMaxCols(); ++c)
        shownColumns += sheet->isColumnHidden(c - 1) ? 0 : 1;
    const int cells = sheet->GetMaxRows() * shownColumns;
    ASSERT_GT(cells, 1);
    int tabs = 0;
    while (focus == sheet && tabs <= cells) {
        focus = tab();
        ++tabs;
    }
    EXPECT_LE(tabs, cells) << "Tab leaves the sheet after its last cell";
    EXPECT_EQ(focus, dialog->TabControl()) << "the tab strip follows the sheet";

    // The buttons, each once, then the page again.
    std::set<QWidget*> buttons;
    for (focus = tab(); qobject_cast<QPushButton*>(focus) && buttons.size() < 10; focus = tab())
        buttons.insert(focus);
    std::set<QWidget*> enabled;
    for (int id : {int(IDC_CLOSE), int(IDC_APPLY), int(IDC_NEW), int(IDC_DELETE)})
        if (QWidget* b = dialog->Control(id); b && b->isEnabled() && b->isVisible())
            enabled.insert(b);
    EXPECT_EQ(buttons, enabled);
    EXPECT_TRUE(page->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "none");

    // Back into the sheet from the tab strip: Shift+Tab goes cell by cell and leaves before the first.
    dialog->TabControl()->setFocus(Qt::TabFocusReason);
    focus = tab(Qt::Key_Backtab);
    ASSERT_EQ(focus, sheet);
    sheet->SetActiveCell(2, 1);
    EXPECT_EQ(tab(Qt::Key_Backtab), sheet);
    focus = tab(Qt::Key_Backtab);
    EXPECT_TRUE(page->isAncestorOf(focus)) << "Shift+Tab before the first cell goes back to the page";
    EXPECT_EQ(focus, lastField) << "to the page's last field";
    // Shift+Tab on into a prefilled field: what is typed replaces its text.
    for (int i = 0; i < 20 && !(TextOf(focus) && !TextOf(focus)->text().isEmpty()); ++i)
        focus = tab(Qt::Key_Backtab);
    ASSERT_NE(TextOf(focus), nullptr) << focus->metaObject()->className();
    const std::string before = TextOf(focus)->text().toStdString();
    QTest::keyClick(focus, Qt::Key_P);
    const std::string typed = TextOf(focus)->text().toStdString();
    EXPECT_TRUE(typed == "p" || (before == "Average" && typed == "PCC")) << before << " became " << typed;
    boxes.Answer(IDNO);
    dialog->CloseDialog();
    QApplication::processEvents();
}

// A dialog closed gives the focus back to the window it came from: after Setup > General OK a menu letter
// opens its menu at once.
TEST_F(InputDialogKeys, AfterSetupGeneralOkAMenuLetterOpensItsMenu) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    PaintPlan(PlanOf(run));
    WithModal<TDialog>(150, [&](TDialog& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::mouseClick(d.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::focusWindow() != nullptr; }, 3000))
        << "a window takes the keyboard back";
    QWindow* keys = QGuiApplication::focusWindow();
    EXPECT_EQ(keys, app->Frame()->windowHandle());
    QTest::keyClick(keys, Qt::Key_I, Qt::AltModifier);
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "Alt+I opens the Input menu";
    EXPECT_EQ(menu->title().remove('&').toStdString(), "Input");
    menu->close();
}
