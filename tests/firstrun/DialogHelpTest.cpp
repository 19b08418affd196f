// Every dialog of the program, opened on the example the way a user opens it: F1 shows the dialog's own
// page, and that page names every field, button, tab and column the dialog shows, on every one of its tabs.
#include "DialogNames.h"
#include "FirstRunFixture.h"

#include "UI/dialogs/FGaugeDialog.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "UI/dialogs/input/FTabDialog.h"
#include "UI/parallel/FParallelBarrierView.h"
#include "platform/base/ProgressGauge.h"

#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <map>
#include <set>

using dialog_names::NamesShown;
using dialog_names::Unnamed;

namespace {

// The program's progress dialogs, looked at while the first of them is up.
class WatchedGauges final : public IProgressGaugeFactory {
public:
    explicit WatchedGauges(std::function<void()> look)
        : previous(SetProgressGaugeFactory(this)), look(look) {}
    ~WatchedGauges() override { SetProgressGaugeFactory(previous); }
    std::unique_ptr<IProgressGauge> Create(HWND parent, int minimum, int maximum,
                                           const std::string& caption) override {
        return std::make_unique<Gauge>(previous->Create(parent, minimum, maximum, caption), *this);
    }

private:
    class Gauge final : public IProgressGauge {
    public:
        Gauge(std::unique_ptr<IProgressGauge> inner, WatchedGauges& owner)
            : inner(std::move(inner)), owner(owner) {}
        void SetMessageText(const std::string& text) override { inner->SetMessageText(text); }
        void SetDetailText(const std::string& text) override { inner->SetDetailText(text); }
        void SetRange(int minimum, int maximum) override { inner->SetRange(minimum, maximum); }
        void EnableOkButton(bool enable) override { inner->EnableOkButton(enable); }
        void EnableCancelButton(bool enable) override { inner->EnableCancelButton(enable); }
        void Show(bool show) override { inner->Show(show); }
        int Step(int position, int every, bool refreshOnly) override {
            if (owner.look) {
                std::exchange(owner.look, nullptr)();
            }
            return inner->Step(position, every, refreshOnly);
        }
        int Result() const override { return inner->Result(); }

    private:
        std::unique_ptr<IProgressGauge> inner;
        WatchedGauges& owner;
    };
    IProgressGaugeFactory* previous;
    std::function<void()> look;
};

} // namespace

class DialogHelpTest : public FirstRunTest {
protected:
    struct Seen {
        int resource = 0;
        std::string page; // the page F1 showed
        std::set<std::string> names;
    };

    // The names of every tab of dialog, then F1 in it.
    void Look(const std::string& what, QWidget* dialog, const std::set<int>& values = {}) {
        Seen& s = seen[what];
        auto* own = dynamic_cast<TDialog*>(dialog);
        s.resource = own ? own->GetResourceId() : dialog->property("resourceId").toInt();
        const auto take = [&] {
            QApplication::processEvents();
            const std::set<std::string> names = NamesShown(dialog, values);
            s.names.insert(names.begin(), names.end());
        };
        if (auto* tabs = dynamic_cast<FTabDialog*>(dialog)) {
            TTabStrip* strip = tabs->TabControl();
            for (int i = 0; i < strip->GetTabCount(); ++i) {
                QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(i).center());
                take();
            }
        } else {
            take();
        }
        const std::size_t before = help.calls.size();
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
        if (help.calls.size() > before) {
            const RecordingHelpService::Call& call = help.calls.back();
            s.page = HelpPageFor(call.file, call.command, call.data);
        }
    }

    // The modal dialog that give brings up, looked at and closed with Esc.
    void Modal(const std::string& what, const std::function<void()>& give, const std::set<int>& values = {}) {
        bool up = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dynamic_cast<QMessageBox*>(dialog))
                return;
            up = true;
            Look(what, dialog, values);
            QTest::keyClick(dialog, Qt::Key_Escape);
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        const std::size_t asked = boxes.Count();
        give();
        EXPECT_TRUE(up) << what << " came up"
                        << (boxes.Count() > asked ? ", not \"" + boxes.Last().text + "\"" : "");
    }
    void Modal(const std::string& what, int command, const std::set<int>& values = {}) {
        Modal(
            what, [&] { Choose(command); }, values);
    }

    // The input dialog that command opens, looked at and left open.
    FTabDialog* Modeless(const std::string& what, int command) {
        app->Frame()->Router().Execute(command);
        QApplication::processEvents();
        QMdiSubWindow* child = app->Frame()->GetClientWindow()->activeSubWindow();
        auto* dialog = child ? dynamic_cast<FTabDialog*>(child->widget()) : nullptr;
        EXPECT_NE(dialog, nullptr) << what << " came up";
        if (dialog)
            Look(what, dialog);
        return dialog;
    }
    static void Close(FTabDialog* dialog) {
        if (auto* close = dialog ? dialog->ControlAs<QPushButton>(IDC_CLOSE) : nullptr)
            QTest::mouseClick(close, Qt::LeftButton);
        QApplication::processEvents();
    }

    // A click on the plan at a world point; with Shift it adds to the selection.
    void ClickPlan(float x, float y, Qt::KeyboardModifiers keys = {}) {
        FPlanView* plan = PlanOf(app->CurrentRun());
        ASSERT_NE(plan, nullptr);
        int16 px = 0, py = 0;
        ASSERT_TRUE(plan->WorldPointToScreen(MakeViewPoint(x, y), px, py));
        QTest::mouseClick(plan, Qt::LeftButton, keys, QPoint(px, py));
        clock.Advance(300);
    }
    void ActivatePlan() {
        FPlanView* plan = PlanOf(app->CurrentRun());
        ASSERT_NE(plan, nullptr);
        for (QMdiSubWindow* child : app->Frame()->GetClientWindow()->subWindowList())
            if (child->widget() == plan)
                app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        PaintPlan(plan);
    }

    std::map<std::string, Seen> seen;
};

TEST_F(DialogHelpTest, EveryDialogShowsItsOwnPageAtF1AndThePageNamesWhatTheDialogShows) {
    ASSERT_NE(OpenTheStartRuns(), nullptr);
    ActivatePlan();

    // The run's set-up and the program's own.
    Modal("Setup > General", 150);
    Modal("Setup > Run Identification", 172);
    Modal("Setup > Defaults for Objects", 149);
    Modal("Contours > Define Contour Levels", 101);
    Modal("File > Set Print Scale", 297);
    Modal("View > Show/Hide", 119);
    Modal("Help > About QAR", 24389, {210, 202});
    Modal("Barrier Analysis > Open", 227);
    Modal("File > Import > Import Borelux-2.0 Input Files", 52);

    // Registration of the plan.
    Modal("Setup > Register Plan > Typed Coordinates", 145);
    Modal("Setup > Register Plan > Match Line", 143);
    Choose(144); // Data Already Entered: three points of the run picked with the mouse
    ClickPlan(-900, 120);
    ClickPlan(900, 120);
    Modal("Setup > Register Plan > Data Already Entered", [&] { ClickPlan(0, 500); });

    // Edits of a selection in the plan.
    ActivatePlan();
    ClickPlan(1500, -30); // the eastbound lanes' second segment
    Modal("Edit > Subdivide Segment", 210, {309, 304});
    ClickPlan(1500, 60); // the ends of the two terrain lines
    ClickPlan(1500, -60, Qt::ShiftModifier);
    Modal("Edit > Combine Two Objects", 211, {316, 317});
    ClickPlan(0, 120); // a receiver and a segment of the westbound lanes
    ClickPlan(1000, 30, Qt::ShiftModifier);
    Modal("Input > Adjustment Factors", 300);
    ClickPlan(-1000, 355); // the contour zone's west edge
    {
        FContourLaunchDialogs launch;
        Modal("Contours > Calculate Sound Level Contour", 234);
        Modal("Contours > Calculate Level Diff. Contour", 236);
    }

    // The input dialogs, and the list of roadway segments of a receiver's adjustments.
    for (auto [what, command] : {std::pair{"Input > Roadways", 65},
                                 {"Input > Barriers", 67},
                                 {"Input > Building Rows", 68},
                                 {"Input > Terrain Lines", 69},
                                 {"Input > Ground Zones", 70},
                                 {"Input > Tree Zones", 71},
                                 {"Input > Contour Zones", 72},
                                 {"Input > User-defined Vehicles", 77},
                                 {"the traffic choices", 64}})
        Close(Modeless(what, command));
    FTabDialog* receivers = Modeless("Input > Receivers", 66);
    ASSERT_NE(receivers, nullptr);
    QTest::mouseClick(receivers->TabControl(), Qt::LeftButton, {},
                      receivers->TabControl()->tabRect(2).center());
    ASSERT_NE(receivers->CurrentPage(), nullptr);
    Modal("Receiver Input > Adj. Factors > Edit",
          [&] { QTest::mouseClick(receivers->CurrentPage()->ControlAs<QPushButton>(22), Qt::LeftButton); });
    Close(receivers);

    // A progress dialog, while the input check runs.
    {
        FGaugeDialogs real;
        WatchedGauges watched([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* gauge = dynamic_cast<FGaugeDialog*>(w); gauge && gauge->isVisible())
                    Look("a progress dialog", gauge, {200, 201});
        });
        ActivatePlan();
        Choose(74); // Input > Input Check
    }

    // The parallel-barrier design of a section line across the lanes and the wall, and its dialogs.
    ActivatePlan();
    Choose(261); // Parallel Barriers > New
    ClickPlan(10, -100);
    ClickPlan(10, 200);
    for (auto [what, command] : {std::pair{"Parallel Barriers > Roadways", 255},
                                 {"Parallel Barriers > Cross Section", 254},
                                 {"Parallel Barriers > Analysis Locations", 253}}) {
        Choose(command);
        QApplication::processEvents();
        QMdiSubWindow* child = app->Frame()->GetClientWindow()->activeSubWindow();
        auto* dialog = child ? dynamic_cast<FTabDialog*>(child->widget()) : nullptr;
        ASSERT_NE(dialog, nullptr) << what;
        Look(what, dialog);
        Close(dialog);
        // Back to the parallel-barrier view for the next command.
        for (QMdiSubWindow* c : app->Frame()->GetClientWindow()->subWindowList())
            if (dynamic_cast<FParallelBarrierView*>(c->widget()))
                app->Frame()->GetClientWindow()->setActiveSubWindow(c);
    }

    std::string wrong, unnamed;
    for (const auto& [what, s] : seen) {
        const std::string own = "qar/" + std::to_string(s.resource) + ".html";
        if (s.page != own)
            wrong += "\n  " + what + ": " + (s.page.empty() ? "nothing" : s.page) + " for " + own;
        if (const std::string missing = Unnamed(own, s.names); !missing.empty())
            unnamed += "\n  " + own + " (" + what + "):" + missing;
    }
    EXPECT_EQ(seen.size(), 32u) << "dialogs looked at";
    EXPECT_EQ(wrong, "") << "F1 in a dialog shows the dialog's own page";
    EXPECT_EQ(unnamed, "") << "names the dialogs show that their pages leave out";
}
