/*
 * Checks that a failed assertion shows its text in a message box and then hands the same text to a
 * replaceable action, and that the default action ends the process.
 */
#include "platform/base/Assert.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {
struct AssertionThrown : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace

TEST(Assert, ReportsExpressionFileAndLineThenRunsTheAction) {
    ScriptedMessageBox boxes;
    // Throwing gets control out of the failed assertion and back into the test, carrying the text
    // along.
    FAssertionAction previous = SetAssertionAction([](const char* text) { throw AssertionThrown(text); });
    // The assertion stands two lines below, so the two must move together.
    int line = __LINE__ + 2;
    try {
        QAR_ASSERT(1 + 1 == 3);
        FAIL() << "no assertion";
    } catch (const AssertionThrown& e) {
        std::string expected =
            "Assertion failed: 1 + 1 == 3, file base/AssertTest.cpp, line " + std::to_string(line);
        EXPECT_EQ(e.what(), expected);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, expected);
        EXPECT_TRUE(boxes.Last().style & MB_ICONHAND);
    }
    SetAssertionAction(std::move(previous));
}

TEST(AssertDeathTest, EndsTheProgramByDefault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(QAR_ASSERT(false), "Assertion failed: false, file base/AssertTest.cpp, line");
}
