// The path model takes over a value (an evaluation, a vertex's coefficients, a reflection coefficient, a
// segment's angles) only where everything it was worked out from has the same bits: the results are the
// bits of working everything out afresh.

#include "ACOUSTIC/ValueReuse.h"
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/ModelParameters.h"
#include "ACOUSTIC/ReflectGeometry.h"
#include "ACOUSTIC/VSegment.h"
#include "ChildProcess.h"
#include "CutFixtures.h"
#include "TempDir.h"
#include "VariedCuts.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class ValueReuse : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetReusedValues();
        TakeValueReuseCounts();
    }
    void TearDown() override {
        SetValueReuse(true);
        SetValueReuseCheck(false);
        SetValueReuseCounting(false);
        TakeValueReuseCounts();
        ForgetReusedValues();
        InitializeModelParameters();
    }
};

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The facade's 3 x 24 values with the cut on both legs.
std::vector<float> Evaluate(HQARAcousticTriangle& facade, SourceCut& cut) {
    facade.UseLegs(&cut, &cut, 0.0f, 0, 0);
    facade.SelectPerturbableBarriers();
    facade.SetSelectedPerturbableBarriers();
    std::vector<float> out(3 * BandCount, -1.0f);
    EXPECT_EQ(facade.CalcAttenuations(out.data()), 0);
    return out;
}

// Every cut of the table, evaluated afresh, then with the values of an earlier evaluation of every cut at
// hand (the second time round every evaluation is taken over), with the check making each again.
TEST_F(ValueReuse, EveryCutGivesTheBitsOfWorkingEverythingOutAfresh) {
    std::vector<std::vector<float>> fresh;
    SetValueReuse(false);
    for (const VariedCut& c : VariedCuts) {
        VariedCutObjects o;
        SourceCut cut(o);
        c.make(o, cut);
        HQARAcousticTriangle facade(50, 68, c.groundType, nullptr);
        fresh.push_back(Evaluate(facade, cut));
    }
    SetValueReuse(true);
    SetValueReuseCheck(true);
    for (int round = 0; round < 2; ++round) {
        std::size_t i = 0;
        for (const VariedCut& c : VariedCuts) {
            VariedCutObjects o;
            SourceCut cut(o);
            c.make(o, cut);
            HQARAcousticTriangle facade(50, 68, c.groundType, nullptr);
            EXPECT_TRUE(SameBits(Evaluate(facade, cut), fresh[i++])) << c.name << ", round " << round;
        }
        const ValueReuseCounts counts = TakeValueReuseCounts();
        EXPECT_GT(counts.taken, 0) << round;
        EXPECT_EQ(counts.checked, counts.taken) << round;
        EXPECT_EQ(counts.mismatches, 0) << round;
    }
}

// Two cuts alike but for one input that only the path model reads: the second is not given the first's
// values.
TEST_F(ValueReuse, ACutThatDiffersInOneInputIsWorkedOutAgain) {
    struct Pair {
        const char* name;
        int16 groundA, groundB;
        void (*make)(VariedCutObjects&, SourceCut&, bool second);
    };
    const Pair pairs[] = {
        {"a wall's absorbing faces", 4, 4,
         [](VariedCutObjects& o, SourceCut& c, bool second) {
             o.wallPoint.nrcLeft = o.wallPoint.nrcRight = second ? 0.8f : 0.0f;
             c.Add(&o.wall, &o.wallPoint, 0.5f, 0, 12.0f);
             c.Receiver(o);
         }},
        {"the default ground", 4, 6,
         [](VariedCutObjects& o, SourceCut& c, bool) {
             c.Add(&o.wall, &o.wallPoint, 0.5f, 0, 12.0f);
             c.Receiver(o);
         }},
        {"the gaps of a building row", 4, 4,
         [](VariedCutObjects& o, SourceCut& c, bool second) {
             o.row.buildingPercentage = second ? 20 : 60;
             c.Add(&o.terrain, nullptr, 0.3f, 0, 0);
             c.Add(&o.row, nullptr, 0.5f, 1.0f, 30.0f);
             c.Add(&o.terrain, nullptr, 0.7f, 2.0f, 2.0f);
             c.Receiver(o, 2.0f);
         }},
        // The receiver's link reflects over the zone's patches of the last ground face.
        {"the flow resistivity of a ground zone", 0, 0,
         [](VariedCutObjects& o, SourceCut& c, bool second) {
             o.zone.flowResistivity = second ? 600.0f : 150.0f;
             c.Add(&o.wall, &o.wallPoint, 0.2f, 0, 8.0f);
             c.Add(&o.zone, nullptr, 0.3f, 0, 0);
             c.Add(&o.zone, nullptr, 0.6f, 0, 0);
             c.Receiver(o);
         }},
    };
    for (const Pair& pair : pairs) {
        ForgetReusedValues();
        std::vector<float> first, reused, fresh;
        {
            VariedCutObjects o;
            SourceCut cut(o);
            pair.make(o, cut, false);
            HQARAcousticTriangle facade(50, 68, pair.groundA, nullptr);
            first = Evaluate(facade, cut);
        }
        VariedCutObjects o;
        SourceCut cut(o);
        pair.make(o, cut, true);
        HQARAcousticTriangle facade(50, 68, pair.groundB, nullptr);
        reused = Evaluate(facade, cut);
        SetValueReuse(false);
        fresh = Evaluate(facade, cut);
        SetValueReuse(true);
        EXPECT_TRUE(SameBits(reused, fresh)) << pair.name;
        EXPECT_FALSE(SameBits(first, fresh)) << pair.name << " changes the results";
    }
}

// Values kept under one model-wide state are not taken over under another: the air's absorption (another
// humidity and temperature), a parameter of the reflection coefficients, the limit of the image order.
TEST_F(ValueReuse, AnotherModelStateWorksItsValuesOutAgain) {
    struct Change {
        const char* name;
        int16 humidity;
        int16 temperature;
        void (*set)();
    };
    const Change changes[] = {
        {"humidity and temperature", 20, 95, [] {}},
        {"largest distance of a reflection", 50, 68, [] { ImpedanceMaxDistance = 20.0f; }},
        {"step of the boundary-loss table", 50, 68, [] { ImpedanceLogStep = 0.2f; }},
        {"image order", 50, 68, [] { PathOrderLimit = 1; }},
    };
    const VariedCut& reflecting = VariedCuts[std::size(VariedCuts) - 1];
    ASSERT_STREQ(reflecting.name, "reflecting wall");
    for (const Change& change : changes) {
        VariedCutObjects o;
        SourceCut cut(o);
        reflecting.make(o, cut);
        InitializeModelParameters();
        ForgetReusedValues();
        std::vector<float> before;
        {
            HQARAcousticTriangle facade(50, 68, reflecting.groundType, nullptr);
            before = Evaluate(facade, cut);
        }
        change.set();
        std::vector<float> reused, fresh;
        {
            HQARAcousticTriangle facade(change.humidity, change.temperature, reflecting.groundType, nullptr);
            reused = Evaluate(facade, cut);
            SetValueReuse(false);
            fresh = Evaluate(facade, cut);
            SetValueReuse(true);
        }
        EXPECT_TRUE(SameBits(reused, fresh)) << change.name;
        EXPECT_FALSE(SameBits(before, fresh)) << change.name << " changes the results";
    }
    InitializeModelParameters();
}

// A surface's coefficients are those its own kind gives: surfaces of one kind and flow resistivity share
// them, another kind or flow resistivity has its own, and a surface asked again gets the bits it gave.
TEST_F(ValueReuse, ReflectionCoefficientsAreThoseOfTheSurfaceItself) {
    SetUpAcousticModel(nullptr, 293.15f, 50.0f, 300.0f);
    HGroundSurfaceImpedance lawn(300.0f);
    HGroundSurfaceImpedance lawnToo(300.0f);
    HGroundSurfaceImpedance pavement(20000.0f);
    HFastSurfaceImpedance fast(300.0f);
    HSurfaceImpedance direct(300.0f);
    HBarrierSurfaceImpedance wall = HBarrierSurfaceImpedance::FromNRC(0.6f);
    HBarrierSurfaceImpedance absorbing = HBarrierSurfaceImpedance::FromNRC(2.0f);
    HSurfaceImpedance* surfaces[] = {&lawn, &lawnToo, &pavement, &fast, &direct, &wall, &absorbing};
    SetValueReuseCheck(true);
    for (int pass = 0; pass < 2; ++pass)
        for (HSurfaceImpedance* s : surfaces)
            for (float psi : {0.01f, 0.3f, -0.3f, 1.2f})
                for (float R : {2.0f, 40.0f, 1500.0f}) {
                    Complex kept[BandCount];
                    ReflectionCoefficients(*s, psi, R, 6, 20, kept);
                    for (int b = 6; b <= 20; ++b) {
                        const Complex fresh = s->ReflectionCoefficient(psi, CalculationFrequencies[b], R);
                        ASSERT_EQ(std::memcmp(&kept[b], &fresh, sizeof fresh), 0)
                            << pass << " " << psi << " " << R << " " << b;
                    }
                }
    const ValueReuseCounts counts = TakeValueReuseCounts();
    EXPECT_GT(counts.taken, 0);
    EXPECT_EQ(counts.mismatches, 0);

    // What a surface does not read does not part its values: the angle's sign, a distance beyond the
    // greatest the model reaches, and a wall's distance at all. The check compares each with its own.
    struct Shared {
        HSurfaceImpedance* surface;
        float psi, R, psiAgain, RAgain;
        bool taken;
    };
    const float far = ImpedanceMaxDistance;
    const Shared cases[] = {
        {&lawn, 0.3f, 40.0f, -0.3f, 40.0f, true},
        {&direct, 0.3f, far + 500.0f, 0.3f, far + 1500.0f, true},
        {&lawn, 0.3f, far, 0.3f, far + 0.5f, true},
        {&fast, 0.3f, far - 0.5f, 0.3f, far, false},
        {&wall, 0.3f, 2.0f, 0.3f, 40.0f, true},
        {&lawn, 0.3f, 2.0f, 0.3f, 40.0f, false},
        {&absorbing, 1.2f, 2.0f, -1.2f, far + 500.0f, true},
        {&pavement, 0.3f, 2.0f, 0.31f, 2.0f, false},
    };
    for (const Shared& c : cases) {
        ForgetReusedValues();
        TakeValueReuseCounts();
        Complex values[BandCount];
        ReflectionCoefficients(*c.surface, c.psi, c.R, 6, 20, values);
        ReflectionCoefficients(*c.surface, c.psiAgain, c.RAgain, 6, 20, values);
        const ValueReuseCounts shared = TakeValueReuseCounts();
        EXPECT_EQ(shared.taken, c.taken ? 1 : 0)
            << c.psi << " " << c.R << " " << c.psiAgain << " " << c.RAgain;
        EXPECT_EQ(shared.mismatches, 0);
    }
    ReleaseAcousticModel();
}

// The remainder of two turns is fmod's to the bit, at and around every bound of the shortcut.
TEST(RemainderOfTwoPi, IsFmodToTheBit) {
    std::vector<long double> xs = {
        0.0L,          -0.0L,          VTwoPi,        -VTwoPi,
        2.0L * VTwoPi, -2.0L * VTwoPi, 3.0L * VTwoPi, -3.0L * VTwoPi,
        VPi,           -VPi,           VHalfPi + VPi, 1e-30L,
        -1e-30L,       1e30L,          -1e30L,        std::numeric_limits<long double>::denorm_min()};
    for (long double bound : {VTwoPi, -VTwoPi, 2.0L * VTwoPi, -2.0L * VTwoPi, 0.0L}) {
        long double below = bound, above = bound;
        for (int step = 0; step < 4; ++step) {
            below = std::nextafter(below, -INFINITY);
            above = std::nextafter(above, INFINITY);
            xs.push_back(below);
            xs.push_back(above);
        }
    }
    std::mt19937 draw(7);
    std::uniform_real_distribution<double> U(-3.0 * 6.283185308, 3.0 * 6.283185308);
    for (int i = 0; i < 2000; ++i)
        xs.push_back(static_cast<long double>(U(draw)) * (1.0L + 1e-12L * i));
    for (long double x : xs) {
        const long double expected = std::fmod(x, VTwoPi);
        const long double got = RemainderOfTwoPi(x);
        std::uint32_t e[LongDoubleKeyWords] = {}, g[LongDoubleKeyWords] = {};
        PutLongDouble(expected, e);
        PutLongDouble(got, g);
        ASSERT_EQ(std::memcmp(e, g, sizeof e), 0) << static_cast<double>(x);
    }
    EXPECT_TRUE(std::isnan(RemainderOfTwoPi(std::numeric_limits<long double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(RemainderOfTwoPi(std::numeric_limits<long double>::infinity())));
}

// A segment's angles are those of its end points whether worked out or taken over.
TEST_F(ValueReuse, SegmentAnglesAreThoseOfTheirEndPoints) {
    const VPoint points[] = {{0.0L, 0.0L}, {3.0L, 0.0L},  {0.0L, 2.0L},        {-1.5L, -0.25L},
                             {2.0L, 2.0L}, {-4.0L, 1.0L}, {1e-9L, -7.000001L}, {-0.0L, 5.0L}};
    SetValueReuseCheck(true);
    for (int pass = 0; pass < 2; ++pass)
        for (const VPoint& a : points)
            for (const VPoint& b : points) {
                long double direction = 0.0L, normal = 0.0L, d0 = 0.0L, n0 = 0.0L;
                VSegment::Angles(a, b, direction, normal);
                SetValueReuse(false);
                VSegment::Angles(a, b, d0, n0);
                SetValueReuse(true);
                EXPECT_TRUE(direction == d0 && normal == n0)
                    << static_cast<double>(a.x) << "," << static_cast<double>(b.x);
            }
    const ValueReuseCounts counts = TakeValueReuseCounts();
    EXPECT_GT(counts.taken, 0);
    EXPECT_EQ(counts.mismatches, 0);
}

// A table starts small and doubles as it fills, never past its most; a key finds its own value or none,
// before and after the table grew; values of an earlier epoch are neither found nor make it grow; and the
// room it takes is counted while it lives.
TEST_F(ValueReuse, ATableGrowsByUseAndKeepsWhatItHeld) {
    const std::size_t roomBefore = ReusedValuesRoom();
    {
        ExactValueTable<2, std::uint32_t, 8> table;
        EXPECT_EQ(table.Slots(), 0u);
        const auto keep = [&table](std::uint32_t k) {
            const ExactValueTable<2, std::uint32_t, 8>::Key key{k, k ^ 0x5555u};
            const auto place = table.Find(key);
            if (!place.Kept())
                place.Keep() = 7 * k + 1;
        };
        const auto found = [&table](std::uint32_t k) {
            const ExactValueTable<2, std::uint32_t, 8>::Key key{k, k ^ 0x5555u};
            const auto place = table.Find(key);
            return place.Kept() ? static_cast<std::int64_t>(*place.Kept()) : -1;
        };
        keep(0);
        EXPECT_EQ(table.Slots(), 16u);
        EXPECT_GT(ReusedValuesRoom(), roomBefore);
        std::size_t slots = table.Slots();
        std::uint32_t grewAt = 0;
        for (std::uint32_t k = 1; k < 4000; ++k) {
            keep(k);
            EXPECT_GE(table.Slots(), slots);
            EXPECT_LE(table.Slots(), 256u);
            if (table.Slots() > slots && table.Slots() == 128u)
                grewAt = k;
            slots = table.Slots();
        }
        EXPECT_EQ(table.Slots(), 256u);
        ASSERT_GT(grewAt, 0u);
        int kept = 0;
        for (std::uint32_t k = 0; k < 4000; ++k) {
            const std::int64_t v = found(k);
            ASSERT_TRUE(v == -1 || v == 7 * std::int64_t{k} + 1) << k;
            kept += v != -1;
        }
        EXPECT_GT(kept, 128);
        EXPECT_LE(kept, 256);

        ForgetReusedValues();
        for (std::uint32_t k = 0; k < 4000; ++k)
            ASSERT_EQ(found(k), -1) << k;
    }
    EXPECT_EQ(ReusedValuesRoom(), roomBefore);

    // Growing moves what the smaller table held, and stale values count for nothing.
    ExactValueTable<2, std::uint32_t, 8> table;
    std::vector<std::uint32_t> before;
    std::uint32_t k = 0;
    for (; table.Slots() < 32u; ++k) {
        before.push_back(k);
        const ExactValueTable<2, std::uint32_t, 8>::Key key{k, 1};
        const auto place = table.Find(key);
        if (table.Slots() == 32u)
            break;
        place.Keep() = k;
    }
    int moved = 0;
    for (std::uint32_t b : before) {
        const ExactValueTable<2, std::uint32_t, 8>::Key key{b, 1};
        const auto place = table.Find(key);
        ASSERT_TRUE(!place.Kept() || *place.Kept() == b);
        moved += place.Kept() != nullptr;
    }
    EXPECT_GT(moved, 4);
    ForgetReusedValues();
    for (std::uint32_t j = 0; j < 12; ++j) {
        const ExactValueTable<2, std::uint32_t, 8>::Key key{j, 2};
        table.Find(key).Keep() = j;
    }
    EXPECT_EQ(table.Slots(), 32u);
}

// Values whose working out warned are not kept, so that the same inputs warn again; values that did not
// warn are taken over. (With the check on, a value taken over is also worked out again beside it.)
TEST_F(ValueReuse, ValuesThatWarnedAreWorkedOutAgain) {
    ScriptedMessageBox boxes;
    SetValueReuseCounting(true);
    TakeValueReuseCounts();
    ExactValueTable<1, EvaluatedBandValues, 4> table;
    const auto ask = [&](std::uint32_t k, bool warns) {
        Complex out[BandCount];
        ReuseBandValues(table, {k}, FirstEvaluatedBand, LastEvaluatedBand, out, [&](Complex* into) {
            for (int b = FirstEvaluatedBand; b <= LastEvaluatedBand; ++b)
                into[b] = Complex(k, b);
            if (warns)
                AcousticWarning(nullptr, " Boulanger patch < 0 ", BoulangerFile, 222);
        });
        EXPECT_EQ(out[LastEvaluatedBand].re, static_cast<double>(k));
    };
    ask(1, true);
    ask(1, true);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(TakeValueReuseCounts().taken, 0);
    ask(2, false);
    ask(2, false);
    EXPECT_EQ(boxes.Count(), 2u);
    const ValueReuseCounts counts = TakeValueReuseCounts();
    EXPECT_EQ(counts.taken, 1);
    EXPECT_EQ(counts.mismatches, 0);
}

// Two numbers written as one part of a key give the same words exactly where both have the same bits: the
// order, the sign of a zero and the last bit of a significand or an exponent all part them.
TEST(KeyWriter, PairsOfNumbersKeepEveryBit) {
    const long double one = 1.0L;
    const std::vector<std::pair<long double, long double>> pairs = {
        {0.0L, 0.0L},
        {-0.0L, 0.0L},
        {0.0L, -0.0L},
        {one, 2.0L},
        {2.0L, one},
        {std::nextafter(one, 2.0L), 2.0L},
        {one, std::nextafter(2.0L, 3.0L)},
        {std::ldexp(one, 1000), 2.0L},
        {one, std::ldexp(2.0L, -1000)},
        {-one, 2.0L},
    };
    const auto words = [](long double a, long double b) {
        KeyWriter key;
        key.Put(a, b);
        return key.Words();
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(words(pairs[i].first, pairs[i].second), words(pairs[i].first, pairs[i].second)) << i;
        for (std::size_t j = i + 1; j < pairs.size(); ++j)
            EXPECT_NE(words(pairs[i].first, pairs[i].second), words(pairs[j].first, pairs[j].second))
                << i << " " << j;
    }
    const std::vector<std::pair<int16, int16>> small = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {-1, -1}};
    for (std::size_t i = 0; i < small.size(); ++i)
        for (std::size_t j = i + 1; j < small.size(); ++j) {
            KeyWriter a, b;
            a.Put(small[i].first, small[i].second);
            b.Put(small[j].first, small[j].second);
            EXPECT_NE(a.Words(), b.Words()) << i << " " << j;
        }
}

// Cuts asked again after a long run of new ones, as a receiver's cuts come again at the next: what the
// first round kept (all of it, the legs and cuts all being new) the second takes over.
TEST_F(ValueReuse, CutsAskedAgainAfterManyNewOnesAreTakenOver) {
    SetValueReuseCounting(true);
    const auto round = [] {
        for (int k = 0; k < 20; ++k) {
            VariedCutObjects o;
            SourceCut right(o), left(o);
            right.Add(&o.wall, &o.wallPoint, 0.5f, 0, 12.0f);
            right.Receiver(o, 0.25f * float(k));
            left.Add(&o.wall, &o.wallPoint, 0.4f, 0, 12.0f);
            left.Receiver(o, 0.25f * float(k));
            HQARAcousticTriangle facade(50, 68, 4, nullptr);
            facade.UseLegs(&right, &left, 0.0f, 0, 0);
            facade.SelectPerturbableBarriers();
            facade.SetSelectedPerturbableBarriers();
            float out[3 * BandCount];
            EXPECT_EQ(facade.CalcAttenuations(out), 0);
        }
        return TakeValueReuseCounts();
    };
    const ValueReuseCounts first = round();
    EXPECT_EQ(first.evaluations, 0);
    EXPECT_GT(first.evaluationsLookedUp, 128) << "more misses in a row than lookups ever rested after";
    const ValueReuseCounts second = round();
    EXPECT_EQ(second.evaluationsLookedUp, first.evaluationsLookedUp);
    // A few keys share a pair of slots with two others.
    EXPECT_GE(second.evaluations, second.evaluationsLookedUp * 9 / 10) << second.evaluationsLookedUp;
}

// Two last ground faces of lawn and pavement patches with the same ends along the cut, through the same
// reflection point, but of other heights at their ends (another slope), each under a link alike about it:
// its length, grazing angle and distance to the point are those of the other face's. The second face's
// factors are its own with the reuse on, off and under the check.
TEST_F(ValueReuse, AGroundFaceOfOtherHeightsHasItsOwnPatchFactors) {
    ModelScope model;
    struct Face {
        float y1, y2;
        VPoint from, to;
    };
    // The second face and its link are the first's turned about the point (20, 0) by the angle whose
    // tangent is 3/4, so that every number but the heights has the same bits.
    const Face faces[] = {{0.0f, 0.0f, {0.0L, -10.0L}, {40.0L, 10.0L}},
                          {-7.5f, 7.5f, {10.0L, -20.0L}, {30.0L, 20.0L}}};
    const auto factors = [](const Face& f) {
        TestCut cut;
        HVGSourcePoint* source = cut.Source(0, 0, 0.5f, 300);
        HVGGroundPoint* start = cut.Ground(10, f.y1, 300);
        HVGReceiverPoint* receiver = cut.Receiver(30, f.y2, 1.5f, 300);
        HVGGroundPoint lawn(HPoint(10, f.y1), 300, 2, 0, 0), pavement(HPoint(20, 0), 20000, 2, 0, 0);
        start->MakeRegressionSegment();
        for (const HRegressRemovedPoint& bound :
             {HRegressRemovedPoint{&lawn, 0.0f, 0.0f}, HRegressRemovedPoint{&pavement, 10.0f, 0.5f},
              HRegressRemovedPoint{&pavement, 20.0f, 1.0f}})
            start->RegressionSegment()->AddRemoved(bound);
        std::vector<Deflection> d;
        const ReflectGeometry g(cut.List(), source->tirePoint, receiver->receiverPoint, d);
        EXPECT_EQ(g.SegmentCount(), 2);
        VSegment s(f.from, f.to, 0, 0);
        s.ComputeLength();
        LOSlink link;
        MakeLink(g, 0, 1, s, {1}, link);
        std::vector<Complex> out(link.factor + FirstEvaluatedBand, link.factor + LastEvaluatedBand + 1);
        start->FreeRegressionSegment();
        return out;
    };
    const auto same = [](const std::vector<Complex>& a, const std::vector<Complex>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Complex)) == 0;
    };
    factors(faces[0]);
    const std::vector<Complex> reused = factors(faces[1]);
    SetValueReuse(false);
    const std::vector<Complex> fresh = factors(faces[1]);
    EXPECT_FALSE(same(factors(faces[0]), fresh)) << "the slope moves the zone";
    SetValueReuse(true);
    EXPECT_TRUE(same(reused, fresh));
    SetValueReuseCheck(true);
    ForgetReusedValues();
    factors(faces[0]);
    factors(faces[1]);
    EXPECT_EQ(TakeValueReuseCounts().mismatches, 0);
}

// A calculation thread's tables take room as it asks for values: a thread's first evaluation little, and
// a thread that evaluates every cut no more than the tables' most. The results are the bits of the check's
// working everything out afresh.
TEST_F(ValueReuse, AThreadTakesRoomForWhatItKeeps) {
    SetValueReuseCheck(true);
    std::size_t first = 0, all = 0, start = 1;
    std::thread([&] {
        start = ReusedValuesRoom();
        for (const VariedCut& c : VariedCuts) {
            VariedCutObjects o;
            SourceCut cut(o);
            c.make(o, cut);
            HQARAcousticTriangle facade(50, 68, c.groundType, nullptr);
            Evaluate(facade, cut);
            if (first == 0)
                first = ReusedValuesRoom() - start;
        }
        all = ReusedValuesRoom() - start;
    }).join();
    EXPECT_EQ(start, 0u) << "a thread starts with no room";
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 96u * 1024u);
    EXPECT_GE(all, first);
    EXPECT_LT(all, 512u * 1024u);
    EXPECT_GE(MostReusedValuesRoom(), all);
    EXPECT_EQ(TakeValueReuseCounts().mismatches, 0);
}

// The values taken over and checked, as a process run with the check asked for from outside writes them at
// its end; -1 when it did not end well or wrote nothing.
long long ValuesCheckedFromOutside(const std::string& tests) {
    TempDir dir;
    const std::string counts = dir / "counts.txt";
    setenv("QAR_REUSE_CHECK", counts.c_str(), 1);
    ChildProcess child({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_brief=1",
                        "--gtest_filter=" + tests});
    unsetenv("QAR_REUSE_CHECK");
    while (!child.ReadLine().empty()) {
    }
    if (child.Wait() != 0)
        return -1;
    std::ifstream in(counts);
    std::string line, word;
    if (!std::getline(in, line))
        return -1;
    std::istringstream words(line);
    long long taken = -1, checked = -2;
    while (words >> word)
        if (word == "values") {
            words >> word >> taken >> word >> checked;
        }
    return taken == checked ? checked : -1;
}

// A check asked for from outside holds while the tests turn the checks off after themselves: the cut that
// follows a checked test is checked too, and the counts are the whole process's.
TEST(ReuseCheckFromOutside, HoldsForTheWholeProcess) {
    const long long alone =
        ValuesCheckedFromOutside("ValueReuse.EveryCutGivesTheBitsOfWorkingEverythingOutAfresh");
    const long long more =
        ValuesCheckedFromOutside("ValueReuse.EveryCutGivesTheBitsOfWorkingEverythingOutAfresh:ValueReuse."
                                 "ACutThatDiffersInOneInputIsWorkedOutAgain");
    EXPECT_GT(alone, 0);
    EXPECT_GT(more, alone);
}

} // namespace
