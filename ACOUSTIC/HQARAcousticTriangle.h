#pragma once
// The single entry of the acoustic propagation model: the two planes of an elemental's legs, their
// averaged energy transmissions per source height and band, the model-wide state of one calculation
// and the dominant pair of perturbable barriers.

#include "ACOUSTIC/HAcousticPlane.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <ostream>

class FPoint;
class FPreferences;
class HLegPackage;

class HSimpleAcoustic3DDesignTriangle {
public:
    HSimpleAcoustic3DDesignTriangle();
    HSimpleAcoustic3DDesignTriangle(const HSimpleAcoustic3DDesignTriangle&) = delete;
    HSimpleAcoustic3DDesignTriangle& operator=(const HSimpleAcoustic3DDesignTriangle&) = delete;
    ~HSimpleAcoustic3DDesignTriangle();

    void BuildGeometries(HLegPackage* right, HLegPackage* left);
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
