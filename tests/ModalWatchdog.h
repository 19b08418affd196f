#pragma once
// A test never waits on a modal window that no one answers: a dialog or message box that stays the active
// modal window longer than the watchdog's limit fails the running test, named by its title and text, and
// is closed, so the test program goes on instead of hanging until it is killed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <string>

class ModalWatchdog {
public:
    explicit ModalWatchdog(int limitMs = 20000) : limit(limitMs) {
        timer.setInterval(std::max(10, limitMs / 10));
        QObject::connect(&timer, &QTimer::timeout, [this] { Look(); });
        timer.start();
    }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal != seen) {
            seen = modal;
            since.restart();
            return;
        }
        if (since.elapsed() < limit)
            return;
        std::string text;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            text = box->text().toStdString();
        ADD_FAILURE() << "a modal window no test answers: \"" << modal->windowTitle().toStdString() << "\" "
                      << text;
        seen = nullptr;
        // Closed as Escape closes it, or rejected when Escape does not.
        const QPointer<QWidget> open = modal;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(modal, &escape);
        if (open && open->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    int limit;
    QTimer timer;
    QPointer<QWidget> seen;
    QElapsedTimer since;
};

// The watchdog of the whole test program, made with its application object.
inline void WatchModalWindows() {
    static ModalWatchdog* watchdog = new ModalWatchdog();
    (void)watchdog;
}
