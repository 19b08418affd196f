/*
 * Checks how a command id travels along a chain of targets to its handler, how the same chain
 * decides whether the command is enabled, and how the menu, accelerator and toolbar texts become
 * entries and then Qt actions of a frame. The router tests use plain targets that write to one
 * shared log, so the order of answers can be compared as a single vector. The frame tests build a
 * client, pass it to the frame and load the menu or toolbar from the parsed tables, so parser,
 * enablers and widgets are tried together. They need the QApplication first, which their fixture
 * provides; the router and table tests run without it.
 */
#include "platform/gui/Commands.h"
#include "platform/base/StringTable.h"
#include "platform/gui/ResourceTables.h"
#include "platform/gui/TMDIFrame.h"

#include "GuiTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>

namespace {
// A target that writes "name:id" to the log when it runs a command, which shows who answered and
// in what order. The log is held by plain pointer and must outlive the target.
struct Target : TCommandTarget {
    std::vector<std::string>* log;
    std::string name;
    Target(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Handle(int id) {
        // The handler captures this, so a target must stay at its address once Handle was called;
        // a copy would still log through the old object. The id is captured by value because the
        // parameter is gone by the time the command runs.
        SetCommand(id, [this, id] { log->push_back(name + ":" + std::to_string(id)); });
    }
};
} // namespace

TEST(CommandRouter, FirstTargetOfTheChainThatHandlesWins) {
    std::vector<std::string> log;
    Target view(&log, "view"), child(&log, "child"), client(&log, "client"), frame(&log, "frame"),
        app(&log, "app");
    // Id 10 has three handlers and must stop at the view. Id 20 has one at the very end of the
    // chain, so the search must pass the four targets that lack it.
    view.Handle(10);
    child.Handle(10);
    app.Handle(10);
    app.Handle(20);
    frame.Handle(30);
    // The chain is given as a function that builds the list, nearest target first. It refers to
    // the local targets, so they must outlive the router.
    TCommandRouter router([&] { return std::vector<TCommandTarget*>{&view, &child, &client, &frame, &app}; });
    EXPECT_TRUE(router.Execute(10));
    EXPECT_TRUE(router.Execute(20));
    EXPECT_TRUE(router.Execute(30));
    // Nobody handles 40: Execute returns false and logs nothing, so four calls leave three
    // entries.
    EXPECT_FALSE(router.Execute(40));
    EXPECT_EQ(log, (std::vector<std::string>{"view:10", "app:20", "frame:30"}));
}

TEST(CommandRouter, EnablersDecideAndAHandlerWithoutEnablerIsEnabled) {
    std::vector<std::string> log;
    Target view(&log, "view"), client(&log, "client"), app(&log, "app");
    bool runOpen = false;
    app.Handle(65);
    // The enabler reads runOpen by reference, so the same query answers differently once the flag
    // changes, with nothing registered again.
    app.SetEnabler(65, [&](TCommandEnabler& ce) { ce.Enable(runOpen); });
    app.Handle(24381);            // no enabler: enabled
    client.DisableCommand(24340); // the client greys print preview ...
    TCommandRouter router([&] { return std::vector<TCommandTarget*>{&view, &client, &app}; });
    EXPECT_FALSE(router.QueryEnable(65).enabled);
    runOpen = true;
    EXPECT_TRUE(router.QueryEnable(65).enabled);
    EXPECT_TRUE(router.QueryEnable(24381).enabled);
    EXPECT_FALSE(router.QueryEnable(24340).enabled);
    // The view comes before the client in the chain, so its enabler decides although the client's
    // refusal is still registered.
    view.SetEnabler(24340, [](TCommandEnabler& ce) { ce.Enable(true); }); // ... and a view enables it again
    EXPECT_TRUE(router.QueryEnable(24340).enabled);
    EXPECT_FALSE(router.QueryEnable(999).enabled); // nobody handles it
}

TEST(CommandRouter, PreProcessSwallowsACommand) {
    std::vector<std::string> log;
    Target app(&log, "app");
    app.Handle(24321);
    TCommandRouter router([&] { return std::vector<TCommandTarget*>{&app}; });
    std::vector<int> helped;
    // A hook that returns true uses the command up: Execute still reports true, but the app's
    // handler does not run. The ids are collected to show that the hook was called exactly once.
    router.SetPreProcess([&](int id) {
        helped.push_back(id);
        return true;
    });
    EXPECT_TRUE(router.Execute(24321));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(helped, std::vector<int>{24321});
}

TEST(ResourceTables, MenuHundredHasItsPopupsAndItems) {
    const std::vector<TMenuEntry> menu = ParseMenuTable(MenuResource(100));
    std::vector<std::string> titles;
    for (const auto& e : menu)
        titles.push_back(e.text);
    // Titles keep their ampersands after parsing, wherever the letter stands: "Co&ntours" marks
    // its third letter.
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&View", "&Setup", "&Input", "&Calculate",
                                                "&Barrier Analysis", "&Parallel Barriers", "Co&ntours",
                                                "&Tables", "&Window", "&Help"}));
    // A popup has no command of its own here, so one is looked up among its items: index 1 is Edit
    // and gives 24321, index 9 is Tables and gives 76.
    EXPECT_EQ(FirstCommandOf(menu[1]), 24321);
    EXPECT_EQ(FirstCommandOf(menu[9]), 76);
    // Exit is taken as the last child of File, so an item appended after it in the table breaks
    // this check. Its text holds a real tab character between the label and the shortcut.
    const TMenuEntry& exit = menu[0].children.back();
    EXPECT_EQ(exit.id, 24310);
    EXPECT_EQ(exit.text, "E&xit\tAlt+F4");
    EXPECT_TRUE(menu[0].children[9].grayed); // Print Preview
}

TEST(ResourceTables, AcceleratorsAndToolBar) {
    const auto acc = ParseAcceleratorTable(AcceleratorResource(100));
    // The size is asserted before the vector is indexed; with a shorter table the next lines would
    // read past its end.
    ASSERT_EQ(acc.size(), 9u);
    EXPECT_EQ(acc[4].keys, "Alt+Backspace");
    EXPECT_EQ(acc[4].id, 24321);
    const auto tools = ParseToolBarTable(ToolBarResource());
    ASSERT_EQ(tools.size(), 30u);
    // A group entry sits in the same list as the buttons and counts in the 30, but carries a
    // letter instead of being a button itself.
    EXPECT_EQ(tools[10].kind, TToolEntry::Group);
    EXPECT_EQ(tools[10].group, 'A');
    EXPECT_EQ(tools.back().id, 262);
}

TEST(ResourceTables, MalformedTablesNameTheLine) {
    try {
        ParseMenuTable("POPUP\t&File\n\tITEM\tx\tNew\n");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos);
    }
    // An item two levels deep with no popup above it has no parent to be added to.
    EXPECT_THROW(ParseMenuTable("\t\tITEM\t1\tDeep\n"), std::runtime_error);
    // A key without a command id is refused too, rather than becoming an accelerator that leads
    // nowhere.
    EXPECT_THROW(ParseAcceleratorTable("F3\n"), std::runtime_error);
}

// Qt needs its application object before the first widget is built. GuiTestApp creates it once and
// returns the same one later, so each test may ask for it.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { GuiTestApp(); }
};

TEST_F(FrameTest, MenuFromTableFollowsTheEnablers) {
    // Declared before the frame that gets its address, so it is destroyed after the frame.
    TCommandTarget app;
    bool runOpen = false;
    app.SetCommand(24381, [] {});
    app.SetCommand(65, [] {});
    app.SetEnabler(65, [&](TCommandEnabler& ce) { ce.Enable(runOpen); });
    auto* client = new TMDIClient;
    TDecoratedMDIFrame frame("KOLM QAR", client, &app);
    frame.AssignMenu(ParseMenuTable(MenuResource(100)));
    EXPECT_EQ(frame.menuBar()->actions().size(), 12);
    TCommandActions& actions = frame.Actions();
    // 24381 has a handler and no enabler, so its action is on. 65 has a handler as well, but its
    // enabler reads runOpen, which is still false.
    ASSERT_TRUE(actions.Find(24381));
    EXPECT_TRUE(actions.Find(24381)->isEnabled());
    EXPECT_FALSE(actions.Find(65)->isEnabled());
    EXPECT_FALSE(actions.Find(137)->isEnabled());  // no handler anywhere yet
    EXPECT_TRUE(actions.Find(24310)->isEnabled()); // Exit: the frame's own
    runOpen = true;
    emit frame.PopupByText("&Input")->aboutToShow(); // opening the menu re-runs the enablers
    EXPECT_TRUE(actions.Find(65)->isEnabled());
    EXPECT_EQ(frame.HintId(), 77); // the popup's first item
}

TEST_F(FrameTest, AGreyedItemUnderThePointerShowsItsHintOrTheReasonItsEnablerGives) {
    TCommandTarget app;
    // While this is empty the enabler gives no hint and the text from the string table is shown; a
    // value takes the table's place.
    std::optional<std::string> reason;
    app.SetCommand(65, [] {});
    app.SetEnabler(65, [&](TCommandEnabler& ce) {
        ce.Enable(false);
        if (reason)
            ce.SetHint(*reason);
    });
    auto* client = new TMDIClient;
    TDecoratedMDIFrame frame("KOLM QAR", client, &app);
    frame.AssignMenu(ParseMenuTable(MenuResource(100)));
    QMenu* input = frame.PopupByText("&Input");
    ASSERT_NE(input, nullptr);
    QAction* item = frame.Actions().Find(65);
    ASSERT_NE(item, nullptr);
    // Opens the popup, moves the pointer over the item and returns what the status bar shows. The
    // message must be read before hide, because closing the menu resets the hint.
    const auto pointAt = [&] {
        input->popup(QPoint(0, 0)); // as a click on the menu bar opens it
        // Lets the popup finish showing before the item's rectangle is asked for.
        QApplication::processEvents();
        const QPointF at = input->actionGeometry(item).center();
        QMouseEvent move(QEvent::MouseMove, at, input->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(input, &move);
        const std::string shown = frame.statusBar()->currentMessage().toStdString();
        input->hide();
        return shown;
    };
    // The expected text comes from the table itself, so rewording the hint there does not break
    // the test.
    const std::string* tableHint = ApplicationModule()->Find(65);
    ASSERT_NE(tableHint, nullptr);
    EXPECT_EQ(pointAt(), *tableHint);
    EXPECT_FALSE(item->isEnabled());
    // The next opening runs the enabler again, so setting the reason is enough; the menu is not
    // rebuilt.
    reason = "Open a run first.";
    EXPECT_EQ(pointAt(), "Open a run first.");
    EXPECT_EQ(frame.HintId(), 0) << "the menu closed";
}

TEST_F(FrameTest, ToolBarButtonsAreRoutedAndGroupsExclusive) {
    TCommandTarget app;
    std::vector<int> given;
    for (int id : {181, 180, 215})
        app.SetCommand(id, [&given, id] { given.push_back(id); });
    auto* client = new TMDIClient;
    TDecoratedMDIFrame frame("KOLM QAR", client, &app);
    QToolBar* bar = frame.BuildToolBar(ParseToolBarTable(ToolBarResource()));
    frame.InsertToolBar(bar, TDecoratedMDIFrame::Left);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    // Searches the bar's own actions by the id stored in their data. The result is null for an id
    // without a button, and the checks below use it without testing.
    auto find = [&](int id) {
        for (QAction* a : bar->actions())
            if (a->data().toInt() == id)
                return a;
        // The cast gives both returns the same type, which a lambda with a deduced return type
        // requires.
        return static_cast<QAction*>(nullptr);
    };
    find(181)->trigger();
    find(180)->trigger();
    find(215)->trigger();
    EXPECT_EQ(given, (std::vector<int>{181, 180, 215}));
    EXPECT_TRUE(find(181)->isEnabled());    // handled: enabled
    EXPECT_FALSE(find(24331)->isEnabled()); // no handler anywhere: greyed like its menu item
    ASSERT_TRUE(ApplicationModule()->Find(24331));
    EXPECT_EQ(find(24331)->statusTip().toStdString(), *ApplicationModule()->Find(24331)); // its hint
    // 181 was triggered first and lost its check to 180, so these two exclude each other; 215 came
    // last and left 180 checked, so it belongs elsewhere.
    EXPECT_FALSE(find(181)->isChecked());
    EXPECT_TRUE(find(180)->isChecked());
    EXPECT_TRUE(find(215)->isChecked());
}

TEST_F(FrameTest, WindowCommandsFollowTheChildrenAndCloseAllAsksFirst) {
    struct Client : TMDIClient {
        // Plays the part of the user's answer: while it is false the children refuse to close.
        bool agree = false;
        bool CanCloseChildren() override { return agree; }
    };
    auto* client = new Client;
    TDecoratedMDIFrame frame("KOLM QAR", client, nullptr);
    frame.show();
    EXPECT_FALSE(frame.Router().QueryEnable(24363).enabled);
    auto* child = new TMDIChild(*client, "Plan View", new QWidget);
    child->show();
    EXPECT_TRUE(frame.Router().QueryEnable(24363).enabled);
    // The client is asked before anything is closed, so a refusal leaves the one child in place.
    EXPECT_FALSE(client->CloseChildren());
    EXPECT_EQ(client->subWindowList().size(), 1);
    client->agree = true;
    // The same closing now goes through the router as a command, and with agree set it empties the
    // client.
    frame.Router().Execute(24365);
    EXPECT_TRUE(client->subWindowList().isEmpty());
}

TEST_F(FrameTest, FilesDroppedOnTheClientReachTheFrameInOrder) {
    auto* client = new TMDIClient;
    TDecoratedMDIFrame frame("KOLM QAR", client, nullptr);
    std::vector<std::string> got;
    frame.SetDropHandler([&](const std::vector<std::string>& paths) { got = paths; });
    frame.show();
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile("/runs/a"), QUrl::fromLocalFile("/runs/b"), QUrl("http://example.invalid/x")});
    // Qt delivers a drop only to a widget that accepted the drag on entering, so acceptance is
    // checked first. The events go to the viewport, which is where a scroll area such as the MDI
    // client receives them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Both events just point to data, which therefore has to live until the drop has been handled.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client->viewport(), &drop);
    EXPECT_EQ(got, (std::vector<std::string>{"/runs/a", "/runs/b"})); // only local files
}
