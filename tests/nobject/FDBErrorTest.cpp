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
    for (const auto& c : cases) {
        ScriptedMessageBox boxes;
        ReportDBError(nullptr, c.code, "..\\NOBJECT\\FOBJECT", 120);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, c.caption);
        std::string expected = std::string(c.caption) + " (" + std::to_string(c.code) +
                               ") at line: 120 of ..\\NOBJECT\\FOBJECT \n" + ErrorText(c.code);
        EXPECT_EQ(boxes.Last().text, expected);
        EXPECT_EQ(boxes.Last().style & MB_ICONMASK, MB_ICONHAND);
        EXPECT_EQ(boxes.Last().owner, nullptr);
    }
}

TEST(ReportDBError, OwnedBoxAndTextCutTo250) {
    ScriptedMessageBox boxes;
    std::string longFile(300, 'f');
    ReportDBError(SomeWindow(), PtObjectDeleted, longFile.c_str(), 7);
    EXPECT_EQ(boxes.Last().owner, SomeWindow());
    EXPECT_EQ(boxes.Last().text.size(), 250u);
    EXPECT_EQ(boxes.Last().text.rfind("DB Error (-2017) at line: 7 of fff", 0), 0u);
}

TEST(ReportDBWarning, WithOwnerAddsTheMessageText) {
    ScriptedMessageBox boxes;
    ReportDBWarning(SomeWindow(), IDS_LINK_COUNT_NOT_ZERO, -2010, "..\\UI\\POETDOC", 33);
    EXPECT_EQ(boxes.Last().caption, "QAR DB Warning");
    EXPECT_EQ(boxes.Last().text,
              "QAR DB Warning (25622, -2010) at line: 33 of ..\\UI\\POETDOC.\n An object has been "
              "deleted, but its link count is not zero.");
    EXPECT_EQ(boxes.Last().style & MB_ICONMASK, MB_ICONHAND);
}

TEST(ReportDBWarning, WithoutOwnerShowsTheLineOnly) {
    ScriptedMessageBox boxes;
    ReportDBWarning(nullptr, IDS_LINK_COUNT_NOT_ZERO, -2010, "..\\UI\\POETDOC", 33);
    EXPECT_EQ(boxes.Last().text, "QAR DB Warning (25622, -2010) at line: 33 of ..\\UI\\POETDOC.\n");
    EXPECT_EQ(boxes.Last().owner, nullptr);
}
