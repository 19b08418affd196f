// The windows of the program as its user meets them: views open at a usable size, the Window menu and the
// MDI keys, Cascade and Tile, the activation when a window closes, Close of a run, the report list of a
// run. Nothing here sizes, moves or shows a window itself; a window the user moves is dragged by its caption
// as the mouse would.
#include "FirstRunFixture.h"

#include "NOBJECT/document/FPoetDocManager.h"
#include "UI/cadwindow/FQZCADWindow.h"
#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "UI/views/FListView.h"
#include "platform/gui/TMDIFrame.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

// The share of the MDI workspace that a view's window covers, 0 to 1.
double ShareOfWorkspace(QWidget* view, QMdiArea* area) {
    QWidget* space = area->viewport();
    const QRect inSpace(view->mapTo(space, QPoint(0, 0)), view->size());
    const QRect covered = inSpace.intersected(space->rect());
    if (!view->isVisible() || covered.isEmpty() || space->rect().isEmpty())
        return 0.0;
    return double(covered.width()) * covered.height() / (double(space->width()) * space->height());
}

QMdiSubWindow* ChildOf(TView* view) {
    auto* window = static_cast<QWidget*>(view->GetWindow());
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

// The pixels of a window's picture that are not the background's white.
long DrawnPixels(QWidget* window) {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    long drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    return drawn;
}

// The point on a child's caption where the user takes it to drag it.
QPoint OnCaption(QMdiSubWindow* child) {
    const int caption = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
    return {child->width() / 2, caption / 2};
}

} // namespace

class ProgramWindows : public FirstRunTest {
protected:
    QMdiArea* Area() { return app->Frame()->GetClientWindow(); }
    // The newest view of the run that is not one of before.
    TView* NewViewOf(FVEPDocument* run, const std::vector<TView*>& before) {
        TView* found = nullptr;
        for (TView* v : run->GetViews())
            if (std::find(before.begin(), before.end(), v) == before.end())
                found = v;
        return found;
    }
    void ExpectUsable(TView* view, const std::string& what) {
        ASSERT_NE(view, nullptr) << what;
        QApplication::processEvents();
        auto* window = static_cast<QWidget*>(view->GetWindow());
        const double share = ShareOfWorkspace(window, Area());
        EXPECT_GE(share, 0.5) << what << ": its window " << window->width() << " x " << window->height()
                              << " in a workspace of " << Area()->viewport()->width() << " x "
                              << Area()->viewport()->height();
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> out;
        for (QMdiSubWindow* w : Area()->subWindowList())
            out.push_back(w->windowTitle().toStdString());
        return out;
    }
    // A key pressed in the main window once it has the keys again (a closed menu gives them back).
    void PressOnFrame(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == app->Frame(); }, 2000))
            << "the main window has the keys";
        QTest::keyClick(app->Frame(), key, modifiers);
    }
    QMdiSubWindow* Active() { return Area()->activeSubWindow(); }
    // The view of a run's document whose window the child holds, or none.
    static TView* ViewIn(FVEPDocument* run, QMdiSubWindow* child) {
        if (run && child)
            for (TView* v : run->GetViews())
                if (v->GetWindow() == child->widget())
                    return v;
        return nullptr;
    }
    // The user's click on a child's caption, which activates it.
    void ClickCaption(QMdiSubWindow* child) {
        QTest::mouseClick(child, Qt::LeftButton, {}, OnCaption(child));
        QApplication::processEvents();
    }
    // A line drawn across the middle of the plan, north to south, for a command that takes one.
    void DrawSectionLine(FPlanView* plan, int command) {
        ClickCaption(ChildOf(plan));
        Choose(command);
        const QPoint north(plan->width() / 2, plan->height() / 10),
            south(plan->width() / 2, plan->height() * 9 / 10);
        QTest::mouseClick(plan, Qt::LeftButton, {}, north);
        clock.Advance(300);
        QTest::mouseMove(plan, south);
        QTest::mouseClick(plan, Qt::LeftButton, {}, south);
        clock.Advance(300);
        QApplication::processEvents();
    }
    // A copy of the example opened with File > Open beside it.
    FVEPDocument* OpenSecondRun() {
        const fs::path other = runs / "other";
        fs::create_directories(other);
        for (const char* file : {kRunDataFile, kRunIndexFile})
            fs::copy_file(fs::path(ExampleRunDir()) / file, other / file);
        files.Answer((other / kRunDataFile).string());
        Choose(24332);
        QApplication::processEvents();
        return app->CurrentRun();
    }
    // The Window menu as Alt+W opens it: its list of children, "&1 title", with the checked one.
    std::vector<std::string> WindowList(std::string* checked) {
        QMenu* menu = app->Frame()->PopupByText("&Window");
        EXPECT_NE(menu, nullptr);
        std::vector<std::string> out;
        if (!menu)
            return out;
        PressOnFrame(Qt::Key_W, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            << "Alt+W opens the Window menu";
        for (QAction* a : menu->actions())
            if (a->property("windowList").toBool() && !a->isSeparator()) {
                out.push_back(a->text().toStdString());
                if (a->isChecked() && checked)
                    *checked = a->text().toStdString();
            }
        return out;
    }
};

TEST_F(ProgramWindows, EveryGraphicalViewOpensCoveringMostOfTheWorkspace) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    ASSERT_NE(PlanOf(run), nullptr);
    ExpectUsable(PlanOf(run), "the first start's plan view");

    // View > New View > Plan and > Perspective, through the command router.
    for (const auto& [command, what] : std::vector<std::pair<int, std::string>>{
             {60, "View > New View > Plan"}, {58, "View > New View > Perspective"}}) {
        const std::vector<TView*> before = run->GetViews();
        Choose(command);
        QApplication::processEvents();
        TView* view = NewViewOf(run, before);
        ExpectUsable(view ? view : PlanOf(run), what);
    }

    // View > New View > Skew Section: a section line drawn across the plan, north to south.
    {
        const std::vector<TView*> before = run->GetViews();
        DrawSectionLine(PlanOf(run), 62);
        ExpectUsable(NewViewOf(run, before), "View > New View > Skew Section");
    }

    // File > Open of a second run: its plan view.
    FVEPDocument* second = OpenSecondRun();
    ASSERT_NE(second, run) << "File > Open opened the second run";
    ExpectUsable(PlanOf(second), "File > Open's plan view");
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}

TEST_F(ProgramWindows, ANewViewOpensMaximisedWhenTheActiveOneIs) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    QMdiSubWindow* plan = ChildOf(PlanOf(run));
    ASSERT_NE(plan, nullptr);
    // The user's double click on the child's caption maximises it.
    const int caption = plan->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, plan);
    const QPoint onCaption(plan->width() / 2, caption / 2);
    QTest::mouseMove(plan, onCaption);
    QTest::mouseDClick(plan, Qt::LeftButton, {}, onCaption);
    QApplication::processEvents();
    ASSERT_TRUE(plan->isMaximized());
    // Maximised, the view's window fills the workspace: nothing else shows through it.
    EXPECT_EQ(plan->geometry(), Area()->viewport()->rect());
    EXPECT_GE(ShareOfWorkspace(plan->widget(), Area()), 0.9);
    PaintPlan(PlanOf(run));
    const QImage workspace = Area()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int background = 0;
    for (int y = 0; y < workspace.height(); ++y)
        for (int x = 0; x < workspace.width(); ++x)
            background += workspace.pixel(x, y) == qRgb(192, 192, 192);
    EXPECT_LT(background, workspace.width() * workspace.height() / 100)
        << "the workspace's grey shows through";

    // The program shows the new child maximised: it is so from the moment it shows, not made so afterwards
    // by its activation.
    struct FirstShow : QObject {
        std::vector<std::pair<QMdiSubWindow*, bool>> shown;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (auto* child = qobject_cast<QMdiSubWindow*>(watched); child && event->type() == QEvent::Show)
                shown.emplace_back(child, child->isMaximized());
            return false;
        }
    } firstShow;
    qApp->installEventFilter(&firstShow);
    const std::vector<TView*> before = run->GetViews();
    Choose(58);
    QApplication::processEvents();
    qApp->removeEventFilter(&firstShow);
    TView* perspective = NewViewOf(run, before);
    ASSERT_NE(perspective, nullptr);
    ASSERT_NE(ChildOf(perspective), nullptr);
    EXPECT_TRUE(ChildOf(perspective)->isMaximized());
    EXPECT_GE(ShareOfWorkspace(static_cast<QWidget*>(perspective->GetWindow()), Area()), 0.9);
    const auto first = std::find_if(firstShow.shown.begin(), firstShow.shown.end(),
                                    [&](const auto& s) { return s.first == ChildOf(perspective); });
    ASSERT_NE(first, firstShow.shown.end());
    EXPECT_TRUE(first->second) << "shown at its place first, maximised only afterwards";

    // Ctrl+F6 keeps the children maximised: the next one is maximised, the one left restored.
    PressOnFrame(Qt::Key_F6, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(Active(), plan);
    EXPECT_TRUE(plan->isMaximized());
    EXPECT_FALSE(ChildOf(perspective)->isMaximized());

    // The rule is the program's: the toolkit's own would leave the child that follows a closed maximised
    // one at its place.
    PressOnFrame(Qt::Key_F6, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(Active(), ChildOf(perspective));
    ASSERT_TRUE(ChildOf(perspective)->isMaximized());
    PressOnFrame(Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(Area()->subWindowList().size(), 1);
    ASSERT_EQ(Active(), plan);
    EXPECT_TRUE(plan->isMaximized()) << "Ctrl+F4 on the maximised child leaves the next one maximised";
}

TEST_F(ProgramWindows, TheWindowMenuListsTheChildrenAndTheMdiKeysCloseAndCycleThem) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    Choose(58);
    QApplication::processEvents();
    ASSERT_EQ(Area()->subWindowList().size(), 2);
    const std::vector<std::string> titles = Titles();

    std::string checked;
    std::vector<std::string> list = WindowList(&checked);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], "&1 " + titles[0]);
    EXPECT_EQ(list[1], "&2 " + titles[1]);
    EXPECT_EQ(checked, "&2 " + titles[1]) << "the perspective view, opened last, is active";
    // Its number chooses a window.
    QMenu* menu = app->Frame()->PopupByText("&Window");
    QTest::keyClick(menu, Qt::Key_1);
    QApplication::processEvents();
    EXPECT_EQ(Area()->activeSubWindow()->windowTitle().toStdString(), titles[0]);

    // Ctrl+F6 goes to the next child, Ctrl+F4 closes the active one.
    PressOnFrame(Qt::Key_F6, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Area()->activeSubWindow()->windowTitle().toStdString(), titles[1]);
    PressOnFrame(Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Titles(), std::vector<std::string>{titles[0]});
    list = WindowList(&checked);
    EXPECT_EQ(list, std::vector<std::string>{"&1 " + titles[0]});
    EXPECT_EQ(checked, "&1 " + titles[0]);
    QTest::keyClick(menu, Qt::Key_Escape);
}

TEST_F(ProgramWindows, CtrlF6GoesThroughTheChildrenInTheWindowMenusOrder) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    Choose(58);
    Choose(60);
    QApplication::processEvents();
    const QList<QMdiSubWindow*> children = Area()->subWindowList();
    ASSERT_EQ(children.size(), 3);
    std::string checked;
    const std::vector<std::string> list = WindowList(&checked);
    QTest::keyClick(app->Frame()->PopupByText("&Window"), Qt::Key_Escape);
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[std::size_t(i)],
                  "&" + std::to_string(i + 1) + " " + children[i]->windowTitle().toStdString());
    ASSERT_EQ(Active(), children[2]) << "the view opened last is active";

    // Next from the last is the first, then each in the menu's order.
    for (int i : {0, 1, 2, 0}) {
        PressOnFrame(Qt::Key_F6, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(Active(), children[i]) << "Ctrl+F6 to \"" << list[std::size_t(i)] << "\"";
    }
    // With two, the next window is also the previous one: Ctrl+F6 goes back and forth.
    PressOnFrame(Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    const QList<QMdiSubWindow*> two = Area()->subWindowList();
    ASSERT_EQ(two.size(), 2);
    QMdiSubWindow* from = Active();
    ASSERT_NE(from, nullptr);
    for (int i = 0; i < 3; ++i) {
        PressOnFrame(Qt::Key_F6, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(Active(), i % 2 == 0 ? (from == two[0] ? two[1] : two[0]) : from) << i;
    }
}

TEST_F(ProgramWindows, WithTenChildrenTheWindowMenuNumbersTheFirstNine) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    for (int i = 0; i < 9; ++i)
        Choose(58);
    QApplication::processEvents();
    const QList<QMdiSubWindow*> children = Area()->subWindowList();
    ASSERT_EQ(children.size(), 10);
    const std::vector<std::string> list = WindowList(nullptr);
    QTest::keyClick(app->Frame()->PopupByText("&Window"), Qt::Key_Escape);
    ASSERT_EQ(list.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(list[std::size_t(i)],
                  "&" + std::to_string(i + 1) + " " + children[i]->windowTitle().toStdString());
}

TEST_F(ProgramWindows, AChildTheUserMovedKeepsItsPlaceAndOneWhereTheProgramPutItFollowsTheWorkspace) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    QMdiSubWindow* placed = ChildOf(PlanOf(run));
    ASSERT_NE(placed, nullptr);
    ASSERT_FALSE(placed->isMaximized());
    const std::vector<TView*> before = run->GetViews();
    Choose(58);
    QApplication::processEvents();
    QMdiSubWindow* moved = ChildOf(NewViewOf(run, before));
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved, placed);

    // The user drags the second child by its caption.
    const QRect start = moved->geometry();
    const QPoint grip = OnCaption(moved);
    QTest::mouseMove(moved, grip);
    QTest::mousePress(moved, Qt::LeftButton, {}, grip);
    QTest::mouseMove(moved, grip + QPoint(20, 10));
    QTest::mouseMove(moved, grip + QPoint(40, 30));
    QTest::mouseRelease(moved, Qt::LeftButton, {}, grip + QPoint(40, 30));
    QApplication::processEvents();
    const QRect movedTo = moved->geometry();
    ASSERT_NE(movedTo.topLeft(), start.topLeft()) << "the drag moved it";

    // The user restores the main window and drags its border smaller: the window system hands the frame its
    // new size. The program itself never sizes its main window after start-up; this stands for the user.
    const QSize space = Area()->viewport()->size();
    const QRect put = placed->geometry();
    QWindow* frame = app->Frame()->windowHandle();
    ASSERT_NE(frame, nullptr);
    frame->setWindowStates(Qt::WindowNoState);
    frame->resize(frame->size() - QSize(160, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Area()->viewport()->size() != space; }, 2000));
    QApplication::processEvents();
    const QSize smaller = Area()->viewport()->size();
    EXPECT_EQ(moved->geometry(), movedTo) << "the user's place is kept";
    EXPECT_EQ(placed->geometry().topLeft(), put.topLeft());
    EXPECT_EQ(smaller - placed->geometry().size(), space - put.size())
        << "the program's place keeps its margins to the workspace";
}

TEST_F(ProgramWindows, CascadeAndTileLeaveEveryChildAUsableSizeAndEveryViewPainted) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    FPlanView* plan = PlanOf(run);
    ASSERT_NE(plan, nullptr);
    Choose(60);
    QApplication::processEvents();
    DrawSectionLine(plan, 261); // Parallel Barriers > New: the parallel-barrier view
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    Choose(65); // a dialog, its window sized around it
    QApplication::processEvents();
    const QList<QMdiSubWindow*> children = Area()->subWindowList();
    ASSERT_EQ(children.size(), 4);
    // What each graphical view shows of its drawing as it opened, all of it.
    std::map<QWidget*, long> opened;
    for (QMdiSubWindow* child : children)
        if (dynamic_cast<FQZCADWindow*>(child->widget()))
            opened[child->widget()] = DrawnPixels(child->widget());
    ASSERT_EQ(opened.size(), 3u) << "two plan views and the parallel-barrier view";

    const auto expectUsable = [&](const std::string& arrangement, double least) {
        for (QMdiSubWindow* child : Area()->subWindowList()) {
            SCOPED_TRACE(arrangement + ": " + child->windowTitle().toStdString());
            QWidget* window = child->widget();
            EXPECT_TRUE(child->isVisible() && !child->isMinimized() && !child->isMaximized());
            EXPECT_GE(window->width(), window->minimumSizeHint().width());
            EXPECT_GE(window->height(), window->minimumSizeHint().height());
            if (!dynamic_cast<FQZCADWindow*>(window))
                continue;
            EXPECT_GE(ShareOfWorkspace(window, Area()), least)
                << "its window " << window->width() << " x " << window->height() << " in a workspace of "
                << Area()->viewport()->width() << " x " << Area()->viewport()->height();
            // Its drawing shows without a Full View or a maximise: a smaller window draws it smaller, but
            // never leaves it out.
            QApplication::processEvents();
            EXPECT_GE(DrawnPixels(window), opened[window] / 4)
                << "of the " << opened[window] << " drawn pixels it showed as it opened";
        }
    };
    Choose(24361);
    QApplication::processEvents();
    expectUsable("Cascade", 1.0 / 3);
    // Each one title bar lower than the one before, the active one on top.
    QMdiSubWindow* active = Active();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active, children[3]);
    for (QMdiSubWindow* child : children) {
        if (child != active) {
            EXPECT_LT(child->y(), active->y()) << child->windowTitle().toStdString();
        }
    }

    Choose(24362);
    QApplication::processEvents();
    expectUsable("Tile Vertical", 1.0 / 8);
    Choose(24363);
    QApplication::processEvents();
    expectUsable("Tile Horizontal", 1.0 / 8);
    // Maximised, then cascaded again: no child stays a stub.
    QTest::mouseMove(children[0], OnCaption(children[0]));
    QTest::mouseDClick(children[0], Qt::LeftButton, {}, OnCaption(children[0]));
    QApplication::processEvents();
    ASSERT_TRUE(children[0]->isMaximized());
    Choose(24361);
    QApplication::processEvents();
    expectUsable("Cascade after a maximise", 1.0 / 3);
}

TEST_F(ProgramWindows, ClosingAWindowOfARunActivatesAnotherOfThatRunAndTheNextCommandGoesToIt) {
    FVEPDocument* example = OpenTheStartRuns();
    ASSERT_NE(example, nullptr);
    FVEPDocument* second = OpenSecondRun();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, example);
    ASSERT_EQ(ViewIn(second, Active()), PlanOf(second));

    struct Closing {
        const char* what;
        int opens;
        std::function<void(QMdiSubWindow*)> close;
    };
    const auto closeButton = [](QMdiSubWindow* child) {
        auto* dialog = dynamic_cast<TDialog*>(child->widget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->ControlAs<QPushButton>(IDC_CLOSE), Qt::LeftButton);
    };
    const std::vector<Closing> closings = {
        {"Input > Roadways closed by its Close button", 65, closeButton},
        {"Input > Receivers closed with Escape", 66,
         [](QMdiSubWindow*) {
             QWidget* focus = QApplication::focusWidget();
             ASSERT_NE(focus, nullptr);
             QTest::keyClick(focus, Qt::Key_Escape);
         }},
        {"View > New View > Perspective closed with Ctrl+F4", 58,
         [this](QMdiSubWindow*) { PressOnFrame(Qt::Key_F4, Qt::ControlModifier); }},
    };
    for (const Closing& c : closings) {
        SCOPED_TRACE(c.what);
        const std::vector<TView*> before = second->GetViews();
        Choose(c.opens);
        QApplication::processEvents();
        TView* opened = NewViewOf(second, before);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(ViewIn(second, Active()), opened);
        // The user looks at the other run's plan in between, and comes back.
        QMdiSubWindow* child = Active();
        ClickCaption(ChildOf(PlanOf(example)));
        ASSERT_EQ(app->CurrentRun(), example);
        ClickCaption(child);
        ASSERT_EQ(Active(), child);
        c.close(child);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(second->GetViews().size(), before.size()) << "it closed";
        EXPECT_NE(ViewIn(second, Active()), nullptr)
            << "active: " << (Active() ? Active()->windowTitle().toStdString() : "none");
        EXPECT_EQ(app->CurrentRun(), second);
        // The next command acts on that run: Input > Barriers opens the second run's dialog.
        const std::size_t exampleViews = example->GetViews().size();
        Choose(67);
        QApplication::processEvents();
        EXPECT_EQ(example->GetViews().size(), exampleViews);
        ASSERT_NE(dynamic_cast<FSegContDialog*>(ViewIn(second, Active())), nullptr);
        closeButton(Active());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(second->GetViews().size(), before.size());
        EXPECT_EQ(ViewIn(second, Active()), PlanOf(second));
    }
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}

TEST_F(ProgramWindows, CloseOfARunLeavesNoWindowOfItAndItsReportListIsReused) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    // Its input dialogs, and the input check's report twice.
    Choose(65);
    QApplication::processEvents();
    Choose(67);
    QApplication::processEvents();
    WritePrivateProfileString("Diagnostics", "skipInputCheck", "0", "qar.ini");
    for (int i = 0; i < 2; ++i) {
        Choose(137);
        QApplication::processEvents();
    }
    int lists = 0;
    for (TView* v : run->GetViews())
        lists += dynamic_cast<FListView*>(v) != nullptr;
    EXPECT_LE(lists, 1) << "one report list per run";
    ASSERT_GE(Area()->subWindowList().size(), 2);

    // File > Close.
    ASSERT_EQ(app->Frame()->GetClientWindow()->activeSubWindow() != nullptr, true);
    Choose(24339);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Titles(), std::vector<std::string>{}) << "no window of the closed run is left";
    EXPECT_EQ(app->GetDocManager()->GetCurrentDoc(), nullptr);
}

// Window > Close All closes the runs with their windows, each changed one asking as File > Close asks; a
// Cancel keeps every run and window as it was.
TEST_F(ProgramWindows, CloseAllClosesEveryRunAskingForTheChangedOnes) {
    FVEPDocument* example = OpenTheStartRuns();
    ASSERT_NE(example, nullptr);
    FVEPDocument* second = OpenSecondRun();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, example);
    Choose(66);
    QApplication::processEvents();
    second->SetDirty(true);
    const std::vector<std::string> before = Titles();

    boxes.ClearRecord();
    boxes.Answer(IDCANCEL);
    Choose(24365);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "The run has been changed.\n\nDo you want to save the changes?");
    EXPECT_EQ(app->GetDocManager()->GetDocuments().size(), 2u);
    EXPECT_EQ(Titles(), before) << "Cancel keeps every window";

    // Not saved, and its changes given up.
    boxes.ClearRecord();
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    Choose(24365);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_TRUE(app->GetDocManager()->GetDocuments().empty()) << "no run is left open without a window";
    EXPECT_EQ(app->GetDocManager()->GetCurrentDoc(), nullptr);
    EXPECT_EQ(Titles(), std::vector<std::string>{});
}

// Tile with three children gives three in one line, each a third of the workspace, not two and one.
TEST_F(ProgramWindows, TileWithThreeChildrenGivesEachAThirdInOneLine) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    Choose(60);
    QApplication::processEvents();
    Choose(60);
    QApplication::processEvents();
    ASSERT_EQ(Area()->subWindowList().size(), 3);
    const QSize space = Area()->viewport()->size();
    for (const bool sideBySide : {true, false}) {
        SCOPED_TRACE(sideBySide ? "Tile Vertical" : "Tile Horizontal");
        Choose(sideBySide ? 24362 : 24363);
        QApplication::processEvents();
        std::vector<int> starts;
        for (QMdiSubWindow* child : Area()->subWindowList()) {
            const QRect r = child->geometry();
            const int across = sideBySide ? r.width() : r.height();
            const int along = sideBySide ? r.height() : r.width();
            const int whole = sideBySide ? space.width() : space.height();
            EXPECT_NEAR(across, whole / 3.0, 1.0) << child->windowTitle().toStdString();
            EXPECT_EQ(along, sideBySide ? space.height() : space.width())
                << child->windowTitle().toStdString();
            EXPECT_EQ(sideBySide ? r.top() : r.left(), 0);
            starts.push_back(sideBySide ? r.left() : r.top());
        }
        std::sort(starts.begin(), starts.end());
        EXPECT_EQ(starts.size(), 3u);
        EXPECT_TRUE(std::adjacent_find(starts.begin(), starts.end()) == starts.end()) << "none on another";
    }
}

// The input check's report shows every line whole at the size it opens at: a line wider than the window is
// wrapped inside it, not cut short with "...".
TEST_F(ProgramWindows, TheInputErrorsWindowShowsItsLinesWholeAtItsOpeningSize) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    // Ldn, for which the example has no traffic: the report says at length what to enter.
    WithModal<TDialog>(150, [](TDialog& d) {
        auto* descriptor = d.ControlAs<QComboBox>(IDC_TRAFFIC_ENTRY);
        ASSERT_NE(descriptor, nullptr);
        descriptor->setCurrentIndex(descriptor->findText("Ldn"));
        QTest::mouseClick(d.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    Choose(74);
    QApplication::processEvents();
    FListView* list = nullptr;
    for (TView* v : run->GetViews())
        if (auto* l = dynamic_cast<FListView*>(v))
            list = l;
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    const std::vector<std::string> lines = list->Lines();
    const auto longest = std::max_element(lines.begin(), lines.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    ASSERT_NE(longest, lines.end());
    ASSERT_NE(longest->find("choose another Traffic Entry Type in Setup > General."), std::string::npos);
    const QRect space = list->viewport()->rect();
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        if (text.isEmpty())
            continue;
        SCOPED_TRACE(text.toStdString());
        const QRect shown = list->visualItemRect(list->item(i));
        // Inside the window's width, and tall enough for the text wrapped to that width.
        EXPECT_LE(shown.right(), space.right());
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, shown.width() - 8, 10000), Qt::TextWordWrap, text);
        EXPECT_GE(shown.height(), needed.height()) << "shown " << shown.width() << " x " << shown.height();
        EXPECT_GE(shown.width() * (shown.height() / std::max(1, metrics.height())),
                  metrics.horizontalAdvance(text))
            << "room for the whole text";
    }
}
