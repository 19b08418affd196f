// Objects entered point by point in the plan view with the mouse and the puck, snapping, the keypad, and
// points dragged with Ctrl.
#include "PlanViewFixture.h"

class ObjectInput : public PlanViewTest {
protected:
    void SetUp() override {
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
    }
    TPoint At(int dx, int dy) const { return {plan->width() / 2 + dx, plan->height() / 2 + dy}; }
};

TEST_F(ObjectInput, OneReceiverPerClickWhileTheButtonIsDown) {
    Press(180);
    EXPECT_TRUE(Button(180)->isChecked());
    const std::vector<TPoint> clicks = {At(-50, 0), At(0, 40), At(60, -30)};
    for (TPoint c : clicks) {
        Click(c);
        EXPECT_EQ(plan->InputState(), kInputBegun);
    }
    EXPECT_TRUE(Button(180)->isChecked());
    Press(180); // the button again ends the input
    EXPECT_FALSE(Button(180)->isChecked());
    EXPECT_EQ(plan->InputState(), kInputIdle);
    const auto receivers = Points(doc->Receivers());
    ASSERT_EQ(receivers.size(), clicks.size());
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const XY w = World(clicks[i]);
        ASSERT_EQ(receivers[i].size(), 1u);
        EXPECT_NEAR(receivers[i][0].x, w.x, 1e-3);
        EXPECT_NEAR(receivers[i][0].y, w.y, 1e-3);
    }
    EXPECT_EQ(plan->GetDrawingData()->Entities()->size(), clicks.size());
}

TEST_F(ObjectInput, APolylineEndsOnItsLastPointTheRightButtonOrItsOwnButton) {
    enum End { kSecondClick, kRightButton, kOwnButton };
    for (End end : {kSecondClick, kRightButton, kOwnButton}) {
        SCOPED_TRACE(end);
        const int32 before = doc->Barriers()->Count();
        Press(179);
        Click(At(-80, 20));
        Click(At(0, -20));
        Click(At(70, 10));
        EXPECT_EQ(plan->InputState(), kInputBand);
        if (end == kSecondClick)
            Click(At(70, 10));
        else if (end == kRightButton)
            RightClick(At(10, 10));
        else
            Press(179);
        EXPECT_EQ(plan->InputState(), kInputIdle);
        EXPECT_FALSE(Button(179)->isChecked());
        ASSERT_EQ(doc->Barriers()->Count(), before + 1);
        EXPECT_EQ(Points(doc->Barriers()).back().size(), 3u);
        // The finished object is selected: its two segments.
        EXPECT_EQ(plan->SelectionList().size(), 2u);
    }
}

TEST_F(ObjectInput, EscapeRemovesTheLastPointOnceAndAnEmptiedObjectLeavesTheRun) {
    Press(181);
    Click(At(-60, 0));
    Click(At(0, 0));
    Click(At(60, 0));
    QTest::keyClick(plan, Qt::Key_Escape);
    QTest::keyClick(plan, Qt::Key_Escape); // only one step back
    ASSERT_EQ(Points(doc->Roadways()).size(), 1u);
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 2u);
    Click(At(40, 40));
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 3u);
    Press(181);
    EXPECT_EQ(plan->InputState(), kInputIdle);

    // A single point taken back: the input goes on with nothing entered, and ending it deletes the object.
    Press(181);
    Click(At(-30, -30));
    ASSERT_EQ(doc->Roadways()->Count(), 2);
    QTest::keyClick(plan, Qt::Key_Escape);
    EXPECT_EQ(plan->InputState(), kInputBegun);
    RightClick(At(0, 0));
    EXPECT_EQ(plan->InputState(), kInputIdle);
    EXPECT_EQ(doc->Roadways()->Count(), 1);
}

TEST_F(ObjectInput, SnapTakesTheNearerEndAndTiesGoToTheEndPoint) {
    const XY a = World(At(-100, 0)), b = World(At(100, 0));
    AddStored(Make(&FPreferences::NewBarrier), {a, b});
    const TPoint pa = Pixel(a), pb = Pixel(b);
    struct Case {
        TPoint click;
        XY want;
    };
    const Case cases[] = {{{pa.x + 30, pa.y + 15}, a}, {{pb.x - 20, pb.y - 40}, b}};
    for (const Case& c : cases) {
        Press(180);
        Press(215);
        ASSERT_TRUE(app->ControlBar()->IsSnapDown());
        Click(c.click);
        Press(180);
        EXPECT_FALSE(app->ControlBar()->IsSnapDown()); // released at the end of every input
    }
    const auto receivers = Points(doc->Receivers());
    ASSERT_EQ(receivers.size(), std::size(cases));
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        EXPECT_FLOAT_EQ(receivers[i][0].x, cases[i].want.x) << i;
        EXPECT_FLOAT_EQ(receivers[i][0].y, cases[i].want.y) << i;
    }
}

TEST_F(ObjectInput, ASnapBetweenEquallyDistantEndsTakesTheEndPoint) {
    // Both ends on one spot: the distances are equal to the last bit.
    const XY at = World(At(40, 40));
    AddStored(Make(&FPreferences::NewGroundZone), {at, at, World(At(90, 90))});
    FScreenEntity* segment = nullptr;
    for (FScreenEntity* e : *plan->GetDrawingData()->Entities())
        if (auto* s = dynamic_cast<FVEPObjectScreenEntity*>(e);
            s && s->StartPoint().x == s->EndPoint().x && s->StartPoint().y == s->EndPoint().y)
            segment = e;
    ASSERT_NE(segment, nullptr);
    FPoint* end = nullptr;
    FPointOnDemand endRef(*segment->EndPointRef());
    ASSERT_EQ(endRef.LoadTarget(end), PtOK);
    app->ControlBar()->PressSnapButton();
    const TPoint p = Pixel(at);
    int16 x = int16(p.x + 3), y = int16(p.y + 4);
    FPoint snapped;
    ASSERT_TRUE(plan->SnapToNearestEnd(x, y, snapped));
    EXPECT_EQ(snapped.pointNumber, end->pointNumber);
    EXPECT_EQ(TPoint(x, y).x, p.x);
    app->ControlBar()->ReleaseSnapButton();
    EXPECT_FALSE(plan->SnapToNearestEnd(x, y, snapped)); // only with Snap down
}
