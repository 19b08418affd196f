#pragma once
// The common Open and Save dialogs as one service; the window system installs the real one.

#include "platform/base/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

struct FFileDialogRequest {
    HWND owner = nullptr;
    std::string title;
    // Description and pattern pairs, e.g. {"Runs", "objects.dat"}.
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1; // 1 and up, in and out
    std::string initialDir;
    std::string fileName; // initial name in, chosen path out
    bool overwritePrompt = false;
    // The text of the button that accepts the choice, when not the dialog's own ("Open", "Save").
    std::string acceptLabel;
    // Folders offered beside the file list (the recent runs), newest first.
    std::vector<std::string> places;
    // The dialog opens a run (a run's data file is offered).
    bool opensRun = false;
};

class IFileDialogService {
public:
    virtual ~IFileDialogService() = default;
    // False when the user cancels.
    virtual bool GetOpenFileName(FFileDialogRequest& request) = 0;
    virtual bool GetSaveFileName(FFileDialogRequest& request) = 0;
};

// Never null; without an installed service every dialog is cancelled.
IFileDialogService& FileDialogService();
IFileDialogService* SetFileDialogService(IFileDialogService* service);
