// The plan view's own commands from the main menu, and its answers to the dialogs' selection requests.
#include "PlanViewFixture.h"

// Every test starts with a run named "site" already created; the fatal assertion in SetUp keeps a
// test body from running without it.
class PlanCommands : public PlanViewTest {
protected:
    void SetUp() override {
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
    }
    // Offsets are in pixels from the centre of the plan, so the tests' points don't depend on the
    // window size.
    TPoint At(int dx, int dy) const { return {plan->width() / 2 + dx, plan->height() / 2 + dy}; }
    // Gives the pixel halfway between two world points, a spot on the segment joining them and
    // away from its ends, for Select to click.
    TPoint Middle(XY p, XY q) {
        const TPoint s = Pixel(p), e = Pixel(q);
        return {(s.x + e.x) / 2, (s.y + e.y) / 2};
    }
};

TEST_F(PlanCommands, ReverseDirectionTurnsTheSelectedRoadwayRound) {
    std::vector<XY> road;
    // Builds a zigzag with offsets (-150, 0), (-50, 40), (50, 0) and (150, 40), so no two points
    // coincide and a reversed order shows up.
    for (int i = 0; i < 4; ++i)
        road.push_back(World(At(-150 + 100 * i, (i % 2) * 40)));
    AddStored(Make(&FPreferences::NewRoadway), road);
    const XY w1 = World(At(-100, 100)), w2 = World(At(100, 100));
    AddStored(Make(&FPreferences::NewBarrier), {w1, w2});

    Choose(298); // nothing selected
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You must first select one Roadway.");
    EXPECT_EQ(boxes.Last().caption, "Reverse Direction Error");

    Select(Middle(w1, w2));
    Choose(298);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, "Only Roadways may have their direction reversed.");

    Select(Middle(road[1], road[2]));
    Choose(298);
    // The count stays at 2 because a successful reversal raises no message box.
    EXPECT_EQ(boxes.Count(), 2u);
    const auto reversed = Points(doc->Roadways()).at(0);
    ASSERT_EQ(reversed.size(), 4u);
    // Point i must match original point 3 - i, so reversed[0] is road[3] and reversed[3] is
    // road[0].
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(reversed[i].x, road[3 - i].x) << i;
        EXPECT_FLOAT_EQ(reversed[i].y, road[3 - i].y) << i;
    }
    EXPECT_EQ(doc->GetEditOwner(), plan);
    Choose(24321); // and back
    EXPECT_FLOAT_EQ(Points(doc->Roadways()).at(0)[0].x, road[0].x);
}

TEST_F(PlanCommands, NavigationWaitsWhileAnObjectIsUnderInput) {
    EXPECT_TRUE(Enabled(55));
    // The first press begins the input and disables both commands; the same press again ends it.
    Press(177);
    EXPECT_FALSE(Enabled(55));
    EXPECT_FALSE(Enabled(CM_PANLEFT));
    Press(177);
    EXPECT_TRUE(Enabled(55));
}

// A view that records the selection lists it is sent.
class SelectionListener : public TView {
public:
    explicit SelectionListener(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Listener"; }
    bool HandleNotification(int code, std::intptr_t item) override {
        // The item is cast only for these two codes, whose senders here pass an
        // FSelectionListRecord. Just the list's size is kept, so nothing points into the sender's
        // list afterwards.
        if (code == vnBarrierSelection || code == vnSelectSegments) {
            codes.push_back(code);
            sizes.push_back(reinterpret_cast<FSelectionListRecord*>(item)->entities->size());
        }
        return true;
    }
    std::vector<int> codes;
    std::vector<std::size_t> sizes;
};

TEST_F(PlanCommands, ASelectionRequestIsAnsweredWithTheSelectedSegments) {
    const XY a = World(At(-100, 0)), b = World(At(0, 0)), c = World(At(100, 0));
    AddStored(Make(&FPreferences::NewBarrier), {a, b, c});
    auto* listener = new SelectionListener(*doc);
    Select(Middle(a, b));
    FSelectionRequestRecord request;
    // The reply arrives under the code named here, before NotifyViews returns, so the listener can
    // be checked straight away.
    request.replyCode = vnBarrierSelection;
    doc->NotifyViews(vnSelectionRequest, reinterpret_cast<std::intptr_t>(&request));
    ASSERT_EQ(listener->codes, std::vector<int>{vnBarrierSelection});
    EXPECT_EQ(listener->sizes[0], 1u);
    EXPECT_EQ(plan->SelectionList().size(), 1u);

    // Asked to highlight segments, the plan selects its own entities of them.
    std::list<FScreenEntity*> both(plan->GetDrawingData()->Entities()->begin(),
                                   plan->GetDrawingData()->Entities()->end());
    // Emptied first so that the final count of 2, one for each segment of a-b-c, can come only
    // from the notification.
    plan->SelectionList().clear();
    FSelectionListRecord highlight;
    highlight.entities = &both;
    doc->NotifyViews(vnSelectSegments, reinterpret_cast<std::intptr_t>(&highlight), listener);
    EXPECT_EQ(plan->SelectionList().size(), 2u);
    delete listener;
}
