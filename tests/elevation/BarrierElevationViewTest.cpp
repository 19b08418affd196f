// The barrier-elevation view: the exaggerated design drawing, perturbation through the Barrier Analysis
// commands with their limits and notifications, segment stepping, Remember and Remember As, line of sight,
// and a perturbed design calculated end to end.
#include "ElevationFixture.h"
#include "ImageCompare.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FTrafficChoice.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/shell/FViewTemplates.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {
// The selection message with how to make the selection it asks for.
constexpr const char* kSelectASegment = "You must select a single Barrier Segment.  Open a barrier design "
                                        "(Barrier Analysis > Open), click one of its barrier segments in "
                                        "this view, then try again.";

std::string Reference(const char* name) {
    return std::string(QAR_TEST_DATA_DIR) + "/elevation/" + name;
}

// Only writes the preference, 0 for feet and 1 for metres. Views that are already open keep their
// labels until vnUnitsChanged is sent, so most tests call this before opening one. Release gives
// back what GetPreferences handed out.
void SetUnits(FVEPDocument& doc, int16 units) {
    FPreferences* p = doc.GetPreferences();
    p->unitSystem = units;
    p->Release();
}

// Types name into the next modal design picker and presses OK.
void AnswerPicker(const char* name) {
    // The picker blocks inside the command that opens it, so this must be called before that
    // command; the timer then fires in the dialog's own event loop. Only the pointer is captured,
    // so name must live until then, as a string literal does. A missing dialog fails the assertion
    // and leaves just the lambda.
    QTimer::singleShot(0, [name] {
        auto* d = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText(name);
        QTest::mouseClick(d->ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
}

} // namespace

TEST_F(ElevationTest, TheDesignIsDrawnFiveTimesHigherWithItsHeightsLabelled) {
    ASSERT_NE(NewDesignSite(), nullptr);
    SetUnits(*doc, 0);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle().toStdString(), "Barrier View-unsaved : " + doc->GetTitle());
    EXPECT_EQ(boxes.Count(), 0u) << "a subsource height above zero draws without a warning";

    const auto segments = Segments(*view);
    ASSERT_EQ(segments.size(), 2u);
    // Ground at z = 1 ft and 10-ft posts at the baseline: 5 and 55 in the drawing.
    EXPECT_NEAR(segments[0]->StartPoint().z, 5.0, 1e-5);
    // The post stands on the ground, so both are scaled together: (1 + 10) x 5 = 55. The label
    // still shows the true height of 10.
    EXPECT_NEAR(LineOf(segments[0]->StartPost()).end.z, 55.0, 1e-5);
    EXPECT_EQ(TextOf(segments[0]->HeightLabel()), "10.00");
    const QZ_PNT_3D at = TextAt(segments[0]->HeightLabel());
    EXPECT_NEAR(at.x, 41.0, 1e-5);
    EXPECT_NEAR(at.y, 28.0, 1e-5);
    EXPECT_NEAR(at.z, 41.0, 1e-5);

    // The roadway's subsource-height line 2 ft up, exaggerated; receivers on their 4.92-ft height.
    int roads = 0, receivers = 0;
    // The drawing holds mixed entities, sorted here by cast. The counts checked after the loop
    // keep it from passing when no roadway or receiver was drawn at all.
    for (FScreenEntity* e : *view->DesignDrawing()->Entities()) {
        if (auto* road = dynamic_cast<FBDRoadwayScreenEntity*>(e)) {
            ++roads;
            EXPECT_NEAR(LineOf(road->SubsourceLine()).start.z, 10.0, 1e-5);
        }
        if (auto* r = dynamic_cast<FBDReceiverScreenEntity*>(e)) {
            ++receivers;
            EXPECT_NEAR(LineOf(r->HeightLine()).end.z, 5.0 * 4.92, 1e-4);
        }
    }
    EXPECT_EQ(roads, 1);
    EXPECT_EQ(receivers, 2);

    // A change of unit system relabels the heights in metres.
    SetUnits(*doc, 1);
    // The preference alone changes nothing on screen; this notification makes the view rewrite its
    // labels. 10 ft x 0.3048 = 3.048, shown as 3.05.
    doc->NotifyViews(vnUnitsChanged, 0);
    EXPECT_EQ(TextOf(Segments(*view)[0]->HeightLabel()), "3.05");
}

TEST_F(ElevationTest, ADesignWithoutMembersOrSubsourceHeightStillDraws) {
    ASSERT_NE(NewDesignSite(), nullptr);
    auto* empty = new FBarrierDesign;
    empty->name = "empty";
    // The drawing data is used directly, without a view, so the extents can be read straight from
    // BuildDrawing.
    FQZDataBarrierDesign data(nullptr, doc, empty);
    FPoint lo, hi;
    data.BuildDrawing(lo, hi);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Warning");
    EXPECT_EQ(boxes.Last().text, "You will not be able to see Subsource Height Lines because the Subsource "
                                 "Height Preference is Zero.");
    // The warning does not stop the build. With no members to measure, the extents fall back to 0
    // to 640 by 0 to 480 rather than staying unset or collapsing to a point.
    EXPECT_FLOAT_EQ(lo.x.value, 0.0f);
    EXPECT_FLOAT_EQ(hi.x.value, 640.0f);
    EXPECT_FLOAT_EQ(hi.y.value, 480.0f);
    empty->Release();
}

TEST_F(ElevationTest, PerturbationsMoveOneStepWithinTheirLimitsAndNotifyOncePerCommand) {
    ASSERT_NE(NewDesignSite(), nullptr);
    SetUnits(*doc, 0);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    // Created after the view is open, so the counts below start from zero and cover just the
    // commands of this test.
    NotificationCounter counter(*doc);
    auto segments = Segments(*view);
    ASSERT_EQ(segments.size(), 2u);
    // Choices gives one step number per segment. With two steps down allowed the baseline is 2 + 1
    // = 3, which leaves 0 free to mean that the segment is removed.
    EXPECT_EQ(Choices(design), (std::vector<int16>{3, 3})) << "the baseline is number down + 1";

    Select(*view, {segments[0]});
    Choose(248); // Perturb Up
    Choose(248);
    EXPECT_EQ(Choices(design), (std::vector<int16>{5, 3}));
    // Two steps raise the 10-ft wall to 14 ft, so one step is 2 ft here.
    EXPECT_EQ(TextOf(segments[0]->HeightLabel()), "14.00");
    EXPECT_TRUE(view->VnIsDirty());
    Choose(248); // at the highest step: only a beep
    EXPECT_EQ(Choices(design), (std::vector<int16>{5, 3}));
    EXPECT_EQ(boxes.beeps.size(), 1u);
    // The refused third command sends nothing: two accepted commands on one segment give two of
    // each notification.
    EXPECT_EQ(counter.counts[vnObjectPerturbed], 2);
    EXPECT_EQ(counter.counts[vnPerturbFinished], 2);

    // Both segments selected: each moves and is announced, the command finishes once.
    Select(*view, {segments[0], segments[1]});
    Choose(249); // Perturb Down
    EXPECT_EQ(Choices(design), (std::vector<int16>{4, 2}));
    // Two segments moved, so 2 + 2 = 4 objects were announced, while the single command adds one
    // finish, 2 + 1 = 3.
    EXPECT_EQ(counter.counts[vnObjectPerturbed], 4);
    EXPECT_EQ(counter.counts[vnPerturbFinished], 3);

    // From two steps below the baseline, Shift+Down reaches 0, where the segment loses its walls.
    Select(*view, {segments[1]});
    // The key does the same as command 249. The second segment is at step 2 after the Perturb Down
    // above, so two presses take it through 1 to 0.
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Choices(design), (std::vector<int16>{4, 0}));
    EXPECT_EQ(TextOf(segments[1]->HeightLabel()), "0.00");
    // A removed segment stays in the drawing and can still be selected, but its post and top line
    // are null, so code that uses them must check first.
    EXPECT_EQ(segments[1]->StartPost(), nullptr);
    EXPECT_EQ(segments[1]->TopLine(), nullptr);
    // The label hangs 14 below the top of the wall. With the wall gone the top is the ground at 5,
    // which gives -9; a full 10-ft wall gives 55 - 14 = 41.
    EXPECT_NEAR(TextAt(segments[1]->HeightLabel()).z, 5.0 - 14.0, 1e-5);
    // Step 0 is the lower limit, so this is refused with a second beep, and the choices stay
    // within 0 to 5.
    Choose(249);
    EXPECT_EQ(boxes.beeps.size(), 2u);

    // Nothing, or nothing but a receiver, selected.
    view->SelectionList().clear();
    Choose(248);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You must select at least one Barrier Segment.");
    EXPECT_EQ(boxes.Last().caption, "Barrier View Error");
    for (FScreenEntity* e : *view->DesignDrawing()->Entities())
        if (e->GetEntityType() == kEntityReceiver) {
            Select(*view, {e});
            break;
        }
    // A receiver does not count as a segment, so a selection that holds nothing else gets the same
    // message as an empty one.
    Choose(248);
    EXPECT_EQ(boxes.Count(), 2u);
    // Two steps up, one command on both segments and two key presses make 5; the beeps and the
    // messages add none.
    EXPECT_EQ(counter.counts[vnPerturbFinished], 5);
}

TEST_F(ElevationTest, ASegmentWithoutItsPerturbationEntryIsSkippedAndTheCommandStillFinishes) {
    ASSERT_NE(NewDesignSite(), nullptr);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    NotificationCounter counter(*doc);
    auto segments = Segments(*view);
    ASSERT_EQ(segments.size(), 2u);
    // The first segment's entry leaves the wrapper behind the view's back.
    FBarrierWrapper* w = nullptr;
    // Get lends the stored object and PutBack returns it. The wrapper is held until its entry has
    // been returned.
    ASSERT_EQ(design->wrappers.Get(w, 0, PtFromStart), PtOK);
    FPerturb* first = nullptr;
    ASSERT_EQ(w->perturbations.Get(first, 0, PtFromStart), PtOK);
    // The entry stays in the list with its step of 3, but it no longer points at the barrier point
    // by which the segment would find it.
    first->firstPoint.SetTarget(nullptr);
    w->perturbations.PutBack(first);
    design->wrappers.PutBack(w);

    Select(*view, {segments[0], segments[1]});
    Choose(248);
    // The first step stays at 3 and the second goes from 3 to 4. The skipped segment is not
    // announced, shows no message and does not keep the command from finishing.
    EXPECT_EQ(Choices(design), (std::vector<int16>{3, 4}));
    EXPECT_EQ(counter.counts[vnObjectPerturbed], 1);
    EXPECT_EQ(counter.counts[vnPerturbFinished], 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ElevationTest, NextAndPreviousSegmentStepAlongTheBarrierAndStopAtItsEnds) {
    ASSERT_NE(NewDesignSite(), nullptr);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    auto segments = Segments(*view);
    Select(*view, {segments[0]});
    Choose(246); // Next Segment
    ASSERT_EQ(view->SelectionList().size(), 1u);
    EXPECT_EQ(view->SelectionList().front(), segments[1]);
    // At the end of the barrier the command keeps the selection as it is: it neither wraps round
    // to the first segment nor clears it.
    Choose(246);
    EXPECT_EQ(view->SelectionList().front(), segments[1]) << "the last segment has no next";
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier); // Previous Segment
    EXPECT_EQ(view->SelectionList().front(), segments[0]);
    // Command 247 is Previous Segment, the mirror case: the first segment stays selected.
    Choose(247);
    EXPECT_EQ(view->SelectionList().front(), segments[0]);
    EXPECT_EQ(boxes.Count(), 0u);

    Select(*view, {segments[0], segments[1]});
    // With two segments selected there is no single place to step from, so the command asks for
    // one instead of choosing.
    Choose(246);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, kSelectASegment);
    EXPECT_EQ(boxes.Last().caption, "Barrier View Error");
    EXPECT_EQ(boxes.Last().style, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(ElevationTest, ShiftKeysWithoutADesignSayToSelectASegment) {
    ASSERT_NE(NewDesignSite(), nullptr);
    // Created directly rather than through OpenView, so the view has no design. Its name therefore
    // stays "Barrier View", without the design name that is otherwise appended.
    auto* view = dynamic_cast<FBarrierElevationView*>(CreateBarrierElevationView(*doc));
    ASSERT_NE(view, nullptr);
    Paint(*view);
    QTest::keyClick(view, Qt::Key_A, Qt::ShiftModifier);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, kSelectASegment);
    EXPECT_STREQ(view->GetViewName(), "Barrier View");
}

TEST_F(ElevationTest, RememberAsRenamesAnUnsavedDesignAndCopiesANamedOne) {
    ASSERT_NE(NewDesignSite(), nullptr);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    NotificationCounter counter(*doc);
    Select(*view, {Segments(*view)[0]});
    Choose(248);
    EXPECT_TRUE(Enabled(228));
    // Remember stores the step from 3 to 4 and clears the dirty state, which in turn disables the
    // command until the next change.
    Choose(228); // Remember
    EXPECT_FALSE(view->VnIsDirty());
    EXPECT_FALSE(Enabled(228));

    // Queued first, because the next command does not return until its dialog has been answered.
    AnswerPicker("Plan A");
    Choose(229); // Remember As on "unsaved": a rename
    // An unsaved design is renamed in place: the view keeps the same object, so no replacement is
    // announced, and only the name and the title change.
    EXPECT_EQ(view->GetDesign(), design);
    EXPECT_EQ(design->name, PtString("Plan A"));
    EXPECT_EQ(counter.counts[vnBarrierDesignReplaced], 0);
    EXPECT_EQ(view->windowTitle().toStdString(), "Barrier View-Plan A : " + doc->GetTitle());

    Select(*view, {Segments(*view)[0]});
    // Takes the first segment from the remembered step 4 to 5. The copy made below must carry this
    // 5, although it was never remembered in Plan A.
    Choose(248); // unremembered change to Plan A
    AnswerPicker("Plan B");
    Choose(229); // a copy under the new name
    EXPECT_EQ(counter.counts[vnBarrierDesignReplaced], 1);
    FBarrierDesign* copy = view->GetDesign();
    // From here on design is the old Plan A and the view shows another object, so anything that
    // kept a pointer to the old design has to follow vnBarrierDesignReplaced.
    ASSERT_NE(copy, design);
    EXPECT_EQ(copy->name, PtString("Plan B"));
    EXPECT_TRUE(copy->IsStored());
    EXPECT_EQ(Choices(copy), (std::vector<int16>{5, 3})) << "the copy keeps the perturbations shown";
    EXPECT_EQ(design->name, PtString("Plan A")) << "the old design is read back as remembered";
    EXPECT_FALSE(view->VnIsDirty());
    // Paints at once instead of waiting for the event loop, so the pending set-up is done before
    // it is checked.
    view->UpdateWindow();
    EXPECT_EQ(view->SetUpPending(), 0) << "painted again from the design's extents";

    // A second view on the old design keeps its own name beside the first.
    FBarrierElevationView* other = OpenView(design);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->GetViewName(), "Barrier View-Plan A");
    EXPECT_STREQ(view->GetViewName(), "Barrier View-Plan B");
    // The two views have different names because their designs differ, so the title gets no window
    // index.
    EXPECT_EQ(view->windowTitle().toStdString(), "Barrier View-Plan B : " + doc->GetTitle());
}

TEST_F(ElevationTest, TheResultTablesNeedStoredResultsAndTheBarrierTablesDoNot) {
    ASSERT_NE(NewDesignSite(), nullptr);
    ASSERT_NE(OpenView(design), nullptr);
    for (int id : {131, 274, 275})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {134, 128, 187, 227, 229, 246, 247, 248, 249})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(228)) << "nothing to remember yet";
    FPreferences* p = doc->GetPreferences();
    // State 2 is enough to enable the result tables. No notification is sent, so the command state
    // must be worked out when it is asked for.
    p->resultsState = 2;
    p->Release();
    EXPECT_TRUE(Enabled(131));
    // No opener is installed for this id yet; the command has to cope with that silently.
    Choose(134); // without the tables installed nothing opens, and nothing breaks
    EXPECT_EQ(boxes.Count(), 0u);

    // With them, each of the five commands opens its table for the design shown here.
    std::vector<std::pair<int, FBarrierDesign*>> opened;
    for (int id : {131, 274, 275, 134, 128})
        InstallTableOpener(id, [&opened, id](FVEPDocument&, FBarrierDesign* shown) {
            // Recording the id together with the design shows both that each command reaches its
            // own opener and that it passes on the design of this view.
            opened.push_back({id, shown});
            return true;
        });
    for (int id : {131, 274, 275, 134, 128})
        Choose(id);
    // The openers hold a reference to the local vector, so they must be removed before the test
    // ends, or a later command would write to a vector that no longer exists.
    for (int id : {131, 274, 275, 134, 128})
        InstallTableOpener(id, nullptr);
    EXPECT_EQ(opened, (std::vector<std::pair<int, FBarrierDesign*>>{
                          {131, design}, {274, design}, {275, design}, {134, design}, {128, design}}));
}

TEST_F(ElevationTest, OpenShowsTheChosenDesignInANewView) {
    // The design gets a name here so that the picker can be answered with it.
    ASSERT_NE(NewDesignSite("Plan A"), nullptr);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    const std::size_t before = Client()->subWindowList().size();
    AnswerPicker("Plan A");
    Choose(227); // Open...
    EXPECT_EQ(Client()->subWindowList().size(), before + 1);
    // The list is in order of creation, so the last window is the one just opened.
    auto* opened = dynamic_cast<FBarrierElevationView*>(Client()->subWindowList().back()->widget());
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, view);
    // Both views show the same design object, not a copy of it.
    EXPECT_EQ(opened->GetDesign(), design);
}

TEST_F(ElevationTest, LineOfSightMarkersTakeTheColourOfTheirStatus) {
    // Statuses 0 and 1 have a colour each, while 2 to 5 share colour 3.
    const struct {
        int16 status;
        int16 colour;
    } cases[] = {{0, 2}, {1, 1}, {2, 3}, {4, 3}, {3, 3}, {5, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(FLOSScreenEntity::ColorOf(c.status), c.colour) << c.status;

    ASSERT_NE(NewDesignSite(), nullptr);
    SetUnits(*doc, 0);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    Choose(187); // Line of Sight
    // Without this check an empty result would pass the loop below, with zero markers matching
    // zero lines.
    EXPECT_GT(design->losLines.Count(), 0);
    int markers = 0;
    for (FScreenEntity* e : *view->DesignDrawing()->Entities())
        if (auto* m = dynamic_cast<FLOSScreenEntity*>(e)) {
            ++markers;
            // The distance is close to the largest float, about 3.4e38, so a marker cannot be the
            // nearest entity to a click and does not get in the way of picking a segment.
            EXPECT_GE(m->DistanceToSegment(view, 0, 0), 3.0e38);
        }
    EXPECT_EQ(markers, design->losLines.Count());
    EXPECT_TRUE(view->VnIsDirty());
    // Removing the first segment clears its sight lines; the markers stay and take the new colours.
    Select(*view, {Segments(*view)[0]});
    // Three steps down from the baseline of 3 reach 0, where the segment is removed.
    for (int i = 0; i < 3; ++i)
        Choose(249);
    std::map<int16, int> colours;
    for (FScreenEntity* e : *view->DesignDrawing()->Entities())
        if (auto* m = dynamic_cast<FLOSScreenEntity*>(e))
            ++colours[m->XArm()->color];
    EXPECT_GT(colours[kColorRed], 0) << "clear over the removed segment";
    EXPECT_GT(colours[kColorGreen], 0) << "blocked by the standing one";
    // The two colours add up to the number of markers, so no marker was lost and none kept a third
    // colour.
    EXPECT_EQ(colours[kColorRed] + colours[kColorGreen], markers);
    // The selection is dropped and the view repainted at once, so the image compared below shows
    // the design without a selected segment.
    view->SelectionList().clear();
    view->Invalidate(true);
    view->UpdateWindow();
    EXPECT_TRUE(MatchesReference(view->BackingImage(), Reference("design-line-of-sight.png"), 0.002,
                                 "design-line-of-sight"));
}

TEST_F(ElevationTest, APerturbationWithAZeroIncrementTakesItsStepAndSaysWhyNothingMoved) {
    ASSERT_NE(NewDesignSite(), nullptr);
    SetUnits(*doc, 0);
    FPoint* first = nullptr;
    ASSERT_EQ(wall->GetPointSet()->Get(first, 0, PtFromStart), PtOK);
    auto* start = dynamic_cast<FBarrierPoint*>(first);
    // The first point of the wall starts the first segment, and its increment is the one that
    // segment uses. It is changed and stored before the view opens.
    start->perturbationIncrement.value = 0.0f;
    ASSERT_EQ(start->Store(3), PtOK);
    wall->GetPointSet()->PutBack(first);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    auto segments = Segments(*view);
    ASSERT_EQ(segments.size(), 2u);

    Select(*view, {segments[0]});
    // Forgets the boxes shown while the site was set up, so the count covers this command alone.
    boxes.ClearRecord();
    Choose(248); // Perturb Up
    // The step goes from 3 to 4 although the height stays at 10 + 1 x 0 = 10, which is why the
    // user needs the message.
    EXPECT_EQ(Choices(design), (std::vector<int16>{4, 3})) << "the step is stored as with any increment";
    EXPECT_EQ(TextOf(segments[0]->HeightLabel()), "10.00");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Barrier View Error");
    EXPECT_EQ(boxes.Last().text, "The perturbation increment of the selected segment is 0, so its height does not "
                                 "change. Set the increment in the Increment column of Input > Barriers.");

    // With a segment whose height does move, nothing needs saying.
    Select(*view, {segments[0], segments[1]});
    boxes.ClearRecord();
    Choose(248);
    // The first segment again gains a step without moving, but the second one grows, so the
    // command has a visible effect and stays quiet.
    EXPECT_EQ(Choices(design), (std::vector<int16>{5, 4}));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ElevationTest, AClickOnAWallsFacePicksItsSegmentForTheSegmentCommands) {
    ASSERT_NE(NewDesignSite(), nullptr);
    SetUnits(*doc, 0);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    auto segments = Segments(*view);
    ASSERT_EQ(segments.size(), 2u);
    // Halfway along the first segment and near the top of its wall, where the user sees it.
    auto* s = segments[0];
    const QZ_PNT_3D base = s->StartPoint(), end = s->EndPoint();
    const FPoint& top = s->StartTop();
    // Four fifths of the way up from the base: a base at 5 and a top at 55 would give 5 + 0.8 x 50
    // = 45.
    const QZ_PNT_3D middle{(base.x + end.x) / 2, (base.y + end.y) / 2, base.z + 0.8 * (top.z.value - base.z)};
    int16 x = 0, y = 0;
    ASSERT_TRUE(view->WorldToScreen(middle, x, y));
    int16 bx = 0, by = 0;
    ASSERT_TRUE(view->WorldToScreen(QZ_PNT_3D{middle.x, middle.y, base.z}, bx, by));
    // Guards the test itself: nearer to the base line, the click could pick the segment without
    // touching its face.
    ASSERT_GT(std::abs(by - y), 25) << "the point is farther from the base line than a pick reaches";
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, y));
    // The click's result is read only after the test's clock has moved on and waiting events have
    // run.
    clock.Advance(300);
    QApplication::processEvents();
    ASSERT_EQ(view->SelectionList().size(), 1u);
    EXPECT_EQ(view->SelectionList().front(), segments[0]);
    boxes.ClearRecord();
    Choose(246); // Next Segment
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}

TEST_F(ElevationTest, APickLeavesAWallThatIsOnTheScreenWhereItIs) {
    ASSERT_NE(NewDesignSite(), nullptr);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    view->UpdateWindow();
    const TRect client = view->GetClientRect();
    // The right and bottom edges are outside the client area, so they are compared with less-than.
    // x and y are filled in before the bounds are tested.
    const auto onScreen = [&](const QZ_PNT_3D& p, int16& x, int16& y) {
        return view->WorldToScreen(p, x, y) && x >= client.left && x < client.right && y >= client.top &&
               y < client.bottom;
    };
    // Starts with the second segment, so the second round has to replace an existing selection and
    // not just make a first one.
    for (std::size_t i : {1u, 0u}) {
        SCOPED_TRACE(i);
        FBDBarrierScreenEntity* s = Segments(*view)[i];
        const QZ_PNT_3D a = s->StartPoint(), b = s->EndPoint();
        int16 ax = 0, ay = 0, bx = 0, by = 0;
        ASSERT_TRUE(onScreen(a, ax, ay) && onScreen(b, bx, by)) << "the whole wall shows before the pick";
        // Start and end are points on the base line, so the click lands on that line and does not
        // depend on the height of the wall.
        const QZ_PNT_3D middle{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        int16 mx = 0, my = 0;
        ASSERT_TRUE(view->WorldToScreen(middle, mx, my));
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(mx, my));
        clock.Advance(300);
        QApplication::processEvents();
        view->UpdateWindow();
        ASSERT_EQ(view->SelectionList().size(), 1u);
        ASSERT_EQ(view->SelectionList().front(), s);
        // Within a pixel: the status bar's new text may make the workspace a pixel smaller.
        const auto near = [](int16 u, int16 v) { return std::abs(u - v) <= 1; };
        int16 x = 0, y = 0;
        // Compares the ends with where they were before the click, so a pick that scrolled or
        // centred the view would show here.
        EXPECT_TRUE(onScreen(a, x, y) && near(x, ax) && near(y, ay)) << "start moved to " << x << "," << y;
        EXPECT_TRUE(onScreen(b, x, y) && near(x, bx) && near(y, by)) << "end moved to " << x << "," << y;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ElevationTest, RememberAsKeepsThePickedSegmentForTheNextPerturbation) {
    ASSERT_NE(NewDesignSite(), nullptr);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    auto segments = Segments(*view);
    const QZ_PNT_3D a = segments[1]->StartPoint(), b = segments[1]->EndPoint();
    int16 mx = 0, my = 0;
    ASSERT_TRUE(view->WorldToScreen(QZ_PNT_3D{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, mx, my));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(mx, my));
    clock.Advance(300);
    ASSERT_EQ(view->SelectionList().size(), 1u);
    Choose(248);
    // The picked second segment is now at step 4, the starting point for the two rounds below.
    ASSERT_EQ(Choices(design), (std::vector<int16>{3, 4}));
    // A rename of "unsaved", then a copy of the named design: each time the next Perturb Down moves the
    // same segment of the design the view shows.
    for (const char* name : {"Plan A", "Plan B"}) {
        SCOPED_TRACE(name);
        AnswerPicker(name);
        Choose(229);
        view->UpdateWindow();
        ASSERT_EQ(view->GetDesign()->name, PtString(name));
        ASSERT_EQ(view->SelectionList().size(), 1u);
        // Checks the type instead of comparing with the segment picked before, because Remember As
        // may leave the view with a different design and other entities.
        EXPECT_EQ(view->SelectionList().front()->GetEntityType(), kEntityBarrier);
        // The first round takes the renamed design from 4 to 3; the second takes the copy, which
        // starts from that 3, down to 2.
        Choose(249);
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    }
    // The second round made a copy, so the final steps are read from the design the view shows.
    // The first segment was never selected and is still at 3.
    EXPECT_NE(view->GetDesign(), design);
    EXPECT_EQ(Choices(view->GetDesign()), (std::vector<int16>{3, 2}));
}
