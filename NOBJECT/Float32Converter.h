#pragma once
// Values stored in English units, each with the converter that shows and takes it in the run's unit
// system (0 English, 1 metric).

#include "platform/base/WinTypes.h"

class PtArchive;

// The shared factors, in this order: cm/inch pair, ft/m pair, mph/kmh pair, sq ft pair, cu yd pair, C/F pair.
extern const double ConversionFactors[12];
// The shared unit labels.
extern const char* const UnitLabels[19];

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

class Float32MetersFeet : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    double ToEnglish(double metric) const override;
    double ToMetric(double english) const override;
};

// The coordinate of every point.
class FCoordinate : public Float32MetersFeet {
public:
    using Float32MetersFeet::Float32MetersFeet;
    ~FCoordinate() override = default;
};

class Float32KilometersMilesPerHour : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    double ToEnglish(double metric) const override;
    double ToMetric(double english) const override;
};

class Float32CostSquareMeterFoot : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    double ToEnglish(double metric) const override;
    double ToMetric(double english) const override;
};

class Float32CostMeterFoot : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    double ToEnglish(double metric) const override;
    double ToMetric(double english) const override;
};

class Float32CostCuMeterYard : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    double ToEnglish(double metric) const override;
    double ToMetric(double english) const override;
};

// Display only.
class Float32CentimetersInches : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    double ToEnglish(double metric) const override;
    double ToMetric(double english) const override;
};

class Float32SquareMetersFeet : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    double ToEnglish(double metric) const override;
    double ToMetric(double english) const override;
};

class Float32CuMeterYard : public Float32Converter {
public:
    using Float32Converter::Float32Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    double ToEnglish(double metric) const override;
    double ToMetric(double english) const override;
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

// Display only.
class Int16MetersFeet : public Int16Converter {
public:
    using Int16Converter::Int16Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    int16 ToEnglish(int16 metric) const override;
    int16 ToMetric(int16 english) const override;
};

class Int16KilometersMilesPerHour : public Int16Converter {
public:
    using Int16Converter::Int16Converter;
    const char* GetUnitLabel(int16 unitSystem) const override;
    int16 ToEnglish(int16 metric) const override;
    int16 ToMetric(int16 english) const override;
};
