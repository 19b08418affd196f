#pragma once
// Values stored in English units, each with the converter that shows and takes it in the run's unit
// system (0 English, 1 metric).

#include "platform/base/WinTypes.h"

#include <cmath>

class PtArchive;

// The shared factors, in this order: cm/inch pair, ft/m pair, mph/kmh pair, sq ft pair, cu yd pair, C/F pair.
extern const double ConversionFactors[12];
// The shared unit labels.
extern const char* const UnitLabels[19];

// Where each factor and label stands in the shared tables.
namespace ConversionIndex {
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
    Unitless,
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
} // namespace ConversionIndex

class Float32Converter {
public:
    Float32Converter() = default;
    explicit Float32Converter(float v) : value(v) {}
    virtual ~Float32Converter() = default;

    // English label for 0, metric label for any other value.
    virtual const char* GetUnitLabel(int16 unitSystem) const;
    virtual double ToEnglish(double metric) const { return metric; }
    virtual double ToMetric(double english) const { return english; }

    double GetInUnits(int16 unitSystem) const;
    void SetInUnits(int16 unitSystem, double entered);
    double ConvertUnits(int16 fromSystem, double v, int16 toSystem) const;

    void persist(PtArchive& ar);

    float value = 0.0f;
};

// A value scaled by one shared factor each way and labelled from the shared labels: the label for
// English units first, then the metric one; the factor to English units first, then the one to metric.
template <ConversionIndex::Label EnglishLabel, ConversionIndex::Label MetricLabel,
          ConversionIndex::Factor ToEnglishFactor, ConversionIndex::Factor ToMetricFactor>
class Float32Scaled : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override {
        return UnitLabels[unitSystem == 0 ? EnglishLabel : MetricLabel];
    }
    double ToEnglish(double metric) const override { return metric * ConversionFactors[ToEnglishFactor]; }
    double ToMetric(double english) const override { return english * ConversionFactors[ToMetricFactor]; }
};

class Float32MetersFeet : public Float32Scaled<ConversionIndex::Ft, ConversionIndex::M,
                                               ConversionIndex::MToFt, ConversionIndex::FtToM> {
public:
    using Float32Scaled::Float32Scaled;
};

// The coordinate of every point.
class FCoordinate : public Float32MetersFeet {
public:
    using Float32MetersFeet::Float32MetersFeet;
    ~FCoordinate() override = default;
};

class Float32KilometersMilesPerHour
    : public Float32Scaled<ConversionIndex::Mph, ConversionIndex::Kmh, ConversionIndex::KmhToMph,
                           ConversionIndex::MphToKmh> {
public:
    using Float32Scaled::Float32Scaled;
};

class Float32CostSquareMeterFoot
    : public Float32Scaled<ConversionIndex::CostSqFt, ConversionIndex::CostSqM, ConversionIndex::SqFtToSqM,
                           ConversionIndex::SqMToSqFt> {
public:
    using Float32Scaled::Float32Scaled;
};

class Float32CostMeterFoot : public Float32Scaled<ConversionIndex::CostFt, ConversionIndex::CostM,
                                                  ConversionIndex::FtToM, ConversionIndex::MToFt> {
public:
    using Float32Scaled::Float32Scaled;
};

class Float32CostCuMeterYard : public Float32Scaled<ConversionIndex::CostCuYd, ConversionIndex::CostCuM,
                                                    ConversionIndex::CuYdToCuM, ConversionIndex::CuMToCuYd> {
public:
    using Float32Scaled::Float32Scaled;
};

// Display only.
class Float32CentimetersInches : public Float32Scaled<ConversionIndex::Inch, ConversionIndex::Cm,
                                                      ConversionIndex::CmToInch, ConversionIndex::InchToCm> {
public:
    using Float32Scaled::Float32Scaled;
};

class Float32SquareMetersFeet : public Float32Scaled<ConversionIndex::SqFt, ConversionIndex::SqM,
                                                     ConversionIndex::SqMToSqFt, ConversionIndex::SqFtToSqM> {
public:
    using Float32Scaled::Float32Scaled;
};

class Float32CuMeterYard : public Float32Scaled<ConversionIndex::CuYd, ConversionIndex::CuM,
                                                ConversionIndex::CuMToCuYd, ConversionIndex::CuYdToCuM> {
public:
    using Float32Scaled::Float32Scaled;
};

class Int16Converter {
public:
    Int16Converter() = default;
    explicit Int16Converter(int16 v) : value(v) {}
    virtual ~Int16Converter() = default;

    virtual const char* GetUnitLabel(int16 unitSystem) const;
    virtual int16 ToEnglish(int16 metric) const { return metric; }
    virtual int16 ToMetric(int16 english) const { return english; }

    int16 GetInUnits(int16 unitSystem) const;
    void SetInUnits(int16 unitSystem, int16 entered);
    int16 ConvertUnits(int16 fromSystem, int16 v, int16 toSystem) const;

    void persist(PtArchive& ar);

    int16 value = 0;
};

// Truncates before the offset, so a round trip may lose a degree.
class Int16DegreesCtoF : public Int16Converter {
public:
    using Int16Converter::Int16Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    int16 ToEnglish(int16 metric) const override;
    int16 ToMetric(int16 english) const override;
};

// The 16-bit lengths and speeds narrow the product to a float before truncating.
template <ConversionIndex::Label EnglishLabel, ConversionIndex::Label MetricLabel,
          ConversionIndex::Factor ToEnglishFactor, ConversionIndex::Factor ToMetricFactor>
class Int16Scaled : public Int16Converter {
public:
    using Int16Converter::Int16Converter;
    const char* GetUnitLabel(int16 unitSystem) const override {
        return UnitLabels[unitSystem == 0 ? EnglishLabel : MetricLabel];
    }
    int16 ToEnglish(int16 metric) const override {
        return int16(std::trunc(float(metric * ConversionFactors[ToEnglishFactor])));
    }
    int16 ToMetric(int16 english) const override {
        return int16(std::trunc(float(english * ConversionFactors[ToMetricFactor])));
    }
};

// Display only.
class Int16MetersFeet : public Int16Scaled<ConversionIndex::Ft, ConversionIndex::M, ConversionIndex::MToFt,
                                           ConversionIndex::FtToM> {
public:
    using Int16Scaled::Int16Scaled;
};

class Int16KilometersMilesPerHour : public Int16Scaled<ConversionIndex::Mph, ConversionIndex::Kmh,
                                                       ConversionIndex::KmhToMph, ConversionIndex::MphToKmh> {
public:
    using Int16Scaled::Int16Scaled;
};
