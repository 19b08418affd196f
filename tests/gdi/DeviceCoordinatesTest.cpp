/*
 * Checks that oversized coordinates saturate when narrowed to 16 bits, and that a line is cut to
 * the drawable range before it reaches a device context. TRecordingDC keeps the resulting calls as
 * text, so the clipped end points can be compared exactly.
 */
#include "platform/gdi/DeviceCoordinates.h"
#include "platform/gdi/TRecordingDC.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DeviceCoordinates, SaturatesInsteadOfWrapping) {
    EXPECT_EQ(SaturateToInt16(70000.0), 32767);
    EXPECT_EQ(SaturateToInt16(-70000.0), -32768);
    EXPECT_EQ(SaturateToInt16(123.9), 123);
    EXPECT_EQ(SaturateToInt16(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(DeviceCoordinates, ClipKeepsTheDirectionOfAFarLine) {
    double x0 = 0, y0 = 0, x1 = 100000, y1 = 50000;
    ASSERT_TRUE(ClipSegment(x0, y0, x1, y1, -16000, 16000));
    // The slope is 50000 / 100000 = 0.5, so the cut at x = 16000 gives y = 8000.
    EXPECT_DOUBLE_EQ(x1, 16000);
    EXPECT_DOUBLE_EQ(y1, 8000);
    double a = 20000, b = 20000, c = 30000, d = 40000;
    EXPECT_FALSE(ClipSegment(a, b, c, d, -16000, 16000));
}

TEST(DeviceCoordinates, ClippedLineNeverWraps) {
    // Narrowed without clipping, x = 70000 would become 4464 and the line would point the wrong way.
    TRecordingDC dc;
    DrawClippedLine(dc, 10, 10, 70000, 10);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0], "MoveTo(10,10)");
    EXPECT_EQ(dc.calls[1], "LineTo(16000,10)");
    dc.Clear();
    DrawClippedLine(dc, 40000, 0, 50000, 0);
    EXPECT_TRUE(dc.calls.empty());
}
