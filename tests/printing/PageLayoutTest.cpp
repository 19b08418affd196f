// The sheets of a view window 1,000 ft wide and 500 ft high for the printer's paper and the run's print
// scale, with the paper and margin messages.

#include "TempDir.h"

#include "NOBJECT/FPreferences.h"
#include "UI/printing/FPageLocator.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how a window in world feet is divided into printed sheets: the paper in inches, less its
// margins, times the feet per inch gives the size of a sheet, and sheets are laid from the
// window's upper left corner. Layout passes one fixed window to LayoutSheets and keeps the page
// list, while messages are recorded and compared as text. Refused layouts return 0 and leave the
// list alone; a print scale that is not above zero falls back to one fitted sheet. The last test
// works out scale bar steps on single sheets.
FPoint At(float x, float y, float z = 0) {
    FPoint p;
    p.x.value = x;
    p.y.value = y;
    p.z.value = z;
    return p;
}

TDevMode PaperCode(int code, int orientation = DMORIENT_PORTRAIT) {
    TDevMode dm;
    // dmFields says which members count. Measured sizes and a printer scale are ignored until a
    // test adds their flags as well as their values.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    dm.dmPaperSize = code;
    dm.dmOrientation = orientation;
    return dm;
}

class PageLayoutTest : public ::testing::Test {
protected:
    PageLayoutTest() {
        preferences.fitToPage = 0;
        // Feet of the world to one inch of paper, so letter paper of 8.5 by 11 inches covers 850
        // by 1,100 ft.
        preferences.printScale.value = 100.0f;
        preferences.paperUnitFactor = 1.0f;
    }
    int Layout(const TDevMode& dm, const FPreferences* p) {
        // The two z values differ from each other and from 0, so ExpectWindow can tell that each
        // sheet takes over the window's heights unchanged.
        return LayoutSheets(dm, At(0, 0, -5), At(1000, 500, 7), p, nullptr, pages);
    }
    int Layout(const TDevMode& dm) { return Layout(dm, &preferences); }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes)
            out.push_back(b.caption + ": " + b.text);
        return out;
    }

    ScopedIniDir ini;
    ScriptedMessageBox boxes;
    FPreferences preferences;
    // Filled by LayoutSheets. References taken into the list are good until the next layout, which
    // may replace it.
    std::unique_ptr<FPageExtentList> pages;
};

void ExpectWindow(const FPageLocator& p, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(p.windowMin.x.value, x0, 1e-3);
    EXPECT_NEAR(p.windowMin.y.value, y0, 1e-3);
    EXPECT_NEAR(p.windowMax.x.value, x1, 1e-3);
    EXPECT_NEAR(p.windowMax.y.value, y1, 1e-3);
    EXPECT_EQ(p.windowMin.z.value, -5);
    EXPECT_EQ(p.windowMax.z.value, 7);
}

// 1,000 ft of width needs two sheets of 850 ft, and 500 ft of height fits in one of 1,100 ft.
// Turned to landscape, one sheet of 1,100 by 850 ft holds it all, reaching from y 500 down to
// -350.
TEST_F(PageLayoutTest, LetterAtOneInchToAHundredFeetGivesTwoPortraitPagesOrOneLandscape) {
    ASSERT_EQ(Layout(PaperCode(DMPAPER_LETTER)), 2);
    ASSERT_EQ(pages->size(), 2u);
    const FPageLocator& a = *(*pages)[0];
    const FPageLocator& b = *(*pages)[1];
    // Sheets of 850 by 1,100 ft from the window's upper left corner.
    ExpectWindow(a, 0, -600, 850, 500);
    ExpectWindow(b, 850, -600, 1700, 500);
    EXPECT_EQ(a.pageNumber, 1);
    EXPECT_EQ(b.pageNumber, 2);
    EXPECT_EQ(a.pageCount, 2);
    EXPECT_TRUE(a.leftColumn && a.bottomRow && !a.lastPage && !a.singlePage);
    EXPECT_TRUE(!b.leftColumn && b.bottomRow && b.lastPage && !b.singlePage);
    for (const auto& p : *pages) {
        // At a set print scale the step is fixed to one inch of paper, here 100 ft, and
        // ComputeScaleBarStep leaves it alone.
        EXPECT_EQ(p->stepFixed, 1);
        EXPECT_EQ(p->stepX, 100.0);
        EXPECT_EQ(p->stepY, 100.0);
    }
    EXPECT_TRUE(boxes.boxes.empty());

    ASSERT_EQ(Layout(PaperCode(DMPAPER_LETTER, DMORIENT_LANDSCAPE)), 1);
    ASSERT_EQ(pages->size(), 1u);
    const FPageLocator& only = *pages->front();
    ExpectWindow(only, 0, -350, 1100, 500);
    EXPECT_TRUE(only.singlePage && only.lastPage && only.leftColumn && only.bottomRow);
}

TEST_F(PageLayoutTest, PaperSizesMarginsAndPrinterScale) {
    struct Case {
        const char* name;
        TDevMode dm;
        const char* hmargin;
        const char* vmargin;
        int pages;
        double sheetWidth; // feet
        std::vector<std::string> boxes;
    };
    TDevMode measured = PaperCode(DMPAPER_LETTER);
    measured.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    // Sizes are in tenths of a millimetre: 2159 is 21.59 cm, cut to 21 cm or 8.268 inches, so a
    // sheet is 826.8 ft wide and not 850.
    measured.dmPaperWidth = 2159; // 21 whole cm
    measured.dmPaperLength = 2794;
    TDevMode scaled = PaperCode(DMPAPER_LEGAL);
    scaled.dmFields |= DM_SCALE;
    scaled.dmScale = 90;
    TDevMode noField = PaperCode(DMPAPER_LETTER);
    // The paper code is still set but no longer flagged, so it must be ignored and reported like
    // an unsupported size.
    noField.dmFields = DM_ORIENTATION;
    const std::string paperError =
        "Paper Size Error: The paper size you have chosen for your printer is not supported by QAR.  "
        "Scaling information will not be correct.";
    // HMARGIN is taken off once as a total, not once for each side: 8.5 less 0.5 inches leaves 8,
    // or 800 ft. Where half an inch or less remains, the expected result is no pages and no
    // message. The printer scale of 90 brings a warning but does not alter the sheet.
    const Case cases[] = {
        {"measured paper wins over its code", measured, "", "", 2, 21 * 0.3937007874 * 100, {}},
        {"tabloid", PaperCode(DMPAPER_TABLOID), "", "", 1, 1100, {}},
        {"A4 without sizes is letter", PaperCode(DMPAPER_A4), "", "", 2, 850, {paperError}},
        {"no paper-size field is letter", noField, "", "", 2, 850, {paperError}},
        {"margins are taken off", PaperCode(DMPAPER_LETTER), "0.5", "1", 2, 800, {}},
        {"HMARGIN 8 leaves half an inch", PaperCode(DMPAPER_LETTER), "8", "", 0, 0, {}},
        {"VMARGIN 10.5 leaves half an inch", PaperCode(DMPAPER_LETTER), "", "10.5", 0, 0, {}},
        {"unreadable margins are none", PaperCode(DMPAPER_LETTER), "wide", "", 2, 850, {}},
        {"printer scale 90 warns and prints",
         scaled,
         "",
         "",
         2,
         850,
         {"Warning: The Scale Factor in your Pinter Setup will cause scaling information to be incorrect. "
          "It should be set to 100."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both margins are written for every case, so that none carries over from the case before.
        WritePrivateProfileString("QAR", "HMARGIN", c.hmargin, "qar.ini");
        WritePrivateProfileString("QAR", "VMARGIN", c.vmargin, "qar.ini");
        boxes.ClearRecord();
        // Starting from an empty list lets the check below show that a refused layout did not fill
        // it.
        pages.reset();
        EXPECT_EQ(Layout(c.dm), c.pages);
        EXPECT_EQ(Boxes(), c.boxes);
        if (c.pages == 0) {
            EXPECT_EQ(pages, nullptr) << "the page list is left as it was";
            continue;
        }
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(int(pages->size()), c.pages);
        const FPageLocator& p = *pages->front();
        EXPECT_NEAR(p.windowMax.x.value - p.windowMin.x.value, c.sheetWidth, 1e-3);
    }
}

TEST_F(PageLayoutTest, FitToPageIsOneSheetOfTheWindowWhoseStepTheTitleBlockWorksOut) {
    preferences.fitToPage = 1;
    // Missing preferences count as fit to page. Both entries are cast to one pointer type because
    // the loop's list cannot be deduced from a pointer and a bare nullptr.
    for (const FPreferences* p :
         {static_cast<const FPreferences*>(&preferences), static_cast<const FPreferences*>(nullptr)}) {
        // The same A4 code without sizes brings the paper message when a print scale is used, so
        // the empty record at the end shows that a fitted layout does not look the paper up.
        ASSERT_EQ(Layout(PaperCode(DMPAPER_A4), p), 1);
        const FPageLocator& only = *pages->front();
        ExpectWindow(only, 0, 0, 1000, 500);
        EXPECT_TRUE(only.singlePage && only.lastPage && only.leftColumn && only.bottomRow);
        EXPECT_EQ(only.stepFixed, 0);
        EXPECT_EQ(only.pageNumber, 1);
        EXPECT_EQ(only.pageCount, 1);
    }
    EXPECT_TRUE(boxes.boxes.empty()) << "a fitted sheet needs no paper size";
}

TEST_F(PageLayoutTest, APrintScaleOfZeroOrLessIsNeverDividedBy) {
    // NaN compares false with everything, so a test for "zero or less" alone would let it through
    // to the division.
    for (float scale : {0.0f, -100.0f, std::nanf("")}) {
        SCOPED_TRACE(scale);
        preferences.printScale.value = scale;
        boxes.ClearRecord();
        ASSERT_EQ(Layout(PaperCode(DMPAPER_LETTER)), 1);
        ExpectWindow(*pages->front(), 0, 0, 1000, 500);
        EXPECT_EQ(pages->front()->stepFixed, 0);
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{"Print Scale Error: The print scale must be greater than 0.  "
                                           "The view is printed fitted to one page."});
    }
}

TEST_F(PageLayoutTest, AGridPastTheSixteenBitPageNumbersIsRefused) {
    // A letter sheet now covers 0.85 by 1.1 ft, so the window would need 1,177 by 455, or 535,535
    // sheets, far above the 32,767 a signed 16-bit number can hold.
    preferences.printScale.value = 0.1f; // 10 inches of paper a foot
    ASSERT_EQ(Layout(PaperCode(DMPAPER_LETTER)), 0);
    EXPECT_EQ(pages, nullptr);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Print Scale Error: The print scale would need more sheets than "
                                       "can be numbered.  Choose a larger print scale."});
    // 1 inch = 1 ft still numbers: 118 x 46 sheets.
    preferences.printScale.value = 1.0f;
    // 1,000 / 8.5 rounds up to 118 columns and 500 / 11 to 46 rows, 5,428 sheets in all.
    EXPECT_EQ(Layout(PaperCode(DMPAPER_LETTER)), 118 * 46);
    EXPECT_EQ(pages->back()->pageNumber, 118 * 46);
    EXPECT_TRUE(pages->back()->lastPage);
}

// The step comes from the sheet's shorter side: its leading digits choose 0.1, 0.2, 0.5 or 1 times
// the power of ten below it. For 420 ft that is 0.5 times 100, or 50. With units 1 the choice is
// made in metres and the result turned back into feet.
TEST(PageLocatorTest, ScaleBarStepIsARoundPartOfTheSheet) {
    struct Case {
        float width, height;
        int16 units;
        double step; // feet
    };
    const Case cases[] = {
        {420, 900, 0, 50},                              // mantissa 4.2
        {900, 140, 0, 10},                              // 1.4
        {250, 900, 0, 20},                              // 2.5
        {800, 900, 0, 100},                             // 8
        {7, 900, 0, 0.5},   {420, 900, 1, 10 / 0.3048}, // 128 m: 10 m
    };
    for (const Case& c : cases) {
        // The corner lies at 100, 100 and not at the origin, so a step taken from the far corner's
        // coordinates instead of the side lengths would fail.
        FPageLocator sheet(At(100, 100), At(100 + c.width, 100 + c.height), 1, 1);
        sheet.ComputeScaleBarStep(At(100, 100), At(100 + c.width, 100 + c.height), c.units);
        // The tolerance grows with the step, as the expected values run from 0.5 to 100 ft.
        EXPECT_NEAR(sheet.stepX, c.step, 1e-4 * c.step) << c.width << " x " << c.height;
        EXPECT_EQ(sheet.stepY, sheet.stepX);
    }
    FPageLocator fixed(At(0, 0), At(420, 420), 1, 1);
    // A sheet of 420 ft would get a step of 50, so the 200 that remains shows that a fixed step is
    // not worked out again.
    fixed.stepFixed = 1;
    fixed.stepX = fixed.stepY = 200;
    fixed.ComputeScaleBarStep(At(0, 0), At(420, 420), 0);
    EXPECT_EQ(fixed.stepX, 200);
    FPageLocator flat(At(0, 0), At(420, 0), 1, 1);
    flat.ComputeScaleBarStep(At(0, 0), At(420, 0), 0);
    EXPECT_EQ(flat.stepX, 0) << "a sheet without height has no step";
}

} // namespace
