#pragma once
// The bases of every input object: a named object with an ordered set of points, the type codes the rest of
// the system switches on, the point walk (closed objects give their first point once more) and the stream
// output of names.

#include "platform/objdb/PtSet.h"

#include <ostream>

class FPoint;
class FPreferences;
class FSegment;

using FPointOnDemandLSet = PtLSet<FPoint>;
using FPointOnDemand = PtOnDemand<FPoint>;

// Object type codes.
enum : int16 {
    kTypeBase = 0,
    kTypeReceiver = 1,
    kTypeRoadway = 2,
    kTypeBarrier = 3,
    kTypeBuilding = 4,
    kTypeElevationLine = 5,
    kTypeGroundZone = 6,
    kTypeTreeZone = 7,
    kTypeImageRoadway = 8,
    kTypeContourZone = 9,
    kTypeDXFObject = 10,
    kTypeEMReceiver = 11,
    kTypeEMSource = 12,
    kTypeEMSurface = 13,
    kTypeEMDesign = 14
};

// Check flags with readers.
inline constexpr int16 kCheckArea = 0x02;
inline constexpr int16 kCheckOnGround = 0x04;
inline constexpr int16 kCheckStructureFlags = 0x08;
inline constexpr int16 kCheckTravelledWay = 0x80;

inline constexpr int16 kMaxPolylinePoints = 30000;

class FObject : public PtObject {
    PT_DECLARE_CLASS(FObject)
public:
    virtual int16 GetTypeCode() const { return kTypeBase; }
    virtual int16 GetKind() const { return -1; }
};

class FPolylineObject : public FObject {
    PT_DECLARE_CLASS(FPolylineObject)
public:
    FPolylineObject() = default;
    // A copy starts with no walk under way.
    FPolylineObject(const FPolylineObject& other) : FObject(other) {}
    FPolylineObject& operator=(const FPolylineObject&) = delete;

    void persist(PtArchive& ar) override;
    // A walk always begins with GetFirstPoint.
    void Activate() override { wrapped = 1; }

    virtual FPointOnDemandLSet* GetPointSet() { return nullptr; }
    // A new point for the object's set, not yet inserted.
    virtual FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint);
    virtual int16 GetMaxPoints() const { return kMaxPolylinePoints; }
    virtual int16 IsClosed() const { return 0; }
    // A new object of the same class made by the factory from this one.
    virtual FPolylineObject* Duplicate(FPreferences* preferences);
    virtual void GetNotes(PtString* out) const;
    virtual void GetName(PtString* out) const;
    virtual void SetName(const PtString& name);
    virtual int16 GetCheckFlags() const { return 0x4000; }

    // The walk over the points; each returns 0 or a database code, -2005 at the end.
    int16 GetFirstPoint(FPoint*& out);
    int16 GetNextPoint(FPoint*& out);
    int16 ReleasePoint(FPoint* point);
    int16 GetFirstPointRef(FPointOnDemand& ref);
    int16 GetNextPointRef(FPointOnDemand& ref);
    int16 ReleasePointRef(FPointOnDemand& ref);

    // 1 once a walk has delivered its last point or the object has just been made or loaded.
    int16 wrapped = 1;

protected:
    // Numbers a new point from counter, appends the number to a named point's name and stores the
    // preferences (a failure is reported with line).
    void NumberNewPoint(FPreferences* preferences, int16& counter, FPoint* point, int line);
};

class FAttenuator : public FPolylineObject {
    PT_DECLARE_CLASS(FAttenuator)
public:
    // Nonzero when the segment beginning at firstPoint is ignored for paths from sourceSegment.
    virtual int16 IsExcludedAttenuatorSegment(FPoint* firstPoint, FSegment* sourceSegment);
};

// At most 255 characters reach the stream.
std::ostream& operator<<(std::ostream& os, const PtString& text);
// The object's reported name, or "<<null PtObject>>".
std::ostream& operator<<(std::ostream& os, const PtObject* object);

// The source name of this file group in database error reports.
inline constexpr const char* kFObjectFile = "..\\NOBJECT\\FOBJECT";
