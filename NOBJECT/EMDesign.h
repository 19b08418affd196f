#pragma once
// The parallel-barrier objects: a design of one cross section with its surface, sources (roadways seen in
// section) and receivers (analysis locations). x is across the section, y is the height.

#include "NOBJECT/FPoint.h"

class EMDesign;
class FReceiver;
class FRoadway;

// A level that no calculation has given yet.
inline constexpr float kNotCalculated = 3.37e38f;

class EMSurfacePoint : public FPoint {
    PT_DECLARE_CLASS(EMSurfacePoint)
public:
    EMSurfacePoint() = default;
    // Copies the number, the coordinates, nrc and notes.
    EMSurfacePoint(const EMSurfacePoint& other);
    EMSurfacePoint& operator=(const EMSurfacePoint&) = delete;

    void persist(PtArchive& ar) override;

    // Absorption of the segment that starts here, 0 to 1.
    double nrc = 0.0;
    PtString notes;
};

using EMDesignOnDemand = PtOnDemand<EMDesign>;

class EMSource : public FPolylineObject {
    PT_DECLARE_CLASS(EMSource)
public:
    EMSource() = default;
    // Takes the points and a traffic choice of its own.
    EMSource(const EMSource& source);
    // A source for a run roadway at the segment that starts at roadPoint.
    EMSource(FRoadway& roadway, FRoadPoint& roadPoint);
    EMSource& operator=(const EMSource&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeEMSource; }
    int16 GetKind() const override { return 11; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    int16 GetMaxPoints() const override { return 1; }
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }

    FPointOnDemandLSet points;
    int16 pavement = 0;
    FTrafficChoiceOnDemand trafficChoice;
    EMDesignOnDemand design;
    int16 number = 0;
    PtString name = "Source";
    PtString description;
};

class EMReceiver : public FPolylineObject {
    PT_DECLARE_CLASS(EMReceiver)
public:
    EMReceiver() = default;
    // A copy is never calculated.
    EMReceiver(const EMReceiver& source);
    // An analysis location for a run object, named as it.
    explicit EMReceiver(const FPolylineObject& object);
    EMReceiver& operator=(const EMReceiver&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeEMReceiver; }
    int16 GetKind() const override { return 10; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    int16 GetMaxPoints() const override { return 1; }
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }

    FPointOnDemandLSet points;
    EMDesignOnDemand design;
    PtString name = "PReceiver";
    PtString description;
    int16 number = 0;
    // Barrier degradation in dB.
    float level = kNotCalculated;
};

class EMSurface : public FPolylineObject {
    PT_DECLARE_CLASS(EMSurface)
public:
    EMSurface() = default;
    EMSurface(const EMSurface& source);
    EMSurface& operator=(const EMSurface&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeEMSurface; }
    int16 GetKind() const override { return 12; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }

    FPointOnDemandLSet points;
    EMDesignOnDemand design;
    PtString name = "Surface";
    PtString description;
    float defaultNrc = 0.0f;
};

using EMReceiverOnDemandLSet = PtLSet<EMReceiver>;
using EMSourceOnDemandLSet = PtLSet<EMSource>;
using EMSurfaceOnDemandLSet = PtLSet<EMSurface>;

class EMDesign : public FPolylineObject {
    PT_DECLARE_CLASS(EMDesign)
public:
    EMDesign() = default;
    // A fully independent design: it is assigned to the source's database and its parts are stored.
    EMDesign(const EMDesign& source);
    EMDesign& operator=(const EMDesign&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeEMDesign; }
    int16 GetKind() const override { return 13; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }

    // The two ends of the line drawn across the roadways in the plan view.
    FPointOnDemandLSet points;
    PtString name = "PB Design";
    // 1 after Remember; nothing reads it.
    int16 remembered = 0;
    // 0 never calculated, 1 results valid, 2 results not valid.
    int16 state = 0;
    EMReceiverOnDemandLSet receivers;
    EMSourceOnDemandLSet sources;
    EMSurfaceOnDemandLSet surfaces;
};

using EMDesignAllSet = PtAllSet<EMDesign>;
using EMSourceAllSet = PtAllSet<EMSource>;
using EMReceiverAllSet = PtAllSet<EMReceiver>;
using EMSurfaceAllSet = PtAllSet<EMSurface>;
using EMSourceOnDemand = PtOnDemand<EMSource>;
using EMReceiverOnDemand = PtOnDemand<EMReceiver>;
using EMSurfaceOnDemand = PtOnDemand<EMSurface>;
