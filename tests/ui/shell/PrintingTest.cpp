#include "UI/shell/APXPrintOut.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/PreviewWindow.h"
#include "UI/shell/newproApp.h"

#include "platform/base/ScriptedServices.h"
#include "platform/gui/Help.h"

#include "PrintedPages.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTimer>

#include <functional>

namespace {
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // One application per process, whichever test makes it first.
    static QApplication* app = qApp ? qApp : new QApplication(argc, argv);
    return *app;
}

// A graphical view with a given number of pages that records what it is asked to print.
struct PagedView : QWidget, IPrintableView {
    int pages;
    std::vector<int> printed;
    std::vector<QSize> clientSizes;
    bool ended = false;
    explicit PagedView(int n) : pages(n) { resize(300, 200); }
    std::string GetViewTypeName() const override { return "Plan View"; }
    int LayoutPrintPages(const TDevMode&) override { return pages; }
    void PrintPage(TDC& dc, bool, const TRect& rect, int page) override {
        printed.push_back(page);
        clientSizes.push_back(size());
        dc.MoveTo(rect.left, rect.top);
        dc.LineTo(rect.right, rect.bottom);
    }
    void EndPrinting() override { ended = true; }
};

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        app = std::make_unique<newproApp>(false);
        app->Start();
    }
    TMDIChild* Child(PagedView* view) {
        auto* child = new newproMDIChild(*app->Frame()->GetClientWindow(), "", view, false);
        child->show();
        app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        return child;
    }
    ScriptedMessageBox boxes;
    RecordingHelpService help;
    std::unique_ptr<newproApp> app;
};
} // namespace

TEST_F(PrintingTest, PrintOutMapsTheViewOntoThePageAndPrintsEachPage) {
    auto* view = new PagedView(3);
    TMDIChild* child = Child(view);
    QApplication::processEvents();
    const QSize before = view->size();
    TempDir dir;
    TPrinter& printer = app->GetPrinter();
    printer.SetOutputFile(dir / "plan.pdf");
    {
        APXPrintOut printout(printer, "Plan View", child, true);
        EXPECT_EQ(printout.PageCount(), 3);
        EXPECT_EQ(printer.minPage, 1);
        EXPECT_EQ(printer.maxPage, 3);
        ASSERT_TRUE(printer.Print(nullptr, printout, false));
    }
    EXPECT_TRUE(view->ended);
    EXPECT_EQ(view->printed, (std::vector<int>{1, 2, 3}));
    // While a page prints, the view's client has the page's proportions in screen pixels; then its own size.
    const QRect paper = printer.Device().pageLayout().paintRectPixels(printer.Device().resolution());
    const double pageRatio = static_cast<double>(paper.width()) / paper.height();
    ASSERT_FALSE(view->clientSizes.empty());
    EXPECT_NEAR(static_cast<double>(view->clientSizes[0].width()) / view->clientSizes[0].height(), pageRatio,
                0.01);
    EXPECT_EQ(view->size(), before);
    QFile pdf(QString::fromStdString(dir / "plan.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 3);
}

TEST_F(PrintingTest, PrintCommandsFollowTheActiveChild) {
    TCommandRouter& router = app->Frame()->Router();
    EXPECT_FALSE(router.QueryEnable(24337).enabled);
    EXPECT_FALSE(router.QueryEnable(24340).enabled);
    Child(new PagedView(1));
    EXPECT_EQ(router.QueryEnable(24337).enabled, app->GetPrinter().SetupOk());
    EXPECT_FALSE(router.QueryEnable(24340).enabled); // only graphical views enable the preview
}

TEST_F(PrintingTest, PreviewNavigatesAndShowsThePageText) {
    TMDIChild* child = Child(new PagedView(3));
    app->GetPrinter().Device().setPageOrientation(QPageLayout::Portrait);
    PreviewWindow preview(app->Frame(), app->GetPrinter(), child, "Print Preview");
    EXPECT_EQ(preview.PageText(), "Page 1 of 3");
    EXPECT_FALSE(preview.IsEnabled(PreviewWindow::CM_PREVIOUS));
    EXPECT_TRUE(preview.IsEnabled(PreviewWindow::CM_NEXT));
    preview.Command(PreviewWindow::CM_NEXT);
    preview.Command(PreviewWindow::CM_NEXT);
    EXPECT_EQ(preview.PageText(), "Page 3 of 3");
    EXPECT_FALSE(preview.IsEnabled(PreviewWindow::CM_NEXT));
    preview.Command(PreviewWindow::CM_TWOPAGE); // at the last page: the pair before it
    EXPECT_EQ(preview.Page1Num(), 2);
    EXPECT_EQ(preview.Page2Num(), 3);
    EXPECT_EQ(preview.PageText(), "Page 2 - 3 of 3");
    preview.Command(PreviewWindow::CM_PREVIOUS);
    EXPECT_EQ(preview.PageText(), "Page 1 - 2 of 3");
    preview.Command(PreviewWindow::CM_ONEPAGE);
    EXPECT_FALSE(preview.HasPage2());
    EXPECT_EQ(preview.PageText(), "Page 1 of 3");
}

TEST_F(PrintingTest, OnePageViewInTwoPageModeAndLandscape) {
    TMDIChild* child = Child(new PagedView(1));
    {
        app->GetPrinter().Device().setPageOrientation(QPageLayout::Portrait);
        PreviewWindow preview(app->Frame(), app->GetPrinter(), child, "Print Preview");
        preview.Command(PreviewWindow::CM_TWOPAGE);
        EXPECT_TRUE(preview.HasPage2());
        EXPECT_EQ(preview.Page2Num(), 0); // blank
        EXPECT_FALSE(preview.IsEnabled(PreviewWindow::CM_PREVIOUS));
        EXPECT_FALSE(preview.IsEnabled(PreviewWindow::CM_NEXT));
        EXPECT_EQ(preview.PageText(), "Page 1 of 1");
    }
    app->GetPrinter().Device().setPageOrientation(QPageLayout::Landscape);
    PreviewWindow landscape(app->Frame(), app->GetPrinter(), child, "Print Preview");
    EXPECT_FALSE(landscape.IsEnabled(PreviewWindow::CM_TWOPAGE));
    landscape.Command(PreviewWindow::CM_TWOPAGE);
    EXPECT_FALSE(landscape.HasPage2());
}

TEST_F(PrintingTest, WindowWithoutAGraphicalViewHasNoPages) {
    auto* child = new newproMDIChild(*app->Frame()->GetClientWindow(), "", new QWidget, false);
    child->show();
    PreviewWindow preview(app->Frame(), app->GetPrinter(), child, "Print Preview");
    EXPECT_EQ(preview.PageText(), "Page 1 of 0");
}

TEST_F(PrintingTest, PreviewCommandRunsModallyUntilClosed) {
    TMDIChild* child = Child(new PagedView(2));
    (void)child;
    int printingDuring = -1;
    QTimer::singleShot(0, [&] {
        printingDuring = app->printing;
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    // The client greys it, so it is given directly as a graphical view's enabler would allow.
    auto* client = app->Frame()->GetClientWindow();
    client->DoCommand(24340);
    EXPECT_EQ(printingDuring, 1);
    EXPECT_EQ(app->printing, 0);
}

namespace {

// A graphical view whose page says what the device context reports of the device, and that draws a black
// square of 40 by 40 logical units at its logical origin, with the viewport's origin moved to the middle
// of the page in device units.
struct CentredSquareView : PagedView {
    CentredSquareView() : PagedView(1) {}
    struct Caps {
        int width = 0, height = 0, dpiX = 0, dpiY = 0;
    };
    std::vector<Caps> seen;
    TPoint middle;
    void PrintPage(TDC& dc, bool, const TRect&, int page) override {
        printed.push_back(page);
        seen.push_back({dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES), dc.GetDeviceCaps(LOGPIXELSX),
                        dc.GetDeviceCaps(LOGPIXELSY)});
        dc.SetViewportOrg(middle);
        dc.FillRect({0, 0, 40, 40}, TBrush{RGB(0, 0, 0), false});
    }
};

// The ink's top-left corner as a share of the picture's width and height.
QPointF InkCorner(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    int left = grey.width(), top = grey.height();
    // One pixel in from the edges: the preview page draws a frame there.
    for (int y = 1; y + 1 < grey.height(); ++y)
        for (int x = 1; x + 1 < grey.width(); ++x)
            if (grey.constScanLine(y)[x] < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    return {double(left) / grey.width(), double(top) / grey.height()};
}

} // namespace

// File > Print Preview draws the page as the printer would: the view's device context reports the
// printer's size and resolution, and a viewport origin the view sets lands where it does on paper.
TEST_F(PrintingTest, ThePreviewsDeviceContextIsThePrintersAndItsViewportOriginIsScaledWithThePage) {
    auto* view = new CentredSquareView;
    TMDIChild* child = Child(view);
    TPrinter& printer = app->GetPrinter();
    printer.Device().setPageOrientation(QPageLayout::Portrait);
    QPrinter& device = printer.Device();
    ASSERT_NE(device.width(), device.height());
    view->middle = {device.width() / 2, device.height() / 2};

    QImage shown;
    QTimer::singleShot(0, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        ASSERT_NE(preview, nullptr);
        // A preview page is a plain widget class: found by a cast of each child.
        for (QWidget* w : preview->findChildren<QWidget*>())
            if (auto* page = dynamic_cast<TPreviewPage*>(w); page && page->GetPageNum() == 1)
                shown = page->grab().toImage();
        preview->close();
    });
    app->Frame()->GetClientWindow()->DoCommand(24340);
    ASSERT_FALSE(shown.isNull());
    ASSERT_FALSE(view->seen.empty());
    for (const CentredSquareView::Caps& c : view->seen) {
        EXPECT_EQ(c.width, device.width());
        EXPECT_EQ(c.height, device.height());
        EXPECT_EQ(c.dpiX, device.logicalDpiX());
        EXPECT_EQ(c.dpiY, device.logicalDpiY());
    }
    // The square's corner in the middle of the previewed page, as on the printed one.
    const QPointF previewed = InkCorner(shown);
    EXPECT_NEAR(previewed.x(), 0.5, 0.02);
    EXPECT_NEAR(previewed.y(), 0.5, 0.02);
    if (!PrintedPages::ToolsInstalled())
        return;
    TempDir dir;
    printer.SetOutputFile(dir / "square.pdf");
    {
        APXPrintOut printout(printer, "Plan View", child, true);
        ASSERT_TRUE(printer.Print(nullptr, printout, false));
    }
    const PrintedPages paper(dir / "square.pdf", 72);
    ASSERT_TRUE(paper.Ok());
    // The paper's printable area, where the page's device pixels start.
    const QRectF area = device.pageLayout().paintRectPoints();
    const QImage page = paper.Page(1).copy(area.toRect());
    const QPointF printedCorner = InkCorner(page);
    EXPECT_NEAR(previewed.x(), printedCorner.x(), 0.02);
    EXPECT_NEAR(previewed.y(), printedCorner.y(), 0.02);
}
