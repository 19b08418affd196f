#pragma once
// Cuts of vertical-geometry points made in memory for the path-model tests.

#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/SoundPressureLevel.h"

#include <memory>
#include <vector>

// Owns the points of one cut and gives them as the null-terminated list the model reads.
class TestCut {
public:
    HVGSourcePoint* Source(float x, float ground, float tire, float sigma) {
        auto* p =
            new HVGSourcePoint(HVGGroundPoint(HPoint(x, ground), sigma, 1, 0, 0), HPoint(x, ground + tire),
                               HPoint(x, ground + 1.525f), HPoint(x, ground + 3.66f), 0);
        Keep(p);
        return p;
    }
    HVGGroundPoint* Ground(float x, float y, float sigma) {
        auto* p = new HVGGroundPoint(HPoint(x, y), sigma, 2, 0, 0);
        Keep(p);
        return p;
    }
    HVGReceiverPoint* Receiver(float x, float ground, float height, float sigma) {
        auto* p = new HVGReceiverPoint(HVGGroundPoint(HPoint(x, ground), sigma, 2, 0, 0),
                                       HPoint(x, ground + height));
        Keep(p);
        return p;
    }
    HVGBarrierPoint* Barrier(float x, float ground, float height, float sigma) {
        auto* p = new HVGBarrierPoint(
            HVGGroundPoint(HPoint(x, ground), sigma, 1, 0, 0), HPoint(x, ground + height), height, 0.0f, 0, 0,
            HBarrierSurfaceImpedance::FromNRC(0.05f), HBarrierSurfaceImpedance::FromNRC(0.05f), nullptr, 1);
        Keep(p);
        return p;
    }
    HVGReflectiveBarrierPoint* ReflectiveBarrier(float x, float ground, float height, float sigma) {
        auto* p = new HVGReflectiveBarrierPoint(
            HVGGroundPoint(HPoint(x, ground), sigma, 1, 0, 0), HPoint(x, ground + height), height, 0.0f, 0, 0,
            HBarrierSurfaceImpedance::FromNRC(0.05f), HBarrierSurfaceImpedance::FromNRC(0.05f), nullptr, 1);
        Keep(p);
        return p;
    }
    HVGPoint* const* List() {
        list.assign(points.size() + 1, nullptr);
        for (std::size_t i = 0; i < points.size(); ++i)
            list[i] = points[i].get();
        return list.data();
    }

private:
    void Keep(HVGPoint* p) { points.emplace_back(p); }
    std::vector<std::unique_ptr<HVGPoint>> points;
    std::vector<HVGPoint*> list;
};

// The model-wide state for one test: 68 F, 50 %, lawn, and the whole evaluated band range (an earlier
// evaluation of fewer bands leaves its range behind).
struct ModelScope {
    ModelScope() {
        SetUpAcousticModel(nullptr, 293.15f, 50.0f, 300.0f);
        EvaluatedFirstBand = FirstEvaluatedBand;
        EvaluatedLastBand = LastEvaluatedBand;
    }
    ~ModelScope() { ReleaseAcousticModel(); }
};
