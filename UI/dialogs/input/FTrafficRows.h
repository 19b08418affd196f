#pragma once
// The vehicle-flow rows of the traffic sheets (the roadway dialog's and the traffic-choice dialog's): the
// names of vehicle types, pavements and control devices, the row text of one flow and its parse, and the
// vehicle-type list that offers a user type only while the run defines it.

#include "NOBJECT/FTrafficChoice.h"
#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class FRoadPoint;
class FRoadway;
class FVEPDocument;
class QBoxLayout;
class QLabel;
class TDialog;
class TSpreadSheet;

inline constexpr int kVehicleTypeCount = 10;
extern const char* const kVehicleTypeNames[kVehicleTypeCount];
inline constexpr int kPavementTypeCount = 4;
extern const char* const kPavementTypeNames[kPavementTypeCount];
inline constexpr int kControlDeviceCount = 5;
extern const char* const kControlDeviceNames[kControlDeviceCount];

// The code of a vehicle-type name, 9 ("Unknown") for any other text.
int16 VehicleTypeCode(const std::string& name);
const char* VehicleTypeName(int16 code);
// The index of a pavement name, 0 ("Average") for any other text.
int16 PavementTypeCode(const std::string& name);
const char* PavementTypeName(int16 code);

// The sheet columns of a flow, titles in column order; the speed columns are 3, 5, 8 and 12.
inline constexpr int kSpeedColumns[4] = {3, 5, 8, 12};
const std::vector<std::string>& TrafficColumnTitles();
const std::vector<double>& TrafficColumnWidths();

std::string FormatTrafficRow(const FVehicleFlowStruct& flow, int16 units);
// Fields in column order up to the first missing tab; the volume is held to 0..99999. A text without a
// tab changes nothing. False (the flow unchanged) when a number holds a comma that groups no digits.
bool ParseTrafficRow(const std::string& text, FVehicleFlowStruct& flow, int16 units);

// True when the emission holds an element of that user type whose similar type is not 9.
bool IsUserVehicleTypeDefined(int16 vehicleType, FEmission* emission, HWND owner);
// Column 1's list in every row: the standard types, the defined user types, "Unknown".
void LoadVehicleTypeList(TSpreadSheet& sheet, FVEPDocument& doc, HWND owner);

// Gives the segment that starts at point a private copy of source, named after the roadway and the point's
// number ("Main St::12"), in place of its old copy, which is deleted; false after a database error (shown).
bool GiveSegmentTraffic(FRoadway& roadway, FRoadPoint& point, const FTrafficChoice& source, HWND owner,
                        const char* sourceName);

// The sum of the day, evening and night percentages (entry type 2 Ldn, 3 Lden) over every row of a traffic
// sheet, each cell read as its row would be stored: how much of the ADT the rows share out.
long SheetSharesTotal(const TSpreadSheet& sheet, int16 entryType);

// What an Ldn or Lden page adds to its row: that each percentage is a share of the ADT for one vehicle type
// in one period, and the running total of the sheet's shares (control IDC_SHARES_TOTAL), kept up to date as
// the sheet changes while page lives. Returns the total's control.
inline constexpr int IDC_SHARES_TOTAL = 230;
QLabel* AddSharesTotal(TDialog& page, QBoxLayout& row, const TSpreadSheet& sheet, int16 entryType);
