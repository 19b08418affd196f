// Whole runs store the same bits whether an elemental's right plane takes over what its leg gave the
// elemental before or evaluates every plane itself.

#include "StoredResultsFixture.h"

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FTreeZone.h"

#include <gtest/gtest.h>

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
