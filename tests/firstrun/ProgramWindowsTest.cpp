// The windows of the program as its user meets them: views open at a usable size, the Window menu and the
// MDI keys, Close of a run, the report list of a run. Nothing here sizes, moves or shows a window itself.
#include "FirstRunFixture.h"

#include "NOBJECT/document/FPoetDocManager.h"
#include "UI/views/FListView.h"
#include "platform/gui/TMDIFrame.h"

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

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
        FPlanView* plan = PlanOf(run);
        Area()->setActiveSubWindow(ChildOf(plan));
        const std::vector<TView*> before = run->GetViews();
        Choose(62);
        const QPoint north(plan->width() / 2, plan->height() / 10),
            south(plan->width() / 2, plan->height() * 9 / 10);
        QTest::mouseClick(plan, Qt::LeftButton, {}, north);
        clock.Advance(300);
        QTest::mouseMove(plan, south);
        QTest::mouseClick(plan, Qt::LeftButton, {}, south);
        clock.Advance(300);
        QApplication::processEvents();
        ExpectUsable(NewViewOf(run, before), "View > New View > Skew Section");
    }

    // File > Open of a second run: its plan view.
    const fs::path other = runs / "other";
    fs::create_directories(other);
    for (const char* file : {kRunDataFile, kRunIndexFile})
        fs::copy_file(fs::path(ExampleRunDir()) / file, other / file);
    files.Answer((other / kRunDataFile).string());
    Choose(24332);
    QApplication::processEvents();
    FVEPDocument* second = app->CurrentRun();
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

    const std::vector<TView*> before = run->GetViews();
    Choose(58);
    QApplication::processEvents();
    TView* perspective = NewViewOf(run, before);
    ASSERT_NE(perspective, nullptr);
    ASSERT_NE(ChildOf(perspective), nullptr);
    EXPECT_TRUE(ChildOf(perspective)->isMaximized());
    EXPECT_GE(ShareOfWorkspace(static_cast<QWidget*>(perspective->GetWindow()), Area()), 0.9);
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
