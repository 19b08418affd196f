#pragma once
// The receiver input dialog: a receiver's position, height and dwelling units, its criteria and notes on
// tab pages, and in the sheet its adjustment list, one row per roadway segment whose contribution at the
// receiver is raised by an adjustment in dB. The list is taken from the plan view's selection, shown
// there, or edited as text.

#include "UI/dialogs/input/FObjectInputDialogs.h"

class FReceiver;
struct FSelectionListRecord;

inline constexpr int IDD_RECEIVER_INPUT = 23000;
inline constexpr int kAdjustmentsTab = 2;

class FReceiverDialog : public FSegContDialog {
public:
    explicit FReceiverDialog(FVEPDocument& document);
    ~FReceiverDialog() override;

    int16 GetObjectKind() override { return kViewReceiver; }
    const char* GetDialogTitle() override { return "Receiver Input"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    void CreateNewObject() override;
    FChildTabDialog* CreateTabPage(int index) override;
    void SetupWindow() override;
    int Transfer(void* buffer, int direction) override;
    std::string GetPrintTitle() override;
    // The sheet lists the adjustment list, not points.
    PtSetBase* GetRowSet() override;
    std::string GetRecordText(PtObject* member, int row) override;
    bool ParseRecordText(const std::string& text, PtObject* member) override;
    std::string GetRowText(FPoint*, int) override { return std::string(); }
    bool ParseRowText(const std::string&, FPoint*) override { return true; }
    FPoint* CreateNewPoint() override { return nullptr; }
    bool HandleNotification(int code, std::intptr_t item) override;
    bool VnObjectSelected(ViewNotificationStruct* record) override;
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;

    FReceiver* CurrentReceiver() const;
    // The plan view's answer to Select: its selected segments become the list.
    bool AddSelectionToAdjustmentList(FSelectionListRecord* record);
    // The receiver's point for the General page: its first stored point, held until PutBackPoint, or for a
    // receiver without one a point kept in memory and added to the receiver when the changes are applied.
    FPoint* TakePoint();
    void PutBackPoint(FPoint* point);
    bool HasPendingPoint() const { return pendingPoint != nullptr; }
    // The sheet again from the adjustment list.
    void ReloadSheet();

private:
    void FormatSheet();
    void AdjustmentRowSelected(int col1, int row1, int col2, int row2);
    void DropPendingPoint();

    FPoint* pendingPoint = nullptr;
    FPolylineObject* pendingFor = nullptr;
};
