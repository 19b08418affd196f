#pragma once
// The one door from the calculation to the acoustic propagation model: it holds either the propagation
// model or a small test model with a crude barrier-height attenuation, and forwards to the one it holds.

#include "platform/base/WinTypes.h"

#include <ostream>

class FBarrierPoint;
class FIntersectPackage;
class FPreferences;
class HQARAcousticTriangle;

// 3 source heights (tire, engine, stack) by 24 one-third-octave bands.
inline constexpr int kAttenuationCount = 72;

class VEPDummyTriangle {
public:
    explicit VEPDummyTriangle(std::ostream* debug);
    ~VEPDummyTriangle();
    VEPDummyTriangle(const VEPDummyTriangle&) = delete;
    VEPDummyTriangle& operator=(const VEPDummyTriangle&) = delete;

    int16 UseLegs(FIntersectPackage* first, FIntersectPackage* second);
    int16 CalcAttenuations(float* out);
    FBarrierPoint** SelectPerturbableBarriers();
    int16 SetSelectedPerturbableBarriers();
    int16 SetAllPerturbableBarriers();
    int16 CheckStatus() { return 0; }

    std::ostream* debug;
    FBarrierPoint* selected[2] = {nullptr, nullptr};
    FIntersectPackage* first = nullptr;
    FIntersectPackage* second = nullptr;

private:
    void Trace(const char* line);
    void ClearSelected();
};

class VEPAcousticTriangle {
public:
    // useDummy nonzero: the test model; otherwise the propagation model from the preferences.
    VEPAcousticTriangle(FPreferences* preferences, std::ostream* debug, int16 useDummy);
    ~VEPAcousticTriangle();
    VEPAcousticTriangle(const VEPAcousticTriangle&) = delete;
    VEPAcousticTriangle& operator=(const VEPAcousticTriangle&) = delete;

    // The three further values are handed along for the model; neither model reads them.
    int16 UseLegs(FIntersectPackage* first, FIntersectPackage* second, float viewingAngle = 0.0f,
                  int16 stackSourcesPresent = 0, int16 firstCall = 0);
    int16 CalcAttenuations(float* out);
    FBarrierPoint** SelectPerturbableBarriers();
    int16 SetSelectedPerturbableBarriers();
    int16 SetAllPerturbableBarriers();
    int16 CheckStatus();

    HQARAcousticTriangle* model = nullptr;
    VEPDummyTriangle* dummy = nullptr;
};

const char* GetAcousticsVersion();

inline constexpr const char* kInterfaceFile = "..\\CALCSND\\INTERFAC";
