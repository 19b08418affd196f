#pragma once
// The single entry of the acoustic propagation model: the two planes of an elemental's legs, their
// averaged energy transmissions per source height and band, the model-wide state of one calculation
// and the dominant pair of perturbable barriers.

#include "ACOUSTIC/HAcousticPlane.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <vector>

class FPoint;
class FPreferences;
class HLegPackage;

// What CalcAttenuations gives for an elemental one of whose cuts cannot be evaluated, besides 9 and 10
// (the right or the left cut's berms): its ground zones' crossings do not pair, or another step of the
// profile failed.
inline constexpr int16 CutZonesUnpaired = 11;
inline constexpr int16 CutProfileInvalid = 12;

// Whether an elemental's right plane takes over what a recent left plane built from the same values gave
// (on unless switched off; the switch is there to compare the two).
void SetPlaneReuse(bool on);
// Plane evaluations (one plane, all three source heights) run in this process so far.
std::int64_t PlaneEvaluationCount();
// With the check on, every step a right plane takes over is also run by that plane itself, and what it
// gives (a status, the three rows of attenuations) is compared byte for byte with what was taken over.
// The results are those taken over either way.
struct PlaneReuseCounts {
    std::int64_t taken = 0;
    std::int64_t checked = 0;
    std::int64_t mismatches = 0;
};
void SetPlaneReuseCheck(bool on);
// The counts over all threads since the last call, which zeroes them (taken are counted with the check
// off too).
PlaneReuseCounts TakePlaneReuseCounts();

class HSimpleAcoustic3DDesignTriangle {
public:
    HSimpleAcoustic3DDesignTriangle();
    HSimpleAcoustic3DDesignTriangle(const HSimpleAcoustic3DDesignTriangle&) = delete;
    HSimpleAcoustic3DDesignTriangle& operator=(const HSimpleAcoustic3DDesignTriangle&) = delete;
    ~HSimpleAcoustic3DDesignTriangle();

    void BuildGeometries(HLegPackage* right, HLegPackage* left);
    // The same, where right may be the package the last build gave as left (see UseFollowingLegs).
    void BuildFollowingGeometries(HLegPackage* right, HLegPackage* left);
    void ReleaseGeometries();
    void Evaluate();
    void SelectPerturbablePair();
    void DropUnselectedPerturbablePoints();
    HVGPoint* SelectedPairPoint(bool right, int16 which) const;
    void RestorePlanes();
    // 0 both planes can be evaluated, 9 the right plane's cut is in error, 10 the left one's.
    int16 PlaneStatus();

    HSimpleAcousticDesignPlane& RightPlane() { return *rightPlane; }
    HSimpleAcousticDesignPlane& LeftPlane() { return *leftPlane; }
    const float (*Result() const)[BandCount] { return result; }

protected:
    std::unique_ptr<HSimpleAcousticDesignPlane> rightPlane;
    std::unique_ptr<HSimpleAcousticDesignPlane> leftPlane;
    float result[3][BandCount] = {};

private:
    // A right plane takes over the left plane's results only step by step, while it is asked for exactly
    // the steps the left plane ran, in their order and on the same crossing values, so that nothing rests
    // on one evaluation leaving nothing behind for the next; at the first step that differs it runs the
    // skipped ones itself.
    enum class StepKind : std::uint8_t { Restore, Status, Evaluate };
    struct Step {
        StepKind kind;
        // Top and angle of every crossing when it ran (the only crossing values a restore or an
        // evaluation reads).
        std::vector<float> crossings;
        uint16 status = 0;
        float rows[3][BandCount] = {};
        // A warning came up: the step must run again to show it.
        bool warned = false;
    };
    struct History {
        // Empty while nothing is recorded.
        std::vector<unsigned char> built;
        // Empty until the first step.
        std::vector<unsigned char> selected;
        std::vector<Step> steps;
        // Steps are still added; a later selection changes the plane and ends the history.
        bool open = true;
    };

    bool Recording() const;
    void StartHistories(HLegPackage* right, HLegPackage* left, bool follows);
    void EndHistories();
    void BeforeSelection();
    // The right plane's step: true (and step set) when the followed history answers it.
    bool Follows(StepKind kind, const Step*& step);
    // Runs a taken-over step on the right plane as well and compares what it gives (the check).
    void CheckTaken(const Step& step);
    void CatchUp();
    Step* Record(StepKind kind);
    void RestoreRight();
    void RestoreLeft();
    uint16 RightStatus();
    uint16 LeftStatus();

    HLegPackage* rightPackage = nullptr;
    HLegPackage* leftPackage = nullptr;
    // The histories of the last left planes not yet followed, newest first.
    static constexpr std::size_t HistoriesKept = 6;
    std::deque<History> kept;
    History previous;
    History current;
    bool following = false;
    std::size_t position = 0;
    // Steps of the followed history the right plane has run itself (the check runs them as it goes).
    std::size_t ran = 0;
    int16 selections = 0;
};

class HQARAcousticTriangle : public HSimpleAcoustic3DDesignTriangle {
public:
    HQARAcousticTriangle(const FPreferences& preferences, std::ostream* trace);
    // The three values the preferences give: relative humidity (percent), temperature (whole degrees
    // Fahrenheit) and the default ground type 0..7.
    HQARAcousticTriangle(int16 humidity, int16 temperatureF, int16 groundType, std::ostream* trace);
    ~HQARAcousticTriangle();

    void UseLegs(HLegPackage* right, HLegPackage* left, float unused1 = 0.0f, int16 unused2 = 0,
                 int16 unused3 = 0);
    // The next elemental: right may be the package the last call gave as left, or one built again for the
    // same leg. What the last left plane gave is taken over only where right's values, read before the
    // builds, are the ones that plane was built from.
    void UseFollowingLegs(HLegPackage* right, HLegPackage* left);
    // 72 floats: source height h (tire, engine, stack) times 24 plus band b.
    int16 CalcAttenuations(float* out);
    // Null-terminated: the barrier points that begin the crossed segments of the selected pair.
    FPoint* const* SelectPerturbableBarriers();
    int16 SetSelectedPerturbableBarriers();
    int16 SetAllPerturbableBarriers();
    int16 CheckStatus();

private:
    void Construct(int16 humidity, int16 temperatureF, int16 groundType, std::ostream* trace);
    int16 RestoreNamed(const char* name);
    void TraceRows(const float (*values)[BandCount]) const;

    FPoint* perturbableBarriers[3] = {nullptr, nullptr, nullptr};
    HVGPoint* leftPairPoints[3] = {nullptr, nullptr, nullptr};
    HVGPoint* rightPairPoints[3] = {nullptr, nullptr, nullptr};
    HLegPackage* rightLeg = nullptr;
    HLegPackage* leftLeg = nullptr;
    HFastSurfaceImpedance groundImpedance{0.0f};
};
