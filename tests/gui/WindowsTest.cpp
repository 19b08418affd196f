/*
 * Tests the window layer on top of Qt: mouse, key and timer events arriving at a window's
 * handlers, painting through a backing image, cursors, printing to PDF and message boxes. A small
 * window writes down what it receives as short texts, which the tests compare. Its timers run on a
 * clock moved by hand, while the system timers are tried in real time. A message box blocks its
 * caller until it is closed, so the answer or a watchdog has to be in place before Show is called.
 */
#include "platform/base/ScriptedServices.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Printing.h"
#include "platform/gui/QtServices.h"
#include "platform/gui/TWindow.h"
#include "platform/gui/Timers.h"

#include "GuiTestApp.h"
#include "ModalWatchdog.h"
#include "TempDir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace {
// Keeps one text per event in order of arrival, such as "down 5 10,20" for flags 5 at x 10, y 20.
// The counters tell real calls of Paint and SetupWindow apart from mere redisplay.
struct View : TWindow {
    std::vector<std::string> events;
    int paints = 0;
    int setups = 0;
    void SetupWindow() override { ++setups; }
    void EvLButtonDown(unsigned keys, TPoint p) override { Log("down", keys, p); }
    void EvLButtonUp(unsigned keys, TPoint p) override { Log("up", keys, p); }
    void EvTimer(int id) override { events.push_back("timer " + std::to_string(id)); }
    void EvKeyDown(unsigned key, unsigned, unsigned) override {
        events.push_back("key " + std::to_string(key));
    }
    void Paint(TDC& dc, bool, const TRect&) override {
        ++paints;
        dc.SelectBrush({RGB(255, 0, 0)});
        // Without a pen the square has no outline and is plain red. Pixel (5,5) lies inside it and
        // (20,30) outside, which the drawing test relies on.
        dc.SelectPen({PS_NULL, 1, 0});
        dc.Rectangle(0, 0, 10, 10);
    }
    void Log(const char* what, unsigned keys, TPoint p) {
        events.push_back(std::string(what) + " " + std::to_string(keys) + " " + std::to_string(p.x) + "," +
                         std::to_string(p.y));
    }
};
} // namespace

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override { GuiTestApp(); }
};

TEST_F(WindowsTest, DoubleClickArrivesAsTwoPressesWithKeyFlags) {
    View view;
    view.resize(100, 100);
    view.show();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(11, 21));
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ(view.events[0], "down 5 10,20"); // left button and Shift
    // At release the left button's 1 is gone from the flags and Shift's 4 remains.
    EXPECT_EQ(view.events[1], "up 4 10,20");
    // The window has no double-click handler, so the double click must come in as an ordinary
    // press, and not twice.
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "down 1 11,21"), 1);
    // 33 is the Windows virtual key code of Page Up; Qt numbers its keys differently, so the code
    // is translated on the way.
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(view.events.back(), "key 33");
}

TEST_F(WindowsTest, TimersRestartAndStopWithTheManualClock) {
    // Time passes only in Advance, so the limits can be tested to the millisecond without waiting.
    ManualTimerService clock;
    View view;
    view.SetTimer(1, 1000);
    clock.Advance(900);
    // Setting the same id again drops the 100 ms left of the first period. At 299 ms more the old
    // timer would already have fired, so the empty log proves it is gone.
    view.SetTimer(1, 300); // restarted: the hold timer becomes the click timer
    clock.Advance(299);
    EXPECT_TRUE(view.events.empty());
    clock.Advance(1);
    EXPECT_EQ(view.events, std::vector<std::string>{"timer 1"});
    view.KillTimer(1);
    // A timer still running at 300 ms would tick sixteen times in this span.
    clock.Advance(5000);
    EXPECT_EQ(view.events.size(), 1u);
    view.SetTimer(2, 2000);
    // Two periods of 2000 ms pass in a single step and both ticks must arrive: 1 + 2 = 3 events.
    clock.Advance(4000);
    EXPECT_EQ(view.events.size(), 3u); // periodic until killed
}

TEST_F(WindowsTest, DrawingOutsidePaintGoesToTheBackingImage) {
    View view;
    view.resize(50, 50);
    view.show();
    // Paints at once instead of waiting for the event loop, so the image can be read on the next
    // lines.
    view.UpdateWindow();
    EXPECT_EQ(view.paints, 1);
    EXPECT_EQ(view.BackingImage().pixelColor(5, 5), QColor(255, 0, 0));
    {
        // The block ends the life of the drawing context, so the line is finished before the image
        // is read.
        auto dc = view.GetDC();
        // R2_NOT inverts what is already there: the white background under the line turns black.
        dc->SetROP2(R2_NOT);
        dc->MoveTo(0, 30);
        dc->LineTo(50, 30);
    }
    EXPECT_EQ(view.BackingImage().pixelColor(20, 30), QColor(0, 0, 0));
    QApplication::processEvents();
    EXPECT_EQ(view.paints, 1); // showing what was drawn does not paint again
    // Invalidate asks for a real repaint. Paint draws just the red square, so the line, which
    // existed in the image alone, is lost.
    view.Invalidate();
    view.UpdateWindow();
    EXPECT_EQ(view.paints, 2);
    EXPECT_EQ(view.BackingImage().pixelColor(20, 30), QColor(255, 255, 255)); // erased
}

TEST_F(WindowsTest, WaitCursorServiceIsAStack) {
    QtWaitCursorService cursors;
    cursors.Push();
    cursors.Push();
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One pop is not enough after two pushes; nested waits keep the cursor until the outermost one
    // ends.
    cursors.Pop();
    EXPECT_TRUE(QApplication::overrideCursor());
    cursors.Pop();
    EXPECT_FALSE(QApplication::overrideCursor());
    cursors.Pop(); // more pops than pushes: harmless
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(WindowsTest, PrintOutPrintsItsPagesToPdf) {
    struct Pages : TPrintout {
        std::vector<int> printed;
        bool ended = false;
        Pages() : TPrintout("Plan View") {}
        void GetDialogInfo(int& mn, int& mx, int& f, int& t) override {
            mn = 1;
            mx = 3;
            f = t = 0;
        }
        // Agrees with the range 1 to 3 reported above, so printing stops after the third page.
        bool HasPage(int p) override { return p >= 1 && p <= 3; }
        void PrintPage(TDC& dc, int page, const TRect& rect) override {
            printed.push_back(page);
            dc.MoveTo(rect.left, rect.top);
            dc.LineTo(rect.right, rect.bottom);
            dc.TextOut(100, 100, "Page " + std::to_string(page));
        }
        void EndPrinting() override { ended = true; }
    } pages;
    TempDir dir;
    TPrinter printer;
    printer.SetOutputFile(dir / "plan.pdf");
    ASSERT_TRUE(printer.Print(nullptr, pages, false));
    EXPECT_EQ(pages.printed, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(pages.ended);
    QFile pdf(QString::fromStdString(dir / "plan.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // Counts page objects in the raw file. The character after "Page" is part of the pattern,
    // because "/Type /Pages", the node of the page tree, would be counted as well without it.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 3);
}

TEST_F(WindowsTest, MessageBoxesOfTheProgramShowAQMessageBox) {
    QtMessageBoxService service;
    // Show does not return while the box is open, so the key press is queued first and sent from
    // inside the box's own event loop.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        // The assertion leaves just the lambda, not the test, but it does prevent a key press on a
        // null widget.
        ASSERT_TRUE(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(service.Show(nullptr, "Save changes?", "KOLM QAR", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
}

// A box with a short text and a long caption is wide enough for the caption, with the room a window
// manager's icon and buttons take beside it: the caption is not cut short.
TEST_F(WindowsTest, AMessageBoxIsWideEnoughForItsCaption) {
    QtMessageBoxService service;
    for (const char* caption : {"Calculate Sound", "Parallel barrier design", "Import DXF File"}) {
        SCOPED_TRACE(caption);
        int width = 0;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            // The width is taken while the box is open, since Show returns after it has closed.
            width = box->width();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        service.Show(nullptr, "Done.", caption, MB_OK);
        // The caption's width in the title bar font plus 160 pixels for icon and buttons: a
        // caption of 100 pixels needs a box of at least 260. The text "Done." is short, so it is
        // the caption that decides.
        const int needed =
            QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption) + 160;
        EXPECT_GE(width, needed);
    }
}

TEST_F(WindowsTest, AMessageBoxNoTestAnswersFailsTheTestInsteadOfWaiting) {
    QtMessageBoxService service;
    // Has to exist before Show, as no answer is queued in this test.
    ModalWatchdog watchdog(300);
    int answer = 0;
    // Passes if the statement causes exactly one nonfatal failure whose message contains this
    // text. The failure is caught here and does not count against the test.
    EXPECT_NONFATAL_FAILURE(answer = service.Show(nullptr, "Save changes?", "KOLM QAR", MB_YESNOCANCEL),
                            "a modal window no test answers: \"KOLM QAR\" Save changes?");
    EXPECT_EQ(answer, IDCANCEL) << "closed as Escape would";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WindowsTest, CursorsByNumber) {
    EXPECT_EQ(LoadCursor(IDC_ARROW).shape(), Qt::ArrowCursor);
    EXPECT_EQ(LoadCursor(IDC_CROSS).shape(), Qt::CrossCursor);
    EXPECT_EQ(LoadCursor(IDC_WAIT).shape(), Qt::WaitCursor);
    const QCursor input = LoadCursor(IDC_INPUT);
    EXPECT_EQ(input.shape(), Qt::BitmapCursor);
    EXPECT_EQ(input.hotSpot(), QPoint(1, 1)); // the arrow's tip
    // A number without a cursor of its own gives the arrow.
    EXPECT_EQ(LoadCursor(12345).shape(), Qt::ArrowCursor);
}

TEST_F(WindowsTest, SetupRunsOnceAtTheFirstShowAndTheCursorIsTheWindows) {
    View view;
    // Setup cannot run during construction: a virtual call from the base constructor would not
    // reach the override in View.
    EXPECT_EQ(view.setups, 0);
    view.show();
    view.hide();
    view.show();
    EXPECT_EQ(view.setups, 1);
    view.SetWindowCursor(IDC_CROSS);
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
}

TEST(QtSystemTimers, TickWithTheirIdUntilKilledEvenFromTheirOwnTick) {
    // This test has no fixture, so it creates the application itself; Qt timers do not run without
    // one.
    GuiTestApp();
    QtSystemTimerService timers;
    std::vector<unsigned> ticks;
    unsigned restarted = 0;
    // The callback kills the timer it is running for and then still uses its captures. The service
    // must therefore keep the callback alive until it returns, even though its timer is already
    // gone.
    unsigned first = timers.SetTimer(5, [&](unsigned id) {
        ticks.push_back(id);
        timers.KillTimer(id); // as the disk-space check does: kill, then start anew
        restarted = timers.SetTimer(5, [&](unsigned again) { ticks.push_back(again); });
    });
    // Runs the event loop, without which no timer would fire, for long enough that both the first
    // timer and its successor tick.
    QTest::qWait(60);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], first);
    EXPECT_EQ(ticks[1], restarted);
    timers.KillTimer(restarted);
    // Counted after the kill, so ticks that came before do not matter; the wait that follows is
    // several periods long.
    std::size_t seen = ticks.size();
    QTest::qWait(30);
    EXPECT_EQ(ticks.size(), seen) << "a killed timer is quiet";
}
