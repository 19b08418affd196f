/*
 * Lets a receiver be handled through the same virtual methods as the other polyline objects,
 * though its point list is limited to one entry. The acoustic attributes pass to a copy, while
 * name and number come from the preferences' factory.
 */
#pragma once
// A receiver: one point where sound levels are wanted.

#include "NOBJECT/FPoint.h"

class FReceiverResults;

class FReceiver : public FPolylineObject {
    PT_DECLARE_CLASS(FReceiver)
public:
    FReceiver() = default;
    // Takes the acoustic attributes; name, notes, points, adjustments and results start again.
    FReceiver(const FReceiver& source);
    FReceiver& operator=(const FReceiver&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeReceiver; }
    int16 GetKind() const override { return 0; }
    // Points into this receiver, so it is valid only as long as the receiver itself.
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    int16 GetMaxPoints() const override { return 1; }
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }
    int16 GetCheckFlags() const override { return 0; }

    double GetAdjustmentFactor() const { return adjustmentFactor / 100.0; }
    // The conversion cuts toward zero after two decimals: -1.239 becomes -123, and
    // GetAdjustmentFactor then gives -1.23.
    void SetAdjustmentFactor(double decibels) { adjustmentFactor = int32(decibels * 100); }

    // The factory appends the number to this text.
    PtString name = "Receiver";
    PtString notes;
    // Set by NewReceiver to the number in the name; SetName does not change it.
    int32 sequenceNumber = 0;
    Float32MetersFeet heightAboveGround{4.92f};
    int16 dwellingUnits = 1;
    // Hundredths of a decibel.
    int32 adjustmentFactor = 0;
    float noiseReductionGoal = 8.0f;
    float existingLevel = 0.0f;
    float impactCriterion = 66.0f;
    float substantialIncrease = 10.0f;
    FRoadAdjustmentOnDemandLSet adjustments;
    FPointOnDemandLSet points;
    PtOnDemand<FReceiverResults> results;
};

using FReceiverAllSet = PtAllSet<FReceiver>;
using FReceiverOnDemand = PtOnDemand<FReceiver>;
using FReceiverOnDemandLSet = PtLSet<FReceiver>;
using FReceiverQuery = PtQuery;
