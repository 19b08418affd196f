/*
 * Checks the flags that decide which kinds of object a view shows: their starting values, the
 * group setters, copying between filters, and the mapping from type codes to flags. Each test
 * works on filters of its own and needs no window or document.
 */
#include "UI/cadwindow/FViewFilter.h"

#include <gtest/gtest.h>

TEST(FViewFilter, ANewFilterShowsNothing) {
    FViewFilter f;
    for (int i = 1; i <= FViewFilter::kFlagCount; ++i)
        EXPECT_EQ(f.Flag(i), 0) << i;
    for (int16 code = -1; code <= 14; ++code)
        EXPECT_EQ(f.IsTypeShown(code), 0) << code;
}

// The group setters cover flags 1 to 8. Type code 8 depends on flag 9, a DXF flag, and so stays
// hidden.
TEST(FViewFilter, GroupSettersLeaveTheDxfFlagsAlone) {
    FViewFilter f;
    f.SetAllObjects(1);
    f.SetAllTexts(1);
    f.SetAllNumbers(1);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(f.Flag(i), 1) << i;
    EXPECT_EQ(f.ShowDxfObjects(), 0);
    EXPECT_EQ(f.ShowDxfText(), 0);
    EXPECT_EQ(f.ShowDxfNumbers(), 0);
    EXPECT_EQ(f.ShowAttitudeIndicator(), 0);
    EXPECT_EQ(f.ShowContourZoneText(), 1);
    EXPECT_EQ(f.ShowBarrierNumbers(), 1);
    EXPECT_EQ(f.IsTypeShown(8), 0);
}

// Copying takes the show flags but not the parallel mode, and this is checked in both directions.
TEST(FViewFilter, CopyKeepsTheTargetsParallelMode) {
    FViewFilter parallel;
    parallel.SetParallelMode(1);
    parallel.SetShowReceivers(1);
    FViewFilter plain;
    plain.CopyFrom(parallel);
    EXPECT_EQ(plain.IsParallelMode(), 0);
    EXPECT_EQ(plain.ShowReceivers(), 1);
    FViewFilter other;
    parallel.CopyFrom(other);
    EXPECT_EQ(parallel.IsParallelMode(), 1);
    EXPECT_EQ(parallel.ShowReceivers(), 0);
}

TEST(FViewFilter, TypeCodesMapToTheirKinds) {
    struct Case {
        int16 code;
        int flag;
    };
    // Codes 10 to 13 are the parallel-barrier kinds, -1 the skew-section line.
    const Case cases[] = {{0, 3}, {1, 2}, {2, 1},  {3, 7},  {4, 4},  {5, 5},  {6, 6},
                          {7, 8}, {8, 9}, {10, 3}, {11, 2}, {12, 1}, {13, 1}, {-1, 4}};
    for (const Case& c : cases) {
        FViewFilter f;
        f.SetFlag(c.flag, 1);
        EXPECT_EQ(f.IsTypeShown(c.code), 1) << c.code;
        FViewFilter all;
        for (int i = 1; i <= 30; ++i)
            all.SetFlag(i, 1);
        // The reverse check: with the other flags up to 30 on, clearing this one must hide the
        // code, so no second flag can show it.
        all.SetFlag(c.flag, 0);
        EXPECT_EQ(all.IsTypeShown(c.code), 0) << c.code;
    }
    FViewFilter all;
    for (int i = 1; i <= 31; ++i)
        all.SetFlag(i, 1);
    // Codes 9 and 14 belong to no kind and stay hidden whatever is set.
    EXPECT_EQ(all.IsTypeShown(9), 0);
    EXPECT_EQ(all.IsTypeShown(14), 0);
}
