#pragma once
// The document manager: templates, open documents, the current one, and the File commands.

#include "platform/docview/TDocTemplate.h"

#include <memory>
#include <vector>

// Manager modes.
inline constexpr int dmSDI = 0x0001;
inline constexpr int dmMDI = 0x0002;
inline constexpr int dmMenu = 0x0004;
inline constexpr int dmSaveEnable = 0x0010;
inline constexpr int dmNoRevert = 0x0020;

class TDocManager {
public:
    explicit TDocManager(int mode);
    // Deletes the documents still open.
    virtual ~TDocManager();
    TDocManager(const TDocManager&) = delete;
    TDocManager& operator=(const TDocManager&) = delete;

    int GetMode() const { return mode; }
    TDocTemplate& AddTemplate(std::unique_ptr<TDocTemplate> tmpl);
    const std::vector<std::unique_ptr<TDocTemplate>>& GetTemplates() const { return templates; }
    TDocTemplate* FindTemplate(const char* description) const;

    // Makes a document of tmpl: a new one (dtNewDoc: InitDoc) or one opened from path (Open); then, unless
    // dtNoAutoView, its first view. nullptr when it cannot be made or opened.
    TDocument* CreateDoc(TDocTemplate& tmpl, const char* path, TDocument* parent, long flags);
    // Makes a view of doc with tmpl, or with the view type that SelectViewType picks.
    TView* CreateView(TDocument& doc, TDocTemplate* tmpl = nullptr);

    virtual void CmFileNew();
    virtual void CmFileOpen();
    virtual void CmFileSave();
    virtual void CmFileSaveAs();
    virtual void CmFileClose();
    virtual void CmFileRevert();

    // Asks whether to save a dirty document; true when the caller may go on.
    virtual bool FlushDoc(TDocument& doc);
    // The file dialog: fills path and gives the chosen template's number (1 and up), or 0. This base has no
    // dialog and gives 0.
    virtual int SelectDocPath(TDocTemplate** templates, int count, char* path, int buflen, long flags,
                              bool save);
    // The view to make for a document: a template number (1 and up), or 0 for none.
    virtual int SelectViewType(TDocTemplate** templates, int count);
    // The template for File > New: a number (1 and up), or 0.
    virtual int SelectDocType(TDocTemplate** templates, int count);
    // A message box about doc with string-table text id.
    virtual int PostDocError(TDocument& doc, unsigned id, unsigned style);

    TDocument* GetCurrentDoc() const { return current; }
    void SetCurrentDoc(TDocument* doc) { current = doc; }
    const std::vector<TDocument*>& GetDocuments() const { return documents; }
    bool HasDocument(const TDocument* doc) const;
    // Closes (without asking) and deletes doc.
    void DeleteDocument(TDocument* doc);

    // Hooks for the window system.
    virtual void ViewCreated(TView&) {}
    virtual void ViewDestroyed(TView&) {}
    virtual void DocumentCreated(TDocument&) {}
    virtual void DocumentClosed(TDocument&) {}

private:
    friend class TDocument;
    friend class TView;
    void DocumentDestroyed(TDocument* doc);
    std::vector<TDocTemplate*> TemplatesFor(TDocument* doc, bool views);

    int mode;
    std::vector<std::unique_ptr<TDocTemplate>> templates;
    std::vector<TDocument*> documents;
    TDocument* current = nullptr;
};
