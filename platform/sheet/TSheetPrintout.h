#pragma once
// A print of a spreadsheet for the printer's dialog and page loop: the rows of the range split over pages
// between a header and a footer, the column headings again at the top of every page, and every text whole
// in its printed column. The columns keep the sheet's proportions where the page has room for them; the
// font shrinks (down to a legible floor) until the texts fit, then the columns give up their spare room,
// then the texts that have words to break wrap; a table that is still too wide is printed in bands of
// columns, each band on pages of its own.

#include "platform/gui/Printing.h"
#include "platform/sheet/TSpreadSheet.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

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
    // The size the cells are printed at: 9 points, less when the table must shrink to the page width.
    double CellPoints() const { return cellFont.pointSizeF(); }
    // The smallest size cells and the header and footer are printed at.
    static constexpr double kSmallestPoints = 6.0;
    // How many bands of columns the table is printed in.
    int BandCount() const { return static_cast<int>(bands.size()); }

    void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override;
    bool HasPage(int page) override { return page >= 1 && page <= PageCount(); }
    // The paper may have changed in the print dialog: the pages are laid out again.
    void BeginPrinting() override { Layout(); }
    void PrintPage(TDC& dc, int page, const TRect& rect) override;
    // Draws a page (from 1) with a painter over the printer.
    void DrawPage(QPainter& p, int page) const;

private:
    // A text as printed in its row: the lines it is broken into and the visible columns (indexes into the
    // printed columns) it takes, itself and the empty cells it runs on over.
    struct Placed {
        int from = 0, to = 0;
        int align = 0;
        bool bold = false;
        QStringList lines;
    };
    struct Row {
        int sheetRow = 0;
        int height = 0; // device pixels
        std::vector<Placed> texts;
    };
    // What is printed of a cell, measured once at the reference size.
    struct Text {
        int row = 0;   // index into printedRows
        int col = 0;   // index into columns
        int reach = 0; // last column it may run on over (itself when it may not)
        int align = 0;
        bool bold = false;
        QString shown;     // with the blanks that carry no ink trimmed
        double width = 0;  // at the reference size, device pixels
        QStringList words; // for wrapping: the words and their widths at the reference size
        std::vector<double> wordWidths;
        double space = 0;
    };
    struct Band {
        int first = 0, last = 0; // indexes into columns
        double points = 9.0;
        std::vector<int> x;    // left edge of each column of the band, and the right edge of the last
        std::vector<Row> rows; // by index into printedRows
    };
    struct Page {
        int band = 0;
        int first = 0, last = 0; // indexes into printedRows
        std::vector<int> heads;  // the headings printed over the page's rows: indexes into printedRows
    };

    void Layout();
    void Collect();
    // The widths of the band's columns at a size: the sheet's widths scaled by keep, raised to what the
    // texts need; with wrap, texts with words to break may take several lines. Fills the rows' texts when
    // asked.
    std::vector<double> Widths(int first, int last, double points, double keep, bool wrap,
                               std::vector<Row>* rows) const;
    double Total(int first, int last, double points, double keep, bool wrap) const;
    // The band laid out: the largest size up to largest whose widths fit, then less of the sheet's spare
    // room, then wrapping. False when even that is too wide.
    bool FitBand(Band& band, double largest) const;
    void Paginate();
    void DrawRow(QPainter& p, const Band& band, const Row& row, int y) const;

    TSpreadSheet& sheet;
    TSheetPrintSpec spec;
    QPrinter& printer;
    int c1 = 1, r1 = 1, c2 = 0, r2 = 0;
    QRect area;     // inside the margins, in painter coordinates
    QFont bandFont; // header and footer
    QFont cellFont;
    int bandLine = 1;
    std::vector<int> columns;     // the sheet's printed columns: those of the range that have a width
    std::vector<double> designed; // their widths in characters
    std::vector<int> printedRows; // the sheet's printed rows: titles first when printed apart, then the range
    std::vector<double> heightShare; // each printed row's height relative to an ordinary row
    std::vector<bool> textless;
    int titleCount = 0;         // rows of printedRows that are the repeated titles, not of the range
    std::vector<int> titleRows; // indexes into printedRows of the title rows
    std::vector<Text> texts;
    double referenceChar = 1; // the average character of the cell font at the reference size
    std::vector<Band> bands;
    std::vector<Page> pages;
};
