#pragma once
// The traffic of every roadway segment as the run's noise descriptor needs it: one table per descriptor
// for the five standard vehicle types and one for the four user-defined ones. A row shows the values of
// its segment's traffic choice; the last point of a roadway starts no segment and shows its name only.

#include "TABLES/input/FRoadwayInputTable.h"

#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"

#include <array>

struct TrafficChoiceNotificationStruct;

// The values of one vehicle column group, taken from the first flow of its vehicle type.
class BaseVehicleInfo {
public:
    virtual ~BaseVehicleInfo() = default;
    virtual void SetFromFlow(const FVehicleFlowStruct* flow) = 0;
    // The group's cells: its integers, then its speed; empty cells when nothing was set.
    void Write(FCellWriter& w) const;
    int16 isSet = 0;
    Float32KilometersMilesPerHour speed;

protected:
    virtual std::vector<long> Values() const = 0;
    virtual int ValueCount() const = 0;
};

class LEQVehicleInfo : public BaseVehicleInfo {
public:
    void SetFromFlow(const FVehicleFlowStruct* flow) override;
    int32 volume = 0;

protected:
    std::vector<long> Values() const override { return {volume}; }
    int ValueCount() const override { return 1; }
};

class LEQPVehicleInfo : public BaseVehicleInfo {
public:
    void SetFromFlow(const FVehicleFlowStruct* flow) override;
    int16 percentage = 0;

protected:
    std::vector<long> Values() const override { return {percentage}; }
    int ValueCount() const override { return 1; }
};

class LDNVehicleInfo : public BaseVehicleInfo {
public:
    void SetFromFlow(const FVehicleFlowStruct* flow) override;
    int16 dayPercentage = 0;
    int16 nightPercentage = 0;

protected:
    std::vector<long> Values() const override { return {dayPercentage, nightPercentage}; }
    int ValueCount() const override { return 2; }
};

class CNELVehicleInfo : public BaseVehicleInfo {
public:
    void SetFromFlow(const FVehicleFlowStruct* flow) override;
    int16 dayPercentage = 0;
    int16 eveningPercentage = 0;
    int16 nightPercentage = 0;

protected:
    std::vector<long> Values() const override { return {dayPercentage, eveningPercentage, nightPercentage}; }
    int ValueCount() const override { return 3; }
};

// The five standard vehicle types in groups 0 to 4, headed by the digits '1' to '5'.
struct FPredefinedVehicleInterface {
    static constexpr bool kUserDefined = false;
    static int DigitVehicle(char c) { return c >= '1' && c <= '5' ? c - '1' : 9; }
    static int16 ColumnGroup(int16 t) { return t >= 0 && t <= 4 ? t : int16(-1); }
};

// The four user-defined vehicle types in groups 0 to 3, headed by the digits '1' to '4'.
struct FUserDefinedVehicleInterface {
    static constexpr bool kUserDefined = true;
    static int DigitVehicle(char c) { return c >= '1' && c <= '4' ? c - '1' + 5 : 9; }
    static int16 ColumnGroup(int16 t) { return t >= 5 && t <= 8 ? int16(t - 5) : int16(-1); }
};

// A traffic row of one road point.
class FTrafficInputRow : public FRoadInputRow {
public:
    FTrafficInputRow(FPolylineObject* roadway, FPoint* roadPoint, int16 position);
    void FormatCells(TSpreadSheet& sheet, int r) override;
    virtual int16 VehicleColumnGroup(int16 vehicleType) const = 0;

    using Infos = std::array<std::unique_ptr<BaseVehicleInfo>, 5>;
    // Fills the infos from the traffic choice's flows and gives its total volume or ADT; 0 or the
    // database code (reported).
    int16 LoadVehicleInfos(const FTrafficChoiceOnDemand& ref, Infos& infos, int32& total, bool& hasChoice);

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
    virtual int16 Metric() const = 0;
    virtual std::unique_ptr<BaseVehicleInfo> NewInfo() const = 0;
};

template <class Info, int16 M> class FMetricTrafficRow : public FTrafficInputRow {
public:
    using FTrafficInputRow::FTrafficInputRow;

protected:
    int16 Metric() const override { return M; }
    std::unique_ptr<BaseVehicleInfo> NewInfo() const override { return std::make_unique<Info>(); }
};

using FLEQTrafficInputRow = FMetricTrafficRow<LEQVehicleInfo, kLAeq1hVolumes>;
using FLEQPTrafficInputRow = FMetricTrafficRow<LEQPVehicleInfo, kLAeq1hPercentages>;
using FLDNTrafficInputRow = FMetricTrafficRow<LDNVehicleInfo, kLdn>;
using FCNELTrafficInputRow = FMetricTrafficRow<CNELVehicleInfo, kLden>;

template <class MetricRow, class Vehicles> class FVehicleTrafficRow : public MetricRow, public Vehicles {
public:
    using MetricRow::MetricRow;
    int16 VehicleColumnGroup(int16 vehicleType) const override { return Vehicles::ColumnGroup(vehicleType); }
};

using FPredefinedLEQInputRow = FVehicleTrafficRow<FLEQTrafficInputRow, FPredefinedVehicleInterface>;
using FUserDefinedLEQInputRow = FVehicleTrafficRow<FLEQTrafficInputRow, FUserDefinedVehicleInterface>;
using FPredefinedLEQPInputRow = FVehicleTrafficRow<FLEQPTrafficInputRow, FPredefinedVehicleInterface>;
using FUserDefinedLEQPInputRow = FVehicleTrafficRow<FLEQPTrafficInputRow, FUserDefinedVehicleInterface>;
using FPredefinedLDNInputRow = FVehicleTrafficRow<FLDNTrafficInputRow, FPredefinedVehicleInterface>;
using FUserDefinedLDNInputRow = FVehicleTrafficRow<FLDNTrafficInputRow, FUserDefinedVehicleInterface>;
using FPredefinedCNELInputRow = FVehicleTrafficRow<FCNELTrafficInputRow, FPredefinedVehicleInterface>;
using FUserDefinedCNELInputRow = FVehicleTrafficRow<FCNELTrafficInputRow, FUserDefinedVehicleInterface>;

class FTrafficInputTable : public FInputTable {
public:
    FTrafficInputTable(FVEPDocument& doc, int16 metric);
    int GetDataRowEnd() override { return dataEnd; }
    std::string GetHeadingTitle() override;
    bool VnPreferencesChanged(std::intptr_t item) override;
    bool HandleNotification(int code, std::intptr_t item) override;
    bool OnTrafficChoiceChanged(TrafficChoiceNotificationStruct* record);

    virtual int16 VehicleColumnGroup(int16 vehicleType) = 0;
    virtual std::unique_ptr<FSpreadRow> CreateTrafficRow(FRoadway& roadway, FRoadPoint& point,
                                                         int16 position) = 0;
    virtual int16 GetMetric() = 0;

protected:
    void BuildObjectRows(FPolylineObject& object) override;
};

// The window names by noise descriptor, standard vehicles first.
extern const char* const kTrafficTableNames[4][2];

template <int16 M, class Row, class Vehicles>
class FTrafficTableOf : public FTrafficInputTable, public Vehicles {
public:
    explicit FTrafficTableOf(FVEPDocument& doc) : FTrafficInputTable(doc, M) {}
    int VehicleFromDigit(char digit) override { return Vehicles::DigitVehicle(digit); }
    const char* GetTableName() override { return kTrafficTableNames[M][Vehicles::kUserDefined ? 1 : 0]; }
    int16 VehicleColumnGroup(int16 vehicleType) override { return Vehicles::ColumnGroup(vehicleType); }
    std::unique_ptr<FSpreadRow> CreateTrafficRow(FRoadway& roadway, FRoadPoint& point,
                                                 int16 position) override {
        return std::make_unique<Row>(&roadway, &point, position);
    }
    int16 GetMetric() override { return M; }
};

using FPredefinedLEQTrafficInputTable =
    FTrafficTableOf<kLAeq1hVolumes, FPredefinedLEQInputRow, FPredefinedVehicleInterface>;
using FUserDefinedLEQTrafficInputTable =
    FTrafficTableOf<kLAeq1hVolumes, FUserDefinedLEQInputRow, FUserDefinedVehicleInterface>;
using FPredefinedLEQPTrafficInputTable =
    FTrafficTableOf<kLAeq1hPercentages, FPredefinedLEQPInputRow, FPredefinedVehicleInterface>;
using FUserDefinedLEQPTrafficInputTable =
    FTrafficTableOf<kLAeq1hPercentages, FUserDefinedLEQPInputRow, FUserDefinedVehicleInterface>;
using FPredefinedLDNTrafficInputTable =
    FTrafficTableOf<kLdn, FPredefinedLDNInputRow, FPredefinedVehicleInterface>;
using FUserDefinedLDNTrafficInputTable =
    FTrafficTableOf<kLdn, FUserDefinedLDNInputRow, FUserDefinedVehicleInterface>;
using FPredefinedCNELTrafficInputTable =
    FTrafficTableOf<kLden, FPredefinedCNELInputRow, FPredefinedVehicleInterface>;
using FUserDefinedCNELTrafficInputTable =
    FTrafficTableOf<kLden, FUserDefinedCNELInputRow, FUserDefinedVehicleInterface>;
