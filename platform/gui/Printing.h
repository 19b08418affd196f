#pragma once
// Printing: a print-out offers pages, the printer asks for the page range and prints each page through a
// device context on a QPrinter (a PDF file when an output file is set, as the tests do).

#include "platform/gdi/TDC.h"

#include <memory>
#include <string>

class QPrinter;
class QWidget;

class TPrintout {
public:
    explicit TPrintout(std::string title) : title(std::move(title)) {}
    virtual ~TPrintout() = default;
    const std::string& GetTitle() const { return title; }

    // Pages the print dialog offers; selFrom and selTo 0 propose all pages.
    virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo);
    virtual bool HasPage(int page) { return page == 1; }
    // Sets up the device for the pages (mapping, fonts) with the page size in device pixels.
    virtual void SetPrintParams(TDC& /*dc*/, TPoint /*pageSize*/) {}
    virtual void BeginPrinting() {}
    virtual void EndPrinting() {}
    virtual void PrintPage(TDC& dc, int page, const TRect& rect) = 0;

private:
    std::string title;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    QPrinter& Device() { return *printer; }
    // Prints to this PDF file instead of the printer.
    void SetOutputFile(const std::string& path);
    // With prompt, the print dialog offers the page range first; false when cancelled or nothing printed.
    bool Print(QWidget* parent, TPrintout& printout, bool prompt);
    // Page set-up dialog; false when cancelled.
    bool Setup(QWidget* parent);
    int PagesPrinted() const { return pagesPrinted; }

private:
    std::unique_ptr<QPrinter> printer;
    int pagesPrinted = 0;
};
