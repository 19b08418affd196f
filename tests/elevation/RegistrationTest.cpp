// Registration by three points: the worked examples, the warning threshold of the third point, Retry,
// coincident points refused, and the matrix stored in the run.
#include "views/ViewsFixture.h"

#include "UI/views/FPlanView.h"
#include "UI/views/FRegisterDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

// Checks how three world points paired with three tablet points become a matrix from tablet counts
// to world coordinates, first through ComputeRegistration alone and then through the dialogs that
// store the result. The profile dialog is built directly and driven by calls, while the plan
// dialogs are opened by their menu commands and driven from a timer. In both cases the points are
// digitized first, a command such as OK follows, and the test then reads the registration back
// from the run's preferences. Message boxes are counted, so a silent save can be told from a
// warning.
FPoint At(float x, float y) {
    return MakeViewPoint(x, y);
}

class RegistrationTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        doc = NewSite();
        ASSERT_NE(doc, nullptr);
        FPreferences* p = doc->GetPreferences();
        p->unitSystem = 0;
        p->Release();
    }
    // The profile dialog on the picked world points, shown, with the three tablet points digitized.
    std::unique_ptr<FRegisterExistingDialog> Digitized(const FPoint world[3], const FPoint tablet[3]) {
        // The world points are handed over at construction, so digitized points pair with them by
        // order: tablet[0] belongs to world[0] and so on.
        auto d = std::make_unique<FRegisterExistingDialog>(nullptr, *doc, world, true);
        // show() does not block, so the test can go on calling the dialog, and one that refuses OK
        // can be recognised by still being visible.
        d->show();
        for (int i = 0; i < 3; ++i)
            d->DigitizedPoint(int32(tablet[i].x.value), int32(tablet[i].y.value));
        return d;
    }
    // The caller has to Release the preferences it gets here, as the tests below do.
    FPreferences* Prefs() { return doc->GetPreferences(); }
    FVEPDocument* doc = nullptr;
};

// Setup > Register Plan on the program's own plan view, its dialog driven while it runs modally.
class PlanRegistrationTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The fixture's plan view has no registration commands: start again on the program's.
        app.reset();
        // The class goes in after the old program object is dropped and before the new one starts,
        // so the new one finds FPlanView under this name.
        InstallProgramViewClasses({{"Plan View", ViewClassOf<FPlanView>()}});
        app = std::make_unique<newproApp>(false);
        app->Start();
        doc = NewSite();
        ASSERT_NE(doc, nullptr);
        FPreferences* p = doc->GetPreferences();
        p->unitSystem = 0;
        p->Release();
        plan = Open<FPlanView>(*doc, "Plan View");
        ASSERT_NE(plan, nullptr);
        Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(plan->parentWidget()));
    }
    void TearDown() override {
        ViewsTest::TearDown();
        // Puts back the table SetUp changed, so later tests in the same process do not get
        // FPlanView from here.
        ReplaceProgramViewClasses(saved);
    }
    // Gives the command and runs act on its dialog once the dialog is up.
    template <class D> void Register(int command, std::function<void(D&)> act) {
        bool ran = false;
        // Choose does not return while the modal dialog runs, so the work is queued beforehand.
        // The zero timer fires from the dialog's own event loop, and act has to end the dialog for
        // the command to return.
        QTimer::singleShot(0, [&ran, act] {
            auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            act(*dialog);
        });
        Choose(command);
        // A failed ASSERT in the lambda leaves the lambda alone; ran then stays false, as it does
        // when the timer has not fired.
        EXPECT_TRUE(ran) << command;
    }
    FPreferences* Prefs() { return doc->GetPreferences(); }
    static constexpr int kRegisterPlanMatch = 143;
    static constexpr int kRegisterPlanTyped = 145;
    // Initialised when the fixture object is constructed, before SetUp installs FPlanView, so it
    // holds the table to restore.
    const FViewClasses saved = ProgramViewClasses();
    FVEPDocument* doc = nullptr;
    FPlanView* plan = nullptr;
};

} // namespace

TEST(Registration, TheWorkedExamplesGiveScaleRotationAndTheMappedPoint) {
    // Both cases share the world points and differ in how the sheet lies. The first two points are
    // 500 apart in the world and 1000 on the tablet, giving scale 0.5. In the second case the
    // tablet baseline runs along +y and needs 270 degrees counter-clockwise to lie along world +x.
    const struct {
        FPoint d2, d3;
        double rotation;
    } cases[] = {{At(1000, 0), At(1000, 1000), 0.0}, {At(0, 1000), At(-1000, 1000), 270.0}};
    for (const auto& c : cases) {
        FRegistration r;
        ASSERT_TRUE(ComputeRegistration(At(100, 200), At(600, 200), At(600, 700), At(0, 0), c.d2, c.d3, r));
        EXPECT_NEAR(r.scale, 0.5, 1e-12);
        EXPECT_NEAR(r.rotation, c.rotation, 1e-9);
        EXPECT_NEAR(r.errorPercent, 0.0, 1e-9);
        FPoint out;
        TransformPoint(r.matrix, c.d2, out);
        EXPECT_NEAR(out.x.value, 600.0, 1e-3) << c.rotation;
        EXPECT_NEAR(out.y.value, 200.0, 1e-3) << c.rotation;
    }
    FRegistration r;
    ASSERT_TRUE(ComputeRegistration(At(100, 200), At(600, 200), At(600, 700), At(0, 0), At(1000, 0),
                                    At(1000, 1000), r));
    FPoint out;
    // A point that was not digitized: 100 + 0.5 * 500 = 350 and 200 + 0.5 * 500 = 450.
    TransformPoint(r.matrix, At(500, 500), out);
    EXPECT_NEAR(out.x.value, 350.0, 1e-4);
    EXPECT_NEAR(out.y.value, 450.0, 1e-4);
}

TEST(Registration, CoincidentFirstPointsGiveNoMatrix) {
    FRegistration r;
    // The first two world points coincide here, the first two tablet points below. Either way a
    // baseline has zero length, which leaves scale and direction undefined.
    EXPECT_FALSE(ComputeRegistration(At(100, 200), At(100, 200), At(600, 700), At(0, 0), At(1000, 0),
                                     At(1000, 1000), r));
    EXPECT_FALSE(
        ComputeRegistration(At(100, 200), At(600, 200), At(600, 700), At(5, 5), At(5, 5), At(1000, 1000), r));
}

TEST_F(RegistrationTest, OkStoresTheProfileMatrixAndWarnsOnlyAboveTheThreshold) {
    const FPoint tablet[3] = {At(0, 0), At(1000, 0), At(1000, 1000)};
    // The third point 0.3 ft off over 500 ft: 0.06 percent.
    const FPoint off[3] = {At(100, 200), At(600, 200), At(600, 700.3f)};
    auto d = Digitized(off, tablet);
    EXPECT_EQ(d->windowTitle().toStdString(), "Register Profile using Existing Input");
    EXPECT_EQ(d->Changed(), 1);
    d->EvCommand(IDOK);
    // The warning does not block saving: the dialog still ends with IDOK and the matrix is stored.
    EXPECT_EQ(d->result(), IDOK);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Third registration point is off by 0.06%");
    EXPECT_EQ(boxes.Last().caption, "Registration Warning");
    FPreferences* p = Prefs();
    EXPECT_EQ(p->profileRegistered, 1);
    // Scale and offset come from the first two points, so the error in the third leaves 0.5 and
    // 100 untouched. The translation sits in row 3.
    EXPECT_NEAR(p->profileRegistration[0][0], 0.5, 1e-12);
    EXPECT_NEAR(p->profileRegistration[3][0], 100.0, 1e-9);
    p->Release();

    // 0.2 ft off: 0.04 percent, saved without a word.
    const FPoint near[3] = {At(100, 200), At(600, 200), At(600, 700.2f)};
    auto quiet = Digitized(near, tablet);
    quiet->EvCommand(IDOK);
    EXPECT_EQ(quiet->result(), IDOK);
    // Still the one box from the first dialog.
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_NEAR(quiet->Result().errorPercent, 0.04, 1e-4);

    // Exactly 0.05 percent is not above the threshold.
    const FPoint edge[3] = {At(100, 200), At(600, 200), At(600, 700.25f)};
    // 0.25 over 500 is 0.05 percent, and 700.25 has an exact float form, so rounding of the input
    // does not push it over the limit.
    auto atEdge = Digitized(edge, tablet);
    atEdge->EvCommand(IDOK);
    EXPECT_EQ(atEdge->result(), IDOK);
    EXPECT_EQ(boxes.Count(), 1u) << atEdge->Result().errorPercent;
}

TEST_F(RegistrationTest, RetryEndsWithFourAndCoincidentPointsAreRefused) {
    const FPoint world[3] = {At(100, 200), At(600, 200), At(600, 700)};
    const FPoint tablet[3] = {At(0, 0), At(1000, 0), At(1000, 1000)};
    auto retry = Digitized(world, tablet);
    retry->EvCommand(IDC_REGISTER_RETRY);
    EXPECT_EQ(retry->result(), IDC_REGISTER_RETRY);

    const FPoint same[3] = {At(7, 7), At(7, 7), At(1000, 1000)};
    auto d = Digitized(world, same);
    // With a zero tablet baseline there is no matrix to store, so OK reports an error and leaves
    // the dialog open.
    d->EvCommand(IDOK);
    EXPECT_TRUE(d->isVisible()) << "nothing to save from such points";
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Registration Error");
    FPreferences* p = Prefs();
    EXPECT_EQ(p->profileRegistered, 0);
    // A scale taken from a zero distance would be infinite or NaN, and none of that may reach the
    // stored matrix.
    for (auto& row : p->profileRegistration)
        for (double v : row)
            EXPECT_TRUE(std::isfinite(v));
    p->Release();

    // Cancel on the changed dialog asks, and No keeps the stored registration.
    boxes.Answer(IDNO);
    d->EvCommand(IDCANCEL);
    EXPECT_EQ(d->result(), IDCANCEL);
    EXPECT_EQ(boxes.Last().text,
              "The Coordinate Registration for this view has changed.  Do You Wish To Save?");
}

TEST_F(PlanRegistrationTest, TheTypedDialogWaitsForThreeTabletPointsAndSixTypedValues) {
    Register<FRegisterPlanTypedDialog>(kRegisterPlanTyped, [](FRegisterPlanTypedDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Register Plan with Typed Coordinates");
        auto* ok = d.ControlAs<QPushButton>(IDOK);
        auto* compute = d.ControlAs<QPushButton>(IDC_REGISTER_COMPUTE);
        const int tablet[3][2] = {{0, 0}, {1000, 0}, {1000, 1000}};
        for (auto [x, y] : tablet)
            d.DigitizedPoint(x, y);
        EXPECT_EQ(d.Step(), 3);
        EXPECT_FALSE(ok->isEnabled());
        const std::pair<int, const char*> typed[] = {{203, "100"}, {204, "200"}, {209, "600"},
                                                     {210, "200"}, {215, "600"}, {216, "700"}};
        for (auto [id, text] : typed) {
            // Checked before each value goes in, so Compute is still disabled with five of the six
            // typed.
            EXPECT_FALSE(compute->isEnabled()) << id;
            auto* edit = d.ControlAs<QLineEdit>(id);
            // Selecting first makes the typed text replace whatever the field already holds.
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(compute->isEnabled());
        d.EvCommand(IDOK);
        EXPECT_EQ(d.result(), IDOK);
    });
    EXPECT_EQ(boxes.Count(), 0u);
    FPreferences* p = Prefs();
    EXPECT_EQ(p->planRegistered, 1);
    FPoint out;
    // These are the points of the worked example, so (500, 500) maps to (350, 450) again.
    TransformPoint(p->planRegistration, At(500, 500), out);
    EXPECT_NEAR(out.x.value, 350.0, 1e-3);
    EXPECT_NEAR(out.y.value, 450.0, 1e-3);
    EXPECT_FLOAT_EQ(p->registrationScale, 0.5f);
    p->Release();
}

TEST_F(PlanRegistrationTest, TheMatchLineMovesTheRegistrationWithTheSheet) {
    // The current registration: tablet counts are feet, shifted by (100, 200).
    FPreferences* p = Prefs();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p->planRegistration[r][c] = r == c ? 1.0 : 0.0;
    p->planRegistration[3][0] = 100.0;
    p->planRegistration[3][1] = 200.0;
    p->Release();
    Register<FRegisterPlanMatchDialog>(kRegisterPlanMatch, [](FRegisterPlanMatchDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Register Plan with Match Line");
        // Reference points at the old sheet position; the current registration puts them at (100,
        // 200), (600, 200) and (600, 700).
        for (auto [x, y] : {std::pair{0, 0}, {500, 0}, {500, 500}})
            d.DigitizedPoint(x, y);
        EXPECT_EQ(d.Phase(), 0);
        // The sheet moved by (1000, 1000) counts and was turned a quarter right.
        for (auto [x, y] : {std::pair{1000, 1000}, {1000, 500}, {1500, 500}})
            d.DigitizedPoint(x, y);
        d.EvCommand(IDOK);
        EXPECT_EQ(d.result(), IDOK);
    });
    EXPECT_EQ(boxes.Count(), 0u);
    p = Prefs();
    FPoint out;
    // Tablet (1500, 500) is where the old point (500, 500) now lies, so it has to keep the world
    // position (600, 700).
    TransformPoint(p->planRegistration, At(1500, 500), out);
    EXPECT_NEAR(out.x.value, 600.0, 1e-3);
    EXPECT_NEAR(out.y.value, 700.0, 1e-3);
    // The moved baseline points along -y on the tablet; 90 degrees counter-clockwise brings it
    // back to world +x.
    EXPECT_NEAR(p->registrationRotation, 90.0, 1e-4);
    p->Release();
}
