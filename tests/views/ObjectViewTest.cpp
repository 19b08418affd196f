// The object view: selection kept in step between views, Center View by Item, the view-name query and
// the close question, through the program's commands.
#include "ImageCompare.h"
#include "ViewsFixture.h"

#include <QMessageBox>
#include <QToolBar>

namespace {

std::string Reference(const char* name) {
    return std::string(QAR_TEST_DATA_DIR) + "/views/" + name;
}

// The centre is the midpoint of the window's world limits, so limits of 100 and 300 give 200.
// Comparing it before and after a command tells whether a view moved.
FPoint WindowCentre(FObjectView& view) {
    return MakeViewPoint((view.WindowMinimum().x.value + view.WindowMaximum().x.value) / 2,
                         (view.WindowMinimum().y.value + view.WindowMaximum().y.value) / 2);
}

} // namespace

TEST_F(ViewsTest, AClickInOneViewSelectsAndMarksTheSegmentInTheOther) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* a = Open<TestPlanView>(*doc, "Plan View");
    auto* b = Open<TestPlanView>(*doc, "Plan View");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->size(), a->size()) << "both at the program's cascade size, for one picture";

    ClickAt(*a, 200, 60); // the wall's only segment
    ASSERT_EQ(a->SelectionList().size(), 1u);
    // Only the first view was clicked, so a selection here can have come only through the
    // notification between views.
    ASSERT_EQ(b->SelectionList().size(), 1u) << "notification 21 selects it in the other view";
    EXPECT_EQ(b->SelectionList().front()->GetEntityType(), kEntityBarrier);
    // Only the start of the text is compared, because a click on a segment adds the point after
    // "Wall::". The double-click test below shows the text without it.
    EXPECT_EQ(a->StatusText().rfind("Barrier : Wall::", 0), 0u) << a->StatusText();
    EXPECT_EQ(b->StatusText(), a->StatusText());
    EXPECT_EQ(app->StatusBar()->MessageText(), a->StatusText());

    // The view is updated first so that the backing image holds the new selection marks when it is
    // compared.
    b->UpdateWindow();
    EXPECT_TRUE(MatchesReference(b->BackingImage(), Reference("selected-wall.png"), 0.002, "selected-wall"));
    a->UpdateWindow();
    EXPECT_TRUE(MatchesReference(a->BackingImage(), Reference("selected-wall.png"), 0.002, "selected-wall-a"))
        << "the clicked view shows the same marks";

    // A click on empty space empties the selection of the clicked view; with Shift it keeps it.
    ClickAt(*a, 200, 30, Qt::ShiftModifier);
    EXPECT_EQ(a->SelectionList().size(), 1u);
    ClickAt(*a, 200, 30);
    EXPECT_TRUE(a->SelectionList().empty());
    EXPECT_EQ(a->StatusText(), "");
}

TEST_F(ViewsTest, SelectAndDeselectByTypeFollowTheShownKinds) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* view = Open<TestPlanView>(*doc, "Plan View");
    ASSERT_NE(view, nullptr);
    view->setFocus();
    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    // The counts follow from the site's four objects: two receivers, one roadway and one wall.
    // Receivers give 2, adding the roadway gives 3, taking the receivers away leaves 1, and
    // selecting everything gives 4.
    Choose(193); // All Receivers
    EXPECT_EQ(view->SelectionList().size(), 2u);
    Choose(192); // All Roadways
    EXPECT_EQ(view->SelectionList().size(), 3u);
    Choose(203); // deselect the receivers
    EXPECT_EQ(view->SelectionList().size(), 1u);
    Choose(200);
    EXPECT_TRUE(view->SelectionList().empty());
    Choose(189); // everything inside the client area
    EXPECT_EQ(view->SelectionList().size(), 4u);
    // Hiding a kind must disable both its select and its deselect command, while the roadways'
    // command stays usable.
    view->ShownFilter().SetShowReceivers(0);
    EXPECT_FALSE(Enabled(193));
    EXPECT_FALSE(Enabled(203));
    EXPECT_TRUE(Enabled(192));
}

TEST_F(ViewsTest, CenterViewByItemCentresEveryViewThatShowsTheType) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* a = Open<TestPlanView>(*doc, "Plan View");
    auto* b = Open<TestPlanView>(*doc, "Plan View");
    auto* hiding = Open<TestPlanView>(*doc, "Plan View");
    ASSERT_TRUE(a && b && hiding);
    hiding->ShownFilter().SetShowReceivers(0);
    // This is recorded before any command, so the last check compares the view with its own start
    // and not with an assumed position.
    const FPoint hidingCentre = WindowCentre(*hiding);

    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    Choose(57); // nothing selected: nothing moves
    // The start near 200 is well away from the receiver's x of 300, so finding 300 later proves
    // that the view really moved.
    EXPECT_NEAR(WindowCentre(*a).x.value, 200.0f, 1.0f);

    ClickAt(*a, 300, 100); // receiver R1
    ASSERT_EQ(a->SelectionList().size(), 1u);
    // The command acts on the active view, so the view holding the selection is made active again
    // before it is chosen.
    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    Choose(57);
    for (TestPlanView* v : {a, b}) {
        EXPECT_NEAR(WindowCentre(*v).x.value, 300.0f, 0.01f);
        EXPECT_NEAR(WindowCentre(*v).y.value, 100.0f, 0.01f);
        ASSERT_EQ(v->SelectionList().size(), 1u);
        EXPECT_EQ(v->SelectionList().front()->GetEntityType(), kEntityReceiver);
    }
    EXPECT_FLOAT_EQ(WindowCentre(*hiding).x.value, hidingCentre.x.value) << "a view hiding receivers stays";
    EXPECT_TRUE(hiding->SelectionList().empty());
}

TEST_F(ViewsTest, TheViewNameQueryBringsTheOpenViewForward) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    TDocTemplate* tmpl = FindRunTemplate(*doc, "Perspective View");
    ASSERT_NE(tmpl, nullptr);
    TView* first = OpenViewFromTemplate(*doc, tmpl, "Perspective View");
    ASSERT_NE(dynamic_cast<FPerspectiveView*>(first), nullptr);
    // The plan view is opened second to take the front, so that the perspective view has to be
    // brought forward by the next request.
    auto* plan = Open<TestPlanView>(*doc, "Plan View");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(Client()->activeSubWindow()->widget(), plan);

    TView* again = OpenViewFromTemplate(*doc, tmpl, "Perspective View");
    // The same pointer, with still two views and two windows, shows that the open view was reused
    // and no second one was made.
    EXPECT_EQ(again, first);
    EXPECT_EQ(doc->GetViews().size(), 2u);
    EXPECT_EQ(Client()->subWindowList().size(), 2);
    // The cast turns the view pointer into one comparable with a widget. It is valid because the
    // dynamic_cast above has already confirmed the type.
    EXPECT_EQ(Client()->activeSubWindow()->widget(), static_cast<FPerspectiveView*>(first));
}

TEST_F(ViewsTest, ClosingAViewWithUnsavedInputAsksYesNoOrCancel) {
    struct Case {
        int answer;
        bool closes;
    };
    for (const Case& c : {Case{IDYES, true}, Case{IDNO, true}, Case{IDCANCEL, false}}) {
        SCOPED_TRACE(c.answer);
        // Each pass takes the current run if there is one and makes a new site otherwise, so it
        // does not matter whether closing the last view ended the run.
        FVEPDocument* doc = app->CurrentRun() ? app->CurrentRun() : NewSite();
        ASSERT_NE(doc, nullptr);
        auto* view = Open<TestPlanView>(*doc, "Plan View");
        ASSERT_NE(view, nullptr);
        // A QPointer becomes null when its object is deleted, which tells a window that is really
        // gone from one that is merely hidden. It is read only after Flush.
        QPointer<QMdiSubWindow> child = qobject_cast<QMdiSubWindow*>(view->parentWidget());
        ASSERT_TRUE(child);
        child->close(); // a clean view closes without a question
        Flush();
        EXPECT_FALSE(child);
        EXPECT_EQ(boxes.Count(), 0u);

        view = Open<TestPlanView>(*doc, "Plan View");
        child = qobject_cast<QMdiSubWindow*>(view->parentWidget());
        view->SetDirty(true, false);
        // The answer is set before closing because the question is asked and answered inside
        // close().
        boxes.Answer(c.answer);
        child->close();
        Flush();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, "Plan View:" + doc->GetTitle());
        EXPECT_EQ(boxes.Last().text, "Input Data Has Changed.  Do You Wish To Save It?");
        EXPECT_EQ(boxes.Last().style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(child.isNull(), c.closes);
        if (child) {
            EXPECT_EQ(view->IsDirtyFlag(), 1) << "Cancel keeps the view and its changes";
            // After Cancel the view is still open, so the pass cleans up itself: the flag is
            // cleared first and the view is then deleted directly, without going through the close
            // question.
            view->SetDirty(false, false);
            delete view;
            Flush();
        }
        // Each pass expects a count of zero after its first close, so the boxes recorded here must
        // not carry over.
        boxes.ClearRecord();
    }
}

TEST_F(ViewsTest, DoubleClicksTakeWholeObjectsAndRectanglesSelectInsideOrOnceOutside) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* view = Open<TestPlanView>(*doc, "Plan View");
    ASSERT_NE(view, nullptr);
    int16 x = 0, y = 0;
    ASSERT_TRUE(view->WorldPointToScreen(MakeViewPoint(200, 60), x, y));
    // The first click picks a point of the wall, and the second at the same place widens the
    // selection to the whole object.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, y));
    ASSERT_EQ(view->SelectionList().size(), 1u);
    EXPECT_EQ(view->StatusText(), "Barrier : Wall::") << "a whole object is described without a point";
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(x, y));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(x, y));
    EXPECT_TRUE(view->SelectionList().empty()) << "a double click on a selected object deselects it";

    // A rectangle round the two receivers; All Outside Rectangle applies to the next rectangle only.
    int16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The corners span x 80 to 320 and y 80 to 120 in world coordinates. Receiver R1 at (300, 100)
    // lies inside, the wall at y 60 outside.
    ASSERT_TRUE(view->WorldPointToScreen(MakeViewPoint(80, 120), x1, y1));
    ASSERT_TRUE(view->WorldPointToScreen(MakeViewPoint(320, 80), x2, y2));
    // These points hold screen positions, although they are built with the same helper as the
    // world points above.
    const FPoint lo = MakeViewPoint(x1, y1), hi = MakeViewPoint(x2, y2);
    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    Choose(191);
    EXPECT_EQ(view->SelectInside(), 0);
    view->SelectWindow(lo, hi);
    EXPECT_EQ(view->SelectionList().size(), 2u) << "the roadway and the wall lie wholly outside";
    // The outside mode has already switched itself back, so the same rectangle now selects what
    // lies inside it.
    EXPECT_EQ(view->SelectInside(), 1);
    view->SelectWindow(lo, hi);
    // Both passes give two objects, so the count cannot tell them apart; the type check below
    // does. Two rather than four also shows that the new selection replaced the old one.
    ASSERT_EQ(view->SelectionList().size(), 2u);
    for (FScreenEntity* e : view->SelectionList())
        EXPECT_EQ(e->GetEntityType(), kEntityReceiver);
}

TEST_F(ViewsTest, HelpOpensTheViewsTopic) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* view = Open<FPerspectiveView>(*doc, "Perspective View");
    ASSERT_NE(view, nullptr);
    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    QAction* button = nullptr; // the tool bar's Help button
    // The button is found by the command id kept in its data. This proves that the tool bar offers
    // Help, while the command itself is sent through the router.
    for (QAction* a : app->ControlBar()->Bar()->actions())
        if (a->data().toInt() == 262)
            button = a;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(app->Frame()->Router().Execute(262)); // what the button sends
    ASSERT_FALSE(help.calls.empty());
    EXPECT_EQ(help.calls.back().file, "qar.hlp");
    EXPECT_EQ(help.calls.back().command, HELP_CONTEXT);
    // With HELP_CONTEXT the data is a topic number, and 58 is the one expected while the
    // perspective view is active.
    EXPECT_EQ(help.calls.back().data, 58u);
}
