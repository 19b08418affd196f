/*
 * Checks that scripted doubles for message boxes, the wait cursor and progress gauges record what
 * the ordinary calls do. Each test that needs a double creates it first, then calls MessageBox,
 * FWaitCursorScope or CreateProgressGauge without handing the double over, so it must be alive
 * before the call. What was asked or shown is then read back from the double's own records.
 */
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

TEST(ScriptedMessageBox, RecordsBoxesAndAnswersFromItsQueue) {
    ScriptedMessageBox boxes;
    // One answer is queued for three boxes: the first takes it and the other two fall back to
    // their default buttons.
    boxes.Answer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Save?", "Run", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // An empty queue answers with the box's default button.
    EXPECT_EQ(MessageBox(nullptr, "Sure?", "Run", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Done", "Run", MB_OK), IDOK);
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.boxes[0].text, "Save?");
    EXPECT_EQ(boxes.boxes[0].caption, "Run");
    EXPECT_EQ(boxes.boxes[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
}

TEST(ScriptedMessageBox, NestedDoublesRestoreTheOuterOne) {
    ScriptedMessageBox outer;
    {
        // While it lives, the inner double takes the calls; the outer one must count just the box
        // raised after this scope ends.
        ScriptedMessageBox inner;
        MessageBox(nullptr, "inner", "", MB_OK);
        EXPECT_EQ(inner.Count(), 1u);
    }
    MessageBox(nullptr, "outer", "", MB_OK);
    ASSERT_EQ(outer.Count(), 1u);
    EXPECT_EQ(outer.Last().text, "outer");
}

TEST(DefaultButton, FollowsTypeAndDefaultFlag) {
    EXPECT_EQ(DefaultButtonOf(MB_OKCANCEL), IDOK);
    EXPECT_EQ(DefaultButtonOf(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // The flag picks by position: the third button of Yes, No, Cancel is Cancel.
    EXPECT_EQ(DefaultButtonOf(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    EXPECT_EQ(DefaultButtonOf(MB_YESNO), IDYES);
}

TEST(ScriptedWaitCursor, CountsTheStack) {
    ScriptedWaitCursor cursor;
    {
        FWaitCursorScope a;
        FWaitCursorScope b;
        EXPECT_EQ(cursor.depth, 2);
    }
    EXPECT_EQ(cursor.depth, 0);
    // The deepest nesting stays readable after both scopes have brought the depth back to 0.
    EXPECT_EQ(cursor.maxDepth, 2);
    EXPECT_FALSE(cursor.underflow);
}

TEST(ScriptedGauges, KeepTheLastDetailAndItsCountAndEveryDetailOnlyWhenAsked) {
    ScriptedGauges gauges;
    std::unique_ptr<IProgressGauge> g = CreateProgressGauge(nullptr, 0, 20, "Calculating");
    for (const char* text : {"one", "two", "three"})
        g->SetDetailText(text);
    EXPECT_EQ(gauges.gauges[0]->lastDetail, "three");
    EXPECT_EQ(gauges.gauges[0]->detailCount, 3u);
    EXPECT_TRUE(gauges.gauges[0]->details.empty());
    // Keeping the full list is asked for before the second gauge is created; the first kept just
    // its last text and a count.
    gauges.KeepDetails();
    std::unique_ptr<IProgressGauge> kept = CreateProgressGauge(nullptr, 0, 20, "Kept");
    kept->SetDetailText("one");
    kept->SetDetailText("two");
    EXPECT_EQ(gauges.gauges[1]->details, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(gauges.gauges[1]->lastDetail, "two");
    EXPECT_EQ(gauges.gauges[1]->detailCount, 2u);
}

TEST(ScriptedGauges, RecordStepsAndCancelFromTheChosenPosition) {
    ScriptedGauges gauges;
    gauges.CancelAt(10);
    {
        std::unique_ptr<IProgressGauge> g = CreateProgressGauge(nullptr, 0, 20, "Calculating");
        EXPECT_EQ(g->Step(5, 5, false), 0);
        EXPECT_EQ(g->Step(10, 5, true), 0) << "refresh only";
        EXPECT_EQ(g->Step(11, 5, false), 0) << "not a multiple";
        // 15 is the first step that is at or past 10, a multiple of the interval 5 and not a mere
        // refresh, so here the cancel shows as 2.
        EXPECT_EQ(g->Step(15, 5, false), 2);
        EXPECT_EQ(g->Result(), 2);
    }
    ASSERT_EQ(gauges.gauges.size(), 1u);
    EXPECT_EQ(gauges.gauges[0]->caption, "Calculating");
    // Positions are recorded for refreshes and non-multiples too, and the record outlives the
    // gauge it describes.
    EXPECT_EQ(gauges.gauges[0]->positions, (std::vector<int>{5, 10, 11, 15}));
    EXPECT_TRUE(gauges.gauges[0]->destroyed);
    std::unique_ptr<IProgressGauge> next = CreateProgressGauge(nullptr, 0, 20, "Next");
    EXPECT_EQ(next->Step(20, 5, false), 0) << "the cancel applied to one gauge";
}
