/*
 * Walks the run's stored objects one type at a time and reports the first read failure or unusable
 * value it meets. FindCalculationInputFault makes one InputReader; control then goes from a type's
 * set to its objects, their points, the traffic of road points and the vehicle entries of that
 * traffic. All these steps share one fault record, which keeps the first finding and makes the
 * loops stop once it is filled. A read failure carries the database code, while a bad value leaves
 * the code at 0 and sets the text only.
 */
#include "CALCSND/CalculationInput.h"

#include "CALCSND/inputcheck/CheckRanges.h"
#include "CALCSND/inputcheck/FCheck.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "platform/objdb/PtCodes.h"

#include <array>
#include <cmath>
#include <sstream>

namespace {

// The input check's bounds, taken as magnitudes: a run the check passes is never stopped here.
constexpr double kPlanLimit = kMaxCheckCoordinate;
constexpr double kElevationLimit = kMaxCheckCoordinate;
// Also bounds roadway widths and barrier perturbation increments, not heights alone.
constexpr double kHeightLimit = kMaxCheckLength;
constexpr double kSpeedLimit = kMaxCheckSpeed;

std::string Describe(const FPolylineObject* object) {
    PtString name;
    object->GetName(&name);
    return std::string(CheckTypeName(object->GetTypeCode())) + " '" + name.c_str() + "'";
}

// Extends the object's description: point number 3 of an object named Main ends in 'Main' point 3.
std::string Describe(const FPolylineObject* object, const FPoint* point) {
    return Describe(object) + " point " + std::to_string(point->pointNumber);
}

// Uses the stream's default six significant digits, so 1234567.8 is shown as 1.23457e+06.
std::string Shown(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The finite test rejects infinities and values that are not numbers; the limit itself passes,
// with either sign.
bool Within(double value, double limit) {
    return std::isfinite(value) && std::fabs(value) <= limit;
}

// The speed and volumes of one entry type (unused volumes 0): the speed must be usable, and above 0 where
// there is traffic.
struct FlowEntry {
    int16 descriptor;
    float speed;
    std::array<double, 3> volumes;
};

class InputReader {
public:
    explicit InputReader(PtBase* db) : db(db) {}

    // Reads the first member from the start of the set and then steps by one from the current
    // position. Each object is put back before the fault is looked at, so the early return leaves
    // none held.
    template <class T> void ReadAll(const char* kind) {
        if (fault.Found())
            return;
        PtAllSet<T> all(db);
        T* object = nullptr;
        int16 code = all.Get(object, 0, PtFromStart);
        while (code == PtOK) {
            ReadObject(object);
            all.PutBack(object);
            if (fault.Found())
                return;
            code = all.Get(object, 1, PtFromCurrent);
        }
        // Running off the end is the normal way out. Another code means the walk broke off, and
        // since no object is at hand to describe, the message names only the kind.
        if (code != PtOK && code != PtEndOfSet)
            Unreadable(code, std::string("a ") + kind + " of this run");
    }

    FCalculationInputFault fault;

private:
    // Code and text are set together because Found looks at the text alone; a code without text
    // would pass as no fault.
    void Unreadable(int16 code, const std::string& what) {
        if (fault.Found())
            return;
        fault.code = code;
        fault.text = "Calculation stopped: " + what + " cannot be read.\n" + ErrorText(code);
    }
    void Unusable(const std::string& value, const std::string& where, const std::string& why) {
        if (fault.Found())
            return;
        fault.text = "Calculation stopped: the " + value + " of " + where + " is " + why +
                     ".\nCorrect the input and calculate again.";
    }
    // Compares magnitudes, so a negative height within the limit is accepted.
    void Check(double value, double limit, const char* name, const std::string& where) {
        if (!Within(value, limit))
            Unusable(name, where, Shown(value));
    }

    // Checks the object's own value before its points. Barriers, terrain lines and ground zones
    // match none of the casts and go straight to the point loop.
    void ReadObject(FPolylineObject* object) {
        if (auto* receiver = dynamic_cast<FReceiver*>(object))
            Check(receiver->heightAboveGround.value, kHeightLimit, "height", Describe(object));
        else if (auto* road = dynamic_cast<FRoadway*>(object))
            Check(road->width.value, kHeightLimit, "width", Describe(object));
        else if (auto* building = dynamic_cast<FBuilding*>(object))
            Check(building->averageHeight.value, kHeightLimit, "height", Describe(object));
        else if (auto* trees = dynamic_cast<FTreeZone*>(object))
            Check(trees->averageHeight.value, kHeightLimit, "height", Describe(object));
        FPoint* point = nullptr;
        int16 code = object->GetFirstPoint(point);
        while (code == PtOK) {
            ReadPoint(object, point);
            // Released before the fault test so that stopping early does not keep the point.
            object->ReleasePoint(point);
            if (fault.Found())
                return;
            code = object->GetNextPoint(point);
        }
        if (code != PtOK && code != PtEndOfSet)
            Unreadable(code, "a point of " + Describe(object));
    }

    void ReadPoint(FPolylineObject* object, FPoint* point) {
        const std::string where = Describe(object, point);
        Check(point->x.value, kPlanLimit, "x coordinate", where);
        Check(point->y.value, kPlanLimit, "y coordinate", where);
        Check(point->z.value, kElevationLimit, "elevation", where);
        if (auto* b = dynamic_cast<FBarrierPoint*>(point)) {
            Check(b->height.value, kHeightLimit, "height", where);
            Check(b->perturbationIncrement.value, kHeightLimit, "perturbation increment", where);
        } else if (auto* r = dynamic_cast<FRoadPoint*>(point)) {
            ReadTraffic(*r, where);
        }
    }

    void ReadTraffic(FRoadPoint& point, const std::string& where) {
        // A point without traffic is accepted as it is. The fault test spares loading traffic for
        // a point whose coordinates already failed.
        if (fault.Found() || !point.trafficChoice.HasTarget())
            return;
        FTrafficChoice* traffic = nullptr;
        // A load that reports success but yields no object is treated as PtNotFound, so the fault
        // still carries a non-zero code.
        if (const int16 code = point.trafficChoice.LoadTarget(traffic); code || !traffic)
            return Unreadable(code ? code : PtNotFound, "the traffic of " + where);
        FVehicleFlowStruct* flow = nullptr;
        int16 code = traffic->vehicles.Get(flow, 0, PtFromStart);
        while (code == PtOK) {
            ReadFlow(*flow, where);
            traffic->vehicles.PutBack(flow);
            // Leaves the loop rather than the method, so that the target loaded above is still
            // unloaded below.
            if (fault.Found())
                break;
            code = traffic->vehicles.Get(flow, 1, PtFromCurrent);
        }
        if (code != PtOK && code != PtEndOfSet)
            Unreadable(code, "the traffic of " + where);
        point.trafficChoice.UnloadTarget();
    }

    void ReadFlow(const FVehicleFlowStruct& f, const std::string& where) {
        const std::string vehicle = CheckVehicleName(f.vehicleType);
        // All four descriptors are checked, whichever one the run uses. Volumes left out of an
        // initialiser are 0 and so never count as traffic.
        const FlowEntry entries[] = {
            {kLAeq1hVolumes, f.volumeSpeed.value, {double(f.volume)}},
            {kLAeq1hPercentages, f.percentSpeed.value, {double(f.percent)}},
            {kLdn, f.ldnSpeed.value, {double(f.ldnDayPercent), double(f.ldnNightPercent)}},
            {kLden,
             f.ldenSpeed.value,
             {double(f.ldenDayPercent), double(f.ldenEveningPercent), double(f.ldenNightPercent)}}};
        for (const FlowEntry& e : entries) {
            const std::string name = vehicle + " " + CheckDescriptorName(e.descriptor);
            bool traffic = false;
            for (double v : e.volumes) {
                if (v < 0.0)
                    Unusable(name + " volume", where, Shown(v));
                traffic = traffic || v > 0.0;
            }
            // A speed of 0 passes here when the entry has no volume. With traffic it must reach
            // kMinCheckSpeed, since the emission formulas divide the volume by the speed.
            if (!Within(e.speed, kSpeedLimit) || e.speed < 0.0f)
                Unusable(name + " speed", where, Shown(e.speed));
            else if (traffic && e.speed < kMinCheckSpeed)
                Unusable(name + " speed", where, Shown(e.speed) + " while its volume is above 0");
        }
    }

    PtBase* db;
};

} // namespace

// The call order decides which fault is reported when there are several; once one is found, the
// remaining calls return without reading anything.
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
