#pragma once
// The base of every object input dialog: a modeless window on the run that lists the run's objects of
// one kind by name, shows the current one on tab pages and its points in the sheet, and creates,
// applies, reverts and deletes objects inside one nested transaction of the run database that it begins
// at the first change. At most one dialog of a run holds unapplied changes; the others' views hear of
// every applied change.

#include "UI/dialogs/input/FSpreadDialog.h"
#include "UI/dialogs/input/FTabDialog.h"
#include "UI/views/FVEPView.h"
#include "platform/gui/QtServices.h"

#include <memory>
#include <string>
#include <vector>

class QComboBox;

enum FSegContControl { IDC_APPLY = 40, IDC_NEW = 16, IDC_DELETE = 17, IDC_SEPARATOR = 171, IDC_NAME = 200 };
inline constexpr int CM_DIALOG_HELP = 262;
inline constexpr int IDC_DIALOG_HELP = 998;

// The questions and reports of the object dialogs.
inline constexpr unsigned IDS_DELETE_OBJECT = 25049;
inline constexpr unsigned IDS_NESTING_ERROR = 25611;
inline constexpr unsigned IDS_UNITS_CHANGING = 25613;
inline constexpr unsigned IDS_UNAPPLIED_CHANGES = 25619;
inline constexpr unsigned IDS_APPLY_BEFORE_SELECT = 25656;
inline constexpr unsigned IDS_APPLY_BEFORE_CLOSE = 25657;
inline constexpr unsigned IDS_APPLY_BEFORE_NEW = 25658;

// The names of the run's objects of one kind, each with a reference to its object.
class FObjectSelectNameListComboData {
public:
    FObjectSelectNameListComboData() = default;
    ~FObjectSelectNameListComboData() { Clear(); }
    FObjectSelectNameListComboData(const FObjectSelectNameListComboData&) = delete;
    FObjectSelectNameListComboData& operator=(const FObjectSelectNameListComboData&) = delete;

    void Clear();
    void LoadFromSet(PtSetBase* set, HWND owner);
    // Lists a stored object with a name.
    void Add(PtObject* object);
    int FindIndexOf(const PtOnDemandBase& reference) const;
    int FindIndexOfObject(const PtObject* object) const;
    int SelectEntryOf(const PtObject* object);
    void RemoveAt(int index);
    void RenameOrAdd(PtObject* object, const std::string& name, bool select);
    bool IsEmpty() const { return entries.empty(); }
    int Count() const { return int(entries.size()); }
    const std::string& NameAt(int index) const { return entries[std::size_t(index)].name; }
    PtOnDemand<FObject>& ReferenceAt(int index) { return *entries[std::size_t(index)].reference; }
    int Selection() const { return selection; }
    void FillCombo(QComboBox& combo) const;

private:
    struct Entry {
        std::string name;
        std::unique_ptr<PtOnDemand<FObject>> reference;
    };
    std::vector<Entry> entries;
    int selection = -1;
};

// The title of a sheet column with the unit of the run's unit system: "X (ft)".
class FSpreadColumnHeader {
public:
    FSpreadColumnHeader(int column, TSpreadSheet& sheet) : column(column), sheet(sheet) {}
    void SetUnits(const char* unitName);

private:
    std::string header;
    int column;
    TSpreadSheet& sheet;
};

class FSegContDialog : public FTabDialog, public FSpreadDialog, public FVEPView {
public:
    FSegContDialog(FVEPDocument& document, QWidget* parent, int resourceId, int tabCount,
                   const std::vector<std::string>& columnTitles, const std::vector<double>& columnWidths);
    ~FSegContDialog() override;

    // The kind's hooks.
    virtual int16 GetObjectKind() = 0;
    virtual const char* GetDialogTitle() = 0;
    // A new set whose objects fill the name list; none without a database.
    virtual std::unique_ptr<PtSetBase> CreateNameSet() = 0;
    // Releases the current object and makes a new one, assigned to the run but not stored.
    virtual void CreateNewObject() = 0;
    virtual void SetColumnUnits() {}

    FPolylineObject* GetCurrentObject() const { return current; }
    // The edited object as the database holds it: the current input object, unless the dialog's objects
    // are records of another kind (traffic choices, the emission) that the dialog holds itself.
    virtual PtObject* GetCurrentRecord() const { return current; }
    // Makes the record current (none: no current object); false when it is not of the dialog's kind.
    virtual bool SetCurrentRecord(PtObject* record);
    FPolylineObject* GetNotifyObject() const { return current; }
    void SetCurrentObject(FPolylineObject* object) { current = object; }
    std::string GetObjectName() const;

    // The dialog.
    void SetupWindow() override;
    int Transfer(void* buffer, int direction) override;
    void SetDirty(bool dirty, bool affectsResults) override;
    bool IsDirty() override { return dirty != 0; }
    bool CanClose() override;
    void EvCommand(int id) override;
    virtual void UpdateButtons();
    virtual bool Apply(bool force);
    bool Revert();
    int QueryApplyChanges(unsigned messageId);
    void ReleaseCurrentObject();
    void NewObject();
    void DeleteObject();
    void CloseDialog();
    bool SelectObjectByIndex(int index, bool notify);
    bool SelectObject(PtOnDemand<FObject>& reference, bool notify);
    PtObject* LoadObjectNames(FObjectSelectNameListComboData& list);
    FObjectSelectNameListComboData& NameList() { return nameList; }
    // The caption of the dialog's messages: its title, and the run's while it runs modeless.
    std::string DialogCaption();
    int16 TransactionLevel() const { return transactionLevel; }
    bool ResultsUntouched() const { return resultsUntouched; }

    // The sheet's hooks.
    FPolylineObject* GetObject() override { return current; }
    FVEPDocument* RunDocument() override { return GetVEPDocument(); }
    FPointOnDemandLSet* GetPointList() override { return current ? current->GetPointSet() : nullptr; }

    // The view.
    const char* GetViewName() override { return GetDialogTitle(); }
    const char* GetViewTypeName() override { return "Container Dialog"; }
    void* GetWindow() override { return static_cast<QWidget*>(this); }
    bool SetDocTitle(const char* docname, int index) override;
    bool HandleNotification(int code, std::intptr_t item) override;
    void BringWindowToTop() override;
    bool Notification35(ObjectEditQueryStruct* record) override;
    bool VnEditQuery(ObjectEditQueryStruct* record);
    bool VnObjectSelected(ViewNotificationStruct* record) override;
    bool VnObjectAdded(ViewNotificationStruct* record) override;
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnAllObjectsChanged(ViewNotificationStruct*) override;
    bool VnUnitsChanged(std::intptr_t) override;
    bool VnUnitsChanging(std::intptr_t) override;
    bool VnRunReverted(std::intptr_t) override;
    bool VnIsDirty() override { return dirty != 0; }
    bool VnRevert(bool) override { return Revert(); }
    // A clean dialog has nothing to apply, whatever the caller forces.
    bool VnCommit(bool force) override { return !dirty || Apply(force); }

protected:
    std::string MessageCaption() override { return DialogCaption(); }
    void closeEvent(QCloseEvent* event) override;
    HWND Handle() { return HandleOf(this); }
    // Selects the point (second) of the current object in the sheet.
    void SelectPointInSheet(PtObject* point);
    void SheetBlockSelected(int col1, int row1, int col2, int row2);
    // Re-reads a stored current object; false when it no longer exists (it is then let go).
    void RereadCurrent(bool report);

    FPolylineObject* current = nullptr;
    FObjectSelectNameListComboData nameList;
    int16 transactionLevel = -1;
    bool resultsUntouched = true;
    bool helpShown = false;
    bool closing = false;
    QPushButton* newButton;
    QPushButton* applyButton;
    QPushButton* deleteButton;
};
