/*
 * Builds, copies and stores the objects of a parallel-barrier design. A copy constructor takes the
 * plain fields in its initializer list and then rebuilds the points one by one, so that a copy
 * never shares points with its source. Copying a design goes further: the copy is assigned to the
 * source's database, and then its receivers, sources and surfaces are copied, pointed at the new
 * design, stored and appended. A database failure on the way is reported through ReportDBError and
 * not returned, so a copy can end up partial and the caller gets no code for it.
 */
#include "NOBJECT/EMDesign.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "platform/objdb/PtArchive.h"

#include <type_traits>

PT_DEFINE_CLASS(EMSurfacePoint, FPoint, 164, 0);
PT_DEFINE_CLASS(EMSource, FPolylineObject, 161, 0);
PT_DEFINE_CLASS(EMReceiver, FPolylineObject, 162, 0);
PT_DEFINE_CLASS(EMSurface, FPolylineObject, 163, 0);
PT_DEFINE_CLASS(EMDesign, FPolylineObject, 160, 0);

namespace {
constexpr const char* kEMFile = "..\\NOBJECT\\EMDESIGN";

// New points of class P copied from every point of from. They join the set without an identity and are
// assigned and stored with their owner, so that nothing but the set holds them.
template <class P> void CopyPoints(FPointOnDemandLSet& from, FPointOnDemandLSet& to, int walkLine) {
    for (int16 seek = from.Seek(0, PtFromStart); seek == PtOK; seek = from.Seek(1, PtFromCurrent)) {
        FPoint* point = nullptr;
        if (int16 code = from.Get(point, 0, PtFromCurrent)) {
            ReportDBError(nullptr, code, kEMFile, walkLine);
            return;
        }
        P* copy = nullptr;
        // The set hands out plain FPoint pointers, so a surface point has to be cast back to keep
        // its nrc and notes. A point of another class gives a default EMSurfacePoint, with nrc 0
        // and empty notes, that takes over just the FPoint part.
        if constexpr (std::is_same_v<P, EMSurfacePoint>) {
            auto* surfacePoint = dynamic_cast<EMSurfacePoint*>(point);
            copy = surfacePoint ? new EMSurfacePoint(*surfacePoint) : new EMSurfacePoint();
            if (!surfacePoint)
                static_cast<FPoint&>(*copy) = *point;
        } else {
            copy = new P(*point);
        }
        // The loaded point goes back only now, because the copy was read from it.
        from.PutBack(point);
        if (int16 code = to.Append(copy))
            ReportDBError(nullptr, code, kEMFile, walkLine);
        // Gives up the creator's hold on the copy, after a failed Append too.
        copy->Release();
    }
}

void CopyText(const PtString& text, PtString* out) {
    if (out)
        *out = text;
}

// Copies every part of from for design: each copy refers to design, is assigned to db, stored and added.
template <class T>
void CopyParts(PtLSet<T>& from, PtLSet<T>& to, EMDesign* design, PtBase* db, int assignLine, int storeLine,
               int walkLine) {
    for (int16 seek = from.Seek(0, PtFromStart); seek == PtOK; seek = from.Seek(1, PtFromCurrent)) {
        T* part = nullptr;
        if (int16 code = from.Get(part, 0, PtFromCurrent)) {
            ReportDBError(nullptr, code, kEMFile, walkLine);
            return;
        }
        T* copy = new T(*part);
        from.PutBack(part);
        // The copy constructor of each part took over the old design's reference. It is redirected
        // before Store, or the stored copy would still belong to the design it was copied from.
        copy->design.SetTarget(design);
        // The order is assign, store, append: the set receives a part that already has its place
        // in the database. The first failure releases the copy and ends the walk, so parts copied
        // earlier stay in the set.
        if (int16 code = copy->AssignToDatabase(db)) {
            ReportDBError(nullptr, code, kEMFile, assignLine);
            copy->Release();
            return;
        }
        if (int16 code = copy->Store()) {
            ReportDBError(nullptr, code, kEMFile, storeLine);
            copy->Release();
            return;
        }
        if (int16 code = to.Append(copy)) {
            ReportDBError(nullptr, code, kEMFile, walkLine);
            copy->Release();
            return;
        }
        copy->Release();
    }
}
} // namespace

EMSurfacePoint::EMSurfacePoint(const EMSurfacePoint& other)
    : FPoint(other), nrc(other.nrc), notes(other.notes) {
    // pointNumber is an inherited member and cannot stand in the initializer list, so it is set in
    // the body.
    pointNumber = other.pointNumber;
}

void EMSurfacePoint::persist(PtArchive& ar) {
    FPoint::persist(ar);
    ar(nrc, notes);
}

EMSource::EMSource(const EMSource& s)
    : FPolylineObject(s), pavement(s.pavement), design(s.design), number(s.number), name(s.name),
      description(s.description) {
    // Walking a set moves its cursor, hence the const_cast on a source that is otherwise only
    // read.
    CopyPoints<FPoint>(const_cast<FPointOnDemandLSet&>(s.points), points, 250);
    // Two sources never share a traffic choice.
    auto* copy = new FTrafficChoice(s.trafficChoice);
    // The reference takes hold of the new choice before the creator's hold is dropped. Nothing is
    // assigned or stored here, unlike in the constructor from a roadway.
    trafficChoice.SetTarget(copy);
    copy->Release();
}

EMSource::EMSource(FRoadway& roadway, FRoadPoint& roadPoint)
    : pavement(roadPoint.pavementType), name(roadway.name) {
    // The traffic choice is copied into the roadway's database and stored before it is linked.
    // After a failure the source keeps its pavement and name but has no traffic choice. No point,
    // number or design is set here.
    auto* copy = new FTrafficChoice(roadPoint.trafficChoice);
    if (int16 code = copy->AssignToDatabase(roadway.DatabaseOf())) {
        ReportDBError(nullptr, code, kEMFile, 286);
        copy->Release();
        return;
    }
    if (int16 code = copy->Store()) {
        ReportDBError(nullptr, code, kEMFile, 292);
        copy->Release();
        return;
    }
    trafficChoice.SetTarget(copy);
    copy->Release();
}

void EMSource::persist(PtArchive& ar) {
    FPolylineObject::persist(ar);
    ar(points, pavement, trafficChoice, design, number);
    ar.Key("name", name);
    ar(description);
}

// A template counts only if it is one of this source's own points; with any other, or none, the
// new point starts from the defaults. Without preferences it gets no number. The method does not
// append the point to the set.
FPoint* EMSource::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    FPoint* point =
        templatePoint && points.Contains(templatePoint) ? new FPoint(*templatePoint) : new FPoint();
    if (preferences)
        NumberNewPoint(preferences, preferences->emSourcePointCounter, point, 324);
    return point;
}

FPolylineObject* EMSource::Duplicate(FPreferences*) {
    return new EMSource(*this);
}
void EMSource::GetNotes(PtString* out) const {
    CopyText(description, out);
}
void EMSource::GetName(PtString* out) const {
    CopyText(name, out);
}

// level is left out of the list, so a copy holds kNotCalculated even when its source has a result.
EMReceiver::EMReceiver(const EMReceiver& s)
    : FPolylineObject(s), design(s.design), name(s.name), description(s.description), number(s.number) {
    CopyPoints<FPoint>(const_cast<FPointOnDemandLSet&>(s.points), points, 391);
}

// Only the name is taken, through the virtual GetName, so that any kind of run object will do. The
// points stay empty and level stays kNotCalculated.
EMReceiver::EMReceiver(const FPolylineObject& object) {
    object.GetName(&name);
}

void EMReceiver::persist(PtArchive& ar) {
    FPolylineObject::persist(ar);
    ar(points, design);
    ar.Key("name", name);
    ar(description, number, level);
}

FPoint* EMReceiver::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    FPoint* point =
        templatePoint && points.Contains(templatePoint) ? new FPoint(*templatePoint) : new FPoint();
    if (preferences)
        NumberNewPoint(preferences, preferences->emReceiverPointCounter, point, 425);
    return point;
}

FPolylineObject* EMReceiver::Duplicate(FPreferences*) {
    return new EMReceiver(*this);
}
void EMReceiver::GetNotes(PtString* out) const {
    CopyText(description, out);
}
void EMReceiver::GetName(PtString* out) const {
    CopyText(name, out);
}

EMSurface::EMSurface(const EMSurface& s)
    : FPolylineObject(s), design(s.design), name(s.name), description(s.description),
      defaultNrc(s.defaultNrc) {
    CopyPoints<EMSurfacePoint>(const_cast<FPointOnDemandLSet&>(s.points), points, 515);
}

void EMSurface::persist(PtArchive& ar) {
    FPolylineObject::persist(ar);
    ar(points, design);
    ar.Key("name", name);
    ar(description, defaultNrc);
}

FPoint* EMSurface::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    // The cast gives null for a null template and for a point of another class, and both then end
    // in the branch for a fresh point.
    auto* source = dynamic_cast<EMSurfacePoint*>(templatePoint);
    EMSurfacePoint* point = nullptr;
    if (source && points.Contains(source)) {
        point = new EMSurfacePoint(*source);
    } else {
        point = new EMSurfacePoint();
        // Only a fresh point takes the surface's default. With defaultNrc 0.5, a copy of a point
        // with nrc 0.8 keeps 0.8, while a fresh point gets 0.5.
        point->nrc = defaultNrc;
    }
    if (preferences)
        NumberNewPoint(preferences, preferences->emSurfacePointCounter, point, 542);
    return point;
}

FPolylineObject* EMSurface::Duplicate(FPreferences*) {
    return new EMSurface(*this);
}
void EMSurface::GetNotes(PtString* out) const {
    CopyText(description, out);
}
void EMSurface::GetName(PtString* out) const {
    CopyText(name, out);
}

EMDesign::EMDesign(const EMDesign& s)
    : FPolylineObject(s), name(s.name), remembered(s.remembered), state(s.state) {
    PtBase* db = s.DatabaseOf();
    // The design needs its database before the parts are made, since CopyParts stores parts that
    // refer to it. If this fails, the copy has its name and flags but its sets stay empty.
    if (int16 code = AssignToDatabase(db)) {
        ReportDBError(nullptr, code, kEMFile, 82);
        return;
    }
    auto& source = const_cast<EMDesign&>(s);
    CopyPoints<FPoint>(source.points, points, 93);
    // Each part is stored as it is copied, but the new design itself is not stored by this
    // constructor.
    CopyParts(source.receivers, receivers, this, db, 111, 114, 125);
    CopyParts(source.sources, sources, this, db, 143, 146, 157);
    CopyParts(source.surfaces, surfaces, this, db, 175, 178, 189);
}

void EMDesign::persist(PtArchive& ar) {
    FPolylineObject::persist(ar);
    ar(points);
    ar.Key("name", name);
    ar(remembered, state, receivers, sources, surfaces);
}

void EMDesign::GetName(PtString* out) const {
    CopyText(name, out);
}
