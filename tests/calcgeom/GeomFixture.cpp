/*
 * Builds the stored objects that the geometry tests work on and cleans up after them. The typed
 * helpers pass a new object to Keep, which stores it with its points and records it in held;
 * TearDown gives up those holds before the database closes. Pointers from the helpers are
 * therefore borrowed, and a test must not release them.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/FRunTime.h"
#include "NOBJECT/RunDataClasses.h"

void GeomFixture::SetUp() {
    ASSERT_EQ(RegisterRunDataClasses(), PtOK);
    ASSERT_EQ(RegisterCalcGeometryClasses(), PtOK);
    ASSERT_NO_FATAL_FAILURE(OpenRunDatabase());
}

void GeomFixture::TearDown() {
    // Newest first, so a segment goes before the roadway it was built on.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        (*it)->Release();
    held.clear();
    CloseRunDatabase();
    // A message box left in the record fails the test. A test that expects one must check it and
    // clear the record itself.
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}

// Takes over the creation hold of object. The body is visible in this source file only, so tests
// elsewhere use the typed helpers.
template <class T> T* GeomFixture::Keep(T* object, std::vector<XY> points) {
    EXPECT_EQ(object->AssignToDatabase(&db), PtOK);
    for (const XY& xy : points) {
        // Road points made without preferences would want a traffic copy: a plain one serves here.
        FPoint* point = nullptr;
        if constexpr (std::is_base_of_v<FRoadway, T>)
            point = new FRoadPoint();
        else
            point =
                dynamic_cast<FRoadway*>(object) ? new FRoadPoint() : object->CreatePoint(nullptr, nullptr);
        if (!point) {
            ADD_FAILURE() << "no point made";
            continue;
        }
        point->x.value = xy.x;
        point->y.value = xy.y;
        point->z.value = xy.z;
        EXPECT_EQ(point->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(point->Store(), PtOK);
        EXPECT_EQ(object->GetPointSet()->Append(point), PtOK);
        // The point set keeps its own hold.
        point->Release();
    }
    EXPECT_EQ(object->Store(), PtOK);
    held.push_back(object);
    return object;
}

FRoadway* GeomFixture::Roadway(std::vector<XY> points) {
    return Keep(new FRoadway(), std::move(points));
}

FBarrier* GeomFixture::Barrier(std::vector<XY> points, float height) {
    FBarrier* barrier = Keep(new FBarrier(), std::move(points));
    for (int i = 0; i < barrier->points.Count(); ++i)
        if (auto* p = dynamic_cast<FBarrierPoint*>(PointOf(barrier, i)))
            p->height.value = height;
    return barrier;
}

FReceiver* GeomFixture::Receiver(XY point) {
    return Keep(new FReceiver(), {point});
}

FGroundZone* GeomFixture::GroundZone(std::vector<XY> points) {
    return Keep(new FGroundZone(), std::move(points));
}

FPoint* GeomFixture::PointOf(FPolylineObject* object, int i) {
    FPoint* point = nullptr;
    EXPECT_EQ(object->GetPointSet()->Get(point, i, PtFromStart), PtOK);
    if (point) {
        // Gives back the hold that Get took, so the caller gets a borrowed pointer.
        object->GetPointSet()->PutBack(point); // stored points stay in memory
    }
    return point;
}

FSegment* GeomFixture::SourceSegment(FRoadway* roadway, int i) {
    // Needs a point i + 1, so the last valid i is the point count minus 2.
    auto* segment = new FRoadSegment(roadway, PointOf(roadway, i), PointOf(roadway, i + 1));
    EXPECT_EQ(segment->AssignToDatabase(&db), PtOK);
    EXPECT_EQ(segment->Store(), PtOK);
    held.push_back(segment);
    return segment;
}
