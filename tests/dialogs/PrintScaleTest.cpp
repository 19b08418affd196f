// The print-scale dialog on a run: the scale in the run, the margins in qar.ini.

#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/FSetPrintScaleDialog.h"

#include "ui/shell/ShellRunFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// An input dialog with edits it keeps when asked.
class EditingView : public TView {
public:
    explicit EditingView(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Roadway Input"; }
    // True in answer to the edit query means that the edits are kept and the caller must stop;
    // here that is so only for Cancel. Commit and revert are reported as handled without doing
    // anything.
    bool HandleNotification(int code, std::intptr_t) override {
        if (code == vnObjectEditQuery)
            return MessageBox(nullptr, "unapplied", "Roadway Input", MB_YESNOCANCEL) == IDCANCEL;
        return code == vnCommit || code == vnRevert;
    }
};

class PrintScaleTest : public ShellRunTest {
protected:
    void SetUp() override {
        ShellRunTest::SetUp();
        run = NewRun("site");
        ASSERT_NE(run, nullptr);
    }
    // Sets the units in the stored preferences and in the open document together, so the two
    // cannot disagree when the dialog is built.
    void SetUnits(int16 units) {
        FPreferences* p = run->GetPreferences();
        p->unitSystem = units;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        run->SetUnitSystem(units);
    }
    // Reads the record again from the database, so a change made only in memory would not pass for
    // a stored one. The caller releases the result.
    FPreferences* Stored() {
        FPreferences* p = run->GetPreferences();
        EXPECT_EQ(run->GetDatabase()->Reread(p), PtOK);
        return p;
    }
    // Looked up as QAbstractButton, which covers the radio buttons as well as the push buttons.
    static void Click(TDialog& d, int id) {
        QTest::mouseClick(d.ControlAs<QAbstractButton>(id), Qt::LeftButton);
    }
    static void Type(TDialog& d, int id, const char* text) { d.ControlAs<QLineEdit>(id)->setText(text); }
    // A missing key gives an empty text, which sets a margin never written apart from one written
    // as "0.000000".
    static std::string Ini(const char* key) {
        char text[40] = "";
        GetPrivateProfileString("QAR", key, "", text, sizeof text, "qar.ini");
        return text;
    }
    FVEPDocument* run = nullptr;
};

TEST_F(PrintScaleTest, AnEnglishRunFitsToThePageUntilAScaleIsChosen) {
    SetUnits(0);
    FSetPrintScaleDialog d(nullptr, *run);
    d.show();
    EXPECT_EQ(d.windowTitle().toStdString(), "Set Print Scale");
    EXPECT_TRUE(d.IsDlgButtonChecked(IDC_FIT_TO_PAGE));
    EXPECT_FALSE(d.Control(IDC_PRINT_SCALE)->isEnabled());
    EXPECT_EQ(d.GetDlgItemText(IDC_PRINT_SCALE), "100.00");
    EXPECT_EQ(d.GetDlgItemText(IDC_FIXED_SCALE), "1 inch = ");
    EXPECT_EQ(d.GetDlgItemText(IDC_PRINT_SCALE_UNIT), " (ft):");
    EXPECT_EQ(d.GetDlgItemText(IDC_HORIZONTAL_MARGIN), "0.00") << "a missing key reads as 0";
    EXPECT_EQ(d.GetDlgItemText(IDC_HORIZONTAL_MARGIN_UNIT), " (inch):");
    Click(d, IDC_FIXED_SCALE);
    EXPECT_TRUE(d.Control(IDC_PRINT_SCALE)->isEnabled());
    Type(d, IDC_PRINT_SCALE, "200");
    Type(d, IDC_HORIZONTAL_MARGIN, "0.5");
    Click(d, IDOK);
    EXPECT_FALSE(d.isVisible());
    FPreferences* p = Stored();
    EXPECT_EQ(p->printScale.value, 200.0f);
    EXPECT_EQ(p->fitToPage, 0);
    EXPECT_EQ(p->paperUnitFactor, 1.0f);
    p->Release();
    EXPECT_TRUE(run->IsDirty());
    EXPECT_EQ(Ini("HMARGIN"), "0.500000");
    // This margin was never typed, but OK writes both: the missing key was shown as 0.00 and is
    // stored as zero.
    EXPECT_EQ(Ini("VMARGIN"), "0.000000");
}

TEST_F(PrintScaleTest, AMetricRunShowsMetresPerCentimetreAndWritesTheMarginsInInches) {
    // The scale is stored in feet, 200, before the units change. The dialog then shows 200 x
    // 0.3048 = 60.96.
    FPreferences* p = run->GetPreferences();
    p->fitToPage = 0;
    p->printScale.value = 200.0f;
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    SetUnits(1);
    // The margins are kept in inches whatever the units of the run: 0.75 x 2.54 = 1.905 cm on
    // opening, and 2.54 cm typed below goes back as 1 inch.
    WritePrivateProfileString("QAR", "VMARGIN", "0.750000", "qar.ini");
    FSetPrintScaleDialog d(nullptr, *run);
    d.show();
    EXPECT_TRUE(d.IsDlgButtonChecked(IDC_FIXED_SCALE));
    EXPECT_TRUE(d.Control(IDC_PRINT_SCALE)->isEnabled());
    EXPECT_EQ(d.GetDlgItemText(IDC_PRINT_SCALE), "60.96");
    EXPECT_EQ(d.GetDlgItemText(IDC_FIXED_SCALE), "1 cm = ");
    EXPECT_EQ(d.GetDlgItemText(IDC_PRINT_SCALE_UNIT), " (m):");
    EXPECT_EQ(d.GetDlgItemText(IDC_VERTICAL_MARGIN), "1.90"); // 1.905 as a float
    EXPECT_EQ(d.GetDlgItemText(IDC_VERTICAL_MARGIN_UNIT), " (cm):");
    Type(d, IDC_HORIZONTAL_MARGIN, "2.54");
    Type(d, IDC_VERTICAL_MARGIN, "2.54");
    Click(d, IDOK);
    EXPECT_EQ(Ini("HMARGIN"), "1.000000");
    EXPECT_EQ(Ini("VMARGIN"), "1.000000");
    p = Stored();
    // Inches per centimetre, 1 / 2.54; in feet the factor is 1.
    EXPECT_EQ(p->paperUnitFactor, 0.3937008f);
    // Compared with a tolerance because the value went through the two-decimal text 60.96 and
    // back.
    EXPECT_NEAR(p->printScale.value, 200.0f, 0.01f);
    p->Release();
}

// OK is stopped twice for different reasons, first by the open edit and then by the range. Each
// time the dialog must stay open and nothing may reach the run or the ini file.
TEST_F(PrintScaleTest, OkStoresNothingWhileAnInputDialogKeepsItsEditsOrAValueIsRefused) {
    auto* view = new EditingView(*run);
    boxes.Answer(IDCANCEL);
    {
        FSetPrintScaleDialog d(nullptr, *run);
        d.show();
        Click(d, IDC_FIXED_SCALE);
        Type(d, IDC_PRINT_SCALE, "300");
        // A valid margin, typed so that the empty ini entry at the end proves the margins were
        // held back together with the scale.
        Type(d, IDC_HORIZONTAL_MARGIN, "3");
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(boxes.Last().text, "unapplied");
        // With the view gone nobody objects any more, so the second OK gets as far as checking the
        // value.
        delete view;
        Type(d, IDC_PRINT_SCALE, "100000");
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(boxes.Last().text, "Value not in range 0.000000 to 99999.000000");
        Click(d, IDCANCEL);
    }
    FPreferences* p = Stored();
    // Still the values of a new run: fitting to the page, scale 100.
    EXPECT_EQ(p->fitToPage, 1);
    EXPECT_EQ(p->printScale.value, 100.0f);
    p->Release();
    EXPECT_EQ(Ini("HMARGIN"), "");
}

TEST_F(PrintScaleTest, HelpOpensTheDialogsTopicAndClosingQuitsIt) {
    FSetPrintScaleDialog d(nullptr, *run);
    d.show();
    Click(d, IDC_HELP);
    Click(d, IDCANCEL);
    // One call opens the topic and the other ends the help, sent when the dialog closes.
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[0].data, 25793u);
    EXPECT_EQ(help.calls[1].command, HELP_QUIT);
}

} // namespace
