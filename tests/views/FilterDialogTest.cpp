// View > Show/Hide: the dialog's boxes, their exclusions, OK and Cancel, driven through the view's command.
#include "ViewsFixture.h"

#include "UI/views/FFilterDialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Runs what to do on the Show/Hide dialog once it is up, modally, from the command.
void WhenDialogShows(std::function<void(FFilterDialog&)> act) {
    // A zero-delay timer fires only when an event loop runs, and here that is the dialog's own
    // modal loop. So the action must be queued before the command that opens the dialog, and it
    // must end by clicking OK or Cancel, or the command would not return. It is captured by value
    // because this helper has returned by the time it runs.
    QTimer::singleShot(0, [act] {
        auto* dialog = dynamic_cast<FFilterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// A failed ASSERT leaves only this helper, and the caller's remaining clicks still run. The click
// lands 4 pixels from the left edge at mid height, on the check mark, since a check box wider than
// its label does not react over its whole width.
void Click(FFilterDialog& dialog, int id) {
    auto* box = dialog.ControlAs<QAbstractButton>(id);
    ASSERT_NE(box, nullptr) << id;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

} // namespace

TEST_F(ViewsTest, ShowHideChangesTheViewOnOkAndNothingOnCancel) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* view = Open<TestPlanView>(*doc, "Plan View");
    ASSERT_NE(view, nullptr);
    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    // The selected object has to be of the kind hidden later: the checks after OK expect the
    // selection to be emptied by hiding the receivers.
    ClickAt(*view, 100, 100);
    ASSERT_EQ(view->SelectionList().size(), 1u);

    WhenDialogShows([](FFilterDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Show/Hide QAR Objects");
        EXPECT_TRUE(d.IsDlgButtonChecked(223));
        Click(d, 223); // receivers off
        Click(d, 208); // barrier names on
        Click(d, IDCANCEL);
    });
    Choose(119);
    // Both settings still have their starting values although both boxes were toggled, so the
    // clicks must not reach the view's filter before OK.
    EXPECT_EQ(view->ShownFilter().ShowReceivers(), 1);
    EXPECT_EQ(view->ShownFilter().ShowBarrierText(), 0);
    EXPECT_EQ(view->SelectionList().size(), 1u) << "Cancel leaves the selection too";

    // The same two clicks work again because Cancel dropped the first ones: 223 goes from checked
    // to unchecked once more, and 208 the other way.
    WhenDialogShows([](FFilterDialog& d) {
        Click(d, 223);
        Click(d, 208);
        Click(d, IDOK);
    });
    Choose(119);
    EXPECT_EQ(view->ShownFilter().ShowReceivers(), 0);
    EXPECT_EQ(view->ShownFilter().ShowBarrierText(), 1);
    // Nobody clicked the roadways' box, so OK has to hand back untouched boxes unchanged.
    EXPECT_EQ(view->ShownFilter().ShowRoadways(), 1);
    EXPECT_TRUE(view->SelectionList().empty());
    EXPECT_EQ(app->StatusBar()->ShownIndicators().find("180"), std::string::npos)
        << "the receivers' indicator goes: " << app->StatusBar()->ShownIndicators();
}

TEST_F(ViewsTest, ShowHideKeepsReceiversAndContoursApartAndDisablesWhatTheViewCannotShow) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* view = Open<TestPlanView>(*doc, "Plan View");
    ASSERT_NE(view, nullptr);
    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    // The plan view offers contours with every object kind; take the tree zones off its offer.
    view->OfferedFilter().SetShowTreeZones(0);

    // This first session leaves neither receivers nor contours shown. The second one needs that
    // start, because either kind being shown would already disable the other's box.
    WhenDialogShows([](FFilterDialog& d) {
        Click(d, FFilterDialog::IDC_CLEARALLOBJECTS);
        Click(d, 224); // only the roadways shown
        Click(d, IDOK);
    });
    Choose(119);
    ASSERT_EQ(view->ShownFilter().ShowRoadways(), 1);
    ASSERT_EQ(view->ShownFilter().ShowReceivers(), 0);
    ASSERT_EQ(view->ShownFilter().ShowContours(), 0);

    // Capturing by reference is sound because the command returns only after the dialog has
    // closed. The flag shows that the checks inside the dialog were reached.
    bool ran = false;
    WhenDialogShows([&ran](FFilterDialog& dialog) {
        ran = true;
        for (int id : {203, 209, 215, 233, 234})
            EXPECT_FALSE(dialog.Control(id)->isEnabled()) << id << ": not offered";
        EXPECT_TRUE(dialog.Control(224)->isEnabled());
        EXPECT_TRUE(dialog.Control(237)->isEnabled());

        Click(dialog, FFilterDialog::IDC_SETALLOBJECTS);
        EXPECT_TRUE(dialog.IsDlgButtonChecked(223)) << "with both offered, the receivers win";
        EXPECT_FALSE(dialog.IsDlgButtonChecked(237));
        EXPECT_FALSE(dialog.IsDlgButtonChecked(203)) << "tree zones are not offered";
        EXPECT_FALSE(dialog.IsDlgButtonChecked(FFilterDialog::IDC_SETALLOBJECTS)) << "the button unchecks itself";
        EXPECT_TRUE(dialog.Control(237)->isEnabled()) << "Set All of the objects does not change enabling";

        Click(dialog, 223); // receivers off: the contours box stays usable
        // Receiver names alone shut out the contours, even with the receivers' own box off. The
        // second click on 206 lifts the exclusion again.
        Click(dialog, 206); // receiver names on
        EXPECT_FALSE(dialog.Control(237)->isEnabled());
        Click(dialog, 206);
        EXPECT_TRUE(dialog.Control(237)->isEnabled());
        // The exclusion also works the other way: checking contours disables all three of the
        // receivers' boxes until 237 is unchecked below.
        Click(dialog, 237);
        for (int id : {223, 206, 212})
            EXPECT_FALSE(dialog.Control(id)->isEnabled()) << id;
        Click(dialog, FFilterDialog::IDC_SETALLTEXT);
        EXPECT_FALSE(dialog.IsDlgButtonChecked(206)) << "no receiver names while contours are shown";
        EXPECT_TRUE(dialog.IsDlgButtonChecked(208));
        Click(dialog, 237);
        for (int id : {223, 206, 212})
            EXPECT_TRUE(dialog.Control(id)->isEnabled()) << id;

        Click(dialog, IDOK);
        EXPECT_EQ(dialog.result(), IDOK);
    });
    Choose(119);
    ASSERT_TRUE(ran);
    // The result follows from the clicks: contours were unchecked last, receivers went off after
    // Set All of the objects, barrier names came from Set All of the text, and barriers from Set
    // All of the objects.
    const FViewFilter& edited = view->ShownFilter();
    EXPECT_EQ(edited.ShowContours(), 0);
    EXPECT_EQ(edited.ShowReceivers(), 0);
    EXPECT_EQ(edited.ShowBarrierText(), 1);
    EXPECT_EQ(edited.ShowBarriers(), 1);
}
