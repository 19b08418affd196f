/*
 * Runs the open, save and folder dialogs behind a replaceable service, and applies the program's
 * rules on which files show and where a dialog starts. QtFileDialogService turns its request into
 * a TOpenFileRequest and passes it to the installed service, by default the Qt one. That one
 * builds a QFileDialog and gives it to KeepFileDialogRules, which filters the listing and records
 * the chosen folder on acceptance. The file rules, the last folder and the installed service are
 * shared by the whole process without locking, so SetRunFiles affects dialogs already open as
 * well.
 */
#include "platform/gui/FileDialogs.h"

#include "platform/gui/QtServices.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>
#include <QUrl>

#include <filesystem>
#include <utility>

namespace {

TRunFiles runFiles;
std::string lastFolder;

// Hides what the program's rules do not offer; folders always show.
class TOfferedFiles final : public QSortFilterProxyModel {
public:
    TOfferedFiles(bool opens, QObject* parent) : QSortFilterProxyModel(parent), opensRun(opens) {}

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // The rules need a file path, which only a file system model can give; over another source
        // model nothing is hidden.
        if (!files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || OffersFile(files->filePath(index).toStdString(), opensRun);
    }

private:
    bool opensRun;
};

} // namespace

void SetRunFiles(const TRunFiles& files) {
    runFiles = files;
}

bool OffersFile(const std::string& path, bool opensRun) {
    // Until SetRunFiles supplies isDatabaseFile, every file is offered. Afterwards a file it
    // accepts is shown only when the dialog opens a run and isRunDataFile accepts it too.
    if (!runFiles.isDatabaseFile || !runFiles.isDatabaseFile(path))
        return true;
    return opensRun && runFiles.isRunDataFile && runFiles.isRunDataFile(path);
}

void RememberChosenFolder(const std::string& path, bool isFolder) {
    namespace fs = std::filesystem;
    // For a file in /data/run1 this gives /data/run1, and the step below goes up to /data only if
    // isRunFolder accepts run1. A chosen folder /data/run1 always gives /data. A bare file name
    // has no parent, so the earlier folder is kept.
    fs::path folder = isFolder ? fs::path(path) : fs::path(path).parent_path();
    // A run's folder is not where the user keeps other files: the next dialog starts beside it.
    if (isFolder || (runFiles.isRunFolder && runFiles.isRunFolder(folder.string())))
        folder = folder.parent_path();
    if (!folder.empty())
        lastFolder = folder.string();
}

std::string LastChosenFolder() {
    return lastFolder;
}

std::string StartFolder(const std::string& requested) {
    // A requested folder is returned without checking that it exists.
    if (!requested.empty())
        return requested;
    // The remembered folder may have been deleted or unmounted since the last dialog, so it is
    // tested before use.
    if (!lastFolder.empty() && std::filesystem::is_directory(lastFolder))
        return lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents.toStdString();
    return QDir::homePath().toStdString();
}

void KeepFileDialogRules(QFileDialog& dialog, const std::string& requestedFolder, bool opensRun) {
    dialog.setDirectory(QString::fromStdString(StartFolder(requestedFolder)));
    // The dialog is the model's parent and deletes it.
    dialog.setProxyModel(new TOfferedFiles(opensRun, &dialog));
    // The detail view's columns as wide as a long name and a date need.
    const QFontMetrics metrics(dialog.font());
    for (QTreeView* tree : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = tree->header();
        header->setMinimumSectionSize(metrics.horizontalAdvance("0000 KB") + 16);
        header->resizeSection(0, metrics.horizontalAdvance(QString(32, 'n')));
        for (int column = 1; column < header->count(); ++column)
            header->resizeSection(column, metrics.horizontalAdvance("00/00/0000 00:00 PM") + 16);
    }
    // The mode is read once here, so callers must set the file mode before calling this function.
    const bool folders = dialog.fileMode() == QFileDialog::Directory;
    // The signal comes while exec is still running, so the folder is already remembered when Run
    // returns. A cancelled dialog leaves it unchanged.
    QObject::connect(&dialog, &QFileDialog::accepted, &dialog, [&dialog, folders] {
        const QStringList chosen = dialog.selectedFiles();
        if (!chosen.isEmpty())
            RememberChosenFolder(chosen.front().toStdString(), folders);
    });
}

namespace {

class QtCommonFileDialogService final : public ICommonFileDialogService {
public:
    TOpenFileResult Run(const TOpenFileRequest& r) override {
        QFileDialog dialog(WidgetOf(r.owner), QString::fromStdString(r.title));
        // The program's own dialog, so that the extra check box can be placed in it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (r.kind == TOpenFileRequest::Directory) {
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
        } else if (r.kind == TOpenFileRequest::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // Qt asks before overwriting by default, so the missing flag has to switch the
            // question off.
            if (!(r.flags & OFN_OVERWRITEPROMPT))
                dialog.setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            dialog.setFileMode((r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
        }
        QStringList filters;
        for (const std::string& f : QtNameFilters(r.filter))
            filters << QString::fromStdString(f);
        // An empty filter string gives no entries, and the dialog then keeps its own default
        // filter.
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        if (!r.defaultExt.empty())
            dialog.setDefaultSuffix(QString::fromStdString(r.defaultExt));
        KeepFileDialogRules(dialog, r.initialDir, r.opensRun);
        if (!r.acceptLabel.empty())
            dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(r.acceptLabel));
        // This follows the start folder because selectFile with a full path moves the dialog to
        // that file's folder, which then wins over initialDir.
        if (!r.fileName.empty())
            dialog.selectFile(QString::fromStdString(r.fileName));
        if (!r.places.empty()) {
            // The places are added after the sidebar's existing entries, whereas the history is
            // replaced by them.
            QList<QUrl> side = dialog.sidebarUrls();
            QStringList history;
            for (const std::string& place : r.places) {
                side << QUrl::fromLocalFile(QString::fromStdString(place));
                history << QString::fromStdString(place);
            }
            dialog.setSidebarUrls(side);
            dialog.setHistory(history);
        }
        QCheckBox* check = nullptr;
        if (!r.checkBoxLabel.empty()) {
            check = new QCheckBox(QString::fromStdString(r.checkBoxLabel), &dialog);
            check->setChecked(r.checkBoxState);
            // Row rowCount() is a new one below the dialog's own controls, and the span of -1
            // stretches the box to the last column.
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
                grid->addWidget(check, grid->rowCount(), 0, 1, -1);
        }
        TOpenFileResult result;
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return result;
        result.ok = true;
        result.path = dialog.selectedFiles().front().toStdString();
        // Without a check box in the request this is false, whatever checkBoxState the request
        // held.
        result.checkBoxState = check && check->isChecked();
        return result;
    }
};

QtCommonFileDialogService qtDialogs;
// Null stands for the Qt service. The pointer is not owned, so an installed service must be taken
// out before it is destroyed.
ICommonFileDialogService* installed = nullptr;

} // namespace

ICommonFileDialogService& CommonFileDialogService() {
    return installed ? *installed : qtDialogs;
}
ICommonFileDialogService* SetCommonFileDialogService(ICommonFileDialogService* s) {
    return std::exchange(installed, s);
}

std::vector<std::string> QtNameFilters(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // A closing bar leaves start at the end of the string, so it adds no empty part.
    while (start < filter.size()) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<std::string> out;
    // Parts are read in pairs of description and patterns, and an unpaired last one is dropped.
    // "Text (*.txt)|*.txt|Data|*.dat;*.bin|" gives "Text (*.txt)" and "Data (*.dat *.bin)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        // The description usually names its patterns already; Qt takes them from the parentheses.
        out.push_back(parts[i].find('(') != std::string::npos ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    return out;
}

ScriptedCommonFileDialog::ScriptedCommonFileDialog() : previous(SetCommonFileDialogService(this)) {}
ScriptedCommonFileDialog::~ScriptedCommonFileDialog() {
    // Putting the earlier service back lets scripted dialogs nest, provided they are destroyed in
    // reverse order of creation.
    SetCommonFileDialogService(previous);
}

TOpenFileResult ScriptedCommonFileDialog::Run(const TOpenFileRequest& request) {
    // The request is recorded even when no answer is left, so requests can outnumber the answers
    // given.
    requests.push_back(request);
    if (answers.empty())
        return {};
    TOpenFileResult r = answers.front();
    answers.pop_front();
    return r;
}

bool QtFileDialogService::Run(FFileDialogRequest& request, bool save) {
    TOpenFileRequest r;
    r.kind = save ? TOpenFileRequest::Save : TOpenFileRequest::Open;
    r.owner = request.owner;
    r.title = request.title;
    // Each pair ends in a bar, the form QtNameFilters splits again; no filters give an empty
    // string.
    for (const auto& [text, pattern] : request.filters)
        r.filter += text + "|" + pattern + "|";
    r.initialDir = request.initialDir;
    r.fileName = request.fileName;
    r.places = request.places;
    r.acceptLabel = request.acceptLabel;
    r.opensRun = request.opensRun;
    // Opening demands an existing file, while saving carries at most the overwrite question.
    r.flags = save ? (request.overwritePrompt ? OFN_OVERWRITEPROMPT : 0u) : OFN_FILEMUSTEXIST;
    const TOpenFileResult result = CommonFileDialogService().Run(r);
    if (!result.ok)
        return false;
    // The chosen path replaces the suggested name only on success; after a cancel the request is
    // as the caller left it.
    request.fileName = result.path;
    return true;
}
