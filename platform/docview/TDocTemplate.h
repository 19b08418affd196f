/*
 * Separates the manager from concrete classes: it sees only the abstract template, while
 * TDocTemplateT supplies the factories and type tests for one document and view pair. The flags
 * steer which templates are offered and whether a first view is made.
 */
#pragma once
// Document templates: how a kind of document and its views are made, with the description and filter that
// the file dialogs show.

#include "platform/docview/TDocument.h"

#include <string>

// Template flags.
inline constexpr long dtNewDoc = 0x0001;
// Works from either side: set in CreateDoc's flags or on the template, it suppresses the first
// view.
inline constexpr long dtNoAutoView = 0x0002;
inline constexpr long dtSingleView = 0x0004;
inline constexpr long dtUpdateDir = 0x0008;
inline constexpr long dtHidden = 0x0010;
inline constexpr long dtSelected = 0x0020;
inline constexpr long dtReadOnly = 0x0040;
inline constexpr long dtOverwritePrompt = 0x0080;
inline constexpr long dtAutoOpen = 0x0100;

class TDocTemplate {
public:
    TDocTemplate(const char* description, const char* filter, const char* directory, const char* defaultExt,
                 long flags);
    virtual ~TDocTemplate() = default;

    virtual TDocument* ConstructDoc(TDocManager& manager, TDocument* parent) = 0;
    virtual TView* ConstructView(TDocument& doc) = 0;
    virtual bool IsMyKindOfDoc(TDocument& doc) = 0;
    virtual bool IsMyKindOfView(TView& view) = 0;

    const std::string& GetDescription() const { return description; }
    const std::string& GetFileFilter() const { return filter; }
    const std::string& GetDirectory() const { return directory; }
    void SetDirectory(const std::string& dir) { directory = dir; }
    const std::string& GetDefaultExt() const { return defaultExt; }
    long GetFlags() const { return flags; }
    // With several bits in flag, one of them being set is enough.
    bool IsFlagSet(long flag) const { return (flags & flag) != 0; }
    void SetFlag(long flag) { flags |= flag; }
    void ClearFlag(long flag) { flags &= ~flag; }
    bool IsVisible() const { return !IsFlagSet(dtHidden); }

private:
    std::string description;
    std::string filter;
    std::string directory;
    std::string defaultExt;
    long flags;
};

// A template for a document class D and view class V (constructed from a D&).
template <class D, class V> class TDocTemplateT : public TDocTemplate {
public:
    using TDocTemplate::TDocTemplate;
    // The caller gets a bare pointer, but the TDocument constructor has already entered the object
    // with its parent or the manager, whose destructor deletes it.
    TDocument* ConstructDoc(TDocManager& manager, TDocument* parent) override {
        return new D(manager, parent);
    }
    // The cast is unchecked, so doc must be a D; test with IsMyKindOfDoc before passing a document
    // of unknown kind.
    TView* ConstructView(TDocument& doc) override { return new V(static_cast<D&>(doc)); }
    // Classes derived from D are accepted as well.
    bool IsMyKindOfDoc(TDocument& doc) override { return dynamic_cast<D*>(&doc) != nullptr; }
    bool IsMyKindOfView(TView& view) override { return dynamic_cast<V*>(&view) != nullptr; }
};
