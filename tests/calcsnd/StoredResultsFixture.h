#pragma once
// Whole runs calculated with a chosen thread count, and every stored field of their results as text, floats
// as exact hex, for comparing runs to the last bit.

#include "CALCSND/CALCSND.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "RunFixture.h"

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

inline std::string Hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

inline std::uint64_t Fnv(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : text)
        h = (h ^ ch) * 1099511628211ull;
    return h;
}

// Every receiver stored in partial is stored as in whole.
inline void ExpectStoredReceiversWhole(const std::string& partial, const std::string& whole) {
    std::istringstream stored(partial), expected(whole);
    for (std::string line, want; std::getline(stored, line) && std::getline(expected, want);) {
        if (line.find(":none") == std::string::npos) {
            EXPECT_EQ(line, want);
        }
    }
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
    int16 State() {
        FPreferences* p = doc->GetPreferences();
        const int16 s = p->resultsState;
        p->Release();
        return s;
    }

    // Every receiver in stored order with every stored field of its results, floats as exact hex.
    std::string Stored() {
        std::ostringstream out;
        PtAllSet<FReceiver> all(db);
        FReceiver* r = nullptr;
        for (int16 code = all.Get(r, 0, PtFromStart); code == PtOK; code = all.Get(r, 1, PtFromCurrent)) {
            PtString name;
            r->GetName(&name);
            out << name.c_str() << ':';
            FReceiverResults* results = nullptr;
            if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
                out << results->invalid << ' ' << Hex(results->noBarrierEnergy) << ' '
                    << Hex(results->withBarrierEnergy) << ' ' << Hex(results->unperturbedEnergy);
                for (float e : results->vehicleEnergy)
                    out << ' ' << Hex(e);
                FPerturbVectorResult* record = nullptr;
                for (int16 c = results->perturbResults.Get(record, 0, PtFromStart); c == PtOK;
                     c = results->perturbResults.Get(record, 1, PtFromCurrent)) {
                    out << " [" << record->ClassInfo()->id << ' ' << record->barrier.TargetId() << ' '
                        << record->barrierPoint.TargetId();
                    if (FBarrierPointOnDemand* second = record->GetSecondBarrierPoint())
                        out << ' ' << second->TargetId();
                    for (float l : record->levels)
                        out << ' ' << Hex(l);
                    out << ']';
                    results->perturbResults.PutBack(record);
                }
                r->results.UnloadTarget();
            } else {
                out << "none";
            }
            out << '\n';
            all.PutBack(r);
        }
        return out.str();
    }
    std::size_t StoredCount() {
        std::size_t n = 0;
        std::istringstream in(Stored());
        for (std::string line; std::getline(in, line);)
            n += line.find(":none") == std::string::npos;
        return n;
    }
};
