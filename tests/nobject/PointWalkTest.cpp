/*
 * Checks the point walk built into polyline objects, once with loaded points and once with
 * references. A walk begins with GetFirstPoint or GetFirstPointRef and goes on with the matching
 * Next call until the code is no longer PtOK. Its progress is kept in the object, in the wrapped
 * flag and the cursor of the point set, so two walks on one object disturb each other. A closed
 * object delivers its first point once more before it ends.
 */
#include "RunFixture.h"

#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"

#include <vector>

namespace {
// The point numbers a walk delivers, ending with the code that ended it.
std::vector<int> Walk(FPolylineObject* object, int16& end) {
    std::vector<int> seen;
    FPoint* p = nullptr;
    int16 code = object->GetFirstPoint(p);
    while (code == PtOK) {
        seen.push_back(p->pointNumber);
        // Released before the next call, which overwrites the pointer.
        object->ReleasePoint(p);
        code = object->GetNextPoint(p);
    }
    // The call that ends a walk also clears the pointer, so there is nothing left to release.
    EXPECT_EQ(p, nullptr);
    end = code;
    return seen;
}

// Here the reference delivers the point: it is loaded for reading and given back with
// ReleasePointRef. A failed load shows as -1 in the result.
std::vector<int> WalkRefs(FPolylineObject* object, int16& end) {
    std::vector<int> seen;
    FPointOnDemand ref;
    int16 code = object->GetFirstPointRef(ref);
    while (code == PtOK) {
        FPoint* p = nullptr;
        EXPECT_EQ(ref.LoadTarget(p), PtOK);
        seen.push_back(p ? p->pointNumber : -1);
        object->ReleasePointRef(ref);
        code = object->GetNextPointRef(ref);
    }
    end = code;
    return seen;
}

class PointWalk : public RunFixture {
protected:
    // Hands back only the id, so a test has to load the object and sees it as the database returns
    // it. The points are numbered from 1 to n.
    template <class T, class P> PtObjectId MakeWithPoints(int n) {
        T* object = new T();
        for (int i = 1; i <= n; ++i) {
            P* p = new P();
            p->pointNumber = int16(i);
            AddPoint(object, p, float(i), 0.0f);
        }
        return Keep(object);
    }
};
} // namespace

TEST_F(PointWalk, ClosedZoneWrapsOnceOpenLineDoesNot) {
    PtObjectId zoneId = MakeWithPoints<FGroundZone, FNamedPoint>(3);
    PtObjectId lineId = MakeWithPoints<FElevationLine, FNamedPoint>(3);
    Reopen();
    auto* zone = Load<FGroundZone>(zoneId);
    auto* line = Load<FElevationLine>(lineId);
    int16 end = 0;
    EXPECT_EQ(Walk(zone, end), (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(end, PtEndOfSet);
    EXPECT_EQ(Walk(line, end), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(end, PtEndOfSet);
    EXPECT_EQ(WalkRefs(zone, end), (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(end, PtEndOfSet);
    EXPECT_EQ(WalkRefs(line, end), (std::vector<int>{1, 2, 3}));

    // After the wrap-around point the walk keeps ending without touching the set.
    FPoint* p = nullptr;
    // Puts the cursor in the middle of the set, where a further step would still find a point. The
    // position stays 1 after both calls, so the end comes from the flag and not from the cursor.
    zone->points.Seek(1, PtFromStart);
    EXPECT_EQ(zone->GetNextPoint(p), PtEndOfSet);
    EXPECT_EQ(zone->GetNextPoint(p), PtEndOfSet);
    EXPECT_EQ(zone->points.Position(), 1);
    zone->Release();
    line->Release();
}

TEST_F(PointWalk, EmptyObjectsAndFreshlyLoadedOnes) {
    PtObjectId emptyZone = MakeWithPoints<FGroundZone, FNamedPoint>(0);
    PtObjectId line = MakeWithPoints<FElevationLine, FNamedPoint>(2);
    Reopen();
    auto* zone = Load<FGroundZone>(emptyZone);
    // A dummy that is not null and is never dereferenced; finding null afterwards proves that the
    // call sets the pointer even when there is no point.
    FPoint* p = reinterpret_cast<FPoint*>(0x1);
    EXPECT_EQ(zone->GetFirstPoint(p), PtEndOfSet);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(zone->GetNextPoint(p), PtEndOfSet);
    zone->Release();

    auto* fresh = Load<FElevationLine>(line);
    EXPECT_EQ(fresh->wrapped, 1) << "loading sets the walk finished";
    EXPECT_EQ(fresh->GetNextPoint(p), PtEndOfSet) << "a walk begins with GetFirstPoint";
    EXPECT_EQ(p, nullptr);
    FPointOnDemand ref;
    EXPECT_EQ(fresh->GetNextPointRef(ref), PtEndOfSet);
    EXPECT_FALSE(ref.HasTarget()) << "no point delivered: the reference is left as it was";
    fresh->Release();
}

TEST_F(PointWalk, ActivationResetsAWalkUnderWay) {
    PtObjectId line = MakeWithPoints<FElevationLine, FNamedPoint>(2);
    auto* object = Load<FElevationLine>(line);
    FPoint* p = nullptr;
    ASSERT_EQ(object->GetFirstPoint(p), PtOK);
    object->ReleasePoint(p);
    // The walk is left unfinished on purpose, so that the object is stored with the flag at 0 and
    // the 1 seen later must come from loading.
    EXPECT_EQ(object->wrapped, 0);
    object->Store();
    object->Release();
    Reopen();
    object = Load<FElevationLine>(line);
    EXPECT_EQ(object->wrapped, 1) << "the stored value means nothing";
    object->Release();
}

TEST_F(PointWalk, ReceiverRefusesASecondPoint) {
    FReceiver receiver;
    EXPECT_EQ(receiver.GetMaxPoints(), 1);
    FGroundZone zone;
    // The limit of 30000 still fits the int16 in which point numbers are kept.
    EXPECT_EQ(zone.GetMaxPoints(), 30000);
}
