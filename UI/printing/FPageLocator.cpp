/*
 * Divides a view window among printed sheets and sets their ruler steps. LayoutSheets either makes
 * one fitted page or takes the paper from PaperOf, subtracts the margins read from the settings,
 * turns the result for landscape and cuts the window into a grid. Grid sheets carry the print
 * scale as a fixed step, while the fitted page leaves its step open for ComputeScaleBarStep.
 * Window sizes are in feet and paper sizes in inches.
 */
#include "UI/printing/FPageLocator.h"

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/Float32Converter.h"
#include "NOBJECT/QarSettings.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/StringTable.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kInchesPerCentimetre = 0.3937007874;

struct FPaperCode {
    int code;
    double width, length;
};
constexpr FPaperCode kPaperCodes[] = {
    {DMPAPER_LETTER, 8.5, 11}, {2, 8.5, 11},
    {DMPAPER_TABLOID, 11, 17}, {DMPAPER_LEDGER, 17, 11},
    {DMPAPER_LEGAL, 8.5, 14},  {DMPAPER_CSHEET, 17, 22},
    {DMPAPER_DSHEET, 22, 34},  {DMPAPER_ESHEET, 34, 44},
};

void Warn(HWND owner, unsigned id, const char* caption) {
    FResourceString text(ApplicationModule(), 200);
    MessageBox(owner, text.Load(id), caption, MB_OK | MB_ICONEXCLAMATION);
}

double ReadMargin(const char* key) {
    char text[20] = "";
    ReadIniString(key, text, 19);
    return std::atof(text);
}

FPoint Corner(double x, double y, float z) {
    FPoint p;
    p.x.value = float(x);
    p.y.value = float(y);
    p.z.value = z;
    return p;
}

// One sheet showing the whole window, whose title block works its own scale-bar step out.
void FitToPage(const FPoint& windowMin, const FPoint& windowMax, std::unique_ptr<FPageExtentList>& pages) {
    pages = std::make_unique<FPageExtentList>();
    auto page = std::make_unique<FPageLocator>(windowMin, windowMax, int16(1), int16(1));
    page->bottomRow = page->leftColumn = page->lastPage = page->singlePage = 1;
    pages->push_back(std::move(page));
}

} // namespace

FPageLocator::FPageLocator(const FPoint& min, const FPoint& max, int16 number, int16 count)
    : pageNumber(number), pageCount(count) {
    windowMin = min;
    windowMax = max;
}

// Works from the shorter side and gives roughly 6 to 15 steps across it. A side of 250 has p = 100
// and a mantissa of 2.5, so the step is 20; 600 gives 50 and 800 gives 100. For metric display the
// side is converted first and the round step is turned back into feet.
void FPageLocator::ComputeScaleBarStep(const FPoint& first, const FPoint& second, int16 unitSystem) {
    if (stepFixed)
        return;
    const Float32MetersFeet converter;
    double m = std::min(std::fabs(double(first.x.value) - second.x.value),
                        std::fabs(double(first.y.value) - second.y.value));
    if (unitSystem != 0)
        m = converter.ToMetric(m);
    // A sheet without width or height has no step; its rulers draw nothing.
    if (!(m > 0.0) || !std::isfinite(m)) {
        stepX = stepY = 0.0;
        return;
    }
    const double p = std::pow(10.0, std::floor(std::log10(m)));
    const double mantissa = m / p;
    double step = p;
    if (mantissa <= 1.5)
        step = p / 10;
    else if (mantissa <= 3.0)
        step = p / 5;
    else if (mantissa <= 7.0)
        step = p / 2;
    if (unitSystem != 0)
        step = converter.ToEnglish(step);
    stepX = stepY = step;
}

FPaperSize PaperOf(const TDevMode& dm, HWND owner) {
    FPaperSize paper;
    if ((dm.dmFields & DM_PAPERLENGTH) || dm.dmPaperSize == 0)
        paper.length = (dm.dmPaperLength / 100) * kInchesPerCentimetre;
    if ((dm.dmFields & DM_PAPERWIDTH) || dm.dmPaperSize == 0)
        paper.width = (dm.dmPaperWidth / 100) * kInchesPerCentimetre;
    if ((dm.dmFields & DM_SCALE) && dm.dmScale != 100)
        Warn(owner, 25638, "Warning");
    // A size given in the device mode wins; the table is used only when either side is missing or
    // under an inch, and then it replaces both.
    if (paper.width < 1.0 || paper.length < 1.0) {
        bool known = false;
        if (dm.dmFields & DM_PAPERSIZE)
            for (const FPaperCode& c : kPaperCodes)
                if (c.code == dm.dmPaperSize) {
                    paper.width = c.width;
                    paper.length = c.length;
                    known = true;
                }
        if (!known) {
            Warn(owner, 25637, "Paper Size Error");
            paper.width = 8.5;
            paper.length = 11;
        }
    }
    return paper;
}

int LayoutSheets(const TDevMode& dm, const FPoint& windowMin, const FPoint& windowMax,
                 const FPreferences* preferences, HWND owner, std::unique_ptr<FPageExtentList>& pages) {
    if (!preferences || preferences->fitToPage) {
        FitToPage(windowMin, windowMax, pages);
        return 1;
    }
    const double scale = preferences->printScale.value;
    // A scale of no feet per paper unit would make every sheet infinitely small.
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        // Falls back to one fitted sheet and answers 1, so a bad scale still yields a layout; 0 is
        // kept for refused ones.
        Warn(owner, IDS_PRINT_SCALE_NOT_POSITIVE, "Print Scale Error");
        FitToPage(windowMin, windowMax, pages);
        return 1;
    }
    // Inches of paper per foot of window. A factor of 1 and a scale of 50 give 0.02, so 8.5 inches
    // of paper cover 425 feet.
    const double ratio = preferences->paperUnitFactor / scale;
    const bool landscape = (dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE;
    FPaperSize paper = PaperOf(dm, owner);
    paper.width -= ReadMargin("HMARGIN");
    paper.length -= ReadMargin("VMARGIN");
    if (paper.width < 1.0 || paper.length < 1.0)
        return 0;
    // The margins come off before the turn, so they belong to the upright paper: 8 by 10.5 becomes
    // 10.5 wide and 8 long.
    if (landscape)
        std::swap(paper.width, paper.length);

    const double xmin = windowMin.x.value, ymax = windowMax.y.value;
    // Adding one after cutting the fraction gives at least one column: 1000 feet on 425-foot
    // sheets is 2.35, hence 3. The counts stay doubles until checked, since a huge value would not
    // fit an int.
    const double across = std::trunc(std::fabs(double(windowMax.x.value) - xmin) / paper.width * ratio) + 1;
    const double down = std::trunc(std::fabs(ymax - windowMin.y.value) / paper.length * ratio) + 1;
    // The page numbers are 16-bit: a grid past them cannot be printed.
    if (!(across * down <= SHRT_MAX)) {
        Warn(owner, IDS_TOO_MANY_SHEETS, "Print Scale Error");
        return 0;
    }
    const int columns = int(across), rows = int(down);
    const int16 count = int16(rows * columns);
    const double sheetWidth = paper.width / ratio, sheetHeight = paper.length / ratio;

    pages = std::make_unique<FPageExtentList>();
    // Numbers run left to right, then down from the top edge: with 3 columns, the first sheet of
    // the second row is page 4.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto page = std::make_unique<FPageLocator>(
                Corner(xmin + c * sheetWidth, ymax - (r + 1) * sheetHeight, windowMin.z.value),
                Corner(xmin + (c + 1) * sheetWidth, ymax - r * sheetHeight, windowMax.z.value),
                int16(pages->size() + 1), count);
            page->stepFixed = 1;
            page->stepX = page->stepY = scale;
            page->singlePage = count == 1;
            page->bottomRow = r == rows - 1;
            page->leftColumn = c == 0;
            pages->push_back(std::move(page));
        }
    pages->back()->lastPage = 1;
    return count;
}
