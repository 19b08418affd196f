// File > Print Preview against the printed page, help above and beside the dialog that asked for it and
// gone at Esc, the splash giving way to a message box, and the contouring program reaped once it has ended.
#include "FirstRunFixture.h"

#include "CALCSND/contourfiles/FNMPlotInterface.h"
#include "CALCSND/contourfiles/FNMPlotProcess.h"
#include "UI/dialogs/input/FTabDialog.h"
#include "UI/shell/PreviewWindow.h"
#include "platform/gui/Printing.h"
#include "platform/gui/QtServices.h"
#include "platform/gui/TDialog.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>

#include <sys/wait.h>

#include <cerrno>

namespace {

// Mean darkness (0 white .. 255 black) of each block of a picture cut into columns x rows blocks.
std::vector<double> Darkness(const QImage& picture, int columns, int rows) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<double> out(static_cast<std::size_t>(columns * rows), 0.0);
    std::vector<int> count(out.size(), 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const std::size_t b =
                static_cast<std::size_t>(y * rows / grey.height() * columns + x * columns / grey.width());
            out[b] += 255 - line[x];
            ++count[b];
        }
    }
    for (std::size_t b = 0; b < out.size(); ++b)
        out[b] = count[b] ? out[b] / count[b] : 0.0;
    return out;
}

// The share of blocks whose darkness differs by more than tolerance, and whether the picture has ink.
double DifferingBlocks(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    int differ = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        differ += std::abs(a[i] - b[i]) > tolerance;
    return a.empty() ? 1.0 : double(differ) / double(a.size());
}

double Ink(const std::vector<double>& blocks) {
    double sum = 0;
    for (double d : blocks)
        sum += d;
    return blocks.empty() ? 0.0 : sum / double(blocks.size());
}

} // namespace

TEST_F(FirstRunTest, PrintPreviewShowsThePageAsItPrints) {
    FPlanView* plan = PlanOf(OpenTheStartRuns());
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);
    const std::string pdf = runs / "plan.pdf";
    app->GetPrinter().SetOutputFile(pdf);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    Choose(24337); // File > Print
    ASSERT_GT(app->GetPrinter().PagesPrinted(), 0);

    // File > Print Preview: page 1 as the preview shows it.
    QImage shown;
    std::string pageText;
    QTimer::singleShot(0, [&] {
        auto* preview = dynamic_cast<PreviewWindow*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        pageText = preview->PageText();
        for (QWidget* w : preview->findChildren<QWidget*>())
            if (auto* page = dynamic_cast<TPreviewPage*>(w); page && page->GetPageNum() == 1)
                shown = page->grab().toImage();
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    Choose(24340);
    ASSERT_FALSE(shown.isNull()) << "the preview showed a page";
    EXPECT_EQ(pageText.rfind("Page 1 of ", 0), 0u) << pageText;

    // The printed page 1, its printable area scaled to the preview page as the preview scales it.
    QProcess render;
    const std::string png = runs / "page1";
    render.start("pdftoppm", {"-f", "1", "-l", "1", "-r", "72", "-png", "-singlefile",
                              QString::fromStdString(pdf), QString::fromStdString(png)});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage paper(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(paper.isNull());
    const QRectF area = app->GetPrinter().Device().pageLayout().paintRectPoints();
    const QImage printed =
        paper.copy(area.toRect()).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Blocks of about 8 pixels: lines drawn one pixel wide on screen and smoothed in the rendering agree.
    const int columns = std::max(1, shown.width() / 8), rows = std::max(1, shown.height() / 8);
    const std::vector<double> a = Darkness(shown.copy(shown.rect().adjusted(1, 1, -1, -1)), columns, rows);
    const std::vector<double> b =
        Darkness(printed.copy(printed.rect().adjusted(1, 1, -1, -1)), columns, rows);
    EXPECT_GT(Ink(b), 2.0) << "the printed page has a drawing";
    EXPECT_NEAR(Ink(a), Ink(b), Ink(b) * 0.35) << "the preview has as much on it as the printed page";
    const double differ = DifferingBlocks(a, b, 40.0);
    if (differ > 0.05) {
        shown.save(QString::fromStdString("preview-page1.png"));
        printed.save(QString::fromStdString("printed-page1.png"));
    }
    EXPECT_LE(differ, 0.05) << "blocks differing from the printed page; see preview-page1.png and "
                               "printed-page1.png";
}

namespace {

// The program's own help engine for the test's lifetime.
class RealHelp {
public:
    RealHelp() : previous(SetHelpService(&engine)) {}
    ~RealHelp() { SetHelpService(previous); }
    QtHelpService engine;

private:
    IHelpService* previous;
};

// Whether window lies above dialog: it belongs to it (a window of its own) and is of the type that the
// window manager keeps above the window it belongs to (a plain top-level one may go under it), so it stacks
// on it and takes input while the dialog is modal.
bool Above(QWidget* window, QWidget* dialog) {
    for (QWidget* w = window ? window->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w == dialog)
            return window->isWindow() && window->isVisible() && window->windowType() == Qt::Dialog;
    return false;
}

} // namespace

TEST_F(FirstRunTest, F1AndTheHelpButtonOfADialogShowItsPageAboveIt) {
    ASSERT_NE(OpenTheStartRuns(), nullptr);
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "Help button" : "F1");
        RealHelp help;
        int resource = 0;
        std::string page;
        bool above = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            resource = dialog->GetResourceId();
            if (button) {
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->text().remove('&') == "Help")
                        QTest::mouseClick(b, Qt::LeftButton);
            } else {
                QTest::keyClick(dialog, Qt::Key_F1);
            }
            QApplication::processEvents();
            if (QTextBrowser* window = help.engine.WindowOf("qar.hlp")) {
                page = window->source().fileName().toStdString();
                above = Above(window, dialog);
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Choose(150); // Setup > General
        ASSERT_GT(resource, 0) << "the dialog opened";
        EXPECT_EQ(page, std::to_string(resource) + ".html");
        EXPECT_TRUE(above) << "the help window is above the dialog";
    }
}

namespace {

// The help window that shows a page, or nullptr.
QTextBrowser* Shown(RealHelp& help) {
    QApplication::processEvents();
    QTextBrowser* window = help.engine.WindowOf("qar.hlp");
    return window && window->isVisible() ? window : nullptr;
}

std::string PageOf(QTextBrowser* window) {
    return window ? window->source().fileName().toStdString() : "";
}

} // namespace

// The pop-up help of Parallel Barriers > New, asked by the plan view, opens above the main window.
TEST_F(FirstRunTest, ThePopUpHelpOfASectionLineOpensAboveTheMainWindow) {
    ASSERT_NE(OpenTheStartRuns(), nullptr);
    RealHelp help;
    Choose(261);
    QTextBrowser* window = Shown(help);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PageOf(window), "304.html");
    EXPECT_TRUE(Above(window, app->Frame())) << "the help window is above the main window";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(Shown(help), nullptr);
}

// The help of a dialog leaves the dialog in view, goes at Esc, and comes back at the next F1 or Help however
// it was closed, by Esc or by its close button.
TEST_F(FirstRunTest, TheHelpWindowOfADialogOpensBesideItGoesAtEscAndComesBack) {
    ASSERT_NE(OpenTheStartRuns(), nullptr);
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "Help button" : "F1");
        RealHelp help;
        std::vector<std::string> pages;
        bool beside = false, onScreen = false, goneAtEsc = false, goneAtClose = false, goneWithDialog = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const auto ask = [&] {
                if (button) {
                    for (QPushButton* b : dialog->findChildren<QPushButton*>())
                        if (b->text().remove('&') == "Help")
                            QTest::mouseClick(b, Qt::LeftButton);
                } else {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus ? focus : dialog, Qt::Key_F1);
                }
                QTextBrowser* window = Shown(help);
                pages.push_back(PageOf(window));
                return window;
            };
            if (QTextBrowser* window = ask()) {
                beside = !window->frameGeometry().intersects(dialog->frameGeometry());
                onScreen = window->screen()->availableGeometry().contains(window->frameGeometry());
                QTest::keyClick(window, Qt::Key_Escape);
                goneAtEsc = Shown(help) == nullptr;
            }
            if (QTextBrowser* window = ask()) {
                window->close(); // as its close button closes it
                goneAtClose = Shown(help) == nullptr;
            }
            ask();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Choose(150); // Setup > General
        goneWithDialog = Shown(help) == nullptr;
        EXPECT_EQ(pages, std::vector<std::string>(3, "27600.html")) << "the page at every request";
        EXPECT_TRUE(beside) << "the help window leaves the dialog in view";
        EXPECT_TRUE(onScreen);
        EXPECT_TRUE(goneAtEsc);
        EXPECT_TRUE(goneAtClose);
        EXPECT_TRUE(goneWithDialog) << "the dialog's help closes with it";
    }
}

// F1 again while the help window is up shows the page in the same window, where the user left it.
TEST_F(FirstRunTest, AHelpWindowTheUserMovedStaysWhereTheUserLeftItAtTheNextF1) {
    ASSERT_NE(OpenTheStartRuns(), nullptr);
    RealHelp help;
    QTextBrowser* first = nullptr;
    QTextBrowser* second = nullptr;
    QPoint left, after;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const auto f1 = [&] {
            QWidget* focus = dialog->focusWidget();
            QTest::keyClick(focus ? focus : dialog, Qt::Key_F1);
            return Shown(help);
        };
        first = f1();
        if (first) {
            // The user drags it a little aside, still on the screen: the program itself never moves it
            // again once shown, and this move stands for the user's drag of its title bar.
            const QRect screen = first->screen()->availableGeometry();
            left = first->pos() + QPoint(first->x() > screen.center().x() ? -40 : 40, 30);
            first->move(left);
            QApplication::processEvents();
            left = first->pos();
            second = f1();
            if (second)
                after = second->pos();
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    Choose(150); // Setup > General
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first) << "the same window";
    EXPECT_EQ(after, left) << "where the user left it";
}

// The pop-up page a registration dialog opens as it comes up stands beside the dialog, not over it.
TEST_F(FirstRunTest, ThePopUpPageOfARegistrationDialogOpensBesideIt) {
    FPlanView* plan = PlanOf(OpenTheStartRuns());
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);
    RealHelp help;
    std::string page;
    bool beside = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        QTextBrowser* window = Shown(help);
        page = PageOf(window);
        beside = window && !window->frameGeometry().intersects(dialog->frameGeometry());
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    Choose(145); // Setup > Register Plan > Typed Coordinates
    EXPECT_EQ(page, "183.html");
    EXPECT_TRUE(beside);
}

// F1 in a modeless input dialog opens that dialog's page, as in a modal one; Esc closes the page again.
TEST_F(FirstRunTest, F1InAModelessInputDialogShowsItsPage) {
    ASSERT_NE(OpenTheStartRuns(), nullptr);
    RealHelp help;
    Choose(65); // Input > Roadways
    QMdiSubWindow* child = app->Frame()->GetClientWindow()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    auto* dialog = dynamic_cast<FTabDialog*>(child->widget());
    ASSERT_NE(dialog, nullptr);
    auto* width = dialog->CurrentPage() ? dialog->CurrentPage()->findChild<QLineEdit*>() : nullptr;
    ASSERT_NE(width, nullptr);
    QTest::keyClick(width, Qt::Key_F1);
    QTextBrowser* window = Shown(help);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(PageOf(window), "29000.html");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(Shown(help), nullptr);
    QTest::keyClick(width, Qt::Key_F1);
    EXPECT_EQ(PageOf(Shown(help)), "29000.html");
}

// Alt+C, then F1 held while the item is chosen with its key: the item's page, not the contents, and the
// calculation does not run.
TEST_F(FirstRunTest, HoldingF1WhileChoosingAMenuItemFromTheKeyboardShowsThatItemsPage) {
    ASSERT_NE(OpenTheStartRuns(), nullptr);
    help.calls.clear();
    QTest::keyClick(app->Frame(), Qt::Key_C, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "Alt+C opens the Calculate menu";
    QTest::keyPress(menu, Qt::Key_F1);
    QTest::keyClick(menu, Qt::Key_S); // &Sound Levels
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : app->Frame(), Qt::Key_F1);
    std::string calls;
    for (const RecordingHelpService::Call& call : help.calls)
        calls += call.file + " " + std::to_string(call.command) + " " + std::to_string(call.data) + ";";
    EXPECT_EQ(calls, "qar.hlp 1 137;");
    EXPECT_EQ(boxes.Count(), 0u) << "Calculate did not run";
}

TEST_F(FirstRunTest, HelpForACommandChosenWithF1HeldOpensInTheWorkspaceNotOverTheMenus) {
    RealHelp help;
    QTest::keyPress(app->Frame(), Qt::Key_F1);
    Choose(24331); // File > New, with F1 held
    QTest::keyRelease(app->Frame(), Qt::Key_F1);
    QTextBrowser* window = help.engine.WindowOf("qar.hlp");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->source().fileName().toStdString(), "24331.html");
    QWidget* space = app->Frame()->GetClientWindow();
    const QRect workspace(space->mapToGlobal(QPoint(0, 0)), space->size());
    EXPECT_TRUE(workspace.contains(window->frameGeometry().topLeft()))
        << "the help window opens in the workspace, below the menu bar and tool bar";
}

TEST_F(FirstRunTest, AMessageBoxRaisedWhileTheSplashIsUpIsNotHiddenUnderIt) {
    // A second start, its splash up; a box comes up at once (as when its run is in use elsewhere).
    app.reset();
    app = MakeProgramApp(false);
    StartProgram(*app);
    ASSERT_NE(app->Splash(), nullptr);
    ASSERT_TRUE(app->Splash()->isVisible());
    QtMessageBoxService real;
    IMessageBoxService* previous = SetMessageBoxService(&real);
    bool splashUp = true;
    QTimer::singleShot(0, [&] {
        splashUp = app->Splash() && app->Splash()->isVisible();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    MessageBox(HandleOf(app->Frame()), "The run is in use.", "KOLM QAR", MB_OK | MB_ICONEXCLAMATION);
    SetMessageBoxService(previous);
    EXPECT_FALSE(splashUp) << "the splash gives way to the box";
}

TEST_F(FirstRunTest, AContouringProgramThatHasEndedIsReaped) {
    std::string reason;
    // The contouring program without its files ends at once.
    const std::string beside =
        QCoreApplication::applicationDirPath().toStdString() + "/" + ContourProgramName;
    ASSERT_TRUE(ContourProgramProcess().Start({beside}, reason)) << reason;
    const pid_t pid = ContourProgramProcess().Pid();
    ASSERT_GT(pid, 0);
    // Within a few seconds of the program's event loop, nothing is left of it: no zombie to collect.
    const bool reaped = QTest::qWaitFor(
        [pid] {
            siginfo_t info{};
            return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 &&
                   errno == ECHILD;
        },
        5000);
    EXPECT_TRUE(reaped);
}
