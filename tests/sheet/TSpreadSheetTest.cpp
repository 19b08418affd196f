/*
 * Tests a spreadsheet widget, its printing, and the tab strip and gauge that go with it. Cells are
 * addressed by column and then row, both from 1, with row 0 for the column headings and -1 for the
 * last column or row, while the Qt model underneath counts rows and columns from 0. Block text
 * separates cells by tabs and ends rows with a carriage return. The printing tests write PDF files
 * to a temporary directory and then read the words and their places back, either from the file or
 * through PrintedPages, so they judge the finished page and not only the layout.
 */
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TSheetPrintout.h"
#include "platform/sheet/TTabStrip.h"

#include "ModalWatchdog.h"
#include "PdfText.h"
#include "PrintedPages.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <limits>
#include <map>

namespace {
// Qt keeps references to argc and argv for as long as the application lives, so they are static
// like the application itself. It is created on the first call and never deleted.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_sheet";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    WatchModalWindows();
    return *app;
}

// A list of row texts behind a sheet in on-demand mode, with a log of the events.
struct Backing {
    std::vector<std::string> rows;
    std::vector<std::string> log;
    void Attach(TSpreadSheet& sheet) {
        // Both handlers capture this object and the sheet by reference, so the Backing has to
        // outlive the sheet's use of them; the test declares it first for that order of
        // destruction.
        sheet.onQueryData = [this, &sheet](TQueryData& q) {
            log.push_back("want " + std::to_string(q.row) + "+" + std::to_string(q.rowsNeeded) + " dir " +
                          std::to_string(q.direction));
            // Rows past the end of the list are not supplied, and rowsLoaded tells the sheet how
            // many of those it wanted really came.
            for (int r = q.row; r < q.row + q.rowsNeeded && r <= static_cast<int>(rows.size()); ++r) {
                sheet.SetBlockText(1, r, -1, r, rows[static_cast<std::size_t>(r - 1)] + "\r");
                ++q.rowsLoaded;
            }
            q.atTop = q.row == 1;
            // With 200 rows, a query for 11 rows from 190 covers 190 to 200, and 190 + 11 = 201 is
            // past the end, so the bottom is reported.
            q.atBottom = q.row + q.rowsNeeded > static_cast<int>(rows.size());
        };
        sheet.onVirtualClearData = [this, &sheet](int row, int count) {
            log.push_back("discard " + std::to_string(row) + "+" + std::to_string(count));
            // Held rows come back before they are dropped: read them out.
            for (int r = row; r < row + count; ++r) {
                // Block text ends with a carriage return that the stored rows do not have; it is
                // taken off here and added again when the row is next supplied.
                std::string text = sheet.GetBlockText(1, r, -1, r);
                text.pop_back();
                rows[static_cast<std::size_t>(r - 1)] = text;
            }
        };
    }
};
} // namespace

class SheetTest : public ::testing::Test {
protected:
    // Qt allows no widget before the application exists, so it is created ahead of each test's
    // first sheet.
    void SetUp() override { App(); }
};

TEST_F(SheetTest, BlockTextReplacesRowsAndReadsBackWithCarriageReturns) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(3);
    sheet.SetMaxRows(4);
    sheet.SetBlockText(1, 1, -1, 1, "a\tb\tc\r");
    // Rows may end in a carriage return alone or in one followed by a line feed. The first row has
    // only two cells here, so its third, which held c, is emptied and not left as it was.
    sheet.SetBlockText(1, 1, -1, 2, "x\ty\r\nq\r");
    EXPECT_EQ(sheet.GetBlockText(1, 1, -1, 2), "x\ty\t\rq\t\t\r"); // the row's cells are replaced
    EXPECT_EQ(sheet.GetCellText(3, 1), "");
    sheet.SetCellText(2, 0, "Name");
    // The heading set for column 2 is section 1 of the model, which counts from 0.
    EXPECT_EQ(sheet.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "Name");
    sheet.SetCellText(9, 9, "outside"); // ignored
    EXPECT_EQ(sheet.GetCellText(9, 9), "");
}

TEST_F(SheetTest, InsertAndDeleteShiftTheFollowingRows) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(2);
    sheet.SetMaxRows(4);
    sheet.SetBlockText(1, 1, -1, 3, "1\tone\r2\ttwo\r3\tthree\r");
    // The border is put on row 2, which the insertion moves to row 3, and it must be found there
    // afterwards.
    sheet.SetBorder(1, 2, 8);
    sheet.InsertRow(2);
    EXPECT_EQ(sheet.GetBlockText(1, 1, -1, 4), "1\tone\r\t\r2\ttwo\r3\tthree\r");
    EXPECT_EQ(sheet.GetBorder(1, 3), 8); // formats move with their rows
    sheet.DeleteRow(1);
    EXPECT_EQ(sheet.GetBlockText(1, 1, -1, 3), "\t\r2\ttwo\r3\tthree\r");
    // Everything has moved up by one, which leaves the last row empty.
    EXPECT_EQ(sheet.GetCellText(1, 4), "");
}

TEST_F(SheetTest, CopyAndPasteAsTabAndCarriageReturnText) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(3);
    sheet.SetMaxRows(4);
    sheet.SetBlockText(1, 1, -1, 2, "1\t2\t3\r4\t5\t6\r");
    sheet.SelectBlock(2, 1, 3, 2);
    sheet.CopySelection();
    // The clipboard gets a carriage return and line feed after each row, while GetBlockText uses
    // the carriage return alone.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "2\t3\r\n5\t6\r\n");
    std::vector<std::pair<int, int>> changed;
    sheet.onCellChanged = [&](int c, int r) { changed.push_back({c, r}); };
    sheet.SetLock(2, 4, 2, 4, true);
    // One selected cell is enough as a target: the pasted block of two by two spreads right and
    // down from it, over columns 1 and 2 of rows 3 and 4.
    sheet.SelectBlock(1, 3, 1, 3);
    sheet.Paste();
    EXPECT_EQ(sheet.GetBlockText(1, 3, -1, 4), "2\t3\t\r5\t\t\r"); // the locked cell is left alone
    // Of the four cells pasted on, the locked one is neither changed nor reported.
    EXPECT_EQ(changed.size(), 3u);
    sheet.SelectBlock(1, 1, -1, 1);
    int c1, r1, c2, r2;
    ASSERT_TRUE(sheet.GetSelection(c1, r1, c2, r2));
    // A selection that reaches across all columns is reported with 0 and -1 as its columns, not
    // with the 1 it was made with.
    EXPECT_EQ(c1, 0); // a whole row
    EXPECT_EQ(c2, -1);
    sheet.CutSelection();
    EXPECT_EQ(sheet.GetBlockText(1, 1, -1, 1), "\t\t\r");
}

TEST_F(SheetTest, CutCopiesTheBlockButClearsAndReportsOnlyTheUnlockedCells) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(3);
    sheet.SetMaxRows(3);
    // The middle cell of row 2 is empty from the start, so it has nothing to clear and nothing to
    // report whether locked or not.
    sheet.SetBlockText(1, 1, -1, 3, "a\tb\tc\rd\t\tf\rg\th\ti\r");
    sheet.SetLock(2, 1, 2, 3, true); // the middle column
    sheet.SetLock(1, 3, 1, 3, true);
    std::vector<std::pair<int, int>> changed;
    sheet.onCellChanged = [&](int c, int r) { changed.push_back({c, r}); };
    sheet.SelectBlock(1, 1, 3, 3);
    sheet.CutSelection();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "a\tb\tc\r\nd\t\tf\r\ng\th\ti\r\n");
    // The locked b and h of the middle column and the locked g remain. The other letters go,
    // although all nine cells were copied.
    EXPECT_EQ(sheet.GetBlockText(1, 1, -1, 3), "\tb\t\r\t\t\rg\th\t\r");
    // Sorted by column and then row, so the order in which the cells are reported is left open.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {3, 1}, {3, 2}, {3, 3}}))
        << "locked cells, and the empty one, are not reported";
}

TEST_F(SheetTest, OnDemandModeAsksForRowsAsTheyScrollAndHandsThemBack) {
    Backing data;
    for (int i = 1; i <= 200; ++i)
        data.rows.push_back(std::to_string(i) + "\tpoint " + std::to_string(i));
    TSpreadSheet sheet;
    sheet.SetMaxCols(2);
    sheet.SetVirtualMode(true);
    sheet.SetVirtualOverscan(5);
    data.Attach(sheet);
    // The handlers are in place before the sheet has any rows, so a query raised by setting the
    // count or by showing the sheet is already answered.
    sheet.SetMaxRows(200);
    // Room for about ten rows. With five more asked for beyond the visible ones, the number held
    // must stay small against the 200 there are.
    sheet.resize(300, 10 * sheet.rowHeight(0) + sheet.horizontalHeader()->height() + 4);
    sheet.show();
    sheet.RefreshVirtual();
    ASSERT_FALSE(data.log.empty());
    EXPECT_EQ(data.log.back().rfind("want 1+", 0), 0u);
    EXPECT_EQ(data.log.back().substr(data.log.back().size() - 5), "dir 3"); // at the top
    EXPECT_EQ(sheet.VirtualFirstRow(), 1);
    const int held = sheet.VirtualRowCount();
    EXPECT_GT(held, 5);
    EXPECT_LT(held, 40);
    EXPECT_EQ(sheet.GetCellText(2, 3), "point 3");
    // A row that is not held reads as empty text and is not fetched by asking for it.
    EXPECT_EQ(sheet.GetCellText(2, 150), ""); // not held
    // An edit in a held row comes back before the row is dropped.
    sheet.SetCellText(2, 2, "edited");
    data.log.clear();
    // The jump leaves no held row in view, so the whole held range is handed back in one call, and
    // only then are the rows at the bottom requested.
    sheet.verticalScrollBar()->setValue(sheet.verticalScrollBar()->maximum());
    ASSERT_GE(data.log.size(), 2u);
    // The order matters: the edit reaches the backing list only through this call, and a row
    // dropped without it would come back with its old text.
    EXPECT_EQ(data.log[0], "discard 1+" + std::to_string(held));
    EXPECT_EQ(data.rows[1], "2\tedited");
    EXPECT_EQ(data.log[1].substr(data.log[1].size() - 5), "dir 4"); // at the bottom
    EXPECT_EQ(sheet.VirtualFirstRow() + sheet.VirtualRowCount() - 1, 200);
    EXPECT_EQ(sheet.GetCellText(2, 200), "point 200");
    EXPECT_EQ(sheet.GetCellText(2, 2), "");
    // Scrolling up by a little asks only for the rows above what is held.
    data.log.clear();
    const int first = sheet.VirtualFirstRow();
    // Three rows above the first one held is still within the overlap of what is needed and what
    // is there, so this is a scroll upwards and not a new start at the top or bottom.
    sheet.GoToCell(1, first - 3);
    ASSERT_FALSE(data.log.empty());
    EXPECT_EQ(data.log.back().substr(data.log.back().size() - 5), "dir 2");
    EXPECT_EQ(sheet.GetCellText(2, first - 3), "point " + std::to_string(first - 3));
}

TEST_F(SheetTest, PrintsHeaderFooterAndPagesToPdf) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(2);
    sheet.SetMaxRows(150);
    for (int r = 1; r <= 150; ++r)
        sheet.SetBlockText(1, r, -1, r, std::to_string(r) + "\trow\r");
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir / "table.pdf"));
    TSheetPrintSpec spec;
    spec.jobName = "Sound Levels";
    // The codes /l, /c and /r begin the left, middle and right parts of the text, /p stands for
    // the page number, and a doubled slash prints one slash.
    spec.header = "/lTable: Sound Levels/r<Project Name?>";
    spec.footer = "/l/runs/site/c/p/r26 December 2026";
    const int all = sheet.Print(printer, spec);
    EXPECT_GE(all, 2);
    spec.blockOnly = true;
    spec.row1 = 1;
    // The block replaces the full table for this print only through the spec; the sheet itself is
    // unchanged.
    spec.row2 = 3;
    printer.setOutputFileName(QString::fromStdString(dir / "block.pdf"));
    EXPECT_EQ(sheet.Print(printer, spec), 1);
    QFile pdf(QString::fromStdString(dir / "table.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // Pages are counted by their type entries in the raw file. The newline or blank after the word
    // keeps the page tree's own /Pages entries out of the count.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), all);
}

TEST_F(SheetTest, PrintedColumnsShrinkToThePageWidthAndLongTextRunsOnOverEmptyCells) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    struct Case {
        int cols;
        double width; // characters
        bool shrinks;
    };
    // Letter paper is 7.5 inches wide inside the half-inch margins.
    for (const Case& c : {Case{3, 10.0, false}, Case{14, 12.0, true}}) {
        SCOPED_TRACE(c.cols);
        TSpreadSheet sheet;
        sheet.SetMaxCols(c.cols);
        sheet.SetMaxRows(3);
        std::string row;
        for (int col = 1; col <= c.cols; ++col) {
            sheet.SetColumnWidth(col, c.width);
            // Each cell gets a text found nowhere else on the page, such as c3v21 for column 3, so
            // a missing or cut cell shows in the search below.
            row += "c" + std::to_string(col) + "v" + std::to_string(col * 7) + "\t";
        }
        // The text is 36 characters long in a column of 10 or 12. The rest of its row is empty, so
        // it may run on to the right and must come out unbroken.
        sheet.SetBlockText(1, 1, -1, 1, "A HEADING LONGER THAN ITS OWN COLUMN\r");
        sheet.SetBlockText(1, 3, -1, 3, row + "\r");
        TSheetPrintSpec spec;
        spec.jobName = "Wide";
        const std::string file = dir / (std::to_string(c.cols) + ".pdf");
        printer.setOutputFileName(QString::fromStdString(file));
        {
            // The layout can be asked for its page count and type size without printing. It uses
            // the same sheet, spec and printer as the print that follows, so its answers describe
            // that print.
            TSheetPrintout layout(sheet, spec, printer);
            EXPECT_EQ(layout.PageCount(), 1);
            if (c.shrinks) {
                // Three columns of 10 characters fit at the full size of 9 points. Fourteen of 12,
                // 168 characters in all, do not, and the type shrinks until they do.
                EXPECT_LT(layout.CellPoints(), 9.0);
                EXPECT_GT(layout.CellPoints(), 5.0);
            } else {
                EXPECT_EQ(layout.CellPoints(), 9.0);
            }
        }
        ASSERT_EQ(sheet.Print(printer, spec), 1);
        const std::string text = PdfText(file);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find("A HEADING LONGER THAN ITS OWN COLUMN"), std::string::npos) << text;
        for (int col = 1; col <= c.cols; ++col)
            EXPECT_NE(text.find("c" + std::to_string(col) + "v" + std::to_string(col * 7)), std::string::npos)
                << col << "\n"
                << text;
    }
}

// A table too wide for the page at the smallest size: its columns in bands, each band on pages of its own
// under its part of the headings, every cell printed once and whole.
TEST_F(SheetTest, ATableTooWideAtTheSmallestSizePrintsInBandsOfColumns) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    constexpr int kCols = 36, kRows = 80;
    TSpreadSheet sheet;
    sheet.SetMaxCols(kCols);
    // One row more than the data needs, for the headings in row 1.
    sheet.SetMaxRows(kRows + 1);
    std::string heading;
    for (int c = 1; c <= kCols; ++c) {
        sheet.SetColumnWidth(c, 10);
        heading += "H" + std::to_string(c) + "\t";
    }
    sheet.SetBlockText(1, 1, -1, 1, heading + "\r");
    for (int r = 2; r <= kRows + 1; ++r) {
        std::string row;
        for (int c = 1; c <= kCols; ++c)
            row += "r" + std::to_string(r) + "c" + std::to_string(c) + "long\t";
        sheet.SetBlockText(1, r, -1, r, row + "\r");
    }
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFileName(QString::fromStdString(dir / "wide.pdf"));
    TSheetPrintSpec spec;
    spec.jobName = "Wide";
    // Row 1 is the title row, to be repeated at the head of each page, with just the columns of
    // that page's band.
    spec.titleRow1 = spec.titleRow2 = 1;
    int bands = 0;
    {
        const TSheetPrintout layout(sheet, spec, printer);
        bands = layout.BandCount();
        EXPECT_GT(bands, 1);
        // Columns are divided into bands only when shrinking has reached its limit, so more than
        // one band goes with the smallest size.
        EXPECT_EQ(layout.CellPoints(), TSheetPrintout::kSmallestPoints);
        EXPECT_EQ(layout.PageCount() % bands, 0) << "each band on as many pages as the rows need";
    }
    const int pages = sheet.Print(printer, spec);
    ASSERT_GT(pages, 0);
    const PrintedPages printed(dir / "wide.pdf");
    ASSERT_EQ(printed.Count(), pages);
    // Lists for each printed word the pages it stands on, one entry for each time it is found. A
    // list of length one therefore proves that a cell is printed exactly once.
    std::map<std::string, std::vector<int>> where;
    for (int page = 1; page <= pages; ++page) {
        const std::vector<std::string> faults = printed.Faults(page);
        // The first fault is read only when the check fails, so the list is not empty at that
        // point.
        EXPECT_TRUE(faults.empty()) << faults.front();
        for (const PrintedWord& w : printed.Words(page))
            where[w.text].push_back(page);
    }
    for (int c = 1; c <= kCols; ++c) {
        SCOPED_TRACE(c);
        std::vector<int> cellPages;
        for (int r = 2; r <= kRows + 1; ++r) {
            const auto& at = where["r" + std::to_string(r) + "c" + std::to_string(c) + "long"];
            // A cell that is missing has an empty list here, and one cut in two is not found under
            // its full text, so either ends the test before the page is read.
            ASSERT_EQ(at.size(), 1u) << "row " << r;
            cellPages.push_back(at.front());
        }
        // The column's heading heads every page its cells are on.
        std::sort(cellPages.begin(), cellPages.end());
        // Eighty cells fall on a few pages; sorted and without repeats they leave the pages of
        // this column, to be compared with those of its heading.
        cellPages.erase(std::unique(cellPages.begin(), cellPages.end()), cellPages.end());
        EXPECT_EQ(where["H" + std::to_string(c)], cellPages);
    }
}

// The header's and footer's parts each in their own room: a slash of the text's own is printed as one, and
// a part too long for its room is shortened in its middle, clear of the page number and of the date.
TEST_F(SheetTest, HeaderAndFooterPartsKeepToTheirRoom) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    struct Case {
        std::string path; // as the footer text carries it, its slashes doubled
        std::string shown;
        bool shortened;
    };
    // Long enough that the path cannot fit beside the page number at any ordinary type size.
    const std::string longName(140, 'x');
    for (const Case& c :
         {Case{"//runs//big", "/runs/big", false},
          Case{"//home//" + longName + "//runs//big", "/home/" + longName + "/runs/big", true}}) {
        SCOPED_TRACE(c.shown.substr(0, 20));
        TSpreadSheet sheet;
        sheet.SetMaxCols(1);
        sheet.SetMaxRows(1);
        sheet.SetCellText(1, 1, "x");
        TempDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir / "band.pdf"));
        TSheetPrintSpec spec;
        spec.header = "/lRESULTS: SOUND LEVELS/rA//B Project";
        spec.footer = "/l" + c.path + "/c/p/r27 December 2026";
        ASSERT_EQ(sheet.Print(printer, spec), 1);
        const PrintedPages printed(dir / "band.pdf");
        std::vector<PrintedWord> words = printed.Words(1);
        // Words whose tops differ by more than 0.4 of a word's height are on different lines;
        // otherwise they are ordered from left to right. Comparing the tops exactly would scatter
        // words of one line that differ by a pixel.
        std::sort(words.begin(), words.end(), [](const PrintedWord& a, const PrintedWord& b) {
            return std::abs(a.box.top() - b.box.top()) > 0.4 * a.box.height() ? a.box.top() < b.box.top()
                                                                              : a.box.left() < b.box.left();
        });
        std::vector<std::string> texts;
        for (const PrintedWord& w : words)
            texts.push_back(w.text);
        // Five words of header, one cell, the path as a single word, the page number and three
        // words of date make eleven. The fixed positions used below rely on this count.
        ASSERT_EQ(texts.size(), 11u) << ::testing::PrintToString(texts);
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
                  (std::vector<std::string>{"RESULTS:", "SOUND", "LEVELS", "A/B", "Project"}));
        EXPECT_EQ(texts[5], "x");
        const std::string dots = "\u2026";
        if (c.shortened) {
            // The shortened path must be a beginning and an end of the full one with an ellipsis
            // between them. The ellipsis takes several bytes in the string, so the tail starts
            // after its whole length.
            const std::size_t cut = texts[6].find(dots);
            ASSERT_NE(cut, std::string::npos) << texts[6];
            EXPECT_EQ(c.shown.rfind(texts[6].substr(0, cut), 0), 0u) << texts[6];
            const std::string tail = texts[6].substr(cut + dots.size());
            EXPECT_EQ(c.shown.substr(c.shown.size() - tail.size()), tail) << texts[6];
            EXPECT_GT(tail.size(), 3u);
        } else {
            EXPECT_EQ(texts[6], c.shown);
        }
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 7, texts.end()),
                  (std::vector<std::string>{"1", "27", "December", "2026"}));
        const std::vector<std::string> faults = printed.Faults(1);
        EXPECT_TRUE(faults.empty()) << faults.front();
        // The path ends well before the page number.
        EXPECT_LT(words[6].box.right() + words[7].box.height(), words[7].box.left());
    }
}

namespace {

// A Letter page printed to a PDF file.
void LetterPdf(QPrinter& printer, const std::string& file) {
    // The page settings decide how many rows and columns fit, so tests that compare pages with
    // RowsPerPage use the same printer for both.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFileName(QString::fromStdString(file));
}

// A sheet of two columns: the column headings in row 1, then the given rows.
void FillSheet(TSpreadSheet& sheet, const std::vector<std::string>& rows) {
    // Sets the size before any text, since text outside the sheet is ignored. Entry i of the list
    // lands on sheet row i + 2, below the headings.
    sheet.SetMaxCols(2);
    sheet.SetMaxRows(int(rows.size()) + 1);
    sheet.SetBlockText(1, 1, -1, 1, "NAME\tVALUE\r");
    for (std::size_t i = 0; i < rows.size(); ++i)
        sheet.SetBlockText(1, int(i) + 2, -1, int(i) + 2, rows[i] + "\r");
}

// How many one-line rows a page holds under the column headings of FillSheet.
int RowsPerPage(QPrinter& printer, TSheetPrintSpec spec) {
    std::vector<std::string> rows;
    for (int k = 1; k <= 200; ++k)
        rows.push_back("x" + std::to_string(k) + "\t1");
    TSpreadSheet probe;
    FillSheet(probe, rows);
    // The spec is a copy, so limiting it to a block here does not change the caller's.
    spec.blockOnly = true;
    spec.row1 = 1;
    int lo = 1, hi = 200;
    while (lo < hi) {
        // The answer always lies between lo and hi. Rounding the middle up is what ends the
        // search: with lo = 5 and hi = 6 it tries 6, where rounding down would try 5 again without
        // end.
        const int mid = (lo + hi + 1) / 2;
        // The block starts with the heading row, so mid data rows end on row mid + 1.
        spec.row2 = mid + 1;
        if (TSheetPrintout(probe, spec, printer).PageCount() == 1)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace

// A group of rows that would cross a page break starts the next page whole; a block under headings of its
// own stands under them and never under the column headings, also where it is too long for one page and
// goes on to the next.
TEST_F(SheetTest, GroupsOfRowsStayWholeAndEveryRowStandsUnderItsOwnHeadings) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    LetterPdf(printer, dir / "groups.pdf");
    TSheetPrintSpec spec;
    spec.jobName = "Groups";
    spec.titleRow1 = spec.titleRow2 = 1;
    const int perPage = RowsPerPage(printer, spec);
    // The counts below subtract up to six from this number, so a page must hold clearly more for
    // the arrangement to work.
    ASSERT_GT(perPage, 12);
    // Page 1: fillers up to two rows before its end, then a group of four; page 2 a summary of two heading
    // rows and three figures two rows before its end; then a block longer than a page under its heading.
    std::vector<std::string> rows;
    const auto add = [&](const std::string& name, int count) {
        for (int k = 1; k <= count; ++k)
            rows.push_back(name + std::to_string(k) + "\t" + std::to_string(k));
    };
    // Two rows are left free on the first page, too few for the group of four, which therefore has
    // to begin the second.
    add("f", perPage - 2);
    // The next entry goes to the sheet row two past the number of entries so far. With 38 fillers
    // in rows 2 to 39, the group begins on row 40.
    const int group = int(rows.size()) + 2;
    add("g", 4);
    // The second page already holds the four rows moved there, so this many more again leave two
    // rows free, too few for the five of the summary.
    add("h", perPage - 4 - 2);
    const int summary = int(rows.size()) + 2;
    rows.push_back("SUMHEAD\tMIN");
    rows.push_back("SUMUNITS\tdB");
    add("s", 3);
    const int block = int(rows.size()) + 2;
    rows.push_back("BIGHEAD\tMAX");
    add("b", perPage + 10);
    TSpreadSheet sheet;
    FillSheet(sheet, rows);
    // Each group gives its first row, its last row and how many rows at its top are headings of
    // its own. With 0 the group stays under the column headings.
    spec.groups = {{group, group + 3, 0}, {summary, summary + 4, 2}, {block, int(rows.size()) + 1, 1}};
    const int pages = sheet.Print(printer, spec);
    // The group and the summary each force a new page, and the block that follows is longer than a
    // page, which makes at least four.
    ASSERT_GE(pages, 4);
    const PrintedPages printed(dir / "groups.pdf");
    ASSERT_EQ(printed.Count(), pages);
    std::map<std::string, std::vector<int>> where;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Each row's name under the nearest heading above it on its page.
        std::string heading;
        for (const auto& line : LinesOf(printed.Words(page))) {
            // The first word of a line is the row's name, as the names contain no blanks and stand
            // in the first column.
            const std::string& first = line.front().text;
            where[first].push_back(page);
            if (first == "NAME" || first == "SUMHEAD" || first == "BIGHEAD") {
                heading = first;
                continue;
            }
            const char kind = first[0];
            // The first letter tells which heading a row belongs under. The units row is itself a
            // heading of the summary and has to stand below the other one; lines of no known kind
            // are passed over.
            const std::string own = kind == 's' || first == "SUMUNITS"          ? "SUMHEAD"
                                    : kind == 'b'                               ? "BIGHEAD"
                                    : kind == 'f' || kind == 'g' || kind == 'h' ? "NAME"
                                                                                : "";
            if (!own.empty()) {
                EXPECT_EQ(heading, own) << first;
            }
        }
    }
    for (const char* name : {"g1", "g2", "g3", "g4"})
        ASSERT_EQ(where[name].size(), 1u) << name;
    EXPECT_EQ(where["g1"], where["g4"]) << "the group of four is split";
    // The summary's first heading and its last figure are on the same page, so the rows between
    // them are as well.
    EXPECT_EQ(where["SUMHEAD"], where["s3"]) << "the summary is split from its headings";
    EXPECT_EQ(where["BIGHEAD"].size(), 2u) << "the long block's heading is repeated where it goes on";

    // A selection of the summary's figures alone: no column headings over them either.
    spec.blockOnly = true;
    spec.row1 = summary + 2;
    spec.row2 = summary + 4;
    ASSERT_EQ(sheet.Print(printer, spec), 1);
    const PrintedPages figures(dir / "groups.pdf");
    std::vector<std::string> firsts;
    for (const auto& line : LinesOf(figures.Words(1)))
        firsts.push_back(line.front().text);
    // Comparing the full list rules out both the sheet's column headings and the summary's own,
    // since neither row is in the selection.
    EXPECT_EQ(firsts, (std::vector<std::string>{"s1", "s2", "s3"}));
}

// A block under a heading of its own that is longer than a page starts where it comes, filling the page
// before it, and goes on under its heading on the next page, also where its heading alone ends a page.
TEST_F(SheetTest, ABlockLongerThanAPageFillsThePageItStartsOnAndItsHeadingIsRepeated) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    LetterPdf(printer, dir / "long.pdf");
    TSheetPrintSpec spec;
    spec.jobName = "Long";
    spec.titleRow1 = spec.titleRow2 = 1;
    const int perPage = RowsPerPage(printer, spec);
    ASSERT_GT(perPage, 12);
    // Fillers, then the block's heading and more rows than a page holds.
    for (const int fillers : {3, perPage - 1}) {
        SCOPED_TRACE(std::to_string(fillers) + " fillers");
        // With three fillers most of the block's rows fit on the first page. With one filler less
        // than a page holds, only the block's heading fits there, as the last row.
        std::vector<std::string> rows;
        for (int k = 1; k <= fillers; ++k)
            rows.push_back("f" + std::to_string(k) + "\t" + std::to_string(k));
        const int block = int(rows.size()) + 2;
        rows.push_back("BIGHEAD\tMAX");
        for (int k = 1; k <= perPage + 5; ++k)
            rows.push_back("b" + std::to_string(k) + "\t" + std::to_string(k));
        TSpreadSheet sheet;
        FillSheet(sheet, rows);
        // The block has one heading row and runs to the last row of the sheet.
        spec.groups = {{block, int(rows.size()) + 1, 1}};
        const int pages = sheet.Print(printer, spec);
        ASSERT_GE(pages, 2);
        const PrintedPages printed(dir / "long.pdf");
        ASSERT_EQ(printed.Count(), pages);
        // Only the first two pages are compared; the check on the page count above makes sure that
        // both exist.
        std::vector<std::string> firsts[2];
        for (int page = 1; page <= 2; ++page)
            for (const auto& line : LinesOf(printed.Words(page)))
                firsts[page - 1].push_back(line.front().text);
        // Page 1 is full: the column headings and as many rows as a page holds.
        ASSERT_EQ(firsts[0].size(), std::size_t(perPage + 1));
        EXPECT_EQ(firsts[0].front(), "NAME");
        // Entry 0 is the column heading and the fillers follow from 1, so the block's heading
        // comes at fillers + 1.
        EXPECT_EQ(firsts[0][std::size_t(fillers + 1)], "BIGHEAD");
        EXPECT_EQ(firsts[1].front(), "BIGHEAD") << "the block goes on without its heading";
        // The first page holds the fillers, the heading and perPage - fillers - 1 rows of the
        // block. With 40 to a page and 3 fillers that is b1 to b36, so b37 follows the repeated
        // heading.
        EXPECT_EQ(firsts[1].at(1), "b" + std::to_string(perPage - fillers));
    }
}

// Every line of a text broken over several lines stands inside its column's lines and padding on the page,
// the blanks between its words counted: long words in narrow columns, and one-letter words whose lines are
// mostly blanks.
TEST_F(SheetTest, EveryLineOfAWrappedCellStaysInsideItsColumn) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    struct Case {
        int cols, width;
        std::vector<std::string> words; // each written after the column's letter
    };
    // Empty words leave only the column's letter when written, which gives sixty one-letter words
    // whose lines are mostly blanks.
    std::vector<std::string> letters(60, "");
    for (const Case& k : {Case{9, 8, {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}},
                          Case{3, 30, letters}}) {
        SCOPED_TRACE(std::to_string(k.cols) + " columns");
        TSpreadSheet sheet;
        sheet.SetMaxCols(k.cols);
        sheet.SetMaxRows(2);
        std::string wide, narrow;
        for (int c = 1; c <= k.cols; ++c) {
            sheet.SetColumnWidth(c, k.width);
            std::string text;
            // The letter in front tells the column a printed word belongs to: alpha is written
            // aalpha in column 1 and balpha in column 2.
            for (const std::string& word : k.words)
                text += char('a' + c - 1) + word + " ";
            wide += text + "\t";
            // The second row has one short word to a cell, so it is a single line high and its
            // borders can be found without text in the way.
            narrow += "n" + std::to_string(c) + "\t";
            sheet.SetBorder(c, 1, 3);
            sheet.SetBorder(c, 2, 3);
        }
        sheet.SetBlockText(1, 1, -1, 1, wide + "\r");
        sheet.SetBlockText(1, 2, -1, 2, narrow + "\r");
        TempDir dir;
        QPrinter printer(QPrinter::HighResolution);
        LetterPdf(printer, dir / "wrapped.pdf");
        TSheetPrintSpec spec;
        spec.jobName = "Wrapped";
        ASSERT_EQ(sheet.Print(printer, spec), 1);
        const PrintedPages printed(dir / "wrapped.pdf");
        ASSERT_TRUE(printed.Ok());
        const std::vector<PrintedWord> words = printed.Words(1);
        // The column lines: ink down the whole of the narrow row, found across its first word's line.
        const auto n1 =
            std::find_if(words.begin(), words.end(), [](const PrintedWord& w) { return w.text == "n1"; });
        ASSERT_NE(n1, words.end());
        const int top = int(n1->box.top()), bottom = int(n1->box.bottom());
        std::vector<int> lines;
        // A pixel directly beside the last one found belongs to the same line, so a line two
        // pixels wide is counted once, at its left edge.
        for (int x = 0; x < printed.Page(1).width(); ++x)
            if (printed.InkDown(1, x, top, bottom) && (lines.empty() || x > lines.back() + 1))
                lines.push_back(x);
        // Each column has a line at its left, and the last one also at its right. Any other number
        // would shift the limits used for the words below.
        ASSERT_EQ(lines.size(), std::size_t(k.cols + 1));
        // A cell's text keeps clear of its lines by at least half the padding before a text at its left.
        const double clear = (n1->box.left() - lines[0]) / 2;
        ASSERT_GT(clear, 1.0);
        double firstTop = 1e9, lastTop = -1e9;
        int found = 0;
        for (const PrintedWord& w : words) {
            const int c = w.text[0] - 'a' + 1;
            if (c < 1 || c > k.cols || w.text == "n1")
                continue;
            // What remains after the letter must be one of the case's words; for the one-letter
            // words that remainder is empty and matches the empty entries.
            if (std::find(k.words.begin(), k.words.end(), w.text.substr(1)) == k.words.end())
                continue;
            ++found;
            EXPECT_GE(w.box.left() - lines[std::size_t(c - 1)], clear) << w.text;
            EXPECT_GE(lines[std::size_t(c)] - w.box.right(), clear) << w.text;
            firstTop = std::min(firstTop, w.box.top());
            lastTop = std::max(lastTop, w.box.top());
        }
        // All words have to be found, 8 * 9 = 72 in the first case and 60 * 3 = 180 in the second,
        // or a word cut at a border could escape the checks above.
        EXPECT_EQ(found, int(k.words.size()) * k.cols);
        EXPECT_GT(lastTop - firstTop, n1->box.height() * 2) << "the texts were not broken over lines";
    }
}

// The rows of every page stand below the header and above the footer, each with a clear gap.
TEST_F(SheetTest, ThePagesRowsStandClearOfTheHeaderAndTheFooter) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    std::vector<std::string> rows;
    for (int k = 1; k <= 150; ++k)
        rows.push_back("r" + std::to_string(k) + "\t" + std::to_string(k));
    TSpreadSheet sheet;
    FillSheet(sheet, rows);
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    LetterPdf(printer, dir / "bands.pdf");
    TSheetPrintSpec spec;
    spec.jobName = "Bands";
    spec.header = "/lHEADERLEFT/rHEADERRIGHT";
    spec.footer = "/lFOOTERLEFT/c/p/rFOOTERRIGHT";
    spec.titleRow1 = spec.titleRow2 = 1;
    const int pages = sheet.Print(printer, spec);
    ASSERT_GE(pages, 2);
    const PrintedPages printed(dir / "bands.pdf");
    ASSERT_EQ(printed.Count(), pages);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const auto lines = LinesOf(printed.Words(page));
        // The header, the headings, at least one row and the footer; fewer lines would make the
        // neighbours picked out below overlap.
        ASSERT_GE(lines.size(), 4u);
        ASSERT_EQ(lines.front().front().text, "HEADERLEFT");
        ASSERT_EQ(lines.back().front().text, "FOOTERLEFT");
        const QRectF header = lines.front().front().box, footer = lines.back().front().box;
        // The lines come from top to bottom, so the second is the first of the table and the last
        // but one is the row nearest the footer.
        const QRectF first = lines[1].front().box, last = lines[lines.size() - 2].front().box;
        EXPECT_EQ(lines[1].front().text, "NAME");
        EXPECT_GE(first.top() - header.bottom(), 0.5 * header.height()) << lines[1].front().text;
        EXPECT_GE(footer.top() - last.bottom(), 0.5 * footer.height())
            << lines[lines.size() - 2].front().text;
    }
}

TEST_F(SheetTest, APrinterWithNoFileIsNotStartedAndStaysUsable) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(1);
    sheet.SetMaxRows(1);
    sheet.SetCellText(1, 1, "x");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    TSheetPrintSpec spec;
    // Without a file name nothing is printed and the result is 0 pages, not an error to be caught.
    EXPECT_EQ(sheet.Print(printer, spec), 0);
    TempDir dir;
    printer.setOutputFileName(QString::fromStdString(dir / "after.pdf"));
    // Qt does not accept a new file name while a printer is printing, so reading it back shows
    // that the refused print did not leave the printer active.
    EXPECT_EQ(printer.outputFileName().toStdString(), dir / "after.pdf");
    EXPECT_EQ(sheet.Print(printer, spec), 1);
}

TEST_F(SheetTest, ColumnWidthsInCharactersAndHiding) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(3);
    sheet.SetMaxRows(1);
    sheet.SetColumnWidth(1, 10);
    // A width of 0 hides the column and a later positive width brings it back. Columns count from
    // 1 here and from 0 in the Qt calls that check them.
    sheet.SetColumnWidth(2, 0);
    EXPECT_DOUBLE_EQ(sheet.GetColumnWidth(1), 10);
    EXPECT_TRUE(sheet.isColumnHidden(1));
    EXPECT_FALSE(sheet.isColumnHidden(0));
    sheet.SetColumnWidth(2, 5);
    EXPECT_FALSE(sheet.isColumnHidden(1));
}

TEST_F(SheetTest, TabStripAndGauge) {
    TTabStrip tabs;
    std::vector<int> clicked;
    tabs.onTabClicked = [&](int t) { clicked.push_back(t); };
    tabs.SetTabCount(5);
    tabs.SetCaption(1, "LAeq1h Hourly");
    EXPECT_EQ(tabs.GetCaption(1), "LAeq1h Hourly");
    tabs.setCurrentIndex(2); // as a click does
    // Moving the strip from the program must not call the handler, or code that puts the strip
    // back after a refused change would be called again by its own correction.
    tabs.SetCurrentTab(0);   // putting the strip back fires nothing
    tabs.SetTabCount(3);
    EXPECT_EQ(tabs.GetTabCount(), 3);
    // Only the one change made as a click is reported, although the current tab was also set by
    // the program and two tabs were removed.
    EXPECT_EQ(clicked, std::vector<int>{2});
    TGauge gauge;
    gauge.SetMax(10000);
    gauge.SetMin(0);
    gauge.SetValue(500);
    EXPECT_EQ(gauge.value(), 500);
}

TEST_F(SheetTest, TypedCellsLockingAndEvents) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(4);
    sheet.SetMaxRows(3);
    TCellFormat check;
    check.type = TCellType::CheckBox;
    sheet.SetCellFormat(1, -1, 1, -1, check); // the whole column, rows present or to come
    TCellFormat button;
    button.type = TCellType::Button;
    button.label = "Show";
    sheet.SetCellFormat(2, 1, 2, 3, button);
    // A row of -1 stands for the full column here as well, so row 2 is found locked without being
    // named.
    sheet.SetLock(3, -1, 3, -1, true);
    std::vector<std::string> events;
    sheet.onCellChanged = [&](int c, int r) {
        events.push_back("changed " + std::to_string(c) + "," + std::to_string(r));
    };
    sheet.onButtonClicked = [&](int c, int r) {
        events.push_back("button " + std::to_string(c) + "," + std::to_string(r));
    };
    QAbstractItemModel* m = sheet.model();
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsUserCheckable);
    // The edit goes through the model, as the view's own editing does, and so counts as the
    // user's. Model row 1, column 0 is the cell in column 1, row 2, and a checked box is kept
    // there as the text 1.
    EXPECT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(sheet.GetCellText(1, 2), "1");
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString().toStdString(), "Show");
    EXPECT_FALSE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(sheet.IsLocked(3, 2));
    EXPECT_FALSE(m->setData(m->index(0, 2), "x", Qt::EditRole)); // locked
    EXPECT_TRUE(m->setData(m->index(0, 3), "typed", Qt::EditRole));
    sheet.resize(400, 200);
    sheet.show();
    // The sheet is sized and shown first, because the click is sent to the place on the screen
    // where the button of column 2, row 3 is laid out.
    const QRect cell = sheet.visualRect(m->index(2, 1));
    QTest::mouseClick(sheet.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The refused write to the locked cell leaves no event, so these are the two accepted edits
    // and the click, in the order they were made.
    EXPECT_EQ(events, (std::vector<std::string>{"changed 1,2", "changed 4,1", "button 2,3"}));
    sheet.SetCellText(4, 2, "program"); // the program's own writes are not edits
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(SheetTest, AbsurdWidthsAndHeightsAreHeldNotOverflowed) {
    TSpreadSheet sheet;
    sheet.SetMaxCols(2);
    sheet.SetMaxRows(2);
    // Such a width in pixels is far beyond the range of an int, and C++ leaves that conversion
    // undefined, so it has to be limited while still a floating-point number. A size above zero
    // shows that it did not turn negative.
    sheet.SetColumnWidth(1, 1e12);
    EXPECT_GT(sheet.columnWidth(0), 0);
    sheet.SetRowHeight(1, 1e12);
    EXPECT_GT(sheet.rowHeight(0), 0);
    // Not a number compares false with everything, so an ordinary range check lets it through; it
    // is treated like a width of 0 and hides the column.
    sheet.SetColumnWidth(2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(sheet.isColumnHidden(1));
}
