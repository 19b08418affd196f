/*
 * Computes the sound energy that traffic on a road segment emits and the factor by which distance
 * and viewed angle scale it at a receiver. VehicleEmissionRows picks the coefficient rows for a
 * vehicle type, the level and spectrum functions evaluate them, and FreeEnergyAtReference sums the
 * result over the traffic; GeometryFactor and FreeEnergy then bring that sum to a receiver.
 * SubSourceBandEnergies uses the same rows to give energies per frequency band, divided between a
 * lower and an upper source. The only changing state is the table of user-defined vehicles, which
 * must be loaded before types 5 to 8 yield any emission.
 */
#include "CALCSND/EMIT.h"

#include "CALCSND/SPEEDS.h"

#include <cmath>
#include <cstdint>

namespace {

// {A, B, C} per standard type and pavement; [0] cruise, [1] full throttle.
const FEmissionCoefficients kEmissionCoefficients[5][4][2] = {
    // Autos
    {
        {{41.74087, 1.148546, 50.128316}, {41.74087, 1.148546, 67.0}},
        {{41.74087, 0.494698, 50.128316}, {41.74087, 0.494698, 67.0}},
        {{41.74087, -1.065026, 50.128316}, {41.74087, -1.065026, 67.0}},
        {{41.74087, 3.520004, 50.128316}, {41.74087, 3.520004, 67.0}},
    },
    // Medium Trucks
    {
        {{33.918713, 20.591046, 68.002978}, {33.918713, 20.591046, 74.0}},
        {{33.918713, 19.903775, 68.002978}, {33.918713, 19.903775, 74.0}},
        {{33.918713, 19.345214, 68.002978}, {33.918713, 19.345214, 74.0}},
        {{33.918713, 22.141611, 68.002978}, {33.918713, 22.141611, 74.0}},
    },
    // Heavy Trucks
    {
        {{35.87985, 21.019665, 74.298135}, {35.87985, 21.019665, 80.0}},
        {{35.87985, 20.358498, 74.298135}, {35.87985, 20.358498, 80.0}},
        {{35.87985, 19.107151, 74.298135}, {35.87985, 19.107151, 80.0}},
        {{35.87985, 21.822818, 74.298135}, {35.87985, 21.822818, 80.0}},
    },
    // Buses
    {
        {{23.47953, 38.006238, 68.002978}, {23.47953, 38.006239, 74.0}},
        {{23.47953, 37.318967, 68.002978}, {23.47953, 37.318967, 74.0}},
        {{23.47953, 36.760406, 68.002978}, {23.47953, 36.760406, 74.0}},
        {{23.47953, 39.556803, 68.002978}, {23.47953, 39.556803, 74.0}},
    },
    // Motorcycles
    {
        {{41.022542, 10.013879, 56.086099}, {41.022542, 10.013879, 67.0}},
        {{41.022542, 10.013879, 56.086099}, {41.022542, 10.013879, 67.0}},
        {{41.022542, 10.013879, 56.086099}, {41.022542, 10.013879, 67.0}},
        {{41.022542, 10.013879, 56.086099}, {41.022542, 10.013879, 67.0}},
    },
};

// Spectral rows: a0, b0, a1, b1, ... a6, b6.
const FSpectralRow kSpectralRows[17] = {
    {{-7516.580054, -9.7623, 16460.1, 11.65932, -14823.9, -1.233347, 7009.474786, -4.327918, -1835.189815,
      2.579086, 252.418543, -0.573822, -14.268316, 0.045682}}, // S1
    {{-7313.985627, -19.697019, 16009.5, 34.363901, -14414.4, -22.462943, 6814.317463, 6.093141, -1783.723974,
      -0.252834, 245.299562, -0.170266, -13.86487, 0.022131}}, // S2
    {{-9549.987851, -146.173482, 21064.0, 340.622686, -19060.8, -324.802942, 9032.990872, 161.886578,
      -2363.810485, -44.454426, 324.077238, 6.378783, -18.21167, -0.373971}}, // S3
    {{-2027.8376, -70.674562, 3728.329033, 155.109567, -2768.001364, -138.780925, 1030.541403, 64.525774,
      -195.32456, -16.430316, 16.418899, 2.17435, -0.339616, -0.117021}}, // S4
    {{-1238.353632, -68.218944, 2532.436947, 151.781493, -2124.165806, -140.388413, 919.784302, 68.545463,
      -215.745405, -18.551234, 25.909788, 2.634001, -1.244253, -0.153272}}, // S5
    {{-8997.974274, 96.301703, 19015.4, -196.241744, -16587.0, 162.56952, 7627.874332, -70.394575,
      -1950.412341, 16.876826, 263.093464, -2.132793, -14.645109, 0.111404}}, // S6
    {{-230.440015, -82.783198, 172.725033, 186.80143, 131.655819, -174.718246, -207.664798, 86.12481,
      95.139145, -23.513441, -18.96669, 3.366475, 1.407549, -0.197472}}, // S7
    {{-234.711357, -103.147894, 162.036132, 244.033651, 133.970948, -237.867685, -196.613672, 121.527971,
      87.517298, -34.222359, -17.12562, 5.031804, 1.253128, -0.301914}}, // S8
    {{-139.27717, -132.207111, 97.357937, 296.574807, 65.350117, -273.981431, -104.555273, 132.85439,
      47.637332, -35.600554, -9.424641, 4.997542, 0.689877, -0.287335}}, // S9
    {{1468.440649, -235.319117, -3852.393214, 537.981518, 3886.430673, -502.160068, -1986.858782, 244.714955,
      549.002247, -65.686556, -78.239429, 9.217734, 4.509121, -0.529106}}, // S10
    {{-6864.586846, -94.379848, 14368.7, 226.701375, -12459.2, -220.015419, 5710.525999, 110.518825,
      -1458.340416, -30.365892, 196.811136, 4.33716, -10.977676, -0.252197}}, // S11
    {{-290.277032, -196.828915, 156.854882, 450.144699, 151.082001, -420.250062, -168.033708, 204.806845,
      60.772941, -54.968445, -9.681901, 7.711617, 0.570105, -0.442469}}, // S12
    {{-6864.586846, -94.379848, 14368.7, 226.701375, -12459.2, -220.015419, 5710.525999, 110.518825,
      -1458.340416, -30.365892, 196.811136, 4.337165, -10.977676, -0.252197}}, // S13
    {{-258.941348, -255.205946, 135.514216, 587.489921, 132.973712, -552.824216, -151.366531, 272.102657,
      57.66924, -73.912732, -9.928293, 10.514055, 0.649271, -0.612569}}, // S14
    {{87.378338, -224.132311, -497.410428, 509.705253, 579.584033, -473.326603, -298.568996, 229.5809,
      78.021585, -61.374037, -10.058424, 8.58403, 0.498685, -0.49149}}, // S15
    {{4621.365424, -123.140566, -11601.5, 284.796174, 11535.3, -267.623062, -5896.461017, 130.822488,
      1645.797051, -35.139019, -238.929963, 4.927783, 14.139828, -0.2825557}}, // S16
    {{7546.65902, -8.870177, -17396.0, 7.899209, 16181.8, 2.526152, -7828.632535, -5.314462, 2085.468458,
      2.344913, -290.816544, -0.435913, 16.614043, 0.03005}}, // S17
};

// Index into kSpectralRows per standard type, pavement and mode.
const int kSpectralRowOf[5][4][2] = {
    {{0, 0}, {1, 1}, {2, 2}, {3, 3}},         // Autos
    {{4, 5}, {6, 5}, {7, 5}, {8, 5}},         // Medium Trucks
    {{9, 10}, {11, 12}, {13, 12}, {14, 12}},  // Heavy Trucks
    {{15, 15}, {15, 15}, {15, 15}, {15, 15}}, // Buses
    {{16, 16}, {16, 16}, {16, 16}, {16, 16}}, // Motorcycles
};

// {L, M, N, P, Q} per standard type; [0] cruise, [1] full throttle.
const FSubSourceSplitRow kSubSourceSplitRows[5][2] = {
    {{0.373239, 0.976378, -13.195596, 39.491299, -2.583128},
     {0.373239, 0.976378, -13.195596, 39.491299, -2.583128}}, // Autos
    {{0.566933, 0.93352, -25.497631, 80.239979, -0.234435},
     {0.579261, 0.871354, -177.249214, 558.980283, -0.026532}}, // Medium Trucks
    {{0.594848, 0.643327, -36.503587, 102.627995, -132.679357},
     {0.577394, 0.609787, -309.046731, 890.880597, -8519.429646}}, // Heavy Trucks
    {{0.563097, 0.928086, -31.517739, 99.099777, -0.263459},
     {0.579261, 0.871354, -177.249214, 558.980283, -0.026532}}, // Buses
    {{0.391352, 0.978407, -19.278172, 60.404841, -0.614295},
     {0.391352, 0.978407, -19.278172, 60.404841, -0.614295}}, // Motorcycles
};

// Nominal one-third-octave centres in Hz. The index is the band number shared with the three
// weight tables below, so index 13 is 1000 Hz throughout.
const float kBandCentreFrequency[24] = {50.0f,   63.0f,   80.0f,   100.0f,  125.0f,  160.0f,
                                        200.0f,  250.0f,  315.0f,  400.0f,  500.0f,  630.0f,
                                        800.0f,  1000.0f, 1250.0f, 1600.0f, 2000.0f, 2500.0f,
                                        3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f, 10000.0f};

// Slot i belongs to vehicle type i + 5. The table is shared by all threads and has no lock, so it
// must not be loaded or reset while another thread computes emissions.
FUserDefinedVehicleSlot gUserVehicles[4] = {{0, vtNone, 0.0, 0.0, 0.0},
                                            {0, vtNone, 0.0, 0.0, 0.0},
                                            {0, vtNone, 0.0, 0.0, 0.0},
                                            {0, vtNone, 0.0, 0.0, 0.0}};

// The range matches the pavement dimension of the coefficient tables, which are indexed without a
// further check.
bool ValidPavement(int16 pavement) {
    return pavement >= 0 && pavement <= 3;
}
bool ValidMode(int16 mode) {
    return mode == emCruise || mode == emFullThrottle;
}
// Guards both the shift that forms a type's mask bit and the arrays of kVehicleTypeCount entries
// indexed by type.
bool MaskableType(int16 type) {
    return type >= 0 && type < kVehicleTypeCount;
}

// Plan distance with the coordinate differences rounded to single precision.
double PlanDistance(const FPointValues& a, const FPointValues& b) {
    // The differences are floats, but the squares and their sum are formed in double; moving the
    // rounding would change the last digits of the distances.
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(double(dx) * dx + double(dy) * dy);
}

// Fraction 0 gives the first point and 1 the second. The height is interpolated too, although the
// geometry factor uses only x and y.
FPointValues PointAtFraction(const FPointValues& first, const FPointValues& second, float f) {
    return {first.x + (second.x - first.x) * f, first.y + (second.y - first.y) * f,
            first.z + (second.z - first.z) * f};
}

// r2 - r1 truncated toward zero to a 16-bit whole number; a difference beyond the 16-bit range saturates
// instead of wrapping.
int TruncatedDifference(double difference) {
    // For example 12.9 becomes 12 and -12.9 becomes -12, while 40000.5 becomes 32767.
    const double t = std::trunc(difference);
    if (t > 32767.0)
        return 32767;
    if (t < -32768.0)
        return -32768;
    return int(int16(t));
}

// Slightly below the 3.141593 that SubtendedAngle returns for a straight angle, so their quotient
// exceeds 1 by about one part in eight million.
constexpr double kPi = 3.1415926;

} // namespace

// Scales the lower source's energy in each band. The two tables after it do the same for the upper
// source, and a calculation uses one or the other of them.
const double kLowerBandWeight[kBandCount] = {0.3,  0.31, 0.32, 0.34, 0.35, 0.38, 0.41, 0.44,
                                             0.47, 0.5,  0.54, 0.56, 0.56, 0.54, 0.49, 0.42,
                                             0.35, 0.3,  0.25, 0.22, 0.21, 0.21, 0.26, 0.36};
const double kEngineBandWeight[kBandCount] = {0.3,  0.3,  0.32, 0.34, 0.37, 0.44, 0.55, 0.81,
                                              1.55, 5.37, 4.47, 1.02, 1.0,  1.0,  1.0,  1.0,
                                              1.0,  1.0,  1.0,  1.0,  1.0,  1.0,  1.0,  1.0};
const double kStackBandWeight[kBandCount] = {0.32, 0.35, 0.41, 0.51, 0.76, 1.66, 6.46, 4.79,
                                             0.95, 0.41, 0.41, 1.0,  1.0,  1.0,  1.0,  1.0,
                                             1.0,  1.0,  1.0,  1.0,  1.0,  1.0,  1.0,  1.0};

// These five types index the first dimension of the built-in tables directly.
bool IsStandardVehicleType(int16 type) {
    return type >= 0 && type <= 4;
}
// These types have no rows in the built-in tables; subtracting 5 gives their slot, 0 to 3.
bool IsUserVehicleType(int16 type) {
    return type >= 5 && type <= 8;
}

// Returns a pointer into constant data, valid for the whole run and not to be freed. User-defined
// types get nullptr here; VehicleEmissionRows handles both kinds.
const FEmissionCoefficients* StandardEmissionCoefficients(int16 type, int16 pavement, int16 mode) {
    if (!IsStandardVehicleType(type) || !ValidPavement(pavement) || !ValidMode(mode))
        return nullptr;
    return &kEmissionCoefficients[type][pavement][mode];
}

// Goes through an index table because several combinations share a spectrum. Type 1 at full
// throttle, for instance, gets index 5, the row marked S6, on each of the four pavements.
const FSpectralRow* StandardSpectralRow(int16 type, int16 pavement, int16 mode) {
    if (!IsStandardVehicleType(type) || !ValidPavement(pavement) || !ValidMode(mode))
        return nullptr;
    return &kSpectralRows[kSpectralRowOf[type][pavement][mode]];
}

// The split depends on type and mode only, so no pavement is asked for.
const FSubSourceSplitRow* StandardSubSourceSplit(int16 type, int16 mode) {
    if (!IsStandardVehicleType(type) || !ValidMode(mode))
        return nullptr;
    return &kSubSourceSplitRows[type][mode];
}

// The 0 for a band out of range is no usable frequency: the spectrum takes its logarithm. Callers
// that go on to a level need a band from 0 to kBandCount - 1.
float BandCentreFrequency(int band) {
    if (band < 0 || band >= kBandCount)
        return 0.0f;
    return kBandCentreFrequency[band];
}

// A slot is returned even when nothing is defined in it, so look at its defined flag first. The
// pointer refers to the live table and shows the effect of later loads.
const FUserDefinedVehicleSlot* UserDefinedVehicleSlot(int16 vehicleType) {
    if (!IsUserVehicleType(vehicleType))
        return nullptr;
    return &gUserVehicles[vehicleType - 5];
}

// Replaces the whole set of definitions: clearing the flags first switches off types missing from
// the new list, though their old numbers stay in the slot. When two elements name the same type,
// the later one wins.
void LoadUserDefinedVehicleSlots(std::span<const FEmissionElementValues> elements) {
    for (FUserDefinedVehicleSlot& slot : gUserVehicles)
        slot.defined = 0;
    for (const FEmissionElementValues& element : elements) {
        if (!IsUserVehicleType(element.vehicleType))
            continue;
        FUserDefinedVehicleSlot& slot = gUserVehicles[element.vehicleType - 5];
        // The similar type lends its spectrum and sub-source split, so a slot without a standard
        // one stays undefined.
        slot.defined = IsStandardVehicleType(element.similarType) ? 1 : 0;
        slot.baseType = element.similarType;
        slot.A = element.slope;
        slot.B = element.referenceLevel;
        slot.C = element.minimumLevel;
    }
}

// Unlike the clearing at the start of a load, this also wipes the base types and coefficients.
void ResetUserDefinedVehicleSlots() {
    for (FUserDefinedVehicleSlot& slot : gUserVehicles)
        slot = {0, vtNone, 0.0, 0.0, 0.0};
}

// Fills rows only when it returns true; each failure leaves before the first assignment. The
// caller's copy of the level coefficients stays as it was read, whatever happens to the slot
// later.
bool VehicleEmissionRows(int16 type, int16 pavement, int16 mode, FVehicleEmissionRows& rows) {
    if (!ValidPavement(pavement) || !ValidMode(mode))
        return false;
    if (IsStandardVehicleType(type)) {
        rows.level = kEmissionCoefficients[type][pavement][mode];
        rows.baseType = type;
    } else if (IsUserVehicleType(type)) {
        const FUserDefinedVehicleSlot& slot = gUserVehicles[type - 5];
        if (!slot.defined || !IsStandardVehicleType(slot.baseType))
            return false;
        // The user's own level coefficients serve every pavement and mode. Pavement and mode still
        // matter for the spectrum, and mode for the split, both taken from the base type.
        rows.level = {slot.A, slot.B, slot.C};
        rows.baseType = slot.baseType;
    } else {
        return false;
    }
    rows.spectrum = &kSpectralRows[kSpectralRowOf[rows.baseType][pavement][mode]];
    rows.split = &kSubSourceSplitRows[rows.baseType][mode];
    return true;
}

// Turns decibels into relative energy, ten to the power x / 10: 30 gives 1000 and 0 gives 1.
double PowerOfTenTenths(double x) {
    return std::exp(x * 2.302585092994046 / 10.0);
}

// The first term grows with speed; the second does not depend on it and acts as a floor. With the
// first Autos cruise row the level falls to 50.128316 as the speed nears 0, because only C
// remains.
double EmissionEnergy(const FEmissionCoefficients& coefficients, double speed) {
    return std::pow(speed, coefficients.A / 10.0) * PowerOfTenTenths(coefficients.B) +
           PowerOfTenTenths(coefficients.C);
}

double EmissionLevel(const FEmissionCoefficients& coefficients, double speed) {
    return 10.0 * std::log10(EmissionEnergy(coefficients, speed));
}

// A sixth-degree polynomial in the logarithm of the frequency, each coefficient being a + b *
// speed. At 1000 Hz the logarithm is 3, so the terms are weighted 1, 3, 9 and so on up to 729. The
// result is in decibels, to be added to the overall level.
double SpectralPolynomial(const FSpectralRow& row, double speed, double frequency) {
    const double lf = std::log10(frequency);
    double sum = 0.0;
    for (int i = 0; i < 7; ++i)
        sum += (row.c[2 * i] + row.c[2 * i + 1] * speed) * std::pow(lf, double(i));
    return sum;
}

// Gives the ratio of upper to lower source energy, not a share; callers form the lower share as 1
// / (ratio + 1). With N and Q negative, as in all rows here, the ratio runs from L at low
// frequencies to 1 - M at high ones: for Autos from about 0.373 down to 0.024.
double SubSourceSplit(const FSubSourceSplitRow& split, double frequency) {
    return split.L + (1.0 - split.L - split.M) *
                         std::pow(std::exp(split.N * std::log10(frequency) + split.P) + 1.0, split.Q);
}

// The level of one band before traffic volume, band weights and the sub-source split are applied.
double BandEmissionLevel(const FVehicleEmissionRows& rows, double speed, int band) {
    return SpectralPolynomial(*rows.spectrum, speed, BandCentreFrequency(band)) +
           EmissionLevel(rows.level, speed);
}

// Both limits are exclusive. A level that passes gives an energy below ten to the power 30, which
// still fits in a float.
int16 CheckEmissionLevel(double level) {
    // Written so that a level that is not a number fails too.
    if (!(level > -300.0))
        return emitLevelTooLow;
    if (!(level < 300.0))
        return emitLevelTooHigh;
    return emitOK;
}

// The text is the condition that did not hold; emitOK and unknown codes give an empty string.
const char* EmissionStatusText(int16 status) {
    switch (status) {
    case emitLevelTooLow:
        return "Lemis > -300.0";
    case emitLevelTooHigh:
        return "Lemis < 300.0";
    default:
        return "";
    }
}

// Needs a speed above 0. A volume of 1000 with a share of 100 percent at speed 80 gives 12.5 *
// 0.0296 = 0.37.
double EmissionScale(double volume, double sharePercent, double speed) {
    return volume * (sharePercent / 100.0) / speed * 0.0296;
}

// Stops at the first band whose level fails the check, leaving the bands before it filled and the
// rest untouched, so the arrays are usable only after emitOK.
int16 SubSourceBandEnergies(const FVehicleEmissionRows& rows, double speed, double scale, bool stackType,
                            double lower[kBandCount], double upper[kBandCount]) {
    const double* upperWeight = stackType ? kStackBandWeight : kEngineBandWeight;
    // The overall level does not depend on frequency, so it is computed once for all bands.
    const double level = EmissionLevel(rows.level, speed);
    for (int i = 0; i < kBandCount; ++i) {
        const double f = kBandCentreFrequency[i];
        const double bandLevel = SpectralPolynomial(*rows.spectrum, speed, f) + level;
        if (const int16 status = CheckEmissionLevel(bandLevel); status != emitOK)
            return status;
        const double energy = std::exp(bandLevel * 2.302585092994046 / 10.0) * scale;
        // A split ratio of 0.25 gives the lower source 0.8 of the energy and the upper 0.2. The
        // band weights then scale each part by itself, so the two need not add up to the band's
        // energy.
        const double share = 1.0 / (SubSourceSplit(*rows.split, f) + 1.0);
        lower[i] = kLowerBandWeight[i] * energy * share;
        upper[i] = upperWeight[i] * energy * (1.0 - share);
    }
    return emitOK;
}

// The traffic choice is not needed here, but the parameter keeps the signature the same as that of
// the other volume rules.
float HourlyVolume(const FTrafficChoiceValues&, const FVehicleFlowValues& flow) {
    return float(flow.volume);
}

// A share of 30 percent of an hourly volume of 1200 gives 36000 / 100 = 360.
float PercentVolume(const FTrafficChoiceValues& choice, const FVehicleFlowValues& flow) {
    // The product is a 32-bit one; it is formed wider so that an absurd input cannot overflow.
    const std::int64_t product = std::int64_t(flow.percent) * choice.hourlyVolume;
    return float(product) / 100.0f;
}

// Averages the daily volume over 24 hours, with night traffic counted tenfold; 2400 joins the 100
// of the percentages to the 24 hours. A daily volume of 24000 with 90 percent by day and 10 by
// night gives 190 * 10 = 1900.
float LdnVolume(const FTrafficChoiceValues& choice, const FVehicleFlowValues& flow) {
    const float weighted = float(flow.ldnDayPercent) + 10.0f * float(flow.ldnNightPercent);
    return weighted * float(choice.dailyVolumeLdn) / 2400.0f;
}

// Works like LdnVolume with an evening share added: a daily volume of 24000 split 80, 10 and 10
// gives (80 + 30 + 100) * 10 = 2100.
float LdenVolume(const FTrafficChoiceValues& choice, const FVehicleFlowValues& flow) {
    // The evening weight is 3, not 10^0.5.
    const float weighted = float(flow.ldenDayPercent) + 3.0f * float(flow.ldenEveningPercent) +
                           10.0f * float(flow.ldenNightPercent);
    return weighted * float(choice.dailyVolumeLden) / 2400.0f;
}

// Returns nullptr for an unknown descriptor, which callers must test before calling through it.
FVolumeRule VolumeOf(int16 descriptor) {
    switch (descriptor) {
    case ndLAeq1hVolumes:
        return &HourlyVolume;
    case ndLAeq1hPercentages:
        return &PercentVolume;
    case ndLdn:
        return &LdnVolume;
    case ndLden:
        return &LdenVolume;
    default:
        return nullptr;
    }
}

// The counterpart of VolumeOf: both must be asked with the same descriptor, so that a volume is
// paired with the speed entered for it.
FSpeedField SpeedOf(int16 descriptor) {
    switch (descriptor) {
    case ndLAeq1hVolumes:
        return &FVehicleFlowValues::volumeSpeed;
    case ndLAeq1hPercentages:
        return &FVehicleFlowValues::percentSpeed;
    case ndLdn:
        return &FVehicleFlowValues::ldnSpeed;
    case ndLden:
        return &FVehicleFlowValues::ldenSpeed;
    default:
        return nullptr;
    }
}

namespace {

// The curve an override's vehicles follow: slowing towards the crawl speed when they start above it,
// else accelerating on their type's row.
float OverrideCurveSpeed(const FVehicleOverrideValues& override, float grade, float distance) {
    const float u = override.speed;
    // The comparison is strict, so vehicles starting exactly at the crawl speed take the
    // acceleration curve. With a crawl speed of 40, a start at 60 slows down and a start at 30
    // speeds up.
    if (CrawlSpeed(grade) < u)
        return float(UpgradeDecelerationSpeed(override.vehicleType, grade, distance, u));
    return float(AccelerationSpeedForType(override.vehicleType, grade, distance, u));
}

} // namespace

// The mean of the starting speed and the speed at the segment's end, not a mean along the curve.
// Only the end speed is capped: a start at 30 and a curve reaching 110 with a cruise speed of 90
// give (30 + 90) / 2 = 60.
float AverageSegmentSpeed(const FVehicleOverrideValues& override, float grade, float length3D,
                          float cruiseSpeed) {
    float s1 = OverrideCurveSpeed(override, grade, length3D);
    if (s1 > cruiseSpeed)
        s1 = cruiseSpeed;
    return (override.speed + s1) / 2.0f;
}

// Here t1 and t2 are fractions of the segment, so 0.25 of a length of 200 reads the curve at 50.
// Both ends come from the curve, and both are capped at the cruise speed.
float AverageElementalSpeed(const FVehicleOverrideValues& override, float grade, float length3D,
                            float cruiseSpeed, float t1, float t2) {
    float sa = OverrideCurveSpeed(override, grade, t1 * length3D);
    float sb = OverrideCurveSpeed(override, grade, t2 * length3D);
    if (sa > cruiseSpeed)
        sa = cruiseSpeed;
    if (sb > cruiseSpeed)
        sb = cruiseSpeed;
    return (sa + sb) / 2.0f;
}

// Works in two passes. The first adds the vehicles that cruise and records volume and speed of the
// types under an override; the second adds the overridden vehicles at full throttle from those
// records. An unknown descriptor gives energy 0 with emitOK.
int16 FreeEnergyAtReference(std::span<const FVehicleFlowValues> flows, const FTrafficChoiceValues& choice,
                            int16 descriptor, const FSegmentEmissionValues& segment, float& energy) {
    energy = 0.0f;
    const FVolumeRule volumeOf = VolumeOf(descriptor);
    const FSpeedField speedOf = SpeedOf(descriptor);
    if (!volumeOf || !speedOf)
        return emitOK;

    const FTrafficOverrideValues* override = segment.trafficOverride;
    // Bit t stands for vehicle type t; going through uint16 keeps just the low 16 bits of the
    // mask.
    const unsigned controlMask = override ? uint16(override->controlMask) : 0u;
    const unsigned upgradeMask = override ? uint16(override->upgradeMask) : 0u;
    // A percentage: the part of the vehicles that a control override applies to.
    const int p = segment.vehiclesAffected;

    // Volume and speed of the types whose vehicles are partly or wholly accelerating.
    bool recorded[kVehicleTypeCount] = {};
    float recordedVolume[kVehicleTypeCount] = {};
    float recordedSpeed[kVehicleTypeCount] = {};

    double e = 0.0;
    unsigned seen = 0;
    for (const FVehicleFlowValues& flow : flows) {
        const int16 t = flow.vehicleType;
        if (!MaskableType(t))
            continue;
        const unsigned bit = 1u << t;
        if (seen & bit)
            continue;
        // Marked before the volume is looked at, so the first entry of a type counts even when it
        // is empty, and later entries of that type are ignored.
        seen |= bit;

        const float v = volumeOf(choice, flow);
        // Written so that a volume that is not a number is skipped as well.
        if (!(v > 0.0f))
            continue;
        const float s = flow.*speedOf;
        // The percentage of the type left cruising. An upgrade takes all of it, even when a
        // control applies too; a control alone takes p, so with p = 60 a volume of 500 leaves 200
        // cruising.
        int share = 100;
        if (upgradeMask & bit) {
            share = 0;
        } else if (controlMask & bit) {
            share = 100 - p;
        }
        // Has to come before the test on the share: a type with nothing left cruising still needs
        // its record in the second pass.
        if ((upgradeMask | controlMask) & bit) {
            recorded[t] = true;
            recordedVolume[t] = v;
            recordedSpeed[t] = s;
        }
        if (share <= 0)
            continue;
        const float vc = v * share / 100;

        FVehicleEmissionRows rows;
        // A user-defined type without a definition is skipped and adds no energy; it is not
        // reported as an error.
        if (!VehicleEmissionRows(t, segment.pavementType, emCruise, rows))
            continue;
        // The spectrum is taken at 1000 Hz only, so the sum stands for that frequency and not for
        // the whole range of bands.
        const float lemis =
            float(EmissionLevel(rows.level, s) + SpectralPolynomial(*rows.spectrum, s, 1000.0));
        if (const int16 status = CheckEmissionLevel(lemis); status != emitOK) {
            energy = 0.0f;
            return status;
        }
        // Each term is rounded to float before it joins the double sum; dropping that rounding
        // would change the last digits of the result.
        const float term = float((vc / s) * 0.0296 * PowerOfTenTenths(lemis));
        e = e + term;
    }

    if (override) {
        for (const FVehicleOverrideValues& vo : override->overrides) {
            const int16 t = vo.vehicleType;
            if (!MaskableType(t))
                continue;
            // Kind 0 takes the controlled part p, kind 1 what is left of the type. With p = 60 and
            // both applying, they take 60 and 40 percent and nothing cruises; for a type on an
            // upgrade alone, kind 1 takes 100. Other kinds take nothing.
            int share = 0;
            if (vo.kind == 0) {
                share = p;
            } else if (vo.kind == 1) {
                share = (controlMask & (1u << t)) ? 100 - p : 100;
            }
            // Without a record the type had no traffic or is in neither mask, and its recorded
            // volume and speed are just zeros.
            if (share <= 0 || !recorded[t])
                continue;
            const float vc = recordedVolume[t] * share / 100;
            // The speed recorded from the traffic serves as the cruise speed that caps the
            // acceleration.
            const float s = AverageSegmentSpeed(vo, segment.grade, segment.length3D, recordedSpeed[t]);
            FVehicleEmissionRows rows;
            if (!VehicleEmissionRows(t, segment.pavementType, emFullThrottle, rows))
                continue;
            e = e + (vc / s) * 0.0296 *
                        PowerOfTenTenths(EmissionLevel(rows.level, s) +
                                         SpectralPolynomial(*rows.spectrum, s, 1000.0));
        }
    }
    energy = float(e);
    return emitOK;
}

// The adjustment is in decibels, so 10 multiplies the energy by ten. An adjustment of 0 returns
// early, which leaves the product's bits untouched.
float FreeEnergy(float energyAtReference, float geometryFactor, double receiverAdjustment) {
    const float energy = energyAtReference * geometryFactor;
    if (receiverAdjustment == 0.0)
        return energy;
    return float(energy * PowerOfTenTenths(receiverAdjustment));
}

// Measures to the endless line through the two points, not to the segment: c is not limited to 0
// to 1. For a line from (0, 0) to (10, 0) and the point (20, 5), c is 2 and the distance 5.
float DistanceFromLine(const FPointValues& p1, const FPointValues& p2, const FPointValues& point) {
    const double dx = double(p2.x) - p1.x;
    const double dy = double(p2.y) - p1.y;
    const double l2 = dx * dx + dy * dy;
    // Stays 0 when the two points coincide in plan, which avoids dividing by zero and makes the
    // result the distance to p1.
    double c = 0.0;
    if (std::fabs(l2) > 1e-7)
        c = ((double(point.x) - p1.x) * dx + (double(point.y) - p1.y) * dy) / l2;
    const double footX = p1.x + c * dx;
    const double footY = p1.y + c * dy;
    const float ex = float(point.x - footX);
    const float ey = float(point.y - footY);
    return float(std::sqrt(double(ex) * ex + double(ey) * ey));
}

// Finds the angle at the point from the three plan distances by the law of cosines.
float SubtendedAngle(const FPointValues& p1, const FPointValues& p2, const FPointValues& point) {
    const double r1 = PlanDistance(point, p1);
    const double r2 = PlanDistance(point, p2);
    const double l = PlanDistance(p1, p2);
    const double c = (r1 * r1 + r2 * r2 - l * l) / (2.0 * r1 * r2);
    // Rounding can push the cosine just past -1 or 1, where acos has no value, so the straight and
    // the zero angle are returned directly.
    if (c <= -1.0)
        return 3.141593f;
    if (c >= 1.0)
        return 0.0f;
    return float(std::acos(c));
}

// Cuts out the part of the segment between the fractions t1 and t2 and treats it as a segment of
// its own.
float GeometryFactor(const FPointValues& p1, const FPointValues& p2, const FPointValues& receiver, float t1,
                     float t2) {
    return SegmentGeometryFactor(PointAtFraction(p1, p2, t1), PointAtFraction(p1, p2, t2), receiver);
}

// Uses the angle over the distance, except near the segment's own line. The factor stays 0 when
// the receiver is too close to the line, or to an end in the in-line case, for a division.
float SegmentGeometryFactor(const FPointValues& p1, const FPointValues& p2, const FPointValues& receiver) {
    const float d = DistanceFromLine(p1, p2, receiver);
    const float psi = SubtendedAngle(p1, p2, receiver);
    double factor = 0.0;
    // Applies within a distance of 1 from the line and below one degree, where the other formula
    // would multiply a tiny angle by a very large 50 / d.
    if (d < 1.0 && psi < kPi / 180) {
        // Nearly in line with the segment: the energy integral along the line itself.
        const double r1 = PlanDistance(p1, receiver);
        const double r2 = PlanDistance(p2, receiver);
        if (r1 > 1e-7 && r2 > 1e-7) {
            // Only whole units of the difference count: distances of 100 and 150.7 give 50, and a
            // factor of 50 / 15070 * 15.9, about 0.053.
            const int n = TruncatedDifference(r2 - r1);
            factor = std::abs(n) / (r2 * r1) * 15.9;
        }
    } else if (std::fabs(d) > 1e-7) {
        // At a distance of 50 a straight angle gives about 1 and a right angle 0.5; at 100 both
        // are halved.
        factor = (psi / kPi) * (50.0 / d);
    }
    return float(factor);
}

// Sums energies for the lower, engine and stack sources and turns each sum into decibels at the
// end. Every vehicle is taken as cruising, since no overrides are passed in. An unknown descriptor
// leaves all three at 0.
void CalcParallelSourceEmission(std::span<const FVehicleFlowValues> flows, const FTrafficChoiceValues& choice,
                                int16 descriptor, int16 pavement, double& lower, double& engine,
                                double& stack) {
    lower = 0.0;
    engine = 0.0;
    stack = 0.0;
    // The traffic the user enters for the run's descriptor, read as the roadways' is.
    const FVolumeRule volumeOf = VolumeOf(descriptor);
    const FSpeedField speedOf = SpeedOf(descriptor);
    if (!volumeOf || !speedOf)
        return;
    unsigned seen = 0;
    for (const FVehicleFlowValues& flow : flows) {
        const int16 t = flow.vehicleType;
        if (!MaskableType(t))
            continue;
        const unsigned bit = 1u << t;
        if (seen & bit)
            continue;
        // As in FreeEnergyAtReference, the first entry of a type decides, even when its volume is
        // 0.
        seen |= bit;
        const float v = volumeOf(choice, flow);
        if (!(v > 0.0f))
            continue;
        const float s = flow.*speedOf;
        FVehicleEmissionRows rows;
        if (!VehicleEmissionRows(t, pavement, emCruise, rows))
            continue;
        // Neither the spectrum nor the factor 0.0296 enters here, so these sums are not on the
        // scale of FreeEnergyAtReference.
        const float e = float((v / s) * EmissionEnergy(rows.level, s));
        // The split at 500 Hz stands for all frequencies.
        const double x = SubSourceSplit(*rows.split, 500.0);
        const double share = 1.0 / (x + 1.0);
        lower = lower + e * share;
        // Tests the base type, so a user-defined vehicle modelled on heavy trucks also counts
        // towards the stack source.
        if (rows.baseType == vtHeavyTrucks)
            stack = stack + e * (1.0 - share);
        else
            engine = engine + e * (1.0 - share);
    }
    // A source without energy keeps 0, because the logarithm of 0 would be minus infinity; the
    // same holds for the two conversions after it.
    if (lower > 0.0)
        lower = 10.0 * std::log10(lower);
    if (engine > 0.0)
        engine = 10.0 * std::log10(engine);
    if (stack > 0.0)
        stack = 10.0 * std::log10(stack);
}
