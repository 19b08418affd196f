/*
 * Loads a run's objects with their points, keeps references to them while the checks work, and
 * runs the checks in a fixed order inside one transaction. Load fills FCheckedObject entries,
 * which hold one reference to the object and one to each point and release them when destroyed.
 * Run stops between checks once the user cancels or the error limit is reached. CheckInput ties
 * this together and returns the result of the closing line.
 */
#include "CALCSND/inputcheck/FCheckInput.h"

#include "CALCSND/RunEmissionValues.h"
#include "CALCSND/SPEEDS.h"
#include "CALCSND/geometry/PolyWrapLL.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"

// The references change owner without a new Retain, so the source must be emptied or its
// destructor would release them a second time. The fault pointers stay valid, because the objects
// and points themselves do not move.
FCheckedObject::FCheckedObject(FCheckedObject&& other) noexcept
    : object(other.object), type(other.type), flags(other.flags), outline(std::move(other.outline)),
      polygon(std::move(other.polygon)), faults(std::move(other.faults)) {
    other.object = nullptr;
    other.outline.points.clear();
}

FCheckedObject::~FCheckedObject() {
    // The polygon was built from the object, so it goes before the references are released.
    polygon.reset();
    for (FPoint* p : outline.points)
        p->Release();
    if (object)
        object->Release();
}

namespace {

int16 OnStructure(const FPoint& point) {
    const auto* s = dynamic_cast<const FStructurePoint*>(&point);
    return s ? s->onStructure : 0;
}

} // namespace

bool FCheckedObject::StartsOnStructure(int32 k) const {
    return (flags & kCheckStructureFlags) && OnStructure(outline.Start(k)) == 1;
}

// True when both the point and the one before it are on structure. With flags 1, 1, 0, point 1
// gives true and point 2 false; point 0 has no predecessor and is compared with itself.
bool FCheckedObject::ArrivingOnStructure(int32 k) const {
    if (!(flags & kCheckStructureFlags) || k < 0 || k >= int32(outline.points.size()))
        return false;
    const FPoint& point = *outline.points[std::size_t(k)];
    const FPoint& previous = *outline.points[std::size_t(k > 0 ? k - 1 : 0)];
    return OnStructure(point) && OnStructure(previous);
}

FCheckInput::FCheckInput(HWND parentWindow, FVEPDocument& document)
    : FCheck(parentWindow, document, kInputErrorsTitle), database(document.GetDatabase()) {
    FEmission* emission = document.GetEmission();
    std::vector<FEmissionElementValues> elements;
    CopyEmissionElements(emission, elements);
    if (emission)
        emission->Release();
    uint16 mask = 0;
    GetDefinedVehicleTypes(mask, elements);
    definedVehicles = mask;
    if (FPreferences* preferences = document.GetPreferences()) {
        descriptor = preferences->trafficEntryType;
        preferences->Release();
    }
    CreateGauge("Check Input");
}

FCheckInput::~FCheckInput() = default;

bool FCheckInput::Load(PtAllSetBase* set, std::vector<FCheckedObject>& out, int line) {
    if (!set)
        return true;
    const int32 count = set->Count();
    for (int32 k = 0; k < count; ++k) {
        PtObject* loaded = nullptr;
        if (int16 code = set->GetObject(loaded, k, PtFromStart)) {
            ReportDBError(parent, code, kInputCheckFile, line);
            return false;
        }
        // The extra reference is taken before PutBack, so that the object outlives the set's own
        // hold on it.
        loaded->Retain();
        set->PutBack(loaded);
        auto* object = dynamic_cast<FPolylineObject*>(loaded);
        if (!object) {
            loaded->Release();
            continue;
        }
        FCheckedObject checked;
        checked.object = object;
        checked.type = object->GetTypeCode();
        checked.flags = object->GetCheckFlags();
        checked.outline.closed = object->IsClosed() != 0;
        if (FPointOnDemandLSet* points = object->GetPointSet()) {
            const int32 n = points->Count();
            for (int32 j = 0; j < n; ++j) {
                FPoint* point = nullptr;
                if (int16 code = points->Get(point, j, PtFromStart)) {
                    ReportDBError(parent, code, kInputCheckFile, line + 1);
                    // The partly loaded object is still handed over, with the points read so far
                    // but without faults or a polygon.
                    out.push_back(std::move(checked));
                    return false;
                }
                point->Retain();
                points->PutBack(point);
                checked.outline.points.push_back(point);
            }
        }
        checked.faults = ValueFaults(*object, checked.outline.points);
        if (checked.type == kTypeGroundZone || checked.type == kTypeTreeZone)
            checked.polygon = std::make_unique<PolyWrapLL>(object);
        out.push_back(std::move(checked));
    }
    return true;
}

bool FCheckInput::LoadAttenuators() {
    if (!attenuatorsLoaded) {
        // Set before loading, so that a failed load is neither tried nor reported again; later
        // calls just return false.
        attenuatorsLoaded = true;
        attenuatorsFailed = !Load(doc.Attenuators(), attenuators, 120);
    }
    return !attenuatorsFailed;
}

int16 FCheckInput::Run() {
    CheckReceivers();
    if (ShouldStop())
        return 1;
    CheckGroundZones();
    if (ShouldStop())
        return 1;
    CheckTreeZones();
    if (ShouldStop())
        return 1;
    CheckObjects();
    if (ShouldStop())
        return 1;
    CheckDescriptorTraffic();
    return ShouldStop() ? 1 : 0;
}

int16 CheckInput(HWND parent, FVEPDocument& doc) {
    Transactor transactor(doc, 25654, 25650);
    if (!transactor.Begun())
        return 0;
    int16 result = 0;
    {
        FCheckInput check(parent, doc);
        // Run's return value is not needed: ShowResult works out the outcome from the error flag
        // and the gauge.
        check.Run();
        // The inner block destroys the check, and with it the references it holds, while the
        // transactor is still alive.
        result = check.ShowResult();
    }
    return result;
}
