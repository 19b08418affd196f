/*
 * Implements the program's main window: the MDI client with its print and close commands, the
 * child windows, the frame with its menu, and the tool bar. Print commands reach the client
 * through the command table filled in its constructor, take the active child and raise the
 * application's printing flag while they work. Closing runs in two passes, first asking every
 * document and only then closing them. The tool bar finds its buttons by the command number stored
 * in each action, and the pressed state lives in those actions alone.
 */
#include "UI/shell/FQARDecoratedMDIFrame.h"

#include "NOBJECT/document/FVEPDocument.h"

#include "UI/shell/APXPrintOut.h"
#include "UI/shell/FShellIcons.h"
#include "UI/shell/PreviewWindow.h"
#include "UI/shell/newproApp.h"
#include "platform/docview/TDocManager.h"
#include "platform/docview/TDocument.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>

#include <vector>

FVEPControlBar* theControlBar = nullptr;

newproMDIClient::newproMDIClient(newproApp* a) : app(a) {
    setBackground(QColor(192, 192, 192));
    // Without an application no command is registered, so the handlers below can use app without
    // testing it.
    if (!app)
        return;
    // Print and Print Setup share this rule: a child window must be active and the printer set up.
    const auto printable = [this](TCommandEnabler& ce) {
        if (!activeSubWindow()) {
            ce.Enable(false);
            return;
        }
        ce.Enable(app->GetPrinter().SetupOk());
    };
    SetCommand(24337, [this] { CmPrint(); });
    SetEnabler(24337, printable);
    SetCommand(24338, [this] { CmPrintSetup(); });
    SetEnabler(24338, printable);
    // Graphical views enable Print Preview themselves.
    SetCommand(24340, [this] { CmPrintPreview(); });
    DisableCommand(24340);
}

bool newproMDIClient::CanCloseChildren() {
    const TDocManager* manager = app ? app->GetDocManager() : nullptr;
    if (!manager)
        return true;
    // The first refusal ends the questions, and as nothing has been closed yet, all runs stay
    // open.
    for (TDocument* doc : manager->GetDocuments())
        if (!doc->CanClose())
            return false;
    return true;
}

bool newproMDIClient::CloseChildren() {
    if (!CanCloseChildren())
        return false;
    if (TDocManager* manager = app ? app->GetDocManager() : nullptr) {
        // A copy: closing a run takes it out of the manager's list.
        const std::vector<TDocument*> runs = manager->GetDocuments();
        // Closing one run may remove others, so each pointer is looked up in the manager before it
        // is used. Documents with a parent are skipped, and a run whose Close fails is not
        // deleted.
        for (TDocument* doc : runs)
            if (manager->HasDocument(doc) && !doc->GetParentDoc() && doc->Close())
                manager->DeleteDocument(doc);
    }
    closeAllSubWindows();
    // A child window may refuse to close and stays in the list; the result is then false.
    return subWindowList().isEmpty();
}

void newproMDIClient::CmPrint() {
    auto* child = dynamic_cast<TMDIChild*>(activeSubWindow());
    if (!child)
        return;
    TPrinter& printer = app->GetPrinter();
    const auto* view = dynamic_cast<IPrintableView*>(child->GetClientWindow());
    // The view's type name serves both as the print-out's title and in the proposed PDF name; a
    // client that is not printable falls back to this window's title.
    const std::string title = view ? view->GetViewTypeName() : GetTitle();
    if (const FVEPDocument* run = app->CurrentRun())
        printer.ProposeOutputFile(RunFileName(*run, title, "pdf"));
    APXPrintOut printout(printer, title, child, true);
    app->printing = 1;
    printer.Print(child->GetClientWindow(), printout, true);
    app->printing = 0;
}

void newproMDIClient::CmPrintSetup() {
    app->GetPrinter().Setup(this);
}

void newproMDIClient::CmPrintPreview() {
    auto* child = dynamic_cast<TMDIChild*>(activeSubWindow());
    TPrinter& printer = app->GetPrinter();
    app->printing = 1;
    {
        // The inner block destroys the preview before the printing flag drops, so its clean-up
        // still runs with the flag at 1.
        PreviewWindow preview(parentWidget(), printer, child, "Print Preview");
        preview.exec();
    }
    app->printing = 0;
}

newproMDIChild::newproMDIChild(TMDIClient& client, const std::string& title, QWidget* clientWindow,
                               bool shrinkToClient)
    : TMDIChild(client, title, clientWindow, shrinkToClient), ownTitle(!title.empty()) {
    setWindowIcon(ShellIcon(1008));
    // A child created without a title takes its client's present one and, through the event
    // filter, follows later changes. A child given a title never installs the filter and keeps its
    // own.
    if (!ownTitle && clientWindow) {
        setWindowTitle(clientWindow->windowTitle());
        clientWindow->installEventFilter(this);
    }
}

bool newproMDIChild::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on to the base class in either case, so the client still handles its own
    // title change.
    if (event->type() == QEvent::WindowTitleChange && watched == widget())
        setWindowTitle(widget()->windowTitle());
    return TMDIChild::eventFilter(watched, event);
}

void newproMDIChild::Arranged() {
    // At its old scale a smaller window may show none of the drawing: a graphical view takes its own
    // View > Full View.
    constexpr int kFullView = 214;
    // Clients that are not command targets, or do not offer this command, are left as they are.
    if (auto* view = dynamic_cast<TCommandTarget*>(widget()); view && view->HasCommand(kFullView))
        view->DoCommand(kFullView);
}

FQARDecoratedMDIFrame::FQARDecoratedMDIFrame(const std::string& caption, int menuResource,
                                             newproMDIClient* client, TCommandTarget* application)
    : TDecoratedMDIFrame(caption, client, application) {
    setObjectName("FQARDecoratedMDIFrame");
    AssignMenu(ParseMenuTable(MenuResource(menuResource)));
}

FVEPControlBar::FVEPControlBar(TDecoratedMDIFrame& frame)
    : bar(frame.BuildToolBar(ParseToolBarTable(ToolBarResource()))) {
    QFont font = bar->font();
    font.setPointSize(10);
    bar->setFont(font);
    // Each button shows the face with its own number; the help button that of Help > Contents.
    for (QAction* a : bar->actions())
        if (const int id = a->data().toInt()) {
            // Actions whose data is not a number, such as separators, give 0 and are skipped by
            // the test above. Button 262 borrows picture 24381, and a button without a picture
            // keeps its present look.
            const QIcon icon = ShellIcon(id == 262 ? 24381 : id);
            if (!icon.isNull())
                a->setIcon(icon);
        }
}

FVEPControlBar::~FVEPControlBar() {
    // Another bar may have taken over the global pointer by now, so it is cleared only if it still
    // refers to this one.
    if (theControlBar == this)
        theControlBar = nullptr;
}

// Returns null when no action carries the number.
QAction* FVEPControlBar::Button(int id) const {
    for (QAction* a : bar->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

void FVEPControlBar::ReleaseCreateButtons() {
    // Numbers missing from the tool bar are passed over. setChecked emits toggled but not
    // triggered, so releasing a button does not count as a click on it.
    for (int id : {175, 176, 177, 178, 179, 180, 181, 237, 301, 302, 303})
        if (QAction* a = Button(id))
            a->setChecked(false);
}
void FVEPControlBar::PressSnapButton() {
    Button(215)->setChecked(true);
}
void FVEPControlBar::ReleaseSnapButton() {
    Button(215)->setChecked(false);
}
void FVEPControlBar::ReleaseInterpolateButton() {
    Button(269)->setChecked(false);
}
bool FVEPControlBar::IsSnapDown() const {
    return Button(215)->isChecked();
}
bool FVEPControlBar::IsInterpolateDown() const {
    return Button(269)->isChecked();
}
