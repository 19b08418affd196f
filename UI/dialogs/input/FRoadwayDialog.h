#pragma once
// The roadway input dialog: the run's roadways with their General, traffic, Flow Control and Notes pages,
// the sheet of road points and, on the traffic tab, the sheet of one segment's vehicle flows in its place.

#include "UI/dialogs/input/FObjectInputDialogs.h"

#include <memory>

class FRoadPoint;
class FRoadway;
class FRoadwayDialog;
class FTrafficChoice;
class QPushButton;

inline constexpr int IDD_ROADWAY_INPUT = 29000;
inline constexpr int IDC_TRAFFIC_SHEET = 144;
inline constexpr int IDC_SEGMENT_LIST = 222;
inline constexpr int IDC_COPY_TRAFFIC = 68;
inline constexpr unsigned IDS_COPY_TRAFFIC = 25665;
inline constexpr unsigned IDS_SELECT_SEGMENT_FIRST = 25666;

// The page of the traffic tab: the roadway's segments, the current one whose flows the traffic sheet
// shows, and Copy Traffic; the volume pages add the one volume their noise descriptor needs.
class FRoadwayTrafficChildTabDialog : public FObjectTabPage {
public:
    // volumeId: the edit of the segment's volume, 0 for none; volume: that field of the traffic choice.
    FRoadwayTrafficChildTabDialog(FRoadwayDialog& owner, FRoadway* roadway, int resourceId, int volumeId,
                                  const char* volumeLabel, int32 FTrafficChoice::*volume);
    ~FRoadwayTrafficChildTabDialog() override;
    int Transfer(void* buffer, int direction) override;

    // A view selected the roadway, or its segment that starts at the referenced point.
    void SelectSegment(PtOnDemandBase& pointReference);
    void EvSegmentSelected(int index);
    void CopyTraffic();
    // The current segment's traffic choice, found again through its start point at every call, so that
    // a copy given to the segment elsewhere is the one used.
    FTrafficChoice* SegmentTraffic() const;
    FRoadPoint* SegmentStart() const { return segment; }
    QComboBox* SegmentList() const { return segments; }

private:
    FRoadway* Roadway() const;
    void ReleaseSegment();
    // Makes the point (already held) the current segment start.
    void TakeSegment(FRoadPoint* point) { segment = point; }
    void RefillSheet();

    FRoadwayDialog& dialog;
    QComboBox* segments;
    QPushButton* copyButton;
    TValidatedEdit* volumeEdit = nullptr;
    int32 FTrafficChoice::*volumeField = nullptr;
    FRoadPoint* segment = nullptr;
    int16 inTransfer = 0;
};

// The traffic sheet: the rows of the current segment's vehicle flows.
class FRoadwayTrafficSheet : public FSpreadDialog {
public:
    explicit FRoadwayTrafficSheet(FRoadwayDialog& dialog);

    std::string GetPrintTitle() override;
    std::string GetRowText(FPoint*, int) override { return std::string(); }
    bool ParseRowText(const std::string&, FPoint*) override { return true; }
    FPolylineObject* GetObject() override;
    FVEPDocument* RunDocument() override;
    FPointOnDemandLSet* GetPointList() override { return nullptr; }
    FPoint* CreateNewPoint() override { return nullptr; }
    void SetDirty(bool dirty, bool affectsResults) override;
    bool IsDirty() override;
    PtSetBase* GetRowSet() override;
    PtObject* GetRowOwner() override;
    std::string GetRecordText(PtObject* record, int row) override;
    bool ParseRecordText(const std::string& text, PtObject* record) override;
    PtObject* CreateNewRecord() override;

protected:
    std::string MessageCaption() override;

private:
    FRoadwayTrafficChildTabDialog* Page() const;
    FRoadwayDialog& dialog;
};

class FRoadwayDialog : public FSegContDialog {
public:
    explicit FRoadwayDialog(FVEPDocument& document);
    ~FRoadwayDialog() override;

    int16 GetObjectKind() override { return kViewRoadway; }
    const char* GetDialogTitle() override { return "Roadway Input"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    void CreateNewObject() override;
    void SetColumnUnits() override;
    void SetTabCaptions() override;
    FChildTabDialog* CreateTabPage(int index) override;
    void SetupWindow() override;
    int Transfer(void* buffer, int direction) override;

    std::string GetPrintTitle() override { return "Roadway: <name>   "; }
    std::string GetRowText(FPoint* point, int row) override;
    bool ParseRowText(const std::string& text, FPoint* point) override;
    FPoint* CreateNewPoint() override;

    bool HandleNotification(int code, std::intptr_t item) override;
    bool VnObjectSelected(ViewNotificationStruct* record) override;
    bool VnPreferencesChanged(std::intptr_t) override;

    FRoadway* Roadway() const;
    FRoadwayTrafficSheet& TrafficSheet() { return *traffic; }
    FRoadwayTrafficChildTabDialog* TrafficPage() const;
    int16 Units();
    // The traffic entry type of the run (0 when the preferences cannot be read).
    int16 TrafficEntryType();

private:
    void PavementCheck(int col, int row);

    std::unique_ptr<FRoadwayTrafficSheet> traffic;
    std::vector<std::unique_ptr<FSpreadColumnHeader>> lengthHeaders;
    std::vector<std::unique_ptr<FSpreadColumnHeader>> speedHeaders;
};
