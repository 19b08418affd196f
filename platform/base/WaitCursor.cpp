/*
 * Holds the current wait-cursor service, falling back to one that does nothing; the fallback is
 * reported as nullptr, which reinstalls it when passed back.
 */
#include "platform/base/WaitCursor.h"

namespace {
class NoWaitCursor final : public IWaitCursorService {
public:
    void Push() override {}
    void Pop() override {}
};
NoWaitCursor noCursor;
IWaitCursorService* current = &noCursor;
} // namespace

IWaitCursorService& WaitCursorService() {
    return *current;
}

IWaitCursorService* SetWaitCursorService(IWaitCursorService* service) {
    IWaitCursorService* previous = current == &noCursor ? nullptr : current;
    current = service ? service : &noCursor;
    return previous;
}
