/*
 * Collects the findings of a check as lines of text and counts them, so that a derived check only
 * has to find errors and describe them. A message is built from parts that all write to one
 * stream, and EndError closes the line and adds to the count. ShouldStop reads that count and the
 * gauge's result, so a check must ask it after each error or step. ShowResult comes last, since it
 * turns the count and the cancel state into the closing lines and the result. CheckTrafficFlows is
 * a full check of one traffic choice built from these parts.
 */
#include "CALCSND/inputcheck/FCheck.h"

#include "CALCSND/inputcheck/CheckRanges.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <vector>

namespace {

enum : unsigned {
    IDS_USER_BREAK = 26026,
    IDS_CHECK_SUCCESSFUL = 26027,
    IDS_REPEATED_VEHICLE = 26083,
    IDS_UNDEFINED_VEHICLE = 26084,
    IDS_BAD_TRAFFIC_SPEED = 26085,
    IDS_BAD_TRAFFIC_VOLUME = 26086,
    IDS_BAD_TRAFFIC_PERCENTAGE = 26087,
    IDS_PERCENTAGES_ADD_UP = 26094,
    IDS_SHARES_OF_THE_ADT = 26095
};

} // namespace

// The tolerance grows with b, so the order of the arguments matters slightly. For b = 1000 it is
// 1e-7 + 1e-4 = 0.0001001: 1000.00006 counts as equal, 1000.0002 does not. A NaN on either side is
// never equal.
bool CheckEqual(double a, double b) {
    return std::fabs(a - b) <= kCheckTolerance + std::fabs(b) * kCheckTolerance;
}

bool SamePlanPlace(const FPoint& a, const FPoint& b) {
    return CheckEqual(a.x.value, b.x.value) && CheckEqual(a.y.value, b.y.value);
}

// Two points one above the other share a plan place but not a place.
bool SamePlace(const FPoint& a, const FPoint& b) {
    return SamePlanPlace(a, b) && CheckEqual(a.z.value, b.z.value);
}

const char* CheckTypeName(int16 typeCode) {
    switch (typeCode) {
    case kTypeReceiver:
        return "Receiver";
    case kTypeRoadway:
        return "Roadway";
    case kTypeBarrier:
        return "Barrier";
    case kTypeBuilding:
        return "Building";
    case kTypeElevationLine:
        return "Terrain Line";
    case kTypeGroundZone:
        return "Ground zone";
    case kTypeTreeZone:
        return "Tree zone";
    case kTypeImageRoadway:
        return "Image Road";
    case kTypeEMReceiver:
        return "Receiver";
    case kTypeEMSource:
        return "Source";
    case kTypeEMSurface:
        return "Surface";
    default:
        return "unknown";
    }
}

const char* CheckVehicleName(int16 vehicleType) {
    static const char* const names[] = {"Automobile",    "Medium Trucks",  "Heavy Trucks",   "Bus",
                                        "Motorcycles",   "User vehicle 1", "User vehicle 2", "User vehicle 3",
                                        "User vehicle 4"};
    // The index is tested before the table is read, because the type comes from stored data and
    // may be any number. The names stand in type order, which is also the bit order of the
    // defined-vehicle mask.
    return vehicleType >= 0 && vehicleType <= 8 ? names[vehicleType] : "<unknown>";
}

const char* CheckDescriptorName(int16 descriptor) {
    static const char* const names[] = {"LAeq1h Hourly", "LAeq1h Percent", "Ldn", "Lden"};
    return descriptor >= 0 && descriptor <= 3 ? names[descriptor] : "<unknown>";
}

std::string CheckPercentageRule(int16 descriptor, int32 total) {
    FResourceString rule(ApplicationModule(), 200);
    std::string text = std::string(" volume=") + CheckDescriptorName(descriptor);
    // The hourly percentages share out the total hourly volume: their one column adds up to 100.
    if (descriptor == 1)
        return text + " Percent=" + std::to_string(total) + ": " + rule.Load(IDS_PERCENTAGES_ADD_UP);
    // A day, evening or night percentage is a share of the whole ADT for one vehicle type in one period, as
    // the volume rule weights it: all of them together add up to 100, never each period on its own.
    char shares[256];
    // The loaded text is the format itself: its placeholders must take the descriptor name first
    // and a long second, which is why total is cast. A result longer than 255 characters is cut
    // off.
    std::snprintf(shares, sizeof shares, rule.Load(IDS_SHARES_OF_THE_ADT), CheckDescriptorName(descriptor),
                  long(total));
    return text + ": " + shares;
}

// A null pointer or an object that is not an FObject gives type code -1, which CheckTypeName turns
// into "unknown".
const char* CheckObjectTypeName(const PtObject* object) {
    const auto* o = dynamic_cast<const FObject*>(object);
    return CheckTypeName(o ? o->GetTypeCode() : -1);
}

std::string CheckPointLabel(const FPoint* point) {
    if (!point)
        return "<NULL>";
    PtString name;
    point->GetPointName(&name);
    return name.Length() ? std::string(name.str()) : std::to_string(point->pointNumber);
}

namespace {

// Polyline objects give their name through GetName, all others through ReportName. The object must
// not be null; the message parts below test for that before they call.
std::string NameOf(const PtObject* object) {
    PtString name;
    if (const auto* o = dynamic_cast<const FPolylineObject*>(object))
        o->GetName(&name);
    else
        object->ReportName(&name);
    return name.str();
}

} // namespace

// A stream without a list has no target, so the title is set only when there is one. The title is
// kept in the member either way and stays available through Title.
FCheck::FCheck(HWND parentWindow, FVEPDocument& document, const char* listTitle)
    : stream(&document), parent(parentWindow), strings(ApplicationModule(), 100), doc(document),
      title(listTitle ? listTitle : "") {
    if (stream.Target())
        stream.Target()->SetTitleText(title);
}

FCheck::FCheck(HWND parentWindow, FVEPDocument& document, const char* listTitle, IDebugListView* list)
    : stream(list), parent(parentWindow), strings(ApplicationModule(), 100), doc(document),
      title(listTitle ? listTitle : "") {
    if (stream.Target())
        stream.Target()->SetTitleText(title);
}

FCheck::~FCheck() = default;

void FCheck::CreateGauge(const char* caption) {
    gauge = CreateProgressGauge(parent, 0, 100, caption);
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);
    gauge->SetMessageText("");
    gauge->SetDetailText("");
    gauge->Show(true);
}

void FCheck::BeginPass(unsigned messageId, int32 count) {
    BeginPass(std::string(strings.Load(messageId)), count);
}

// Without a gauge the passes run silently and cannot be cancelled, as UserBreak needs a gauge to
// report a cancel.
void FCheck::BeginPass(const std::string& message, int32 count) {
    if (!gauge)
        return;
    gauge->SetMessageText(message);
    gauge->SetRange(0, int(count - 1));
    gauge->EnableCancelButton(true);
    gauge->Show(true);
}

void FCheck::StepPass(int32 done) {
    if (gauge)
        gauge->Step(int(done), 1, false);
}

// The count feeds the error limit and the closing line, while the flag alone decides whether the
// result is a failure. Both must change together, so errors should be counted through here.
void FCheck::RecordError() {
    ++errorCount;
    errorFlag = 1;
}

std::ostream& FCheck::Text(unsigned id) {
    return stream << strings.Load(id);
}

std::ostream& FCheck::Object(const PtObject* object) {
    if (!object)
        return stream << "<NULL>";
    return stream << CheckObjectTypeName(object) << " '" << NameOf(object) << "'";
}

std::ostream& FCheck::ObjectPoint(const PtObject* object, const FPoint* point) {
    if (!object)
        return stream << "<NULL>";
    return stream << CheckObjectTypeName(object) << " '" << NameOf(object) << "::" << CheckPointLabel(point)
                  << "'";
}

std::ostream& FCheck::PlainObjectPoint(const PtObject* object, const FPoint* point) {
    if (!object)
        return stream << "<NULL>";
    return stream << NameOf(object) << "::" << CheckPointLabel(point);
}

std::ostream& FCheck::Distance(double feet) {
    // The value is narrowed to the single precision of stored values so that the same converter
    // supplies both the number and the unit label. The stream is then set back to default notation
    // with 6 digits; otherwise later numbers on it would also show 2 fixed decimals.
    const Float32MetersFeet value{static_cast<float>(feet)};
    const int16 units = UnitSystem();
    return stream << std::fixed << std::setprecision(2) << value.GetInUnits(units) << std::defaultfloat
                  << std::setprecision(6) << " " << value.GetUnitLabel(units);
}

std::ostream& FCheck::Value(const Float32Converter& value) {
    const int16 units = UnitSystem();
    // Values that are not finite are written by hand, because the text a stream gives them depends
    // on the runtime library. They reach this point because the range checks report them.
    if (std::isnan(value.value))
        stream << "nan";
    else if (std::isinf(value.value))
        stream << (value.value < 0 ? "-inf" : "inf");
    else
        stream << value.GetInUnits(units);
    return stream << " " << value.GetUnitLabel(units);
}

int16 FCheck::UnitSystem() const {
    // The preferences hold the run's units; the document's copy is refreshed only when the run is opened.
    if (FPreferences* preferences = doc.GetPreferences()) {
        // The units are copied out before Release, since the preferences must not be read after
        // the reference is given up.
        const int16 units = preferences->unitSystem;
        preferences->Release();
        return units;
    }
    return doc.GetUnitSystem();
}

void FCheck::EndLine() {
    stream.Flush();
}

void FCheck::EndError() {
    EndLine();
    RecordError();
}

int16 FCheck::ShowResult() {
    // This branch does not return: a check that stops at 50 errors writes this line and then
    // "Found 50 errors in input data" below.
    if (TooManyErrors()) {
        stream << "Too many errors found, check terminated";
        EndLine();
    }
    // A cancel is counted as an error too, so ErrorCount is nonzero afterwards even if nothing was
    // wrong in the data. The number of errors found so far is not written in this case.
    if (UserBreak()) {
        Text(IDS_USER_BREAK);
        EndError();
        return 0;
    }
    if (errorFlag) {
        stream << "Found " << errorCount << " error" << (errorCount == 1 ? " " : "s ") << "in input data";
        EndLine();
        return 0;
    }
    Text(IDS_CHECK_SUCCESSFUL);
    EndLine();
    return 1;
}

// Works in two steps: it copies what it needs from each flow record, then tests the copies and
// adds up the percentages. True does not mean that the flows are good, nor that all were tested,
// because an early stop also returns true; the caller has to ask ShouldStop and the error count.
bool FCheck::CheckTrafficFlows(FTrafficChoice* traffic, uint16 definedVehicles,
                               const std::function<void()>& describe) {
    // The arrays are indexed by descriptor, 0 to 3, in the order of CheckDescriptorName, so one
    // loop can test all four speeds and volumes of a flow.
    struct Flow {
        int16 type;
        float speed[4];
        bool anyVolume[4];
        bool noVolume[4];
        bool badVolume[4];
        int32 percent, ldnDay, ldnNight, ldenDay, ldenEvening, ldenNight;
    };
    std::vector<Flow> flows;
    const int32 n = traffic->vehicles.Count();
    for (int32 j = 0; j < n; ++j) {
        FVehicleFlowStruct* v = nullptr;
        if (int16 code = traffic->vehicles.Get(v, j, PtFromStart)) {
            ReportDBError(parent, code, kInputCheckFile, 510);
            return false;
        }
        Flow flow{};
        flow.type = v->vehicleType;
        flow.speed[0] = v->volumeSpeed.value;
        flow.speed[1] = v->percentSpeed.value;
        flow.speed[2] = v->ldnSpeed.value;
        flow.speed[3] = v->ldenSpeed.value;
        flow.anyVolume[0] = v->volume > 0;
        flow.anyVolume[1] = v->percent > 0;
        // One period with vehicles is enough: a flow with 0 by day and 15 by night has volume
        // under Ldn and therefore needs a speed.
        flow.anyVolume[2] = v->ldnDayPercent > 0 || v->ldnNightPercent > 0;
        flow.anyVolume[3] = v->ldenDayPercent > 0 || v->ldenEveningPercent > 0 || v->ldenNightPercent > 0;
        for (int d = 0; d < 4; ++d)
            flow.noVolume[d] = !flow.anyVolume[d];
        flow.badVolume[0] = !VolumeInRange(v->volume);
        flow.badVolume[1] = v->percent < 0;
        flow.badVolume[2] = v->ldnDayPercent < 0 || v->ldnNightPercent < 0;
        flow.badVolume[3] = v->ldenDayPercent < 0 || v->ldenEveningPercent < 0 || v->ldenNightPercent < 0;
        flow.percent = v->percent;
        flow.ldnDay = v->ldnDayPercent;
        flow.ldnNight = v->ldnNightPercent;
        flow.ldenDay = v->ldenDayPercent;
        flow.ldenEvening = v->ldenEveningPercent;
        flow.ldenNight = v->ldenNightPercent;
        // The record goes back before the next one is fetched, so v must not be used after this;
        // the tests below work on the copy.
        traffic->vehicles.PutBack(v);
        flows.push_back(flow);
    }

    // Returns whether the check must stop, not whether an error was found. The callers join it to
    // their condition with &&, so a message is written only when the condition holds, and the loop
    // goes on until the limit or a cancel. Descriptor -1 leaves out the volume part.
    auto vehicleMessage = [&](unsigned id, int16 type, int descriptor) {
        Text(id);
        describe();
        stream << " vehicle=" << CheckVehicleName(type);
        if (descriptor >= 0)
            stream << " volume=" << CheckDescriptorName(int16(descriptor));
        EndError();
        return ShouldStop();
    };
    uint16 seen = 0;
    int32 percent = 0, ldnDay = 0, ldnNight = 0, ldenDay = 0, ldenEvening = 0, ldenNight = 0;
    for (const Flow& flow : flows) {
        // A type outside 0 to 8 gets an empty bit: it must not be shifted, is never called
        // repeated and is always reported as undefined. For types 0, 2, 2 the bits are 1, 4, 4; at
        // the third flow seen is 5, and 5 & 4 marks the repeat.
        const bool known = flow.type >= 0 && flow.type <= 8;
        const uint16 bit = known ? uint16(1u << flow.type) : 0;
        if (known && (seen & bit) && vehicleMessage(IDS_REPEATED_VEHICLE, flow.type, -1))
            return true;
        seen |= bit;
        if ((!known || !(definedVehicles & bit)) && vehicleMessage(IDS_UNDEFINED_VEHICLE, flow.type, -1))
            return true;
        // A speed out of range is refused even where no vehicle uses it; a flow with vehicles needs a
        // speed that the emission model can divide by.
        for (int d = 0; d < 4; ++d)
            if ((!SpeedInRange(flow.speed[d]) || (flow.speed[d] < kMinCheckSpeed && flow.anyVolume[d])) &&
                vehicleMessage(IDS_BAD_TRAFFIC_SPEED, flow.type, d))
                return true;
        // A negative volume or percentage would offset others, or turn into vehicles with another one.
        for (int d = 0; d < 4; ++d)
            if (((flow.speed[d] > 0.0f && flow.noVolume[d]) || flow.badVolume[d]) &&
                vehicleMessage(IDS_BAD_TRAFFIC_VOLUME, flow.type, d))
                return true;
        // Repeated and undefined vehicles are added as well, so one faulty flow can also bring on
        // a percentage message for the whole choice.
        percent += flow.percent;
        ldnDay += flow.ldnDay;
        ldnNight += flow.ldnNight;
        ldenDay += flow.ldenDay;
        ldenEvening += flow.ldenEvening;
        ldenNight += flow.ldenNight;
    }
    // A total of 0 passes, as the descriptor is then simply not in use. A negative total needs a
    // negative part, which the volume test has already reported. Day 85 and night 15 pass under
    // Ldn; 85 and 20 give 105 and are refused.
    auto bad = [](int32 sum) { return sum > 0 && sum != 100; };
    auto descriptorMessage = [&](unsigned id, int16 descriptor) {
        Text(id);
        describe();
        stream << " volume=" << CheckDescriptorName(descriptor);
        EndError();
        return ShouldStop();
    };
    auto sharesMessage = [&](int16 descriptor, int32 total) {
        Text(IDS_BAD_TRAFFIC_PERCENTAGE);
        describe();
        stream << CheckPercentageRule(descriptor, total);
        EndError();
        return ShouldStop();
    };
    if (bad(percent) && sharesMessage(1, percent))
        return true;
    if (bad(ldnDay + ldnNight) && sharesMessage(2, ldnDay + ldnNight))
        return true;
    if (bad(ldenDay + ldenEvening + ldenNight) && sharesMessage(3, ldenDay + ldenEvening + ldenNight))
        return true;
    // The choice's own volumes, which the percentages share out.
    const int32 totals[] = {traffic->hourlyVolume, traffic->dailyVolumeLdn, traffic->dailyVolumeLden};
    // Descriptor 0 has no total here, as its volumes stand on the flows themselves, so descriptor
    // d reads totals[d - 1].
    for (int16 d = 1; d <= 3; ++d)
        if (!VolumeInRange(totals[d - 1]) && descriptorMessage(IDS_BAD_TRAFFIC_VOLUME, d))
            return true;
    return true;
}
