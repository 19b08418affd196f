#pragma once
// Walks over the segments or points of one object, of every object of an all-set, or of every object that a
// set of references holds. Each iterator reports the database's code as its status (0 while an element is
// current, -2005 at the end, another value on an error), tells when a new object begins, and carries on
// where it was when other code moved the same point set's cursor between two steps.

#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"

#include <functional>

class FBarrier;
class FBarrierPoint;
class FBarrierWrapper;

class GIter {
public:
    virtual ~GIter() = default;

    int16 status = PtEndOfSet;
    // 1 on the first element of a newly reached object (and once the walk is over).
    int16 newObject = 1;

protected:
    // Lets go of a point the iterator holds.
    static void Drop(FPoint*& point);
};

// An iterator with a point walk of its own: the points it loads are its own, independent of the set's loan.
class GWrapIter : public GIter {
protected:
    int16 WalkFirst(FPolylineObject* object, FPoint*& out);
    int16 WalkNext(FPolylineObject* object, FPoint*& out);
    // The first two points of the walk; the second is not looked for when the first cannot be had.
    int16 WalkFirstSegment(FPolylineObject* object, FPoint*& first, FPoint*& second);
    // The segment one point on: the second point becomes the first and the walk's next point the second.
    int16 ShiftSegment(FPolylineObject* object, FPoint*& first, FPoint*& second);
    // Seeks the point set back to the recorded position when other code has moved it.
    int16 Protect(FPolylineObject* object, int32 position);

public:
    int16 wrapped = 1;
};

// The segments of one object: n - 1 for an open object of n points, n for a closed one.
class GSSSegIter : public GWrapIter {
public:
    explicit GSSSegIter(FPolylineObject* object = nullptr) : object(object) {}
    ~GSSSegIter() override;
    GSSSegIter(const GSSSegIter&) = delete;
    GSSSegIter& operator=(const GSSSegIter&) = delete;

    void First();
    void Next();

    FPolylineObject* object;
    FPoint* firstPoint = nullptr;
    FPoint* secondPoint = nullptr;
    int32 position = 0;
};

// The segments of every object of an all-set.
class GASSegIter : public GWrapIter {
public:
    explicit GASSegIter(PtAllSetBase* allSet = nullptr) : allSet(allSet) {}
    ~GASSegIter() override;
    GASSegIter(const GASSegIter&) = delete;
    // Takes over the other's place when its object is a member of this all-set.
    GASSegIter& operator=(const GASSegIter& other);

    void First();
    void Next();
    void NextObject();
    void ReleasePoints();

    PtAllSetBase* allSet;
    FPolylineObject* object = nullptr;
    FPoint* firstPoint = nullptr;
    FPoint* secondPoint = nullptr;
    int32 segmentCount = 0;
    int32 position = 0;
    // 1: objects with fewer than two points are skipped; 0: they are delivered without a second point.
    int16 skipShort = 1;

private:
    void ReleaseAll();
    void RecordCounts();
    int16 TakeObject();
};

// The points of every object of an all-set, through the objects' own walk. The all-set is the iterator's.
class GASPntIter : public GIter {
public:
    explicit GASPntIter(PtAllSetBase* ownedAllSet) : allSet(ownedAllSet) {}
    ~GASPntIter() override;
    GASPntIter(const GASPntIter&) = delete;
    GASPntIter& operator=(const GASPntIter&) = delete;

    void First();
    void Next();

    PtAllSetBase* allSet;
    FPolylineObject* object = nullptr;
    FPoint* point = nullptr;

private:
    void ReleaseAll();
    // Takes the all-set's current member and its first point.
    void TakeFirstPoint();
};

// The points of every object of a set of references.
class GMSPntIter : public GIter {
public:
    explicit GMSPntIter(PtSetBase* set) : set(set) {}
    ~GMSPntIter() override;
    GMSPntIter(const GMSPntIter&) = delete;
    GMSPntIter& operator=(const GMSPntIter&) = delete;

    void First();
    void Next();

    PtSetBase* set;
    FPolylineObject* object = nullptr;
    FPoint* point = nullptr;

private:
    void ReleaseAll();
    int32 setPosition = 0;
};

// The first point of every object of a set of references; objects without points are skipped.
class GMSSPntIter : public GIter {
public:
    explicit GMSSPntIter(PtSetBase* set) : set(set) {}
    ~GMSSPntIter() override;
    GMSSPntIter(const GMSSPntIter&) = delete;
    GMSSPntIter& operator=(const GMSSPntIter&) = delete;

    void First();
    void Next() { NextObject(); }
    void NextObject();

    PtSetBase* set;
    FPolylineObject* object = nullptr;
    FPoint* point = nullptr;
    int32 setPosition = 0;

private:
    void ReleaseAll();
    void Deliver(int16 seekCode);
};

// The segments of every object of a set of references; objects with fewer than two points are skipped.
class GMSSegIter : public GWrapIter {
public:
    explicit GMSSegIter(PtSetBase* set) : set(set) {}
    ~GMSSegIter() override;
    GMSSegIter(const GMSSegIter&) = delete;
    GMSSegIter& operator=(const GMSSegIter&) = delete;

    void First();
    void Next();
    void NextObject();

    PtSetBase* set;
    FPolylineObject* object = nullptr;
    FPoint* firstPoint = nullptr;
    FPoint* secondPoint = nullptr;
    int32 setPosition = 0;
    int32 position = 0;

private:
    void ReleaseAll();
    void Advance(int16 seekCode);
};

// The segments of the barriers of a barrier design's wrapper set, through each barrier's own walk.
class FBarrierWrapSetSegIter : public GIter {
public:
    // Sets the caller's calculation segment record: at every delivered segment, and with no second point
    // once a barrier's last segment has been passed.
    using SegmentRecord = std::function<void(FBarrier* barrier, FBarrierPoint* first, FBarrierPoint* second)>;

    explicit FBarrierWrapSetSegIter(PtLSet<FBarrierWrapper>* wrappers, SegmentRecord record = nullptr);
    ~FBarrierWrapSetSegIter() override;
    FBarrierWrapSetSegIter(const FBarrierWrapSetSegIter&) = delete;
    FBarrierWrapSetSegIter& operator=(const FBarrierWrapSetSegIter&) = delete;

    void First();
    void Next();
    void NextWrapper();

    PtLSet<FBarrierWrapper>* wrappers;
    FBarrierWrapper* wrapper = nullptr;
    FBarrier* barrier = nullptr;
    FBarrierPoint* firstPoint = nullptr;
    FBarrierPoint* secondPoint = nullptr;

private:
    void ReleaseAll();
    void Take(int16 seekCode);
    void Record(FBarrierPoint* second) {
        if (record)
            record(barrier, firstPoint, second);
    }
    SegmentRecord record;
};

// Typed access for the walks the system uses.
template <class O, class P> class SingleSetSegIter : public GSSSegIter {
public:
    explicit SingleSetSegIter(O* object) : GSSSegIter(object) {}
    O* Object() const { return dynamic_cast<O*>(object); }
    P* FirstOf() const { return dynamic_cast<P*>(firstPoint); }
    P* SecondOf() const { return dynamic_cast<P*>(secondPoint); }
};

template <class O, class P> class AllSetSegIter : public GASSegIter {
public:
    explicit AllSetSegIter(PtAllSetBase* allSet) : GASSegIter(allSet) {}
    O* Object() const { return dynamic_cast<O*>(object); }
    P* FirstOf() const { return dynamic_cast<P*>(firstPoint); }
    P* SecondOf() const { return dynamic_cast<P*>(secondPoint); }
};

template <class O, class P> class AllSetPntIter : public GASPntIter {
public:
    explicit AllSetPntIter(PtAllSetBase* ownedAllSet) : GASPntIter(ownedAllSet) {}
    O* Object() const { return dynamic_cast<O*>(object); }
    P* Point() const { return dynamic_cast<P*>(point); }
};

template <class O, class P> class MultiSetPntIter : public GMSPntIter {
public:
    explicit MultiSetPntIter(PtSetBase* set) : GMSPntIter(set) {}
    O* Object() const { return dynamic_cast<O*>(object); }
    P* Point() const { return dynamic_cast<P*>(point); }
};

template <class O, class P> class MultiSetSinglePntIter : public GMSSPntIter {
public:
    explicit MultiSetSinglePntIter(PtSetBase* set) : GMSSPntIter(set) {}
    O* Object() const { return dynamic_cast<O*>(object); }
    P* Point() const { return dynamic_cast<P*>(point); }
};

template <class O, class P> class MultiSetSegIter : public GMSSegIter {
public:
    explicit MultiSetSegIter(PtSetBase* set) : GMSSegIter(set) {}
    O* Object() const { return dynamic_cast<O*>(object); }
    P* FirstOf() const { return dynamic_cast<P*>(firstPoint); }
    P* SecondOf() const { return dynamic_cast<P*>(secondPoint); }
};
