/*
 * Runs print jobs and draws the same pages on screen. TPrinter owns one QPrinter, which the set-up
 * and print dialogs change in place, so their choices last until the next job. Print asks a
 * TPrintout for its page limits, then, between BeginPrinting and EndPrinting, calls SetPrintParams
 * and PrintPage for each page. TPreviewPage makes the same two calls on a scaled image, without
 * the begin and end calls. A job that fails to start or to be written is reported, and the
 * QPrinter is replaced.
 */
#include "platform/gui/Printing.h"

#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gdi/TPainterDC.h"
#include "platform/gui/QtServices.h"

#include <QImage>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

// One page by default. The zeros for the selection make Print propose the full range from minPage
// to maxPage.
void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
    minPage = 1;
    maxPage = 1;
    selFrom = 0;
    selTo = 0;
}

TPrinter::TPrinter() : printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
TPrinter::~TPrinter() = default;

// The flag holds off ProposeOutputFile until the next Print clears it. The PDF format and the name
// themselves stay set after that job.
void TPrinter::SetOutputFile(const std::string& path) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
    fileSet = true;
}

void TPrinter::ProposeOutputFile(const std::string& path) {
    if (fileSet || path.empty() || printer->outputFormat() != QPrinter::PdfFormat)
        return;
    printer->setOutputFileName(QString::fromStdString(path));
}

std::string TPrinter::OutputFile() const {
    return printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName().toStdString() : "";
}

bool TPrinter::Setup(QWidget* parent) {
    QPageSetupDialog dialog(printer.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool TPrinter::Print(QWidget* parent, TPrintout& printout, bool prompt) {
    pagesPrinted = 0;
    // A file set for this print is for this print only.
    fileSet = false;
    int minPage = 1, maxPage = 1, selFrom = 0, selTo = 0;
    printout.GetDialogInfo(minPage, maxPage, selFrom, selTo);
    // A page number of -1 (none) counts as 1.
    if (minPage < 1)
        minPage = 1;
    // A print-out that reports no pages still gets a range of one page; HasPage then decides in
    // the loop whether it is drawn.
    if (maxPage < minPage)
        maxPage = minPage;
    int from = minPage, to = maxPage;
    if (prompt) {
        QPrintDialog dialog(printer.get(), parent);
        dialog.setMinMax(minPage, maxPage);
        dialog.setFromTo(selFrom > 0 ? selFrom : minPage, selTo > 0 ? selTo : maxPage);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (printer->printRange() == QPrinter::PageRange) {
            // The dialog's range is cut to the print-out's limits: with pages 1 to 5, a request
            // for 3 to 9 prints 3 to 5. Without a page range chosen, the whole of minPage to
            // maxPage is printed.
            from = std::max(minPage, printer->fromPage());
            to = std::min(maxPage, printer->toPage());
        }
    }
    // Stored before the job starts, so a failed job leaves its range here too, while a cancelled
    // dialog has already returned and keeps the earlier one.
    fromPage = from;
    toPage = to;
    printer->setDocName(QString::fromStdString(printout.GetTitle()));
    QPainter painter;
    if (!painter.begin(printer.get())) {
        ReportFailure(parent);
        return false;
    }
    printout.BeginPrinting();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    // The first page that HasPage refuses ends the job, even when later pages are in range.
    for (int p = from; p <= to && printout.HasPage(p); ++p) {
        // Starting the painter already opens the first sheet, so a new one is needed only before
        // later pages. The count is tested rather than p, since a range may start at page 3.
        if (pagesPrinted > 0)
            printer->newPage();
        TPainterDC dc(painter);
        printout.SetPrintParams(dc, {page.width(), page.height()});
        printout.PrintPage(dc, p, {0, 0, page.width(), page.height()});
        ++pagesPrinted;
    }
    // A write error may show only when the painter ends, so the result is kept until EndPrinting
    // has run; BeginPrinting is thus matched on failure as well.
    const bool written = painter.end();
    printout.EndPrinting();
    if (!written) {
        ReportFailure(parent);
        // Pages drawn into a failed job do not count, which also makes Print return false.
        pagesPrinted = 0;
    }
    return pagesPrinted > 0;
}

void TPrinter::ReportFailure(QWidget* parent) {
    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
    // Copied out now, because Renew below replaces the printer these names come from.
    const std::string target = (toFile ? printer->outputFileName() : printer->printerName()).toStdString();
    std::string text = FResourceString(ApplicationModule(), 255)
                           .Load(target.empty() ? IDS_PRINT_NO_PRINTER
                                 : toFile       ? IDS_PRINT_FILE_FAILED
                                                : IDS_PRINT_PRINTER_FAILED);
    // Only the first placeholder is filled; a text without one is shown as it is.
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, target);
    // A printer whose start failed stays busy and refuses every later job and setting: a fresh one with
    // the same settings takes its place.
    Renew();
    // Shown last, so that the new printer is already in place while the box is open.
    MessageBox(HandleOf(parent), text, "Print", MB_OK | MB_ICONEXCLAMATION);
}

// Copies the settings across before the old QPrinter is destroyed by the final move. A reference
// taken earlier from Device() is valid only up to that point, and the painter must have ended or
// never started.
void TPrinter::Renew() {
    const QPrinter& old = *printer;
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setOutputFormat(old.outputFormat());
    // A printer name is carried over only for native output; a PDF job is described by its format
    // and file name.
    if (old.outputFormat() == QPrinter::NativeFormat)
        fresh->setPrinterName(old.printerName());
    fresh->setOutputFileName(old.outputFileName());
    fresh->setPageLayout(old.pageLayout());
    fresh->setFullPage(old.fullPage());
    fresh->setCopyCount(old.copyCount());
    fresh->setCollateCopies(old.collateCopies());
    fresh->setColorMode(old.colorMode());
    fresh->setDuplex(old.duplex());
    fresh->setPageOrder(old.pageOrder());
    fresh->setDocName(old.docName());
    printer = std::move(fresh);
}

bool TPrinter::SetupOk() const {
    return printer->isValid();
}

TDevMode DevModeOf(const QPrinter& printer) {
    TDevMode dm;
    const QPageLayout layout = printer.pageLayout();
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE;
    dm.dmOrientation =
        layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The page size does not depend on the orientation: A4 gives 2100 by 2970 tenths of a
    // millimetre in landscape too, and dmOrientation alone tells the two apart.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    dm.dmPaperWidth = static_cast<int>(std::lround(mm.width() * 10));
    dm.dmPaperLength = static_cast<int>(std::lround(mm.height() * 10));
    switch (layout.pageSize().id()) {
    case QPageSize::Letter:
        dm.dmPaperSize = DMPAPER_LETTER;
        break;
    case QPageSize::Tabloid:
        dm.dmPaperSize = DMPAPER_TABLOID;
        break;
    case QPageSize::Ledger:
        dm.dmPaperSize = DMPAPER_LEDGER;
        break;
    case QPageSize::Legal:
        dm.dmPaperSize = DMPAPER_LEGAL;
        break;
    case QPageSize::A3:
        dm.dmPaperSize = DMPAPER_A3;
        break;
    case QPageSize::A4:
        dm.dmPaperSize = DMPAPER_A4;
        break;
    case QPageSize::A5:
        dm.dmPaperSize = DMPAPER_A5;
        break;
    case QPageSize::B4:
        dm.dmPaperSize = DMPAPER_B4;
        break;
    case QPageSize::B5:
        dm.dmPaperSize = DMPAPER_B5;
        break;
    case QPageSize::ArchC:
        dm.dmPaperSize = DMPAPER_CSHEET;
        break;
    case QPageSize::ArchD:
        dm.dmPaperSize = DMPAPER_DSHEET;
        break;
    case QPageSize::ArchE:
        dm.dmPaperSize = DMPAPER_ESHEET;
        break;
    default:
        // Sizes without a code are still described by the width and length set above.
        dm.dmPaperSize = 0;
    }
    return dm;
}

// Keeps references to the print-out and the printer, so both must outlive the widget.
TPreviewPage::TPreviewPage(QWidget* parent, TPrintout& p, QPrinter& pr, int n)
    : QWidget(parent), printout(p), printer(pr), page(n) {}

void TPreviewPage::SetPageNum(int n) {
    page = n;
    // Only schedules a repaint; the page is drawn later in paintEvent.
    update();
}

void TPreviewPage::paintEvent(QPaintEvent*) {
    QPainter screen(this);
    screen.fillRect(rect(), Qt::white);
    screen.setPen(Qt::black);
    screen.drawRect(rect().adjusted(0, 0, -1, -1));
    // The white sheet and border are already drawn, so a page number below 1 or past the end shows
    // as an empty sheet.
    if (page < 1 || !printout.HasPage(page) || width() < 2 || height() < 2)
        return;
    // The page is drawn at the printer's resolution scaled down to the widget: the same logical layout as
    // on paper.
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // Each axis has its own factor: a paper area 4800 pixels wide in a widget 480 wide gives
        // 0.1, and the print-out goes on drawing in printer pixels.
        p.scale(static_cast<double>(width()) / paper.width(), static_cast<double>(height()) / paper.height());
        TPainterDC dc(p);
        dc.StandFor(printer);
        printout.SetPrintParams(dc, {paper.width(), paper.height()});
        printout.PrintPage(dc, page, {0, 0, paper.width(), paper.height()});
    }
    // The inner block has ended the image's painter by now, so the drawing is complete. The image
    // covers the whole widget, hence the border is drawn again.
    screen.drawImage(0, 0, image);
    screen.drawRect(rect().adjusted(0, 0, -1, -1));
}
