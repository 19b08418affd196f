// Seeded random sites with every kind of object, and receivers where the geometry meets itself: on zone
// edges, at wall ends, at roadway end points and exactly on terrain lines. Every receiver is calculated,
// alike on one thread and on eight.

#include "StoredResultsFixture.h"

#include "ACOUSTIC/HVerticalGeometry.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FTreeZone.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using XYZ = std::array<float, 3>;

class RandomSites : public StoredResults, public ::testing::WithParamInterface<unsigned> {
protected:
    // A site from the seed: 3 to 20 roadways, walls (some perturbable, some reflecting), berms, building
    // rows, terrain lines, ground and tree zones, and receivers both scattered and placed where objects
    // meet.
    void MakeSite(unsigned seed, bool overlappingZones = false) {
        std::mt19937 random(seed);
        const auto uniform = [&](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(random);
        };
        const auto between = [&](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        // Coordinates on a 10 ft grid, so that points of different objects can coincide.
        const auto grid = [&](float lo, float hi) { return 10.0f * std::round(uniform(lo, hi) / 10.0f); };
        std::vector<XYZ> special;

        Ground(static_cast<int16>(between(0, 7)));
        const int roadways = between(3, 20);
        for (int i = 0; i < roadways; ++i) {
            const float y = grid(-400, 400), x0 = grid(-900, -100), x1 = grid(100, 900);
            std::vector<XYZ> points{{x0, y, 0}};
            if (between(0, 1))
                points.push_back({grid(x0 + 10, x1 - 10), y + grid(-60, 60), 0});
            points.push_back({x1, y + grid(-60, 60), 0});
            AddRoadThrough(points, between(200, 2000), between(0, 200));
            special.push_back(points.front());
            special.push_back(points.back());
        }
        for (int i = between(0, 3); i > 0; --i) {
            const float y = grid(-400, 400), x0 = grid(-800, 0), x1 = x0 + grid(100, 800);
            const float height = grid(6, 20);
            const bool perturbable = between(0, 1);
            BarrierVertex a{x0, y, 0, height}, b{x1, y + grid(-40, 40), 0, height};
            if (perturbable) {
                a.step = 2.0f;
                a.up = a.down = 1;
            }
            AddBarrier({a, b});
            if (between(0, 3) == 0)
                SetReflections(1);
            special.push_back({a.x, a.y, 0});
            special.push_back({b.x, b.y, 0});
        }
        // Berms in a band of their own beyond the rest, each side, so that their slopes hold nothing else.
        for (float side : {1.0f, -1.0f}) {
            if (between(0, 1))
                continue;
            const float y = side * grid(500, 520), x0 = grid(-800, 0);
            const float x1 = x0 + grid(100, 600);
            AddBarrier({{x0, y, 0, grid(6, 16)}, {x1, y, 0, grid(6, 16)}}, grid(10, 30));
            special.push_back({x0, y + (y > 0 ? 80.0f : -80.0f), 0});
            special.push_back({(x0 + x1) / 2, y + (y > 0 ? 100.0f : -100.0f), 0});
        }
        FPreferences* p = doc->GetPreferences();
        for (int i = between(0, 2); i > 0; --i) {
            FBuilding* row = p->NewBuilding();
            row->averageHeight.value = grid(15, 40);
            row->buildingPercentage = static_cast<int16>(between(10, 90));
            const float y = grid(-400, 400), x0 = grid(-800, 0);
            Place(row, {{x0, y, 0}, {x0 + grid(100, 600), y + grid(-30, 30), 0}});
        }
        for (int i = between(0, 3); i > 0; --i) {
            FElevationLine* line = p->NewTerrainLine();
            const float y = grid(-400, 400), x0 = grid(-900, -100), x1 = grid(100, 900), z = grid(0, 20);
            Place(line, {{x0, y, z}, {x1, y, z}});
            special.push_back({(x0 + x1) / 2, y, z});
            special.push_back({x0, y, z});
        }
        // Ground zones side by side, and tree zones side by side: zones of a kind do not overlap, unless
        // asked to, when ground zones overlap and lie one in another.
        for (int i = 0; i < (overlappingZones ? 5 : 3); ++i) {
            if (!overlappingZones && between(0, 1))
                continue;
            FGroundZone* zone = p->NewGroundZone();
            if (overlappingZones)
                zone->SetName(("G" + std::to_string(i)).c_str());
            zone->groundType = static_cast<int16>(between(0, 7));
            zone->flowResistivity =
                std::array<int32, 8>{20000, 20000, 5000, 500, 300, 150, 40, 10}[zone->groundType];
            const float spacing = overlappingZones ? 150.0f : 600.0f;
            const float x0 = -900.0f + spacing * float(i) + grid(0, 100), x1 = x0 + grid(60, 450);
            const float y0 = grid(-400, 200), y1 = y0 + grid(60, 400);
            Place(zone, {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
            special.push_back({x0, (y0 + y1) / 2, 0});
            special.push_back({(x0 + x1) / 2, y1, 0});
            special.push_back({x1, y0, 0});
        }
        for (int i = 0; i < 3; ++i) {
            if (between(0, 2))
                continue;
            FTreeZone* trees = p->NewTreeZone();
            trees->averageHeight.value = grid(20, 50);
            const float x0 = -900.0f + 600.0f * float(i) + grid(0, 100), x1 = x0 + grid(60, 450);
            const float y0 = grid(-400, 200), y1 = y0 + grid(60, 400);
            Place(trees, {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
            special.push_back({x1, (y0 + y1) / 2, 0});
        }
        p->Release();
        int n = 0;
        for (const XYZ& at : special)
            AddReceiverAt("S" + std::to_string(n++), at[0], at[1], at[2]);
        for (int i = 0; i < 10; ++i)
            AddReceiverAt("S" + std::to_string(n++), grid(-900, 900), grid(-450, 450), 0.0f);
        Save();
    }
    void AddRoadThrough(const std::vector<XYZ>& points, int32 autos, int32 trucks) {
        switch (points.size()) {
        case 2:
            AddRoad({points[0], points[1]}, {{kAutos, autos, 60.0f}, {kHeavyTrucks, trucks, 55.0f}});
            break;
        default:
            AddRoad({points[0], points[1], points[2]},
                    {{kAutos, autos, 60.0f}, {kHeavyTrucks, trucks, 55.0f}});
            break;
        }
    }
    // The last barrier's first segment reflects.
    void SetReflections(int16 reflections) {
        PtAllSet<FBarrier> walls(db);
        FBarrier* wall = nullptr;
        ASSERT_EQ(walls.Get(wall, walls.Count() - 1, PtFromStart), PtOK);
        FPoint* first = nullptr;
        ASSERT_EQ(wall->GetFirstPoint(first), PtOK);
        static_cast<FBarrierPoint*>(first)->reflections = reflections;
        ASSERT_EQ(first->Store(3), PtOK);
        wall->ReleasePoint(first);
        walls.PutBack(wall);
    }
};

// Every receiver valid with no message, every cut evaluated, and the same bits on eight threads.
TEST_P(RandomSites, EveryCutOfTheSiteIsEvaluated) {
    MakeSite(GetParam());
    TakeCutRejections();
    const std::string one = Calculate(1);
    const std::array<std::int64_t, 8> rejected = TakeCutRejections();
    for (std::size_t cause = 0; cause < rejected.size(); ++cause)
        EXPECT_EQ(rejected[cause], 0) << "cuts rejected for cause " << cause;
    for (const FRecordedMessageBox& box : boxes.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;
    std::istringstream lines(one);
    int receivers = 0;
    for (std::string line; std::getline(lines, line); ++receivers)
        EXPECT_EQ(line.substr(line.find(':') + 1, 2), "0 ") << line.substr(0, 60);
    EXPECT_GT(receivers, 10);
    EXPECT_EQ(Calculate(8), one);
}

// Seeds whose sites hold each kind of meeting the cuts once failed on, at a small cost each.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomSites, ::testing::Values(103u, 140u, 228u));

// Ground zones that overlap and lie one in another (which the input check refuses): a cut through them
// whose zones cannot be told apart is not evaluated, and its receiver is invalid with the reason said;
// every other receiver is valid.
class OverlappingZoneSites : public RandomSites {};

TEST_P(OverlappingZoneSites, EveryCutIsEvaluatedOrItsReceiverIsInvalidWithTheReason) {
    MakeSite(GetParam(), true);
    TakeCutRejections();
    std::set<int> rejectedAt;
    SetAttenuationProbe([&](int receiver) {
        std::int64_t n = 0;
        for (std::int64_t c : TakeCutRejections())
            n += c;
        if (n > 0)
            rejectedAt.insert(receiver);
    });
    const std::string stored = Calculate(1);
    SetAttenuationProbe(nullptr);
    std::string said;
    for (const FRecordedMessageBox& box : boxes.boxes)
        said += box.text + "\n";
    std::istringstream lines(stored);
    int index = 0, invalid = 0;
    for (std::string line; std::getline(lines, line); ++index) {
        const std::string name = line.substr(0, line.find(':'));
        const bool valid = line.substr(line.find(':') + 1, 2) == "0 ";
        if (rejectedAt.count(index)) {
            ++invalid;
            EXPECT_FALSE(valid) << name << " has a cut that was not evaluated";
            if (invalid <= 10) {
                EXPECT_NE(said.find(" " + name + ": its cut crosses ground zones that overlap"),
                          std::string::npos)
                    << name << " in\n"
                    << said;
            }
        } else {
            EXPECT_TRUE(valid) << name;
        }
    }
    EXPECT_GT(index, 10);
    if (invalid > 0) {
        EXPECT_NE(said.find("A cut could not be evaluated:\n " + std::to_string(invalid) + " receiver"),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(boxes.Count(), invalid > 0 ? 1u : 0u) << said;
    // On threads the receivers are told in the same order, with the same reasons.
    boxes.ClearRecord();
    const std::string onThreads = Calculate(4);
    EXPECT_EQ(onThreads, stored) << Differences(onThreads, stored);
    std::string saidOnThreads;
    for (const FRecordedMessageBox& box : boxes.boxes)
        if (box.text.find("Discard and recalculate?") == std::string::npos)
            saidOnThreads += box.text + "\n";
    EXPECT_EQ(saidOnThreads, said);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OverlappingZoneSites, ::testing::Values(1u, 3u, 4u, 5u));

} // namespace
