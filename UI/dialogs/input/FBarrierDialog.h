#pragma once
// The barrier input dialog: walls and berms, their barrier-wide values on tab pages and one sheet row per
// barrier point, each row describing the segment that starts at its point. A wall's segment keeps two
// lists of roadway segments (those it shields standing on a structure, and those whose sound it reflects)
// that the row's buttons show in the plan view, take from the plan view's selection or edit as text.

#include "UI/dialogs/input/FObjectInputDialogs.h"

#include <memory>
#include <vector>

class FBarrier;
class FBarrierPoint;
struct FSelectionListRecord;

inline constexpr int IDD_BARRIER_INPUT = 25600;

// The sheet's columns of a barrier point's segment.
enum FBarrierColumn {
    kBarrierOnStructureColumn = 10,
    kBarrierReflectionsColumn = 11,
    kBarrierShowColumn = 12,
    kBarrierSelectColumn = 13,
    kBarrierEditColumn = 14,
};

class FBarrierDialog : public FSegContDialog {
public:
    explicit FBarrierDialog(FVEPDocument& document);
    ~FBarrierDialog() override;

    int16 GetObjectKind() override { return kViewBarrier; }
    const char* GetDialogTitle() override { return "Barrier Input"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    void CreateNewObject() override;
    void SetColumnUnits() override;
    FChildTabDialog* CreateTabPage(int index) override;
    void SetTabCaptions() override;
    void SetupWindow() override;
    int Transfer(void* buffer, int direction) override;
    std::string GetPrintTitle() override;
    std::string GetRowText(FPoint* point, int row) override;
    bool ParseRowText(const std::string& text, FPoint* point) override;
    FPoint* CreateNewPoint() override;
    bool HandleNotification(int code, std::intptr_t item) override;

    FBarrier* CurrentBarrier() const;
    std::string CurrentCaption() const;
    // A click on a check-box or button cell of the sheet.
    void SheetButton(int col, int row);
    // The plan view's answer to Select: the selection becomes the active row's list.
    bool VnBarrierSelection(FSelectionListRecord* record);

private:
    void FormatSheet();
    // Show, Select and Edit of a row by the "Structure" (flag on structure) or "Reflections" rule.
    void SetRowButtons(int row, bool flag, bool listEmpty);
    void ReevaluateRow(int row, FBarrierPoint* point, bool reflections, bool fromCells);
    void ReevaluateRows(bool reflections);
    // The resource of the page that tab index shows for the current barrier; 0 for none.
    int PageResource(int index) const;
    void ShowList(FBarrierPoint* point, bool reflections);
    void EditList(FBarrierPoint* point, int row, bool reflections);

    std::vector<std::unique_ptr<FSpreadColumnHeader>> headers;
};
