/*
 * Keeps a document, its child documents and its views tied together, and carries notifications to
 * the views. Commit, Revert and IsDirty are built on the two delivery functions, which walk a
 * snapshot and test each view again before touching it, since a handler may open or close views.
 * Children and views unlink themselves when destroyed, and the destructors rely on that.
 */
#include "platform/docview/TDocument.h"

#include "platform/docview/TDocManager.h"

#include <algorithm>

TDocument::TDocument(TDocManager& docManager, TDocument* parentDoc)
    : manager(&docManager), parent(parentDoc) {
    // A child is listed by its parent alone, so the manager's list holds only top-level documents.
    if (parent)
        parent->children.push_back(this);
    else
        manager->documents.push_back(this);
}

TDocument::~TDocument() {
    // Each child erases itself from this list, so the loop takes the last one afresh instead of
    // iterating.
    while (!children.empty())
        delete children.back();
    while (!views.empty())
        delete views.back(); // a view detaches itself
    if (parent)
        parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), this),
                               parent->children.end());
    manager->DocumentDestroyed(this);
}

bool TDocument::Open(int mode, const char* newPath) {
    openMode = mode;
    if (newPath)
        SetDocPath(newPath);
    return true;
}

bool TDocument::Close() {
    for (TDocument* child : children)
        if (!child->Close())
            return false;
    return true;
}

bool TDocument::Commit(bool force) {
    // A view that leaves HandleNotification at its default answers false, which counts as a
    // refusal; without views the answer is true.
    if (!NotifyViews(vnCommit, force) && !force)
        return false;
    // Clears this document's own flag only: a dirty child or a view answering vnIsDirty still
    // makes IsDirty true.
    SetDirty(false);
    return true;
}

bool TDocument::Revert(bool clear) {
    if (!NotifyViews(vnRevert, clear))
        return false;
    SetDirty(false);
    return true;
}

bool TDocument::IsDirty() {
    if (dirtyFlag)
        return true;
    for (TDocument* child : children)
        if (child->IsDirty())
            return true;
    return QueryViews(vnIsDirty) != nullptr;
}

bool TDocument::CanClose() {
    for (TDocument* child : children)
        if (!child->CanClose())
            return false;
    return manager->FlushDoc(*this);
}

bool TDocument::HasView(const TView* view) const {
    return std::find(views.begin(), views.end(), view) != views.end();
}

namespace {
// A view as delivery found it: a view opened later at the same address is another view.
struct Pending {
    TView* view;
    unsigned id;
};
std::vector<Pending> Snapshot(const std::vector<TView*>& views) {
    std::vector<Pending> out;
    out.reserve(views.size());
    for (TView* v : views)
        out.push_back({v, v->GetViewId()});
    return out;
}
} // namespace

bool TDocument::StillHere(TView* view, unsigned id) const {
    // The list is searched first because the pointer may be dead and must not be followed. If view
    // 7 is deleted and view 8 gets its address, the id test tells them apart.
    return HasView(view) && view->GetViewId() == id;
}

bool TDocument::NotifyViews(int code, std::intptr_t item, TView* exclude) {
    // The views as they are now; one that closes meanwhile is skipped, one that opens waits for the next.
    bool all = true;
    for (const Pending& p : Snapshot(views)) {
        if (p.view == exclude || !StillHere(p.view, p.id))
            continue;
        // Delivery goes on after a refusal, so the remaining views are still told.
        if (!p.view->HandleNotification(code, item))
            all = false;
    }
    return all;
}

TView* TDocument::QueryViews(int code, std::intptr_t item, TView* exclude) {
    for (const Pending& p : Snapshot(views)) {
        if (p.view == exclude || !StillHere(p.view, p.id))
            continue;
        // The handler may have closed its own view; such an answer is dropped and the search goes
        // on, so no dead pointer is returned.
        if (p.view->HandleNotification(code, item) && StillHere(p.view, p.id))
            return p.view;
    }
    return nullptr;
}

bool TDocument::SetDocPath(const char* newPath) {
    path = newPath ? newPath : "";
    // Only an empty title is taken from the path: "docs/plan.txt" cuts at 4 and gives "plan.txt".
    // An existing title survives a new path.
    if (title.empty()) {
        std::size_t cut = path.find_last_of("/\\");
        SetTitle(cut == std::string::npos ? path.c_str() : path.c_str() + cut + 1);
    }
    return true;
}

void TDocument::SetTitle(const char* newTitle) {
    title = newTitle ? newTitle : "";
    std::vector<Pending> snapshot = Snapshot(views);
    int index = 0;
    for (const Pending& p : snapshot) {
        // Counted before the test, so a view closing midway does not shift later numbers. A sole
        // view gets 0, two views get 1 and 2.
        ++index;
        if (StillHere(p.view, p.id))
            p.view->SetDocTitle(title.c_str(), snapshot.size() > 1 ? index : 0);
    }
}

void TDocument::AttachView(TView* view) {
    views.push_back(view);
}

void TDocument::DetachView(TView* view) {
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}
