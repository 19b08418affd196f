#pragma once
// A leg's package of crossings made in memory, standing in for the calculation's intersection package.

#include "ACOUSTIC/HLegPackage.h"
#include "FakeLegCrossing.h"

#include <deque>

struct FakeLegPackage : HLegPackage {
    float legLength = 100.0f;
    std::deque<FakeLegCrossing> crossings;
    // The crossed segment of the leg's source and of the reflecting barrier: owner and first point.
    FObject* sourceObject = nullptr;
    FPoint* sourcePoint = nullptr;
    FObject* reflectingObject = nullptr;
    FPoint* reflectingPoint = nullptr;
    // A code that reading crossing failAt gives instead of the crossing (0: none).
    int16 failCode = 0;
    std::size_t failAt = 0;
    std::size_t next = 0;
    int putBacks = 0;

    FakeLegCrossing& Add(FObject* object, FPoint* point, float fromBase, float zground, float ztop) {
        FakeLegCrossing c;
        c.object = object;
        c.firstPoint = point;
        c.fromBase = fromBase;
        c.zground = zground;
        c.ztop = ztop;
        crossings.push_back(c);
        return crossings.back();
    }

    float LegLength() const override { return legLength; }
    int16 First(HLegCrossing*& crossing) override {
        next = 0;
        return Next(crossing);
    }
    int16 Next(HLegCrossing*& crossing) override {
        if (failCode && next == failAt)
            return failCode;
        if (next >= crossings.size())
            return LegPackageEnd;
        crossing = &crossings[next++];
        return 0;
    }
    int16 PutBack(HLegCrossing&) override {
        ++putBacks;
        return 0;
    }
    bool IsSourceSegment(const HLegCrossing& c) const override {
        return sourceObject && c.CrossedObject() == sourceObject && c.CrossedFirstPoint() == sourcePoint;
    }
    bool IsReflectingSegment(const HLegCrossing& c) const override {
        return reflectingObject && c.CrossedObject() == reflectingObject &&
               c.CrossedFirstPoint() == reflectingPoint;
    }
};
