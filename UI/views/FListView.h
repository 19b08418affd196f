#pragma once
// A read-only text view of a run: lines written by other parts of the program (the input checks' reports)
// shown in the order written. It never edits its run: edit commands do nothing, it is never dirty, and
// commit and revert succeed without doing anything.

#include "CALCSND/debugstream.h"
#include "platform/base/WinTypes.h"
#include "platform/docview/TView.h"
#include "platform/gui/Commands.h"

#include <QListWidget>

#include <string>

class FVEPDocument;

class FListView : public QListWidget, public TView, public TCommandTarget, public IDebugListView {
public:
    explicit FListView(FVEPDocument& document, QWidget* parent = nullptr);
    ~FListView() override;

    FVEPDocument* GetVEPDocument() const;
    const char* GetViewName() override { return "List View"; }
    void* GetWindow() override { return static_cast<QWidget*>(this); }
    bool SetDocTitle(const char* docname, int index) override;
    bool CanClose() override { return true; }
    bool HandleNotification(int code, std::intptr_t item) override;
    void BringWindowToTop() override { raise(); }

    void SetTitleText(std::string_view text) override;
    const std::string& GetTitleText() const { return titleText; }

    // IDebugListView
    void ClearLines() override { clear(); }
    void AddLine(std::string_view line) override;

    // The lines, top to bottom.
    std::vector<std::string> Lines() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string titleText = "List View";
    int16 titleIndex = 0;
    bool placed = false;
};
