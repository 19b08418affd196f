/*
 * Checks the shell's own behaviour: how it starts and closes, its splash, help, tool bar, menu
 * hints, child windows and dropped files. Nearly every test builds an application on the stack,
 * starts it and gives commands through the frame's router or its actions. The fixture's services
 * record help requests in help.calls and let a test move the splash's time on with clock.Advance.
 * Small views, documents and windows defined between the tests supply just the behaviour that the
 * next test needs.
 */
#include "UI/shell/AboutDialog.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FVEPStatusBar.h"
#include "UI/shell/newproApp.h"

#include "platform/base/ScriptedServices.h"
#include "platform/base/StringTable.h"
#include "platform/docview/TDocManager.h"
#include "platform/docview/TDocTemplate.h"
#include "platform/docview/TDocument.h"
#include "platform/gui/Help.h"
#include "platform/gui/Timers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {
// The static argc and argv outlive the call, as QApplication keeps referring to them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // One application per process, whichever test makes it first.
    static QApplication* app = qApp ? qApp : new QApplication(argc, argv);
    return *app;
}
} // namespace

class ShellTest : public ::testing::Test {
protected:
    // The services below are constructed before this runs, and are destroyed after the application
    // object that each test keeps on its stack.
    void SetUp() override { App(); }
    ScriptedMessageBox boxes;
    ScriptedWaitCursor cursors;
    RecordingHelpService help;
    ManualTimerService clock;
};

TEST_F(ShellTest, StartsAsKolmQarWithMenuHundredAndQuits) {
    newproApp app(false);
    app.Start();
    FQARDecoratedMDIFrame* frame = app.Frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->windowTitle().toStdString(), "KOLM QAR");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->menuBar()->actions().size(), 12);
    EXPECT_EQ(frame->GetClientWindow()->background().color(), QColor(192, 192, 192));
    TCommandActions& actions = frame->Actions();
    // Built: help, about, move tool bar, exit, Cleanup Run. Not built yet: present and disabled.
    for (int id : {24381, 24384, 24385, 24388, 24382, 24383, 24389, 24343, 24310, 53})
        EXPECT_TRUE(actions.Find(id)->isEnabled()) << id;
    // No view template is registered and no run is open here. The run tests, which register
    // templates, can choose some of the same ids, such as 24331 for File > New.
    for (int id : {24331, 24332, 65, 137, 76, 131, 226, 252, 24337, 24340, 24361, 24363})
        EXPECT_FALSE(actions.Find(id)->isEnabled()) << id;
    EXPECT_EQ(actions.Find(24310)->text().toStdString(), "E&xit\tAlt+F4");
    // Accelerator table 100: Alt+Backspace is Undo, and the accepted do-nothing keys reach the application.
    ASSERT_TRUE(actions.Find(24321));
    // Only the first shortcut is compared; an action may carry more.
    EXPECT_EQ(actions.Find(24321)->shortcuts().front(), QKeySequence("Alt+Backspace"));
    EXPECT_EQ(actions.Find(309)->shortcuts().front(), QKeySequence("Ctrl+Alt+S"));
    EXPECT_TRUE(actions.Find(309)->isEnabled());
    // Closing hides the frame but does not destroy it, so it can still be asked whether it is
    // visible.
    frame->close();
    EXPECT_FALSE(frame->isVisible());
}

// The inner block ends the application's life, so the last two checks run after its destructor.
// Pointers left set would dangle for the next application made in this process.
TEST_F(ShellTest, TheProgramWideBarsAreSetWithTheWindowAndClearedWithIt) {
    {
        newproApp app(false);
        app.Start();
        EXPECT_EQ(theControlBar, app.ControlBar());
        EXPECT_EQ(theStatusBar, app.StatusBar());
    }
    EXPECT_EQ(theControlBar, nullptr);
    EXPECT_EQ(theStatusBar, nullptr);
}

TEST_F(ShellTest, ShowCommandSevenStartsMinimised) {
    newproApp app(false);
    // Has to come before Start, which shows the window.
    app.SetShowCommand(SW_SHOWMINNOACTIVE);
    app.Start();
    EXPECT_TRUE(app.Frame()->windowState() & Qt::WindowMinimized);
}

TEST_F(ShellTest, SplashIsCentredOnTopAndClosesAfterFiveSeconds) {
    newproApp app(false);
    app.Start();
    AboutDialog* splash = app.Splash();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(splash->Control(IDOK)->isVisible());
    EXPECT_EQ(splash->GetDlgItemText(AboutDialog::IDC_VERSION), "Version 1.0b, July 1999");
    EXPECT_EQ(splash->GetDlgItemText(AboutDialog::IDC_ACOUSTICS_VERSION), "Acoustics module version 2.4");
    // Uses the whole primary screen and rounds as integers: on a desktop 800 wide, a splash 301
    // wide would have to stand at x = 499 / 2 = 249.
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash->x(), (desktop.width() - splash->width()) / 2);
    EXPECT_EQ(splash->y(), (desktop.height() - splash->height()) / 2);
    // Stopping at 4999 and then adding 1 pins the closing to exactly 5000 milliseconds; a single
    // large step would also pass for a splash that closes too early.
    clock.Advance(4999);
    EXPECT_TRUE(splash->isVisible());
    clock.Advance(1);
    EXPECT_FALSE(splash->isVisible());
    // Closing by the timer ends the dialog with the same result as a cancel. The pointer taken
    // earlier is still good for reading it.
    EXPECT_EQ(splash->result(), IDCANCEL);
}

TEST_F(ShellTest, SplashClosesAtAClickOutsideIt) {
    newproApp app(false);
    app.Start();
    AboutDialog* splash = app.Splash();
    ASSERT_TRUE(splash);
    // The click goes to the viewport, because QMdiArea is a scroll area and its viewport is what
    // receives the mouse. The right button is tried here and the left one in the next test.
    QTest::mouseClick(app.Frame()->GetClientWindow()->viewport(), Qt::RightButton);
    EXPECT_FALSE(splash->isVisible());
    clock.Advance(10000); // no tick after it closed
}

TEST_F(ShellTest, ASplashClosedOtherwiseIgnoresALaterClickAndTick) {
    newproApp app(false);
    app.Start();
    AboutDialog* splash = app.Splash();
    ASSERT_TRUE(splash);
    // Ends the dialog by neither click nor timer, so both ways of closing later meet a splash that
    // is already closed.
    splash->done(IDOK);
    EXPECT_FALSE(splash->isVisible());
    QTest::mouseClick(app.Frame()->GetClientWindow()->viewport(), Qt::LeftButton);
    clock.Advance(10000);
    // By now the application no longer points to a splash, while the local pointer above was still
    // readable straight after done.
    EXPECT_EQ(app.Splash(), nullptr);
}

TEST_F(ShellTest, AboutFromTheHelpMenuIsModalWithOkAndNotSelfClosing) {
    newproApp app(false);
    app.Start();
    // Execute does not return while the modal dialog is open, so the checks are queued first and
    // run inside the dialog's own event loop. The click on OK at their end lets Execute return.
    QTimer::singleShot(0, [&] {
        auto* about = dynamic_cast<AboutDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(about);
        EXPECT_FALSE(about->IsSplash());
        EXPECT_TRUE(about->Control(IDOK)->isVisible());
        EXPECT_FALSE(about->windowFlags() & Qt::WindowStaysOnTopHint);
        // Goes past the 5000 milliseconds at which the splash closes itself, so a dialog still
        // open has no such timer running.
        clock.Advance(6000);
        EXPECT_TRUE(about->isVisible());
        QTest::mouseClick(static_cast<QWidget*>(about->Control(IDOK)), Qt::LeftButton);
    });
    EXPECT_TRUE(app.Frame()->Router().Execute(24389));
}

TEST_F(ShellTest, HelpCommandsAndF1) {
    newproApp app(false);
    app.Start();
    TCommandRouter& router = app.Frame()->Router();
    // 24384 asks for a topic in qar.hlp and passes its own id as the topic number, while 24388
    // opens the contents of kolm.hlp.
    router.Execute(24384);
    router.Execute(24388);
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[0].file, "qar.hlp");
    EXPECT_EQ(help.calls[0].command, HELP_CONTEXT);
    EXPECT_EQ(help.calls[0].data, 24384u);
    EXPECT_EQ(help.calls[1].file, "kolm.hlp");
    EXPECT_EQ(help.calls[1].command, HELP_CONTENTS);
    // F1 alone opens the contents.
    QTest::keyPress(app.Frame(), Qt::Key_F1);
    // Without the release F1 would still count as held, and a held F1 turns menu commands into
    // help requests.
    QTest::keyRelease(app.Frame(), Qt::Key_F1);
    ASSERT_EQ(help.calls.size(), 3u);
    EXPECT_EQ(help.calls[2].command, HELP_CONTENTS);
}

namespace {
// The window of a view that can undo.
class UndoingWindow : public QWidget, public TCommandTarget {
public:
    UndoingWindow() {
        // Having a handler for 24321 in the active child's window is what enables Undo in the test
        // below.
        SetCommand(24321, [this] { ++undone; });
    }
    int undone = 0;
};
} // namespace

TEST_F(ShellTest, AMenuCommandChosenWhileF1IsHeldShowsItsTopicInstead) {
    newproApp app(false);
    app.Start();
    auto* window = new UndoingWindow;
    auto* child = new newproMDIChild(*app.Frame()->GetClientWindow(), "Plan View", window, false);
    child->show();
    // The child must be active before UpdateAll, or Undo would stay disabled, its trigger would be
    // ignored and the test would prove nothing about F1.
    app.Frame()->GetClientWindow()->setActiveSubWindow(child);
    TCommandActions& actions = app.Frame()->Actions();
    actions.UpdateAll();
    ASSERT_TRUE(actions.Find(24321)->isEnabled());
    QTest::keyPress(app.Frame(), Qt::Key_F1);
    // Drops whatever the key press itself asked for, so that the two menu choices account for all
    // the calls counted next.
    help.calls.clear();
    actions.Find(24321)->trigger(); // Edit > Undo with F1 held
    actions.Find(24343)->trigger(); // View > Move Tool Bar
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[0].file, "qar.hlp");
    EXPECT_EQ(help.calls[0].command, HELP_CONTEXT);
    EXPECT_EQ(help.calls[0].data, 24321u);
    EXPECT_EQ(help.calls[1].data, 24343u);
    // Both commands showed their topic and did nothing else: no undo happened and the tool bar
    // kept its first position.
    EXPECT_EQ(window->undone, 0);
    EXPECT_EQ(app.ToolBarPosition(), 0);
    QTest::keyRelease(app.Frame(), Qt::Key_F1);
    actions.Find(24321)->trigger();
    EXPECT_EQ(window->undone, 1);
    // With F1 released the same action does its work again and adds no help request, so the count
    // stays at 2.
    EXPECT_EQ(help.calls.size(), 2u);
}

TEST_F(ShellTest, HelpFilesAreToldToQuitOnlyWhenTheyWereUsed) {
    // The commands are given first; quit then lists the help files that must receive HELP_QUIT
    // when the window closes, in that order.
    struct Case {
        std::vector<int> commands;
        std::vector<std::string> quit;
    };
    // The last case uses 24384 and 24388, which open qar.hlp and kolm.hlp, so two quit calls are
    // expected. The first case gives no command and expects none.
    for (const Case& c : {Case{{}, {}}, Case{{24388}, {"kolm.hlp"}}, Case{{24381}, {"qar.hlp"}},
                          Case{{24384, 24388}, {"qar.hlp", "kolm.hlp"}}}) {
        // A new application for each case, so that help files used in one do not count in the
        // next.
        newproApp app(false);
        app.Start();
        for (int id : c.commands)
            app.Frame()->Actions().Find(id)->trigger();
        // Forgets the requests that opened the help files, leaving only what closing the window
        // causes.
        help.calls.clear();
        app.Frame()->close();
        std::vector<std::string> quit;
        for (const auto& call : help.calls)
            if (call.command == HELP_QUIT)
                quit.push_back(call.file);
        EXPECT_EQ(quit, c.quit) << c.commands.size() << " help commands";
    }
}

TEST_F(ShellTest, MoveToolBarCyclesTopLeftRight) {
    newproApp app(false);
    app.Start();
    QToolBar* bar = app.ControlBar()->Bar();
    QAction* move = app.Frame()->Actions().Find(24343);
    EXPECT_EQ(app.Frame()->toolBarArea(bar), Qt::TopToolBarArea);
    move->trigger();
    EXPECT_EQ(app.Frame()->toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    move->trigger();
    EXPECT_EQ(app.Frame()->toolBarArea(bar), Qt::RightToolBarArea);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    // The third move wraps round from the right to the top and has to turn the bar horizontal
    // again.
    move->trigger();
    EXPECT_EQ(app.Frame()->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
}

TEST_F(ShellTest, DroppedFilesGoToTheOpenerInOrder) {
    newproApp app(false);
    std::vector<std::string> opened;
    // This opener receives the paths in place of the usual opening through templates, so they need
    // not name real files.
    app.SetFileOpener([&](const std::string& p) { opened.push_back(p); });
    app.Start();
    app.FilesDropped({"/runs/a", "/runs/b", "/runs/c"});
    EXPECT_EQ(opened, (std::vector<std::string>{"/runs/a", "/runs/b", "/runs/c"}));
    auto* child = new newproMDIChild(*app.Frame()->GetClientWindow(), "Plan View", new QWidget, false);
    child->show();
    // 24363 is disabled in an empty main window, as the first test checks; one child window is
    // enough to enable it.
    EXPECT_TRUE(app.Frame()->Router().QueryEnable(24363).enabled);
}

TEST_F(ShellTest, MenuHintsShowInTheStatusBar) {
    newproApp app(false);
    app.Start();
    FQARDecoratedMDIFrame* frame = app.Frame();
    // Emitting the signal by hand runs the hint code without a menu popping up. An opening menu
    // shows the hint of its first item: 76 for Tables and 24321 for Edit.
    emit frame->PopupByText("&Tables")->aboutToShow();
    EXPECT_EQ(frame->HintId(), 76);
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "Display Sound Level Roadway Input Table");
    emit frame->PopupByText("&Edit")->aboutToShow();
    EXPECT_EQ(frame->HintId(), 24321);
    EXPECT_EQ(frame->HintText(), "Reverses the last operation");
    emit frame->PopupByText("&Edit")->aboutToHide();
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "");
    ASSERT_TRUE(app.StatusBar());
    EXPECT_EQ(app.StatusBar()->LabelText(), "Objects Shown:");
    // Tool-bar buttons carry their hints too.
    QAction* roadway = nullptr;
    // Buttons are recognised by the command id kept in the action's data.
    for (QAction* a : app.ControlBar()->Bar()->actions())
        if (a->data().toInt() == 181)
            roadway = a;
    ASSERT_TRUE(roadway);
    EXPECT_EQ(roadway->statusTip().toStdString(), "Create a new Roadway using the Mouse or Digitizer");
}

namespace {
// A view whose window is a widget, with the two properties the application reads.
class WidgetView : public TView {
public:
    WidgetView(TDocument& doc, int shrink, int icon) : TView(doc), shrink(shrink), icon(icon) {}
    const char* GetViewName() override { return "Plan View"; }
    void* GetWindow() override { return &window; }
    int PropertyCount() override { return TView::PropertyCount() + 2; }
    // The indexes 3 and 4 must differ from those the base class answers for its own properties,
    // since GetProperty takes them before the base sees them.
    int FindProperty(const char* name) override {
        if (std::string(name) == "Shrink To View")
            return 3;
        if (std::string(name) == "Icon ID")
            return 4;
        return TView::FindProperty(name);
    }
    // For these two properties dest must point to an int; textlen is ignored and the size written
    // is returned. A view made with 1 and 1006 gives 1 for index 3 and 1006 for index 4.
    int GetProperty(int index, void* dest, int textlen) override {
        if (index == 3 || index == 4) {
            *static_cast<int*>(dest) = index == 3 ? shrink : icon;
            return sizeof(int);
        }
        return TView::GetProperty(index, dest, textlen);
    }
    // A member, not a heap object, so no Qt parent may be left to delete it.
    QWidget window;
    int shrink, icon;
};
} // namespace

TEST_F(ShellTest, ANewViewGetsAnMdiChildAroundItsWindow) {
    newproApp app(false);
    app.Start();
    TDocManager manager(dmMDI);
    TDocument doc(manager);
    auto* view = new WidgetView(doc, 1, 1006);
    view->window.resize(320, 240);
    // The view goes straight to the application's handler; its document belongs to a separate
    // local manager, so no template or command takes part.
    newproMDIChild* child = app.EvNewView(*view);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetClientWindow(), &view->window);
    EXPECT_EQ(child->property("iconId").toInt(), 1006);
    EXPECT_EQ(app.Frame()->GetClientWindow()->subWindowList().size(), 1);
    EXPECT_GE(child->width(), 320); // shrunk to the view: the frame is sized around it
    // A child deletes the widget it holds, and this one is a member of the view. It has to be
    // taken out before the child is deleted.
    child->setWidget(nullptr);      // the view owns its window here
    delete child;
    delete view;
}

TEST_F(ShellTest, RunReturnsWhenTheMainWindowCloses) {
    newproApp app(false);
    // Run blocks until the window closes, so the exit is queued before it is called. Start is not
    // called here, so the frame is looked up only when the timer fires inside Run.
    QTimer::singleShot(50, [&] { app.Frame()->Router().Execute(24310); }); // File > Exit
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(app.Frame()->isVisible());
}

namespace {
// Refuses to close until agree is set, as a user would by choosing Cancel, and counts how often it
// was asked.
class AskingDoc : public TDocument {
public:
    using TDocument::TDocument;
    bool CanClose() override {
        ++asked;
        return agree;
    }
    int asked = 0;
    bool agree = false;
};
// Puts a manager of the test's own behind GetDocManager, so that the test can add documents which
// the application's commands will find. The manager is constructed after the base class and
// destroyed before it. The const_cast is needed because the accessor is const but returns a
// pointer to a non-const manager.
class ManagedApp : public newproApp {
public:
    ManagedApp() : newproApp(false) {}
    TDocManager* GetDocManager() const override { return const_cast<TDocManager*>(&manager); }
    TDocManager manager{dmMDI};
};
} // namespace

TEST_F(ShellTest, CloseAllAsksEveryRunFirst) {
    ManagedApp app;
    app.Start();
    // Constructing the document on the manager is enough for Close All to ask it.
    auto* doc = new AskingDoc(app.manager);
    auto* child = new newproMDIChild(*app.Frame()->GetClientWindow(), "", new QWidget, false);
    child->show();
    app.Frame()->Router().Execute(24365);
    EXPECT_EQ(doc->asked, 1);
    EXPECT_EQ(app.Frame()->GetClientWindow()->subWindowList().size(), 1); // Cancel keeps every child
    doc->agree = true;
    // With the document now agreeing, the same command goes through and removes the child window
    // that the refusal had kept.
    app.Frame()->Router().Execute(24365);
    EXPECT_TRUE(app.Frame()->GetClientWindow()->subWindowList().isEmpty());
    EXPECT_FALSE(app.Frame()->windowIcon().isNull());
}

namespace {
class DropDoc : public TDocument {
public:
    using TDocument::TDocument;
};
// A view whose window the MDI child owns.
class DropView : public TView {
public:
    explicit DropView(DropDoc& doc) : TView(doc), window(new QWidget) {}
    const char* GetViewName() override { return "Plan View"; }
    void* GetWindow() override { return window; }
    QWidget* window;
};
} // namespace

TEST_F(ShellTest, DroppedFilesOpenAsDocumentsOfTheTemplateThatAcceptsThem) {
    newproApp app(false);
    app.Start();
    ASSERT_TRUE(app.GetDocManager());
    EXPECT_FALSE(app.HasCurrentRun());
    app.GetDocManager()->AddTemplate(
        std::make_unique<TDocTemplateT<DropDoc, DropView>>("Plan View", "*.run;objects.dat", "", "RUN", 0));
    // The filter holds two patterns and ignores case: site.run fits the first, OBJECTS.DAT fits
    // the second and notes.txt fits neither. Three paths therefore give two documents, in the
    // order they were dropped.
    app.FilesDropped({"/runs/site.run", "/runs/notes.txt", "/runs/other/OBJECTS.DAT"});
    const auto& docs = app.GetDocManager()->GetDocuments();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0]->GetDocPath(), "/runs/site.run");
    EXPECT_EQ(docs[1]->GetDocPath(), "/runs/other/OBJECTS.DAT");
    EXPECT_EQ(app.Frame()->GetClientWindow()->subWindowList().size(), 2); // each with its view's child
}

namespace {
// Hovers every item of a menu and its sub-menus, and opens each sub-menu, as the pointer would; the path of
// every entry whose hint stays empty goes into missing.
void WalkHints(FQARDecoratedMDIFrame* frame, QMenu* menu, const std::string& path, std::string& missing,
               int& walked) {
    emit menu->aboutToShow();
    if (frame->statusBar()->currentMessage().isEmpty())
        missing += "\n  " + path + " (its popup)";
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const std::string item = path + " > " + a->text().toStdString();
        if (a->menu()) {
            // A sub-menu reports its own popup hint in the nested call and is not counted as an
            // item here.
            WalkHints(frame, a->menu(), item, missing, walked);
            continue;
        }
        ++walked;
        emit menu->hovered(a);
        // Checks both the text the frame holds and the message on display, as either could be
        // empty without the other.
        if (frame->HintText().empty() || frame->statusBar()->currentMessage().isEmpty())
            missing += "\n  " + item + " (" + std::to_string(a->data().toInt()) + ")";
    }
    // Hiding the menu clears the message, so an old hint cannot pass for that of the next menu.
    emit menu->aboutToHide();
}
} // namespace

TEST_F(ShellTest, EveryMenuItemAndToolBarButtonHasAHint) {
    newproApp app(false);
    app.Start();
    FQARDecoratedMDIFrame* frame = app.Frame();
    std::string missing;
    int walked = 0;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu())
            WalkHints(frame, top->menu(), top->text().toStdString(), missing, walked);
    // Guards the test itself: a walk that found no items would leave missing empty and pass.
    EXPECT_GE(walked, 169) << "every item of menu 100";
    int buttons = 0;
    for (QAction* a : app.ControlBar()->Bar()->actions()) {
        if (a->isSeparator())
            continue;
        ++buttons;
        if (a->statusTip().isEmpty())
            missing += "\n  tool-bar button " + a->text().toStdString();
    }
    EXPECT_EQ(buttons, 23);
    EXPECT_TRUE(missing.empty()) << "without a hint:" << missing;
    // Those that the command tables give.
    const std::pair<int, const char*> given[] = {
        {51, "Import a DXF File"},
        {52, "Import Borelux 2.0 File"},
        {74, "Perform Resonableness Checks on Current Inputs"},
        {187, "Calculate Line of Sight... Test"},
        {218, "Find the Path of Segments between Two DXF Segments"},
        {219, "Convert Selected DXF Segments in Current View to a Barrier"},
        {220, "Convert Selected DXF Point in Current View to a Receiver"},
        {221, "Convert Selected DXF Segments in Current View to a Roadway"},
        {222, "Convert Selected DXF Segments in Current View to a Building Row"},
        {223, "Convert Selected DXF Segments in Current View to a Terrain Line"},
        {224, "Convert Selected DXF Segments in Current View to a Ground Zone"},
        {225, "Convert Selected DXF Segments in Current View to a Tree Zone"},
        {238, "Pan the Current View Down."},
        {239, "Pan the Current View to the Right."},
        {240, "Pan the Current View Up."},
        {241, "Pan the Current View to the Left."},
    };
    for (const auto& [id, text] : given) {
        // The command id is also the number of its string, so the hint of command 51 is string 51.
        const std::string* hint = ApplicationModule()->Find(static_cast<unsigned>(id));
        ASSERT_NE(hint, nullptr) << id;
        EXPECT_EQ(*hint, text) << id;
    }
    // File > Import shows the hint of its first item.
    QMenu* import = nullptr;
    // The text is compared with its mnemonic ampersand, and an action without a sub-menu is passed
    // over.
    for (QAction* a : frame->PopupByText("&File")->actions())
        if (a->menu() && a->text() == "&Import")
            import = a->menu();
    ASSERT_NE(import, nullptr);
    emit import->aboutToShow();
    // This is the text of 52 in the list above, so the order of the menu decides which hint shows,
    // not the order of the ids.
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "Import Borelux 2.0 File");
}
