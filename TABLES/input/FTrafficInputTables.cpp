/*
 * Builds the traffic tables of the four metrics from one set of code, with a sheet description per
 * metric giving columns, titles and widths. The table walks a roadway's points and makes a row for
 * each; when written, a row loads the traffic choice of the segment starting at its point and
 * sorts the vehicle flows into five column groups. The order of sheet titles, vehicle values and
 * written cells must agree. Two notifications are handled here: a changed traffic choice rewrites
 * one row, and a changed entry type closes the table.
 */
#include "TABLES/input/FTrafficInputTables.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/objdb/PtCodes.h"

#include <QMdiSubWindow>

namespace {

constexpr const char* kSource = "..\\TABLES\\TRAFTBL.CPP";

// One metric's layout. The group vectors have one entry per column of a vehicle group, the speed
// last, and must be equally long, as one index runs over both. A null totalTitle means that there
// is no total column.
struct FTrafficSheet {
    int resource;
    int columns;
    const char* title;
    // The cells of one vehicle group after the total column: titles of row 11 and units of row 12.
    std::vector<const char*> groupTitles;
    std::vector<const char*> groupUnits;
    // The total column's titles (rows 10 and 11) and unit; none for the hourly volumes.
    const char* totalTitle;
    const char* totalSecondTitle;
    const char* totalUnit;
    std::vector<double> widths;
    // Where the heading's date and its stops stand.
    int stopA, dateCol, stopB, titleStop, projectStop;
};

// Repeats the group's widths after the lead until the column count is reached. Six lead widths, a
// group of two and 14 columns give four rounds. The group must not be empty while columns are
// lacking, or the loop would not end.
std::vector<double> Widths(std::vector<double> lead, std::vector<double> group, int columns) {
    while (int(lead.size()) < columns)
        for (double w : group)
            if (int(lead.size()) < columns)
                lead.push_back(w);
    return lead;
}

// The entries stand in the order of the metric numbers: 0 volumes, 1 percentages, 2 Ldn, 3 Lden. A
// number outside that range gets the first sheet. The array is static, so the reference stays
// valid after the call.
const FTrafficSheet& SheetOf(int16 metric) {
    const double d = kSheetDefaultWidth;
    static const FTrafficSheet sheets[4] = {{12200,
                                             14,
                                             "TRAFFIC FOR LAeq1h Volumes",
                                             {" V", " S"},
                                             {" veh/hr", " %uS"},
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             Widths({31, 0.34, 10.75, 5, 6.5, 5.19}, {6.5, 5.25}, 14),
                                             5,
                                             8,
                                             11,
                                             3,
                                             10},
                                            {12500,
                                             15,
                                             "TRAFFIC FOR LAeq1h Percentages",
                                             {" P", " S"},
                                             {" %%", " %uS"},
                                             " Total",
                                             " Volume",
                                             " veh/hr",
                                             Widths({31, 0.25, 10.25, 5, 8.33}, {4.25, 6}, 15),
                                             6,
                                             9,
                                             12,
                                             5,
                                             11},
                                            {12300,
                                             20,
                                             "TRAFFIC FOR Ldn",
                                             {" %%D", " %%N", " S"},
                                             {" %%", " %%", " %uS"},
                                             " ADT",
                                             nullptr,
                                             " veh/24hrs",
                                             Widths({31, 0.25, 9.5, 5, d}, {4, 4, 4.25}, 20),
                                             6,
                                             9,
                                             13,
                                             3,
                                             12},
                                            {12400,
                                             25,
                                             "TRAFFIC FOR Lden",
                                             {" %%D", " %%E", " %%N", " S"},
                                             {" %%", " %%", " %%", " %uS"},
                                             " ADT",
                                             nullptr,
                                             " veh/24hrs",
                                             Widths({31, 0.25, 9.75, 5, d}, {4, 4, 4, 4.25}, 25),
                                             6,
                                             12,
                                             16,
                                             3,
                                             13}};
    return sheets[metric >= 0 && metric < 4 ? metric : 0];
}

// Starts with the cells common to the four sheets, then adds the total column if there is one and
// the five vehicle groups. The cells hold bare text pointers, which works because the texts are
// literals or belong to the static sheets.
FTableDesign TrafficDesign(int16 metric) {
    const FTrafficSheet& t = SheetOf(metric);
    std::vector<FDesignCell> cells = {{1, 1, " %O"},
                                      {1, t.stopA, "%x"},
                                      {1, t.dateCol, " %D"},
                                      {1, t.stopB, "%x"},
                                      {2, 1, " %A"},
                                      {2, t.stopA, "%x"},
                                      {2, t.dateCol, " %V"},
                                      {2, t.stopB, "%x"},
                                      {4, 1, " %T"},
                                      {4, t.titleStop, "%x"},
                                      {5, 1, " %P"},
                                      {5, 3, " %p"},
                                      {5, t.projectStop, "%x"},
                                      {6, 1, " %R"},
                                      {6, 3, " %r"},
                                      {6, t.projectStop, "%x"},
                                      {8, 1, " Roadway"},
                                      {8, 3, " Points"},
                                      {9, 1, " Name"},
                                      {9, 3, " Name"},
                                      {9, 4, " No."},
                                      {9, 5, t.totalTitle ? " Segment" : " Segment        "}};
    static const char* const kVehicleTokens[5] = {" %v1", " %v2", " %v3", " %v4", " %v5"};
    // The vehicle groups begin in column 5, or in column 6 when the total takes column 5.
    int first = 5;
    if (t.totalTitle) {
        cells.push_back({10, 5, t.totalTitle});
        if (t.totalSecondTitle)
            cells.push_back({11, 5, t.totalSecondTitle});
        cells.push_back({12, 5, t.totalUnit});
        for (int r = 10; r <= 12; ++r)
            cells.push_back({r, 3, " "});
        first = 6;
    }
    const int size = int(t.groupTitles.size());
    for (int g = 0; g < 5; ++g) {
        // For Lden, with four columns a group and first at 6, the last group starts at 6 + 4 * 4 =
        // 22 and ends at 25, the sheet's column count.
        const int c = first + g * size;
        cells.push_back({10, c, g == 0 && !t.totalTitle ? " %v1           " : kVehicleTokens[g]});
        for (int k = 0; k < size; ++k) {
            cells.push_back({11, c + k, t.groupTitles[std::size_t(k)]});
            cells.push_back({12, c + k, t.groupUnits[std::size_t(k)]});
        }
    }
    // Thirty dialog units a column: 420 for the 14 columns of the volumes, 750 for the 25 of Lden.
    const int widthDlu = int(t.widths.size()) * 30;
    FTableDesign design = MakeTableDesign(t.columns, 13, t.widths, cells, 8, widthDlu, 170);
    // Thirteen heading rows leave the design room for a few traffic rows only.
    design.tallForRows = true;
    return design;
}

} // namespace

// Indexed like the sheets by metric, then by 0 for the standard and 1 for the user-defined
// vehicles. The template registration uses these names as descriptions, so the order must stay in
// step with the metric numbers.
const char* const kTrafficTableNames[4][2] = {
    {"Traffic Input Table, LAeq1h Volumes, QAR Vehicles",
     "Traffic Input Table, LAeq1h Volumes, User-defined Vehicles"},
    {"Traffic Input Table, LAeq1h Percentages, QAR Vehicles",
     "Traffic Input Table, LAeq1h Percentages, User-defined Vehicles"},
    {"Traffic Input Table, Ldn, QAR Vehicles", "Traffic Input Table, Ldn, User-defined Vehicles"},
    {"Traffic Input Table, Lden, QAR Vehicles", "Traffic Input Table, Lden, User-defined Vehicles"}};

void BaseVehicleInfo::Write(FCellWriter& w) const {
    if (!isSet) {
        // The loop runs one past ValueCount to cover the speed column as well. An unset group thus
        // takes its full width, and the groups after it keep their columns.
        for (int i = 0; i <= ValueCount(); ++i)
            w.Empty();
        return;
    }
    // The values must come in the order of the sheet's group titles, with the speed following as
    // the last cell.
    for (long value : Values())
        w.Number(value);
    w.Converted(speed);
}

// A null flow changes nothing, so a group cleared beforehand stays unset. The speed is copied as
// its raw value and converted only when written.
void LEQVehicleInfo::SetFromFlow(const FVehicleFlowStruct* flow) {
    if (!flow)
        return;
    volume = flow->volume;
    speed.value = flow->volumeSpeed.value;
    isSet = 1;
}

// A flow record keeps separate figures and speeds for each way of entry, so the percentage goes
// with percentSpeed and not with volumeSpeed.
void LEQPVehicleInfo::SetFromFlow(const FVehicleFlowStruct* flow) {
    if (!flow)
        return;
    percentage = flow->percent;
    speed.value = flow->percentSpeed.value;
    isSet = 1;
}

void LDNVehicleInfo::SetFromFlow(const FVehicleFlowStruct* flow) {
    if (!flow)
        return;
    dayPercentage = flow->ldnDayPercent;
    nightPercentage = flow->ldnNightPercent;
    speed.value = flow->ldnSpeed.value;
    isSet = 1;
}

// Lden has an evening share between day and night, which makes its group one column wider than
// that of Ldn.
void CNELVehicleInfo::SetFromFlow(const FVehicleFlowStruct* flow) {
    if (!flow)
        return;
    dayPercentage = flow->ldenDayPercent;
    eveningPercentage = flow->ldenEveningPercent;
    nightPercentage = flow->ldenNightPercent;
    speed.value = flow->ldenSpeed.value;
    isSet = 1;
}

FTrafficInputRow::FTrafficInputRow(FPolylineObject* roadway, FPoint* roadPoint, int16 position)
    : FRoadInputRow(roadway, roadPoint, position, kSource) {}

// The last column differs by metric and is taken from the sheet. Right alignment starts at column
// 4, the point number, since the columns before it hold text.
void FTrafficInputRow::FormatCells(TSpreadSheet& sheet, int r) {
    AlignCells(sheet, r, 4, SheetOf(Metric()).columns);
}

// Fills the five infos from the segment's traffic choice. A segment without a choice is no error:
// it gives PtOK with hasChoice false, the infos unset and total untouched. A database error is
// reported here and returned, and the caller then writes no row.
int16 FTrafficInputRow::LoadVehicleInfos(const FTrafficChoiceOnDemand& ref, Infos& infos, int32& total,
                                         bool& hasChoice) {
    for (auto& info : infos)
        info->isSet = 0;
    hasChoice = false;
    if (!ref.HasTarget())
        return PtOK;
    // The reference comes in as const, so loading and unloading are done on a copy.
    FTrafficChoiceOnDemand choiceRef = ref;
    FTrafficChoice* choice = nullptr;
    if (int16 code = choiceRef.LoadTarget(choice)) {
        ReportDBError(nullptr, code, kSource, __LINE__);
        return code;
    }
    if (!choice)
        return PtOK;
    hasChoice = true;
    const int16 metric = Metric();
    // The hourly volumes have no total of their own and fall to the last branch; their sheet lacks
    // the column, and the value is not written.
    total = metric == kLAeq1hPercentages ? choice->hourlyVolume
            : metric == kLdn             ? choice->dailyVolumeLdn
                                         : choice->dailyVolumeLden;
    int filled = 0;
    const int16 code = WalkSet(choice->vehicles, [&](PtObject& member, int32, int32) {
        auto* flow = dynamic_cast<FVehicleFlowStruct*>(&member);
        const int16 group = flow ? VehicleColumnGroup(flow->vehicleType) : int16(-1);
        // Only groups 0 to 4 have columns, and -1 stands for a member that is no flow. The first
        // flow of a group wins: a second one for group 2 finds isSet and is passed over.
        if (group >= 0 && group < 5 && !infos[std::size_t(group)]->isSet) {
            infos[std::size_t(group)]->SetFromFlow(flow);
            ++filled;
        }
        // Ends the walk once the five groups are filled, so that further members are not loaded.
        return filled < 5;
    });
    if (code)
        ReportDBError(nullptr, code, kSource, __LINE__);
    choiceRef.UnloadTarget();
    return code;
}

// Replaces the roadway table's cells with those of the metric. As there, a null roadway is
// accepted on every row but the first.
void FTrafficInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    auto* roadway = dynamic_cast<FRoadway*>(object);
    auto* roadPoint = dynamic_cast<FRoadPoint*>(&point);
    if (!roadPoint || (position == 0 && !roadway))
        return;
    // Speeds show no decimals.
    w.Precision(0);
    Infos infos;
    for (auto& info : infos)
        info = NewInfo();
    int32 total = 0;
    bool hasChoice = false;
    // The loading comes before the first cell, so a failure can't leave a row half written. The
    // last point is not looked up, as no segment starts there.
    if (position != 2 && LoadVehicleInfos(roadPoint->trafficChoice, infos, total, hasChoice))
        return;
    if (roadway)
        w.Text(roadway->name);
    else
        w.Empty();
    // Column 2, the narrow gap column, gets a lone blank.
    PutBlank(w.Cell());
    w.Text(roadPoint->name);
    w.Number(long(roadPoint->pointNumber));
    // The last point's row ends after its number; the total and vehicle columns get no cells.
    if (position != 2) {
        if (Metric() != kLAeq1hVolumes) {
            // A segment without a choice shows an empty total instead of the initial 0, which
            // would read as an entered volume.
            if (hasChoice)
                w.Number(long(total));
            else
                w.Empty();
        }
        // The infos are indexed by column group, so writing them in turn matches the vehicle
        // titles. Unset ones write blanks.
        for (const auto& info : infos)
            info->Write(w);
    }
    w.EndRow();
}

// The metric is a parameter because the base needs the resource and design while it is being
// constructed, when an override in a derived class can't be reached yet.
FTrafficInputTable::FTrafficInputTable(FVEPDocument& doc, int16 metric)
    : FInputTable(doc, SheetOf(metric).resource, TrafficDesign(metric),
                  std::make_unique<FRoadwayAllSet>(doc.GetDatabase()), kViewRoadway, kSource) {}

std::string FTrafficInputTable::GetHeadingTitle() {
    return SheetOf(GetMetric()).title;
}

// Makes data rows only and places no note rows. An object that is no roadway is passed over.
void FTrafficInputTable::BuildObjectRows(FPolylineObject& object) {
    auto* roadway = dynamic_cast<FRoadway*>(&object);
    if (!roadway)
        return;
    const int16 code = WalkSet(roadway->points, [&](PtObject& member, int32 index, int32 count) {
        if (auto* point = dynamic_cast<FRoadPoint*>(&member)) {
            // Index 0 is tested first, so a single point counts as first and not as last and still
            // shows the roadway's name. Three points give 0, 1 and 2.
            const int16 position = index == 0 ? 0 : index == count - 1 ? 2 : 1;
            if (auto row = CreateTrafficRow(*roadway, *point, position))
                InsertDataRow(std::move(row));
        }
        return true;
    });
    if (code)
        Report(code, __LINE__);
}

bool FTrafficInputTable::HandleNotification(int code, std::intptr_t item) {
    if (code == vnTrafficChoiceChanged)
        return OnTrafficChoiceChanged(reinterpret_cast<TrafficChoiceNotificationStruct*>(item));
    return FInputTable::HandleNotification(code, item);
}

// Rewrites the row of the segment whose choice changed and leaves the others alone. An incomplete
// record counts as handled and changes nothing.
bool FTrafficInputTable::OnTrafficChoiceChanged(TrafficChoiceNotificationStruct* record) {
    if (!record || !record->roadway || !record->segmentStart || !record->choice.HasTarget())
        return true;
    FSpreadRowList& rows = Rows();
    for (int i = 0; i < rows.Count(); ++i) {
        const PtOnDemandBase* ref = rows[i]->GetObjectRef();
        if (!ref || !ref->HasTarget())
            continue;
        const PtOnDemandBase* second = rows[i]->GetSecondRef();
        // The start point identifies the segment, so the search compares the row's second
        // reference, not the roadway, and stops at the first match.
        if (!second || !second->RefersTo(record->segmentStart))
            continue;
        // A row not in the sheet has no cells to renew; when it is written, it loads the choice
        // afresh anyway.
        if (rows[i]->Flags & kRowInSheet) {
            spreadstream s(kRowStreamSize, UnitSystem());
            // The list counts from 0 and the row number passed here from 1, so the entry at index
            // 13 is written as row 14.
            rows.WriteRow(&Sheet(), i + 1, s);
        }
        break;
    }
    return true;
}

bool FTrafficInputTable::VnPreferencesChanged(std::intptr_t item) {
    FVEPDocument* doc = GetVEPDocument();
    if (FPreferences* p = doc ? doc->GetPreferences() : nullptr) {
        // The value is copied out before the release, as the preferences must not be used after
        // it.
        const int16 descriptor = p->trafficEntryType;
        p->Release();
        if (descriptor != GetMetric()) {
            // The table of another descriptor goes; its frame takes the table with it.
            auto* window = static_cast<QWidget*>(GetWindow());
            // Inside a subwindow it is the frame that must be closed; closing the table alone
            // would leave an empty frame. A table without such a frame closes itself.
            if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                frame->close();
            else
                window->close();
            // Returns without the base handler, which has nothing left to update once the table is
            // closing. With an unchanged entry type, or no preferences, the base handler runs.
            return true;
        }
    }
    return FInputTable::VnPreferencesChanged(item);
}
