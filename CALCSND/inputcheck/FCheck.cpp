#include "CALCSND/inputcheck/FCheck.h"

#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FPreferences.h"
#include "UI/document/FVEPDocument.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <iomanip>

namespace {

enum : unsigned { IDS_USER_BREAK = 26026, IDS_CHECK_SUCCESSFUL = 26027 };

} // namespace

bool CheckEqual(double a, double b) {
    return std::fabs(a - b) <= kCheckTolerance + std::fabs(b) * kCheckTolerance;
}

bool SamePlanPlace(const FPoint& a, const FPoint& b) {
    return CheckEqual(a.x.value, b.x.value) && CheckEqual(a.y.value, b.y.value);
}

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
    return vehicleType >= 0 && vehicleType <= 8 ? names[vehicleType] : "<unknown>";
}

const char* CheckDescriptorName(int16 descriptor) {
    static const char* const names[] = {"LAeq1h Hourly", "LAeq1h Percent", "Ldn", "Lden"};
    return descriptor >= 0 && descriptor <= 3 ? names[descriptor] : "<unknown>";
}

std::string CheckPointLabel(const FPoint* point) {
    if (!point)
        return "<NULL>";
    PtString name;
    point->GetPointName(&name);
    return name.Length() ? std::string(name.str()) : std::to_string(point->pointNumber);
}

namespace {

std::string NameOf(const PtObject* object) {
    PtString name;
    if (const auto* o = dynamic_cast<const FPolylineObject*>(object))
        o->GetName(&name);
    else
        object->ReportName(&name);
    return name.str();
}

int16 TypeOf(const PtObject* object) {
    const auto* o = dynamic_cast<const FObject*>(object);
    return o ? o->GetTypeCode() : -1;
}

} // namespace

FCheck::FCheck(HWND parentWindow, FVEPDocument& document, const char* listTitle)
    : stream(&document), parent(parentWindow), strings(ApplicationModule(), 100), doc(document),
      title(listTitle ? listTitle : "") {}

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
    if (!gauge)
        return;
    gauge->SetMessageText(strings.Load(messageId));
    gauge->SetRange(0, int(count - 1));
    gauge->EnableCancelButton(true);
    gauge->Show(true);
}

void FCheck::StepPass(int32 done) {
    if (gauge)
        gauge->Step(int(done), 1, false);
}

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
    return stream << CheckTypeName(TypeOf(object)) << " '" << NameOf(object) << "'";
}

std::ostream& FCheck::ObjectPoint(const PtObject* object, const FPoint* point) {
    if (!object)
        return stream << "<NULL>";
    return stream << CheckTypeName(TypeOf(object)) << " '" << NameOf(object) << "::" << CheckPointLabel(point)
                  << "'";
}

std::ostream& FCheck::PlainObjectPoint(const PtObject* object, const FPoint* point) {
    if (!object)
        return stream << "<NULL>";
    return stream << NameOf(object) << "::" << CheckPointLabel(point);
}

std::ostream& FCheck::Distance(double feet) {
    const Float32MetersFeet value{static_cast<float>(feet)};
    const int16 units = UnitSystem();
    return stream << std::fixed << std::setprecision(2) << value.GetInUnits(units) << std::defaultfloat
                  << std::setprecision(6) << " " << value.GetUnitLabel(units);
}

int16 FCheck::UnitSystem() const {
    // The preferences hold the run's units; the document's copy is refreshed only when the run is opened.
    if (FPreferences* preferences = doc.GetPreferences()) {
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
    if (TooManyErrors()) {
        stream << "Too many errors found, check terminated";
        EndLine();
    }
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
