#pragma once
// Surface impedance from flow resistivity and the spherical-wave reflection coefficient, with the two
// model-wide tables (impedance by class and band, boundary loss on a polar grid of w^2).

#include "ACOUSTIC/Complex.h"
#include "ACOUSTIC/ModelParameters.h"

#include <ostream>

inline constexpr double AirImpedance = 407.1;
inline constexpr int FlowResistivityClassCount = 21;
inline constexpr int BoundaryLossPhaseSteps = 20;
inline constexpr int BoundaryLossMagnitudeSteps = 100;

// cgs rayls.
extern const float FlowResistivityClasses[FlowResistivityClassCount];

struct HBoundaryLossEntry {
    float magnitude;
    float phase;
};

// This thread's tables: null until BuildImpedanceTables. The tables are shared by every thread and
// never change.
extern constinit thread_local const Complex (*VFastImpedance)[BandCount];
extern constinit thread_local const HBoundaryLossEntry (*BoundaryLossTable)[BoundaryLossMagnitudeSteps];

// Delany-Bazley impedance in mks rayls at frequency f for flow resistivity sigma in mks rayls.
Complex DelanyBazley(float f, float sigma);
// Impedance for a flow resistivity in cgs rayls: the table entry at a band centre and a class value,
// otherwise computed.
Complex ImpedanceLookup(float f, float sigmaCgs);
// Grid point q of the boundary-loss magnitudes and p of the phases.
double BoundaryLossMagnitude(int q);
double BoundaryLossPhase(int p);

class HSurfaceImpedance {
public:
    HSurfaceImpedance() = default;
    explicit HSurfaceImpedance(float flowResistivityCgs)
        : flowResistivity(flowResistivityCgs * 1000.0f), flowResistivityCopy(flowResistivityCgs * 1000.0f) {}
    HSurfaceImpedance(const HSurfaceImpedance& other)
        : flowResistivity(other.flowResistivity), flowResistivityCopy(other.flowResistivity) {}
    HSurfaceImpedance& operator=(const HSurfaceImpedance& other) = default;
    virtual ~HSurfaceImpedance() = default;

    virtual Complex BoundaryLoss(const Complex& z);
    virtual void Prepare(float psi, float f);
    virtual Complex ReflectionCoefficient(float psi, float f, float R);

    // Plane-wave coefficient and numerical distance w^2 from the last Prepare.
    Complex PlaneWaveCoefficient() const;
    Complex NumericalDistance(float f, float R) const;

    void Print(std::ostream& os) const;

    float flowResistivity = 0.0f;
    float flowResistivityCopy = 0.0f;
    Complex admittance;
    Complex impedance;
    float sinGrazing = 0.0f;
    // Abs(impedance), from the last Prepare.
    double impedanceMagnitude = 0.0;

protected:
    void SetGrazing(float psi);

private:
    bool sineKnown = false;
    float sinePsi = 0.0f;
    float sinePsiValue = 0.0f;
};

std::ostream& operator<<(std::ostream& os, const HSurfaceImpedance& z);

class HFastSurfaceImpedance : public HSurfaceImpedance {
public:
    using HSurfaceImpedance::HSurfaceImpedance;
    HFastSurfaceImpedance(const HFastSurfaceImpedance&) = default;
    HFastSurfaceImpedance& operator=(const HFastSurfaceImpedance&) = default;

    Complex BoundaryLoss(const Complex& z) override;
    void Prepare(float psi, float f) override;

private:
    // The table entry found last, where the next lookup looks first.
    int lastRow = -1;
    int lastBand = -1;
};

class HGroundSurfaceImpedance : public HFastSurfaceImpedance {
public:
    using HFastSurfaceImpedance::HFastSurfaceImpedance;
    HGroundSurfaceImpedance(const HGroundSurfaceImpedance&) = default;
    HGroundSurfaceImpedance& operator=(const HGroundSurfaceImpedance&) = default;
};

class HBarrierSurfaceImpedance : public HFastSurfaceImpedance {
public:
    HBarrierSurfaceImpedance() = default;
    // From a noise reduction coefficient 0..1; outside that range the face absorbs (0.1 cgs).
    static HBarrierSurfaceImpedance FromNRC(float nrc);
    HBarrierSurfaceImpedance(const HBarrierSurfaceImpedance&) = default;
    HBarrierSurfaceImpedance& operator=(const HBarrierSurfaceImpedance&) = default;

    Complex ReflectionCoefficient(float psi, float f, float R) override;
};

// Class index an NRC selects.
int FlowResistivityClassOfNRC(float nrc);

// The model-wide tables: BuildImpedanceTables gives this thread the process's tables, building them on
// first use; FreeImpedanceTables takes them away from this thread again (they stay for the next).
void BuildImpedanceTables();
void FreeImpedanceTables();
