/*
 * Answers the crossing interface from public fields that a test fills in directly; SetZtop writes
 * the same field Ztop reads, so a changed height shows up in both.
 */
#pragma once
// A leg crossing with plain fields, standing in for the calculation's intersection record.

#include "ACOUSTIC/HLegCrossing.h"

struct FakeLegCrossing : HLegCrossing {
    // The default angle is pi/2, a right angle in radians.
    float fromBase = 0, zground = 0, ztop = 0, angle = 1.5707963f;
    int16 flags = 0;
    FObject* object = nullptr;
    FPoint* firstPoint = nullptr;

    float FromBase() const override { return fromBase; }
    float Zground() const override { return zground; }
    float Ztop() const override { return ztop; }
    void SetZtop(float value) override { ztop = value; }
    float Angle() const override { return angle; }
    int16 Flags() const override { return flags; }
    FObject* CrossedObject() const override { return object; }
    FPoint* CrossedFirstPoint() const override { return firstPoint; }
};
