/*
 * Keeps the list of persistent class descriptors in one place and hands them to the database
 * library one at a time. Registration walks the list from front to back and ends at the first code
 * that isn't 0.
 */
#include "NOBJECT/RunDataClasses.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDXFPolyline.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FImageRoadway.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"

// The vector is built anew on each call, but its pointers refer to the classes' static
// descriptors, so callers must not delete them. A class left out here is not registered by the
// function below, and the order here is the order of registration.
std::vector<const PtClassInfo*> RunDataClasses() {
    return {&FObject::classInfo,
            &FPolylineObject::classInfo,
            &FAttenuator::classInfo,
            &FReceiver::classInfo,
            &FRoadway::classInfo,
            &FBarrier::classInfo,
            &FBuilding::classInfo,
            &FElevationLine::classInfo,
            &FGroundZone::classInfo,
            &FTreeZone::classInfo,
            &FImageRoadway::classInfo,
            &FContourZone::classInfo,
            &FDXFPolyline::classInfo,
            &FPoint::classInfo,
            &FNamedPoint::classInfo,
            &FStructurePoint::classInfo,
            &FRoadPoint::classInfo,
            &FBarrierPoint::classInfo,
            &FImageRoadPoint::classInfo,
            &FRoadPortion::classInfo,
            &FRoadAdjustment::classInfo,
            &FTrafficChoice::classInfo,
            &FVehicleFlowStruct::classInfo,
            &FEmission::classInfo,
            &FEmissionElementStruct::classInfo,
            &FUserDefinedVehicleStruct::classInfo,
            &FPerturb::classInfo,
            &FBarrierWrapper::classInfo,
            &FBarrierDesign::classInfo,
            &FLosLine::classInfo,
            &FPreferences::classInfo,
            &EMDesign::classInfo,
            &EMSource::classInfo,
            &EMReceiver::classInfo,
            &EMSurface::classInfo,
            &EMSurfacePoint::classInfo};
}

// Nothing is undone on a failure: if the third class is refused, the first two stay registered and
// the fourth is never tried.
int16 RegisterRunDataClasses() {
    for (const PtClassInfo* info : RunDataClasses())
        if (int16 code = PtRegisterClass(info))
            return code;
    return PtOK;
}
