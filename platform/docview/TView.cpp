/*
 * Ties a view to its document for its whole life and gives the default answers for notifications
 * and the two built-in properties. Property numbers start at 1, and 0 means not found.
 */
#include "platform/docview/TView.h"

#include "platform/docview/TDocManager.h"

#include <cstring>

namespace {
// Raised for each view made, so a new view at a reused address has a different id.
unsigned nextViewId = 1;
const char* const kPropertyNames[] = {"View Class", "View Name"};
} // namespace

TView::TView(TDocument& document) : doc(&document), viewId(nextViewId++) {
    doc->AttachView(this);
}

TView::~TView() {
    if (doc->HasView(this)) {
        doc->DetachView(this);
        // The derived part is already destroyed, so the hook must treat the view as a plain TView.
        doc->GetDocManager().ViewDestroyed(*this);
    }
}

bool TView::SetDocTitle(const char*, int) {
    return false;
}

bool TView::HandleNotification(int, std::intptr_t) {
    return false;
}

int TView::FindProperty(const char* name) {
    for (int i = 0; i < 2; ++i)
        if (name && std::strcmp(name, kPropertyNames[i]) == 0)
            return i + 1;
    return 0;
}

int TView::PropertyFlags(int index) {
    return index == 1 || index == 2 ? pfGetText | pfConstant : 0;
}

const char* TView::PropertyName(int index) {
    return index == 1 || index == 2 ? kPropertyNames[index - 1] : nullptr;
}

int TView::GetProperty(int index, void* dest, int textlen) {
    const char* text = index == 1 ? "TView" : index == 2 ? GetViewName() : nullptr;
    if (!text || textlen <= 0 || !dest)
        return 0;
    int n = int(std::strlen(text));
    int copy = n < textlen ? n : textlen;
    std::memcpy(dest, text, std::size_t(copy));
    static_cast<char*>(dest)[copy] = '\0';
    return n;
}
