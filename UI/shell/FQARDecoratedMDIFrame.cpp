#include "UI/shell/FQARDecoratedMDIFrame.h"

#include <QAction>
#include <QToolBar>

FVEPControlBar* theControlBar = nullptr;

newproMDIClient::newproMDIClient() {
    setBackground(QColor(192, 192, 192));
}

newproMDIChild::newproMDIChild(TMDIClient& client, const std::string& title, QWidget* clientWindow,
                               bool shrinkToClient)
    : TMDIChild(client, title, clientWindow, shrinkToClient) {}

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
}

QAction* FVEPControlBar::Button(int id) const {
    for (QAction* a : bar->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

void FVEPControlBar::ReleaseCreateButtons() {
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
