#pragma once
// The dialog manager's keyboard conventions, applied by the dialog base and by dialogs whose controls change
// (a new page, a new object): the focus in the first field that takes text, the tab chain in reading order,
// and an Alt+letter for every labelled field.

#include <QString>

class QWidget;

// Gives the focus to the first shown, enabled control of dialog's tab chain that takes text, its whole text
// selected; false when the dialog has none.
bool FocusFirstField(QWidget& dialog);

// Puts dialog's tab chain in reading order: its fields (those of a page inside it too) first, then its own
// sheets and tab strips, then its own buttons.
void OrderTabChain(QWidget& dialog);

// Gives every labelled field (through its label), check box and radio button of dialog and its pages an
// Alt+letter that no other control of the dialog has; inside the main window, none of the main menu's either.
// Controls that already have one keep it.
void AssignMnemonics(QWidget& dialog);

// The name of the property that marks a control whose mnemonic AssignMnemonics added, and its text without
// that mnemonic: what the program gave it.
extern const char* const kAddedMnemonic;
QString WithoutAddedMnemonic(const QWidget& control, const QString& text);

// next as a control's new text, keeping the letter shown had (a label whose unit changes keeps its letter).
QString KeepMnemonic(const QString& shown, const QString& next);
