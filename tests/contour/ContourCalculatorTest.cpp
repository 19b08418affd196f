/*
 * Runs the contour calculators on scripted source energies instead of real roadways and barriers.
 * ScriptedCalculator supplies the energy of the current element for the design asked for, and the
 * base class under test sums these in Accumulate and turns the sums into a level in GetLevel. A
 * negative energy stands for a failed evaluation.
 */
#include "CALCSND/contour/ContourCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Made-up addresses used as identities: SourceEnergy only compares them. They must differ from
// each other and from null, which selects the energy without a design.
FBarrierDesign* const kDesignA = reinterpret_cast<FBarrierDesign*>(0x10);
FBarrierDesign* const kDesignB = reinterpret_cast<FBarrierDesign*>(0x20);

// Source elements with fixed energies: without a design, under design A and under design B.
struct Element {
    float none, a, b;
};

template <class Base> class ScriptedCalculator : public Base {
public:
    float EvaluatePoint(double, double, double) override { return 0.0f; }
    int16 GetContourType() const override { return 1; }
    float SourceEnergy(FBarrierDesign* design) override {
        const Element& e = elements[current];
        return design == kDesignA ? e.a : design == kDesignB ? e.b : e.none;
    }
    // Each element adds 0.5 in the entry band, so two elements give an entryEnergy of 1.
    float BandEnergy(int16 band) const override { return band == kContourEntryBand ? 0.5f : 0.0f; }
    // The error flag is cleared here so that a calculator can run again after a failure. The loop
    // index is the member current because SourceEnergy reads it during Accumulate.
    float Run(const std::vector<Element>& list) {
        elements = list;
        this->Reset();
        this->errorFlag = 0;
        for (current = 0; current < elements.size() && this->errorFlag == 0; ++current)
            this->Accumulate();
        return this->GetLevel();
    }
    std::vector<Element> elements;
    std::size_t current = 0;
};

} // namespace

TEST(ContourCalculator, SoundLevelOfTheFirstDesign) {
    ScriptedCalculator<ContourCalculator> calc;
    calc.firstDesign = kDesignA;
    // Only the energies of design A count: 1000 + 1000 = 2000, about 33.01 dB.
    EXPECT_FLOAT_EQ(calc.Run({{9, 1000, 7}, {9, 1000, 7}}), static_cast<float>(10.0 * std::log10(2000.0)));
    EXPECT_FLOAT_EQ(calc.entryEnergy, 1.0f);
    EXPECT_EQ(calc.Run({}), 0.0f); // no energy at all
    EXPECT_EQ(calc.Run({{0, 0, 0}}), 0.0f);
    calc.Run({{1, 10, 1}, {1, -1, 1}});
    EXPECT_EQ(calc.errorFlag, 1);
    EXPECT_FLOAT_EQ(calc.firstSum, 10.0f); // a failed element adds nothing
}

TEST(ContourCalculator, DifferencesOfTwoDesigns) {
    ScriptedCalculator<DoubleCalculator> reduction; // no barriers minus design A
    reduction.firstDesign = nullptr;
    reduction.secondDesign = kDesignA;
    // 10 log10(1000) - 10 log10(10) = 30 - 10 = 20.
    EXPECT_FLOAT_EQ(reduction.Run({{1000, 10, 0}}), 20.0f);
    // Without energy under the design the second term is skipped.
    EXPECT_FLOAT_EQ(reduction.Run({{1000, 0, 0}}), 30.0f);
    EXPECT_EQ(reduction.Run({}), 0.0f);

    ScriptedCalculator<DoubleCalculator> same;
    same.firstDesign = kDesignB;
    same.secondDesign = kDesignB;
    // Both sums come from the same energies, so the difference is exactly 0.
    EXPECT_EQ(same.Run({{1, 2, 345.6f}, {1, 2, 7.0f}}), 0.0f);

    // A failed first evaluation leaves the second sum alone.
    ScriptedCalculator<DoubleCalculator> failing;
    failing.firstDesign = kDesignA;
    failing.secondDesign = kDesignB;
    failing.Run({{0, -1, 50}});
    EXPECT_EQ(failing.errorFlag, 1);
    EXPECT_EQ(failing.secondSum, 0.0f);
    // The first sum is added before the second evaluation fails, so it keeps its 5.
    failing.Run({{0, 5, -1}});
    EXPECT_EQ(failing.errorFlag, 1);
    EXPECT_EQ(failing.firstSum, 5.0f);
    EXPECT_EQ(failing.secondSum, 0.0f);
}
