// The subdivide-segment and combine-objects questions, answered as a user would.

#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/FSegmentDialogs.h"

#include "NOBJECT/FBarrier.h"
#include "ui/shell/ShellRunFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Opens the subdivide and combine dialogs on two barriers and a point, works their controls with
// clicks and text, and checks what they write back through the variables passed to their
// constructors. The dialogs are shown rather than executed, so a click on OK or Cancel returns to
// the test, which can then look at the result. The fixture owns the barriers and the point and
// releases them in TearDown before the base class cleans up.
class SegmentDialogsTest : public ShellRunTest {
protected:
    void SetUp() override {
        ShellRunTest::SetUp();
        run = NewRun("site");
        ASSERT_NE(run, nullptr);
        first = new FBarrier;
        first->SetName("Wall A");
        second = new FBarrier;
        second->SetName("Wall B");
        point = new FPoint;
        point->pointNumber = 7;
    }
    void TearDown() override {
        first->Release();
        second->Release();
        point->Release();
        ShellRunTest::TearDown();
    }
    static void Click(TDialog& d, int id) {
        // On the indicator: a radio button's row is wider than its caption.
        auto* button = d.ControlAs<QAbstractButton>(id);
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        QTest::mouseClick(button, Qt::LeftButton, {},
                          radio ? QPoint(6, button->height() / 2) : button->rect().center());
    }
    static void Type(TDialog& d, int id, const std::string& text) {
        // Replaces the whole text at once; no key strokes are sent.
        d.ControlAs<QLineEdit>(id)->setText(text.c_str());
    }

    FVEPDocument* run = nullptr;
    FBarrier* first = nullptr;
    FBarrier* second = nullptr;
    FPoint* point = nullptr;
    // Both outputs start at 5, a value no test expects back, so the constructor's reset to -1 can
    // be seen.
    int16 count = 5;
    double length = 5.0;
};

TEST_F(SegmentDialogsTest, SubdivideOpensByCountAndReturnsTheCountAsTyped) {
    run->SetUnitSystem(0);
    for (const char* typed : {"0", "1", "99"}) {
        FSubDivideSegmentDialog d(nullptr, *run, first, point, 100.0, count, length);
        // Both outputs are -1 from the start, and OK fills in just the chosen one. The output that
        // is no longer -1 tells the caller whether to divide by count or by length.
        EXPECT_EQ(count, -1);
        EXPECT_EQ(length, -1.0);
        d.show();
        EXPECT_EQ(d.windowTitle().toStdString(), "Subdivide Segment");
        EXPECT_EQ(d.GetDlgItemText(IDC_SEGMENT_NAME), "Wall A::7");
        EXPECT_EQ(d.GetDlgItemText(IDC_CURRENT_LENGTH), "100.00");
        EXPECT_EQ(d.GetDlgItemText(IDC_CURRENT_LENGTH_LABEL), "Length  (ft):");
        EXPECT_EQ(d.GetDlgItemText(IDC_SEGMENT_COUNT), "2");
        EXPECT_EQ(d.GetDlgItemText(IDC_RESULT_LENGTH), "50.00") << "half the segment";
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_BY_COUNT));
        EXPECT_FALSE(d.Control(IDC_RESULT_LENGTH)->isEnabled());
        Type(d, IDC_SEGMENT_COUNT, typed);
        Click(d, IDOK);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(count, std::atoi(typed));
        EXPECT_EQ(length, -1.0);
    }
    // The count still holds 99 from the loop, so the -1 found after Cancel shows that this
    // constructor reset it. 100 is the first value above the range, and OK then leaves the dialog
    // open.
    FSubDivideSegmentDialog refused(nullptr, *run, first, point, 100.0, count, length);
    refused.show();
    Type(refused, IDC_SEGMENT_COUNT, "100");
    Click(refused, IDOK);
    EXPECT_TRUE(refused.isVisible());
    EXPECT_EQ(boxes.Last().text, "Value not in range 0 to 99");
    Click(refused, IDCANCEL);
    EXPECT_EQ(refused.result(), IDCANCEL);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(length, -1.0);
}

TEST_F(SegmentDialogsTest, InAMetricRunTheLengthIsShownAndTypedInMetres) {
    run->SetUnitSystem(1);
    // The segment is passed in feet whatever the run's units: 100 ft * 0.3048 = 30.48 m, and half
    // of it is 15.24 m.
    FSubDivideSegmentDialog d(nullptr, *run, first, point, 100.0, count, length);
    d.show();
    EXPECT_EQ(d.GetDlgItemText(IDC_CURRENT_LENGTH), "30.48");
    EXPECT_EQ(d.GetDlgItemText(IDC_CURRENT_LENGTH_LABEL), "Length  (m):");
    EXPECT_EQ(d.GetDlgItemText(IDC_RESULT_LENGTH), "15.24");
    Click(d, IDC_BY_LENGTH);
    EXPECT_TRUE(d.Control(IDC_RESULT_LENGTH)->isEnabled());
    EXPECT_FALSE(d.Control(IDC_SEGMENT_COUNT)->isEnabled());
    // The way back: 3.048 m / 0.3048 = 10 ft.
    Type(d, IDC_RESULT_LENGTH, "3.048");
    Click(d, IDOK);
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_NEAR(length, 10.0, 1e-4) << "feet";
    EXPECT_EQ(count, -1);
}

TEST_F(SegmentDialogsTest, CombineProposesBothNamesAndTakesTheChosenDefaults) {
    FPolylineObject* chosen = first;
    std::string name = "unchanged";
    {
        FCombineObjectsDialog d(nullptr, first, second, chosen, name);
        // Passed in as the first barrier and cleared by the constructor, so after Cancel a null
        // tells the caller that nothing was chosen. The name is left alone until OK.
        EXPECT_EQ(chosen, nullptr);
        d.show();
        EXPECT_EQ(d.windowTitle().toStdString(), "Combine Objects");
        EXPECT_EQ(d.GetDlgItemText(IDC_COMBINED_NAME), "Wall A-Wall B");
        EXPECT_EQ(d.GetDlgItemText(IDC_DEFAULTS_FIRST), "Wall A");
        EXPECT_EQ(d.GetDlgItemText(IDC_DEFAULTS_SECOND), "Wall B");
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_DEFAULTS_FIRST));
        Click(d, IDCANCEL);
        EXPECT_EQ(chosen, nullptr);
        EXPECT_EQ(name, "unchanged");
    }
    FCombineObjectsDialog d(nullptr, first, second, chosen, name);
    d.show();
    Click(d, IDC_DEFAULTS_SECOND);
    // Longer than the name may be: of the 60 letters typed, 48 come back.
    Type(d, IDC_COMBINED_NAME, std::string(60, 'N'));
    Click(d, IDOK);
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_EQ(chosen, second);
    EXPECT_EQ(name, std::string(48, 'N'));
}

TEST_F(SegmentDialogsTest, HelpOpensTheDialogsTopicAndClosingQuitsIt) {
    FSubDivideSegmentDialog d(nullptr, *run, first, point, 100.0, count, length);
    d.show();
    // Help makes the first recorded call, with the topic number; closing the dialog makes the
    // second, which quits help.
    Click(d, IDC_HELP);
    Click(d, IDCANCEL);
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[0].data, 25791u);
    EXPECT_EQ(help.calls[1].command, HELP_QUIT);
}

} // namespace
