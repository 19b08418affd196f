// The tablet part of a window: contexts, packets to puck operations, the registration matrix.
#include "PlanViewFixture.h"

#include "NOBJECT/QarSettings.h"

namespace {

// Sends scripted tablet packets to a digitizer window and checks which puck operations come out,
// then checks the conversion between tablet and world points. RecordingDigitizer overrides the
// puck handlers and logs each call with its button, using -1 for a move. Packets arrive only after
// SetupDigitizer has opened a context and EnableTablet has enabled it. A failure to open is
// remembered for all windows together, so the fixture resets it before each test.
class RecordingDigitizer : public FDigitizerWindow {
public:
    explicit RecordingDigitizer(QWidget* w) : FDigitizerWindow(w) {}
    void PuckButton0(int32 x, int32 y) override { calls.push_back({0, x, y}); }
    void PuckButton15(int32 x, int32 y) override { calls.push_back({15, x, y}); }
    void PuckMoved(int32 x, int32 y) override { calls.push_back({-1, x, y}); }
    struct Call {
        int what;
        int32 x, y;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

class DigitizerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        PlanTestApp();
        window = std::make_unique<QWidget>();
        FDigitizerWindow::ResetOpenFailure();
    }
    ScopedIniDir ini;
    ScriptedMessageBox boxes;
    ScriptedTabletSource tablet;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(DigitizerWindow, PacketsReachTheEnabledWindowAsButtonsGoingDownAndMoves) {
    RecordingDigitizer d(window.get());
    d.SetupDigitizer();
    ASSERT_NE(d.Context(), nullptr);
    EXPECT_FALSE(tablet.Send(0, TBN_DOWN, 1, 2)); // opened disabled
    d.EnableTablet();
    tablet.Send(0, TBN_DOWN, 1, 2);
    tablet.Send(0, TBN_UP, 3, 4);
    tablet.Send(16, TBN_DOWN, 5, 6);
    tablet.Send(15, TBN_DOWN, 7, 8);
    tablet.Send(0, TBN_NONE, 9, 10);
    using C = RecordingDigitizer::Call;
    // Three of the five packets get through: button 0 and button 15 going down, and the move. The
    // release of button 0 is ignored, and 16 lies beyond the last button.
    EXPECT_EQ(d.calls, (std::vector<C>{{0, 1, 2}, {15, 7, 8}, {-1, 9, 10}}));
    d.DisableTablet();
    EXPECT_FALSE(tablet.Send(0, TBN_DOWN, 1, 2));
}

TEST_F(DigitizerWindow, AMissingTabletIsReportedOnceAndOnlyWithTheDebugSwitch) {
    tablet.present = false;
    RecordingDigitizer quiet(window.get());
    quiet.SetupDigitizer();
    EXPECT_EQ(quiet.Context(), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    quiet.EnableTablet(); // nothing to enable
    EXPECT_FALSE(quiet.IsTabletEnabled());

    // Makes the once-only report start afresh after the failure the quiet window has met; then two
    // windows fail and one box appears.
    FDigitizerWindow::ResetOpenFailure();
    WritePrivateProfileString("QAR", "QARDEBUG", "1", "qar.ini");
    RecordingDigitizer first(window.get()), second(window.get());
    first.SetupDigitizer();
    second.SetupDigitizer();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              "Although your Digitizer is not connected, you will still be able to run QAR.");
    EXPECT_EQ(boxes.Last().caption, "Digitizer Info Error");
}

TEST_F(DigitizerWindow, TheRegistrationMapsTabletToWorldAndBack) {
    RecordingDigitizer d(window.get());
    FPoint out;
    // Before a matrix is set, tablet points pass through unchanged.
    ASSERT_TRUE(d.TabletToWorld(MakeViewPoint(12, 34), out));
    EXPECT_FLOAT_EQ(out.x.value, 12);
    EXPECT_FLOAT_EQ(out.y.value, 34);
    EXPECT_FLOAT_EQ(out.z.value, 0);
    // Twice the counts, then 100 ft east.
    const double m[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {100, 0, 0, 1}};
    d.SetRegistrationMatrix(m);
    d.TabletToWorld(MakeViewPoint(10, 20), out);
    EXPECT_FLOAT_EQ(out.x.value, 120);
    EXPECT_FLOAT_EQ(out.y.value, 40);
    FPoint back;
    ASSERT_TRUE(d.WorldToTablet(out, back));
    EXPECT_FLOAT_EQ(back.x.value, 10);
    EXPECT_FLOAT_EQ(back.y.value, 20);
    // This matrix sends every point to the origin and so has no inverse. The way back must report
    // failure and leave the result alone, which the -7 shows.
    const double flat[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    d.SetRegistrationMatrix(flat);
    back.x.value = -7;
    EXPECT_FALSE(d.WorldToTablet(out, back));
    EXPECT_FLOAT_EQ(back.x.value, -7);
}
