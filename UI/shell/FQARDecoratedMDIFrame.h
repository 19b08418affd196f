#pragma once
// The main window: the decorated MDI frame with the tool bar on one edge and the status bar at the bottom,
// around the MDI client (light grey) whose children hold the views of the open runs.

#include "platform/gui/TMDIFrame.h"

class QToolBar;

class newproApp;

// The client also prints: Print, Print Setup and Print Preview of the active child's graphical view.
class newproMDIClient : public TMDIClient {
public:
    explicit newproMDIClient(newproApp* app = nullptr);
    // The application whose printer the windows in this client share.
    newproApp* App() const { return app; }
    // The title of print-outs of windows that are not graphical views.
    std::string GetTitle() const { return windowTitle().toStdString(); }
    // Every open run may close (each changed one may ask to be saved first).
    bool CanCloseChildren() override;
    // Window > Close All: every run closes as File > Close closes it, once each has agreed, with its
    // windows; a run that refuses keeps every run and window open.
    bool CloseChildren() override;

private:
    void CmPrint();
    void CmPrintSetup();
    void CmPrintPreview();
    newproApp* app;
};

// Without a title of its own, the child shows its view's caption ("Plan View : site").
class newproMDIChild : public TMDIChild {
public:
    newproMDIChild(TMDIClient& client, const std::string& title, QWidget* clientWindow, bool shrinkToClient);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A graphical view given a new place by Cascade or Tile shows its whole drawing in it.
    void Arranged() override;

private:
    bool ownTitle;
};

class FQARDecoratedMDIFrame : public TDecoratedMDIFrame {
public:
    FQARDecoratedMDIFrame(const std::string& caption, int menuResource, newproMDIClient* client,
                          TCommandTarget* application);
};

// The main tool bar; the program-wide pointer is set when it is created.
class FVEPControlBar {
public:
    explicit FVEPControlBar(TDecoratedMDIFrame& frame);
    ~FVEPControlBar();
    FVEPControlBar(const FVEPControlBar&) = delete;
    FVEPControlBar& operator=(const FVEPControlBar&) = delete;
    QToolBar* Bar() const { return bar; }
    void ReleaseCreateButtons();
    void PressSnapButton();
    void ReleaseSnapButton();
    void ReleaseInterpolateButton();
    bool IsSnapDown() const;
    bool IsInterpolateDown() const;

private:
    QAction* Button(int id) const;
    QToolBar* bar;
};

extern FVEPControlBar* theControlBar;
