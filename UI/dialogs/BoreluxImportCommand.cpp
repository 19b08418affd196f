/*
 * Runs the import command as a chain of early exits, each returning 0 before the run is touched:
 * unapplied edits, then the file dialog, then an importer that is not usable. An installed maker
 * supplies the sink only when the caller passes none.
 */
#include "UI/dialogs/BoreluxImportCommand.h"

#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FFileOpenDialog.h"
#include "UI/imports/FBoreluxInput.h"
#include "platform/base/WaitCursor.h"
#include "platform/docview/TView.h"
#include "platform/gui/QtServices.h"

namespace {
FImportedObjectSinkMaker& SinkMaker() {
    // Built on first call, so a maker can be installed even during static initialisation.
    static FImportedObjectSinkMaker maker;
    return maker;
}
} // namespace

void SetImportedObjectSinkMaker(FImportedObjectSinkMaker maker) {
    SinkMaker() = std::move(maker);
}

int ImportBoreluxFile(QWidget* parent, FVEPDocument& run, FImportedObjectSink* sink) {
    TOpenFileRequest data;
    data.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    data.filter = kBoreluxFilter;
    data.defaultExt = kBoreluxDefaultExt;
    if (TView* editing = run.FindUnappliedEdit(true, IDS_BORE_APPLY_FIRST, nullptr)) {
        editing->BringWindowToTop();
        return 0;
    }
    FFileOpenDialog dialog(parent, data, kBoreluxCheckBox, IDD_IMPORT_FILE_OPEN, kBoreluxDialogTitle);
    if (dialog.Execute() != IDOK)
        return 0;
    // Declared before the importer so that a made sink is destroyed after it; the importer gets
    // only a raw pointer.
    std::unique_ptr<FImportedObjectSink> madeSink;
    if (!sink && SinkMaker()) {
        madeSink = SinkMaker()(run);
        sink = madeSink.get();
    }
    FBoreluxInput input(HandleOf(parent), run, sink);
    if (!input.IsUsable())
        return 0; // the run's preferences could not be read: that was reported
    FWaitCursorScope hourglass;
    return input.Import(data.fileName, dialog.IsOptionChecked());
}
