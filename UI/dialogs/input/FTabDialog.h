#pragma once
// Tabbed dialogs: a tab strip along the bottom and one page (a child dialog) above it, made when its tab
// is chosen and destroyed when another is, so only one page exists at a time.

#include "platform/gui/TDialog.h"
#include "platform/objdb/PtString.h"

#include <functional>

class FPolylineObject;
class PtObject;
class QComboBox;
class QLabel;
class QVBoxLayout;
class TTabStrip;

// The page area placeholder, the tab strip and the Close button of a tabbed dialog.
enum FTabDialogControl { IDC_TAB_PLACEHOLDER = 139, IDC_TAB_STRIP = 138, IDC_CLOSE = 12 };

class FChildTabDialog : public TDialog {
public:
    FChildTabDialog(QWidget* parent, int resourceId);
    // The object to show and the index of its entry in the owner's name list (-1 when not listed).
    virtual void SetObject(PtObject* object, int comboIndex) = 0;
    // 1: object to controls, 0: controls to object; the number of values moved.
    virtual int Transfer(void* buffer, int direction) = 0;
    // Enter and Escape inside a page close nothing.
    void EvCommand(int id) override;

    // Moves an object's name between the object and a page's name combo. A record that is no input
    // object takes a typed name through setName.
    static int TransferObjectName(FChildTabDialog& page, PtObject* object, QComboBox* combo, int direction,
                                  const std::function<void(const PtString&)>& setName = {});

protected:
    void accept() override {}
    void reject() override {}
};

class FTabDialog : public TDialog {
public:
    FTabDialog(QWidget* parent, int resourceId, int tabCount);
    ~FTabDialog() override;

    // The page of a 0-based tab, or none.
    virtual FChildTabDialog* CreateTabPage(int index) {
        (void)index;
        return nullptr;
    }
    virtual void SetTabCaptions() {}
    virtual void SetDirty(bool dirty, bool affectsResults) = 0;
    virtual bool IsDirty() = 0;
    void SetupWindow() override;
    virtual int Transfer(void* buffer, int direction);

    // Shows the page of a tab; with force even when it is the current one.
    void SelectTab(int index, bool force);
    FChildTabDialog* CurrentPage() const { return currentPage; }
    int CurrentIndex() const { return currentIndex; }
    TTabStrip* TabControl() const { return tabControl; }

protected:
    // The column left of the buttons: page area, what the dialog puts between, the tab strip.
    QVBoxLayout* LeftColumn() const { return left; }
    QVBoxLayout* ButtonColumn() const { return buttons; }

    int16 currentIndex = -1;
    QLabel* placeholder;
    TTabStrip* tabControl;
    FChildTabDialog* currentPage = nullptr;
    QPushButton* closeButton;

private:
    QVBoxLayout* left;
    QVBoxLayout* buttons;
    QVBoxLayout* pageArea;
};
