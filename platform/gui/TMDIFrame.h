#pragma once
// The MDI main window: a decorated frame (menu, tool bar on an edge, status bar) around the MDI client,
// whose children hold the views, dialogs and tables of the open runs.

#include "platform/gui/Commands.h"
#include "platform/gui/ResourceTables.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QToolBar;

// Files dropped from the file manager, in the order they were reported.
using TFileDropHandler = std::function<void(const std::vector<std::string>& paths)>;

class TMDIClient : public QMdiArea, public TCommandTarget {
public:
    explicit TMDIClient(QWidget* parent = nullptr);

    // Window > Close All and the others: closes every child when CanCloseChildren agrees.
    virtual bool CloseChildren();
    // May every document close? The default agrees.
    virtual bool CanCloseChildren() { return true; }

    void SetDropHandler(TFileDropHandler handler) { onDrop = std::move(handler); }
    // Where a new child opens: the next of the cascade's places, each at the cascade size.
    static constexpr int kCascadeSteps = 4;
    int NextCascadePlace() const;
    QRect CascadeRect(int place) const;

    // Window > Cascade: every child that is not iconic at the next of the places a new child takes, in
    // the Window menu's order with the active one last, on top.
    void CascadeChildren();
    // Window > Tile: the children that are not iconic share the workspace, side by side or one above the
    // other, in a grid when there are more than three.
    void TileChildren(bool sideBySide);
    // The window that takes the activation when closing goes: the one of its group active most recently,
    // none when its group has no other.
    QMdiSubWindow* SuccessorOf(const QMdiSubWindow* closing) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Activated(QMdiSubWindow* child);
    TFileDropHandler onDrop;
    // Children in the order they were activated, the latest last.
    std::vector<QPointer<QMdiSubWindow>> history;
    // A maximised active child is closing: the one activated next is maximised too.
    bool maximiseNext = false;
    QPointer<QMdiSubWindow> leaving;
};

class TMDIChild : public QMdiSubWindow, public TCommandTarget {
public:
    // The child shows clientWindow; with shrinkToClient its frame is sized around it.
    TMDIChild(TMDIClient& client, const std::string& title, QWidget* clientWindow,
              bool shrinkToClient = false);
    ~TMDIChild() override;
    QWidget* GetClientWindow() const { return widget(); }
    // Shows the child maximised when the active child is, else at its place.
    void ShowLikeActive();
    // A child at its cascade place takes the place's new size when the workspace's size changes.
    void FollowCascade();
    // At a cascade place: a child sized around its window keeps its size, any other takes the place's.
    void PlaceAt(int place);
    // At a place of the program's that does not follow the workspace (a tile).
    void PlaceIn(const QRect& rect);
    // After Window > Cascade or Tile gave the child its place.
    virtual void Arranged() {}
    // The group (the run) the child's window belongs to; closing a child activates another of its group.
    void SetGroup(const void* key) { group = key; }
    const void* Group() const { return group; }

private:
    bool shrinkToClient;
    int cascadePlace = -1; // -1: sized around its window, or placed by the user
    QRect placed;
    const void* group = nullptr;
    QMetaObject::Connection windowGone;
};

class TDecoratedMDIFrame : public QMainWindow, public TCommandTarget {
public:
    enum Edge { Top, Left, Right, Bottom };

    TDecoratedMDIFrame(const std::string& title, TMDIClient* client, TCommandTarget* application);
    ~TDecoratedMDIFrame() override;

    TMDIClient* GetClientWindow() const { return client; }
    TCommandRouter& Router() { return router; }
    TCommandActions& Actions() { return *actions; }

    // Builds the menu bar from a menu table; every item is the QAction of its command.
    void AssignMenu(const std::vector<TMenuEntry>& menu);
    const std::vector<TMenuEntry>& MenuTable() const { return menuTable; }
    QMenu* PopupByText(const std::string& text) const;
    // Installs the shortcuts of an accelerator table (commands without a menu item get actions too).
    void AssignAccelerators(const std::vector<TAccelerator>& table);
    // A tool bar from a tool-bar table: buttons of one group release each other, toggles stay down.
    QToolBar* BuildToolBar(const std::vector<TToolEntry>& table);
    // Puts a tool bar at an edge (vertical at left and right).
    void InsertToolBar(QToolBar* bar, Edge edge);

    // The command whose hint the status bar shows (0: none), and the text shown.
    int HintId() const { return hintId; }
    void SetHint(int id);
    std::string HintText() const;

    void SetDropHandler(TFileDropHandler handler);
    // The active view or dialog first, then its MDI child, the client, the frame, the application.
    std::vector<TCommandTarget*> CommandChain() const;

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QMenu* BuildPopup(const TMenuEntry& popup, QWidget* parent);
    // The Window menu's list of children, the active one checked.
    void ListChildren(QMenu* menu);
    void TakeKeysFromClosedMenu();

    TMDIClient* client;
    TCommandTarget* application;
    TCommandRouter router;
    TCommandActions* actions;
    std::vector<TMenuEntry> menuTable;
    int hintId = 0;
    TFileDropHandler onDrop;
};

// Local file paths of a drop, in order.
std::vector<std::string> DroppedFiles(const class QMimeData* data);
