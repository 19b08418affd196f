/*
 * Turns cursor numbers into QCursor objects, either Qt's standard shapes or pictures painted on
 * each call, and runs waiting events during long work. Drawn calls a picture's function twice with
 * different pens, so such a function must not set a pen itself.
 */
#include "platform/gui/Cursors.h"

#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace {

// A drawn cursor: black lines with a white edge on a transparent ground, hot spot given.
QCursor Drawn(void (*draw)(QPainter&), int hotX, int hotY) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before QCursor takes the pixmap.
        QPainter p(&pixmap);
        // The 3 pixel white pass under the 1 pixel black one leaves a white edge on both sides of
        // a line.
        p.setPen(QPen(Qt::white, 3));
        draw(p);
        p.setPen(QPen(Qt::black, 1));
        draw(p);
    }
    return QCursor(pixmap, hotX, hotY);
}

void DrawInput(QPainter& p) {
    // A small arrow whose tip is the hot spot, beside a cross-hair circle.
    p.drawLine(1, 1, 1, 11);
    p.drawLine(1, 1, 8, 8);
    p.drawLine(1, 11, 8, 8);
    p.drawEllipse(QPoint(20, 20), 7, 7);
    p.drawLine(20, 10, 20, 30);
    p.drawLine(10, 20, 30, 20);
}

void DrawPuck(QPainter& p) {
    p.drawRect(8, 8, 16, 16);
    p.drawLine(16, 0, 16, 31);
    p.drawLine(0, 16, 31, 16);
}

void DrawSection(QPainter& p) {
    p.drawLine(16, 4, 16, 28);
    p.drawLine(4, 16, 28, 16);
    p.drawLine(6, 26, 26, 6);
}

} // namespace

QCursor LoadCursor(int id) {
    switch (id) {
    case IDC_IBEAM:
        return QCursor(Qt::IBeamCursor);
    case IDC_WAIT:
        return QCursor(Qt::WaitCursor);
    case IDC_CROSS:
    case IDC_ZOOMWINDOW:
        return QCursor(Qt::CrossCursor);
    case IDC_PAN:
        return QCursor(Qt::SizeAllCursor);
    case IDC_SELECTRECT:
        return QCursor(Qt::CrossCursor);
    case IDC_INPUT:
        // The hot spot has to match the arrow's tip, which DrawInput puts at (1, 1).
        return Drawn(DrawInput, 1, 1);
    case IDC_PUCK:
        return Drawn(DrawPuck, 16, 16);
    case IDC_SECTIONLINE:
        return Drawn(DrawSection, 16, 16);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void PumpWaitingMessages() {
    QApplication::processEvents(QEventLoop::AllEvents);
}
