/*
 * Holds a run's text lines in a Qt list widget that also answers the document/view framework's
 * calls. Writers append with AddLine, and Lines reads the same rows back, so the widget's items
 * are the only store. The title is rebuilt from titleText and titleIndex whenever either changes.
 */
#include "UI/views/FListView.h"

#include "NOBJECT/document/FVEPDocument.h"
#include "UI/views/FVEPView.h"
#include "platform/gui/QtServices.h"

#include <QMdiSubWindow>
#include <QShowEvent>

FListView::FListView(FVEPDocument& document, QWidget* parent) : QListWidget(parent), TView(document) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A line wider than the window is wrapped, never cut: every item takes the height of its own text.
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setResizeMode(QListView::Adjust);
    resize(500, 300);
    // The list only shows: none of the editing commands act on it.
    for (int id = 24321; id <= 24328; ++id) {
        SetCommand(id, [] {});
        SetEnabler(id, [](TCommandEnabler& ce) { ce.Enable(true); });
    }
}

FListView::~FListView() {
    // The cast gives null while the frame itself is being destroyed, since Qt deletes children
    // after the QMdiSubWindow part is gone. So the frame is only taken down when the view goes
    // first.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->setWidget(nullptr);
        frame->hide();
        frame->deleteLater();
    }
}

FVEPDocument* FListView::GetVEPDocument() const {
    return dynamic_cast<FVEPDocument*>(&GetDocument());
}

bool FListView::SetDocTitle(const char* docname, int index) {
    // Kept so that SetTitleText can rebuild the caption with the same index.
    titleIndex = int16(index);
    setWindowTitle(
        QString::fromStdString(WindowTitleWithIndex(titleText + " : " + (docname ? docname : ""), index)));
    return true;
}

void FListView::SetTitleText(std::string_view text) {
    titleText = std::string(text);
    SetDocTitle(GetDocument().GetTitle().c_str(), titleIndex);
}

bool FListView::HandleNotification(int code, std::intptr_t item) {
    switch (code) {
    case vnDocClosed:
        return true;
    case vnIsWindow:
        return reinterpret_cast<HWND>(item) == HandleOf(this);
    case vnIsDirty:
        return false;
    case vnCommit:
    case vnRevert:
        return true;
    default:
        return false;
    }
}

void FListView::AddLine(std::string_view line) {
    // The length is passed because a string_view need not end in a null character.
    addItem(QString::fromUtf8(line.data(), int(line.size())));
}

std::vector<std::string> FListView::Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < count(); ++i)
        lines.push_back(item(i)->text().toStdString());
    return lines;
}

void FListView::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    // Show events come again after each hide; later ones must not undo the user's placing.
    if (placed)
        return;
    placed = true;
    // The list opens at the top left, 500 x 300 pixels inside its frame.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->move(0, 0);
        // Frame size minus contents size is the border: 516 x 332 around 500 x 300 adds 16 and 32.
        frame->resize(QSize(500, 300) + (frame->size() - frame->contentsRect().size()));
    } else {
        setGeometry(0, 0, 500, 300);
    }
}
