/*
 * Keeps one process-wide pointer to the dialog service, starting at a built-in one that cancels
 * everything.
 */
#include "platform/base/FileDialog.h"

namespace {
class CancelAll final : public IFileDialogService {
public:
    bool GetOpenFileName(FFileDialogRequest&) override { return false; }
    bool GetSaveFileName(FFileDialogRequest&) override { return false; }
};
CancelAll cancelAll;
IFileDialogService* current = &cancelAll;
} // namespace

IFileDialogService& FileDialogService() {
    return *current;
}

IFileDialogService* SetFileDialogService(IFileDialogService* service) {
    // Null stands for the built-in service both ways, so passing the result back later restores
    // the earlier state.
    IFileDialogService* previous = current == &cancelAll ? nullptr : current;
    current = service ? service : &cancelAll;
    return previous;
}
