#pragma once
// Whole runs calculated with a chosen thread count, and every stored field of their results as text, floats
// as exact hex, for comparing runs to the last bit.

#include "CALCSND/CALCSND.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FGroundZone.h"
#include "RunFixture.h"
#include "StoredResultsText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

// Sets QAR_CALC_THREADS for its lifetime.
class ScopedThreads {
public:
    explicit ScopedThreads(int count) { setenv("QAR_CALC_THREADS", std::to_string(count).c_str(), 1); }
    ~ScopedThreads() { unsetenv("QAR_CALC_THREADS"); }
};

// Every receiver stored in partial is stored as in whole.
inline void ExpectStoredReceiversWhole(const std::string& partial, const std::string& whole) {
    std::istringstream stored(partial), expected(whole);
    for (std::string line, want; std::getline(stored, line) && std::getline(expected, want);) {
        if (line.find(":none") == std::string::npos) {
            EXPECT_EQ(line, want);
        }
    }
}

// Receivers whose stored lines differ, by name.
inline std::string Differences(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string out;
    for (std::string l, m; std::getline(x, l) && std::getline(y, m);)
        if (l != m)
            out += l.substr(0, l.find(':')) + ' ';
    return out;
}

class StoredResults : public RunFixture {
protected:
    void TearDown() override { SetAttenuationProbe(nullptr); }

    void Ground(int16 type) {
        FPreferences* p = doc->GetPreferences();
        p->groundTypeDefault = type;
        p->Store(3);
        p->Release();
    }
    void Wall(float step, int16 up, int16 down) {
        if (FBarrier* wall = AddWall(step, up, down))
            wall->Release();
    }
    void Save() {
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    // A roadway with a perturbable wall and receivers spread behind it on both sides of its middle.
    void WalledRun(int receivers) {
        AddStraightRoad(1000, 100);
        Wall(2.0f, 2, 1);
        for (int i = 0; i < receivers; ++i)
            AddReceiverAt("R" + std::to_string(i), float(-600 + 97 * (i % 13)), float(40 + 35 * (i / 13)),
                          float(i % 3) * 2.5f);
    }
    // Three roadways, a perturbable wall before them and a plain one behind, a ground zone, a building
    // row, and 100 receivers on both sides, some behind the walls, some beside the buildings, some where
    // two roadway segments lie alike about them.
    void BusySite() {
        Ground(4);
        AddRoad({{-700, 0, 0}, {0, 0, 0}, {700, 0, 0}},
                {{kAutos, 1500, 65}, {kMediumTrucks, 80, 60}, {kHeavyTrucks, 120, 60}});
        AddRoad({{700, -48, 0}, {-700, -48, 0}}, {{kAutos, 1400, 65}, {kHeavyTrucks, 150, 60}});
        AddRoad({{-700, -150, 0}, {-450, -90, 0}, {-200, -62, 0}},
                {{kAutos, 400, 45}, {kMediumTrucks, 20, 40}});
        AddBarrier({{-700, 40, 0, 14}, {-150, 40, 0, 14, 2, 1, 0}, {150, 40, 0, 14}, {700, 40, 0, 14}});
        AddBarrier({{-100, -95, 0, 10}, {800, -95, 0, 10}});
        FPreferences* p = doc->GetPreferences();
        FGroundZone* grass = p->NewGroundZone();
        grass->groundType = 5;
        grass->flowResistivity = 150;
        FBuilding* row = p->NewBuilding();
        row->averageHeight.value = 25.0f;
        row->buildingPercentage = 40;
        p->Release();
        Place(grass, {{-700, 60, 0}, {700, 60, 0}, {700, 400, 0}, {-700, 400, 0}});
        Place(row, {{-600, 200, 0}, {600, 200, 0}});
        const float rows[] = {55, 90, 150, 240, 350, -80, -130, -220, -350, -500};
        int n = 0;
        for (float y : rows)
            for (int i = 0; i < 10; ++i, ++n)
                AddReceiverAt("R" + std::to_string(n), -400.0f + 100.0f * float(i), y, 5.0f);
        Save();
    }
    // Every stored field after a calculation on the given number of threads.
    std::string Calculate(int threads) {
        ScopedThreads count(threads);
        if (State() == 2)
            boxes.Answer(IDYES); // replace the results of the run before
        CalculateSoundLevels(nullptr, *doc);
        EXPECT_EQ(State(), 2);
        return Stored();
    }
    int16 State() {
        FPreferences* p = doc->GetPreferences();
        const int16 s = p->resultsState;
        p->Release();
        return s;
    }

    // Every receiver in stored order with every stored field of its results, floats as exact hex.
    std::string Stored() { return StoredResultsText(db); }
    std::size_t StoredCount() {
        std::size_t n = 0;
        std::istringstream in(Stored());
        for (std::string line; std::getline(in, line);)
            n += line.find(":none") == std::string::npos;
        return n;
    }
};
