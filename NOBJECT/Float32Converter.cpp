#include "NOBJECT/Float32Converter.h"

#include "platform/objdb/PtArchive.h"

#include <cmath>

const double ConversionFactors[12] = {0.3937007874, 2.54,        3.280839895, 0.3048,
                                      0.6213711922, 1.609344,    10.76391402, 0.09290304,
                                      1.307950619,  0.764554858, 1.8,         0.5555555555555556};

const char* const UnitLabels[19] = {"cm",      "inch",   "m",       "ft",     "",     "km/h", "mph",
                                    "$/sq ft", "$/sq m", "$/cu yd", "$/cu m", "$/m",  "$/ft", "sq ft",
                                    "sq m",    "cu yd",  "cu m",    "deg F",  "deg C"};

namespace {
enum Factor {
    CmToInch,
    InchToCm,
    MToFt,
    FtToM,
    KmhToMph,
    MphToKmh,
    SqMToSqFt,
    SqFtToSqM,
    CuMToCuYd,
    CuYdToCuM,
    CToFScale,
    FToCScale
};
enum Label {
    Cm,
    Inch,
    M,
    Ft,
    None,
    Kmh,
    Mph,
    CostSqFt,
    CostSqM,
    CostCuYd,
    CostCuM,
    CostM,
    CostFt,
    SqFt,
    SqM,
    CuYd,
    CuM,
    DegF,
    DegC
};

const char* Pick(int16 unitSystem, Label english, Label metric) {
    return UnitLabels[unitSystem == 0 ? english : metric];
}

// The 16-bit lengths and speeds narrow the product to a float before truncating.
int16 NarrowTrunc(int16 x, Factor f) {
    return int16(std::trunc(float(x * ConversionFactors[f])));
}
} // namespace

const char* Float32Converter::GetUnitLabel(int16 unitSystem) const {
    return Pick(unitSystem, None, None);
}

double Float32Converter::GetInUnits(int16 unitSystem) const {
    return unitSystem == 1 ? ToMetric(value) : double(value);
}

void Float32Converter::SetInUnits(int16 unitSystem, double entered) {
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

const char* Float32MetersFeet::GetUnitLabel(int16 u) const {
    return Pick(u, Ft, M);
}
double Float32MetersFeet::ToEnglish(double x) const {
    return x * ConversionFactors[MToFt];
}
double Float32MetersFeet::ToMetric(double x) const {
    return x * ConversionFactors[FtToM];
}

const char* Float32KilometersMilesPerHour::GetUnitLabel(int16 u) const {
    return Pick(u, Mph, Kmh);
}
double Float32KilometersMilesPerHour::ToEnglish(double x) const {
    return x * ConversionFactors[KmhToMph];
}
double Float32KilometersMilesPerHour::ToMetric(double x) const {
    return x * ConversionFactors[MphToKmh];
}

const char* Float32CostSquareMeterFoot::GetUnitLabel(int16 u) const {
    return Pick(u, CostSqFt, CostSqM);
}
double Float32CostSquareMeterFoot::ToEnglish(double x) const {
    return x * ConversionFactors[SqFtToSqM];
}
double Float32CostSquareMeterFoot::ToMetric(double x) const {
    return x * ConversionFactors[SqMToSqFt];
}

const char* Float32CostMeterFoot::GetUnitLabel(int16 u) const {
    return Pick(u, CostFt, CostM);
}
double Float32CostMeterFoot::ToEnglish(double x) const {
    return x * ConversionFactors[FtToM];
}
double Float32CostMeterFoot::ToMetric(double x) const {
    return x * ConversionFactors[MToFt];
}

const char* Float32CostCuMeterYard::GetUnitLabel(int16 u) const {
    return Pick(u, CostCuYd, CostCuM);
}
double Float32CostCuMeterYard::ToEnglish(double x) const {
    return x * ConversionFactors[CuYdToCuM];
}
double Float32CostCuMeterYard::ToMetric(double x) const {
    return x * ConversionFactors[CuMToCuYd];
}

const char* Float32CentimetersInches::GetUnitLabel(int16 u) const {
    return Pick(u, Inch, Cm);
}
double Float32CentimetersInches::ToEnglish(double x) const {
    return x * ConversionFactors[CmToInch];
}
double Float32CentimetersInches::ToMetric(double x) const {
    return x * ConversionFactors[InchToCm];
}

const char* Float32SquareMetersFeet::GetUnitLabel(int16 u) const {
    return Pick(u, SqFt, SqM);
}
double Float32SquareMetersFeet::ToEnglish(double x) const {
    return x * ConversionFactors[SqMToSqFt];
}
double Float32SquareMetersFeet::ToMetric(double x) const {
    return x * ConversionFactors[SqFtToSqM];
}

const char* Float32CuMeterYard::GetUnitLabel(int16 u) const {
    return Pick(u, CuYd, CuM);
}
double Float32CuMeterYard::ToEnglish(double x) const {
    return x * ConversionFactors[CuMToCuYd];
}
double Float32CuMeterYard::ToMetric(double x) const {
    return x * ConversionFactors[CuYdToCuM];
}

const char* Int16Converter::GetUnitLabel(int16 unitSystem) const {
    return Pick(unitSystem, None, None);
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
    return int16(int16(std::trunc(x * ConversionFactors[CToFScale])) + 32);
}
int16 Int16DegreesCtoF::ToMetric(int16 x) const {
    return int16(std::trunc((x - 32) * ConversionFactors[FToCScale]));
}

const char* Int16MetersFeet::GetUnitLabel(int16 u) const {
    return Pick(u, Ft, M);
}
int16 Int16MetersFeet::ToEnglish(int16 x) const {
    return NarrowTrunc(x, MToFt);
}
int16 Int16MetersFeet::ToMetric(int16 x) const {
    return NarrowTrunc(x, FtToM);
}

const char* Int16KilometersMilesPerHour::GetUnitLabel(int16 u) const {
    return Pick(u, Mph, Kmh);
}
int16 Int16KilometersMilesPerHour::ToEnglish(int16 x) const {
    return NarrowTrunc(x, KmhToMph);
}
int16 Int16KilometersMilesPerHour::ToMetric(int16 x) const {
    return NarrowTrunc(x, MphToKmh);
}
