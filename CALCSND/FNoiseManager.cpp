/*
 * Computes the one-third-octave energies that a roadway segment's traffic sends to a receiver and
 * writes them as emit.csv rows. SetSegment resets the state and fills the steady energies from the
 * traffic flows, or restores them from a copy made by TakeSteadyEmissions.
 * AddAcceleratingEmissions then uses the volumes and cruise speeds left by SetSegment to work out
 * the accelerating share for one stretch of the segment. The energy getters weight both sets with
 * the attenuation matrix, then apply the geometry factor and receiver adjustment. A failed
 * emission calculation stays in emissionStatus until the next reset.
 */
#include "CALCSND/FNoiseManager.h"

#include "CALCSND/geometry/CalcBreak.h"
#include "CALCSND/SPEEDS.h"

#include <algorithm>

namespace {

constexpr const char* kModule = "..\\CALCSND\\NOISEMAN";

// Guards the per-type arrays and the mask shifts, since a flow or override may carry a type number
// outside the table.
bool IsVehicleSlot(int16 t) {
    return t >= 0 && t < kVehicleTypeCount;
}

} // namespace

// For an unknown descriptor both SpeedOf and VolumeOf give null, which SetSegment turns into zero
// speeds and volumes. The throttle switch is reduced to 0 or 1 because it is passed on as the mode
// index of the emission tables.
FNoiseManager::FNoiseManager(int16 descriptor, uint16 stack, int16 fullThrottleSwitch)
    : noiseDescriptor(descriptor), stackTypes(stack), speedSelector(SpeedOf(descriptor)),
      volumeRoutine(VolumeOf(descriptor)), fullThrottle(fullThrottleSwitch ? 1 : 0) {}

// Returns the per-segment state to neutral; the two factors become 1 because the getters multiply
// by them. It leaves the attenuation matrix, emissionReported and stopRequested alone, so those
// carry over from one segment to the next.
void FNoiseManager::Reset() {
    std::fill(&steadyEnergy[0][0][0], &steadyEnergy[0][0][0] + sizeof(steadyEnergy) / sizeof(double), 0.0);
    std::fill(&acceleratingEnergy[0][0][0],
              &acceleratingEnergy[0][0][0] + sizeof(acceleratingEnergy) / sizeof(double), 0.0);
    std::fill(std::begin(speed), std::end(speed), 0.0);
    std::fill(std::begin(volume), std::end(volume), 0.0);
    receiverAdjustment = 1.0;
    geometryFactor = 1.0;
    segment = nullptr;
    attenuationStatus = 0;
    emissionStatus = 0;
}

// Marks the current segment as failed every time, but raises the break box for the first failure
// only. Reset does not clear emissionReported, so a failure on a later segment sets the status
// without asking again.
void FNoiseManager::EmissionFailed(const char* condition, int line) {
    emissionStatus = 1;
    if (emissionReported)
        return;
    emissionReported = 1;
    if (CalcBreakStops(CalcBreak(nullptr, condition, kModule, line)))
        stopRequested = 1;
}

// Resets first, so a geometry factor or receiver adjustment must be set after this call or it is
// lost. A null segment or one without traffic ends with all energies zero and no failure.
void FNoiseManager::SetSegment(const FNoiseSegmentValues* newSegment) {
    Reset();
    segment = newSegment;
    if (!segment || !segment->hasTraffic)
        return;
    const FTrafficOverrideValues* override = segment->trafficOverride;
    const unsigned controlMask = override ? uint16(override->controlMask) : 0u;
    const unsigned upgradeMask = override ? uint16(override->upgradeMask) : 0u;

    typesPresent = 0;
    for (const FVehicleFlowValues& flow : segment->flows) {
        const int16 t = flow.vehicleType;
        if (!IsVehicleSlot(t))
            continue;
        const unsigned bit = 1u << t;
        // The first flow of a type wins; later flows of the same type are ignored, not added. The
        // type counts as present even if its volume then proves to be zero.
        if (typesPresent & bit)
            continue;
        typesPresent = uint16(typesPresent | bit);

        volume[t] = volumeRoutine ? double(volumeRoutine(segment->choice, flow)) : 0.0;
        speed[t] = speedSelector ? double(flow.*speedSelector) : 0.0;
        if (volume[t] <= 0.0)
            continue;
        // Percentage of the volume that cruises. A type with an upgrade override has no cruising
        // part, since AddAcceleratingEmissions takes all of it. With 30 percent of vehicles
        // affected, a type under control only keeps 70 here and the other 30 are added as
        // accelerating traffic.
        int share = 100;
        if (upgradeMask & bit)
            share = 0;
        else if (controlMask & bit)
            share = 100 - segment->roadway.vehiclesAffected;
        if (share <= 0)
            continue;

        FVehicleEmissionRows rows;
        if (!VehicleEmissionRows(t, segment->pavementType, fullThrottle, rows))
            continue;
        const double scale = EmissionScale(volume[t], double(share), speed[t]);
        const int16 status = SubSourceBandEnergies(rows, speed[t], scale, IsStackType(t), steadyEnergy[t][0],
                                                   steadyEnergy[t][1]);
        if (status != emitOK) {
            // A failing band leaves the arrays partly filled, so the type's whole block is cleared
            // before the failure is recorded.
            std::fill(&steadyEnergy[t][0][0], &steadyEnergy[t][0][0] + kSubSources * kBandCount, 0.0);
            EmissionFailed(EmissionStatusText(status), 407);
        }
    }
    stackSourcesPresent = int16(typesPresent & stackTypes);
}

// Copies the steady results so that the same segment can be set again without recomputing them. A
// segment that failed is refused, as a restored copy starts with a clear emissionStatus. Energies
// are packed as one block per type that passes MayHaveEnergy, without a type number.
bool FNoiseManager::TakeSteadyEmissions(SteadyEmissions& into) const {
    if (!segment || !segment->hasTraffic || emissionStatus != 0)
        return false;
    into.typesPresent = typesPresent;
    into.stackSourcesPresent = stackSourcesPresent;
    std::copy(std::begin(speed), std::end(speed), into.speed);
    std::copy(std::begin(volume), std::end(volume), into.volume);
    into.energies.clear();
    for (int t = 0; t < kVehicleTypeCount; ++t)
        if (MayHaveEnergy(t))
            into.energies.insert(into.energies.end(), &steadyEnergy[t][0][0],
                                 &steadyEnergy[t][0][0] + kSubSources * kBandCount);
    return true;
}

// Takes the place of the calculating overload when the copy was made for the same segment and the
// same manager settings; nothing here checks that.
void FNoiseManager::SetSegment(const FNoiseSegmentValues* newSegment, const SteadyEmissions& steady) {
    Reset();
    segment = newSegment;
    typesPresent = steady.typesPresent;
    stackSourcesPresent = steady.stackSourcesPresent;
    std::copy(std::begin(steady.speed), std::end(steady.speed), speed);
    std::copy(std::begin(steady.volume), std::end(steady.volume), volume);
    const double* from = steady.energies.data();
    // The blocks are unpacked by position, so this loop must select the same types in the same
    // order as TakeSteadyEmissions did. A difference would shift every later block to the wrong
    // type or read past the end.
    for (int t = 0; t < kVehicleTypeCount; ++t)
        if (MayHaveEnergy(t)) {
            std::copy(from, from + kSubSources * kBandCount, &steadyEnergy[t][0][0]);
            from += kSubSources * kBandCount;
        }
}

// Replaces the accelerating energies of the previous call, so the result stands for the stretch
// between the two fractions alone. Without overrides it returns early and the zeros from Reset
// remain.
void FNoiseManager::AddAcceleratingEmissions(float startFraction, float endFraction) {
    if (!segment || !segment->trafficOverride)
        return;
    const FTrafficOverrideValues& override = *segment->trafficOverride;
    std::fill(&acceleratingEnergy[0][0][0],
              &acceleratingEnergy[0][0][0] + sizeof(acceleratingEnergy) / sizeof(double), 0.0);
    std::fill(std::begin(controlSpeed), std::end(controlSpeed), 0.0);
    std::fill(std::begin(upgradeSpeed), std::end(upgradeSpeed), 0.0);

    const float grade = float(GradePercent(segment->start, segment->end));
    const float length = float(SegmentLength3D(segment->start, segment->end));
    const int p = segment->roadway.vehiclesAffected;
    for (const FVehicleOverrideValues& vo : override.overrides) {
        const int16 t = vo.vehicleType;
        if (!IsVehicleSlot(t) || volume[t] <= 0.0)
            continue;
        // Kind 0 is traffic leaving the control device, kind 1 traffic on the upgrade. With 30
        // percent affected and both overrides on a type, control takes 30 and upgrade 70, which
        // with the steady share of 0 makes 100. An upgrade without control takes the full 100, and
        // any other kind is skipped.
        int share = 0;
        if (vo.kind == 0)
            share = p;
        else if (vo.kind == 1)
            share = (uint16(override.controlMask) >> t) & 1u ? 100 - p : 100;
        if (share <= 0)
            continue;

        // The steady speed serves as the cruise speed, the limit for each speed read from the
        // acceleration curve.
        const float a = AverageElementalSpeed(vo, grade, length, float(speed[t]), startFraction, endFraction);
        if (vo.kind == 0)
            controlSpeed[t] = a;
        else
            upgradeSpeed[t] = a;

        FVehicleEmissionRows rows;
        // Accelerating vehicles use the full-throttle rows whatever the manager's own throttle
        // switch says.
        if (!VehicleEmissionRows(t, segment->pavementType, emFullThrottle, rows))
            continue;
        // EmissionScale divides by this speed. The negated test also catches a NaN, which a plain
        // comparison with <= 0 would let through.
        if (!(a > 0.0f)) {
            EmissionFailed("averageSpeed > 0.0", 740);
            continue;
        }
        const double scale = EmissionScale(volume[t], double(share), double(a));
        // Local arrays keep the incomplete bands of a failed calculation out of the totals.
        double lower[kBandCount];
        double upper[kBandCount];
        const int16 status = SubSourceBandEnergies(rows, double(a), scale, IsStackType(t), lower, upper);
        if (status != emitOK) {
            EmissionFailed(EmissionStatusText(status), 757);
            continue;
        }
        // Added, not assigned, because a type can have both a control and an upgrade override.
        for (int i = 0; i < kBandCount; ++i) {
            acceleratingEnergy[t][0][i] += lower[i];
            acceleratingEnergy[t][1][i] += upper[i];
        }
    }
}

namespace {

// The attenuation entries are energy multipliers, not decibels. Row 0 applies to the lower
// sub-source, row 1 to an engine and row 2 to a stack. With lower energies 2 steady and 1
// accelerating, upper 4 and 0, and multipliers 0.5 and 0.25, the band gives 1.5 + 1 = 2.5.
double TypeBandEnergy(const FNoiseManager& m, int t, int i) {
    const int u = m.IsStackType(t) ? 2 : 1;
    return (m.steadyEnergy[t][0][i] + m.acceleratingEnergy[t][0][i]) * m.attenuation[0][i] +
           (m.steadyEnergy[t][1][i] + m.acceleratingEnergy[t][1][i]) * m.attenuation[u][i];
}

} // namespace

// Returns -1 when the attenuation or emission calculation failed, so the caller must test for it
// before adding the result to a sum.
double FNoiseManager::GetTotalEnergy() const {
    if (attenuationStatus != 0 || emissionStatus != 0)
        return -1.0;
    double sum = 0.0;
    for (int t = 0; t < kVehicleTypeCount; ++t)
        if (MayHaveEnergy(t))
            for (int i = 0; i < kBandCount; ++i)
                sum += TypeBandEnergy(*this, t, i);
    return sum * geometryFactor * receiverAdjustment;
}

// Unlike GetTotalEnergy this does not look at the status fields, so a failure does not show in the
// result.
double FNoiseManager::GetVehicleEnergy(int16 t) const {
    if (!IsVehicleSlot(t))
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < kBandCount; ++i)
        sum += TypeBandEnergy(*this, t, i);
    return sum * geometryFactor * receiverAdjustment;
}

// The total restricted to the 1000 Hz band, also without a status check.
double FNoiseManager::GetReferenceBandEnergy() const {
    double sum = 0.0;
    for (int t = 0; t < kVehicleTypeCount; ++t)
        if (MayHaveEnergy(t))
            sum += TypeBandEnergy(*this, t, kReferenceBand);
    return sum * geometryFactor * receiverAdjustment;
}

// ---- emit.csv rows ------------------------------------------------------------------------------------

std::ostream& WriteQuotedVehicleName(std::ostream& os, int16 vehicleType) {
    // Indexed by vehicle type, so the order must follow the type numbers. An unknown type still
    // writes an empty quoted cell, which keeps the columns aligned.
    static const char* const names[kVehicleTypeCount] = {
        "Autos", "MTrucks", "HTrucks", "Buses", "Motorcycles", "User 1", "User 2", "User 3", "User 4"};
    return os << '"' << (IsVehicleSlot(vehicleType) ? names[vehicleType] : "") << '"';
}

std::ostream& WriteQuotedControlName(std::ostream& os, int16 controlDevice) {
    static const char* const names[5] = {"None", "Stop", "Signal", "Toll", "Onramp"};
    return os << '"' << (controlDevice >= 0 && controlDevice < 5 ? names[controlDevice] : "") << '"';
}

namespace {

void WriteNameRow(std::ostream& os) {
    os << "\"\",";
    for (int16 t = 0; t < kVehicleTypeCount; ++t)
        WriteQuotedVehicleName(os, t) << ',';
    os << '\n';
}

void WriteValueRow(std::ostream& os, const char* label, const double (&values)[kVehicleTypeCount]) {
    os << '"' << label << "\",";
    for (double v : values)
        os << v << ',';
    os << '\n';
}

} // namespace

// Writes three rows per type. The upper energies share one array slot, so they go to the stack row
// for a stack type and to the engine row otherwise, with zeros in the other.
void WriteEmissionBlock(const FNoiseManager& manager, std::ostream& os,
                        const double (&energy)[kVehicleTypeCount][FNoiseManager::kSubSources][kBandCount]) {
    for (int16 t = 0; t < kVehicleTypeCount; ++t) {
        const bool stack = manager.IsStackType(t);
        WriteQuotedVehicleName(os, t) << ",\"tire\",";
        for (int i = 0; i < kBandCount; ++i)
            os << energy[t][0][i] << ',';
        os << "\n\"\",\"engine\",";
        for (int i = 0; i < kBandCount; ++i) {
            if (stack)
                os << 0 << ',';
            else
                os << energy[t][1][i] << ',';
        }
        os << "\n\"\",\"stack\",";
        for (int i = 0; i < kBandCount; ++i) {
            if (stack)
                os << energy[t][1][i] << ',';
            else
                os << 0 << ',';
        }
        os << '\n';
    }
}

void FNoiseManager::WriteSegmentRows(std::ostream* os) const {
    if (!os || !segment)
        return;
    std::ostream& o = *os;
    const FNoiseSegmentValues& s = *segment;
    o << "\"Roadway:\"," << s.start.x << ',' << s.start.y << ',' << s.start.z << ",\"\"," << s.end.x << ','
      << s.end.y << ',' << s.end.z << ",\"" << s.roadwayName << "::" << s.startPointName << "\"\n";
    o << "\"Grade\":," << GradePercent(s.start, s.end) << '\n';
    o << "\"Traffic Control:\",";
    WriteQuotedControlName(o, s.roadway.controlDevice)
        << ',' << s.roadway.speedConstraint << ',' << s.roadway.vehiclesAffected << '\n';
    WriteNameRow(o);
    WriteValueRow(o, "speed:", speed);
    WriteValueRow(o, "volume:", volume);
    o << "\"override:\",";
    // A type is flagged if either override applies: a control mask of 5 and an upgrade mask of 4
    // combine to 5, marking Autos and HTrucks.
    const unsigned mask =
        s.trafficOverride
            ? unsigned(uint16(s.trafficOverride->controlMask) | uint16(s.trafficOverride->upgradeMask))
            : 0u;
    for (int t = 0; t < kVehicleTypeCount; ++t)
        o << (((mask >> t) & 1u) ? "\"Y\"," : "\"\",");
    o << '\n';
    o << "\"Receiver adjustment:\"," << receiverAdjustment << '\n';
    o << "\"Steady emissions\"," << (fullThrottle ? "\"Throttle Full Open\"" : "\"Throttle Normal\"") << '\n';
    WriteEmissionBlock(*this, o, steadyEnergy);
    o << '\n';
}

// Call it after AddAcceleratingEmissions, whose speeds and energies it prints. The geometry factor
// row is written even when there is no accelerating traffic.
void FNoiseManager::WriteAcceleratingRows(std::ostream* os) const {
    if (!os)
        return;
    std::ostream& o = *os;
    o << "\"Geometry factor\"," << geometryFactor << '\n';
    if (!segment || !segment->trafficOverride)
        return;
    o << "\"Accelerating traffic:\"\n";
    WriteNameRow(o);
    WriteValueRow(o, "control speeds:", controlSpeed);
    WriteValueRow(o, "upgrade speeds:", upgradeSpeed);
    o << "\"Accelerating emissions\"\n";
    WriteEmissionBlock(*this, o, acceleratingEnergy);
    o << '\n';
}

void FNoiseManager::WriteAttenuationMatrix(std::ostream* os) const {
    if (!os)
        return;
    // The headings follow the row order that TypeBandEnergy relies on: tire, engine, stack.
    static const char* const heads[kHeights] = {"\"Attenuation Matrix\",\"tire\",", "\"\",\"engine\",",
                                                "\"\",\"stack\","};
    for (int h = 0; h < kHeights; ++h) {
        *os << heads[h];
        for (int i = 0; i < kBandCount; ++i)
            *os << attenuation[h][i] << ',';
        *os << '\n';
    }
}
