#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "ACOUSTIC/ModelParameters.h"
#include "ACOUSTIC/SoundPressureLevel.h"
#include "ACOUSTIC/ValueReuse.h"
#include "CutObjects.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The cuts' objects: a building row of 60 %, a soft ground zone and a 30 ft tree zone.
struct Objects : CutObjects {
    Objects() {
        row.buildingPercentage = 60;
        zone.flowResistivity = 150;
        wood.averageHeight.value = 30.0f;
    }
};

using Cut = SourceCut;

struct CutCase {
    const char* name;
    int16 groundType;
    // Whether the cut has inner points whose links an image keeps.
    bool keeps;
    void (*make)(Objects&, Cut&);
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// Each cut ends at a receiver; all of them are evaluated for the three source heights.
const CutCase Cuts[] = {
    // Source and receiver alone: every link leaves the source.
    {"flat pavement", 0, false, [](Objects& o, Cut& c) { c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f); }},
    // The pavement's edge is a point of the lawn's ground line.
    {"flat lawn", 4, true, [](Objects& o, Cut& c) { c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f); }},
    {"wall", 4, true,
     [](Objects& o, Cut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.5f, 0, 12.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
    // A low wall below the line of sight is the near point: the upper bands are a second pass.
    {"low wall below the line of sight", 4, true,
     [](Objects& o, Cut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.5f, 0, 6.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 8.0f);
     }},
    {"two walls", 4, true,
     [](Objects& o, Cut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.3f, 0, 10.0f);
         c.Add(&o.secondWall, &o.secondWallPoint, 0.7f, 0, 14.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
    {"terrain", 4, true,
     [](Objects& o, Cut& c) {
         c.Add(&o.terrain, nullptr, 0.2f, 1.0f, 1.0f);
         c.Add(&o.terrain, nullptr, 0.35f, 3.0f, 3.0f);
         c.Add(&o.terrain, nullptr, 0.65f, 2.0f, 2.0f);
         c.Add(&o.terrain, nullptr, 0.8f, 4.0f, 4.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 4.0f, 9.0f);
     }},
    {"terrain and a building row", 4, true,
     [](Objects& o, Cut& c) {
         c.Add(&o.terrain, nullptr, 0.3f, 0, 0);
         c.Add(&o.row, nullptr, 0.5f, 1.0f, 30.0f);
         c.Add(&o.terrain, nullptr, 0.7f, 2.0f, 2.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 2.0f, 7.0f);
     }},
    {"soft ground zone behind a wall over pavement", 0, true,
     [](Objects& o, Cut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.2f, 0, 8.0f);
         c.Add(&o.zone, nullptr, 0.3f, 0, 0);
         c.Add(&o.zone, nullptr, 0.6f, 0, 0);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
    {"tree zone behind a wall", 4, true,
     [](Objects& o, Cut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.25f, 0, 10.0f);
         c.Add(&o.wood, nullptr, 0.4f, 0, 0);
         c.Add(&o.wood, nullptr, 0.8f, 0, 0);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
    // The reflecting wall across the leg makes the image geometries of its face.
    {"reflecting wall", 4, true,
     [](Objects& o, Cut& c) {
         c.reflectingObject = &o.reflector;
         c.reflectingPoint = &o.reflectorPoint;
         c.Add(&o.reflector, &o.reflectorPoint, 0.6f, 0, 15.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
};

// The facade's 3 x 24 values for the cut on both legs, from cold: no evaluation is taken over from an
// earlier one, so that every evaluation makes its links.
std::vector<float> Evaluate(HQARAcousticTriangle& facade, Cut& cut) {
    ForgetReusedValues();
    facade.UseLegs(&cut, &cut, 0.0f, 0, 0);
    facade.SelectPerturbableBarriers();
    facade.SetSelectedPerturbableBarriers();
    std::vector<float> out(3 * BandCount, -1.0f);
    EXPECT_EQ(facade.CalcAttenuations(out.data()), 0);
    return out;
}

class LinkReuse : public ::testing::TestWithParam<CutCase> {
protected:
    void SetUp() override { TakeLinkReuseCounts(); }
    void TearDown() override {
        SetLinkReuse(true);
        SetLinkReuseCheck(false);
        SetLinkReuseCounting(false);
        TakeLinkReuseCounts();
        InitializeModelParameters();
    }
};

// Under the check every kept row is made again and compared byte for byte with what was kept.
TEST_P(LinkReuse, EveryKeptLinkIsTheLinkMadeAfresh) {
    Objects o;
    Cut cut(o);
    GetParam().make(o, cut);
    HQARAcousticTriangle facade(50, 68, GetParam().groundType, nullptr);
    SetLinkReuseCheck(true);
    Evaluate(facade, cut);
    const LinkReuseCounts counts = TakeLinkReuseCounts();
    EXPECT_EQ(counts.reused > 0, GetParam().keeps);
    EXPECT_GT(counts.made, 0);
    EXPECT_EQ(counts.mismatches, 0);
}

// The stored results do not depend on the reuse: the same bits with it and without, and the links kept are
// exactly the links that would otherwise have been made.
TEST_P(LinkReuse, ResultsAreTheSameBitsWithAndWithout) {
    Objects o;
    Cut cut(o);
    GetParam().make(o, cut);
    HQARAcousticTriangle facade(50, 68, GetParam().groundType, nullptr);
    SetLinkReuseCounting(true);
    const std::vector<float> with = Evaluate(facade, cut);
    const LinkReuseCounts on = TakeLinkReuseCounts();
    SetLinkReuse(false);
    const std::vector<float> without = Evaluate(facade, cut);
    const LinkReuseCounts off = TakeLinkReuseCounts();
    EXPECT_EQ(std::memcmp(with.data(), without.data(), with.size() * sizeof(float)), 0);
    EXPECT_EQ(off.reused, 0);
    EXPECT_EQ(off.made, on.made + on.reused);
    EXPECT_EQ(off.madeRows, on.madeRows + on.reusedRows);
    for (float v : with)
        EXPECT_GT(v, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cuts, LinkReuse, ::testing::ValuesIn(Cuts),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// Some cut of the table is evaluated in both band ranges, so both passes are covered above.
TEST(LinkReuseCuts, OneCutHasANearPointAndAnUpperPass) {
    Objects o;
    Cut cut(o);
    Cuts[3].make(o, cut);
    ASSERT_STREQ(Cuts[3].name, "low wall below the line of sight");
    HQARAcousticTriangle facade(50, 68, Cuts[3].groundType, nullptr);
    Evaluate(facade, cut);
    EXPECT_NE(facade.RightPlane().NearPoint(), nullptr);
    EXPECT_LE(facade.RightPlane().SplitBand(), 20);
    InitializeModelParameters();
}

} // namespace
