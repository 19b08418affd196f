// A skew section opened from the plan view's shown objects: its picture, its section line in the plan,
// and what it refuses.
#include "ImageCompare.h"
#include "PlanViewFixture.h"
#include "RunObjects.h"

#include "SCRNENTY/FSkewScreenEntities.h"
#include "UI/views/FSkewView.h"

#include <QImage>

namespace {

// Tests sections cut through six stored objects at known offsets along the plan's middle row, so
// that what a section line must cross follows from its end points. The fixture opens a run, stores
// the objects, collects the crossings from what the plan shows and hands them to a new view. The
// tests then check that view and the line it adds to the plan's drawing, before and after an undo
// or a close. OpenSection leaves the section active, so a menu command meant for the plan needs
// Activate(plan) first.
std::string Reference(const char* name) {
    return std::string(QAR_TEST_DATA_DIR) + "/planview/" + name;
}

class SkewView : public PlanViewTest {
protected:
    void SetUp() override {
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
        // World feet of the plan's middle, x across the section line.
        centre = World({plan->width() / 2, plan->height() / 2});
    }
    // Offsets are in world feet from the plan's middle, so the tests do not depend on where a new
    // run's window lies.
    XY W(float dx, float dy) const { return {centre.x + dx, centre.y + dy}; }
    // A segment across the section line (along the plan's middle row) at dx.
    std::vector<P3> Across(float dx, float z = 0) const {
        // The two ends lie 30 ft either side of the middle row, so a section along that row
        // crosses the object exactly at dx.
        return {{centre.x + dx, centre.y - 30, z}, {centre.x + dx, centre.y + 30, z}};
    }

    // A wall, a berm, a roadway and a receiver between two terrain lines.
    void AddFixture() {
        // Properties and names have to be complete before AddRunObject, which stores the object
        // and then releases it; the pointer is not used after that call. West to east the offsets
        // are -110, -70, -25, 30, 75 and 110.
        AddRunObject(*doc, Make(&FPreferences::NewTerrainLine), Across(-110, 0), "West");
        AddRunObject(*doc, Make(&FPreferences::NewTerrainLine), Across(110, 6), "East");
        FBarrier* wall = Make(&FPreferences::NewBarrier);
        wall->barrierType = 0;
        AddRunObject(*doc, wall, Across(-70, 1), "Wall", [](FPoint& p) {
            // A cast to a reference throws std::bad_cast if the wall made points of another class,
            // so a wrong point type cannot pass unnoticed. The setter runs before each point is
            // stored.
            auto& b = dynamic_cast<FBarrierPoint&>(p);
            b.height.value = 16.0f;
            b.perturbationIncrement.value = 2.0f;
            b.perturbationsUp = 1;
            b.perturbationsDown = 1;
        });
        FBarrier* berm = Make(&FPreferences::NewBarrier);
        berm->barrierType = 1;
        berm->topWidth.value = 8.0f;
        AddRunObject(*doc, berm, Across(-25, 2), "Berm",
                     [](FPoint& p) { dynamic_cast<FBarrierPoint&>(p).height.value = 10.0f; });
        FRoadway* road = Make(&FPreferences::NewRoadway);
        road->width.value = 24.0f;
        AddRunObject(*doc, road, Across(30, 3), "Road");
        FReceiver* receiver = Make(&FPreferences::NewReceiver);
        receiver->heightAboveGround.value = 5.0f;
        // A receiver is a single point, so it is put on the middle row itself; the other objects
        // reach across it.
        AddRunObject(*doc, receiver, {{centre.x + 75, centre.y, 4}}, "R1");
        plan->Invalidate(true);
        plan->UpdateWindow();
    }

    // The section line from dx0 to dx1 along the middle row, as the plan view opens it.
    FSkewView* OpenSection(float dx0 = -130, float dx1 = 130) {
        FScreenEntityList shown;
        // With -1 in place of an entity type, terrain lines, barriers, roadways and receivers all
        // come back. Crossings are taken from this list, so an object has to be shown in the plan
        // to appear in the section.
        plan->SelectInClientArea(shown, false, -1);
        const FPoint start = MakeViewPoint(centre.x + dx0, centre.y),
                     end = MakeViewPoint(centre.x + dx1, centre.y);
        auto crossings = CollectSkewCrossings(plan, shown, start, end);
        // The crossings are moved into the call and must not be used here afterwards. A null view
        // means that no section was opened, and the caller has to check for it.
        FSkewView* view = OpenSkewSection(*doc, std::move(crossings), start, end);
        if (!view)
            return nullptr;
        if (auto* child = qobject_cast<QMdiSubWindow*>(view->parentWidget())) {
            // The section's picture is compared with a stored image, so its window is given a
            // fixed size of 520 by 360 in the normal, not maximised, state.
            child->showNormal();
            child->resize(520, 360);
            app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        }
        // Pending resize and activation events are delivered first, so that the picture is painted
        // at the new size.
        QApplication::processEvents();
        view->UpdateWindow();
        return view;
    }
    // Finds the first section line in the run's drawing, or null if there is none. With two
    // sections open it cannot tell them apart, which is why that test counts the lines itself.
    FSkewViewScreenEntity* SectionLineInPlan() const {
        auto* data = dynamic_cast<FQZData*>(doc->GetDrawingData());
        for (FScreenEntity* e : *data->Entities())
            if (auto* s = dynamic_cast<FSkewViewScreenEntity*>(e))
                return s;
        return nullptr;
    }
    void Activate(QWidget* view) {
        app->Frame()->GetClientWindow()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(view->parentWidget()));
        view->setFocus();
        QApplication::processEvents();
    }
    void Close(QWidget* view) {
        qobject_cast<QMdiSubWindow*>(view->parentWidget())->close();
        QApplication::processEvents();
        // processEvents does not carry out deferred deletions, so they are sent explicitly.
        // Widgets waiting to be deleted are gone on return, and the closed view's pointer must not
        // be used again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Dark pixels of the plan's picture along its middle row between two world x offsets.
    std::pair<int, int> DarkAndLightAlong(float dx0, float dx1) {
        // The plan is repainted first because the count reads its backing image, which could still
        // show the state before a section was opened or closed.
        plan->Invalidate(true);
        plan->UpdateWindow();
        const QImage& image = plan->BackingImage();
        const TPoint a = Pixel(W(dx0, 0)), b = Pixel(W(dx1, 0));
        int dark = 0, light = 0;
        // Both end pixels count, and a grey level below 128 is dark. dx0 must not exceed dx1, or
        // the loop counts nothing and returns {0, 0}.
        for (int x = a.x; x <= b.x; ++x)
            (qGray(image.pixel(x, a.y)) < 128 ? dark : light)++;
        return {dark, light};
    }

    XY centre{0, 0};
};

// The line from -130 to 130 passes all six offsets of the fixture, so six crossings are expected,
// and one drawn entity for each.
TEST_F(SkewView, TheSectionThroughAWallABermARoadwayAndAReceiver) {
    AddFixture();
    FSkewView* view = OpenSection();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Crossings()->size(), 6u);
    EXPECT_EQ(view->GetHelpContext(), 62);
    EXPECT_EQ(view->coordinateLabels, 0);
    ASSERT_NE(view->SkewDrawing(), nullptr);
    EXPECT_EQ(view->SkewDrawing()->Entities()->size(), 6u);
    // 1 % of the pixels may differ: text rasterisation varies a little between machines.
    EXPECT_TRUE(MatchesReference(view->BackingImage(), Reference("skew-section.png"), 0.01, "skew-section"));

    // A picture only: nothing is selected or centred on, and a press pans.
    for (int id : {57, 215, 189, 200, 190, 199, 191, 201, 192, 198, 216, 202, 208, 217})
        EXPECT_FALSE(Enabled(id)) << id;
    // A copy, so the comparison below still has the old corner after the pan. Dragging 40 pixels
    // to the right brings in what lies to the left, so the window's minimum x must fall.
    const FPoint before = view->WindowMinimum();
    view->EvLButtonDown(0, {100, 100});
    EXPECT_EQ(view->Action(), 2);
    view->EvLButtonUp(0, {140, 100});
    EXPECT_TRUE(view->SelectionList().empty());
    EXPECT_LT(view->WindowMinimum().x.value, before.x.value);
}

TEST_F(SkewView, TheSectionLineIsDashedInThePlanWhileTheViewIsOpen) {
    AddFixture();
    // Created after the fixture's objects, so that the section line is the single addition it may
    // record.
    auto* recorder = new NotificationRecorder(*doc);
    // The stretch from -105 to -75 lies between the west terrain line at -110 and the wall at -70.
    // Nothing is drawn there beforehand, so dark pixels found later belong to the section line.
    const auto [darkBefore, lightBefore] = DarkAndLightAlong(-105, -75);
    EXPECT_EQ(darkBefore, 0);
    FSkewView* view = OpenSection();
    ASSERT_NE(view, nullptr);
    FSkewViewScreenEntity* line = SectionLineInPlan();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->SectionLine(), nullptr);
    EXPECT_EQ(std::string(line->SectionLine()->ltype), "QARDASH");
    EXPECT_NE(line->Arrow1(), nullptr);
    EXPECT_NE(line->Arrow2(), nullptr);
    PtString name;
    view->SectionLineObject()->GetName(&name);
    EXPECT_EQ(name.str(), "Skew Section : " + doc->GetTitle() + " : " + std::to_string(view->TitleIndex()));
    EXPECT_EQ(recorder->codes, std::vector<int>{vnObjectAdded});

    // A solid line would leave no light pixels and a missing one no dark pixels, so both counts
    // together show the dashes.
    const auto [dark, light] = DarkAndLightAlong(-105, -75);
    EXPECT_GT(dark, 3) << "drawn";
    EXPECT_GT(light, 3) << "with gaps";

    // The plan refuses to delete it.
    plan->SelectionList().push_front(line);
    Activate(plan);
    // The answer is queued before the command, because the message box comes up while Choose is
    // still running.
    boxes.Answer(IDOK);
    Choose(24325);
    EXPECT_EQ(boxes.Last().text, "You can not delete a Skew View Graphically.  The Skew View Line will be "
                                 "deleted automatically when its Skew View is closed.");
    EXPECT_EQ(boxes.Last().caption, "Delete Error");
    ASSERT_EQ(SectionLineInPlan(), line);

    // Earlier codes are dropped so that the count below covers the closing alone.
    recorder->codes.clear();
    Close(view);
    EXPECT_EQ(SectionLineInPlan(), nullptr);
    EXPECT_EQ(recorder->Count(vnObjectDeleted), 1);
    EXPECT_EQ(DarkAndLightAlong(-105, -75).first, 0) << "gone from the plan";
}

// Covers both directions: editing the roadway must not change the open section, while undo must
// leave it with a drawing and a line that match the plan again.
TEST_F(SkewView, UndoInThePlanRebuildsTheSectionWithItsLine) {
    AddFixture();
    FSkewView* view = OpenSection();
    ASSERT_NE(view, nullptr);
    const std::size_t entities = view->SkewDrawing()->Entities()->size();
    // An edit in the plan leaves the section alone; its undo rebuilds it from the run.
    FScreenEntityList shown;
    plan->SelectInClientArea(shown, true, kEntityRoadway);
    ASSERT_FALSE(shown.empty());
    Activate(plan);
    plan->SelectionList().assign({shown.front()});
    // Counted before the command, which adds one point to the selected roadway: from the 2 points
    // of Across to 3.
    const std::size_t points = Points(doc->Roadways()).at(0).size();
    Choose(209);
    ASSERT_EQ(Points(doc->Roadways()).at(0).size(), points + 1);
    EXPECT_EQ(view->SkewDrawing()->Entities()->size(), entities);
    Choose(24321);
    // The drawing is fetched from the view again, since the undo may have replaced the one seen
    // before.
    ASSERT_NE(view->SkewDrawing(), nullptr);
    view->UpdateWindow();
    EXPECT_EQ(view->SkewDrawing()->Entities()->size(), entities);
    FSkewViewScreenEntity* line = SectionLineInPlan();
    ASSERT_NE(line, nullptr);
    // The view's own pointer must lead to the entity now in the plan's drawing; one kept from
    // before the rebuild would fail here.
    EXPECT_EQ(line, view->SectionLineEntity());
    Close(view);
    EXPECT_EQ(SectionLineInPlan(), nullptr);
}

TEST_F(SkewView, TwoSectionsEachHaveTheirOwnLineAndTheRunClosesWithThemOpen) {
    AddFixture();
    FSkewView* first = OpenSection(-130, 130);
    FSkewView* second = OpenSection(-60, 60);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Between -60 and 60 lie the berm at -25 and the roadway at 30. The wall at -70 and the
    // receiver at 75 are outside.
    EXPECT_EQ(second->Crossings()->size(), 2u) << "the berm and the roadway";
    int lines = 0;
    for (FScreenEntity* e : *dynamic_cast<FQZData*>(doc->GetDrawingData())->Entities())
        lines += dynamic_cast<FSkewViewScreenEntity*>(e) != nullptr;
    EXPECT_EQ(lines, 2);
    PtString a, b;
    first->SectionLineObject()->GetName(&a);
    second->SectionLineObject()->GetName(&b);
    EXPECT_NE(a.str(), b.str());
    EXPECT_NE(first->TitleIndex(), second->TitleIndex());
    Activate(plan);
    Choose(24339); // File > Close
    QApplication::processEvents();
    // Deletions left over from closing the run are carried out here, inside the test, so that a
    // failure in them shows up now. Neither section pointer is used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->CurrentRun(), nullptr);
}

} // namespace

// View > New View > Skew Section, drawn in the plan with the mouse, opens the section in a view of its own.
TEST_F(SkewView, TheCommandFromThePlanOpensTheSectionOfTheLineDrawn) {
    AddFixture();
    FScreenEntityList shown;
    plan->SelectInClientArea(shown, false, -1);
    // The expected number comes from the same collecting function over the same line, so the test
    // compares the mouse route with the direct call. The ends lie 20 ft beyond the outer terrain
    // lines, which leaves room for rounding to whole pixels.
    const std::size_t crossed = CollectSkewCrossings(plan, shown, MakeViewPoint(W(-130, 0).x, W(-130, 0).y),
                                                     MakeViewPoint(W(130, 0).x, W(130, 0).y))
                                    ->size();
    ASSERT_GE(crossed, 5u);

    Choose(62);
    // The first click sets the start, the move carries the line along and the second click ends
    // it.
    Click(Pixel(W(-130, 0)));
    Move(Pixel(W(130, 0)));
    Click(Pixel(W(130, 0)));
    EXPECT_EQ(boxes.Count(), 0u);
    FSkewView* view = nullptr;
    // No pointer is returned by a menu command, so the section is looked up among the run's views.
    for (TView* v : doc->GetViews())
        if (auto* s = dynamic_cast<FSkewView*>(v))
            view = s;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Crossings(), nullptr);
    EXPECT_EQ(view->Crossings()->size(), crossed);
    EXPECT_NE(SectionLineInPlan(), nullptr);
}
