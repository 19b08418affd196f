#pragma once
// Dialogs built in code. Controls are registered under their numeric ids so commands and tests name them;
// OK (1) closes only when every validated edit is valid, Cancel (2) closes at once. The dialog manager's
// conventions hold in every dialog: Escape gives the Cancel command (a page inside another dialog leaves it
// to that dialog), Enter presses the default button, and a text field that gets the focus from the keyboard
// or as the dialog's first has its whole text selected, so typing replaces what it holds.

#include "platform/gui/Commands.h"
#include "platform/gui/Validators.h"

#include <QDialog>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QCheckBox;
class QLabel;
class QComboBox;

class TDialog : public QDialog, public TCommandTarget {
public:
    explicit TDialog(QWidget* parent = nullptr, int resourceId = 0);

    int GetResourceId() const { return resourceId; }
    // Runs modally; returns the closing id (IDOK, IDCANCEL, ...).
    int Execute();
    void CloseWindow(int result);
    // Runs the validated edits' checks; the first invalid one shows its error and takes the focus.
    virtual bool CanClose();
    // Called once before the dialog is first shown.
    virtual void SetupWindow() {}

    // Controls.
    void AddControl(int id, QWidget* control);
    QWidget* Control(int id) const;
    template <class T> T* ControlAs(int id) const { return dynamic_cast<T*>(Control(id)); }
    QPushButton* AddButton(int id, const std::string& text);
    QLineEdit* AddEdit(int id, int textLimit);
    QLabel* AddStatic(int id, const std::string& text);
    QCheckBox* AddCheckBox(int id, const std::string& text);
    QComboBox* AddComboBox(int id, bool editable);
    TValidatedEdit* SetValidator(int editId, std::unique_ptr<TValidator> validator);

    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void EnableControl(int id, bool enable);
    void CheckDlgButton(int id, bool checked);
    bool IsDlgButtonChecked(int id) const;

    // The command of a button: OK and Cancel close; others go to the dialog's command table.
    virtual void EvCommand(int id);

protected:
    void showEvent(QShowEvent* event) override;
    // A dialog window that closes gives the keyboard back to the window it came from.
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the window's close box: the Cancel command.
    void reject() override;
    // The dialog this one is a page of, or itself.
    TDialog& OuterDialog();

private:
    // Selects the whole text of field when it gets the focus by Tab, by its mnemonic, or as the dialog's
    // first focus.
    void SelectWhenFocused(QWidget* field);
    int resourceId;
    bool setUp = false;
    bool openingFocus = false; // no control of the dialog has had the focus since it opened
    QPointer<QWidget> cameFrom; // the active window when the dialog window was shown
    std::map<int, QWidget*> controls;
    std::vector<TValidatedEdit*> validated;
};
