#pragma once
// What a printed sheet of a graphical view carries over the drawing: rulers along the lower and left
// edges of the sheet grid, the sheet number on every sheet but the last, and on the last one the title
// block (run identification, scale, date, program version) with a legend of the view's symbols. Drawn in
// the print-out's logical units, y growing downwards.

#include "NOBJECT/FPoint.h"
#include "platform/gdi/TDC.h"

#include <string>

class FPageLocator;
class FPreferences;

// Which symbols the legend explains.
enum class FSheetLegend { Views, SkewSection, ParallelBarrier };

// What the title block needs to know of the printed view.
struct FSheetView {
    std::string viewName;
    bool perspective = false; // a perspective projection: no rulers, no scale
    bool rotated = false;     // a twisted viewport: no rulers
    FSheetLegend legend = FSheetLegend::Views;
    std::string runName;
    int16 unitSystem = 0;
    int day = 1, month = 1, year = 1970; // the date printed
};

// The program's version as the title block prints it after "QAR ".
inline constexpr const char* kSheetProgramVersion = "1.0b";

// Today's date into the view's day, month and year.
void SetSheetDateToToday(FSheetView& view);

// rect is the printable rectangle; first and second the world points of its lower-left and upper-right
// corners (feet). The sheet's step is worked out here once when the print scale did not fix it.
void DrawSheetTitleBlock(const FSheetView& view, TDC& dc, const TRect& rect, const FPoint& first,
                         const FPoint& second, const FPreferences& preferences, FPageLocator& sheet);
