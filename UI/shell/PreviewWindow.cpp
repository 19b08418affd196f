/*
 * Shows one page of a print-out, or two side by side, in a dialog laid over its parent. The page
 * range lives in the caller's printer, which must outlive the dialog: Command changes fromPage and
 * toPage and the page widgets together, and UpdateBar reads the range back for the buttons and the
 * text. Tool-bar buttons and registered commands both end in Command. Layout places the pages and
 * runs again whenever the dialog is resized or the second page comes or goes.
 */
#include "UI/shell/PreviewWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

namespace {
constexpr int kMargin = 15;
constexpr int kGap = 30;
} // namespace

PreviewWindow::PreviewWindow(QWidget* parent, TPrinter& p, TMDIChild* child, const std::string& title)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      printer(p), printout(std::make_unique<APXPrintOut>(p, title, child, true)) {
    setWindowTitle(QString::fromStdString(title));
    bar = new QToolBar(this);
    QFont font = bar->font();
    font.setPointSize(10);
    bar->setFont(font);
    const auto add = [this](int id, const char* text, bool checkable) {
        QAction* a = bar->addAction(text);
        // Button finds an action by this number.
        a->setData(id);
        a->setCheckable(checkable);
        // triggered, unlike toggled, is not sent by setChecked, so Command can check a button
        // without calling itself again.
        connect(a, &QAction::triggered, this, [this, id] { Command(id); });
        return a;
    };
    add(CM_PREVIOUS, "Previous", false);
    add(CM_NEXT, "Next", false);
    bar->addSeparator();
    // The group is exclusive by default, so checking one of the two buttons unchecks the other.
    auto* group = new QActionGroup(bar);
    group->addAction(add(CM_ONEPAGE, "One Page", true))->setChecked(true);
    group->addAction(add(CM_TWOPAGE, "Two Pages", true));
    bar->addSeparator();
    pageText = new QLabel(bar);
    pageText->setObjectName(QString::number(IDC_PAGETEXT));
    pageText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pageText->setMinimumWidth(pageText->fontMetrics().averageCharWidth() * 15);
    bar->addWidget(pageText);
    client = new QWidget(this);
    client->setBackgroundRole(QPalette::Dark);
    client->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(client, 1);
    // Counts through the enum, so the command numbers must stay consecutive; the page text's
    // number lies just past the end.
    for (int id = CM_PREVIOUS; id <= CM_TWOPAGE; ++id)
        SetCommand(id, [this, id] { Command(id); });

    // Just outside the parent's client area, not resizable.
    if (parent) {
        const QRect area = parent->rect();
        // One pixel more on each side: a parent area of 800 by 600 at (100, 50) gives 802 by 602
        // at (99, 49).
        const QPoint topLeft = parent->mapToGlobal(area.topLeft()) - QPoint(1, 1);
        setGeometry(QRect(topLeft, area.size() + QSize(2, 2)));
    }
    setFixedSize(size());

    const QRect paper = printer.Device().pageLayout().paintRectPixels(printer.Device().resolution());
    landscape = paper.width() > paper.height();
    printer.fromPage = printer.toPage = 1;
    // Must exist before Layout runs, here or from resizeEvent, because Layout uses it without a
    // test.
    page1 = new TPreviewPage(client, *printout, printer.Device(), 1);
    Button(CM_PREVIOUS)->setEnabled(false);
    // Stays disabled for the life of the dialog, since UpdateBar only touches the previous and
    // next buttons.
    if (landscape)
        Button(CM_TWOPAGE)->setEnabled(false);
    Layout();
    UpdateBar();
}

PreviewWindow::~PreviewWindow() = default;

// Separators and the page text are actions too, but carry no data; they read as 0 and match no
// command.
QAction* PreviewWindow::Button(int id) const {
    for (QAction* a : bar->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

bool PreviewWindow::IsEnabled(int id) const {
    QAction* a = Button(id);
    return a && a->isEnabled();
}

int PreviewWindow::Page1Num() const {
    return page1->GetPageNum();
}
int PreviewWindow::Page2Num() const {
    return page2 ? page2->GetPageNum() : -1;
}

void PreviewWindow::Layout() {
    const QRect paper = printer.Device().pageLayout().paintRectPixels(printer.Device().resolution());
    // At least 1, because these sizes are divisors below.
    const int w = std::max(1, paper.width());
    const int h = std::max(1, paper.height());
    QRect r1;
    if (landscape) {
        const int width = std::max(1, client->width() - 2 * kMargin);
        // Landscape fills the width: a client 830 wide leaves 800, and paper of 3000 by 2000 gives
        // a height of 533.
        r1 = QRect(kMargin, kMargin, width, static_cast<int>(static_cast<long long>(width) * h / w));
    } else {
        const int height = std::max(1, client->height() - 2 * kMargin);
        // Portrait fills the height and takes 95 percent of the matching width. A client 730 high
        // leaves 700, and paper of 2000 by 2800 gives 475 instead of 500. The product is formed in
        // 64 bits because it can pass the range of int.
        r1 = QRect(kMargin, kMargin, static_cast<int>(static_cast<long long>(height) * w * 95 / h / 100),
                   height);
    }
    page1->setGeometry(r1);
    page1->show();
    if (page2) {
        // With the 475 wide page above, the second one starts at 15 + 475 + 30 = 520.
        page2->setGeometry(r1.translated(r1.width() + kGap, 0));
        page2->show();
    }
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

void PreviewWindow::Command(int id) {
    // References, so each change below goes straight into the printer's range.
    int& from = printer.fromPage;
    int& to = printer.toPage;
    switch (id) {
    case CM_PREVIOUS:
        // Both ends move together, so pages 3 and 4 become 2 and 3.
        if (from > printer.minPage) {
            --from;
            --to;
            page1->SetPageNum(from);
            if (page2)
                page2->SetPageNum(to);
        }
        break;
    case CM_NEXT:
        // Tests the last page shown, so with two pages of five the view stops at 4 and 5.
        if (to < printer.maxPage) {
            ++from;
            ++to;
            page1->SetPageNum(from);
            if (page2)
                page2->SetPageNum(to);
        }
        break;
    case CM_ONEPAGE:
        if (page2) {
            delete page2;
            // Cleared before Layout, which would otherwise place the deleted page.
            page2 = nullptr;
            Layout();
            to = from;
        }
        Button(CM_ONEPAGE)->setChecked(true);
        break;
    case CM_TWOPAGE:
        // Command can be called without the button, so a landscape page or a second page already
        // there is refused here as well.
        if (!page2 && !landscape) {
            page2 = new TPreviewPage(client, *printout, printer.Device(), 0);
            Layout();
            // Of five pages, page 2 becomes 2 and 3, while page 5 steps back to 4 and 5.
            if (from != printer.maxPage) {
                to = from + 1;
                page2->SetPageNum(to);
            } else if (from >= 2) {
                from = from - 1;
                to = from + 1;
                page1->SetPageNum(from);
                page2->SetPageNum(to);
            } else {
                // A single-page print-out has no neighbour; toPage stays equal to fromPage, so the
                // text still names one page.
                page2->SetPageNum(0);
            }
            Button(CM_TWOPAGE)->setChecked(true);
        }
        break;
    default:
        return;
    }
    UpdateBar();
}

void PreviewWindow::UpdateBar() {
    const int from = printer.fromPage;
    const int to = printer.toPage;
    Button(CM_PREVIOUS)->setEnabled(from != 1);
    Button(CM_NEXT)->setEnabled(to != printer.maxPage);
    char text[64];
    // Two pages give "Page 2 - 3 of 5"; a second widget without a page of its own falls to the
    // single form.
    if (page2 && from != to)
        std::snprintf(text, sizeof text, "Page %d - %d of %d", from, to, printer.maxPage);
    else
        std::snprintf(text, sizeof text, "Page %d of %d", from, printer.maxPage);
    pageText->setText(text);
}

std::string PreviewWindow::PageText() const {
    return pageText->text().toStdString();
}
