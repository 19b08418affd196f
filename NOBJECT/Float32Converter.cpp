/*
 * Converts values kept in English units to and from the unit system in use. The get, set and
 * convert methods choose the direction and call the virtual ToEnglish or ToMetric, which derived
 * types override with factors from the shared table. Only the English value is archived, so
 * switching the unit system leaves stored data as it is.
 */
#include "NOBJECT/Float32Converter.h"

#include "platform/objdb/PtArchive.h"

#include <cmath>

// Read by position through ConversionIndex::Factor, so the order must match that enum.
const double ConversionFactors[12] = {0.3937007874, 2.54,        3.280839895, 0.3048,
                                      0.6213711922, 1.609344,    10.76391402, 0.09290304,
                                      1.307950619,  0.764554858, 1.8,         0.5555555555555556};

const char* const UnitLabels[19] = {"cm",      "inch",   "m",       "ft",     "",     "km/h", "mph",
                                    "$/sq ft", "$/sq m", "$/cu yd", "$/cu m", "$/m",  "$/ft", "sq ft",
                                    "sq m",    "cu yd",  "cu m",    "deg F",  "deg C"};

namespace {
using namespace ConversionIndex;

// Callers should pass 0 or 1: labels test for 0, while the conversions test for 1.
const char* Pick(int16 unitSystem, Label english, Label metric) {
    return UnitLabels[unitSystem == 0 ? english : metric];
}
} // namespace

const char* Float32Converter::GetUnitLabel(int16 unitSystem) const {
    return Pick(unitSystem, Unitless, Unitless);
}

double Float32Converter::GetInUnits(int16 unitSystem) const {
    return unitSystem == 1 ? ToMetric(value) : double(value);
}

void Float32Converter::SetInUnits(int16 unitSystem, double entered) {
    // An entry of 100 km/h is kept as about 62.137 mph, narrowed to float.
    value = float(unitSystem == 1 ? ToEnglish(entered) : entered);
}

double Float32Converter::ConvertUnits(int16 fromSystem, double v, int16 toSystem) const {
    if (fromSystem == toSystem)
        return v;
    return toSystem == 1 ? ToMetric(v) : ToEnglish(v);
}

void Float32Converter::persist(PtArchive& ar) {
    ar(value);
}

const char* Int16Converter::GetUnitLabel(int16 unitSystem) const {
    return Pick(unitSystem, Unitless, Unitless);
}

int16 Int16Converter::GetInUnits(int16 unitSystem) const {
    return unitSystem == 1 ? ToMetric(value) : value;
}

void Int16Converter::SetInUnits(int16 unitSystem, int16 entered) {
    value = unitSystem == 1 ? ToEnglish(entered) : entered;
}

int16 Int16Converter::ConvertUnits(int16 fromSystem, int16 v, int16 toSystem) const {
    if (fromSystem == toSystem)
        return v;
    return toSystem == 1 ? ToMetric(v) : ToEnglish(v);
}

void Int16Converter::persist(PtArchive& ar) {
    ar(value);
}

const char* Int16DegreesCtoF::GetUnitLabel(int16 u) const {
    return Pick(u, DegF, DegC);
}
int16 Int16DegreesCtoF::ToEnglish(int16 x) const {
    // 21 C gives 37.8, cut to 37, hence 69 F; ToMetric turns that into 20.55, cut to 20 C.
    return int16(int16(std::trunc(x * ConversionFactors[CToFScale])) + 32);
}
int16 Int16DegreesCtoF::ToMetric(int16 x) const {
    return int16(std::trunc((x - 32) * ConversionFactors[FToCScale]));
}
