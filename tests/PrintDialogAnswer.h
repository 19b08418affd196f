#pragma once
// A print as the user makes it through the print dialog, the dialog taken as it proposes.

#include <QApplication>
#include <QPrintDialog>
#include <QTimer>

#include <functional>

// Runs print (a command that asks with the print dialog) and answers the dialog with OK; false when no
// print dialog came up.
inline bool PrintAcceptingTheDialog(const std::function<void()>& print) {
    bool asked = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            dialog->accept();
        }
    });
    print();
    return asked;
}
