/*
 * Prints a graphical view page by page. The constructor has the view lay out its pages for the
 * printer's device mode and turns the count into the printer's page range; the destructor tells
 * the view that printing is over. PrintPage draws between BeginPage, which sets the mapping and
 * resizes the view's client, and EndPage, which puts back the map mode and the client's size. With
 * scaling on, SetPrintParams has to supply the page size first, since both extents are computed
 * from it.
 */
#include "UI/shell/APXPrintOut.h"

#include "platform/gui/TMDIFrame.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>

APXPrintOut::APXPrintOut(TPrinter& p, const std::string& title, TMDIChild* w, bool s)
    : TPrintout(title), printer(p), window(w), scale(s) {
    if (IPrintableView* view = View())
        pages = view->LayoutPrintPages(DevModeOf(printer.Device()));
    printer.minPage = 1;
    printer.maxPage = pages;
}

APXPrintOut::~APXPrintOut() {
    if (IPrintableView* view = View())
        view->EndPrinting();
}

IPrintableView* APXPrintOut::View() const {
    return window ? dynamic_cast<IPrintableView*>(window->GetClientWindow()) : nullptr;
}

void APXPrintOut::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
    minPage = printer.minPage;
    maxPage = printer.maxPage;
    selFrom = selTo = 0;
    // The dialog proposes all pages.
    printer.fromPage = minPage;
    printer.toPage = maxPage;
}

bool APXPrintOut::HasPage(int page) {
    // Without a graphical view the constructor leaves the range at 1 to 0, which no page number
    // satisfies.
    return page >= printer.minPage && page <= printer.maxPage;
}

void APXPrintOut::SetPrintParams(TDC&, TPoint size) {
    pageSize = size;
}

void APXPrintOut::BeginPage(TDC& dc) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenX = screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
    const int screenY = screen ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
    // At least 1, because both resolutions are divisors below.
    const int printerX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
    const int printerY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    if (!scale)
        return;
    previousMapMode = dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetViewportExt(pageSize);
    // Multiply, then divide, in a wide type.
    const TPoint extent{static_cast<int>(static_cast<long long>(pageSize.x) * screenX / printerX),
                        static_cast<int>(static_cast<long long>(pageSize.y) * screenY / printerY)};
    // 4800 dots on a 600 dpi printer with a 96 dpi screen become 4800 * 96 / 600 = 768 logical
    // units, so one unit covers 6.25 dots, or 1/96 inch.
    dc.SetWindowExt(extent);
    if (window && window->GetClientWindow()) {
        // The view's client area takes the page's proportions in screen pixels, without being shown.
        QWidget* client = window->GetClientWindow();
        savedSize = client->size();
        client->setUpdatesEnabled(false);
        client->setMaximumSize(32000, 32000);
        client->resize(extent.x, extent.y);
    }
}

void APXPrintOut::EndPage(TDC& dc) {
    if (!scale)
        return;
    if (window && window->GetClientWindow()) {
        QWidget* client = window->GetClientWindow();
        // The old size returns while updates are still off, so the client is not repainted at the
        // page's size.
        client->resize(savedSize);
        client->setUpdatesEnabled(true);
    }
    dc.SetMapMode(previousMapMode);
}

void APXPrintOut::PrintPage(TDC& dc, int page, const TRect& band) {
    BeginPage(dc);
    TPoint corners[2] = {{band.left, band.top}, {band.right, band.bottom}};
    // Needs the mapping BeginPage has just set; unscaled, the band is passed on in device units.
    if (scale)
        dc.DPtoLP(corners, 2);
    const int oldFrom = printer.fromPage;
    const int oldTo = printer.toPage;
    // While the view draws, the printer's range is this one page; the chosen range is put back
    // afterwards.
    printer.fromPage = printer.toPage = page;
    if (IPrintableView* view = View())
        view->PrintPage(dc, false, {corners[0].x, corners[0].y, corners[1].x, corners[1].y}, page);
    printer.fromPage = oldFrom;
    printer.toPage = oldTo;
    EndPage(dc);
}
