#pragma once
// The one door from the calculation to the acoustic propagation model: it holds either the propagation
// model or a small test model with a crude barrier-height attenuation, and forwards to the one it holds.

#include "ACOUSTIC/HLegCrossing.h"
#include "ACOUSTIC/HLegPackage.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <ostream>
#include <vector>

class FBarrierPoint;
class FIntersect;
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

// A crossing record as the propagation model reads it; the record is held while the model may read it.
class FLegCrossingAdapter : public HLegCrossing {
public:
    explicit FLegCrossingAdapter(FIntersect* record);
    ~FLegCrossingAdapter() override;
    FLegCrossingAdapter(const FLegCrossingAdapter&) = delete;
    FLegCrossingAdapter& operator=(const FLegCrossingAdapter&) = delete;

    float FromBase() const override;
    float Zground() const override;
    float Ztop() const override;
    void SetZtop(float value) override;
    float Angle() const override;
    int16 Flags() const override;
    FObject* CrossedObject() const override;
    FPoint* CrossedFirstPoint() const override;

    FIntersect* record;
};

// A leg package as the propagation model reads it: its crossings are taken from the set once, in order.
class FLegPackageAdapter : public HLegPackage {
public:
    explicit FLegPackageAdapter(FIntersectPackage* package);
    ~FLegPackageAdapter() override;
    FLegPackageAdapter(const FLegPackageAdapter&) = delete;
    FLegPackageAdapter& operator=(const FLegPackageAdapter&) = delete;

    float LegLength() const override;
    int16 First(HLegCrossing*& crossing) override;
    int16 Next(HLegCrossing*& crossing) override;
    int16 PutBack(HLegCrossing&) override { return 0; }
    bool IsSourceSegment(const HLegCrossing& crossing) const override;
    bool IsReflectingSegment(const HLegCrossing& crossing) const override;

    FIntersectPackage* package;
    // 0, or the code of a failed walk over the package's set (reported).
    int16 status = 0;

private:
    std::vector<std::unique_ptr<FLegCrossingAdapter>> crossings;
    std::size_t next = 0;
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

private:
    // The packages the model's geometry was built from; its barrier points read their crossings later.
    std::unique_ptr<FLegPackageAdapter> rightLeg;
    std::unique_ptr<FLegPackageAdapter> leftLeg;
    FBarrierPoint* selected[3] = {nullptr, nullptr, nullptr};
    void ClearSelected();
};

const char* GetAcousticsVersion();

inline constexpr const char* kInterfaceFile = "..\\CALCSND\\INTERFAC";
