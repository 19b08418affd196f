#pragma once
// The calculators of the three contour types over the receiver calculation's chain: a receiver placed at
// each grid node, its energy list, the legs and elementals of every segment, the emission manager and the
// acoustic model, evaluated under fixed barrier designs.

#include "CALCSND/contour/ContourCalculator.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <vector>

class FPreferences;
class PtBase;
class PtObject;
class FVEPDocument;
class IProgressGauge;
class ContourEvaluation;

// The chain is built once per contour command and serves every node.
template <class Base> class ChainedCalculator : public Base {
public:
    ChainedCalculator(FVEPDocument& doc, float gridHeight, FBarrierDesign* design, HWND owner,
                      FPreferences* preferences);
    // Over a calculation thread's copy of the run.
    ChainedCalculator(PtBase* db, float gridHeight, FBarrierDesign* design, FPreferences* preferences,
                      bool treeZones, bool groundZones);
    ~ChainedCalculator() override;
    ChainedCalculator(const ChainedCalculator&) = delete;
    ChainedCalculator& operator=(const ChainedCalculator&) = delete;

    float EvaluatePoint(double x, double y, double z) override;
    float SourceEnergy(FBarrierDesign* design) override;
    float BandEnergy(int16 band) const override;
    // Where the gauge details of an evaluation go; none by default.
    void SetGauge(IProgressGauge* gauge);

protected:
    template <class Derived> std::unique_ptr<ContourCalculator> CopyAs(PtBase* db) const;

private:
    std::unique_ptr<ContourEvaluation> chain;
    std::vector<PtObject*> held; // a copy's preferences and designs
};

extern template class ChainedCalculator<ContourCalculator>;
extern template class ChainedCalculator<DoubleCalculator>;

class SoundLevelCalculator : public ChainedCalculator<ContourCalculator> {
public:
    using ChainedCalculator::ChainedCalculator;
    int16 GetContourType() const override { return 0; }
    std::unique_ptr<ContourCalculator> CopyFor(PtBase* db) const override;
};

// The level without barriers minus the level with the design's.
class NoiseReductionCalculator : public ChainedCalculator<DoubleCalculator> {
public:
    NoiseReductionCalculator(FVEPDocument& doc, float gridHeight, FBarrierDesign* design, HWND owner,
                             FPreferences* preferences);
    using ChainedCalculator::ChainedCalculator;
    int16 GetContourType() const override { return 1; }
    std::unique_ptr<ContourCalculator> CopyFor(PtBase* db) const override;
};

// The primary design's level minus the second design's (set after construction).
class LevelDiffCalculator : public ChainedCalculator<DoubleCalculator> {
public:
    using ChainedCalculator::ChainedCalculator;
    int16 GetContourType() const override { return 2; }
    std::unique_ptr<ContourCalculator> CopyFor(PtBase* db) const override;
};

// Called inside the guarded region right after each attenuation evaluation of a contour node; lets tests
// raise a floating-point fault where the model would. None by default.
void SetContourAttenuationProbe(void (*probe)());
