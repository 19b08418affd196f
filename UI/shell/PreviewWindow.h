#pragma once
// The print preview: one or two pages of the view's print-out, with previous/next and one/two-page
// buttons and the page text, run modally until it is closed.

#include "UI/shell/APXPrintOut.h"

#include "platform/gui/Commands.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QToolBar;

class PreviewWindow : public QDialog, public TCommandTarget {
public:
    enum {
        CM_PREVIOUS = 24500,
        CM_NEXT = 24501,
        CM_ONEPAGE = 24502,
        CM_TWOPAGE = 24503,
        IDC_PAGETEXT = 24504
    };

    PreviewWindow(QWidget* parent, TPrinter& printer, TMDIChild* child, const std::string& title);
    ~PreviewWindow() override;

    std::string PageText() const;
    bool IsEnabled(int id) const;
    bool HasPage2() const { return page2 != nullptr; }
    int Page1Num() const;
    int Page2Num() const;
    void Command(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void UpdateBar();
    QAction* Button(int id) const;

    TPrinter& printer;
    std::unique_ptr<APXPrintOut> printout;
    QToolBar* bar;
    QLabel* pageText;
    QWidget* client;
    TPreviewPage* page1;
    TPreviewPage* page2 = nullptr;
    bool landscape;
};
