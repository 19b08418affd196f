#include "platform/gui/TMDIFrame.h"

#include "platform/base/StringTable.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// A greyed menu item shows its hint under the pointer as any other item does; the menu reports only the
// items it can highlight.
class GrayedItemHints : public QObject {
public:
    GrayedItemHints(QMenu* menu, std::function<void(int)> show) : QObject(menu), show(std::move(show)) {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            if (auto* menu = qobject_cast<QMenu*>(watched))
                if (QAction* a = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                    a && !a->isEnabled() && !a->isSeparator() && !a->menu())
                    show(a->data().toInt());
        return false;
    }

private:
    std::function<void(int)> show;
};

// A button face: the initials of the button's name in a frame (the bitmaps are the program's own choice).
QIcon ToolIcon(const std::string& name) {
    QString initials;
    bool start = true;
    for (QChar c : QString::fromStdString(name)) {
        if (start && c.isLetter())
            initials += c.toUpper();
        start = c == ' ' || c == '-';
    }
    initials = initials.left(2);
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.drawRect(1, 1, 21, 21);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(1, 1, 22, 22), Qt::AlignCenter, initials);
    return QIcon(pixmap);
}
} // namespace

std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

TMDIClient::TMDIClient(QWidget* parent) : QMdiArea(parent) {
    setAcceptDrops(true);
    const auto haveChildren = [this](TCommandEnabler& ce) { ce.Enable(!subWindowList().isEmpty()); };
    SetCommand(24361, [this] { CascadeChildren(); });
    SetCommand(24362, [this] { TileChildren(true); });
    SetCommand(24363, [this] { TileChildren(false); });
    SetCommand(24364, [this] {
        int x = 0;
        for (QMdiSubWindow* w : subWindowList())
            if (w->isMinimized()) {
                w->move(x, height() - w->height());
                x += w->width();
            }
    });
    SetCommand(24365, [this] { CloseChildren(); });
    for (int id = 24361; id <= 24365; ++id)
        SetEnabler(id, haveChildren);
    // Which child is maximised is the program's rule (below), not the toolkit's.
    setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { Activated(w); });
}

void TMDIClient::Activated(QMdiSubWindow* child) {
    if (!child)
        return;
    // While the children are maximised, the child activated is maximised and the one it replaces restored.
    QMdiSubWindow* previous = history.empty() ? nullptr : history.back().data();
    if (previous == child || previous == leaving)
        previous = nullptr;
    const bool maximised = maximiseNext || (previous && previous->isMaximized());
    maximiseNext = false;
    std::erase_if(history, [child](const QPointer<QMdiSubWindow>& w) { return !w || w == child; });
    history.emplace_back(child);
    if (maximised && !child->isMaximized() && !child->isMinimized()) {
        if (previous && previous->isMaximized())
            previous->showNormal();
        child->showMaximized();
    }
}

QMdiSubWindow* TMDIClient::SuccessorOf(const QMdiSubWindow* closing) const {
    const auto* leaving = dynamic_cast<const TMDIChild*>(closing);
    if (!leaving || !leaving->Group())
        return nullptr;
    const auto sameGroup = [&](QMdiSubWindow* w) {
        const auto* child = dynamic_cast<const TMDIChild*>(w);
        return child && child != leaving && child->Group() == leaving->Group() && !child->isHidden();
    };
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (*it && sameGroup(*it))
            return *it;
    // One of its group that was never active yet.
    for (QMdiSubWindow* w : subWindowList())
        if (sameGroup(w))
            return w;
    return nullptr;
}

bool TMDIClient::viewportEvent(QEvent* event) {
    // A closing child leaves the client: the activation goes to one of its own run before the client
    // would hand it to the next child in its list, which may be another run's.
    if (event->type() == QEvent::ChildRemoved) {
        auto* gone = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child());
        if (!gone || history.empty() || history.back() != gone)
            return QMdiArea::viewportEvent(event);
        leaving = gone;
        maximiseNext = gone->isMaximized();
        if (QMdiSubWindow* next = SuccessorOf(gone))
            setActiveSubWindow(next);
        const bool handled = QMdiArea::viewportEvent(event);
        leaving = nullptr;
        maximiseNext = false; // no other child took the activation
        return handled;
    }
    return QMdiArea::viewportEvent(event);
}

namespace {
// The children an arrangement moves: those that are not iconic, in the Window menu's order, the active one
// last.
std::vector<TMDIChild*> ChildrenToArrange(QMdiArea& area) {
    std::vector<TMDIChild*> out;
    QMdiSubWindow* active = area.activeSubWindow();
    for (QMdiSubWindow* w : area.subWindowList())
        if (auto* child = dynamic_cast<TMDIChild*>(w); child && !w->isMinimized() && !w->isHidden())
            out.push_back(child);
    std::stable_partition(out.begin(), out.end(), [active](TMDIChild* c) { return c != active; });
    return out;
}
} // namespace

void TMDIClient::CascadeChildren() {
    QMdiSubWindow* active = activeSubWindow();
    const std::vector<TMDIChild*> children = ChildrenToArrange(*this);
    int place = 0;
    for (TMDIChild* child : children) {
        if (child->isMaximized())
            child->showNormal();
        child->PlaceAt(place++ % kCascadeSteps);
        child->raise();
    }
    for (TMDIChild* child : children)
        child->Arranged();
    if (active)
        setActiveSubWindow(active);
}

void TMDIClient::TileChildren(bool sideBySide) {
    const std::vector<TMDIChild*> children = ChildrenToArrange(*this);
    const int n = static_cast<int>(children.size());
    if (n == 0)
        return;
    QMdiSubWindow* active = activeSubWindow();
    // Up to three in one row (or column); more in a grid whose last lines take one window more.
    const int lines = n <= 3 ? n : static_cast<int>(std::ceil(std::sqrt(double(n))));
    const QSize area = viewport()->size();
    const int across = sideBySide ? area.width() : area.height();
    const int along = sideBySide ? area.height() : area.width();
    int index = 0;
    for (int line = 0; line < lines; ++line) {
        const int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
        const int from = line * across / lines, to = (line + 1) * across / lines;
        for (int k = 0; k < inLine; ++k, ++index) {
            const int start = k * along / inLine, end = (k + 1) * along / inLine;
            const QRect r = sideBySide ? QRect(from, start, to - from, end - start)
                                       : QRect(start, from, end - start, to - from);
            TMDIChild* child = children[std::size_t(index)];
            if (child->isMaximized())
                child->showNormal();
            child->PlaceIn(r);
        }
    }
    for (TMDIChild* child : children)
        child->Arranged();
    if (active)
        setActiveSubWindow(active);
}

int TMDIClient::NextCascadePlace() const {
    int normal = 0;
    for (QMdiSubWindow* w : subWindowList())
        if (!w->isMinimized() && !w->isMaximized() && w->isVisible())
            ++normal;
    return normal % kCascadeSteps;
}

QRect TMDIClient::CascadeRect(int place) const {
    // As Window > Cascade places them: each new child one title bar lower and to the right, as large as
    // the steps leave room for, starting again at the corner after the last step.
    const QSize area = viewport()->size().expandedTo(QSize(1, 1));
    const int step = std::max(1, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const int offset = place * step;
    const QSize size(std::max(area.width() / 2, area.width() - (kCascadeSteps - 1) * step),
                     std::max(area.height() / 2, area.height() - (kCascadeSteps - 1) * step));
    return {QPoint(offset, offset), size};
}

void TMDIClient::resizeEvent(QResizeEvent* event) {
    QMdiArea::resizeEvent(event);
    // Children still where they were put when they opened follow the workspace (it may get its final size
    // only after they open, as when the window manager maximises the frame); those the user moved stay.
    for (QMdiSubWindow* w : subWindowList())
        if (auto* child = dynamic_cast<TMDIChild*>(w))
            child->FollowCascade();
}

bool TMDIClient::CloseChildren() {
    if (!CanCloseChildren())
        return false;
    closeAllSubWindows();
    return subWindowList().isEmpty();
}

void TMDIClient::dragEnterEvent(QDragEnterEvent* e) {
    if (!DroppedFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}
void TMDIClient::dragMoveEvent(QDragMoveEvent* e) {
    if (!DroppedFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}
void TMDIClient::dropEvent(QDropEvent* e) {
    const auto paths = DroppedFiles(e->mimeData());
    if (paths.empty())
        return;
    e->acceptProposedAction();
    if (onDrop)
        onDrop(paths);
}

TMDIChild::TMDIChild(TMDIClient& client, const std::string& title, QWidget* clientWindow, bool shrinkToClient)
    : shrinkToClient(shrinkToClient) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(clientWindow);
    setWindowTitle(QString::fromStdString(title));
    client.addSubWindow(this);
    // The frame's Ctrl+F4 closes the active child; each child's own menu keys would make it ambiguous.
    if (QMenu* menu = systemMenu())
        for (QAction* a : menu->actions())
            a->setShortcuts({});
    if (shrinkToClient && clientWindow) {
        // Its own size, at the next cascade place.
        resize(clientWindow->sizeHint().expandedTo(clientWindow->size()) + (size() - contentsRect().size()));
        move(client.CascadeRect(client.NextCascadePlace()).topLeft());
    } else
        cascadePlace = client.NextCascadePlace();
    FollowCascade();
    // The child goes with its window: a view closed by its run leaves no empty frame behind.
    if (clientWindow)
        windowGone = connect(clientWindow, &QObject::destroyed, this, [this] { close(); });
}

TMDIChild::~TMDIChild() {
    // Deleting the child deletes its window; that is no reason to close it again.
    disconnect(windowGone);
}

void TMDIChild::FollowCascade() {
    auto* client = dynamic_cast<TMDIClient*>(mdiArea());
    if (cascadePlace < 0 || !client || isMaximized() || isMinimized())
        return;
    if (placed.isValid() && geometry() != placed) {
        cascadePlace = -1; // moved or sized since: the user's place
        return;
    }
    setGeometry(client->CascadeRect(cascadePlace));
    // Where it went: a child that cannot be as small as the place keeps its least size.
    placed = geometry();
}

void TMDIChild::PlaceAt(int place) {
    auto* client = dynamic_cast<TMDIClient*>(mdiArea());
    if (!client)
        return;
    placed = QRect();
    if (shrinkToClient && widget()) {
        cascadePlace = -1;
        resize(size().expandedTo(minimumSizeHint()));
        move(client->CascadeRect(place).topLeft());
        return;
    }
    cascadePlace = place;
    FollowCascade();
}

void TMDIChild::PlaceIn(const QRect& rect) {
    cascadePlace = -1;
    placed = QRect();
    // A child never gets less than it needs to show its window's controls.
    setGeometry(QRect(rect.topLeft(), rect.size().expandedTo(minimumSizeHint())));
}

void TMDIChild::ShowLikeActive() {
    QMdiSubWindow* active = mdiArea() ? mdiArea()->activeSubWindow() : nullptr;
    if (active && active != this && active->isMaximized())
        showMaximized();
    else
        show();
}

TDecoratedMDIFrame::TDecoratedMDIFrame(const std::string& title, TMDIClient* c, TCommandTarget* app)
    : client(c), application(app), router([this] { return CommandChain(); }) {
    setWindowTitle(QString::fromStdString(title));
    setCentralWidget(client);
    actions = new TCommandActions(router, this);
    statusBar()->setSizeGripEnabled(false);
    setAcceptDrops(true);
    SetCommand(24310, [this] { close(); });
    // The MDI keys: Ctrl+F4 closes the active child, Ctrl+F6 goes to the next.
    const auto key = [this](const char* keys, auto act) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, act);
        addAction(a);
    };
    key("Ctrl+F4", [this] { client->closeActiveSubWindow(); });
    key("Ctrl+F6", [this] { client->activateNextSubWindow(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { TakeKeysFromClosedMenu(); });
}

void TDecoratedMDIFrame::TakeKeysFromClosedMenu() {
    // Some platforms leave a closed menu the active window, so the frame's keys would go nowhere.
    QTimer::singleShot(0, this, [this] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activeWindow());
        if (isVisible() && menu && !menu->isVisible())
            activateWindow();
    });
}

void TDecoratedMDIFrame::ListChildren(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->property("windowList").toBool())
            delete a;
    const auto children = client->subWindowList();
    if (children.isEmpty())
        return;
    QAction* separator = menu->addSeparator();
    separator->setProperty("windowList", true);
    QMdiSubWindow* active = client->activeSubWindow();
    int n = 0;
    for (QMdiSubWindow* child : children) {
        if (++n > 9)
            break;
        auto* a = new QAction(QString("&%1 %2").arg(n).arg(child->windowTitle()), menu);
        a->setProperty("windowList", true);
        a->setCheckable(true);
        a->setChecked(child == active);
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(child)] {
            if (w)
                client->setActiveSubWindow(w);
        });
        menu->addAction(a);
    }
}

TDecoratedMDIFrame::~TDecoratedMDIFrame() = default;

std::vector<TCommandTarget*> TDecoratedMDIFrame::CommandChain() const {
    std::vector<TCommandTarget*> chain;
    // A modeless dialog or other top-level window of the program that is active comes first.
    if (QWidget* active = QApplication::activeWindow(); active && active != this)
        if (auto* t = dynamic_cast<TCommandTarget*>(active))
            chain.push_back(t);
    if (QMdiSubWindow* sub = client->activeSubWindow()) {
        if (auto* view = dynamic_cast<TCommandTarget*>(sub->widget()))
            chain.push_back(view);
        if (auto* child = dynamic_cast<TCommandTarget*>(sub))
            chain.push_back(child);
    }
    chain.push_back(client);
    chain.push_back(const_cast<TDecoratedMDIFrame*>(this));
    if (application)
        chain.push_back(application);
    return chain;
}

QMenu* TDecoratedMDIFrame::BuildPopup(const TMenuEntry& popup, QWidget* parent) {
    auto* menu = new QMenu(QString::fromStdString(popup.text), parent);
    const int first = FirstCommandOf(popup);
    // The enablers run again whenever a menu opens; the hint of a popup is that of its first item.
    connect(menu, &QMenu::aboutToShow, this, [this, first] {
        actions->UpdateAll();
        SetHint(first);
    });
    // The popup holding Window > Cascade lists the open children below its own items.
    const bool windowMenu = std::any_of(popup.children.begin(), popup.children.end(),
                                        [](const TMenuEntry& e) { return e.id == 24361; });
    if (windowMenu)
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { ListChildren(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        SetHint(0);
        TakeKeysFromClosedMenu();
    });
    connect(menu, &QMenu::hovered, this, [this](QAction* a) {
        if (a->menu())
            return; // its own aboutToShow sets the hint
        SetHint(a->isSeparator() ? 0 : a->data().toInt());
    });
    new GrayedItemHints(menu, [this](int id) { SetHint(id); });
    for (const TMenuEntry& e : popup.children) {
        switch (e.kind) {
        case TMenuEntry::Separator:
            menu->addSeparator();
            break;
        case TMenuEntry::Popup: {
            QMenu* sub = BuildPopup(e, menu);
            QAction* a = menu->addMenu(sub);
            a->setData(FirstCommandOf(e));
            break;
        }
        case TMenuEntry::Item: {
            QAction* a = actions->Action(e.id, e.text);
            if (e.grayed)
                a->setEnabled(false);
            menu->addAction(a);
            break;
        }
        }
    }
    return menu;
}

void TDecoratedMDIFrame::AssignMenu(const std::vector<TMenuEntry>& menu) {
    menuTable = menu;
    menuBar()->clear();
    for (const TMenuEntry& e : menu) {
        if (e.kind == TMenuEntry::Popup)
            menuBar()->addMenu(BuildPopup(e, menuBar()));
        else if (e.kind == TMenuEntry::Item)
            menuBar()->addAction(actions->Action(e.id, e.text));
    }
    // The first refresh follows the enablers; items the table greys stay grey until an enabler says
    // otherwise.
    actions->UpdateAll();
}

QMenu* TDecoratedMDIFrame::PopupByText(const std::string& text) const {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text().toStdString() == text)
            return a->menu();
    return nullptr;
}

void TDecoratedMDIFrame::AssignAccelerators(const std::vector<TAccelerator>& table) {
    for (const TAccelerator& acc : table) {
        QAction* a = actions->Action(acc.id);
        QList<QKeySequence> keys = a->shortcuts();
        keys << QKeySequence::fromString(QString::fromStdString(acc.keys));
        a->setShortcuts(keys);
        // The main window's table: its keys work wherever the focus is inside the frame.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // reachable by its keys with or without a menu item
    }
}

namespace {
// Clears a button's hint of bar once the pointer is no longer over that button: a leave the button never got
// (a box took the pointer, the pointer left the window at once) must not keep it.
void ClearLeftToolHint(TDecoratedMDIFrame& frame, QToolBar& bar) {
    if (frame.HintId() != 0)
        return;
    const QString shown = frame.statusBar()->currentMessage();
    if (shown.isEmpty())
        return;
    const auto* over = qobject_cast<QToolButton*>(QApplication::widgetAt(QCursor::pos()));
    if (over && over->parentWidget() == &bar && over->statusTip() == shown)
        return;
    for (QAction* a : bar.actions())
        if (!a->isSeparator() && a->statusTip() == shown) {
            frame.statusBar()->clearMessage();
            return;
        }
}
} // namespace

QToolBar* TDecoratedMDIFrame::BuildToolBar(const std::vector<TToolEntry>& table) {
    auto* bar = new QToolBar(this);
    bar->setObjectName("ToolBar");
    bar->setMovable(false);
    std::map<char, QActionGroup*> groups;
    for (const TToolEntry& e : table) {
        if (e.kind == TToolEntry::Separator) {
            bar->addSeparator();
            continue;
        }
        // A button is its own action (the menu item's may carry another text); it sends the same command.
        auto* a = new QAction(ToolIcon(e.name), QString::fromStdString(e.name), bar);
        a->setToolTip(QString::fromStdString(e.name));
        a->setData(e.id);
        const int id = e.id;
        if (e.kind == TToolEntry::Group) {
            auto*& group = groups[e.group];
            if (!group) {
                group = new QActionGroup(bar);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            a->setCheckable(true);
            group->addAction(a);
        } else if (e.kind == TToolEntry::Toggle) {
            a->setCheckable(true);
        }
        connect(a, &QAction::triggered, this, [this, id] { router.Execute(id); });
        // The hint shows in the status bar while the pointer is over the button, and goes when it leaves.
        if (const std::string* hint = ApplicationModule()->Find(static_cast<unsigned>(id)))
            a->setStatusTip(QString::fromStdString(*hint));
        bar->addAction(a);
    }
    // Buttons follow the enablers like the menu items do.
    auto* refresh = new QTimer(bar);
    const auto update = [this, bar] {
        for (QAction* a : bar->actions())
            if (int id = a->data().toInt()) {
                const TCommandEnabler ce = router.QueryEnable(id);
                a->setEnabled(ce.enabled);
                // A tool of a group is down exactly while it is the active window's tool: the window says
                // so, and a tool no active window offers is up.
                if (a->actionGroup()) {
                    if (ce.checked)
                        a->setChecked(*ce.checked);
                    else if (!ce.enabled)
                        a->setChecked(false);
                }
            }
        ClearLeftToolHint(*this, *bar);
    };
    connect(refresh, &QTimer::timeout, bar, update);
    refresh->start(100);
    update();
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(24, 24));
    return bar;
}

void TDecoratedMDIFrame::InsertToolBar(QToolBar* bar, Edge edge) {
    removeToolBar(bar);
    const Qt::ToolBarArea area = edge == Left     ? Qt::LeftToolBarArea
                                 : edge == Right  ? Qt::RightToolBarArea
                                 : edge == Bottom ? Qt::BottomToolBarArea
                                                  : Qt::TopToolBarArea;
    addToolBar(area, bar);
    bar->setOrientation(edge == Left || edge == Right ? Qt::Vertical : Qt::Horizontal);
    bar->show();
}

void TDecoratedMDIFrame::SetHint(int id) {
    hintId = id;
    // The hint covers the bar's own fields while it shows, as a temporary message does.
    const std::string text = HintText();
    if (text.empty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(QString::fromStdString(text));
}

std::string TDecoratedMDIFrame::HintText() const {
    if (hintId == 0)
        return {};
    if (const std::string* given = actions->Hint(hintId))
        return *given;
    const std::string* text = ApplicationModule()->Find(static_cast<unsigned>(hintId));
    return text ? *text : std::string();
}

bool TDecoratedMDIFrame::event(QEvent* e) {
    // While a menu is open its item's hint stands: after every hover, and every key that moves to an item,
    // the menu also sends the item's own status tip, which is empty and would give the bar back to the
    // fields.
    if (e->type() == QEvent::StatusTip && hintId != 0)
        return true;
    return QMainWindow::event(e);
}

void TDecoratedMDIFrame::SetDropHandler(TFileDropHandler handler) {
    onDrop = handler;
    client->SetDropHandler(std::move(handler));
}

void TDecoratedMDIFrame::dragEnterEvent(QDragEnterEvent* e) {
    if (!DroppedFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}

void TDecoratedMDIFrame::dropEvent(QDropEvent* e) {
    const auto paths = DroppedFiles(e->mimeData());
    if (paths.empty())
        return;
    e->acceptProposedAction();
    if (onDrop)
        onDrop(paths);
}
