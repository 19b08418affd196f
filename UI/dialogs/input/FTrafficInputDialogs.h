#pragma once
// The traffic-choice dialog (the run's named traffic choices, their assignment to roadway segments
// selected in the plan view, and a parallel-barrier source's own traffic) and the user-defined vehicle
// emission dialog. Their objects are records rather than input objects: nothing is drawn for them.

#include "UI/dialogs/input/FSegContDialog.h"

#include <memory>
#include <string>

class EMDesign;
class EMSource;
class FEmission;
class FTrafficChoice;

inline constexpr int IDD_TRAFFIC_INPUT = 31000;
inline constexpr int IDD_EMISSION_INPUT = 31700;
inline constexpr int IDC_ASSIGN_TRAFFIC = 66;
inline constexpr unsigned IDS_ASSIGN_TRAFFIC = 25076;
inline constexpr unsigned IDS_APPLY_BEFORE_ASSIGN = 25618;
inline constexpr unsigned IDS_APPLY_BEFORE_SOURCE = 25048;

class FTrafficDialog : public FSegContDialog {
public:
    explicit FTrafficDialog(FVEPDocument& document);
    ~FTrafficDialog() override;

    // Shows a parallel-barrier source's own traffic copy, for good: one tab, no other choice.
    void ShowChoiceForSegment(FTrafficChoice* choice, EMDesign* design, EMSource* source);
    // Gives every selected roadway segment of the record a private copy of the current choice.
    bool AssignChoiceToSelection(FSelectionListRecord* record);
    // The Assignment page's button: asks the plan view for its selection.
    void RequestSelection();

    PtObject* GetCurrentRecord() const override;
    bool SetCurrentRecord(PtObject* record) override;
    FTrafficChoice* Choice() const { return choice; }
    int16 GetObjectKind() override { return kViewOther; }
    const char* GetDialogTitle() override;
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    void CreateNewObject() override;
    void SetColumnUnits() override;
    FChildTabDialog* CreateTabPage(int index) override;
    void SetupWindow() override;
    int Transfer(void* buffer, int direction) override;
    void UpdateButtons() override;
    bool Apply(bool force) override;
    bool HandleNotification(int code, std::intptr_t item) override;

    std::string GetPrintTitle() override { return "Traffic: <name>   "; }
    std::string GetRowText(FPoint*, int) override { return std::string(); }
    bool ParseRowText(const std::string&, FPoint*) override { return true; }
    FPoint* CreateNewPoint() override { return nullptr; }
    PtSetBase* GetRowSet() override;
    PtObject* GetRowOwner() override { return GetCurrentRecord(); }
    std::string GetRecordText(PtObject* record, int row) override;
    bool ParseRecordText(const std::string& text, PtObject* record) override;
    PtObject* CreateNewRecord() override;
    int16 Units();

private:
    FTrafficChoice* choice = nullptr;
    std::unique_ptr<PtOnDemand<EMDesign>> design;
    std::unique_ptr<PtOnDemand<EMSource>> source;
    std::vector<std::unique_ptr<FSpreadColumnHeader>> speedHeaders;
    std::string title = "Traffic Input";
};

class FEmissionDialog : public FSegContDialog {
public:
    explicit FEmissionDialog(FVEPDocument& document);
    ~FEmissionDialog() override;

    PtObject* GetCurrentRecord() const override;
    bool SetCurrentRecord(PtObject* record) override;
    int16 GetObjectKind() override { return kViewOther; }
    const char* GetDialogTitle() override { return "User-defined Vehicles"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    void CreateNewObject() override;
    FChildTabDialog* CreateTabPage(int index) override;
    void SetupWindow() override;
    void UpdateButtons() override;
    bool Apply(bool force) override;

    std::string GetPrintTitle() override { return "Emission: <name>   "; }
    std::string GetRowText(FPoint*, int) override { return std::string(); }
    bool ParseRowText(const std::string&, FPoint*) override { return true; }
    FPoint* CreateNewPoint() override { return nullptr; }
    PtSetBase* GetRowSet() override;
    PtObject* GetRowOwner() override { return GetCurrentRecord(); }
    std::string GetRecordText(PtObject* record, int row) override;
    bool ParseRecordText(const std::string& text, PtObject* record) override;
    PtObject* CreateNewRecord() override;

private:
    FEmission* emission = nullptr;
};
