/*
 * Lists the class descriptors of the geometry types and registers them with the database one after
 * another.
 */
#include "CALCSND/geometry/FFreeEnergy.h"
#include "CALCSND/geometry/FIntersect.h"
#include "CALCSND/geometry/FLeg.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "CALCSND/geometry/FSegment.h"

std::vector<const PtClassInfo*> CalcGeometryClasses() {
    return {&FRunTime::classInfo,
            &FSegment::classInfo,
            &FRoadSegment::classInfo,
            &FLeg::classInfo,
            &FIntersect::classInfo,
            &FIntersectPackage::classInfo,
            &FFreeEnergy::classInfo,
            &FReceiverResults::classInfo,
            &FPerturbVectorResult::classInfo,
            &FPerturbMatrixResult::classInfo};
}

int16 RegisterCalcGeometryClasses() {
    // Registration follows the list order and stops at the first nonzero code, which goes to the
    // caller; nothing here undoes the classes already registered.
    for (const PtClassInfo* info : CalcGeometryClasses())
        if (int16 code = PtRegisterClass(info))
            return code;
    return PtOK;
}
