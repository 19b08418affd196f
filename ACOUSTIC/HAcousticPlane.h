#pragma once
// An acoustic plane evaluates one leg: the hull points of its cut for each source height, the near point
// below the line of sight, the pruning of barrier points that play no part, and the path model in two
// band ranges. The design plane adds the dominant pair of perturbable barrier points.

#include "ACOUSTIC/HVerticalGeometry.h"
#include "ACOUSTIC/ModelParameters.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <vector>

class HLegPackage;
class HVGPoint;

inline constexpr uint16 PlaneNotEvaluated = 0x8000;
inline constexpr uint16 PlaneGeometryError = 0xD020;
// A cut whose profile failed its validation: its ground zones' crossings do not pair (zones that cross or
// lie one in another), or another step.
inline constexpr uint16 PlaneZonesUnpaired = 0xD021;
inline constexpr uint16 PlaneProfileInvalid = 0xD022;
// The value of every band of a plane or facade that cannot be evaluated.
inline constexpr float AttenuationFailure = 1.0e-10f;

struct HPointPair {
    HVGPoint* first = nullptr;
    HVGPoint* second = nullptr;
};

class HAcousticPlane {
public:
    HAcousticPlane();
    HAcousticPlane(const HAcousticPlane&) = delete;
    HAcousticPlane& operator=(const HAcousticPlane&) = delete;
    ~HAcousticPlane();

    // A null package clears the geometry.
    int16 Build(HLegPackage* package);
    void Restore();
    void Release();
    uint16 Status();
    uint16 GetStatus() const { return status; }
    const float (*Attenuation() const)[BandCount] { return status == 0 ? attenuation : nullptr; }
    const float (*RawAttenuation() const)[BandCount] { return attenuation; }
    void Fill(float value);
    HVerticalGeometry& Geometry() { return *vg; }
    // The database's code when the last leg could not be read, else 0.
    int16 BuildResult() const { return buildResult; }

protected:
    std::unique_ptr<HVerticalGeometry> vg;
    float attenuation[3][BandCount];
    uint16 status = PlaneNotEvaluated;
    int16 buildResult = 0;
};

class HSimpleAcousticPlane : public HAcousticPlane {
public:
    virtual ~HSimpleAcousticPlane() = default;
    int16 PrepareHeight(int16 h);
    int16 CalculateAttenuations(int16 h);

    const std::vector<HVGPoint*>& HppPoints() const { return hppPoints; }
    const std::vector<HPointPair>& HppPairs() const { return hppPairs; }
    int16 HppCount() const { return hppCount; }
    int16 SelectedPair() const { return selectedPair; }

protected:
    virtual void PrunePathPoints();
    virtual void SearchNearPoint(int16 h);
    virtual void ResetNearPoint() {}
    virtual int16 SplitBand() const { return 23; }
    virtual HVGPoint* NearPoint() const { return nullptr; }
    void HullSearch(int16 h);
    void ChoosePair();
    bool InSelectedPair(const HVGPoint* p) const;
    void ClearUnselectedHullFlags();

    std::vector<HVGPoint*> hppPoints;
    // The working list's points, for one pass at a time (no pass calls another while it holds them).
    std::vector<HVGPoint*> scratch;
    std::vector<HPointPair> hppPairs{HPointPair()};
    int16 hppCount = 0;
    int16 selectedPair = -1;
};

class HSimpleNHPPAcousPlane : public HSimpleAcousticPlane {
public:
    HVGPoint* NearPoint() const override { return nhpp; }
    int16 SplitBand() const override { return splitBand; }
    float SplitFrequencyValue() const { return splitFrequency; }
    // The split band and frequency a path-length difference of delta gives.
    static void SplitFromDelta(float delta, int16& band, float& frequency);

protected:
    void PrunePathPoints() override;
    void SearchNearPoint(int16 h) override;
    void ResetNearPoint() override;
    // The point between list indices i and j with the smallest path-length difference, or null.
    HVGPoint* Candidate(const std::vector<HVGPoint*>& list, int i, int j, int16 h, float& delta) const;

    // The edge where the source's roadway surface ends in the list searched last, or null.
    const HVGPoint* sourceSurfaceEnd = nullptr;

    HVGPoint* nhpp = nullptr;
    int16 splitBand = 23;
    float splitFrequency = 10000.0f;
};

class HSimpleAcousticDesignPlane : public HSimpleNHPPAcousPlane {
public:
    void SelectPerturbablePair();
    void CollectPerturbablePoints();
    void BuildPerturbablePairs();
    void DropUnselectedPerturbablePoints();
    int16 GetSelectedPerturbablePair() const { return selectedPerturbablePair; }
    void SetSelectedPerturbablePair(int16 index) { selectedPerturbablePair = index; }
    // Null when there is no pair list, the index is outside it, or the entry is null.
    HVGPoint* SelectedPerturbablePoint(int16 which) const;
    int16 PerturbableCount() const { return perturbableCount; }
    const std::vector<HVGPoint*>& PerturbablePoints() const { return perturbablePoints; }
    const std::vector<HPointPair>& PerturbablePairs() const { return perturbablePairs; }

private:
    std::vector<HVGPoint*> perturbablePoints{nullptr};
    std::vector<HPointPair> perturbablePairs;
    int16 perturbableCount = 0;
    int16 selectedPerturbablePair = 0;
};
