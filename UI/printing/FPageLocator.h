#pragma once
// The sheets of a printed graphical view: the view window cut into a grid of sheets at the run's print
// scale (one sheet when fitted to the page), each with its place in the grid and its ruler step.

#include "NOBJECT/FPoint.h"
#include "platform/base/WinTypes.h"
#include "platform/gui/Printing.h"

#include <memory>
#include <vector>

class FPreferences;

// Mend messages of the layout.
inline constexpr unsigned IDS_PRINT_SCALE_NOT_POSITIVE = 31360;
inline constexpr unsigned IDS_TOO_MANY_SHEETS = 31361;

class FPageLocator {
public:
    FPageLocator() = default;
    FPageLocator(const FPoint& min, const FPoint& max, int16 pageNumber, int16 pageCount);

    // The ruler and scale-bar step for a sheet whose step the print scale did not fix: a round step
    // (1, 2 or 5 times a power of ten) in the display unit, kept in feet.
    void ComputeScaleBarStep(const FPoint& first, const FPoint& second, int16 unitSystem);

    FPoint windowMin;
    FPoint windowMax;
    int16 bottomRow = 0;
    int16 leftColumn = 0;
    int16 lastPage = 0;
    int16 singlePage = 0;
    int16 pageNumber = 0;
    int16 pageCount = 0;
    double stepX = 0.0;
    double stepY = 0.0;
    int16 stepFixed = 0;
};

using FPageExtentList = std::vector<std::unique_ptr<FPageLocator>>;

// The printable paper in inches after the margins; false when the printer's paper is refused.
struct FPaperSize {
    double width = 0.0;
    double length = 0.0;
};

// Lays the view window out on sheets for the printer's paper and answers the page count. Fit to Page
// (or no preferences) gives one sheet showing the window; a fixed scale a grid from the window's upper
// left corner. Answers 0, leaving pages as they were, when the paper after the margins is smaller than
// an inch either way or the grid would need more sheets than a page number can count.
int LayoutSheets(const TDevMode& devMode, const FPoint& windowMin, const FPoint& windowMax,
                 const FPreferences* preferences, HWND owner, std::unique_ptr<FPageExtentList>& pages);

// The paper of the printer's device mode in inches, before margins and orientation; warns about a
// printer scale other than 100 and an unknown paper (which prints as letter).
FPaperSize PaperOf(const TDevMode& devMode, HWND owner);
