/*
 * Converts traffic rows between records and tab-separated text, maps type names to codes, and
 * fills the sheet's vehicle type list. It also gives a roadway point its private copy of a traffic
 * choice and shows a running total of the percentage columns. FormatTrafficRow, ParseTrafficRow
 * and the column titles share one order of twelve fields, which the column numbers in
 * SheetSharesTotal rely on as well. The conversions keep no state, whereas GiveSegmentTraffic
 * deletes and stores database objects.
 */
#include "UI/dialogs/input/FTrafficRows.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/input/FSpreadDialog.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"

#include "platform/gui/TDialog.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// A code is the position of its name, so "Heavy Truck" is 2. Reordering a table would change the
// meaning of stored codes.
const char* const kVehicleTypeNames[kVehicleTypeCount] = {
    "Auto",  "Medium Truck", "Heavy Truck", "Buses", "Motorcycle",
    "User1", "User2",        "User3",       "User4", "Unknown"};
const char* const kPavementTypeNames[kPavementTypeCount] = {"Average", "DGAC", "OGAC", "PCC"};
const char* const kControlDeviceNames[kControlDeviceCount] = {"None", "Stop", "Signal", "Toll", "Onramp"};

namespace {
constexpr const char* kSource = "UI\\TRFCTDLG";

// The match is exact, including case: "auto" does not find "Auto" and yields the fallback.
template <std::size_t N> int16 CodeOf(const char* const (&names)[N], const std::string& text, int16 other) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i])
            return int16(i);
    return other;
}
} // namespace

int16 VehicleTypeCode(const std::string& name) {
    return CodeOf(kVehicleTypeNames, name, kNoVehicleType);
}

// A code outside the table, such as -1, gets the name for no vehicle type instead of reading past
// the array.
const char* VehicleTypeName(int16 code) {
    return code >= 0 && code < kVehicleTypeCount ? kVehicleTypeNames[code]
                                                 : kVehicleTypeNames[kNoVehicleType];
}

// An unknown name becomes code 0, "Average", matching the fallback in PavementTypeName.
int16 PavementTypeCode(const std::string& name) {
    return CodeOf(kPavementTypeNames, name, 0);
}

const char* PavementTypeName(int16 code) {
    return code >= 0 && code < kPavementTypeCount ? kPavementTypeNames[code] : kPavementTypeNames[0];
}

const std::vector<std::string>& TrafficColumnTitles() {
    static const std::vector<std::string> titles{"Vehicle Type", "Veh / hr", "Speed",   "Percent",
                                                 "Speed",        "% Day",    "% Night", "Speed",
                                                 "% Day",        "%Evening", "%Night",  "Speed"};
    return titles;
}

const std::vector<double>& TrafficColumnWidths() {
    static const std::vector<double> widths{3, 14, 9, 11, 9, 11, 8, 8, 11, 8, 9, 8, 11};
    return widths;
}

std::string FormatTrafficRow(const FVehicleFlowStruct& f, int16 units) {
    char text[500];
    // Speeds are written in the given unit system, so the text must be parsed with the same units.
    // The cast to long fits %ld whatever type int32 is.
    std::snprintf(text, sizeof text, "%s\t%ld\t%.2f\t%d\t%.2f\t%d\t%d\t%.2f\t%d\t%d\t%d\t%.2f\r",
                  VehicleTypeName(f.vehicleType), long(f.volume), f.volumeSpeed.GetInUnits(units), f.percent,
                  f.percentSpeed.GetInUnits(units), f.ldnDayPercent, f.ldnNightPercent,
                  f.ldnSpeed.GetInUnits(units), f.ldenDayPercent, f.ldenEveningPercent, f.ldenNightPercent,
                  f.ldenSpeed.GetInUnits(units));
    return text;
}

bool ParseTrafficRow(const std::string& text, FVehicleFlowStruct& f, int16 units) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\r' || c == '\n')
            break;
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // A row without a tab is accepted and changes nothing.
    if (fields.size() < 2)
        return true;
    // All numbers are checked before the first one is stored, so a refused row leaves the record
    // untouched.
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (!Ungroup(fields[i]))
            return false;
    const auto has = [&](std::size_t i) { return i < fields.size(); };
    const auto integer = [&](std::size_t i) { return std::strtol(fields[i].c_str(), nullptr, 10); };
    const auto decimal = [&](std::size_t i) { return std::strtod(fields[i].c_str(), nullptr); };
    f.vehicleType = VehicleTypeCode(fields[0]);
    // The volume is limited rather than refused: 120000 is stored as 99999 and -5 as 0.
    f.volume = int32(std::clamp(integer(1), 0L, 99999L));
    if (!has(2))
        return true;
    f.volumeSpeed.SetInUnits(units, decimal(2));
    // This table and the next cover fields 3 to 11, slot k standing for field k + 3. Exactly one
    // of the two has a target in each slot: k = 4 is field 7, the Ldn speed, shown in sheet column
    // 8. Fields missing at the end keep their old values.
    int16* integers[] = {&f.percent, nullptr,           &f.ldnDayPercent,      &f.ldnNightPercent,
                         nullptr,    &f.ldenDayPercent, &f.ldenEveningPercent, &f.ldenNightPercent,
                         nullptr};
    Float32Converter* speeds[] = {nullptr, &f.percentSpeed, nullptr, nullptr,     &f.ldnSpeed,
                                  nullptr, nullptr,         nullptr, &f.ldenSpeed};
    for (std::size_t k = 0; k < 9 && has(k + 3); ++k) {
        if (integers[k])
            *integers[k] = int16(integer(k + 3));
        else
            speeds[k]->SetInUnits(units, decimal(k + 3));
    }
    return true;
}

bool IsUserVehicleTypeDefined(int16 vehicleType, FEmission* emission, HWND owner) {
    if (!emission)
        return false;
    const int32 count = emission->elements.Count();
    for (int32 i = 0; i < count; ++i) {
        FEmissionElementStruct* element = nullptr;
        // An unreadable element is reported and skipped, so the type may still be found in a later
        // one.
        if (int16 code = emission->elements.Get(element, i, PtFromStart)) {
            ReportDBError(owner, code, kSource, __LINE__);
            continue;
        }
        // Defined as the calculation and the input check take it: a standard similar type.
        const bool defined = element->vehicleType == vehicleType && element->IsDefined();
        // The answer is taken before this call because the element must not be used once it is put
        // back.
        emission->elements.PutBack(element);
        if (defined)
            return true;
    }
    return false;
}

void LoadVehicleTypeList(TSpreadSheet& sheet, FVEPDocument& doc, HWND owner) {
    TCellFormat format;
    format.type = TCellType::ComboList;
    for (int16 t = kAutos; t <= kMotorcycles; ++t)
        format.items.emplace_back(kVehicleTypeNames[t]);
    // Without an emission object the list holds just the standard types and the entry for no type.
    // User types without a definition are left out, so they cannot be picked for a row.
    if (FEmission* emission = doc.GetEmission()) {
        for (int16 t = kUser1; t <= kUser4; ++t)
            if (IsUserVehicleTypeDefined(t, emission, owner))
                format.items.emplace_back(kVehicleTypeNames[t]);
        emission->Release();
    }
    format.items.emplace_back(kVehicleTypeNames[kNoVehicleType]);
    sheet.SetCellFormat(1, -1, 1, -1, format);
}

bool GiveSegmentTraffic(FRoadway& roadway, FRoadPoint& point, const FTrafficChoice& source, HWND owner,
                        const char* sourceName) {
    if (point.trafficChoice.HasTarget()) {
        FTrafficChoice* old = nullptr;
        if (int16 code = point.trafficChoice.LoadTarget(old); code || !old) {
            ReportDBError(owner, code ? code : PtBadRecord, sourceName, __LINE__);
            return false;
        }
        // This extra reference keeps the old copy alive through UnloadTarget and Delete. The
        // point's link is cleared before Forget, so a count still above zero means something else
        // refers to the copy, which is reported as a warning.
        old->Remember();
        point.trafficChoice.UnloadTarget();
        if (int16 code = old->Delete(1)) {
            ReportDBError(owner, code, sourceName, __LINE__);
            old->Forget();
            return false;
        }
        point.trafficChoice.SetTarget(nullptr);
        if (const int left = old->Forget())
            ReportDBWarning(owner, IDS_LINK_COUNT_NOT_ZERO, left, sourceName, __LINE__);
    }
    auto* copy = new FTrafficChoice(source);
    if (int16 code = copy->AssignToDatabase(point.DatabaseOf())) {
        ReportDBError(owner, code, sourceName, __LINE__);
        copy->Release();
        return false;
    }
    point.trafficChoice.SetTarget(copy);
    // Marks the object as a segment's copy, which keeps it out of the list of named choices and
    // locks its name in the dialog.
    copy->assigned = 1;
    PtString roadwayName;
    roadway.GetName(&roadwayName);
    // Point 3 of a roadway named "Main" gives "Main::3".
    copy->name = PtString(std::string(roadwayName.c_str()) + "::" + std::to_string(point.pointNumber));
    // The copy is stored before the point that refers to it. Release then gives up this function's
    // own reference, on success and failure alike.
    const int16 stored = copy->Store(3);
    copy->Release();
    if (stored) {
        ReportDBError(owner, stored, sourceName, __LINE__);
        return false;
    }
    if (int16 code = point.Store(3)) {
        ReportDBError(owner, code, sourceName, __LINE__);
        return false;
    }
    return true;
}

// Type 3 adds the day, evening and night columns; any other type adds the two Ldn columns. Rows of
// 80 and 10, and of 8 and 2, total 100.
long SheetSharesTotal(const TSpreadSheet& sheet, int16 entryType) {
    static const std::vector<int> ldn{6, 7}, lden{9, 10, 11};
    const std::vector<int>& columns = entryType == 3 ? lden : ldn;
    long total = 0;
    for (int row = 1; row <= sheet.GetMaxRows(); ++row)
        for (int col : columns) {
            std::string text = sheet.GetCellText(col, row);
            // A cell that cannot be read as a number adds nothing. The cast to int16 matches
            // ParseTrafficRow, so the total counts what would be stored.
            if (Ungroup(text))
                total += int16(std::strtol(text.c_str(), nullptr, 10));
        }
    return total;
}

QLabel* AddSharesTotal(TDialog& page, QBoxLayout& row, const TSpreadSheet& sheet, int16 entryType) {
    // One control of the row, so that a page that wraps its row keeps the note and its total together.
    auto* box = new QWidget(&page);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* meaning = page.AddStatic(-1, "Each percentage is a share of the ADT for one vehicle type in one "
                                         "period; all of them together add up to 100 %.");
    meaning->setParent(box);
    meaning->setWordWrap(true);
    column->addWidget(meaning);
    auto* line = new QHBoxLayout;
    QLabel* title = page.AddStatic(IDC_SHARES_TOTAL + 1000, "Total (% of ADT):");
    QLabel* total = page.AddStatic(IDC_SHARES_TOTAL, "0");
    // AddStatic creates the labels through the page; they are moved into the box so that its
    // layout can hold them.
    for (QLabel* label : {title, total}) {
        label->setParent(box);
        line->addWidget(label);
    }
    line->addStretch(1);
    column->addLayout(line);
    // Room for the note in two lines.
    box->setMinimumWidth(meaning->fontMetrics().horizontalAdvance(meaning->text()) / 2 + 24);
    row.addWidget(box, 1);
    const auto update = [&sheet, total, entryType] {
        total->setText(QString::number(SheetSharesTotal(sheet, entryType)));
    };
    QAbstractItemModel* model = sheet.model();
    // The label is the context object of these connections, so Qt drops them when the page and its
    // label are destroyed. The sheet outlives the page, and its later changes would otherwise
    // write to a deleted label.
    QObject::connect(model, &QAbstractItemModel::dataChanged, total, update);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, total, update);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, total, update);
    QObject::connect(model, &QAbstractItemModel::modelReset, total, update);
    // The sheet may already hold rows, and no signal will come for those.
    update();
    return total;
}
