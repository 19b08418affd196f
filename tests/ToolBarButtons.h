#pragma once
// The program's tool-bar buttons as the tests find them: by the command each sends.

#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/newproApp.h"

#include <QAction>
#include <QToolBar>

// The tool bar's button that sends command id, or nullptr when the bar has none.
inline QAction* ToolBarButton(const newproApp& app, int id) {
    for (QAction* a : app.ControlBar()->Bar()->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}
