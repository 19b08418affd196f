/*
 * Checks that TRecordingDC logs drawing and selection calls as text in order, while also keeping
 * real state: pen, raster mode, current position, saved states and coordinate mapping.
 */
#include "platform/gdi/TRecordingDC.h"

#include <gtest/gtest.h>

TEST(TRecordingDC, CapturesEveryCallInOrder) {
    TRecordingDC dc;
    // Selecting returns the previous value, which here shows the defaults: a black pen and
    // R2_COPYPEN.
    const TPen old = dc.SelectPen({PS_SOLID, 3, RGB(192, 192, 192)});
    EXPECT_EQ(old.color, RGB(0, 0, 0));
    EXPECT_EQ(dc.SetROP2(R2_MASKPEN), R2_COPYPEN);
    dc.MoveTo(1, 2);
    dc.LineTo(3, 4);
    const TPoint square[] = {{0, 0}, {7, 0}, {7, 7}};
    dc.Polygon(square, 3);
    dc.TextOut(5, 6, "Plan View");
    dc.SetROP2(R2_COPYPEN);
    EXPECT_EQ(dc.calls,
              (std::vector<std::string>{"SelectPen(0,3,#c0c0c0)", "SetROP2(9)", "MoveTo(1,2)", "LineTo(3,4)",
                                        "Polygon(0,0 7,0 7,7)", "TextOut(5,6,Plan View)", "SetROP2(13)"}));
    // Polygon and TextOut leave the position where LineTo put it.
    EXPECT_EQ(dc.GetCurrentPosition(), (TPoint{3, 4}));
    EXPECT_EQ(dc.CallsStartingWith("SetROP2").size(), 2u);
}

TEST(TRecordingDC, SaveAndRestoreBringBackTheModes) {
    TRecordingDC dc;
    dc.SaveDC();
    dc.SetROP2(R2_NOT);
    dc.SelectPen({PS_SOLID, 1, RGB(255, 0, 0)});
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetPen().color, RGB(0, 0, 0));
    // The single saved state was used up by the first restore, so a second one fails.
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(TRecordingDC, AnisotropicMappingConvertsBothWays) {
    TRecordingDC dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt({100, 100});
    dc.SetViewportExt({600, 300});
    TPoint p{50, 50};
    dc.LPtoDP(&p, 1);
    // 50 * 600 / 100 = 300 and 50 * 300 / 100 = 150.
    EXPECT_EQ(p, (TPoint{300, 150}));
    dc.DPtoLP(&p, 1);
    EXPECT_EQ(p, (TPoint{50, 50}));
}
