// Whole runs store the same bits whether an elemental's right plane takes over what its leg gave the
// elemental before or evaluates every plane itself.

#include "StoredResultsFixture.h"

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "ACOUSTIC/SoundPressureLevel.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FTreeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

class PlaneReuseRuns : public StoredResults {
protected:
    void TearDown() override {
        SetPlaneReuse(true);
        StoredResults::TearDown();
    }
    // A bending roadway in a grass strip that ends before two perturbable walls, one of them a berm
    // behind the other; a tree belt and a rising terrain line behind the walls; receivers among them.
    void VariedSite() {
        Ground(4);
        AddRoad({{-900, -30, 0}, {-300, 0, 0}, {0, 5, 0}, {300, 0, 0}, {900, -40, 0}},
                {{kAutos, 1800, 65}, {kHeavyTrucks, 140, 55}});
        AddBarrier({{-800, 30, 0, 12, 2, 2, 1}, {0, 32, 0, 12, 2, 2, 1}, {800, 30, 0, 12, 2, 2, 1}});
        AddBarrier({{-700, 60, 0, 6, 2, 1, 0}, {700, 60, 0, 6, 2, 1, 0}}, 4.0f);
        FPreferences* p = doc->GetPreferences();
        FGroundZone* strip = p->NewGroundZone();
        strip->groundType = 5;
        strip->flowResistivity = 150;
        FTreeZone* trees = p->NewTreeZone();
        trees->averageHeight.value = 30.0f;
        FElevationLine* rise = p->NewTerrainLine();
        p->Release();
        Place(strip, {{-900, -60, 0}, {900, -60, 0}, {900, 24, 0}, {-900, 24, 0}});
        Place(trees, {{-500, 110, 0}, {500, 110, 0}, {500, 180, 0}, {-500, 180, 0}});
        Place(rise, {{-900, 150, 6}, {900, 150, 6}});
        int n = 0;
        for (float y : {40.0f, 100.0f, 140.0f, 220.0f, -80.0f})
            for (float x : {-600.0f, -250.0f, 0.0f, 250.0f, 600.0f})
                AddReceiverAt("V" + std::to_string(n++), x, y, 5.0f);
        Save();
    }
    // A roadway of 200 segments, straight at either end and climbing across between, walls and a berm of
    // drawn places and heights (some perturbable), a building row, a grass zone, a tree belt, a terrain
    // line and three receivers, all drawn from the seed.
    void DrawnSite(unsigned seed) {
        std::mt19937 draw(seed);
        std::uniform_real_distribution<float> U(0.0f, 1.0f);
        Ground(int16(draw() % 8));
        std::vector<std::array<float, 3>> road;
        const float bend = 2.0f * std::floor(20.0f * U(draw)), rise = std::floor(6.0f * U(draw));
        const int from = 40 + int(draw() % 60), to = from + 20 + int(draw() % 60);
        for (int k = 0; k <= 200; ++k) {
            const float x = -1000.0f + 10.0f * float(k);
            const float part = k < from ? 0.0f : k > to ? 1.0f : float(k - from) / float(to - from);
            road.push_back({x, -bend * part, rise * part});
        }
        AddRoad(road, {{kAutos, 1500, 65}, {kHeavyTrucks, 120, 55}});
        for (int w = 0; w < 3; ++w) {
            const float y = 25.0f + 30.0f * float(w) + 10.0f * U(draw);
            const float x0 = -900.0f + 600.0f * U(draw), x1 = x0 + 300.0f + 900.0f * U(draw);
            const bool perturbable = U(draw) < 0.6f;
            const float h = 6.0f + 10.0f * U(draw);
            std::vector<BarrierVertex> wall = {
                {x0, y, rise, h}, {(x0 + x1) / 2.0f, y + 8.0f * U(draw), rise, h}, {x1, y, rise, h}};
            if (perturbable)
                wall[0].step = wall[1].step = 2.0f, wall[0].up = wall[1].up = 1, wall[1].down = 1;
            AddBarrier(wall, w == 2 ? 3.0f + 5.0f * U(draw) : 0.0f);
        }
        FPreferences* p = doc->GetPreferences();
        FGroundZone* grass = p->NewGroundZone();
        grass->groundType = 5;
        grass->flowResistivity = 150;
        FTreeZone* trees = p->NewTreeZone();
        trees->averageHeight.value = 20.0f + 20.0f * U(draw);
        FBuilding* row = p->NewBuilding();
        row->averageHeight.value = 20.0f + 10.0f * U(draw);
        row->buildingPercentage = int16(20 + draw() % 60);
        FElevationLine* terrain = p->NewTerrainLine();
        p->Release();
        const float g = -60.0f + 120.0f * U(draw);
        Place(grass, {{-1000, g, 0}, {1000, g, 0}, {1000, g + 150, 0}, {-1000, g + 150, 0}});
        const float t = 130.0f + 40.0f * U(draw);
        Place(trees, {{-400, t, 0}, {400, t, 0}, {400, t + 60, 0}, {-400, t + 60, 0}});
        Place(row, {{-700, 110.0f + 20.0f * U(draw), 0}, {700, 110.0f + 20.0f * U(draw), 0}});
        Place(terrain, {{-1000, 230, 4.0f * U(draw)}, {1000, 230, 4.0f * U(draw)}});
        for (int r = 0; r < 3; ++r)
            AddReceiverAt("D" + std::to_string(r), -600.0f + 1200.0f * U(draw), 60.0f + 220.0f * U(draw),
                          5.0f * U(draw));
        Save();
    }
    void ExpectTheSameBitsWithFewerPlanes() {
        std::int64_t every = 0, fewer = 0;
        const std::string evaluated = CalculateWith(false, 1, &every);
        const std::string reused = CalculateWith(true, 1, &fewer);
        EXPECT_EQ(reused, evaluated) << Differences(reused, evaluated);
        EXPECT_EQ(reused.find(":none"), std::string::npos);
        EXPECT_EQ(reused.find(":1 "), std::string::npos) << "no receiver invalidated";
        EXPECT_LT(fewer, every * 9 / 10) << fewer << " of " << every;
        RecordProperty("planes_evaluated", std::to_string(fewer) + " of " + std::to_string(every));
        EXPECT_EQ(CalculateWith(true, 8), evaluated) << "8 threads";
    }
    // Every stored field, and the planes evaluated, with reuse as asked.
    std::string CalculateWith(bool reuse, int threads, std::int64_t* evaluated = nullptr) {
        SetPlaneReuse(reuse);
        const std::int64_t before = PlaneEvaluationCount();
        std::string stored = Calculate(threads);
        if (evaluated)
            *evaluated = PlaneEvaluationCount() - before;
        return stored;
    }
};

} // namespace

TEST_F(PlaneReuseRuns, ABusySiteStoresTheSameBitsWithFewerPlanesEvaluated) {
    BusySite();
    ExpectTheSameBitsWithFewerPlanes();
}

TEST_F(PlaneReuseRuns, AStripTreesTerrainAndABermStoreTheSameBitsWithFewerPlanesEvaluated) {
    VariedSite();
    ExpectTheSameBitsWithFewerPlanes();
}

class DrawnSites : public PlaneReuseRuns, public ::testing::WithParamInterface<unsigned> {};

// Every plane a right plane takes over, and every link kept, is also made afresh and compared: none differs,
// and the results are those of evaluating everything.
TEST_P(DrawnSites, TakeOverOnlyWhatIsMadeAfreshAlike) {
    const unsigned seed = GetParam();
    DrawnSite(seed);
    const std::string evaluated = CalculateWith(false, 1);
    SetPlaneReuseCheck(true);
    SetLinkReuseCheck(true);
    TakePlaneReuseCounts();
    TakeLinkReuseCounts();
    const std::string checked = CalculateWith(true, 1);
    const PlaneReuseCounts planes = TakePlaneReuseCounts();
    const LinkReuseCounts links = TakeLinkReuseCounts();
    SetPlaneReuseCheck(false);
    SetLinkReuseCheck(false);
    EXPECT_EQ(checked, evaluated) << Differences(checked, evaluated);
    EXPECT_EQ(checked.find(":1 "), std::string::npos) << "no receiver invalidated";
    EXPECT_GT(planes.taken, 0);
    EXPECT_GE(planes.checked, planes.taken);
    EXPECT_EQ(planes.mismatches, 0);
    EXPECT_EQ(links.mismatches, 0);
    RecordProperty("planes_taken", std::to_string(planes.taken));
}

INSTANTIATE_TEST_SUITE_P(TwoHundredSegments, DrawnSites, ::testing::Values(1u, 3u, 4u));
