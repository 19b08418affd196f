// Objects entered point by point in the plan view with the mouse and the puck, snapping, the keypad, and
// points dragged with Ctrl.
#include "PlanViewFixture.h"

#include "ImageCompare.h"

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

// A creation button pressed to start and again to stop, a few times, names the objects one after the other.
TEST_F(ObjectInput, ACreationButtonTurnedOffUsesUpNoName) {
    const struct {
        int button;
        int clicks; // per turn; a polyline ends on its own button
        PtAllSetBase* (FVEPDocument::*set)() const;
        const char* name;
    } cases[] = {
        {180, 1, &FVEPDocument::Receivers, "Receiver"},
        {179, 2, &FVEPDocument::Barriers, "Barrier"},
        {176, 3, &FVEPDocument::GroundZones, "Ground Zone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int turn = 0; turn < 3; ++turn) {
            Press(c.button);
            for (int i = 0; i < c.clicks; ++i)
                Click(At(-90 + 40 * turn + 15 * i, 20 * i - 60 + 10 * c.button % 50));
            Press(c.button);
            ASSERT_EQ(plan->InputState(), kInputIdle);
        }
        PtAllSetBase* set = (doc->*c.set)();
        ASSERT_EQ(set->Count(), 3);
        for (int32 i = 0; i < set->Count(); ++i) {
            PtObject* o = nullptr;
            ASSERT_EQ(set->GetObject(o, i, PtFromStart), PtOK);
            PtString name;
            dynamic_cast<FPolylineObject*>(o)->GetName(&name);
            EXPECT_EQ(name.str(), std::string(c.name) + std::to_string(i + 1));
            o->Release();
        }
    }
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

// A view that records the object notifications it receives.
class CodeListener : public TView {
public:
    explicit CodeListener(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Listener"; }
    bool HandleNotification(int code, std::intptr_t) override {
        if (code >= vnObjectAdded && code <= vnObjectChanged)
            codes.push_back(code);
        return code == vnCommit || code == vnRevert;
    }
    std::vector<int> codes;
};

// Esc takes the last point back, one step after each point; with no step back left it gives the object up
// and ends the tool, so nothing half drawn stays in the run.
TEST_F(ObjectInput, EscapeTakesTheLastPointBackOnceThenEndsTheObjectOrGivesUpOneTooShort) {
    Press(181);
    Click(At(-60, 0));
    Click(At(0, 0));
    Click(At(60, 0));
    QTest::keyClick(plan, Qt::Key_Escape);
    ASSERT_EQ(Points(doc->Roadways()).size(), 1u);
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 2u);
    Click(At(40, 40));
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 3u);
    QTest::keyClick(plan, Qt::Key_Escape);
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 2u) << "a step back after each point";
    auto* listener = new CodeListener(*doc);
    QTest::keyClick(plan, Qt::Key_Escape);
    EXPECT_EQ(plan->InputState(), kInputIdle) << "no step back left: the roadway ends as it is";
    ASSERT_EQ(Points(doc->Roadways()).size(), 1u);
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 2u);
    EXPECT_EQ(listener->codes, (std::vector<int>{vnObjectChanged}));
    delete listener;

    // A single point taken back: the input goes on with nothing entered, and ending it deletes the object
    // and tells the other views.
    listener = new CodeListener(*doc);
    Press(181);
    Click(At(-30, -30));
    ASSERT_EQ(doc->Roadways()->Count(), 2);
    QTest::keyClick(plan, Qt::Key_Escape);
    EXPECT_EQ(plan->InputState(), kInputBegun);
    RightClick(At(0, 0));
    EXPECT_EQ(plan->InputState(), kInputIdle);
    EXPECT_EQ(doc->Roadways()->Count(), 1);
    EXPECT_EQ(listener->codes, (std::vector<int>{vnObjectAdded, vnObjectChanged, vnObjectDeleted}));
    delete listener;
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

// An input dialog that holds changes not yet applied.
class PendingDialog : public TView {
public:
    explicit PendingDialog(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Roadway Input"; }
    bool HandleNotification(int code, std::intptr_t) override { return code == vnObjectEditQuery; }
    void BringWindowToTop() override { ++broughtUp; }
    int broughtUp = 0;
};

TEST_F(ObjectInput, UnappliedDialogChangesStopInputAndDragging) {
    Press(179);
    Click(At(-50, 0));
    Click(At(50, 0));
    auto* dialog = new PendingDialog(*doc);
    Click(At(50, 50)); // the input is given up; what was stored stays
    EXPECT_EQ(plan->InputState(), kInputIdle);
    EXPECT_EQ(dialog->broughtUp, 1);
    EXPECT_FALSE(Button(179)->isChecked());
    ASSERT_EQ(Points(doc->Barriers()).size(), 1u);
    EXPECT_EQ(Points(doc->Barriers())[0].size(), 2u);

    const XY a = World(At(-50, 0)), b = World(At(50, 0));
    const TPoint mid = Pixel({(a.x + b.x) / 2, (a.y + b.y) / 2});
    Select(mid);
    ASSERT_EQ(plan->SelectionList().size(), 1u);
    boxes.ClearRecord();
    Mouse(QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::ControlModifier);
    Move({mid.x + 20, mid.y + 20}, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, {mid.x + 20, mid.y + 20}, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Roadway Input : site");
    EXPECT_EQ(boxes.Last().text,
              "You must First Apply Changes in Input Dialog \"Roadway Input : site\" before Moving a "
              "Point or Object(s).");
    EXPECT_EQ(boxes.Last().style, unsigned(MB_OK | MB_ICONHAND));
    EXPECT_EQ(dialog->broughtUp, 2);
    EXPECT_FLOAT_EQ(Points(doc->Barriers())[0][0].x, a.x);
    delete dialog;
}

TEST_F(ObjectInput, TheRubberBandFollowsTheMouseAndARepaintHidesIt) {
    const auto inked = [this](TPoint p) {
        return plan->BackingImage().pixel(p.x, p.y) != qRgb(255, 255, 255);
    };
    const TPoint anchor = At(-100, 0), first = At(100, 0), second = At(-100, 120);
    Press(178);
    Click(anchor);
    Move(first);
    EXPECT_TRUE(inked(At(0, 0)));
    Move(second); // the old band goes, the new one runs down from the anchor
    EXPECT_FALSE(inked(At(0, 0)));
    EXPECT_TRUE(inked(At(-100, 60)));
    plan->Invalidate(true);
    plan->UpdateWindow();
    EXPECT_FALSE(inked(At(-100, 60)));
    Move(second);
    EXPECT_TRUE(inked(At(-100, 60)));
    Press(178);
}

TEST_F(ObjectInput, AFinishedObjectIsDrawnSelected) {
    Press(178);
    for (TPoint p : {At(-150, 80), At(-60, -90), At(70, -40), At(160, 100)})
        Click(p);
    RightClick(At(0, 0));
    plan->Invalidate(true);
    plan->UpdateWindow();
    EXPECT_TRUE(MatchesReference(plan->BackingImage(),
                                 std::string(QAR_TEST_DATA_DIR) + "/planview/building-row-selected.png",
                                 0.002, "building-row-selected"));
}

TEST_F(ObjectInput, AnotherCreationButtonStoresTheObjectAndBeginsTheNext) {
    Press(176);
    Click(At(-60, -60));
    Click(At(60, -60));
    Click(At(0, 60));
    Press(175); // a tree zone next; the ground zone is kept
    EXPECT_TRUE(Button(175)->isChecked());
    EXPECT_FALSE(Button(176)->isChecked());
    EXPECT_EQ(plan->InputState(), kInputBegun);
    ASSERT_EQ(Points(doc->GroundZones()).size(), 1u);
    EXPECT_EQ(Points(doc->GroundZones())[0].size(), 3u);
    // The right button before any point drops the new object: nothing is stored.
    RightClick(At(0, 0));
    EXPECT_EQ(plan->InputState(), kInputIdle);
    EXPECT_FALSE(Button(175)->isChecked());
    EXPECT_EQ(doc->TreeZones()->Count(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}
