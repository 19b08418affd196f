#pragma once
// A document and the views that show it. Notifications reach the views one at a time, synchronously, and
// delivery goes on safely when a view closes or opens while it runs.

#include "platform/docview/TView.h"

#include <cstdint>
#include <string>
#include <vector>

class TDocManager;
class TDocTemplate;

class TDocument {
public:
    TDocument(TDocManager& manager, TDocument* parent = nullptr);
    // Deletes the views still attached.
    virtual ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    virtual bool InitDoc() { return true; }
    virtual bool Open(int mode, const char* path = nullptr);
    virtual bool Close();
    // Tells the views (vnCommit) and clears the dirty flag; false when a view refuses and force is not set.
    virtual bool Commit(bool force = false);
    // Tells the views (vnRevert) and clears the dirty flag.
    virtual bool Revert(bool clear = false);
    virtual bool IsOpen() { return false; }
    // The dirty flag, a dirty child document, or a view that answers vnIsDirty.
    virtual bool IsDirty();
    // Every child can close, then the document manager's save question.
    virtual bool CanClose();

    // Sends code to every view but exclude; true when every view that was asked answered true.
    bool NotifyViews(int code, std::intptr_t item = 0, TView* exclude = nullptr);
    // Asks the views but exclude in turn; gives the first that answers true, or nullptr.
    TView* QueryViews(int code, std::intptr_t item = 0, TView* exclude = nullptr);

    const std::string& GetDocPath() const { return path; }
    virtual bool SetDocPath(const char* newPath);
    const std::string& GetTitle() const { return title; }
    // Also re-titles every view.
    virtual void SetTitle(const char* newTitle);
    void SetDirty(bool dirty = true) { dirtyFlag = dirty; }
    bool DirtyFlag() const { return dirtyFlag; }
    int GetOpenMode() const { return openMode; }
    void SetOpenMode(int mode) { openMode = mode; }

    TDocTemplate* GetTemplate() const { return tmpl; }
    void SetTemplate(TDocTemplate* t) { tmpl = t; }
    TDocManager& GetDocManager() const { return *manager; }
    TDocument* GetParentDoc() const { return parent; }
    const std::vector<TView*>& GetViews() const { return views; }
    bool HasView(const TView* view) const;

private:
    friend class TView;
    void AttachView(TView* view);
    void DetachView(TView* view);
    bool StillHere(TView* view, unsigned id) const;

    TDocManager* manager;
    TDocument* parent;
    std::vector<TDocument*> children;
    std::vector<TView*> views;
    TDocTemplate* tmpl = nullptr;
    std::string path;
    std::string title;
    bool dirtyFlag = false;
    int openMode = 0;
};
