#include "platform/gui/Printing.h"

#include "platform/gdi/TPainterDC.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
    minPage = 1;
    maxPage = 1;
    selFrom = 0;
    selTo = 0;
}

TPrinter::TPrinter() : printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
TPrinter::~TPrinter() = default;

void TPrinter::SetOutputFile(const std::string& path) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(path));
}

bool TPrinter::Setup(QWidget* parent) {
    QPageSetupDialog dialog(printer.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool TPrinter::Print(QWidget* parent, TPrintout& printout, bool prompt) {
    pagesPrinted = 0;
    int minPage = 1, maxPage = 1, selFrom = 0, selTo = 0;
    printout.GetDialogInfo(minPage, maxPage, selFrom, selTo);
    // A page number of -1 (none) counts as 1.
    if (minPage < 1)
        minPage = 1;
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
            from = std::max(minPage, printer->fromPage());
            to = std::min(maxPage, printer->toPage());
        }
    }
    printer->setDocName(QString::fromStdString(printout.GetTitle()));
    QPainter painter;
    if (!painter.begin(printer.get()))
        return false;
    printout.BeginPrinting();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    for (int p = from; p <= to && printout.HasPage(p); ++p) {
        if (pagesPrinted > 0)
            printer->newPage();
        TPainterDC dc(painter);
        printout.SetPrintParams(dc, {page.width(), page.height()});
        printout.PrintPage(dc, p, {0, 0, page.width(), page.height()});
        ++pagesPrinted;
    }
    painter.end();
    printout.EndPrinting();
    return pagesPrinted > 0;
}
