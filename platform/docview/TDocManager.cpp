/*
 * Runs the life of documents: the File commands pick a template, CreateDoc makes the document,
 * opens or initialises it and asks for a first view, and DeleteDocument ends it. Choices go
 * through overridable Select functions, which answer with a 1-based position in the filtered list
 * they were given. Documents without a parent add themselves to the shared list when constructed
 * and leave it through DocumentDestroyed, which also moves the current document on. Saving,
 * reverting and closing act on that current document and do nothing without one.
 */
#include "platform/docview/TDocManager.h"

#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <cstring>

TDocManager::TDocManager(int m) : mode(m) {}

TDocManager::~TDocManager() {
    // Each document's destructor takes it out of the list, which ends the loop. The templates are
    // still alive here, since members go after this body, and the hooks called meanwhile are this
    // class's empty ones, not a derived manager's.
    while (!documents.empty())
        delete documents.back();
}

TDocTemplate& TDocManager::AddTemplate(std::unique_ptr<TDocTemplate> tmpl) {
    // The order of adding is the order offered for picking. The returned reference stays valid as
    // the list grows, because only the owning pointers move.
    templates.push_back(std::move(tmpl));
    return *templates.back();
}

TDocTemplate* TDocManager::FindTemplate(const char* description) const {
    for (const auto& t : templates)
        if (description && t->GetDescription() == description)
            return t.get();
    return nullptr;
}

bool TDocManager::HasDocument(const TDocument* doc) const {
    return std::find(documents.begin(), documents.end(), doc) != documents.end();
}

// Called by every document's destructor. A child document is not in the list, so the erase finds
// nothing, but it may still be current. With A, B and C open, destroying the current A makes C
// current.
void TDocManager::DocumentDestroyed(TDocument* doc) {
    documents.erase(std::remove(documents.begin(), documents.end(), doc), documents.end());
    if (current == doc)
        current = documents.empty() ? nullptr : documents.back();
}

void TDocManager::DeleteDocument(TDocument* doc) {
    if (!doc)
        return;
    // Views and hook are told while the document and its views are still whole; the delete then
    // destroys the views too.
    doc->NotifyViews(vnDocClosed);
    DocumentClosed(*doc);
    delete doc;
}

std::vector<TDocTemplate*> TDocManager::TemplatesFor(TDocument* doc, bool views) {
    std::vector<TDocTemplate*> out;
    for (const auto& t : templates) {
        // Hidden templates are left out of the file choices but still offered for views. With A
        // hidden and B and C visible, a file pick of 2 means C, so picks index this list, not
        // templates.
        if (!t->IsVisible() && !views)
            continue;
        if (doc && !t->IsMyKindOfDoc(*doc))
            continue;
        out.push_back(t.get());
    }
    return out;
}

TDocument* TDocManager::CreateDoc(TDocTemplate& tmpl, const char* path, TDocument* parent, long flags) {
    TDocument* doc = tmpl.ConstructDoc(*this, parent);
    if (!doc)
        return nullptr;
    doc->SetTemplate(&tmpl);
    bool ok;
    if (flags & dtNewDoc) {
        if (path)
            doc->SetDocPath(path);
        ok = doc->InitDoc();
    } else {
        // Opening needs a path; without one the document is discarded like a failed open.
        ok = path && doc->Open(0, path);
    }
    if (!ok) {
        delete doc;
        return nullptr;
    }
    // Set only after success, so a failed attempt leaves the previous current document in place,
    // and before the hook and first view, which can already rely on it.
    current = doc;
    DocumentCreated(*doc);
    if (!(flags & dtNoAutoView) && !tmpl.IsFlagSet(dtNoAutoView))
        CreateView(*doc);
    return doc;
}

TView* TDocManager::CreateView(TDocument& doc, TDocTemplate* tmpl) {
    if (!tmpl) {
        std::vector<TDocTemplate*> kinds = TemplatesFor(&doc, true);
        int pick = SelectViewType(kinds.data(), int(kinds.size()));
        if (pick <= 0 || pick > int(kinds.size()))
            return nullptr;
        tmpl = kinds[std::size_t(pick - 1)];
    }
    TView* view = tmpl->ConstructView(doc);
    if (view) {
        // The new view attached itself in its constructor and is counted here: a first view gets
        // index 0, a second gets 2.
        if (!doc.GetTitle().empty())
            view->SetDocTitle(doc.GetTitle().c_str(),
                              doc.GetViews().size() > 1 ? int(doc.GetViews().size()) : 0);
        ViewCreated(*view);
    }
    return view;
}

void TDocManager::CmFileNew() {
    std::vector<TDocTemplate*> kinds = TemplatesFor(nullptr, false);
    int pick = SelectDocType(kinds.data(), int(kinds.size()));
    if (pick <= 0 || pick > int(kinds.size()))
        return;
    CreateDoc(*kinds[std::size_t(pick - 1)], nullptr, nullptr, dtNewDoc);
}

void TDocManager::CmFileOpen() {
    std::vector<TDocTemplate*> kinds = TemplatesFor(nullptr, false);
    char path[256] = "";
    int pick = SelectDocPath(kinds.data(), int(kinds.size()), path, int(sizeof path), 0, false);
    if (pick <= 0 || pick > int(kinds.size()) || !*path)
        return;
    CreateDoc(*kinds[std::size_t(pick - 1)], path, nullptr, 0);
}

void TDocManager::CmFileSave() {
    TDocument* doc = GetCurrentDoc();
    if (!doc)
        return;
    if (doc->GetDocPath().empty()) {
        CmFileSaveAs();
        return;
    }
    doc->Commit(false);
}

void TDocManager::CmFileSaveAs() {
    TDocument* doc = GetCurrentDoc();
    if (!doc)
        return;
    std::vector<TDocTemplate*> kinds = TemplatesFor(doc, false);
    char path[256] = "";
    if (SelectDocPath(kinds.data(), int(kinds.size()), path, int(sizeof path), 0, true) <= 0 || !*path)
        return;
    doc->SetDocPath(path);
    // Forced, so the dirty flag is cleared even when a view answers false.
    doc->Commit(true);
}

void TDocManager::CmFileClose() {
    TDocument* doc = GetCurrentDoc();
    if (!doc || !doc->CanClose())
        return;
    if (doc->Close())
        DeleteDocument(doc);
}

void TDocManager::CmFileRevert() {
    TDocument* doc = GetCurrentDoc();
    if (doc && doc->IsDirty())
        doc->Revert(false);
}

bool TDocManager::FlushDoc(TDocument& doc) {
    // A refused commit leads to the question again; the loop ends on a successful save, on No, or
    // on any other answer, which stops the caller.
    while (doc.IsDirty()) {
        std::string text = "Save changes to " +
                           (doc.GetTitle().empty() ? std::string("the document") : doc.GetTitle()) + "?";
        int answer = MessageBox(nullptr, text, "", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            if (doc.Commit(false))
                return true;
        } else if (answer == IDNO) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

int TDocManager::SelectDocPath(TDocTemplate**, int, char* path, int buflen, long, bool) {
    if (path && buflen > 0)
        path[0] = '\0';
    return 0;
}

int TDocManager::SelectViewType(TDocTemplate**, int count) {
    return count >= 1 ? 1 : 0;
}

int TDocManager::SelectDocType(TDocTemplate**, int count) {
    return count >= 1 ? 1 : 0;
}

int TDocManager::PostDocError(TDocument& doc, unsigned id, unsigned style) {
    FResourceString text(ApplicationModule(), 200);
    return MessageBox(nullptr, text.Load(id), doc.GetTitle(), style);
}
