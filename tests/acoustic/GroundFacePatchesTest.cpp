// Behind a berm on pavement the last ground face runs from the berm's back slope over its foot to the
// receiver: its patches cover it from end to end, so the level moves smoothly with the receiver.

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "CutObjects.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The A-weighting of the one-third-octave bands from 50 Hz (dB).
constexpr double AWeight[BandCount] = {-30.2, -26.2, -22.5, -19.1, -16.1, -13.4, -10.9, -8.6,
                                       -6.6,  -4.8,  -3.2,  -1.9,  -0.8,  0.0,   0.6,   1.0,
                                       1.2,   1.3,   1.2,   1.0,   0.5,   -0.1,  -1.1,  -2.5};

// Bands 21 to 23 are copies of band 19 or 20 and are left out.
constexpr int kLastFilled = 20;

// A berm 8 ft high with a 6 ft top and 2:1 sides, centred 40 ft from the source, on a leg of the given
// length to a receiver 1.5 ft up.
struct BermLeg : FakeLegPackage {
    BermLeg(CutObjects& o, float length) {
        legLength = length;
        sourceObject = &o.roadway;
        sourcePoint = &o.roadPoint;
        Add(&o.roadway, &o.roadPoint, 0.0f, 0, 0);
        Add(&o.berm, &o.bermPoint, 40.0f / length, 0, 8.0f);
        Add(&o.receiver, nullptr, 1.0f, 0, 1.5f);
    }
};

// The A-level of a flat spectrum through each sub-source's attenuations, bands 0 to 20 (dB).
std::array<double, 3> ALevels(const float a[72]) {
    std::array<double, 3> out{};
    for (int h = 0; h < 3; ++h) {
        double e = 0;
        for (int b = 0; b <= kLastFilled; ++b)
            e += std::pow(10.0, AWeight[b] / 10.0) * a[h * BandCount + b];
        out[static_cast<std::size_t>(h)] = 10.0 * std::log10(e);
    }
    return out;
}

TEST(GroundFacePatches, BehindABermOnPavementTheLevelMovesSmoothlyWithTheReceiver) {
    ScriptedMessageBox boxes;
    CutObjects o;
    o.berm.barrierType = 1;
    o.berm.topWidth.value = 6.0f;
    o.berm.rise = 1.0f;
    o.berm.run = 2.0f;
    HQARAcousticTriangle facade(50, 68, 0, nullptr);
    std::array<double, 3> before{};
    for (int i = 0; i <= 20; ++i) {
        const float d = 69.60f + 0.01f * float(i);
        BermLeg leg(o, d);
        facade.UseLegs(&leg, &leg);
        facade.SelectPerturbableBarriers();
        facade.SetSelectedPerturbableBarriers();
        float a[72];
        ASSERT_EQ(facade.CalcAttenuations(a), 0) << d;
        const std::array<double, 3> now = ALevels(a);
        for (int h = 0; i > 0 && h < 3; ++h)
            EXPECT_NEAR(now[h], before[h], 1.0) << "height " << h << " at " << d << " ft";
        before = now;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
