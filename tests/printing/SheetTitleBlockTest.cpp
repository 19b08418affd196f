// What a printed sheet carries over the drawing, recorded: rulers by the sheet's place in the grid, the
// sheet-number box, and on the last sheet the title block with the scale line and the legend; a font too
// tall for the block's rows is made smaller for the block, painted on an image.

#include "NOBJECT/FPreferences.h"
#include "UI/printing/FPageLocator.h"
#include "UI/printing/FSheetTitleBlock.h"
#include "platform/gdi/TPainterDC.h"
#include "platform/gdi/TRecordingDC.h"

#include "planview/PlanViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

FPoint At(float x, float y) {
    FPoint p;
    p.x.value = x;
    p.y.value = y;
    return p;
}

constexpr TRect kRect{0, 0, 800, 1000};

class SheetTitleBlockTest : public ::testing::Test {
protected:
    SheetTitleBlockTest() {
        preferences.fitToPage = 0;
        preferences.printScale.value = 100.0f;
        preferences.runTitle = "Route 9 Widening";
        preferences.organization = "County Highways";
        preferences.projectContract = "C-117";
        preferences.analysisBy = "J. Analyst";
        view.viewName = "Plan View";
        view.runName = "site";
        view.day = 27;
        view.month = 12;
        view.year = 2026;
        // A 2 x 2 grid of 850 by 1,100 ft sheets over a window 1,000 by 1,500 ft.
        TDevMode letter;
        letter.dmFields = DM_PAPERSIZE;
        letter.dmPaperSize = DMPAPER_LETTER;
        EXPECT_EQ(LayoutSheets(letter, At(0, 0), At(1000, 1500), &preferences, nullptr, grid), 4);
    }
    // The calls of one sheet drawn on a rectangle that shows exactly its window.
    std::vector<std::string> Draw(FPageLocator& sheet) {
        TRecordingDC dc;
        DrawSheetTitleBlock(view, dc, kRect, sheet.windowMin, sheet.windowMax, preferences, sheet);
        return dc.calls;
    }
    std::vector<std::string> Sheet(int page) { return Draw(*(*grid)[size_t(page) - 1]); }
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static bool HasText(const std::vector<std::string>& calls, const std::string& text) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.rfind("TextOut(", 0) == 0 && c.size() > text.size() &&
                   c.compare(c.size() - text.size() - 1, text.size(), text) == 0;
        });
    }
    // The end of the thick ruler line drawn from the corner (L, B).
    static std::string RulerEnd(const std::vector<std::string>& calls, const std::string& from) {
        for (size_t i = 1; i + 1 < calls.size(); ++i)
            if (calls[i] == from && calls[i - 1] == "SelectPen(0,3,#000000)")
                return calls[i + 1];
        return "";
    }

    FPreferences preferences;
    FSheetView view;
    std::unique_ptr<FPageExtentList> grid;
};

TEST_F(SheetTitleBlockTest, OnATwoByTwoGridRulersFollowTheEdgesAndSheetFourAloneHasTheTitleBlock) {
    const auto s1 = Sheet(1), s2 = Sheet(2), s3 = Sheet(3), s4 = Sheet(4);
    // The left band and its ruler on sheets 1 and 3, the bottom band on sheets 3 and 4.
    for (const auto* s : {&s1, &s3})
        EXPECT_TRUE(Has(*s, "FillRect(0,0,60,1000,#ffffff)"));
    for (const auto* s : {&s2, &s4})
        EXPECT_FALSE(Has(*s, "FillRect(0,0,60,1000,#ffffff)"));
    for (const auto* s : {&s3, &s4})
        EXPECT_TRUE(Has(*s, "FillRect(0,940,800,1000,#ffffff)"));
    for (const auto* s : {&s1, &s2})
        EXPECT_FALSE(Has(*s, "FillRect(0,940,800,1000,#ffffff)"));
    // Sheet 3's ruler runs to the right edge, sheet 4's stops at its last tick (x 47 + 8 x 94.1).
    EXPECT_EQ(RulerEnd(s3, "MoveTo(60,940)"), "LineTo(800,940)");
    EXPECT_EQ(RulerEnd(s4, "MoveTo(0,940)"), "LineTo(799,940)");
    // The vertical ruler of sheet 1 stops at its top tick, that of sheet 3 runs to the top edge; both
    // start at their own bottom.
    EXPECT_EQ(RulerEnd(s1, "MoveTo(60,1000)"), "LineTo(60,90)");
    EXPECT_EQ(RulerEnd(s3, "MoveTo(60,940)").substr(0, 11), "LineTo(800,");
    EXPECT_TRUE(Has(s3, "LineTo(60,0)"));
    // Ruler values: sheet 3 from 100 ft across, its first tick 94 px in; sheet 1 from 500 ft up.
    EXPECT_TRUE(Has(s3, "TextOut(85,962,100)"));
    EXPECT_TRUE(Has(s3, "TextOut(743,962,800)"));
    EXPECT_TRUE(Has(s4, "TextOut(38,962,900)"));
    EXPECT_TRUE(Has(s1, "TextOut(47,909,500)"));
    EXPECT_TRUE(HasText(s1, "1400"));
    EXPECT_FALSE(HasText(s2, "1400")) << "sheet 2 has no ruler";

    for (int page = 1; page <= 3; ++page) {
        const auto& s = page == 1 ? s1 : page == 2 ? s2 : s3;
        EXPECT_TRUE(Has(s, "Rectangle(698,983,798,998)"));
        EXPECT_TRUE(Has(s, "TextOut(702,985,Sheet " + std::to_string(page) + " of 4)"));
        EXPECT_FALSE(HasText(s, "Run name: site"));
    }
    EXPECT_FALSE(Has(s4, "Rectangle(698,983,798,998)"));
    // The title block: X0 = 280, Y0 = 920, T = 755, Xm = 530, h = 12.
    for (const char* call :
         {"FillRect(280,755,780,920,#ffffff)", "Polyline(280,755 780,755 780,920 280,920 280,755)",
          "TextOut(284,757,Route 9 Widening)", "TextOut(534,757,Sheet 4 of 4)",
          "TextOut(659,757,27 Dec 2026)", "TextOut(534,771,County Highways)", "TextOut(284,785,Plan View)",
          "TextOut(534,785,Project/Contract No. C-117)", "TextOut(284,799,Run name: site)",
          "TextOut(534,799,QAR 1.0b)", "TextOut(284,813,Approx. Scale: 1 inch = 100.00 feet)",
          "TextOut(534,813,Analysis By: J. Analyst)", "MoveTo(655,755)", "LineTo(655,769)"})
        EXPECT_TRUE(Has(s4, call)) << call;
    // The legend of the plan and other views, below D = 827.
    for (const char* call : {"TextOut(284,829,Roadway: )", "TextOut(284,885,Terrain Line: )",
                             "TextOut(534,829,Ground Zone: )", "TextOut(634,843,dashed polygon)",
                             "TextOut(534,885,Skew Section: )", "MoveTo(384,835)", "LineTo(454,835)"})
        EXPECT_TRUE(Has(s4, call)) << call;
}

TEST_F(SheetTitleBlockTest, PerspectiveAndRotatedViewsPrintNoRulers) {
    FPageLocator& last = *grid->back();
    view.perspective = true;
    view.viewName = "Perspective View";
    auto calls = Draw(last);
    EXPECT_FALSE(Has(calls, "FillRect(0,940,800,1000,#ffffff)"));
    EXPECT_TRUE(HasText(calls, "Scale: <DNA - due to perspective>"));
    EXPECT_TRUE(HasText(calls, "Perspective View"));
    // Without the bottom band the block stands 60 units lower.
    EXPECT_TRUE(Has(calls, "FillRect(280,815,780,980,#ffffff)"));

    view.perspective = false;
    view.rotated = true;
    view.viewName = "Plan View";
    calls = Draw(last);
    EXPECT_FALSE(Has(calls, "FillRect(0,940,800,1000,#ffffff)"));
    EXPECT_TRUE(HasText(calls, "Plan View (rotated)"));
    EXPECT_TRUE(HasText(calls, "Approx. Scale: 1 inch = 100.00 feet"));
}

// A face whose widest character is twice as wide as its digits, as a proportional face's is.
class ProportionalDC : public TRecordingDC {
public:
    TEXTMETRIC GetTextMetrics() const override {
        TEXTMETRIC tm = TRecordingDC::GetTextMetrics();
        tm.tmMaxCharWidth = 2 * tm.tmAveCharWidth;
        return tm;
    }
};

TEST_F(SheetTitleBlockTest, EachNumberOfTheHorizontalRulerIsCentredOnItsTick) {
    for (const int16 units : {0, 1}) {
        SCOPED_TRACE(units);
        view.unitSystem = units;
        ProportionalDC dc;
        FPageLocator& sheet = *(*grid)[2];
        DrawSheetTitleBlock(view, dc, kRect, sheet.windowMin, sheet.windowMax, preferences, sheet);
        int numbers = 0;
        for (std::size_t i = 0; i + 1 < dc.calls.size(); ++i) {
            int x = 0, y = 0, tick = 0, top = 0;
            char value[32] = {};
            if (std::sscanf(dc.calls[i].c_str(), "TextOut(%d,%d,%31[^)])", &x, &y, value) != 3 || y != 962)
                continue;
            ASSERT_EQ(std::sscanf(dc.calls[i + 1].c_str(), "MoveTo(%d,%d)", &tick, &top), 2) << dc.calls[i];
            const int width = dc.GetTextExtent(value).x;
            EXPECT_LE(std::abs(x + width / 2 - tick), 1) << value << " at " << x << ", its tick at " << tick;
            ++numbers;
        }
        EXPECT_GE(numbers, 7);
    }
}

TEST_F(SheetTitleBlockTest, AMetricRunShowsMetresAtPositionsInFeet) {
    view.unitSystem = 1;
    const auto s3 = Sheet(3);
    // Ticks every 100 ft, where they were, labelled 30, 61, 91 ... m.
    EXPECT_TRUE(Has(s3, "TextOut(88,962,30)"));
    EXPECT_TRUE(Has(s3, "TextOut(182,962,61)"));
    const auto s4 = Sheet(4);
    EXPECT_TRUE(HasText(s4, "Approx. Scale:  1 cm = 30.48 meters"));
}

TEST_F(SheetTitleBlockTest, AFittedSheetGetsARoundScaleBar) {
    preferences.fitToPage = 1;
    FPageLocator sheet(At(0, 0), At(1000, 1250), 1, 1);
    sheet.singlePage = sheet.lastPage = sheet.bottomRow = sheet.leftColumn = 1;
    const auto calls = Draw(sheet);
    EXPECT_EQ(sheet.stepX, 100) << "1,000 ft across: a 100 ft step, kept by the sheet";
    // The bar from x1 = 280 + 4 + 3 x 6 to x1 + 80 px (100 ft of 1,000 ft over 800 px).
    for (const char* call :
         {"TextOut(284,813,Scale: )", "MoveTo(302,824)", "LineTo(302,814)", "MoveTo(382,824)",
          "MoveTo(302,819)", "LineTo(382,819)", "TextOut(390,813, 100 feet)"})
        EXPECT_TRUE(Has(calls, call)) << call;
    EXPECT_EQ(RulerEnd(calls, "MoveTo(60,940)"), "LineTo(720,940)")
        << "a single sheet stops at its last tick";

    // A fixed scale of 0 prints the bar, never "1 inch = 0.00 feet".
    preferences.fitToPage = 0;
    preferences.printScale.value = 0;
    EXPECT_TRUE(HasText(Draw(sheet), " 100 feet"));
}

TEST_F(SheetTitleBlockTest, SkewSectionAndParallelBarrierViewsHaveLegendsOfTheirOwn) {
    FPageLocator& last = *grid->back();
    view.legend = FSheetLegend::SkewSection;
    auto calls = Draw(last);
    for (const char* call :
         {"TextOut(284,843,Roadway: )", "TextOut(284,885,Berm Barrier: )", "TextOut(534,841,Building Row: )",
          "TextOut(634,869,top to bottom line)", "Polyline(384,897 396,885 402,885 414,897)"})
        EXPECT_TRUE(Has(calls, call)) << call;
    EXPECT_FALSE(HasText(calls, "Skew Section: "));

    view.legend = FSheetLegend::ParallelBarrier;
    calls = Draw(last);
    for (const char* call : {"TextOut(284,843,Roadway: )", "TextOut(284,857,Analysis Location: )",
                             "TextOut(284,885,Absorptive Cross Section: )", "Ellipse(484,849,490,855)"})
        EXPECT_TRUE(Has(calls, call)) << call;
    EXPECT_FALSE(HasText(calls, "Receiver: "));
}

TEST_F(SheetTitleBlockTest, ATallFontIsMadeSmallerForTheBlockAndNothingOfItFallsOutside) {
    PlanTestApp();
    // Sheet 4: the bottom ruler, and the block from (280, 755) to (780, 920) above it, B = 940.
    const TRect block{280, 755, 780, 920};
    const int B = 940;
    preferences.runTitle = std::string(60, 'W'); // wider than the block, too
    for (FSheetLegend legend :
         {FSheetLegend::Views, FSheetLegend::SkewSection, FSheetLegend::ParallelBarrier}) {
        SCOPED_TRACE(int(legend));
        view.legend = legend;
        QImage page(kRect.right, kRect.bottom, QImage::Format_RGB32);
        page.fill(Qt::white);
        const TFont tall{"Arial", -40, FW_NORMAL};
        {
            TPainterDC dc(&page);
            dc.SelectFont(tall);
            ASSERT_GT(dc.GetTextMetrics().tmHeight, 40) << "ten such rows would need far more than 165";
            DrawSheetTitleBlock(view, dc, kRect, grid->back()->windowMin, grid->back()->windowMax,
                                preferences, *grid->back());
            EXPECT_EQ(dc.SelectFont(TFont{}), tall) << "the print-out's font is given back";
        }
        // Ink only inside the block (its thick frame reaches one unit out) and on the ruler from B - 10.
        int outside = 0, legendInk = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                if (page.pixel(x, y) == qRgb(255, 255, 255))
                    continue;
                const bool inBlock = x >= block.left - 1 && x <= block.right + 1 && y >= block.top - 1 &&
                                     y <= block.bottom + 1;
                if (!inBlock && y < B - 10)
                    ++outside;
                // The left column's lowest legend row, clear of the frame and the divider at 530.
                if (x > block.left + 2 && x < 528 && y > block.bottom - 25 && y < block.bottom - 2)
                    ++legendInk;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(legendInk, 0);

        // Recorded: every text of the block, legend and all, stands inside it in the font then selected.
        TRecordingDC recorder;
        recorder.SelectFont(tall);
        DrawSheetTitleBlock(view, recorder, kRect, grid->back()->windowMin, grid->back()->windowMax,
                            preferences, *grid->back());
        int height = 40, texts = 0;
        bool inBlock = false;
        for (const std::string& call : recorder.calls) {
            inBlock = inBlock || call == "FillRect(280,755,780,920,#ffffff)";
            std::sscanf(call.c_str(), "SelectFont(Arial,%d,", &height);
            int x = 0, y = 0;
            if (inBlock && std::sscanf(call.c_str(), "TextOut(%d,%d,", &x, &y) == 2) {
                ++texts;
                EXPECT_GE(y, block.top) << call;
                EXPECT_LE(y + std::abs(height), block.bottom) << call;
            }
        }
        EXPECT_GE(texts, 14) << "the upper part's ten texts and at least four of legend";
    }
}

// A line of the block too wide for its place is written in a smaller size of the block's face, on the
// row's baseline; beyond the smallest size it is shortened in its middle. The recorder's characters are
// half the font's height wide; the right column has 242 units.
TEST_F(SheetTitleBlockTest, ALineTooWideForItsPlaceIsWrittenSmallerAndBeyondTheFloorShortened) {
    struct Case {
        std::string project;
        int height; // the size it is written in
        int y;      // 785 on the row's baseline: 9 of ascent at 12, 7 at 9, 6 at 8
        bool whole;
    };
    for (const Case& c : {Case{"C-117", 12, 785, true}, Case{std::string(39, 'p'), 9, 787, true},
                          Case{std::string(199, 'p'), 8, 788, false}}) {
        SCOPED_TRACE(c.project.size());
        preferences.projectContract = c.project;
        const std::vector<std::string> calls = Sheet(4);
        const std::string line = "Project/Contract No. " + c.project;
        int height = 12;
        bool found = false;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            std::sscanf(calls[i].c_str(), "SelectFont(Arial,%d,", &height);
            int x = 0, y = 0;
            char text[400] = {0};
            if (std::sscanf(calls[i].c_str(), "TextOut(%d,%d,%399[^)])", &x, &y, text) != 3 ||
                std::string(text).rfind("Project/Contract", 0) != 0)
                continue;
            found = true;
            EXPECT_EQ(height, c.height);
            EXPECT_EQ(x, 534);
            EXPECT_EQ(y, c.y);
            const std::string shown = text;
            EXPECT_LE(int(shown.size()) * (height / 2), 242) << shown;
            if (c.whole) {
                EXPECT_EQ(shown, line);
            } else {
                const std::size_t dots = shown.find("...");
                ASSERT_NE(dots, std::string::npos) << shown;
                EXPECT_EQ(line.rfind(shown.substr(0, dots), 0), 0u) << shown;
                EXPECT_EQ(line.substr(line.size() - (shown.size() - dots - 3)), shown.substr(dots + 3))
                    << shown;
                EXPECT_GE(dots, 20u) << "the start is kept";
            }
            // The block's own font for what follows.
            ASSERT_LT(i + 1, calls.size());
            if (c.height != 12) {
                EXPECT_EQ(calls[i + 1], "SelectFont(Arial,12,400)");
            }
        }
        EXPECT_TRUE(found);
    }
}

} // namespace
