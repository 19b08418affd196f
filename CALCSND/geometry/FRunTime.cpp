/*
 * Writes a held reference through a temporary on-demand reference; reading loads the target and
 * retains it before that temporary goes, leaving the caller to release it.
 */
#include "CALCSND/geometry/FRunTime.h"

#include "platform/objdb/PtOnDemand.h"

PT_DEFINE_CLASS(FRunTime, PtObject, kClassRunTime, PtMemoryResident);

PtObject* PersistHeldReference(PtArchive& ar, PtObject* target) {
    PtOnDemandBase ref;
    if (!ar.IsReading()) {
        ref.SetTarget(target);
        ar(ref);
        return nullptr;
    }
    ar(ref);
    if (!ref.HasTarget() || ref.LoadTarget() != PtOK)
        return nullptr;
    PtObject* loaded = ref.Loaded();
    loaded->Retain();
    return loaded;
}
