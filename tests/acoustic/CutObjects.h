#pragma once
// The input objects the cuts of the model's tests cross, held in memory, and a leg that starts on the
// roadway's segment.

#include "FakeLegPackage.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"

// A 12 ft roadway whose segment is the source, a receiver, terrain, walls, a reflecting wall, a berm, a
// building row, a ground zone and a tree zone; every other value as made.
struct CutObjects {
    CutObjects() { roadway.width.value = 12.0f; }
    FRoadway roadway;
    FRoadPoint roadPoint;
    FReceiver receiver;
    FElevationLine terrain;
    FBarrier wall;
    FBarrierPoint wallPoint;
    FBarrier secondWall;
    FBarrierPoint secondWallPoint;
    FBarrier reflector;
    FBarrierPoint reflectorPoint;
    FBarrier berm;
    FBarrierPoint bermPoint;
    FBuilding row;
    FGroundZone zone;
    FTreeZone wood;
};

// A leg of 200 ft from the source on the roadway's segment.
struct SourceCut : FakeLegPackage {
    explicit SourceCut(CutObjects& o) {
        legLength = 200.0f;
        sourceObject = &o.roadway;
        sourcePoint = &o.roadPoint;
        Add(&o.roadway, &o.roadPoint, 0.0f, 0, 0);
    }
    // A receiver 5 ft above the ground at the leg's end.
    void Receiver(CutObjects& o, float ground = 0) { Add(&o.receiver, nullptr, 1.0f, ground, ground + 5.0f); }
};
