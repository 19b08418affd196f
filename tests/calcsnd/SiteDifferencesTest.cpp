// Whole runs that differ in one object: a second roadway beside the first, a ground zone over hard and soft
// default ground, receivers on a zone's edge. Each object moves the levels only as far as the physics of
// its surface allows.

#include "StoredResultsFixture.h"

#include "NOBJECT/FGroundZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Receivers at x = 0, y = 100 to 700 ft every 50 ft, named by their y.
constexpr int kFirstY = 100, kLastY = 700, kStepY = 50;

std::string Name(int y) {
    return "Y" + std::to_string(y);
}

class SiteDifferences : public StoredResults {
protected:
    void Receivers() {
        for (int y = kFirstY; y <= kLastY; y += kStepY)
            AddReceiverAt(Name(y), 0.0f, float(y), 0.0f);
    }
    // A roadway along y (ft) with autos only; eastbound runs from x = -2000 to 2000 ft.
    void Road(float y, int32 autos, float mph, bool eastbound) {
        const float from = eastbound ? -2000.0f : 2000.0f;
        AddRoad({{from, y, 0}, {-from, y, 0}}, {{kAutos, autos, mph}});
    }
    // Deletes every roadway with its points.
    void RemoveRoads() {
        FRoadwayAllSet roads(db);
        std::vector<FRoadway*> all;
        FRoadway* road = nullptr;
        for (int16 c = roads.Get(road, 0, PtFromStart); c == PtOK; c = roads.Get(road, 1, PtFromCurrent))
            all.push_back(road);
        for (FRoadway* r : all) {
            std::vector<FPoint*> points;
            FPoint* p = nullptr;
            for (int16 c = r->GetFirstPoint(p); c == PtOK; c = r->GetNextPoint(p))
                points.push_back(p);
            ASSERT_EQ(r->Delete(), PtOK);
            for (FPoint* point : points) {
                ASSERT_EQ(point->Delete(), PtOK);
                r->ReleasePoint(point);
            }
            roads.PutBack(r);
        }
    }
    // A ground zone across the site from y0 to y1 ft.
    void Zone(int16 type, int32 flowResistivity, float y0, float y1) {
        FPreferences* p = doc->GetPreferences();
        FGroundZone* zone = p->NewGroundZone();
        zone->groundType = type;
        zone->flowResistivity = flowResistivity;
        p->Release();
        Place(zone, {{-3000, y0, 0}, {3000, y0, 0}, {3000, y1, 0}, {-3000, y1, 0}});
    }
    // Calculates the run and gives every receiver's level with the barriers (dB), by name; an invalid
    // receiver fails.
    std::map<std::string, double> Levels() {
        Save();
        if (State() == 2)
            boxes.Answer(IDYES);
        EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
        std::map<std::string, double> out;
        for (int y = kFirstY; y <= kLastY; y += kStepY) {
            FReceiver* r = doc->FindReceiverByName(Name(y).c_str());
            if (!r) {
                ADD_FAILURE() << Name(y) << " not found";
                continue;
            }
            FReceiverResults* results = nullptr;
            if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
                EXPECT_EQ(results->invalid, 0) << Name(y);
                out[Name(y)] = 10.0 * std::log10(results->withBarrierEnergy);
                r->results.UnloadTarget();
            } else {
                ADD_FAILURE() << Name(y) << " has no results";
            }
            r->Release();
        }
        return out;
    }
};

// A divided highway on lawn: roadway A along y = -30 ft, roadway B along y = +30 ft the other way.
TEST_F(SiteDifferences, ASecondRoadwayAddsOnlyItsOwnSound) {
    Ground(4);
    Road(-30.0f, 1800, 65.0f, true);
    Receivers();
    const std::map<std::string, double> alone = Levels();
    // B carries next to nothing: its pavement strip is all that it adds.
    Road(30.0f, 1, 30.0f, false);
    const std::map<std::string, double> beside = Levels();
    for (int y = 300; y <= kLastY; y += kStepY)
        EXPECT_NEAR(beside.at(Name(y)), alone.at(Name(y)), 0.5) << Name(y);
}

TEST_F(SiteDifferences, TwoRoadwaysGiveTheEnergySumOfEachAlone) {
    Ground(4);
    Receivers();
    Road(30.0f, 1800, 65.0f, false);
    const std::map<std::string, double> b = Levels();
    RemoveRoads();
    Road(-30.0f, 1800, 65.0f, true);
    const std::map<std::string, double> a = Levels();
    Road(30.0f, 1800, 65.0f, false);
    const std::map<std::string, double> both = Levels();
    for (int y = kFirstY; y <= kLastY; y += kStepY) {
        const double sum =
            10.0 * std::log10(std::pow(10.0, a.at(Name(y)) / 10) + std::pow(10.0, b.at(Name(y)) / 10));
        EXPECT_NEAR(both.at(Name(y)), sum, 0.5) << Name(y);
    }
}

struct ZoneCase {
    const char* name;
    int16 ground;
    float to;                 // the zone's far edge, ft from the roadway
    float hardSoil500 = 0.0f; // the zone's effect at Y500 on hard soil (dB), as recorded
};

class ZoneDifferences : public SiteDifferences, public ::testing::WithParamInterface<ZoneCase> {};

// A powder-snow zone from 100 ft to the far edge: on hard default ground it lowers the levels beyond its
// start as on soft; a receiver on its far edge stands with its neighbours.
TEST_P(ZoneDifferences, AZoneLowersTheLevelsOnEveryGroundAndItsEdgeWithIt) {
    const ZoneCase& c = GetParam();
    Ground(c.ground);
    Road(0.0f, 1800, 65.0f, true);
    Receivers();
    const std::map<std::string, double> open = Levels();
    Zone(7, 10, 100.0f, c.to);
    const std::map<std::string, double> zoned = Levels();
    EXPECT_NEAR(zoned.at("Y100"), open.at("Y100"), 0.01) << "the zone lies beyond";
    EXPECT_LE(zoned.at("Y500") - open.at("Y500"), -3.0);
    if (c.hardSoil500 != 0.0f) {
        EXPECT_NEAR(zoned.at("Y500") - open.at("Y500"), c.hardSoil500, 0.01);
    }
    EXPECT_NEAR(zoned.at("Y300"), (zoned.at("Y250") + zoned.at("Y350")) / 2.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(PowderSnow, ZoneDifferences,
                         ::testing::Values(ZoneCase{"Pavement300", 0, 300}, ZoneCase{"Pavement1000", 0, 1000},
                                           ZoneCase{"Water300", 1, 300}, ZoneCase{"Water1000", 1, 1000},
                                           ZoneCase{"HardSoil300", 2, 300, -4.80f},
                                           ZoneCase{"HardSoil1000", 2, 1000, -12.84f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
