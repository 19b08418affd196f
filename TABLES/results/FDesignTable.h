#pragma once
// What the result and barrier-description tables share: the barrier design they show (held in memory while
// shown), the design events (the shown design deleted closes the table, remembered under another name
// switches the table to the copy), the perturbation repaint, and the receiver-results base of the sound
// level and diagnosis tables with its results gate and reloads.

#include "TABLES/FTableView.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

class FBarrierDesign;
class FBarrierWrapper;
class FReceiver;
class PtSetBase;

// One design-time row of a table sheet: the cells given by column (from 1), the others empty, separated by
// tabs.
std::string DesignRow(int columns, std::initializer_list<std::pair<int, const char*>> cells);
// A sheet design of the given columns and widths (a width below 0 or missing: the default) whose design rows
// 1..H are rows, E of them extra heading templates; the column-title and units rows get lines between their
// columns.
FTableDesign ResultTableDesign(int columns, int extraRows, std::vector<double> widths,
                               std::vector<std::string> rows);

// Takes the design an opener left in a table class's slot and empties the slot.
FBarrierDesign* TakeDesignToShow(FBarrierDesign*& slot);

class FDesignTable : public FTableView {
public:
    // Holds design (may be null) while it is shown.
    FDesignTable(FVEPDocument& doc, int resourceId, const FTableDesign& sheetDesign, FBarrierDesign* design);
    ~FDesignTable() override;

    std::string GetHeadingPrefix() override { return "RESULTS:"; }
    std::string GetDesignName() override;
    bool HasBarrierDesign() override { return shownDesign != nullptr; }
    // Routes the codes the framework leaves to the tables: 29, 61, 62 and 70.
    bool HandleNotification(int code, std::intptr_t item) override;

    virtual bool OnDesignDeleted(FDesignRecord* record);
    virtual bool OnDesignReplaced(FDesignPairRecord* record);
    virtual bool OnResultsCalculated() { return true; }

    FBarrierDesign* ShownDesign() const { return shownDesign; }
    // Whether a perturbation record concerns the shown design.
    bool IsShownDesign(const PerturbNotificationStruct* record) const;

protected:
    // The design was switched to another one: the table reloads.
    virtual void DesignSwitched() { VnRevert(false); }
    // The design is gone and the table closes: nothing of the design may be used any more.
    virtual void DesignDropped() {}
    // The row's text as the sheet would show it.
    std::string SheetText(FSpreadRow& row);
    // Marks the row for the repaint of notification 29 when it is in the sheet and its text is not before.
    void MarkIfChanged(FSpreadRow& row, const std::string& before);
    HWND Owner();
    // The rows of every barrier of the shown design (addWrapper on each of its wrappers) or, without one,
    // of the run (AddObjectRows on each barrier); a database error is reported with the source's line.
    void AddBarrierRows(const std::function<void(FBarrierWrapper*)>& addWrapper, const char* source,
                        int designLine, int runLine);

    FBarrierDesign* shownDesign = nullptr;
};

// The tables of receivers with stored results: every receiver of the run, or the shown design's.
class FReceiverResultsTable : public FDesignTable {
public:
    FReceiverResultsTable(FVEPDocument& doc, int resourceId, const FTableDesign& sheetDesign,
                          FBarrierDesign* design);
    ~FReceiverResultsTable() override;

    int GetDataRowEnd() override { return rowCounter; }
    bool AcceptsObject(ViewNotificationStruct* record) override {
        return record && record->viewType == kViewReceiver;
    }
    // Rows only while the run holds results for some or all receivers.
    void LoadAllRows() override;
    bool VnObjectAdded(ViewNotificationStruct*) override { return true; }
    // Takes away the receiver's rows; no empty-table line comes.
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnResultsDiscarded(std::intptr_t) override { return OnResultsDiscarded(); }

    virtual bool OnResultsDiscarded() { return VnRevert(false); }
    bool OnResultsCalculated() override { return VnRevert(false); }
    // Each receiver's rows kept together on a printed page.
    std::vector<TSheetPrintSpec::Group> PrintGroups() override;
    // After a stopped calculation: how many receivers the export leaves out, and why.
    std::string LeftOutOfExport() override;

protected:
    void DesignSwitched() override;
    void DesignDropped() override;
    // After the rows of every receiver.
    virtual void AfterLoad() {}
    // Appends at the row counter and counts the row.
    void AppendRow(std::unique_ptr<FSpreadRow> row);
    // Rewrites the rows of that receiver that are in the sheet.
    void RewriteObjectRows(const PtOnDemandBase& ref);

    PtSetBase* receivers = nullptr;
    // 0 no set, 1 an all-receivers set of the table's own, 2 the shown design's receiver set.
    int16 ownership = 0;
    int32 rowCounter = 0;

private:
    void TakeReceiverSet();
};

// The dB level of an energy (sum of 10^(L/10) terms).
double LevelOf(double energy);
// The note of a table whose receivers' calculation was stopped: missing of all hold no results.
std::string MissingResultsText(int32 missing, int32 all);
// What Export says of those receivers: the file holds only the receivers with results.
inline constexpr unsigned IDS_EXPORT_LEAVES_OUT = 31128;
std::string MissingFromExportText(int32 missing, int32 all);

// Loads a reference's target for the length of a scope; the reference itself is a copy, so the owner's
// reference stays as it was.
template <class T> class FLoaded {
public:
    explicit FLoaded(const PtOnDemandBase& from) {
        static_cast<PtOnDemandBase&>(ref) = from;
        if (ref.HasTarget())
            code = ref.LoadTarget(object);
    }
    ~FLoaded() { ref.UnloadTarget(); }
    FLoaded(const FLoaded&) = delete;
    FLoaded& operator=(const FLoaded&) = delete;
    T* get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    // The database's code of a failed load (0 also when the reference names nothing).
    int16 Code() const { return code; }
    // Reports a failed load of a reference that names an object.
    bool Failed(HWND owner, const char* source, int line) const;

private:
    PtOnDemand<T> ref;
    T* object = nullptr;
    int16 code = 0;
};

void ReportTableDBError(HWND owner, int code, const char* source, int line);

// A row's GetObjects: the object (an FObject) and the second object loaded and handed out held.
void HandOutHeld(const PtOnDemandBase& objectRef, const PtOnDemandBase* secondRef, FObject*& object,
                 PtObject*& second);

template <class T> bool FLoaded<T>::Failed(HWND owner, const char* source, int line) const {
    if (object)
        return false;
    if (code)
        ReportTableDBError(owner, code, source, line);
    return true;
}
