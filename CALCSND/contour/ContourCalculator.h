#pragma once
// A contour calculator gives the level of one contour type at a grid node: a sound level under one
// barrier design, or the difference of the levels under two. The per-node evaluation of the source
// elements is the concrete calculator's; the sums and levels of the three types are here.

#include "platform/base/WinTypes.h"

#include <memory>

class FBarrierDesign;
class PtBase;

class ContourCalculator {
public:
    virtual ~ContourCalculator() = default;

    // The level at a node of plan position (x, y) and ground elevation z; GridNoValue when it failed.
    virtual float EvaluatePoint(double x, double y, double z) = 0;

    virtual void Reset() { firstSum = 0.0f; }
    // Adds the current source element under the first design; a negative energy marks the node failed.
    virtual void Accumulate();
    // 10 log10 of the first sum, 0 when it is not positive.
    virtual float GetLevel() const;
    // 0 sound level, 1 noise reduction, 2 level difference.
    virtual int16 GetContourType() const = 0;

    // The same calculator over another copy of the run, for a calculation thread: its designs are the
    // copy's objects of the same identities. nullptr when it has no copy; its nodes stay on one thread.
    virtual std::unique_ptr<ContourCalculator> CopyFor(PtBase*) const { return nullptr; }

    // Energy of the current source element at the receiver under a design (or none); negative when the
    // element's evaluation failed.
    virtual float SourceEnergy(FBarrierDesign*) { return -1.0f; }
    // The current source element's energy in one band under the first design.
    virtual float BandEnergy(int16) const { return 0.0f; }

    FBarrierDesign* firstDesign = nullptr;
    float firstSum = 0.0f;
    float entryEnergy = 0.0f;
    int16 errorFlag = 0;
    int16 exceptionCount = 0;
    // Nodes whose evaluation could not read what it needed of the run.
    int32 failedNodes = 0;

protected:
    // SourceEnergy with a negative answer setting the error flag.
    float CheckedEnergy(FBarrierDesign* design);
};

// Two designs: the level is the first design's minus the second's.
class DoubleCalculator : public ContourCalculator {
public:
    void Reset() override;
    void Accumulate() override;
    float GetLevel() const override;

    FBarrierDesign* secondDesign = nullptr;
    float secondSum = 0.0f;
};

// The 1000 Hz band, whose energy decides how far the energy list is walked.
inline constexpr int16 kContourEntryBand = 13;
