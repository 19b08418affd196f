// One cut from a 12 ft roadway evaluated through the facade every 0.01 ft of its length: where nothing
// about the site changes, no band jumps and none toggles.

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "CutObjects.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sweep {
    const char* name;
    int16 ground;       // the run's default ground type
    float height;       // receiver above the ground, ft
    float from, to;     // leg lengths, ft
    bool pavementStrip; // a pavement ground zone from 40 to 80 ft out
    float wallAt;       // a 10 ft wall this far out (ft), 0 for none
};

void PrintTo(const Sweep& s, std::ostream* os) {
    *os << s.name;
}

// The leg of one cut; the facade takes it as both of an elemental's legs.
struct Leg : FakeLegPackage {
    Leg(CutObjects& o, const Sweep& s, float length) {
        legLength = length;
        sourceObject = &o.roadway;
        sourcePoint = &o.roadPoint;
        Add(&o.roadway, &o.roadPoint, 0.0f, 0, 0);
        if (s.wallAt > 0)
            Add(&o.wall, &o.wallPoint, s.wallAt / length, 0, 10.0f);
        if (s.pavementStrip) {
            Add(&o.zone, nullptr, 40.0f / length, 0, 0);
            Add(&o.zone, nullptr, 80.0f / length, 0, 0);
        }
        Add(&o.receiver, nullptr, 1.0f, 0, s.height);
    }
};

using Levels = std::array<double, 72>;

// The 72 levels (dB) of every cut of the sweep, one per 0.01 ft.
std::vector<Levels> SweepLevels(const Sweep& s) {
    CutObjects o;
    o.zone.flowResistivity = 20000;
    HQARAcousticTriangle facade(50, 68, s.ground, nullptr);
    std::vector<Levels> out;
    const int steps = static_cast<int>(std::lround((s.to - s.from) / 0.01f));
    for (int i = 0; i <= steps; ++i) {
        Leg leg(o, s, s.from + 0.01f * float(i));
        facade.UseLegs(&leg, &leg);
        facade.SelectPerturbableBarriers();
        facade.SetSelectedPerturbableBarriers();
        float a[72];
        EXPECT_EQ(facade.CalcAttenuations(a), 0);
        Levels l;
        for (int k = 0; k < 72; ++k)
            l[static_cast<std::size_t>(k)] = 10.0 * std::log10(a[k]);
        out.push_back(l);
    }
    return out;
}

std::string Where(const Sweep& s, std::size_t i, int k) {
    std::ostringstream out;
    out << s.name << " at " << s.from + 0.01 * double(i) << " ft, height " << k / 24 << ", band " << k % 24;
    return out.str();
}

// Bands 21 to 23 are not evaluated: each is band 19 or band 20, whichever lies nearer 1, and so changes
// over when the two stand alike.
constexpr int kLastFilled = 20;

class CutSweep : public ::testing::TestWithParam<Sweep> {
protected:
    ScriptedMessageBox boxes;
};

// A pavement strip across powder or granular snow: its surface, and where the ground's reflection falls,
// move smoothly with the receiver.
TEST_P(CutSweep, NoBandJumpsBetweenNeighbours) {
    const Sweep& s = GetParam();
    const std::vector<Levels> levels = SweepLevels(s);
    int jumps = 0;
    for (std::size_t i = 1; i < levels.size(); ++i)
        for (int k = 0; k < 72; ++k)
            if (k % 24 <= kLastFilled && std::fabs(levels[i][k] - levels[i - 1][k]) > 1.0 && ++jumps <= 5)
                ADD_FAILURE() << Where(s, i, k) << ": " << levels[i - 1][k] << " then " << levels[i][k]
                              << " dB";
    EXPECT_EQ(jumps, 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    PavementStrip, CutSweep,
    ::testing::Values(Sweep{"PowderSnowReceiver15ft", 7, 15.0f, 700.0f, 760.0f, true, 0.0f},
                      Sweep{"PowderSnowReceiver1_5ft", 7, 1.5f, 90.0f, 100.0f, true, 0.0f},
                      Sweep{"GranularSnowReceiver1_5ft", 6, 1.5f, 440.0f, 475.0f, true, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

class CutToggles : public CutSweep {};

// Near an interference minimum, or where the near point's split frequency crosses a band, a band does not
// come back within 0.05 ft to a value it left by more than 1 dB, and steps by more than 0.5 dB between
// neighbours once at most: a threshold is crossed once.
TEST_P(CutToggles, NoBandTogglesAndEachStepsOnceAtMost) {
    const Sweep& s = GetParam();
    const std::vector<Levels> levels = SweepLevels(s);
    int toggles = 0;
    for (std::size_t i = 0; i + 2 < levels.size(); ++i)
        for (int k = 0; k < 72; ++k) {
            double away = 0.0;
            for (std::size_t j = i + 1; j <= i + 5 && j < levels.size(); ++j) {
                const double d = std::fabs(levels[j][k] - levels[i][k]);
                if (away > 1.0 && d < away / 2) {
                    if (++toggles <= 5)
                        ADD_FAILURE()
                            << Where(s, i, k) << ": " << levels[i][k] << " dB, " << away
                            << " dB away, back within " << d << " dB at " << s.from + 0.01 * double(j);
                    break;
                }
                away = std::max(away, d);
            }
        }
    EXPECT_EQ(toggles, 0);
    for (int k = 0; k < 72; ++k) {
        if (k % 24 > kLastFilled)
            continue;
        std::vector<std::size_t> steps;
        for (std::size_t i = 1; i < levels.size(); ++i)
            if (std::fabs(levels[i][k] - levels[i - 1][k]) > 0.5)
                steps.push_back(i);
        EXPECT_LE(steps.size(), 1u) << Where(s, steps.empty() ? 0 : steps[0], k) << " and "
                                    << steps.size() - 1 << " more";
    }
}

INSTANTIATE_TEST_SUITE_P(Rounding, CutToggles,
                         ::testing::Values(Sweep{"LooseSoilOpen", 3, 1.5f, 860.0f, 880.0f, false, 0.0f},
                                           Sweep{"PavementWall", 0, 4.92f, 455.0f, 475.0f, false, 30.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
