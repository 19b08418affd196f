#pragma once
// The input dialogs of a parallel-barrier design's parts: its cross-section surfaces (a sheet of their
// points), its analysis locations and its roadways (with the Traffic tab of each roadway's own traffic).
// Each is bound to one design by the parallel-barrier view and lists only that design's objects.

#include "NOBJECT/EMDesign.h"
#include "UI/dialogs/input/FObjectInputDialogs.h"

#include <memory>
#include <string>
#include <vector>

class FTrafficChoice;
class FVehicleFlowStruct;
class TSpreadSheet;

inline constexpr int IDD_PARALLEL_SURFACE = 25695;
inline constexpr int IDD_PARALLEL_RECEIVER = 23452;
inline constexpr int IDD_PARALLEL_SOURCE = 29750;
inline constexpr int IDC_TRAFFIC_SHEET = 144;
inline constexpr unsigned IDS_APPLY_BEFORE_DESIGN = 25048;

class FParallelObjectDialog : public FSegContDialog {
public:
    FParallelObjectDialog(FVEPDocument& document, int resourceId, int tabCount,
                          const std::vector<std::string>& titles, const std::vector<double>& widths,
                          const char* title, const char* printPrefix);
    ~FParallelObjectDialog() override;

    // Binds the dialog to design (again: reloads it) after asking to apply changes; Cancel keeps the old.
    void SetDesign(EMDesign* design);
    const EMDesignOnDemand& BoundDesign() const { return designRef; }

    const char* GetDialogTitle() override;
    // The template's description names the dialog whatever design it shows.
    bool IsViewNamed(const char* text) override;
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    void CreateNewObject() override;
    std::string GetPrintTitle() override { return printTitle; }
    std::string GetRowText(FPoint*, int) override { return std::string(); }
    bool ParseRowText(const std::string&, FPoint*) override { return true; }
    FPoint* CreateNewPoint() override;
    int16 UnitSystem();

protected:
    // The design's set of the dialog's kind.
    virtual PtSetBase& DesignSet(EMDesign& design) = 0;
    virtual FPolylineObject* NewFromPreferences(FPreferences& preferences, EMDesign* design) = 0;
    virtual FPoint* PlainPoint() { return new FPoint(); }

    EMDesignOnDemand designRef;

private:
    static EMDesignOnDemand* DesignLinkOf(PtObject* object);
    // Whether object is linked to the bound design.
    bool OfBoundDesign(PtObject* object);

    std::string title;
    std::string titleBuffer;
    std::string printTitle;
};

class FParallelSurfaceDialog : public FParallelObjectDialog {
public:
    explicit FParallelSurfaceDialog(FVEPDocument& document);
    int16 GetObjectKind() override { return kViewPBSurface; }
    FChildTabDialog* CreateTabPage(int index) override;
    void SetColumnUnits() override;
    std::string GetRowText(FPoint* point, int row) override;
    bool ParseRowText(const std::string& text, FPoint* point) override;

protected:
    PtSetBase& DesignSet(EMDesign& design) override { return design.surfaces; }
    FPolylineObject* NewFromPreferences(FPreferences& preferences, EMDesign* design) override;
    FPoint* PlainPoint() override { return new EMSurfacePoint(); }

private:
    std::vector<std::unique_ptr<FSpreadColumnHeader>> headers;
};

class FParallelReceiverDialog : public FParallelObjectDialog {
public:
    explicit FParallelReceiverDialog(FVEPDocument& document);
    int16 GetObjectKind() override { return kViewPBReceiver; }
    FChildTabDialog* CreateTabPage(int index) override;

protected:
    PtSetBase& DesignSet(EMDesign& design) override { return design.receivers; }
    FPolylineObject* NewFromPreferences(FPreferences& preferences, EMDesign* design) override;
};

class FParallelSourceDialog : public FParallelObjectDialog {
public:
    explicit FParallelSourceDialog(FVEPDocument& document);
    ~FParallelSourceDialog() override;
    int16 GetObjectKind() override { return kViewPBSource; }
    void SetupWindow() override;
    FChildTabDialog* CreateTabPage(int index) override;
    void SetTabCaptions() override;
    void SetColumnUnits() override;
    bool HandleNotification(int code, std::intptr_t item) override;
    bool VnPreferencesChanged(std::intptr_t) override;
    void RefreshDescriptorTab();

    TSpreadSheet* TrafficSheet() const { return trafficSheet; }
    // The traffic row text of a flow, and a row text read back into a flow.
    std::string TrafficRowText(const FVehicleFlowStruct& flow);
    void ParseTrafficRow(const std::string& text, FVehicleFlowStruct& flow);
    // The Traffic page refills the sheet from the current source's traffic (direction 1) or stores the
    // rows it holds (0).
    int TransferTraffic(int direction);
    void BuildVehicleList();
    // The Edit and File commands on the traffic sheet.
    void InsertTrafficRow(bool append);
    void DeleteTrafficRow();
    void HideTrafficColumns(const std::vector<int>& columns);
    int16 Descriptor();

protected:
    PtSetBase& DesignSet(EMDesign& design) override { return design.sources; }
    FPolylineObject* NewFromPreferences(FPreferences& preferences, EMDesign* design) override;

private:
    bool TrafficShowing();
    // The current source's traffic choice, loaded; null (an error reported) otherwise.
    FTrafficChoice* LoadTraffic();
    void ReleaseTraffic();
    void SupplyRows(TQueryData& query);
    void SaveRows(int first, int count);

    TSpreadSheet* trafficSheet;
    std::vector<std::unique_ptr<FSpreadColumnHeader>> speedHeaders;
    std::vector<double> trafficWidths;
    bool trafficLoading = false;
};

// The vehicle-type names of the Traffic tab, by type code 0 to 9.
extern const char* const kParallelVehicleNames[10];
