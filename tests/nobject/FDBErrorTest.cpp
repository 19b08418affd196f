/*
 * Checks the caption, text, icon and owner of the message boxes that report database errors and
 * warnings. A ScriptedMessageBox records each box, so a test makes its report and then inspects
 * the last one.
 */
#include "NOBJECT/FDBError.h"

#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {
HWND SomeWindow() {
    return reinterpret_cast<HWND>(0x1234);
}
} // namespace

TEST(ReportDBError, CaptionTextAndIcon) {
    struct {
        int code;
        const char* caption;
    } cases[] = {{0, "DB Error"}, {-2005, "DB Error"}, {-1, "DB Error"}, {1, "DB Warning"}};
    // The sign of the code picks the caption: 1 is a warning, while 0 and the negative codes are
    // errors. The icon is the same for both.
    for (const auto& c : cases) {
        ScriptedMessageBox boxes;
        ReportDBError(nullptr, c.code, "..\\NOBJECT\\FOBJECT", 120);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, c.caption);
        // What happened first; then the code and the module, without the folders of a build the user
        // does not have.
        std::string expected = std::string(ErrorText(c.code)) + "\n\n" + c.caption + " (" +
                               std::to_string(c.code) + ") at line 120 of FOBJECT";
        EXPECT_EQ(boxes.Last().text, expected);
        EXPECT_EQ(boxes.Last().style & MB_ICONMASK, MB_ICONHAND);
        EXPECT_EQ(boxes.Last().owner, nullptr);
    }
}

TEST(ReportDBError, OwnedBoxAndTextCutTo250) {
    ScriptedMessageBox boxes;
    // The database's text gives way to the code and place.
    std::string longFile(200, 'f');
    ReportDBError(SomeWindow(), PtObjectDeleted, longFile.c_str(), 7);
    EXPECT_EQ(boxes.Last().owner, SomeWindow());
    // The tail takes 30 + 200 = 230 characters, leaving 20 for the start of the error text.
    EXPECT_EQ(boxes.Last().text.size(), 250u);
    const std::string tail = "DB Error (-2017) at line 7 of " + longFile;
    EXPECT_EQ(boxes.Last().text.substr(250 - tail.size()), tail);
    EXPECT_EQ(boxes.Last().text.rfind(std::string(ErrorText(PtObjectDeleted)).substr(0, 10), 0), 0u);

    // Now the tail alone is 330 characters, so the error text is dropped entirely and the file
    // name is cut.
    ReportDBError(SomeWindow(), PtObjectDeleted, std::string(300, 'f').c_str(), 7);
    EXPECT_EQ(boxes.Last().text.size(), 250u);
    EXPECT_EQ(boxes.Last().text.rfind("DB Error (-2017) at line 7 of fff", 0), 0u);
}

TEST(ReportDBWarning, WithOwnerAddsTheMessageText) {
    ScriptedMessageBox boxes;
    // The pair in brackets is the message id followed by the database code.
    ReportDBWarning(SomeWindow(), IDS_LINK_COUNT_NOT_ZERO, -2010, "..\\UI\\POETDOC", 33);
    EXPECT_EQ(boxes.Last().caption, "QAR DB Warning");
    EXPECT_EQ(boxes.Last().text,
              "An object has been deleted, but its link count is not zero.\n\nQAR DB Warning (25622, -2010) "
              "at line 33 of POETDOC");
    EXPECT_EQ(boxes.Last().style & MB_ICONMASK, MB_ICONHAND);
}

TEST(ReportDBWarning, WithoutOwnerShowsTheLineOnly) {
    ScriptedMessageBox boxes;
    // Without an owner the description is left out, unlike ReportDBError, which shows its text
    // either way.
    ReportDBWarning(nullptr, IDS_LINK_COUNT_NOT_ZERO, -2010, "..\\UI\\POETDOC", 33);
    EXPECT_EQ(boxes.Last().text, "QAR DB Warning (25622, -2010) at line 33 of POETDOC");
    EXPECT_EQ(boxes.Last().owner, nullptr);
}
