#pragma once
// The print-out of a graphical view: pages from the view's layout, each drawn by the view into a printer
// device context mapped so that the view's screen pixels land on the paper at physical size.

#include "platform/gui/Printing.h"

class TMDIChild;

class APXPrintOut : public TPrintout {
public:
    // The page range of the printer becomes 1 to the view's page count (0 without a graphical view).
    APXPrintOut(TPrinter& printer, const std::string& title, TMDIChild* window, bool scale);
    ~APXPrintOut() override;

    void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override;
    bool HasPage(int page) override;
    void SetPrintParams(TDC& dc, TPoint pageSize) override;
    void PrintPage(TDC& dc, int page, const TRect& rect) override;

    int PageCount() const { return pages; }
    IPrintableView* View() const;

private:
    void BeginPage(TDC& dc);
    void EndPage(TDC& dc);

    TPrinter& printer;
    TMDIChild* window;
    bool scale;
    int pages = 0;
    TPoint pageSize{0, 0};
    QSize savedSize;
    int previousMapMode = MM_TEXT;
};
