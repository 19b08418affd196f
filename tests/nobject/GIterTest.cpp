/*
 * Checks the iterators that deliver segments, as pairs of neighbouring points, or single points,
 * over one object, all objects of a class, or a set of references. They are driven by First and
 * Next while status is PtOK, with the result left in the iterator's public fields. newObject is 1
 * on the first segment of each object and 0 on those after it. Each test object numbers its points
 * from a base of its own, so a number such as 12 tells both the object and the place in it.
 */
#include "RunFixture.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/GIter.h"

#include <string>
#include <vector>

namespace {
class Iterators : public RunFixture {
protected:
    // Points numbered base + 1 ... base + n.
    template <class T, class P> T* Make(int n, int base) {
        T* object = new T();
        for (int i = 1; i <= n; ++i) {
            P* p = new P();
            p->pointNumber = int16(base + i);
            AddPoint(object, p, float(i), float(base));
        }
        // With n of 0 no AddPoint call has put the object into the database, so it is assigned and
        // stored here.
        if (!object->DatabaseOf()) {
            EXPECT_EQ(object->AssignToDatabase(&db), PtOK);
            EXPECT_EQ(object->Store(), PtOK);
        }
        return object;
    }
    // A missing point prints as -1, so "11--1" means point 11 without a second point.
    static std::string Seg(FPoint* a, FPoint* b) {
        return std::to_string(a ? a->pointNumber : -1) + "-" + std::to_string(b ? b->pointNumber : -1);
    }
};

// Starts the walk over with First, whatever state the iterator is in. The entries of newObjects
// match the returned segments one to one.
template <class It> std::vector<std::string> Segments(It& it, std::vector<int>* newObjects = nullptr) {
    std::vector<std::string> out;
    for (it.First(); it.status == PtOK; it.Next()) {
        out.push_back(std::to_string(it.firstPoint ? it.firstPoint->pointNumber : -1) + "-" +
                      std::to_string(it.secondPoint ? it.secondPoint->pointNumber : -1));
        if (newObjects)
            newObjects->push_back(it.newObject);
        // Keeps a walk that never ends from hanging the test: it is given up after 51 segments.
        if (out.size() > 50)
            break;
    }
    return out;
}
} // namespace

TEST_F(Iterators, OneObjectOpenClosedAndShort) {
    auto* line = Make<FElevationLine, FNamedPoint>(3, 0);
    auto* zone = Make<FGroundZone, FNamedPoint>(3, 10);
    auto* single = Make<FElevationLine, FNamedPoint>(1, 20);
    GSSSegIter a(line), b(zone), c(single);
    EXPECT_EQ(Segments(a), (std::vector<std::string>{"1-2", "2-3"}));
    EXPECT_EQ(a.status, PtEndOfSet);
    EXPECT_EQ(a.firstPoint->pointNumber, 3) << "after the last segment the first point is the last point";
    // A zone is closed, so three points give three segments, the last one leading back to the
    // first point.
    EXPECT_EQ(Segments(b), (std::vector<std::string>{"11-12", "12-13", "13-11"}));
    EXPECT_EQ(Segments(c), (std::vector<std::string>{}));
    EXPECT_EQ(c.status, PtEndOfSet);
    line->Release();
    zone->Release();
    single->Release();
}

TEST_F(Iterators, AWalkCarriesOnWhenOtherCodeMovesTheCursor) {
    auto* line = Make<FElevationLine, FNamedPoint>(4, 0);
    GSSSegIter it(line);
    it.First();
    ASSERT_EQ(it.status, PtOK);
    FPoint* p = nullptr;
    // This puts the set's cursor back on point 1. The iterator must therefore keep its own place
    // and seek to it again, or Next would repeat an earlier segment.
    ASSERT_EQ(line->GetFirstPoint(p), PtOK); // someone else walks the same set
    line->ReleasePoint(p);
    it.Next();
    EXPECT_EQ(Seg(it.firstPoint, it.secondPoint), "2-3");
    // Now the cursor is moved ahead, to the fourth point, and the iterator still goes on with 3-4.
    line->points.Seek(3, PtFromStart);
    it.Next();
    EXPECT_EQ(Seg(it.firstPoint, it.secondPoint), "3-4");
    line->Release();
}

TEST_F(Iterators, AllSetSkipsShortObjectsUnlessAskedNot) {
    // The objects live on in the database after the Release, and the iterator finds them there
    // through the all set.
    Make<FRoadway, FRoadPoint>(3, 0)->Release();
    Make<FRoadway, FRoadPoint>(1, 10)->Release();
    Make<FRoadway, FRoadPoint>(2, 20)->Release();
    FRoadwayAllSet roads(&db);
    GASSegIter it(&roads);
    std::vector<int> fresh;
    // The roadway holding only point 11 has no segment and is passed over, so 21 directly follows
    // the end of the first roadway.
    EXPECT_EQ(Segments(it, &fresh), (std::vector<std::string>{"1-2", "2-3", "21-22"}));
    EXPECT_EQ(fresh, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(it.status, PtEndOfSet);

    GASSegIter keep(&roads);
    // Has to be set before First, as it decides which objects the walk stops at.
    keep.skipShort = 0;
    keep.First();
    keep.Next();
    keep.Next();
    EXPECT_EQ(keep.status, PtOK);
    EXPECT_EQ(Seg(keep.firstPoint, keep.secondPoint), "11--1") << "delivered without a second point";
    EXPECT_EQ(keep.segmentCount, 0);
    keep.Next();
    EXPECT_EQ(Seg(keep.firstPoint, keep.secondPoint), "21-22");
    EXPECT_EQ(keep.newObject, 1);

    // Assignment takes over another iterator's place.
    GASSegIter copy(&roads);
    // At this point the other iterator has run to its end, so there is no place to take over.
    copy = it;
    EXPECT_EQ(copy.status, PtNotFound) << "the other iterator has no current object";
    it.First();
    copy = it;
    EXPECT_EQ(copy.status, PtOK);
    EXPECT_EQ(Seg(copy.firstPoint, copy.secondPoint), "1-2");
}

TEST_F(Iterators, PointsOfEveryReceiverAndOfADesignsReceivers) {
    std::vector<FReceiver*> receivers;
    // The middle receiver gets no point, so the three hold 1, nothing and 21.
    for (int i = 0; i < 3; ++i)
        receivers.push_back(Make<FReceiver, FPoint>(i == 1 ? 0 : 1, 10 * i));
    GASPntIter all(new FReceiverAllSet(&db));
    std::vector<int> seen;
    // The empty receiver stops this walk before 21 is reached; the set iterators below step over
    // it.
    for (all.First(); all.status == PtOK; all.Next())
        seen.push_back(all.point->pointNumber);
    EXPECT_EQ(seen, (std::vector<int>{1})) << "an object without points ends the walk";

    FReceiverOnDemandLSet set;
    for (FReceiver* r : receivers)
        set.Append(r);
    GMSPntIter multi(&set);
    seen.clear();
    for (multi.First(); multi.status == PtOK; multi.Next())
        seen.push_back(multi.point->pointNumber);
    EXPECT_EQ(seen, (std::vector<int>{1, 21})) << "Next skips objects without points";

    GMSSPntIter firsts(&set);
    seen.clear();
    for (firsts.First(); firsts.status == PtOK; firsts.Next())
        seen.push_back(firsts.point->pointNumber);
    // The same result as above, because no receiver here has more than one point.
    EXPECT_EQ(seen, (std::vector<int>{1, 21}));
    for (FReceiver* r : receivers)
        r->Release();
}

TEST_F(Iterators, SurfacesOfADesign) {
    auto* s1 = Make<EMSurface, EMSurfacePoint>(3, 0);
    auto* s2 = Make<EMSurface, EMSurfacePoint>(4, 10);
    EMSurfaceOnDemandLSet set;
    set.Append(s1);
    set.Append(s2);
    GMSSegIter it(&set);
    std::vector<int> fresh;
    // Surfaces are open: three points give two segments, four give three, and no segment joins one
    // surface to the next.
    EXPECT_EQ(Segments(it, &fresh), (std::vector<std::string>{"1-2", "2-3", "11-12", "12-13", "13-14"}));
    EXPECT_EQ(fresh, (std::vector<int>{1, 0, 1, 0, 0}));
    s1->Release();
    s2->Release();
}

TEST_F(Iterators, BarriersOfADesignSkipShortOnes) {
    auto* b1 = Make<FBarrier, FBarrierPoint>(1, 0);
    auto* b2 = Make<FBarrier, FBarrierPoint>(3, 10);
    FBarrierWrapperOnDemandLSet wrappers;
    for (FBarrier* b : {b1, b2}) {
        auto* w = new FBarrierWrapper(b);
        wrappers.Append(w);
        // The set keeps the wrapper alive after this Release.
        w->Release();
    }
    std::vector<std::string> records;
    // The callback gets a null second point at the end of a barrier, so it must not use that
    // pointer unchecked; Seg copes with it.
    FBarrierWrapSetSegIter it(&wrappers, [&](FBarrier*, FBarrierPoint* first, FBarrierPoint* second) {
        records.push_back(Seg(first, second));
    });
    std::vector<std::string> seen;
    std::vector<int> fresh;
    // No First here: the constructor has already placed the iterator on the first segment.
    for (; it.status == PtOK; it.Next()) {
        seen.push_back(Seg(it.firstPoint, it.secondPoint));
        fresh.push_back(it.newObject);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"11-12", "12-13"}));
    EXPECT_EQ(fresh, (std::vector<int>{1, 0}));
    EXPECT_EQ(it.status, PtEndOfSet);
    // The barrier with the single point 1 leaves no record, not even one for its end.
    EXPECT_EQ(records, (std::vector<std::string>{"11-12", "12-13", "13--1"}))
        << "the record follows every segment and the end of each barrier";
    b1->Release();
    b2->Release();
}
