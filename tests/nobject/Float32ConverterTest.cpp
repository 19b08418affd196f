/*
 * Checks the unit converters: their labels, their factors, and reading or writing a value in a
 * chosen unit. The stored value is always in the English unit, and metric is computed on the way
 * in or out. Values treat only unit 1 as metric, while labels treat every unit but 0 that way. The
 * float converters calculate in double and narrow on storing, whereas the int16 ones cut off the
 * fraction, so a round trip can lose a whole unit.
 */
#include "NOBJECT/Float32Converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(Float32Converter, LabelsAndFactorsOfEveryClass) {
    // Expected results are for an input of 10, so the factor is a tenth of them: 32.80839895
    // stands for 3.280839895. Costs per unit run the other way, because 10 $/m is only 3.048 $/ft.
    struct Case {
        std::shared_ptr<Float32Converter> converter;
        const char* english;
        const char* metric;
        double toEnglish; // of 10
        double toMetric;  // of 10
    } cases[] = {
        {std::make_shared<Float32Converter>(), "", "", 10.0, 10.0},
        {std::make_shared<Float32MetersFeet>(), "ft", "m", 32.80839895, 3.048},
        {std::make_shared<FCoordinate>(), "ft", "m", 32.80839895, 3.048},
        {std::make_shared<Float32KilometersMilesPerHour>(), "mph", "km/h", 6.213711922, 16.09344},
        {std::make_shared<Float32CostSquareMeterFoot>(), "$/sq ft", "$/sq m", 0.9290304, 107.6391402},
        {std::make_shared<Float32CostMeterFoot>(), "$/ft", "$/m", 3.048, 32.80839895},
        {std::make_shared<Float32CostCuMeterYard>(), "$/cu yd", "$/cu m", 7.64554858, 13.07950619},
        {std::make_shared<Float32CentimetersInches>(), "inch", "cm", 3.937007874, 25.4},
        {std::make_shared<Float32SquareMetersFeet>(), "sq ft", "sq m", 107.6391402, 0.9290304},
        {std::make_shared<Float32CuMeterYard>(), "cu yd", "cu m", 13.07950619, 7.64554858},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_STREQ(c.converter->GetUnitLabel(0), c.english);
        EXPECT_STREQ(c.converter->GetUnitLabel(1), c.metric);
        EXPECT_STREQ(c.converter->GetUnitLabel(7), c.metric) << "any value but 0 is metric for labels";
        EXPECT_DOUBLE_EQ(c.converter->ToEnglish(10.0), c.toEnglish);
        EXPECT_DOUBLE_EQ(c.converter->ToMetric(10.0), c.toMetric);
    }
}

TEST(Float32Converter, FactorsAreTheDecimalConstantsNotReciprocals) {
    EXPECT_EQ(ConversionFactors[2], 3.280839895);
    EXPECT_EQ(ConversionFactors[3], 0.3048);
    // 1 / 0.3048 is 3.28083989501..., slightly more than the constant, so converting there and
    // back need not return exactly the same double.
    EXPECT_NE(ConversionFactors[2], 1.0 / ConversionFactors[3]);
    EXPECT_EQ(ConversionFactors[11], 0.5555555555555556);
    EXPECT_STREQ(UnitLabels[0], "cm");
    EXPECT_STREQ(UnitLabels[18], "deg C");
}

TEST(Float32Converter, InUnitsReadsAndWritesTheEnglishValue) {
    Float32MetersFeet height(4.92f);
    // The stored float is widened before multiplying, so the expected value must start from 4.92f
    // and not from the double 4.92.
    EXPECT_DOUBLE_EQ(height.GetInUnits(1), double(4.92f) * 0.3048);
    EXPECT_NEAR(height.GetInUnits(1), 1.4996, 1e-4);
    EXPECT_EQ(height.GetInUnits(0), double(4.92f));
    EXPECT_EQ(height.GetInUnits(2), double(4.92f)) << "only 1 is metric";

    height.SetInUnits(1, 1.5);
    // Calculated in double and rounded to float once, on storing.
    EXPECT_EQ(height.value, float(1.5 * 3.280839895));
    EXPECT_NEAR(height.value, 4.921259, 1e-5);
    // Unit 5 is not 1, so 1.5 is stored unconverted, as an English value.
    height.SetInUnits(5, 1.5);
    EXPECT_EQ(height.value, 1.5f);
}

TEST(Float32Converter, ConvertUnitsLeavesTheStoredValue) {
    Float32MetersFeet c(2.0f);
    // The arguments are the source unit, the value and the target unit; equal units return the
    // value untouched.
    EXPECT_EQ(c.ConvertUnits(0, 7.0, 0), 7.0);
    EXPECT_EQ(c.ConvertUnits(1, 7.0, 1), 7.0);
    EXPECT_DOUBLE_EQ(c.ConvertUnits(0, 10.0, 1), 3.048);
    EXPECT_DOUBLE_EQ(c.ConvertUnits(1, 10.0, 0), 32.80839895);
    EXPECT_EQ(c.value, 2.0f);
}

TEST(Int16Converter, TruncatingConversions) {
    Int16MetersFeet length;
    // 10 m is 32.8 ft and gives 32; 32 ft is 9.75 m and gives 9.
    EXPECT_EQ(length.ToEnglish(10), 32);
    EXPECT_EQ(length.ToMetric(32), 9);
    EXPECT_EQ(length.ToEnglish(-10), -32) << "toward zero";
    Int16KilometersMilesPerHour speed;
    EXPECT_EQ(speed.ToEnglish(100), 62);
    EXPECT_EQ(speed.ToMetric(55), 88);
    EXPECT_STREQ(speed.GetUnitLabel(0), "mph");
    EXPECT_STREQ(speed.GetUnitLabel(1), "km/h");

    Int16DegreesCtoF t;
    EXPECT_EQ(t.ToEnglish(20), 68);
    EXPECT_EQ(t.ToMetric(68), 20);
    // 21 * 1.8 + 32 is 69.8, cut to 69; going back, 37 / 1.8 is 20.6, cut to 20.
    EXPECT_EQ(t.ToEnglish(21), 69);
    EXPECT_EQ(t.ToMetric(69), 20) << "there and back may lose a degree";
    EXPECT_EQ(t.ToEnglish(-10), 14);
    // -32 / 1.8 is -17.8, which is cut toward zero to -17 and not rounded to -18.
    EXPECT_EQ(t.ToMetric(0), -17);
    EXPECT_STREQ(t.GetUnitLabel(0), "deg F");
    EXPECT_STREQ(t.GetUnitLabel(3), "deg C");
}

TEST(Int16Converter, InUnitsAndConvert) {
    Int16DegreesCtoF t(68);
    EXPECT_EQ(t.GetInUnits(1), 20);
    EXPECT_EQ(t.GetInUnits(0), 68);
    EXPECT_EQ(t.GetInUnits(2), 68);
    t.SetInUnits(1, 21);
    // The fraction is lost on storing, so the 21 degrees just set are kept as 69 and not 69.8.
    EXPECT_EQ(t.value, 69);
    EXPECT_EQ(t.ConvertUnits(1, 20, 0), 68);
    EXPECT_EQ(t.ConvertUnits(0, 68, 1), 20);
    EXPECT_EQ(t.ConvertUnits(1, 20, 1), 20);
    Int16Converter plain(5);
    EXPECT_STREQ(plain.GetUnitLabel(1), "");
    EXPECT_EQ(plain.GetInUnits(1), 5);
}
