// Elementals in a row share a leg: the right plane of one is built from the package the left plane of the
// one before was built from, and takes over what that plane gave while it is asked for the same steps.

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "CutObjects.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <sstream>
#include <vector>

namespace {

// A perturbable wall and a grass zone.
struct Objects : CutObjects {
    Objects() {
        wallPoint.perturbationIncrement.value = 2.0f;
        zone.flowResistivity = 150;
    }
};

// A leg over a grass strip from behind the road to just past a perturbable wall: the ground beyond the
// strip's end keeps its own flow resistivity, which the strip must not take over from one evaluation to
// the next.
struct Leg : FakeLegPackage {
    Leg(Objects& o, float length, float wallAt) : wall(&o.wall) {
        legLength = length;
        sourceObject = &o.roadway;
        sourcePoint = &o.roadPoint;
        Add(&o.zone, nullptr, -0.2f, 0, 0);
        Add(&o.roadway, &o.roadPoint, 0.0f, 0, 0);
        Add(&o.zone, nullptr, 0.3f, 0, 0);
        Add(&o.wall, &o.wallPoint, wallAt, 0, 10.0f);
        Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
    }
    void Wall(float top) {
        for (FakeLegCrossing& c : crossings)
            if (c.object == wall)
                c.ztop = top;
    }
    FObject* wall;
};

// Each elemental's wall tops, one per combination.
using Combinations = std::vector<std::vector<float>>;

struct Outcome {
    std::vector<float> attenuations;
    std::int64_t evaluations = 0;
};

// Elemental i uses legs i and i + 1 as the calculation does: both legs of an elemental see the
// combination's wall top.
Outcome Row(std::deque<Leg>& legs, const Combinations& combinations, bool reuse,
            std::ostream* trace = nullptr) {
    SetPlaneReuse(reuse);
    Outcome out;
    const std::int64_t before = PlaneEvaluationCount();
    HQARAcousticTriangle facade(50, 68, 4, trace);
    for (std::size_t i = 0; i < combinations.size(); ++i) {
        Leg& right = legs[i];
        Leg& left = legs[i + 1];
        right.Wall(10.0f);
        left.Wall(10.0f);
        if (i == 0)
            facade.UseLegs(&right, &left);
        else
            facade.UseFollowingLegs(&right, &left);
        facade.SelectPerturbableBarriers();
        for (float top : combinations[i]) {
            right.Wall(top);
            left.Wall(top);
            facade.SetSelectedPerturbableBarriers();
            std::vector<float> a(72);
            EXPECT_EQ(facade.CalcAttenuations(a.data()), 0);
            out.attenuations.insert(out.attenuations.end(), a.begin(), a.end());
        }
    }
    out.evaluations = PlaneEvaluationCount() - before;
    SetPlaneReuse(true);
    return out;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

std::deque<Leg> Legs(Objects& o, int count) {
    std::deque<Leg> legs;
    for (int i = 0; i < count; ++i)
        legs.emplace_back(o, 200.0f + 10.0f * float(i), 0.2f + 0.01f * float(i));
    return legs;
}

} // namespace

TEST(PlaneReuse, EveryCombinationOfAGroundStripCutGivesTheSameBitsWhateverCameBefore) {
    ScriptedMessageBox boxes;
    Objects o;
    Leg leg(o, 200.0f, 0.2f);
    HQARAcousticTriangle facade(50, 68, 0, nullptr);
    facade.UseLegs(&leg, &leg);
    facade.SelectPerturbableBarriers();
    std::vector<float> first(72), other(72), again(72);
    for (auto [top, out] : {std::pair{10.0f, &first}, {14.0f, &other}, {10.0f, &again}}) {
        leg.Wall(top);
        facade.SetSelectedPerturbableBarriers();
        ASSERT_EQ(facade.CalcAttenuations(out->data()), 0);
    }
    EXPECT_FALSE(SameBits(first, other));
    EXPECT_TRUE(SameBits(first, again)) << "1 kHz " << first[13] << " then " << again[13];
    // The tire row is the first evaluation of each restored cut; the higher sources come after it.
    Leg fresh(o, 200.0f, 0.2f);
    HQARAcousticTriangle alone(50, 68, 0, nullptr);
    alone.UseLegs(&fresh, &fresh);
    alone.SelectPerturbableBarriers();
    std::vector<float> once(72);
    ASSERT_EQ(alone.CalcAttenuations(once.data()), 0);
    EXPECT_TRUE(SameBits(once, first));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(PlaneReuse, ARowOfElementalsGivesTheBitsOfEvaluatingEveryPlane) {
    ScriptedMessageBox boxes;
    Objects o;
    struct Case {
        const char* what;
        Combinations combinations;
        // Planes taken over rather than evaluated.
        std::int64_t saved;
    };
    const Case cases[] = {
        {"the same combinations throughout", {{10, 12, 8}, {10, 12, 8}, {10, 12, 8}}, 6},
        {"the second elemental parts at its second combination", {{10, 12, 8}, {10, 14, 8}, {10, 14, 8}}, 3},
        {"the next elemental asks for more than the last one ran", {{10, 12}, {10, 12, 8}, {10, 12, 8}}, 3},
        {"the next elemental asks for fewer, the one after for more", {{10, 12, 8}, {10}, {10, 12}}, 1},
        {"nothing alike", {{10}, {12}, {14}}, 0},
    };
    for (const Case& c : cases) {
        std::deque<Leg> a = Legs(o, 4), b = Legs(o, 4);
        const Outcome every = Row(a, c.combinations, false);
        const Outcome reused = Row(b, c.combinations, true);
        EXPECT_TRUE(SameBits(reused.attenuations, every.attenuations)) << c.what;
        EXPECT_EQ(every.evaluations - reused.evaluations, c.saved) << c.what;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t k = 0; k < a[i].crossings.size(); ++k)
                EXPECT_EQ(b[i].crossings[k].ztop, a[i].crossings[k].ztop) << c.what << ": tops put back";
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(PlaneReuse, APackageThatChangedOrATraceEvaluatesEveryPlane) {
    ScriptedMessageBox boxes;
    Objects o;
    const Combinations same = {{10, 12}, {10, 12}, {10, 12}};
    {
        // The leg the second elemental shares with the first has its ground raised in between.
        std::deque<Leg> a = Legs(o, 4), b = Legs(o, 4);
        for (std::deque<Leg>* legs : {&a, &b})
            (*legs)[2].crossings.back().zground = 0.5f;
        const Outcome every = Row(a, same, false);
        SetPlaneReuse(true);
        Outcome reused;
        {
            const std::int64_t before = PlaneEvaluationCount();
            HQARAcousticTriangle facade(50, 68, 4, nullptr);
            for (std::size_t i = 0; i < same.size(); ++i) {
                b[i].Wall(10.0f);
                b[i + 1].Wall(10.0f);
                if (i == 0)
                    facade.UseLegs(&b[i], &b[i + 1]);
                else
                    facade.UseFollowingLegs(&b[i], &b[i + 1]);
                // After the left plane of the first elemental was built from it.
                if (i == 1)
                    b[2].crossings.back().zground = 0.0f;
                facade.SelectPerturbableBarriers();
                for (float top : same[i]) {
                    b[i].Wall(top);
                    b[i + 1].Wall(top);
                    facade.SetSelectedPerturbableBarriers();
                    std::vector<float> out(72);
                    facade.CalcAttenuations(out.data());
                    reused.attenuations.insert(reused.attenuations.end(), out.begin(), out.end());
                }
            }
            reused.evaluations = PlaneEvaluationCount() - before;
        }
        // Only the second elemental follows the first; the third's right leg was built changed.
        EXPECT_EQ(every.evaluations - reused.evaluations, 2);
    }
    {
        std::deque<Leg> a = Legs(o, 4), b = Legs(o, 4);
        std::ostringstream quiet, traced;
        const Outcome every = Row(a, same, false, &quiet);
        const Outcome withTrace = Row(b, same, true, &traced);
        EXPECT_EQ(withTrace.evaluations, every.evaluations) << "a trace shows every evaluation";
        EXPECT_EQ(traced.str(), quiet.str());
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// Walls of random heights and places, some perturbable, and a grass zone somewhere: the hull flags and
// the flow resistivities an evaluation leaves on the points are not the next one's.
TEST(PlaneReuse, AnyCutGivesACombinationTheSameBitsWhateverCameBefore) {
    ScriptedMessageBox boxes;
    std::mt19937 draw(7);
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial) {
        Objects o;
        FBarrier walls[4];
        FBarrierPoint points[4];
        FakeLegPackage cut;
        cut.legLength = 100.0f + 300.0f * U(draw);
        cut.sourceObject = &o.roadway;
        cut.sourcePoint = &o.roadPoint;
        cut.Add(&o.roadway, &o.roadPoint, 0.0f, 0, 0);
        const int count = 1 + static_cast<int>(U(draw) * 3.99f);
        for (int i = 0; i < count; ++i) {
            points[i].perturbationIncrement.value = U(draw) < 0.6f ? 2.0f : 0.0f;
            cut.Add(&walls[i], &points[i], 0.1f + 0.8f * U(draw), 0, 3.0f + 15.0f * U(draw));
        }
        if (U(draw) < 0.5f) {
            const float from = -0.2f + 0.6f * U(draw);
            cut.Add(&o.zone, nullptr, from, 0, 0);
            cut.Add(&o.zone, nullptr, from + 0.5f * U(draw), 0, 0);
        }
        std::stable_sort(
            cut.crossings.begin(), cut.crossings.end(),
            [](const FakeLegCrossing& a, const FakeLegCrossing& b) { return a.fromBase < b.fromBase; });
        cut.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f + 20.0f * U(draw));
        std::vector<float> tops;
        for (const FakeLegCrossing& c : cut.crossings)
            tops.push_back(c.ztop);
        const auto raise = [&](float by) {
            for (std::size_t i = 0; i < tops.size(); ++i)
                if (cut.crossings[i].firstPoint && cut.crossings[i].object != &o.roadway)
                    cut.crossings[i].ztop = tops[i] + by;
        };
        HQARAcousticTriangle facade(50, 68, 4, nullptr);
        facade.UseLegs(&cut, &cut);
        facade.SelectPerturbableBarriers();
        std::vector<float> first(72), other(72), again(72);
        for (auto [by, out] : {std::pair{0.0f, &first}, {4.0f, &other}, {0.0f, &again}}) {
            raise(by);
            facade.SetSelectedPerturbableBarriers();
            facade.CalcAttenuations(out->data());
        }
        EXPECT_TRUE(SameBits(first, again))
            << "trial " << trial << ": 1 kHz " << first[13] << " then " << again[13];
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// The warnings a row of elementals raises are raised as often with the reuse as without: every plane is
// built, and a step during which a box came up is run again to show it.
TEST(PlaneReuse, ARowThatWarnsWarnsAsOftenWithTheReuse) {
    Objects o;
    FRoadway other; // crossed without a first point: its roadway cannot be added, with a warning
    const Combinations same = {{10, 12}, {10, 12}, {10, 12}};
    std::size_t warnings[2] = {};
    std::vector<float> levels[2];
    for (bool reuse : {false, true}) {
        ScriptedMessageBox boxes;
        std::deque<Leg> legs = Legs(o, 4);
        for (Leg& leg : legs)
            leg.Add(&other, nullptr, 0.5f, 0, 0);
        for (Leg& leg : legs)
            std::stable_sort(
                leg.crossings.begin(), leg.crossings.end(),
                [](const FakeLegCrossing& a, const FakeLegCrossing& b) { return a.fromBase < b.fromBase; });
        const Outcome out = Row(legs, same, reuse);
        warnings[reuse] = boxes.Count();
        levels[reuse] = out.attenuations;
        for (const auto& box : boxes.boxes)
            EXPECT_NE(box.text.find("Error adding roadway"), std::string::npos) << box.text;
    }
    EXPECT_EQ(warnings[1], warnings[0]);
    EXPECT_EQ(warnings[0], 6u) << "one for each plane built";
    EXPECT_TRUE(SameBits(levels[1], levels[0]));
}

// A wall whose sides absorb differently, crossed by the leg two elementals share with its sides the other
// way round when the leg's package is built again: the second elemental's right plane sees the other side
// and must not take over what the first elemental's left plane gave.
TEST(PlaneReuse, AWallCrossedWithItsSidesSwappedIsEvaluatedAgain) {
    ScriptedMessageBox boxes;
    Objects o;
    o.wallPoint.nrcLeft = 0.05f;
    o.wallPoint.nrcRight = 0.95f;
    const Combinations same = {{10, 12}, {10, 12}};
    auto row = [&](bool reuse) {
        std::deque<Leg> a = Legs(o, 3);
        Leg rebuilt = a[1];
        for (FakeLegCrossing& c : rebuilt.crossings)
            if (c.object == &o.wall)
                c.flags ^= CrossingSidesSwapped;
        SetPlaneReuse(reuse);
        std::vector<float> out;
        HQARAcousticTriangle facade(50, 68, 4, nullptr);
        for (std::size_t i = 0; i < same.size(); ++i) {
            Leg& right = i == 0 ? a[0] : rebuilt;
            Leg& left = a[i + 1];
            right.Wall(10.0f);
            left.Wall(10.0f);
            if (i == 0)
                facade.UseLegs(&right, &left);
            else
                facade.UseFollowingLegs(&right, &left);
            facade.SelectPerturbableBarriers();
            for (float top : same[i]) {
                right.Wall(top);
                left.Wall(top);
                facade.SetSelectedPerturbableBarriers();
                std::vector<float> v(72);
                EXPECT_EQ(facade.CalcAttenuations(v.data()), 0);
                out.insert(out.end(), v.begin(), v.end());
            }
        }
        SetPlaneReuse(true);
        return out;
    };
    const std::vector<float> every = row(false);
    const std::vector<float> reused = row(true);
    EXPECT_TRUE(SameBits(reused, every));
    // The sides matter here: the same rows with the wall the first way round differ.
    std::deque<Leg> plain = Legs(o, 3);
    const Outcome unswapped = Row(plain, same, false);
    EXPECT_FALSE(SameBits(unswapped.attenuations, every));
    EXPECT_TRUE(boxes.boxes.empty());
}
