#pragma once
// A print of a spreadsheet for the printer's dialog and page loop: the rows of the range split over pages
// between a header and a footer, the columns fitted to the page width.

#include "platform/gui/Printing.h"
#include "platform/sheet/TSpreadSheet.h"

#include <QFont>
#include <QRect>

#include <utility>
#include <vector>

class QPainter;
class QPrinter;

class TSheetPrintout : public TPrintout {
public:
    // Lays the pages out for the printer's paper; in on-demand mode the range's rows are asked for first.
    TSheetPrintout(TSpreadSheet& sheet, const TSheetPrintSpec& spec, QPrinter& printer);
    // In on-demand mode the sheet lets the printed rows go and asks for the visible ones again.
    ~TSheetPrintout() override;
    TSheetPrintout(const TSheetPrintout&) = delete;
    TSheetPrintout& operator=(const TSheetPrintout&) = delete;

    int PageCount() const { return static_cast<int>(pages.size()); }
    // The size the cells are printed at: 9 points, less when the columns must shrink to the page width.
    double CellPoints() const { return cellFont.pointSizeF(); }

    void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override;
    bool HasPage(int page) override { return page >= 1 && page <= PageCount(); }
    // The paper may have changed in the print dialog: the pages are laid out again.
    void BeginPrinting() override { Layout(); }
    void PrintPage(TDC& dc, int page, const TRect& rect) override;
    // Draws a page (from 1) with a painter over the printer.
    void DrawPage(QPainter& p, int page) const;

private:
    void Layout();

    TSpreadSheet& sheet;
    TSheetPrintSpec spec;
    QPrinter& printer;
    int c1 = 1, r1 = 1, c2 = 0, r2 = 0;
    QRect area;     // inside the margins, in painter coordinates
    QFont bandFont; // header and footer
    QFont cellFont;
    int bandLine = 1;
    int line = 1;
    std::vector<int> x; // left edge of each column of the range, and the right edge of the last
    std::vector<std::pair<int, int>> pages; // first and last sheet row of each page
};
