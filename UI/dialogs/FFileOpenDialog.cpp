/*
 * Shows a file-open dialog with one added check box and carries the answer back through the
 * caller's request, which is held by reference and so must outlive the dialog. The constructor
 * loads the request's title, filters, flags and file name into the Qt dialog. Execute takes its
 * answer from an installed dialog service or else from the window, and writes the path and box
 * state into the request only when it returns IDOK.
 */
#include "UI/dialogs/FFileOpenDialog.h"

#include "platform/gui/QtServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QStringList>

FFileOpenDialog::FFileOpenDialog(QWidget* parent, TOpenFileRequest& d, const char* checkBoxCaption,
                                 int resourceId, const char* title)
    : QFileDialog(parent ? parent : WidgetOf(d.owner)), data(d) {
    setObjectName("FFileOpenDialog");
    // F1 finds the dialog's page by it.
    setProperty("resourceId", resourceId);
    // The program's own dialog, which can hold the extra box.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode((data.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A title passed by the caller wins over the request's title, and "Open" is used when both are
    // empty.
    const std::string caption = title && *title ? title : data.title.empty() ? "Open" : data.title;
    setWindowTitle(QString::fromStdString(caption));
    QStringList filters;
    for (const std::string& f : QtNameFilters(data.filter))
        filters << QString::fromStdString(f);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!data.defaultExt.empty())
        setDefaultSuffix(QString::fromStdString(data.defaultExt));
    KeepFileDialogRules(*this, data.initialDir, data.opensRun);
    if (!data.fileName.empty())
        selectFile(QString::fromStdString(data.fileName));

    option = new QCheckBox(QString::fromUtf8(checkBoxCaption ? checkBoxCaption : ""), this);
    option->setObjectName("option");
    option->setProperty("controlId", static_cast<int>(IDC_OPTION_CHECK));
    option->setChecked(false);
    // The box becomes a new last row that spans to the right edge of the grid (column span -1).
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(option, grid->rowCount(), 0, 1, -1);
    // clicked is raised by the user, not by setChecked, which is why Execute sets optionState
    // itself after a service has answered.
    connect(option, &QCheckBox::clicked, this, [this] { optionState = option->checkState() == Qt::Checked; });
}

int FFileOpenDialog::Execute() {
    // An installed common-dialog service (a test's script) answers in place of the window.
    ICommonFileDialogService* installed = SetCommonFileDialogService(nullptr);
    // The setter hands back the previous service, so installing null reveals the current one,
    // which must be put back at once.
    SetCommonFileDialogService(installed);
    if (installed) {
        // The service works on a copy, so a cancelled answer leaves the caller's request as it
        // was.
        TOpenFileRequest asked = data;
        asked.kind = TOpenFileRequest::Open;
        asked.title = windowTitle().toStdString();
        asked.checkBoxLabel = option->text().toStdString();
        asked.checkBoxState = optionState;
        const TOpenFileResult answer = installed->Run(asked);
        if (!answer.ok)
            return IDCANCEL;
        option->setChecked(answer.checkBoxState);
        optionState = answer.checkBoxState;
        data.fileName = answer.path;
        data.checkBoxState = optionState;
        return IDOK;
    }
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return IDCANCEL;
    data.fileName = selectedFiles().front().toStdString();
    data.checkBoxState = optionState;
    return IDOK;
}
