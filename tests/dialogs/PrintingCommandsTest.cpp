// File > Print and Print Preview given through their commands on a paged view of the test's own: the real
// print dialog proposes the pages and prints the range chosen in it to PDF; the preview pages through them.

#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/PreviewWindow.h"
#include "ui/shell/ShellRunFixture.h"

#include <QAction>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

namespace {

// A graphical view of three pages that records the pages it draws; like the real views it enables Print
// Preview.
struct ThreePageView : QWidget, IPrintableView, TCommandTarget {
    ThreePageView() {
        resize(400, 300);
        // The enabler sits on the view itself, so the preview command is available only while this
        // view receives the commands.
        SetEnabler(24340, [](TCommandEnabler& ce) { ce.Enable(true); });
    }
    std::string GetViewTypeName() const override { return "Plan View"; }
    // Three pages whatever the paper or orientation, which keeps the expected ranges fixed.
    int LayoutPrintPages(const TDevMode&) override { return 3; }
    // Notes the page number, then draws a diagonal so that the page has some content.
    void PrintPage(TDC& dc, bool, const TRect& rect, int page) override {
        printed.push_back(page);
        dc.MoveTo(rect.left, rect.top);
        dc.LineTo(rect.right, rect.bottom);
    }
    void EndPrinting() override { ++ended; }
    std::vector<int> printed;
    // Counts finished print jobs, not pages: one job must end once however many pages it printed.
    int ended = 0;
};

class PrintingCommandsTest : public ShellRunTest {
protected:
    void SetUp() override {
        ShellRunTest::SetUp();
        view = new ThreePageView;
        auto* child = new newproMDIChild(*app->Frame()->GetClientWindow(), "", view, false);
        child->show();
        // The commands act on the active child window, so without this Print and Print Preview
        // would not reach the view.
        Client()->setActiveSubWindow(child);
        pdf = runs / "plan.pdf";
        app->GetPrinter().SetOutputFile(pdf);
        app->GetPrinter().Device().setPageOrientation(QPageLayout::Portrait);
    }
    // Counts the page objects in the raw bytes of the PDF. The character after "/Page" must be a
    // line end or a space, otherwise the "/Type /Pages" node would be counted too. Gives -1 when
    // the file cannot be opened.
    int PdfPages() {
        QFile file(QString::fromStdString(pdf));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = file.readAll();
        return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "));
    }
    // Prints through the print dialog; pick chooses the range in the dialog (all pages when from is 0).
    void Print(int from, int to) {
        bool asked = false;
        // Choose does not return while the modal dialog is open, so the work in it is scheduled
        // beforehand and runs from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            asked = true;
            EXPECT_EQ(dialog->minPage(), 1);
            EXPECT_EQ(dialog->maxPage(), 3);
            EXPECT_EQ(dialog->fromPage(), 1) << "all pages are proposed";
            EXPECT_EQ(dialog->toPage(), 3);
            if (from > 0) {
                auto* range = dialog->findChild<QRadioButton*>("printRange");
                auto* first = dialog->findChild<QSpinBox*>("from");
                auto* last = dialog->findChild<QSpinBox*>("to");
                ASSERT_TRUE(range && first && last);
                // The range button has to be checked as well; the two numbers alone would leave
                // all pages selected.
                range->setChecked(true);
                first->setValue(from);
                last->setValue(to);
            }
            // Starts the printing and lets the Choose call below return.
            dialog->accept();
        });
        ASSERT_TRUE(Enabled(24337));
        Choose(24337);
        // Catches the case where no dialog came up and the checks inside the timer proved nothing.
        EXPECT_TRUE(asked);
    }
    // Finds a button by the command id kept in its action's data; null when the tool bar has none
    // with that id.
    QAction* PreviewButton(PreviewWindow& preview, int id) {
        for (QAction* a : preview.findChild<QToolBar*>()->actions())
            if (a->data().toInt() == id)
                return a;
        return nullptr;
    }

    ThreePageView* view = nullptr;
    std::string pdf;
};

TEST_F(PrintingCommandsTest, PrintProposesEveryPageAndPrintsPageTwoAloneOnce) {
    Print(2, 2);
    EXPECT_EQ(view->printed, std::vector<int>{2});
    // The file must hold one page although the view was laid out for three.
    EXPECT_EQ(PdfPages(), 1);
    EXPECT_EQ(view->ended, 1) << "the view restores its screen state";
    EXPECT_EQ(app->printing, 0);

    view->printed.clear();
    Print(0, 0);
    EXPECT_EQ(view->printed, (std::vector<int>{1, 2, 3}));
    // The second job replaces the file of the first: 3 pages, not 4.
    EXPECT_EQ(PdfPages(), 3);
}

TEST_F(PrintingCommandsTest, PreviewPagesThroughTheViewWithItsButtons) {
    ASSERT_TRUE(Enabled(24340));
    bool shown = false;
    // Scheduled before the command for the same reason as in Print: the preview is modal and
    // blocks until it is closed.
    QTimer::singleShot(0, [&] {
        auto* preview = dynamic_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_EQ(app->printing, 1);
        EXPECT_EQ(preview->windowTitle().toStdString(), "Print Preview");
        EXPECT_EQ(preview->PageText(), "Page 1 of 3");
        EXPECT_FALSE(PreviewButton(*preview, PreviewWindow::CM_PREVIOUS)->isEnabled());
        PreviewButton(*preview, PreviewWindow::CM_NEXT)->trigger();
        EXPECT_EQ(preview->PageText(), "Page 2 of 3");
        EXPECT_TRUE(PreviewButton(*preview, PreviewWindow::CM_PREVIOUS)->isEnabled());
        // The second page is added after the current one, giving 2 - 3. That reaches the last
        // page, so Next is disabled.
        PreviewButton(*preview, PreviewWindow::CM_TWOPAGE)->trigger();
        EXPECT_EQ(preview->PageText(), "Page 2 - 3 of 3");
        EXPECT_FALSE(PreviewButton(*preview, PreviewWindow::CM_NEXT)->isEnabled());
        // Previous moves by one page even with two shown: from 2 - 3 to 1 - 2.
        PreviewButton(*preview, PreviewWindow::CM_PREVIOUS)->trigger();
        EXPECT_EQ(preview->PageText(), "Page 1 - 2 of 3");
        PreviewButton(*preview, PreviewWindow::CM_ONEPAGE)->trigger();
        EXPECT_EQ(preview->PageText(), "Page 1 of 3");
        EXPECT_FALSE(preview->HasPage2());
        // The pages are drawn by the view.
        preview->grab();
        // Ends the modal loop, so that Choose returns and the checks after it run.
        preview->close();
    });
    Choose(24340);
    EXPECT_TRUE(shown);
    EXPECT_EQ(app->printing, 0);
    EXPECT_FALSE(view->printed.empty());
    EXPECT_EQ(view->ended, 1);
}

} // namespace
