#pragma once
// Tables > Sound-level Results > Diagnosis by Vehicle Type: for each receiver with stored results its total
// level and, one row per vehicle type the run defines, the partial level of that type's traffic. The
// per-type energies are stored for the heights as entered only, so a design changes the receivers listed
// and nothing else.

#include "TABLES/results/FDesignTable.h"

class FPoint;

class FResultsByVehicleRow : public FSpreadRow {
public:
    // continuation 0 on a receiver's first row, which carries its name, number and total.
    FResultsByVehicleRow(FReceiver* receiver, FPoint* point, int16 vehicleType, int16 continuation);

    const PtOnDemandBase* GetObjectRef() const override { return &receiver; }
    const PtOnDemandBase* GetSecondRef() const override { return &point; }
    void WriteCells(tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowData; }

private:
    PtOnDemand<FReceiver> receiver;
    PtOnDemand<PtObject> point;
    int16 vehicleType;
    int16 continuation;
    float totalLevel = 0.0f;
    float partialLevel = 0.0f;
    int16 invalid = 0;
};

inline constexpr char kDiagnosisByVehicleTableName[] = "Diagnosis by Vehicle Type";

class FSoundResultsByVehicleTable : public FReceiverResultsTable {
public:
    explicit FSoundResultsByVehicleTable(FVEPDocument& doc);

    int GetExtraHeadingRows() override { return 3; }
    std::string GetHeadingTitle() override { return "SOUND-LEVEL DIAGNOSIS BY VEHICLE TYPE"; }
    // The levels are those of the heights as entered, whatever the design.
    bool HasBarrierDesign() override { return false; }
    void AddObjectRows(FObject* object, bool adding) override;
    void LoadAllRows() override;
    const char* GetTableName() override { return kDiagnosisByVehicleTableName; }
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnObjectPerturbed(PerturbNotificationStruct*) override { return true; }
    bool HandleNotification(int code, std::intptr_t item) override;

    // Bit t set when vehicle type t gets rows.
    uint16_t VehicleMask() const { return vehicleMask; }

    static inline FBarrierDesign* DesignToShow = nullptr;

private:
    uint16_t vehicleMask = 0x1f;
};
