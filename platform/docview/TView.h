#pragma once
// A view of a document: it is told of changes through numbered notifications.

#include <cstdint>
#include <string>

class TDocument;

// Notifications every document sends.
inline constexpr int vnDocOpened = 3;
inline constexpr int vnDocClosed = 4;
inline constexpr int vnCommit = 5;   // item: force flag
inline constexpr int vnRevert = 6;   // item: clear flag
inline constexpr int vnIsDirty = 7;  // query
inline constexpr int vnIsWindow = 8; // query, item: window handle

// Property flags.
inline constexpr int pfGetText = 1;
inline constexpr int pfGetBinary = 2;
inline constexpr int pfConstant = 4;
inline constexpr int pfSettable = 8;

class TView {
public:
    explicit TView(TDocument& document);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    TDocument& GetDocument() const { return *doc; }
    unsigned GetViewId() const { return viewId; }

    virtual const char* GetViewName() = 0;
    // The view's window, or nullptr for a view without one.
    virtual void* GetWindow() { return nullptr; }
    // Sets the caption from the document's name; index marks a second window on one document.
    virtual bool SetDocTitle(const char* docname, int index);
    // Answers a notification: returns true when the view handles code and answers yes.
    virtual bool HandleNotification(int code, std::intptr_t item);
    // Whether the view's window may close now (a view with unapplied edits may ask the user).
    virtual bool CanClose() { return true; }
    // Brings the view's window to the top (a view without a window does nothing).
    virtual void BringWindowToTop() {}

    virtual int PropertyCount() { return 2; }
    virtual int FindProperty(const char* name);
    virtual int PropertyFlags(int index);
    virtual const char* PropertyName(int index);
    virtual int GetProperty(int index, void* dest, int textlen);
    virtual bool SetProperty(int, const void*) { return false; }

private:
    TDocument* doc;
    unsigned viewId;
};
