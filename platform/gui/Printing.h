#pragma once
// Printing: a print-out offers pages, the printer asks for the page range and prints each page through a
// device context on a QPrinter (a PDF file when an output file is set, as the tests do).

#include "platform/gdi/TDC.h"

#include <QWidget>

#include <memory>
#include <string>

class QPrinter;
class QWidget;

// The printer's paper as the views read it.
inline constexpr int DM_ORIENTATION = 0x0001;
inline constexpr int DM_PAPERSIZE = 0x0002;
inline constexpr int DM_PAPERLENGTH = 0x0004;
inline constexpr int DM_PAPERWIDTH = 0x0008;
inline constexpr int DM_SCALE = 0x0010;
inline constexpr int DMORIENT_PORTRAIT = 1;
inline constexpr int DMORIENT_LANDSCAPE = 2;
inline constexpr int DMPAPER_LETTER = 1;
inline constexpr int DMPAPER_TABLOID = 3;
inline constexpr int DMPAPER_LEDGER = 4;
inline constexpr int DMPAPER_LEGAL = 5;
inline constexpr int DMPAPER_A3 = 8;
inline constexpr int DMPAPER_A4 = 9;
inline constexpr int DMPAPER_A5 = 11;
inline constexpr int DMPAPER_B4 = 12;
inline constexpr int DMPAPER_B5 = 13;
inline constexpr int DMPAPER_CSHEET = 24;
inline constexpr int DMPAPER_DSHEET = 25;
inline constexpr int DMPAPER_ESHEET = 26;

struct TDevMode {
    int dmFields = 0;
    int dmOrientation = DMORIENT_PORTRAIT;
    int dmPaperSize = 0;   // one of the codes above, 0 for others
    int dmPaperLength = 0; // tenths of a millimetre, portrait height
    int dmPaperWidth = 0;  // tenths of a millimetre, portrait width
    int dmScale = 100;     // per cent
};

TDevMode DevModeOf(const QPrinter& printer);

// What printing needs of a graphical view: its page count for the printer's paper, one page drawn into a
// device context, and the end of printing (it restores its screen state).
class IPrintableView {
public:
    virtual ~IPrintableView() = default;
    virtual std::string GetViewTypeName() const = 0;
    virtual int LayoutPrintPages(const TDevMode& devMode) = 0;
    virtual void PrintPage(TDC& dc, bool erase, const TRect& rect, int page) = 0;
    virtual void EndPrinting() = 0;
};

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

// Messages of a print job that could not be printed.
inline constexpr unsigned IDS_PRINT_FILE_FAILED = 31420;
inline constexpr unsigned IDS_PRINT_PRINTER_FAILED = 31421;
inline constexpr unsigned IDS_PRINT_NO_PRINTER = 31422;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    QPrinter& Device() { return *printer; }
    // Prints to this PDF file instead of the printer.
    void SetOutputFile(const std::string& path);
    // The file the next print to a file proposes, unless a file was set for it (SetOutputFile): each print
    // proposes a name of its own, so that it does not replace the last print's file unasked. A printer
    // that prints to a printer stays so.
    void ProposeOutputFile(const std::string& path);
    std::string OutputFile() const;
    // With prompt, the print dialog offers the page range first; false when cancelled or nothing printed.
    // A job that cannot start or be written is reported; the printer stays usable.
    bool Print(QWidget* parent, TPrintout& printout, bool prompt);
    // Page set-up dialog; false when cancelled.
    bool Setup(QWidget* parent);
    int PagesPrinted() const { return pagesPrinted; }
    // The page range of the last print dialog, and of the preview: -1 when none is set.
    int fromPage = -1;
    int toPage = -1;
    int minPage = 1;
    int maxPage = 1;
    // Whether the printer can print (a set-up error greys Print and Print Setup).
    bool SetupOk() const;

private:
    // Says that the job could not be printed, and leaves the printer usable for the next one.
    void ReportFailure(QWidget* parent);
    void Renew();

    std::unique_ptr<QPrinter> printer;
    int pagesPrinted = 0;
    bool fileSet = false; // SetOutputFile named the next print's file
};

// A page of a print-out drawn scaled into a widget, as the preview shows it. Page 0 is blank.
class TPreviewPage : public QWidget {
public:
    TPreviewPage(QWidget* parent, TPrintout& printout, QPrinter& printer, int page);
    void SetPageNum(int page);
    int GetPageNum() const { return page; }

protected:
    void paintEvent(class QPaintEvent* event) override;

private:
    TPrintout& printout;
    QPrinter& printer;
    int page;
};
