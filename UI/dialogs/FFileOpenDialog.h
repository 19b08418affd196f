#pragma once
// The file-open dialog of the two imports: the common open dialog with one more check box, whose caption
// the caller gives ("Import As Background", "Import Shielding Factors"); the caller reads the box's state
// after the dialog returned OK.

#include "platform/gui/FileDialogs.h"

#include <QFileDialog>

class QCheckBox;

inline constexpr int IDD_IMPORT_FILE_OPEN = 1536;

enum FFileOpenDialogControl {
    IDC_OPTION_CHECK = 1039,
};

class FFileOpenDialog : public QFileDialog {
public:
    // data: the filter, initial file name, title and flags in; the chosen path out (fileName) after OK.
    // The caption is copied.
    FFileOpenDialog(QWidget* parent, TOpenFileRequest& data, const char* checkBoxCaption,
                    int resourceId = IDD_IMPORT_FILE_OPEN, const char* title = nullptr);

    // IDOK with data.fileName set to the chosen file, or IDCANCEL. While a common-dialog service is
    // installed (a test's script), that service answers with the request and the box's caption.
    int Execute();
    bool IsOptionChecked() const { return optionState; }
    QCheckBox* OptionBox() const { return option; }

private:
    TOpenFileRequest& data;
    QCheckBox* option;
    bool optionState = false;
};
