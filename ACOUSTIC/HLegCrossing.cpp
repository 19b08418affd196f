/*
 * Looks up the type code and name of a crossed object, giving 0 without an object and an empty
 * name for anything but a polyline.
 */
#include "ACOUSTIC/HLegCrossing.h"

#include "NOBJECT/FObject.h"

int16 CrossedTypeCode(const HLegCrossing& crossing) {
    const FObject* object = crossing.CrossedObject();
    return object ? object->GetTypeCode() : 0;
}

std::string CrossedObjectName(const HLegCrossing& crossing) {
    const auto* object = dynamic_cast<const FPolylineObject*>(crossing.CrossedObject());
    if (!object)
        return std::string();
    PtString name;
    object->GetName(&name);
    return std::string(name.c_str());
}
