#pragma once
// The common file dialogs with everything the program's requests carry (filters in "text|pattern|" form,
// flags, an extra check box, directory choice): the program's dialog over QFileDialog, and a scripted double
// that records every request and answers from a queue. QtFileDialogService serves the plain Open and Save
// requests of platform/base through the same dialogs.

#include "platform/base/FileDialog.h"
#include "platform/base/WinTypes.h"

#include <deque>
#include <string>
#include <vector>

// Flags of an open-file request.
inline constexpr unsigned OFN_READONLY = 0x0001;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x0002;
inline constexpr unsigned OFN_HIDEREADONLY = 0x0004;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x0800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

struct TOpenFileRequest {
    enum Kind { Open, Save, Directory } kind = Open;
    HWND owner = nullptr;
    std::string title;
    std::string filter;     // "text|pattern|text|pattern|"
    std::string defaultExt; // without the dot
    std::string initialDir;
    std::string fileName; // initial file name
    unsigned flags = 0;
    std::string acceptLabel;   // the accepting button's text when not the dialog's own
    std::string checkBoxLabel; // a check box under the file list when not empty
    bool checkBoxState = false;
    // Folders offered beside the file list and in its history, newest first.
    std::vector<std::string> places;
    // The dialog opens a run: a run's data file is offered (the files beside it that the database keeps are
    // never offered).
    bool opensRun = false;
};

struct TOpenFileResult {
    bool ok = false;
    std::string path;
    bool checkBoxState = false;
    int error = 0; // nonzero: the dialog failed (not a cancel)
};

class ICommonFileDialogService {
public:
    virtual ~ICommonFileDialogService() = default;
    virtual TOpenFileResult Run(const TOpenFileRequest& request) = 0;
};

// Never null: the Qt dialogs unless another service is installed.
ICommonFileDialogService& CommonFileDialogService();
ICommonFileDialogService* SetCommonFileDialogService(ICommonFileDialogService* service);

// The rules every file dialog of the program keeps. A run's folder is recognised by a test the program
// installs (a folder holding a run's data file); the files a run's database keeps are never offered (its data
// file only to a dialog that opens a run). A dialog asked for no folder starts in the last folder the user
// chose in any file dialog (the folder around it when that was a run's folder), else in the documents folder.
using TRunFileTest = bool (*)(const std::string& path);
struct TRunFiles {
    TRunFileTest isRunFolder = nullptr;    // a folder that holds a run
    TRunFileTest isRunDataFile = nullptr;  // the one file of a run's folder that opens the run
    TRunFileTest isDatabaseFile = nullptr; // any file the run's database keeps (the data file too)
};
void SetRunFiles(const TRunFiles& files);
// Whether a dialog offers the file at path.
bool OffersFile(const std::string& path, bool opensRun);
std::string StartFolder(const std::string& requested);
// The user chose path (a file, or a folder in a folder dialog).
void RememberChosenFolder(const std::string& path, bool isFolder);
std::string LastChosenFolder();
// Applies the rules to a dialog of the program: start folder, files offered, columns wide enough for their
// names and dates; remembers the folder the user chooses.
void KeepFileDialogRules(class QFileDialog& dialog, const std::string& requestedFolder, bool opensRun);

// "DXF File (*.dxf)|*.dxf|" as Qt name filters: "DXF File (*.dxf)".
std::vector<std::string> QtNameFilters(const std::string& filter);

// Installs itself for its lifetime; an empty queue answers Cancel.
class ScriptedCommonFileDialog final : public ICommonFileDialogService {
public:
    ScriptedCommonFileDialog();
    ~ScriptedCommonFileDialog() override;
    TOpenFileResult Run(const TOpenFileRequest& request) override;
    void Answer(std::string path, bool checkBox = false) {
        answers.push_back({true, std::move(path), checkBox, 0});
    }
    void AnswerCancel(int error = 0) { answers.push_back({false, {}, false, error}); }

    std::vector<TOpenFileRequest> requests;
    std::deque<TOpenFileResult> answers;

private:
    ICommonFileDialogService* previous;
};

// The plain Open and Save dialogs of platform/base over the common dialogs above.
class QtFileDialogService final : public IFileDialogService {
public:
    bool GetOpenFileName(FFileDialogRequest& request) override { return Run(request, false); }
    bool GetSaveFileName(FFileDialogRequest& request) override { return Run(request, true); }

private:
    bool Run(FFileDialogRequest& request, bool save);
};
