/*
 * Looks for the first object that cannot be read or value that cannot be used, and words it as a
 * message for the user. An InputReader goes through the objects of a run or of a design, and for
 * each one judges its coordinates and heights, then its traffic. All steps write to one shared
 * fault, where the first entry stays; later steps may still run to give back what they hold, but
 * cannot replace it. The last two functions show that fault in a box and turn it into a yes or no.
 */
#include "CALCSND/inputcheck/CalculationInput.h"

#include "CALCSND/inputcheck/CheckRanges.h"
#include "CALCSND/inputcheck/FCheck.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "platform/base/MessageBox.h"
#include "platform/objdb/PtCodes.h"

#include <array>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

namespace {

std::string Describe(const FPolylineObject* object) {
    PtString name;
    object->GetName(&name);
    return std::string(CheckTypeName(object->GetTypeCode())) + " '" + name.c_str() + "'";
}

std::string Describe(const FPolylineObject* object, const FPoint* point) {
    return Describe(object) + " point " + std::to_string(point->pointNumber);
}

// The stream's default precision gives six significant digits, so 1234567.0 is shown as
// 1.23457e+06.
std::string Shown(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string Shown(int32 value) {
    return std::to_string(value);
}

// The speed and volumes of one entry type (unused volumes 0): the speed must be usable, and above 0 where
// there is traffic. Volumes are counts of vehicles, percentages are shares of the choice's own volume.
constexpr int16 kEveryDescriptor = -1;

struct FlowEntry {
    int16 descriptor;
    float speed;
    std::array<int32, 3> volumes;
    // True where the volumes are vehicle counts, which must pass VolumeInRange; false for
    // percentages, which only must not be negative.
    bool counts;
};

class InputReader {
public:
    explicit InputReader(PtBase* db) : db(db) {}

    // Returns at once when a fault already stands, so the callers can list their object types
    // without testing in between.
    template <class T> void ReadAll(const char* kind) {
        if (fault.Found())
            return;
        PtAllSet<T> all(db);
        T* object = nullptr;
        int16 code = all.Get(object, 0, PtFromStart);
        while (code == PtOK) {
            ReadObject(object);
            // Put back before the fault is tested, so that leaving early does not keep the object.
            all.PutBack(object);
            if (fault.Found())
                return;
            code = all.Get(object, 1, PtFromCurrent);
        }
        if (code != PtOK && code != PtEndOfSet)
            Unreadable(code, std::string("a ") + kind + " of this run");
    }

    // The surfaces, analysis locations and sources of a parallel-barrier design, with the values its model
    // takes: coordinates, absorption, pavement and the traffic of the run's noise descriptor.
    void ReadDesign(EMDesign& design, int16 descriptor) {
        // Must be set before the sources are read, because ReadObject takes it from the member
        // rather than from a parameter.
        sourceDescriptor = descriptor;
        ReadMembers(design.surfaces, "Surface");
        ReadMembers(design.receivers, "Receiver");
        ReadMembers(design.sources, "Source");
    }

    FCalculationInputFault fault;

private:
    template <class T> void ReadMembers(PtLSet<T>& set, const char* kind) {
        const int32 n = set.Count();
        for (int32 k = 0; k < n && !fault.Found(); ++k) {
            T* object = nullptr;
            // Each member is fetched by its index from the start, so the loop does not depend on
            // the set's current position while ReadObject runs.
            if (const int16 code = set.Get(object, k, PtFromStart))
                return Unreadable(code, std::string("a ") + kind + " of this design");
            // Our own reference keeps the object alive while it is read, since the set has it back
            // by then.
            object->Retain();
            set.PutBack(object);
            ReadObject(object);
            object->Release();
        }
    }
    void Unreadable(int16 code, const std::string& what) {
        // The first fault wins. This guard, and the same one in Unusable, lets callers go on after
        // a fault without testing for it.
        if (fault.Found())
            return;
        fault.code = code;
        fault.text = "Calculation stopped: " + what + " cannot be read.\n" + ErrorText(code);
    }
    // The sentence is put together from its parts: value names the quantity, where the object or
    // point, and why the offending number, if need be with a condition after it. The code stays 0,
    // so Found goes by the text.
    void Unusable(const std::string& value, const std::string& where, const std::string& why) {
        if (fault.Found())
            return;
        fault.text = "Calculation stopped: the " + value + " of " + where + " is " + why +
                     ".\nCorrect the input and calculate again.";
    }
    // The values are judged by the input check's own ranges, so that a run the check would refuse is
    // refused here too when the check is switched off.
    void ReadObject(FPolylineObject* object) {
        // The points are gathered first because ValueFaults wants them all at once. They stay held
        // until the loop further down releases them, including those read before a walk that
        // failed.
        std::vector<FPoint*> points;
        FPoint* point = nullptr;
        int16 code = object->GetFirstPoint(point);
        while (code == PtOK) {
            points.push_back(point);
            code = object->GetNextPoint(point);
        }
        if (code != PtOK && code != PtEndOfSet)
            Unreadable(code, "a point of " + Describe(object));
        const std::vector<FValueFault> faults = ValueFaults(*object, points);
        if (!faults.empty()) {
            // One fault is enough, as only the first is kept. It refers to its point by pointer,
            // so the text is made while the points are still held.
            const FValueFault& f = faults.front();
            Unusable(NameOf(f.field), f.point ? Describe(object, f.point) : Describe(object),
                     Shown(f.value->value));
        }
        // This loop does not break off on a fault, because each point gathered must reach
        // ReleasePoint.
        for (FPoint* p : points) {
            // A road point's traffic is read for every descriptor. For surface points the range
            // test is written as a negation, so that a NaN coefficient, which fails both
            // comparisons, is refused too.
            if (auto* r = dynamic_cast<FRoadPoint*>(p))
                ReadTraffic(r->trafficChoice, Describe(object, p), kEveryDescriptor);
            else if (auto* s = dynamic_cast<EMSurfacePoint*>(p); s && !(s->nrc >= 0.0 && s->nrc <= 1.0))
                Unusable("noise reduction coefficient", Describe(object, p), Shown(s->nrc));
            object->ReleasePoint(p);
        }
        // A source carries its traffic on the object and not on its points, and only the design's
        // descriptor is read.
        if (auto* source = dynamic_cast<EMSource*>(object)) {
            if (source->pavement < 0 || source->pavement > 3) // Average, DGAC, OGAC, PCC
                Unusable("pavement type", Describe(object), Shown(int32(source->pavement)));
            ReadTraffic(source->trafficChoice, Describe(object), sourceDescriptor);
        }
    }

    static std::string NameOf(const std::string& field) {
        if (field == "x" || field == "y")
            return field + " coordinate";
        return field == "z" ? "elevation" : field;
    }

    // only: the descriptor whose volumes and speeds alone are read (all that the parallel model takes), or
    // kEveryDescriptor.
    void ReadTraffic(FTrafficChoiceOnDemand& choice, const std::string& where, int16 only) {
        // A point without traffic is no fault here; there is simply nothing to read.
        if (fault.Found() || !choice.HasTarget())
            return;
        FTrafficChoice* traffic = nullptr;
        // A load that reports success but gives no object is treated as unreadable with
        // PtNotFound.
        if (const int16 code = choice.LoadTarget(traffic); code || !traffic)
            return Unreadable(code ? code : PtNotFound, "the traffic of " + where);
        // These are the totals that percentages are shares of. kLAeq1hVolumes has none, as its
        // volumes are counted per vehicle type and judged in ReadFlow.
        const std::pair<int32, int16> totals[] = {{traffic->hourlyVolume, kLAeq1hPercentages},
                                                  {traffic->dailyVolumeLdn, kLdn},
                                                  {traffic->dailyVolumeLden, kLden}};
        for (const auto& [total, descriptor] : totals)
            if ((only == kEveryDescriptor || only == descriptor) && !VolumeInRange(total))
                Unusable(std::string(CheckDescriptorName(descriptor)) + " volume", where, Shown(total));
        FVehicleFlowStruct* flow = nullptr;
        int16 code = traffic->vehicles.Get(flow, 0, PtFromStart);
        while (code == PtOK) {
            ReadFlow(*flow, where, only);
            // Put back before the break, which leaves the loop but not the function, so
            // UnloadTarget still runs after every successful load.
            traffic->vehicles.PutBack(flow);
            if (fault.Found())
                break;
            code = traffic->vehicles.Get(flow, 1, PtFromCurrent);
        }
        if (code != PtOK && code != PtEndOfSet)
            Unreadable(code, "the traffic of " + where);
        choice.UnloadTarget();
    }

    void ReadFlow(const FVehicleFlowStruct& f, const std::string& where, int16 only) {
        const std::string vehicle = CheckVehicleName(f.vehicleType);
        // Volumes not listed are 0, which passes the tests below and does not count as traffic.
        const FlowEntry entries[] = {
            {kLAeq1hVolumes, f.volumeSpeed.value, {f.volume}, true},
            {kLAeq1hPercentages, f.percentSpeed.value, {f.percent}, false},
            {kLdn, f.ldnSpeed.value, {f.ldnDayPercent, f.ldnNightPercent}, false},
            {kLden, f.ldenSpeed.value, {f.ldenDayPercent, f.ldenEveningPercent, f.ldenNightPercent}, false}};
        for (const FlowEntry& e : entries) {
            if (only != kEveryDescriptor && e.descriptor != only)
                continue;
            const std::string name = vehicle + " " + CheckDescriptorName(e.descriptor);
            bool traffic = false;
            for (int32 v : e.volumes) {
                // Tests each volume and notes whether any is above 0. An Ldn entry with 0 by day
                // and 15 by night has traffic, so its speed must reach kMinCheckSpeed.
                if (e.counts ? !VolumeInRange(v) : v < 0)
                    Unusable(name + " volume", where, Shown(v));
                traffic = traffic || v > 0;
            }
            // The speed must be in range even without traffic; the stricter lower limit applies
            // only where a volume is above 0.
            if (!SpeedInRange(e.speed))
                Unusable(name + " speed", where, Shown(e.speed));
            else if (traffic && e.speed < kMinCheckSpeed)
                Unusable(name + " speed", where, Shown(e.speed) + " while its volume is above 0");
        }
    }

    PtBase* db;
    // Used for EMSource objects only; ReadDesign replaces the starting value.
    int16 sourceDescriptor = kLAeq1hVolumes;
};

} // namespace

FCalculationInputFault FindCalculationInputFault(PtBase* db) {
    InputReader reader(db);
    reader.ReadAll<FReceiver>("Receiver");
    reader.ReadAll<FRoadway>("Roadway");
    reader.ReadAll<FBarrier>("Barrier");
    reader.ReadAll<FBuilding>("Building");
    reader.ReadAll<FElevationLine>("Terrain Line");
    reader.ReadAll<FGroundZone>("Ground zone");
    reader.ReadAll<FTreeZone>("Tree zone");
    return reader.fault;
}

FCalculationInputFault FindDesignInputFault(EMDesign& design, int16 descriptor) {
    InputReader reader(design.DatabaseOf());
    reader.ReadDesign(design, descriptor);
    return reader.fault;
}

namespace {
// The window is used only when there is a fault to show; otherwise this returns true without a
// box.
bool Calculable(HWND window, const FCalculationInputFault& fault, const char* caption) {
    if (!fault.Found())
        return true;
    MessageBox(window, fault.text.c_str(), caption, MB_OK | MB_ICONHAND);
    return false;
}
} // namespace

bool InputIsCalculable(HWND window, PtBase* db, const char* caption) {
    return Calculable(window, FindCalculationInputFault(db), caption);
}

bool DesignIsCalculable(HWND window, EMDesign& design, int16 descriptor, const char* caption) {
    return Calculable(window, FindDesignInputFault(design, descriptor), caption);
}
