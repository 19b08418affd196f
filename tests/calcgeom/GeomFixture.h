#pragma once
// A run database with the run data and calculation classes, and helpers that build stored input objects.

#include "TempRunDatabase.h"

#include "CALCSND/geometry/FSegment.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

struct XY {
    float x;
    float y;
    float z = 0.0f;
};

class GeomFixture : public ::testing::Test, protected TempRunDatabase {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stored objects with stored points at the given places; held by the fixture until TearDown.
    FRoadway* Roadway(std::vector<XY> points);
    FBarrier* Barrier(std::vector<XY> points, float height = 10.0f);
    FReceiver* Receiver(XY point);
    FGroundZone* GroundZone(std::vector<XY> points);
    // Point i of an object (held by the object's set, not by the caller).
    FPoint* PointOf(FPolylineObject* object, int i);
    // A stored road segment over points i and i + 1 of a roadway, held by the fixture.
    FSegment* SourceSegment(FRoadway* roadway, int i = 0);

    template <class T> T* Keep(T* object, std::vector<XY> points);

    ScriptedMessageBox boxes;
    std::vector<PtObject*> held;
};

// Local points and segments that no database keeps.
struct LocalSegment {
    LocalSegment(XY a, XY b) {
        p1.x.value = a.x;
        p1.y.value = a.y;
        p1.z.value = a.z;
        p2.x.value = b.x;
        p2.y.value = b.y;
        p2.z.value = b.z;
        segment = new FSegment(&p1, &p2);
    }
    ~LocalSegment() { segment->Release(); }
    LocalSegment(const LocalSegment&) = delete;
    LocalSegment& operator=(const LocalSegment&) = delete;
    FSegment& operator*() const { return *segment; }
    FPoint p1, p2;
    FSegment* segment;
};

inline FPoint MakePoint(float x, float y, float z = 0.0f) {
    FPoint p;
    p.x.value = x;
    p.y.value = y;
    p.z.value = z;
    return p;
}
