#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "ACOUSTIC/ModelParameters.h"
#include "ACOUSTIC/SoundPressureLevel.h"
#include "ACOUSTIC/ValueReuse.h"
#include "VariedCuts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Objects = VariedCutObjects;
using Cut = SourceCut;
using CutCase = VariedCut;
constexpr const VariedCut* Cuts = VariedCuts;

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

INSTANTIATE_TEST_SUITE_P(Cuts, LinkReuse, ::testing::ValuesIn(VariedCuts), VariedCutName);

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
