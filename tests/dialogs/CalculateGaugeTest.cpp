// Calculate Sound Levels on a fixture run with the program's gauge windows: the window shows the
// calculation's texts, and its Cancel button stops the calculation part way.

#include "UI/dialogs/FGaugeDialog.h"

#include "CALCSND/CALCSND.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "RunFixture.h"
#include "gui/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>
#include <string>

namespace {

class CalculateGaugeTest : public RunFixture {
protected:
    void SetUp() override {
        // Comes before the run's set-up because Qt needs its application object before the first
        // widget is made.
        GuiTestApp();
        RunFixture::SetUp();
    }
    int16 State() {
        FPreferences* p = doc->GetPreferences();
        // Copied out before Release, after which p must not be read.
        const int16 s = p->resultsState;
        p->Release();
        return s;
    }
    // A name that is not found gives false, just like a receiver without results, so the names
    // here must match those the test adds.
    bool HasResults(const char* name) {
        FReceiver* r = doc->FindReceiverByName(name);
        if (!r)
            return false;
        const bool has = r->results.HasTarget();
        r->Release();
        return has;
    }
    // Gives the first gauge window that shows, or null when there is none; the test relies on the
    // null to see that the window has gone.
    static FGaugeDialog* VisibleGauge() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<FGaugeDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }

    FGaugeDialogs windows; // the program's gauges in place of the fixture's scripted ones
};

TEST_F(CalculateGaugeTest, TheGaugeWindowShowsTheCalculationAndItsCancelStopsIt) {
    AddStraightRoad(1000, 100);
    // The order matters: the test cancels during the third receiver, so two are finished, one is
    // under way and one has not begun.
    for (auto [name, y] : {std::pair{"R50", 50.0f}, {"R100", 100.0f}, {"R200", 200.0f}, {"R400", 400.0f}})
        AddReceiver(name, y);
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->Commit(false));

    std::set<std::string> captions, messages, details;
    // The two button flags start as the opposite of what is expected, so they pass only if the
    // watcher really read the buttons.
    bool okEnabled = true, cancelEnabled = false, pressed = false;
    // Runs whenever the calculation lets waiting messages run, as a user's look at the window would.
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        FGaugeDialog* gauge = VisibleGauge();
        // Once Cancel is pressed the watcher stops, so the click happens once and nothing more is
        // recorded.
        if (!gauge || pressed)
            return;
        captions.insert(gauge->windowTitle().toStdString());
        const std::string message = gauge->GetDlgItemText(IDC_GAUGE_MESSAGE);
        messages.insert(message);
        details.insert(gauge->GetDlgItemText(IDC_GAUGE_DETAIL));
        // The click comes from inside the calculation's own message handling, while R200 is being
        // calculated. The buttons are read first, as the window may be gone afterwards.
        if (message == "Calculating R200 ...") {
            okEnabled = gauge->Control(IDOK)->isEnabled();
            cancelEnabled = gauge->Control(IDCANCEL)->isEnabled();
            pressed = true;
            QTest::mouseClick(gauge->ControlAs<QPushButton>(IDCANCEL), Qt::LeftButton);
        }
    });
    watcher.start();
    // Command 137 reaches this guarded entry; the menu itself belongs to the shell.
    EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
    watcher.stop();

    ASSERT_TRUE(pressed) << "the gauge window never showed the third receiver";
    EXPECT_EQ(captions, std::set<std::string>{"Calculate Sound Levels"});
    EXPECT_TRUE(messages.count("Calculating R50 ..."));
    EXPECT_TRUE(messages.count("Calculating R100 ..."));
    EXPECT_FALSE(messages.count("Calculating R400 ...")) << "nothing runs after Cancel";
    bool evaluating = false;
    // Only the start of the detail text is compared, since the rest may differ from one segment to
    // the next.
    for (const std::string& d : details)
        evaluating = evaluating || d.rfind("Evaluating segment", 0) == 0;
    EXPECT_TRUE(evaluating) << "the detail line follows the segments";
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(cancelEnabled);

    // A cancelled calculation still counts as having results, because R50 and R100 were finished
    // before the click.
    EXPECT_EQ(State(), 1) << "results for part of the run";
    EXPECT_TRUE(HasResults("R50"));
    EXPECT_TRUE(HasResults("R100"));
    EXPECT_FALSE(HasResults("R200")) << "the cancelled receiver keeps no results";
    EXPECT_FALSE(HasResults("R400"));
    EXPECT_EQ(VisibleGauge(), nullptr) << "the window goes with the calculation";
    // Cancelling must also clear the busy state, and it ends without a message box.
    EXPECT_FALSE(SoundCalculationBusy());
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
