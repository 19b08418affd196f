#include "ACOUSTIC/HQARAcousticTriangle.h"

#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HLegCrossing.h"
#include "ACOUSTIC/HVGPoint.h"
#include "NOBJECT/FPreferences.h"

namespace {

void Trace(const char* text) {
    if (AcousticTrace)
        *AcousticTrace << text << std::endl;
}

} // namespace

HSimpleAcoustic3DDesignTriangle::HSimpleAcoustic3DDesignTriangle() {
    leftPlane = std::make_unique<HSimpleAcousticDesignPlane>();
    rightPlane = std::make_unique<HSimpleAcousticDesignPlane>();
}

HSimpleAcoustic3DDesignTriangle::~HSimpleAcoustic3DDesignTriangle() {
    leftPlane.reset();
    rightPlane.reset();
}

void HSimpleAcoustic3DDesignTriangle::BuildGeometries(HLegPackage* right, HLegPackage* left) {
    rightPlane->Build(right);
    leftPlane->Build(left);
}

void HSimpleAcoustic3DDesignTriangle::ReleaseGeometries() {
    rightPlane->Release();
    leftPlane->Release();
}

void HSimpleAcoustic3DDesignTriangle::RestorePlanes() {
    rightPlane->Restore();
    leftPlane->Restore();
}

void HSimpleAcoustic3DDesignTriangle::Evaluate() {
    for (int16 h = 0; h < 3; ++h) {
        RestorePlanes();
        rightPlane->PrepareHeight(h);
        rightPlane->CalculateAttenuations(h);
        leftPlane->PrepareHeight(h);
        leftPlane->CalculateAttenuations(h);
        const float(*r)[BandCount] = rightPlane->RawAttenuation();
        const float(*l)[BandCount] = leftPlane->RawAttenuation();
        for (int b = 0; b < BandCount; ++b)
            result[h][b] = static_cast<float>((r[h][b] + l[h][b]) / 2.0);
    }
}

void HSimpleAcoustic3DDesignTriangle::SelectPerturbablePair() {
    rightPlane->SelectPerturbablePair();
    if (leftPlane->Geometry().GetStatus() == 0) {
        leftPlane->SelectPerturbablePair();
    } else {
        leftPlane->CollectPerturbablePoints();
        leftPlane->BuildPerturbablePairs();
    }
    leftPlane->SetSelectedPerturbablePair(rightPlane->GetSelectedPerturbablePair());
}

void HSimpleAcoustic3DDesignTriangle::DropUnselectedPerturbablePoints() {
    rightPlane->DropUnselectedPerturbablePoints();
    leftPlane->DropUnselectedPerturbablePoints();
}

HVGPoint* HSimpleAcoustic3DDesignTriangle::SelectedPairPoint(bool right, int16 which) const {
    return (right ? rightPlane : leftPlane)->SelectedPerturbablePoint(which);
}

int16 HSimpleAcoustic3DDesignTriangle::PlaneStatus() {
    if (rightPlane->Status() == PlaneGeometryError)
        return 9;
    if (leftPlane->Status() == PlaneGeometryError)
        return 10;
    return 0;
}

// -------------------------------------------------------------------------------------------------

HQARAcousticTriangle::HQARAcousticTriangle(const FPreferences& preferences, std::ostream* trace) {
    Construct(preferences.relativeHumidity, preferences.temperature.value, preferences.groundTypeDefault,
              trace);
}

HQARAcousticTriangle::HQARAcousticTriangle(int16 humidity, int16 temperatureF, int16 groundType,
                                           std::ostream* trace) {
    Construct(humidity, temperatureF, groundType, trace);
}

void HQARAcousticTriangle::Construct(int16 humidity, int16 temperatureF, int16 groundType,
                                     std::ostream* trace) {
    AcousticTrace = trace;
    // An out-of-range ground type reads as lawn rather than past the table.
    const float sigma = FlowResistivityOfGroundType(groundType);
    const float kelvin = static_cast<float>((temperatureF - 32.0) / 1.8 + 273.15);
    if (AcousticTrace)
        *AcousticTrace << " T = " << temperatureF << "  H = " << humidity << std::endl;
    SetUpAcousticModel(trace, kelvin, static_cast<float>(humidity), sigma);
    Trace("HQARAcousticTriangle constructed");
}

HQARAcousticTriangle::~HQARAcousticTriangle() {
    ReleaseAcousticModel();
    ReleaseGeometries();
    // The stream belongs to the caller and may go with this calculation.
    AcousticTrace = nullptr;
}

void HQARAcousticTriangle::UseLegs(HLegPackage* right, HLegPackage* left, float, int16, int16) {
    Trace("UseLegs()");
    rightLeg = right;
    leftLeg = left;
    BuildGeometries(right, left);
    Trace("UseLegs() End");
}

int16 HQARAcousticTriangle::CheckStatus() {
    Trace("CheckStatus()");
    return PlaneStatus();
}

void HQARAcousticTriangle::TraceRows(const float (*values)[BandCount]) const {
    for (int b = 0; b < BandCount; ++b) {
        *AcousticTrace << b;
        for (int h = 0; h < 3; ++h)
            *AcousticTrace << " " << values[h][b];
        *AcousticTrace << std::endl;
    }
}

int16 HQARAcousticTriangle::CalcAttenuations(float* out) {
    const int16 status = CheckStatus();
    if (status != 0) {
        for (int i = 0; i < 3 * BandCount; ++i)
            out[i] = AttenuationFailure;
        return status;
    }
    Evaluate();
    for (int h = 0; h < 3; ++h)
        for (int b = 0; b < BandCount; ++b)
            out[h * BandCount + b] = result[h][b];
    if (AcousticTrace) {
        *AcousticTrace << "CalcAttenuations() Results" << std::endl << ">>>>Right Leg" << std::endl;
        TraceRows(rightPlane->RawAttenuation());
        *AcousticTrace << ">>>>Left Leg" << std::endl;
        TraceRows(leftPlane->RawAttenuation());
        *AcousticTrace << "Total " << std::endl;
        TraceRows(result);
        *AcousticTrace << "CalcAttenuations() Results End" << std::endl;
    }
    return 0;
}

FPoint* const* HQARAcousticTriangle::SelectPerturbableBarriers() {
    Trace("SelectPerturbableBarriers()");
    SelectPerturbablePair();
    DropUnselectedPerturbablePoints();
    for (int16 p = 0; p < 2; ++p) {
        leftPairPoints[p] = SelectedPairPoint(false, p);
        rightPairPoints[p] = SelectedPairPoint(true, p);
        HLegCrossing* crossing = rightPairPoints[p] ? rightPairPoints[p]->Intersection() : nullptr;
        perturbableBarriers[p] = crossing ? crossing->CrossedFirstPoint() : nullptr;
    }
    leftPairPoints[2] = rightPairPoints[2] = nullptr;
    perturbableBarriers[2] = nullptr;
    Trace("SelectPerturbableBarriers() End");
    return perturbableBarriers;
}

int16 HQARAcousticTriangle::RestoreNamed(const char* name) {
    if (AcousticTrace)
        *AcousticTrace << name << "()" << std::endl;
    RestorePlanes();
    if (AcousticTrace)
        *AcousticTrace << name << "() End" << std::endl;
    return 0;
}

int16 HQARAcousticTriangle::SetAllPerturbableBarriers() {
    return RestoreNamed("SetAllPerturbableBarriers");
}

int16 HQARAcousticTriangle::SetSelectedPerturbableBarriers() {
    return RestoreNamed("SetSelectedPerturbableBarriers");
}
