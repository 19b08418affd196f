// Objects digitized with the puck over a registered plan sheet, the elevation keypad, and points
// dragged with Ctrl and put back with Undo.
#include "DialogNames.h"
#include "PlanViewFixture.h"

#include "UI/views/FZPuckDialog.h"

#include <QTimer>

#include <cmath>
#include <cstring>

// Drives the plan view with scripted tablet packets and with Ctrl mouse drags, then checks the
// stored points, the input state and the message boxes that result. PuckInput opens a run and
// registers the plan sheet on request, and PointDrag adds a three-point roadway for the drags to
// work on. A test that places points with the puck has to register the sheet first, press an
// object button next and only then send packets. Results are read back from the run's object sets,
// so they show what the run holds and not just what the view drew.
class PuckInput : public PlanViewTest {
protected:
    void SetUp() override {
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
    }
    // Offsets are pixels from the middle of the view with y growing downward, so a negative dy is
    // higher on the screen.
    TPoint At(int dx, int dy) const { return {plan->width() / 2 + dx, plan->height() / 2 + dy}; }

    // The plan sheet registered with a matrix from tablet counts to world feet.
    void Register(const double (&m)[4][4]) {
        FPreferences* p = doc->GetPreferences();
        // m is a reference to an array and not a pointer, so sizeof m covers all sixteen doubles.
        std::memcpy(p->planRegistration, m, sizeof m);
        p->planRegistered = 1;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        // Comes after the store, because the view works from the stored registration.
        plan->ApplyStoredRegistration();
    }
    void RegisterIdentity() {
        // With this matrix a tablet count equals a world foot: a packet at 200, 150 gives a point
        // at x 200, y 150, so tests can write world positions straight into Puck.
        const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        Register(identity);
    }
    // Sends a button-down packet. Movement without a button has to be sent through tablet
    // directly, with TBN_NONE.
    void Puck(unsigned button, int32 x, int32 y) { tablet.Send(button, TBN_DOWN, x, y); }
};

TEST_F(PuckInput, RefusedUntilThePlanIsRegistered) {
    Press(181);
    // The button alone is accepted and turns the tablet on; the refusal comes with the first
    // packet.
    EXPECT_TRUE(plan->IsTabletEnabled());
    Puck(0, 100, 100);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              "You must first register the Plan View before creating objects with the digitizer.");
    EXPECT_EQ(boxes.Last().caption, "Object Input Error");
    EXPECT_EQ(plan->InputState(), kInputIdle);
    // The refusal undoes the whole command: the button comes up, the tablet is let go and no empty
    // roadway stays in the run.
    EXPECT_FALSE(Button(181)->isChecked());
    EXPECT_FALSE(plan->IsTabletEnabled());
    EXPECT_EQ(doc->Roadways()->Count(), 0);
}

TEST_F(PuckInput, PointsComeThroughTheRegistrationAndPuckThreeEndsTheObject) {
    RegisterIdentity();
    Press(181);
    Puck(0, 100, 100);
    Puck(0, 200, 150);
    Puck(0, 300, 120);
    // Button 3 only ends the object. Its position is not taken as a point, so three points remain
    // after four packets.
    Puck(3, 300, 120);
    EXPECT_EQ(plan->InputState(), kInputIdle);
    const auto roads = Points(doc->Roadways());
    ASSERT_EQ(roads.size(), 1u);
    ASSERT_EQ(roads[0].size(), 3u);
    EXPECT_FLOAT_EQ(roads[0][1].x, 200);
    EXPECT_FLOAT_EQ(roads[0][1].y, 150);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PuckInput, MouseAndPuckDoNotMixInOneObject) {
    RegisterIdentity();
    Press(181);
    Puck(0, 100, 100);
    Click(At(10, 10));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You are already creating an object using the digitizer.");
    EXPECT_EQ(boxes.Last().caption, "Object Input Error");
    // The refused click added nothing; the roadway still has just its puck point.
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 1u);
    // Ends the first roadway, which stays in the run with its single point. That is why the next
    // one is found at index 1.
    Puck(3, 0, 0);

    Press(181);
    Click(At(10, 10));
    Puck(0, 100, 100);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, "You are already creating an object using the mouse.");
    EXPECT_EQ(Points(doc->Roadways())[1].size(), 1u);
    // A refused packet does not end the object: the mouse input goes on from its first point.
    EXPECT_EQ(plan->InputState(), kInputBand);
}

TEST_F(PuckInput, ThePuckPansTheViewWhenItLeavesTheVisibleArea) {
    RegisterIdentity();
    Press(181);
    Puck(0, 100, 100);
    const float width = plan->WindowMaximum().x.value - plan->WindowMinimum().x.value;
    // A movement packet far outside the window. With the identity registration it stands at world
    // 5000, 4000, which becomes the new centre.
    tablet.Send(0, TBN_NONE, 5000, 4000);
    const float cx = (plan->WindowMinimum().x.value + plan->WindowMaximum().x.value) / 2;
    const float cy = (plan->WindowMinimum().y.value + plan->WindowMaximum().y.value) / 2;
    EXPECT_NEAR(cx, 5000, 1e-2);
    EXPECT_NEAR(cy, 4000, 1e-2);
    // The width is unchanged, so the view was shifted and not zoomed.
    EXPECT_NEAR(plan->WindowMaximum().x.value - plan->WindowMinimum().x.value, width, 1e-2);
}

TEST_F(PuckInput, WithASingularRegistrationThePuckDoesNotSnap) {
    // Every tablet count lands on (100, 100): the matrix has no inverse.
    const double flat[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {100, 100, 0, 1}};
    // The offsets stand in the last row, so counts 7, 9 give x = 7*0 + 9*0 + 100 = 100, and y
    // likewise.
    Register(flat);
    const TPoint near = Pixel({100, 100});
    // The barrier's first end lies 6 pixels to the right of where the puck lands, so a snap to it
    // would show as an x other than 100.
    AddStored(Make(&FPreferences::NewBarrier), {World({near.x + 6, near.y}), World({near.x + 200, near.y})});
    Press(180);
    Press(215);
    Puck(0, 7, 9);
    const auto receivers = Points(doc->Receivers());
    ASSERT_GE(receivers.size(), 1u);
    EXPECT_FLOAT_EQ(receivers[0][0].x, 100);
    EXPECT_FLOAT_EQ(receivers[0][0].y, 100);
}

TEST_F(PuckInput, PuckButtonTenGivesTheLastPointTheKeypadsElevation) {
    RegisterIdentity();
    // Answers in place of the keypad dialog, so button 10 returns at once with 12.5 and no modal
    // window opens.
    plan->runKeypad = [](QWidget*, FCoordinate& value, FVEPDocument&) {
        value.value = 12.5f;
        return IDOK;
    };
    Press(181);
    Puck(10, 0, 0); // no band yet: nothing
    Puck(0, 100, 100);
    Puck(0, 200, 100);
    Puck(10, 0, 0);
    EXPECT_TRUE(plan->IsTabletEnabled());
    // The roadway is still being drawn, so its points are read from the object under input. Each
    // point taken with Get is given back with PutBack.
    FPointOnDemandLSet* set = plan->ObjectUnderInput()->GetPointSet();
    FPoint* last = nullptr;
    ASSERT_EQ(set->Get(last, 1, PtFromStart), PtOK);
    EXPECT_FLOAT_EQ(last->z.value, 12.5f);
    set->PutBack(last);
    ASSERT_EQ(set->Get(last, 0, PtFromStart), PtOK);
    // Only the last point takes the elevation; the one before it keeps its zero.
    EXPECT_FLOAT_EQ(last->z.value, 0.0f);
    set->PutBack(last);
}

// The keypad that puck button 10 opens: F1 shows its page, and the page names what the keypad shows.
TEST_F(PuckInput, TheKeypadsHelpPageNamesItsFields) {
    RegisterIdentity();
    Press(181);
    Puck(0, 100, 100);
    Puck(0, 200, 100);
    int resource = 0;
    // The starting text makes the last check fail if the timer never finds a keypad.
    std::string page, unnamed = "the keypad did not open";
    // Has to be queued before button 10 is sent: the keypad runs modally inside that call, and the
    // timer fires in its event loop.
    QTimer::singleShot(0, [&] {
        auto* keypad = dynamic_cast<FZPuckDialog*>(QApplication::activeModalWidget());
        if (!keypad)
            return;
        resource = keypad->GetResourceId();
        unnamed = dialog_names::Unnamed("qar/25794.html", dialog_names::NamesShown(keypad));
        QTest::keyClick(keypad->focusWidget() ? keypad->focusWidget() : keypad, Qt::Key_F1);
        if (!help.calls.empty())
            page = HelpPageFor(help.calls.back().file, help.calls.back().command, help.calls.back().data);
        // Closes the keypad; without it the call that opened it would not return.
        QTest::keyClick(keypad, Qt::Key_Escape);
    });
    Puck(10, 0, 0);
    EXPECT_EQ(resource, 25794);
    EXPECT_EQ(page, "qar/25794.html");
    EXPECT_EQ(unnamed, "") << "names the keypad shows that its page leaves out";
}

TEST_F(PuckInput, KeypadDigitsShiftInFromTheRight) {
    FCoordinate value(0.0f);
    FZPuckDialog keypad(nullptr, &value, doc);
    // Shown without a modal loop, so the test can send packets and read the text between them.
    keypad.show();
    QApplication::processEvents();
    ASSERT_TRUE(keypad.IsTabletEnabled());
    EXPECT_EQ(keypad.EditText(), "0.00");
    struct Step {
        unsigned button;
        const char* text;
    };
    // A digit moves the number one place left and enters as hundredths: 0.12 and then 5 gives
    // 1.25. Button 11 drops the last digit, 1.25 back to 0.12, and 12 clears. Buttons 10 and 13
    // leave 0.00 as it is, and 0 counts as a digit, turning 0.45 into 4.50.
    const Step steps[] = {{1, "0.01"},  {2, "0.12"},  {5, "1.25"},  {11, "0.12"}, {12, "0.00"},
                          {11, "0.00"}, {10, "0.00"}, {13, "0.00"}, {4, "0.04"},  {5, "0.45"},
                          {0, "4.50"},  {11, "0.45"}, {0, "4.50"}};
    for (const Step& s : steps) {
        tablet.Send(s.button, TBN_DOWN, 0, 0);
        EXPECT_EQ(keypad.EditText(), s.text) << s.button;
    }
    EXPECT_EQ(value.value, 0.0f); // nothing taken before OK
    // Button 14 acts as OK, and only now is the number written to value: 4.50 m is about 14.76 ft.
    tablet.Send(14, TBN_DOWN, 0, 0);
    EXPECT_EQ(keypad.result(), IDOK);
    // The run is metric: 4.50 m kept in feet.
    EXPECT_NEAR(value.value, 4.5 / 0.3048, 1e-3);
}

class PointDrag : public PuckInput {
protected:
    // The base set-up has to run first, since World needs an open plan. The roadway runs level
    // from a to b, 120 pixels, then down to the right to c.
    void SetUp() override {
        PuckInput::SetUp();
        a = World(At(-120, 0));
        b = World(At(0, 0));
        c = World(At(120, 60));
        AddStored(Make(&FPreferences::NewRoadway), {a, b, c});
    }
    // Works in whole pixels, so the result can be half a pixel off the true middle.
    TPoint Middle(XY p, XY q) {
        const TPoint s = Pixel(p), e = Pixel(q);
        return {(s.x + e.x) / 2, (s.y + e.y) / 2};
    }
    // A full Ctrl drag in two steps. The segment to be moved must already be selected, and Ctrl
    // has to be held in every event, because a move without it cancels the drag.
    void Drag(TPoint from, TPoint to) {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
        Move({(from.x + to.x) / 2, (from.y + to.y) / 2}, Qt::ControlModifier);
        Move(to, Qt::ControlModifier);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::ControlModifier);
    }
    // Reads the points afresh into a copy, so it must be called again after each change. The
    // fixture's roadway is the first in the run.
    std::vector<XY> Road() { return Points(doc->Roadways()).at(0); }
    static void ExpectAt(XY got, XY want) {
        EXPECT_NEAR(got.x, want.x, 1e-2);
        EXPECT_NEAR(got.y, want.y, 1e-2);
    }
    XY a{}, b{}, c{};
};

TEST_F(PointDrag, CtrlDragNearAnEndMovesThatPointAndUndoPutsItBack) {
    Select(Middle(a, b));
    ASSERT_EQ(plan->SelectionList().size(), 1u);
    const TPoint from = Pixel(b), to{from.x + 30, from.y + 40};
    // The expected move is a difference of two world positions, so it holds even where b does not
    // fall exactly on the pixel that was pressed.
    const XY delta{World(to).x - World(from).x, World(to).y - World(from).y};
    Drag(from, to);
    EXPECT_EQ(plan->Action(), 0);
    auto road = Road();
    ExpectAt(road[0], a);
    ExpectAt(road[1], {b.x + delta.x, b.y + delta.y});
    ExpectAt(road[2], c);
    EXPECT_EQ(plan->SelectionList().size(), 1u); // the moved segment stays selected
    Choose(24321);
    road = Road();
    ExpectAt(road[0], a);
    ExpectAt(road[1], b);
    ExpectAt(road[2], c);
    // The drag was one undo step, and nothing is left to undo after it.
    EXPECT_FALSE(Enabled(24321));
}

TEST_F(PointDrag, CtrlDragOnTheMiddleMovesTheWholeSelection) {
    Select(Middle(a, b));
    // The press is 60 pixels from either end, too far to pick a single point. Both a and b move,
    // while c, which is not on the selected segment, stays.
    const TPoint from = Middle(a, b), to{from.x - 25, from.y + 35};
    const XY delta{World(to).x - World(from).x, World(to).y - World(from).y};
    Drag(from, to);
    const auto road = Road();
    ExpectAt(road[0], {a.x + delta.x, a.y + delta.y});
    ExpectAt(road[1], {b.x + delta.x, b.y + delta.y});
    ExpectAt(road[2], c);
}

TEST_F(PointDrag, CtrlDragOnASegmentShorterThanThePickDistanceMovesTheWholeSelection) {
    // Both ends of the 4-pixel first segment are within reach of the press.
    const XY p = World(At(-100, -100)), q = World(At(-96, -100)), r = World(At(-40, -160));
    AddStored(Make(&FPreferences::NewBarrier), {p, q, r});
    // The middle of offsets -100 and -96 is -98, 2 pixels from each end, so neither end can be
    // preferred.
    const TPoint from = Middle(p, q), to{from.x + 30, from.y - 20};
    Select(from);
    ASSERT_EQ(plan->SelectionList().size(), 1u);
    const XY delta{World(to).x - World(from).x, World(to).y - World(from).y};
    Drag(from, to);
    const auto barrier = Points(doc->Barriers()).at(0);
    ExpectAt(barrier[0], {p.x + delta.x, p.y + delta.y});
    ExpectAt(barrier[1], {q.x + delta.x, q.y + delta.y});
    ExpectAt(barrier[2], r);
    ExpectAt(Road()[0], a);
}

TEST_F(PointDrag, DraggingTheLastVertexOfAClosedZoneBandsTheClosingEdgeToVertexZero) {
    const XY v0 = World(At(-60, -160)), v1 = World(At(60, -160)), v2 = World(At(60, -60)),
             v3 = World(At(-60, -60));
    AddStored(Make(&FPreferences::NewGroundZone), {v0, v1, v2, v3});
    // Selects the edge that ends in the last vertex. The edge from v3 back to v0 is drawn but has
    // no stored point of its own.
    Select(Middle(v2, v3));
    ASSERT_EQ(plan->SelectionList().size(), 1u);
    const TPoint from = Pixel(v3), to = At(-100, -30), zero = Pixel(v0);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(plan->Action(), kActionDrag);
    // Taken after the press, so any difference comes from the move alone. The copy is needed
    // because the backing image goes on being painted.
    const QImage before = plan->BackingImage().copy();
    Move(to, Qt::ControlModifier);
    const QImage after = plan->BackingImage().copy();
    // Some pixel near a point of the band from the moved vertex to vertex 0 is inverted.
    const auto banded = [&](double t) {
        // t runs from 0 at the moved vertex to 1 at vertex 0. At 0.5 the offsets are -80, -95,
        // halfway between -100, -30 and -60, -160. The loops below allow one pixel of rounding
        // each way.
        const int x = int(std::lround(to.x + t * (zero.x - to.x))),
                  y = int(std::lround(to.y + t * (zero.y - to.y)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (before.pixel(x + dx, y + dy) != after.pixel(x + dx, y + dy))
                    return true;
        return false;
    };
    // These places keep clear of both ends, where other lines meet. Even at 0.7 the band is 12
    // pixels left of the old closing edge.
    for (double t : {0.3, 0.5, 0.7})
        EXPECT_TRUE(banded(t)) << "the closing edge at " << t;
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::ControlModifier);
    const auto zone = Points(doc->GroundZones()).at(0);
    ASSERT_EQ(zone.size(), 4u);
    ExpectAt(zone[0], v0);
    ExpectAt(zone[3], {v3.x + World(to).x - World(from).x, v3.y + World(to).y - World(from).y});
}

TEST_F(PointDrag, LettingGoOfCtrlCancelsAndAnUnselectedSegmentStartsNothing) {
    Select(Middle(a, b));
    const TPoint from = Pixel(b);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(plan->Action(), kActionDrag);
    Move({from.x + 20, from.y + 20});
    // The cancelled state lasts until the button comes up; only then does the action return to 0.
    EXPECT_EQ(plan->Action(), kActionDragCancelled);
    Mouse(QEvent::MouseButtonRelease, {from.x + 20, from.y + 20}, Qt::LeftButton);
    EXPECT_EQ(plan->Action(), 0);
    ExpectAt(Road()[1], b);
    // A cancelled drag must not leave the run held for editing.
    EXPECT_EQ(doc->GetEditOwner(), nullptr);

    // A segment that neither is selected nor touches the selection.
    AddStored(Make(&FPreferences::NewBarrier), {World(At(-150, -150)), World(At(-50, -150))});
    Mouse(QEvent::MouseButtonPress, At(-100, -150), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(plan->Action(), 0);
    Mouse(QEvent::MouseButtonRelease, At(-100, -150), Qt::LeftButton, Qt::ControlModifier);
}

// An input dialog with changes not yet applied.
class PendingEditView : public TView {
public:
    explicit PendingEditView(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Roadway Input"; }
    // Says yes to the query for unapplied edits and to no other notification.
    bool HandleNotification(int code, std::intptr_t) override { return code == vnObjectEditQuery; }
};

// Takes a copy of a window's picture when a box comes up, then lets the scripted boxes answer.
class PictureAtBox final : public IMessageBoxService {
public:
    // Puts itself in front of the current box service and keeps that one in next, to pass boxes on
    // and to restore it at the end.
    explicit PictureAtBox(const QImage& window) : window(window), next(SetMessageBoxService(this)) {}
    ~PictureAtBox() override { SetMessageBoxService(next); }
    int Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) override {
        // Copied before the box is passed on, so it shows the window as it is while the box is up.
        picture = window.copy();
        return next->Show(owner, text, caption, style);
    }
    // A reference to the live image, not a copy: it must outlive this object and go on showing
    // what is painted.
    const QImage& window;
    IMessageBoxService* next;
    QImage picture;
};

TEST_F(PointDrag, ADragRefusedForAnUnappliedDialogLeavesNoLinesBehind) {
    Select(Middle(a, b));
    // The selection has to be painted before the comparison picture is taken, or its marks would
    // count as a difference.
    plan->UpdateWindow();
    const QImage before = plan->BackingImage().copy();
    PendingEditView pending(*doc);
    const TPoint from = Pixel(b), to{from.x + 30, from.y + 40};
    boxes.ClearRecord();
    PictureAtBox atBox(plan->BackingImage());
    Drag(from, to);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You must First Apply Changes in Input Dialog \"Roadway Input : " +
                                     doc->GetTitle() + "\" before Moving a Point or Object(s).");
    ExpectAt(Road()[1], b);
    EXPECT_TRUE(atBox.picture == before) << "the drag lines are gone while the box is up";
}

TEST_F(PointDrag, AMoveThatCannotBeStoredIsReportedAndTakenBackWhole) {
    // A traffic choice of another run, which the first run's database refuses to store.
    FPlanView* firstPlan = plan;
    FVEPDocument* firstRun = doc;
    // NewRun turns plan and doc to the new run, so the foreign choice is made there before both
    // are set back.
    ASSERT_NE(NewRun("other"), nullptr);
    FTrafficChoice* foreign = Make(&FPreferences::NewTrafficChoice);
    ASSERT_EQ(foreign->AssignToDatabase(doc->GetDatabase()), PtOK);
    plan = firstPlan;
    doc = firstRun;

    Select(Middle(a, b));
    const TPoint from = Middle(a, b), to{from.x + 30, from.y + 30};
    // The drag is sent in pieces because the bad reference has to be planted after the press and
    // before the release, when the move is stored.
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
    Move(to, Qt::ControlModifier);
    PtObject* road = nullptr;
    ASSERT_EQ(doc->Roadways()->GetObject(road, 0, PtFromStart), PtOK);
    FPointOnDemandLSet* set = dynamic_cast<FPolylineObject*>(road)->GetPointSet();
    FPoint* second = nullptr;
    ASSERT_EQ(set->Get(second, 1, PtFromStart), PtOK);
    // Only the second point is spoiled, so the failure comes after the first was stored and the
    // test can see that one taken back too.
    dynamic_cast<FRoadPoint*>(second)->trafficChoice.SetTarget(foreign);
    boxes.ClearRecord();
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_EQ(doc->GetEditOwner(), nullptr);
    // The first point had been moved and stored: it is back where it was.
    FPoint* first = nullptr;
    ASSERT_EQ(set->Get(first, 0, PtFromStart), PtOK);
    EXPECT_FLOAT_EQ(first->x.value, a.x);
    EXPECT_FLOAT_EQ(first->y.value, a.y);
    set->PutBack(first);
    // The reference is cleared before foreign is released.
    dynamic_cast<FRoadPoint*>(second)->trafficChoice.SetTarget(nullptr);
    set->PutBack(second);
    doc->Roadways()->PutBack(road);
    foreign->Release();
}

TEST_F(PuckInput, AnObjectThatCannotBeAssignedLeavesTheViewIdle) {
    FPlanView* first = plan;
    FVEPDocument* firstRun = doc;
    ASSERT_NE(NewRun("other"), nullptr);
    // A receiver of the other run cannot join the first one's database.
    FReceiver* stranger = Make(&FPreferences::NewReceiver);
    ASSERT_EQ(stranger->AssignToDatabase(doc->GetDatabase()), PtOK);
    boxes.ClearRecord();
    // Called on the first view by name, because plan now means the other run's view.
    first->BeginInput(stranger, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_EQ(first->InputState(), kInputIdle);
    EXPECT_EQ(first->ObjectUnderInput(), nullptr);
    EXPECT_FALSE(first->IsTabletEnabled());
    EXPECT_EQ(firstRun->Receivers()->Count(), 0);
}

TEST_F(PuckInput, PuckKeysTakeBackAPointAndToggleSnap) {
    RegisterIdentity();
    Press(181);
    Puck(15, 0, 0);
    EXPECT_TRUE(app->ControlBar()->IsSnapDown());
    // Snap is turned off again, so the points below are taken where the puck is.
    Puck(15, 0, 0);
    EXPECT_FALSE(app->ControlBar()->IsSnapDown());
    Puck(0, 100, 100);
    Puck(0, 200, 100);
    Puck(13, 0, 0);
    // A second take-back in a row does nothing; otherwise the roadway would lose its first point
    // as well.
    Puck(13, 0, 0); // once only
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 1u);
    Puck(0, 250, 150);
    // Puck 0 again on the last point's pixel ends the object, with the default beep.
    boxes.beeps.clear();
    Puck(0, 250, 150);
    EXPECT_EQ(plan->InputState(), kInputIdle);
    EXPECT_EQ(boxes.beeps, std::vector<unsigned>{0});
    // The closing packet adds no point: what remains is the first point and the one at 250, 150.
    EXPECT_EQ(Points(doc->Roadways())[0].size(), 2u);
}

TEST_F(PuckInput, EachPuckReceiverBeepsAsTheObjectIsComplete) {
    RegisterIdentity();
    Press(180);
    boxes.beeps.clear();
    Puck(0, 100, 100);
    Puck(0, 200, 100);
    // A receiver is complete with one point, so each packet finishes one and beeps.
    EXPECT_EQ(boxes.beeps, (std::vector<unsigned>{0xFFFF, 0xFFFF}));
    EXPECT_EQ(doc->Receivers()->Count(), 2);
    // The view stays ready for another receiver without the button being pressed again.
    EXPECT_EQ(plan->InputState(), kInputBegun);
}
