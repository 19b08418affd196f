#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HFastFresnelLookupTable.h"
#include "CutObjects.h"
#include "NOBJECT/FPreferences.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

using Objects = CutObjects;
using Cut = SourceCut;

std::vector<float> Evaluate(HQARAcousticTriangle& facade, HLegPackage* right, HLegPackage* left,
                            int16* status = nullptr) {
    facade.UseLegs(right, left, 0.0f, 0, 0);
    facade.SelectPerturbableBarriers();
    facade.SetSelectedPerturbableBarriers();
    std::vector<float> out(72, -1.0f);
    const int16 rc = facade.CalcAttenuations(out.data());
    if (status)
        *status = rc;
    return out;
}

double Db(float v) {
    return 10.0 * std::log10(v);
}

// A facade sets the model-wide parameters from its preferences; each test leaves the start-up values.
class HQARAcousticTriangleTest : public ::testing::Test {
protected:
    void TearDown() override { InitializeModelParameters(); }
};

TEST_F(HQARAcousticTriangleTest, ConstructionSetsAndTheDestructorReleasesTheModelState) {
    std::ostringstream trace;
    {
        HQARAcousticTriangle facade(50, 68, 0, &trace);
        EXPECT_FLOAT_EQ(ModelTemperature, 293.15f);
        EXPECT_EQ(ModelHumidity, 50.0f);
        EXPECT_EQ(ModelFlowResistivity, 20000.0f);
        ASSERT_NE(ModelWaveNumbers, nullptr);
        ASSERT_NE(ModelFresnelTable, nullptr);
        EXPECT_EQ(ModelAirAbsorption[6], AirAbsorption(293.15f, 50.0f, 1.0f, 50.0f));
    }
    EXPECT_EQ(trace.str(), " T = 68  H = 50\nHQARAcousticTriangle constructed\n");
    EXPECT_EQ(ModelWaveNumbers, nullptr);
    EXPECT_EQ(ModelFresnelTable, nullptr);
    EXPECT_EQ(FresnelTableData, nullptr);
    FPreferences preferences;
    preferences.temperature.value = 32;
    preferences.groundTypeDefault = 7;
    HQARAcousticTriangle facade(preferences, nullptr);
    EXPECT_FLOAT_EQ(ModelTemperature, 273.15f);
    EXPECT_EQ(ModelFlowResistivity, 10.0f);
}

TEST_F(HQARAcousticTriangleTest, FlatCutOverPavement) {
    Objects o;
    HQARAcousticTriangle facade(50, 68, 0, nullptr);
    Cut right(o), left(o);
    right.Receiver(o);
    left.Receiver(o);
    int16 status = -1;
    const std::vector<float> first = Evaluate(facade, &right, &left, &status);
    EXPECT_EQ(status, 0);
    // The tire source 0.1 m above pavement, the receiver 1.5 m up, 61 m away: direct and reflected waves
    // add nearly in phase in the lowest bands (up to +6 dB, the energy ratio 4).
    for (int b = 0; b <= 9; ++b) {
        EXPECT_GT(Db(first[b]), 4.5) << b;
        EXPECT_LE(first[b], 4.0f) << b;
    }
    // Three source heights are evaluated; the higher sources see their interference dip lower down.
    EXPECT_NE(first[13], first[24 + 13]);
    // Every evaluation starts from the restored planes: the same legs give the same numbers.
    EXPECT_EQ(Evaluate(facade, &right, &left), first);
    facade.SetAllPerturbableBarriers();
    std::vector<float> again(72);
    EXPECT_EQ(facade.CalcAttenuations(again.data()), 0);
    EXPECT_EQ(again, first) << "SetAll and SetSelected do the same";
    EXPECT_EQ(facade.SelectPerturbableBarriers()[0], nullptr) << "no perturbable barrier crossed";
}

TEST_F(HQARAcousticTriangleTest, ThinBarrierLowersTheKilohertzBandMoreAsItGrowsTaller) {
    Objects o;
    // Over pavement, so that the wall's shielding is not mixed with the loss of a soft ground effect.
    HQARAcousticTriangle facade(50, 68, 0, nullptr);
    Cut flat(o);
    flat.Receiver(o);
    const float open = Evaluate(facade, &flat, &flat)[13];
    float previous = open;
    // Ground reflections on both sides of the wall make a single band ripple by a few dB from one height
    // to the next (at 1 kHz 6 ft gives -9.8 dB, 10 ft -6.4 dB); over wider steps the trend holds.
    for (float height : {4.0f, 14.0f, 25.0f}) {
        Cut shielded(o);
        shielded.Add(&o.wall, &o.wallPoint, 0.5f, 0, height);
        shielded.Receiver(o);
        const float value = Evaluate(facade, &shielded, &shielded)[13];
        EXPECT_LT(value, previous) << height;
        previous = value;
    }
    EXPECT_LT(Db(previous) - Db(open), -10.0) << "a 25 ft wall midway takes over 10 dB off at 1 kHz";
}

TEST_F(HQARAcousticTriangleTest, PerturbableBarriersAreSelectedAndTheirHeightsSet) {
    Objects o;
    HQARAcousticTriangle facade(50, 68, 0, nullptr);
    FBarrier walls[3];
    FBarrierPoint points[3];
    Cut right(o), left(o);
    const float heights[3] = {10.0f, 16.0f, 14.0f};
    for (int i = 0; i < 3; ++i) {
        points[i].perturbationIncrement.value = 2.0f;
        right.Add(&walls[i], &points[i], 0.25f * (i + 1), 0, heights[i]);
        left.Add(&walls[i], &points[i], 0.25f * (i + 1), 0, heights[i]);
    }
    right.Receiver(o);
    left.Receiver(o);
    facade.UseLegs(&right, &left);
    FPoint* const* selected = facade.SelectPerturbableBarriers();
    ASSERT_NE(selected[0], nullptr);
    ASSERT_NE(selected[1], nullptr);
    EXPECT_EQ(selected[2], nullptr);
    EXPECT_NE(selected[0], selected[1]);
    int kept = 0;
    for (const HVGPoint* p : facade.RightPlane().Geometry().GroundPoints().GetMasterList())
        kept += p->Kind() == BarrierPointKind;
    EXPECT_EQ(kept, 2) << "the unselected perturbable barrier is dropped for good";

    // The calculation perturbs a selected barrier by writing its crossing's top; each evaluation takes
    // the heights now held there.
    std::vector<float> base(72), raised(72), back(72);
    facade.SetSelectedPerturbableBarriers();
    ASSERT_EQ(facade.CalcAttenuations(base.data()), 0);
    for (auto* cut : {&right, &left})
        for (FakeLegCrossing& c : cut->crossings)
            if (c.firstPoint == selected[0] || c.firstPoint == selected[1])
                c.ztop += 8.0f;
    facade.SetSelectedPerturbableBarriers();
    ASSERT_EQ(facade.CalcAttenuations(raised.data()), 0);
    EXPECT_NE(raised, base);
    for (auto* cut : {&right, &left})
        for (FakeLegCrossing& c : cut->crossings)
            if (c.firstPoint == selected[0] || c.firstPoint == selected[1])
                c.ztop -= 8.0f;
    facade.SetAllPerturbableBarriers();
    ASSERT_EQ(facade.CalcAttenuations(back.data()), 0);
    EXPECT_EQ(back, base) << "combinations do not influence one another";
}

TEST_F(HQARAcousticTriangleTest, TraceOnlyWhenAStreamIsGiven) {
    Objects o;
    Cut cut(o);
    cut.Receiver(o);
    std::ostringstream trace;
    {
        HQARAcousticTriangle facade(50, 68, 0, &trace);
        Evaluate(facade, &cut, &cut);
    }
    const std::string text = trace.str();
    for (const char* line :
         {"UseLegs()\n", "UseLegs() End\n", "Calling vg->Build(list)\n", "SelectPerturbableBarriers()\n",
          "SetSelectedPerturbableBarriers()\n", "SetSelectedPerturbableBarriers() End\n", "CheckStatus()\n",
          "CalcAttenuations() Results\n", ">>>>Right Leg\n", ">>>>Left Leg\n", "Total \n",
          "CalcAttenuations() Results End\n", " After creation of receiverlvl \n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(AcousticTrace, nullptr) << "released with the facade";
    HQARAcousticTriangle silent(50, 68, 0, nullptr);
    Evaluate(silent, &cut, &cut);
    EXPECT_EQ(AcousticTrace, nullptr);
}

TEST_F(HQARAcousticTriangleTest, SoftGroundDip) {
    Objects o;
    Cut flat(o);
    flat.Receiver(o);
    std::vector<float> hard, soft;
    {
        HQARAcousticTriangle facade(50, 68, 0, nullptr);
        hard = Evaluate(facade, &flat, &flat);
    }
    {
        HQARAcousticTriangle facade(50, 68, 4, nullptr);
        soft = Evaluate(facade, &flat, &flat);
    }
    // Over lawn the tire source (0.1 m) and a 1.5 m receiver 61 m away see the classic ground dip: the
    // reflected wave turns against the direct one from about 500 Hz up, here 9 to 13 dB below free
    // field over bands 11 to 20, while pavement keeps bands 11 to 16 above +3 dB.
    for (int b = 11; b <= 20; ++b)
        EXPECT_LT(Db(soft[b]), -8.0) << b;
    for (int b = 11; b <= 16; ++b)
        EXPECT_GT(Db(hard[b]), 3.0) << b;
    EXPECT_GT(Db(soft[6]), 3.0) << "the lowest band is still reinforced";
    // The engine height (1.5 m) has its dip lower, around 500 to 630 Hz.
    EXPECT_LT(Db(soft[24 + 10]), -8.0);
    EXPECT_GT(Db(soft[24 + 16]), 0.0);
}

TEST_F(HQARAcousticTriangleTest, OverLawnTheTireReflectionIsHardUntilItPassesThePavementEdge) {
    // A 12 ft roadway and a receiver 4.92 ft (1.5 m) up: the tire source's (0.1 m) ground reflection lies
    // at 1/16 of the leg, so it passes the pavement's edge (6 ft out) between legs of 96 and 97 ft. The
    // edge is the near point of the path, the ground line is split there and each piece holds one
    // surface: the reflection turns from hard to lawn at once. The engine and stack reflections lie far
    // out on the lawn either way: one foot moves them by little up to 2 kHz, where their dips begin.
    Objects o;
    HQARAcousticTriangle facade(50, 68, 4, nullptr);
    std::vector<float> at[2];
    for (int i = 0; i < 2; ++i) {
        FakeLegPackage cut;
        cut.legLength = 96.0f + static_cast<float>(i);
        cut.sourceObject = &o.roadway;
        cut.sourcePoint = &o.roadPoint;
        cut.Add(&o.roadway, &o.roadPoint, 0.0f, 0, 0);
        cut.Add(&o.receiver, nullptr, 1.0f, 0, 4.92f);
        at[i] = Evaluate(facade, &cut, &cut);
    }
    EXPECT_GT(Db(at[0][13]), 5.0) << "1 kHz: direct and reflected waves nearly in phase";
    EXPECT_LT(Db(at[1][13]), -4.0) << "1 kHz: the lawn's ground dip";
    for (int h = 1; h <= 2; ++h)
        for (int b = 6; b <= 16; ++b)
            EXPECT_NEAR(Db(at[1][h * 24 + b]), Db(at[0][h * 24 + b]), 0.5) << h << " " << b;
}

// Receivers every 0.05 ft from 95 to 97 ft across the same pavement edge: the chord of a straight path
// comes out of single precision a rounding step longer than the path, which must not read as a broken
// path and send the tire column to the cap (+6.02 dB) in a band where both neighbours stay below it.
TEST_F(HQARAcousticTriangleTest, NoTireBandJumpsToTheCapAcrossThePavementEdge) {
    Objects o;
    HQARAcousticTriangle facade(50, 68, 4, nullptr);
    std::vector<std::vector<float>> sweep;
    for (int k = 0; k <= 40; ++k) {
        FakeLegPackage cut;
        cut.legLength = 95.0f + 0.05f * static_cast<float>(k);
        cut.sourceObject = &o.roadway;
        cut.sourcePoint = &o.roadPoint;
        cut.Add(&o.roadway, &o.roadPoint, 0.0f, 0, 0);
        cut.Add(&o.receiver, nullptr, 1.0f, 0, 4.92f);
        sweep.push_back(Evaluate(facade, &cut, &cut));
    }
    const auto capped = [](float v) { return Db(v) > 6.02 - 0.01; };
    for (std::size_t k = 1; k + 1 < sweep.size(); ++k)
        for (int b = 6; b <= 20; ++b)
            EXPECT_FALSE(capped(sweep[k][b]) && !capped(sweep[k - 1][b]) && !capped(sweep[k + 1][b]))
                << "band " << b << " at " << 95.0 + 0.05 * static_cast<double>(k)
                << " ft: " << Db(sweep[k][b]) << " dB against " << Db(sweep[k - 1][b]) << " and "
                << Db(sweep[k + 1][b]);
}

TEST_F(HQARAcousticTriangleTest, ZeroHeightReflectingBarrier) {
    Objects o;
    HQARAcousticTriangle facade(50, 68, 4, nullptr);
    Cut right(o);
    right.reflectingObject = &o.reflector;
    right.reflectingPoint = &o.reflectorPoint;
    right.Add(&o.reflector, &o.reflectorPoint, 0.5f, 0, 0);
    right.Receiver(o);
    std::vector<float> out = Evaluate(facade, &right, &right);
    for (float v : out)
        EXPECT_EQ(v, 1.0e-15f);
}

TEST_F(HQARAcousticTriangleTest, FailureFillWithTheStatusOfThePlane) {
    ScriptedMessageBox boxes;
    Objects o;
    HQARAcousticTriangle facade(50, 68, 4, nullptr);
    // A berm whose footprint holds a barrier the berm cannot cover puts the cut in its error state.
    o.berm.barrierType = 1;
    o.berm.topWidth.value = 40.0f;
    Cut broken(o);
    broken.Add(&o.berm, &o.bermPoint, 0.5f, 0, 10.0f);
    broken.Add(&o.wall, &o.wallPoint, 0.52f, 0, 6.0f);
    broken.Receiver(o);
    // A leg whose crossings cannot be read counts as a cut in error too.
    Cut unreadable(o);
    unreadable.Receiver(o);
    unreadable.failCode = -2301;
    unreadable.failAt = 1;
    Cut good(o);
    good.Receiver(o);
    for (auto [right, left, code] : {std::tuple{&broken, &good, 9}, std::tuple{&good, &broken, 10},
                                     std::tuple{&broken, &broken, 9}, std::tuple{&good, &unreadable, 10}}) {
        int16 status = 0;
        const std::vector<float> out = Evaluate(facade, right, left, &status);
        EXPECT_EQ(status, code);
        EXPECT_EQ(facade.CheckStatus(), code);
        for (float v : out)
            EXPECT_EQ(v, 1.0e-10f);
    }
}

// A cut that cannot be evaluated says so: the elemental is not taken for one whose cut adds nothing.
TEST_F(HQARAcousticTriangleTest, InvalidCutIsReportedAndAddsNoStaleAttenuation) {
    ScriptedMessageBox boxes;
    Objects o;
    HQARAcousticTriangle facade(50, 68, 4, nullptr);
    Cut good(o);
    good.Receiver(o);
    Evaluate(facade, &good, &good);
    Cut noReceiver(o);
    int16 status = -1;
    std::vector<float> out = Evaluate(facade, &noReceiver, &good, &status);
    EXPECT_EQ(status, CutProfileInvalid) << "the right cut has no receiver";
    EXPECT_EQ(facade.SelectPerturbableBarriers()[0], nullptr);
    for (int i = 0; i < 72; ++i)
        EXPECT_EQ(out[i], AttenuationFailure) << i;
    out = Evaluate(facade, &good, &noReceiver, &status);
    EXPECT_EQ(status, CutProfileInvalid) << "the left cut has none";
    // Two zones that cross: their crossings, A B A B, do not pair.
    Cut crossing(o);
    FGroundZone other;
    o.zone.SetName("A");
    other.SetName("B");
    for (float at : {0.2f, 0.4f, 0.6f, 0.8f})
        crossing.Add(at == 0.2f || at == 0.6f ? &o.zone : &other, nullptr, at, 0, 0);
    crossing.Receiver(o);
    Evaluate(facade, &crossing, &good, &status);
    EXPECT_EQ(status, CutZonesUnpaired);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(HQARAcousticTriangleTest, TerrainAndABuildingRow) {
    Objects o;
    o.row.buildingPercentage = 60;
    HQARAcousticTriangle facade(50, 68, 4, nullptr);
    Cut open(o);
    open.Add(&o.terrain, nullptr, 0.3f, 0, 0);
    open.Add(&o.terrain, nullptr, 0.7f, 2.0f, 2.0f);
    open.Receiver(o, 2.0f);
    Cut built(o);
    built.Add(&o.terrain, nullptr, 0.3f, 0, 0);
    built.Add(&o.row, nullptr, 0.5f, 1.0f, 30.0f);
    built.Add(&o.terrain, nullptr, 0.7f, 2.0f, 2.0f);
    built.Receiver(o, 2.0f);
    int16 status = -1;
    const std::vector<float> without = Evaluate(facade, &open, &open, &status);
    EXPECT_EQ(status, 0);
    const std::vector<float> with = Evaluate(facade, &built, &built, &status);
    EXPECT_EQ(status, 0);
    // A 30 ft row 60 % built across the path: the kilohertz bands drop, never by more than the row's
    // limit (10.33 dB at 1 kHz) below the same cut without it.
    EXPECT_LT(with[13], without[13]);
    EXPECT_GT(Db(with[13]), Db(without[13]) - 10.33 - 0.01);
}

} // namespace
