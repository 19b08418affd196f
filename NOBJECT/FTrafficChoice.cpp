/*
 * Stores traffic choices and emission objects and deep-copies them. Copying either one runs its
 * child set through CopyRecords, which makes a new stored record for each source record, so the
 * two objects can be edited apart. Constructors return no code, so database failures go to
 * ReportDBError and a copy may end up with fewer children than its source.
 */
#include "NOBJECT/FTrafficChoice.h"

#include "NOBJECT/FDBError.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FVehicleFlowStruct, PtObject, 131, 0);
PT_DEFINE_CLASS(FTrafficChoice, PtObject, 130, 0);
PT_DEFINE_CLASS(FEmissionElementStruct, PtObject, 133, 0);
PT_DEFINE_CLASS(FUserDefinedVehicleStruct, PtObject, 134, 0);
PT_DEFINE_CLASS(FEmission, PtObject, 132, 0);

namespace {
constexpr const char* kTrafficFile = "..\\NOBJECT\\TRAFIC";

// Copies every record of from into to: each copy goes to the database of its source record, is stored and
// appended. A failure is reported and the copy goes on with the next record.
template <class T>
void CopyRecords(PtLSet<T>& from, PtLSet<T>& to, int getLine, int assignLine, int storeLine, int appendLine) {
    // The step to the next record sits in the loop header so that continue still advances after a
    // failure. With three records and a failed Store on the second, to receives the first and the
    // third.
    for (int16 seek = from.Seek(0, PtFromStart); seek == PtOK; seek = from.Seek(1, PtFromCurrent)) {
        T* record = nullptr;
        if (int16 code = from.Get(record, 0, PtFromCurrent)) {
            ReportDBError(nullptr, code, kTrafficFile, getLine);
            continue;
        }
        T* copy = new T(*record);
        int16 code = copy->AssignToDatabase(record->DatabaseOf());
        // The loan can end only here, since the copy constructor and DatabaseOf both read the
        // source record.
        from.PutBack(record);
        if (code) {
            ReportDBError(nullptr, code, kTrafficFile, assignLine);
            copy->Release();
            continue;
        }
        if ((code = copy->Store())) {
            ReportDBError(nullptr, code, kTrafficFile, storeLine);
            copy->Release();
            continue;
        }
        if ((code = to.Append(copy)))
            ReportDBError(nullptr, code, kTrafficFile, appendLine);
        // Gives up this function's own hold on the copy, whether or not Append succeeded.
        copy->Release();
    }
}
} // namespace

void FVehicleFlowStruct::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(vehicleType, volume, volumeSpeed, percent, percentSpeed, ldnDayPercent, ldnNightPercent, ldnSpeed,
       ldenDayPercent, ldenEveningPercent, ldenNightPercent, ldenSpeed);
}

FTrafficChoice::FTrafficChoice(const FTrafficChoice& source) : PtObject(source) {
    CopyFrom(source);
}

FTrafficChoice::FTrafficChoice(const PtOnDemand<FTrafficChoice>& source) {
    // An empty reference leaves the new choice with its default values.
    if (!source.HasTarget())
        return;
    // The source is const, so a local reference does the loading and unloading.
    PtOnDemand<FTrafficChoice> ref = source;
    FTrafficChoice* choice = nullptr;
    if (int16 code = ref.LoadTarget(choice)) {
        ReportDBError(nullptr, code, kTrafficFile, 113);
        return;
    }
    if (choice)
        CopyFrom(*choice);
    // Comes after CopyFrom, which still reads the loaded object.
    ref.UnloadTarget();
}

// Leaves name and notes at their defaults. It appends to vehicles without clearing the set first,
// so it relies on being called from a constructor, while the set is still empty.
void FTrafficChoice::CopyFrom(const FTrafficChoice& source) {
    assigned = source.assigned;
    hourlyVolume = source.hourlyVolume;
    dailyVolumeLdn = source.dailyVolumeLdn;
    dailyVolumeLden = source.dailyVolumeLden;
    // Walking moves the source set's cursor, which is no part of its value.
    CopyRecords(const_cast<FVehicleFlowStructOnDemandLSet&>(source.vehicles), vehicles, 62, 73, 80, 86);
}

void FTrafficChoice::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(assigned);
    ar.Key("name", name);
    ar(notes, vehicles, hourlyVolume, dailyVolumeLdn, dailyVolumeLden);
}

void FTrafficChoice::ReportName(PtString* out) const {
    if (out)
        *out = name;
}

void FEmissionStruct::persist(PtArchive& ar) {
    ar(similarType, slope, referenceLevel, minimumLevel);
}

void FEmissionElementStruct::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(vehicleType);
    FEmissionStruct::persist(ar);
}

bool FEmissionElementStruct::IsDefined() const {
    // A vehicle type from 5 to 8 with a similar type from 0 to 4 passes; kNoVehicleType (9) does
    // not.
    return vehicleType >= kUser1 && vehicleType <= kUser4 && similarType >= kAutos &&
           similarType <= kMotorcycles;
}

void FUserDefinedVehicleStruct::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(vehicleType);
    FEmissionStruct::persist(ar);
}

FEmission::FEmission(const FEmission& source) : PtObject(source) {
    // Only the elements are taken over: name and notes start at their defaults.
    CopyRecords(const_cast<FEmissionElementStructOnDemandLSet&>(source.elements), elements, 158, 170, 177,
                183);
}

void FEmission::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar.Key("name", name);
    ar(notes, elements);
}

void FEmission::ReportName(PtString* out) const {
    if (out)
        *out = name;
}
