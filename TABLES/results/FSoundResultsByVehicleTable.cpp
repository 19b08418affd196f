/*
 * Splits the sound energy at each receiver point by vehicle type and shows a partial level per
 * type beside the total. LoadAllRows first works out which types to show and keeps them as bits in
 * vehicleMask, then lets the base class load the rows. AddObjectRows makes one row per point and
 * set bit; the row for type 0 leads its group with the receiver's name, number and total. Levels
 * are computed once in the row's constructor, while names are read from the receiver at each
 * writing.
 */
#include "TABLES/results/FSoundResultsByVehicleTable.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/tablestream.h"
#include "platform/sheet/TSpreadSheet.h"

namespace {

constexpr const char* kSource = "..\\TABLES\\SNDVTBL";
constexpr int kColumns = 5;

FTableDesign DiagnosisByVehicleDesign() {
    const int n = kColumns;
    return ResultTableDesign(
        n, 3, {31, 5, -1, 15.33, -1},
        {DesignRow(n, {{1, " %O"}, {4, " %D"}}), DesignRow(n, {{1, " %A"}, {4, " %V"}}), DesignRow(n, {}),
         DesignRow(n, {{1, " %T"}, {5, "%x"}}), DesignRow(n, {{1, " %P"}, {2, " %p"}}),
         DesignRow(n, {{1, " %R"}, {2, " %r"}}), DesignRow(n, {{1, " %B"}, {2, " %b"}}), DesignRow(n, {}),
         DesignRow(n, {{1, " %M"}, {2, " %m"}}), DesignRow(n, {}), DesignRow(n, {{1, " Receivers"}}),
         DesignRow(n, {{1, " Name"}, {2, " No."}, {3, " Total"}, {4, " Vehicle Type"}}),
         DesignRow(n, {{3, " %c"}, {4, " Name"}, {5, " Partial"}}), DesignRow(n, {{5, " %c"}}),
         DesignRow(n, {{3, " dBA"}, {5, " dBA"}}), DesignRow(n, {})});
}

} // namespace

// A row whose receiver has no loadable results keeps the default values of its fields. The vehicle
// type is used directly as an index into the stored energies; AddObjectRows passes 0 to 8.
FResultsByVehicleRow::FResultsByVehicleRow(FReceiver* r, FPoint* p, int16 vehicleType, int16 continuation)
    : vehicleType(vehicleType), continuation(continuation) {
    receiver.SetTarget(r);
    if (p)
        point.SetTarget(p);
    if (!r->results.HasTarget())
        return;
    FLoaded<FReceiverResults> results(r->results);
    if (results.Failed(nullptr, kSource, 240))
        return;
    if (results->invalid) {
        invalid = 1;
        return;
    }
    const float energy = results->vehicleEnergy[vehicleType];
    partialLevel = energy > 0.0f ? float(LevelOf(energy)) : 0.0f;
    // Only the leading row shows a total. Energies are added before the level is taken, because
    // levels themselves don't add: 1.0 and 3.0 give the level of 4.0. The sum runs over every
    // stored type, including those the mask leaves out.
    if (continuation == 0) {
        float sum = 0.0f;
        for (float e : results->vehicleEnergy)
            sum += e;
        totalLevel = sum > 0.0f ? float(LevelOf(sum)) : 0.0f;
    }
}

void FResultsByVehicleRow::WriteCells(tablestream& s) {
    s.Rewind();
    FLoaded<FReceiver> r(receiver);
    FLoaded<PtObject> p(point);
    if (r.Failed(nullptr, kSource, 300) || p.Failed(nullptr, kSource, 305))
        return;
    if (continuation == 0) {
        PutBlank(s);
        PutString(s, r->name);
        NextCell(s);
        s << r->sequenceNumber;
        PutBlank(s);
        NextCell(s);
        if (invalid)
            s << "invalid";
        else
            s << totalLevel;
        PutBlank(s);
        NextCell(s);
    } else {
        // Three empty cells keep the vehicle type in column 4 under the leading row's.
        NextCell(s);
        NextCell(s);
        NextCell(s);
    }
    PutBlank(s);
    PutVehicleType(s, vehicleType);
    NextCell(s);
    if (invalid) {
        s << "invalid";
        // A partial level of 0 means no energy was stored for the type, and its cell is left empty
        // instead of showing 0.
        PutBlank(s);
    } else if (partialLevel != 0.0f) {
        s << partialLevel;
        PutBlank(s);
    }
    EndRow(s);
}

void FResultsByVehicleRow::FormatCells(TSpreadSheet& sheet, int r) {
    sheet.SetAlign(2, r, 5, r, 1);
    // Has to come after the wider call, which also covers the vehicle names in column 4.
    sheet.SetAlign(4, r, 4, r, 0);
}

void FResultsByVehicleRow::GetObjects(FObject*& object, PtObject*& second) {
    HandOutHeld(receiver, &point, object, second);
}

FSoundResultsByVehicleTable::FSoundResultsByVehicleTable(FVEPDocument& doc)
    : FReceiverResultsTable(doc, 12700, DiagnosisByVehicleDesign(), TakeDesignToShow(DesignToShow)) {}

bool FSoundResultsByVehicleTable::HandleNotification(int code, std::intptr_t item) {
    // The design's perturbations change nothing here.
    if (code == vnPerturbFinished)
        return true;
    return FReceiverResultsTable::HandleNotification(code, item);
}

void FSoundResultsByVehicleTable::LoadAllRows() {
    // The standard types always; a user-defined type when it is based on one of them.
    vehicleMask = 0x1f;
    FVEPDocument* doc = GetVEPDocument();
    // A table makes nothing in the run: without an emission object no user-defined type is defined.
    PtAllSetBase* emissions = doc ? doc->Emissions() : nullptr;
    // Only the first emission object is read. A null document gives null emissions, so doc is not
    // used in that case.
    PtObject* first = emissions && emissions->Count() > 0 ? doc->GetObjectAt(emissions, 0) : nullptr;
    if (auto* emission = dynamic_cast<FEmission*>(first)) {
        FEmissionElementStruct* element = nullptr;
        int16 code = emission->elements.Get(element, 0, PtFromStart);
        for (; code == PtOK; code = emission->elements.Get(element, 1, PtFromCurrent)) {
            // Type 6 based on type 2 sets bit 6, and 0x1f becomes 0x5f. The upper limit of 8
            // matches the loop in AddObjectRows.
            if (element->similarType >= 0 && element->similarType <= 4 && element->vehicleType >= 0 &&
                element->vehicleType <= 8)
                vehicleMask = uint16_t(vehicleMask | (1u << element->vehicleType));
            emission->elements.PutBack(element);
        }
        if (code != PtOK && code != PtEndOfSet)
            ReportTableDBError(Owner(), code, kSource, 180);
    }
    // Released whether or not the cast succeeded, and only after the walk, which reads elements
    // held by this object.
    if (first)
        first->Release();
    // Comes last because AddObjectRows needs the finished mask.
    FReceiverResultsTable::LoadAllRows();
}

void FSoundResultsByVehicleTable::AddObjectRows(FObject* object, bool) {
    auto* r = dynamic_cast<FReceiver*>(object);
    if (!r || !r->results.HasTarget())
        return;
    FPoint* p = nullptr;
    int16 code = r->GetFirstPoint(p);
    for (; code == PtOK; code = r->GetNextPoint(p)) {
        // Bit 0 is always set by LoadAllRows, so each point's group starts with the row that
        // carries the name and total; the others are continuations.
        for (int16 t = 0; t <= 8; ++t)
            if (vehicleMask & (1u << t))
                AppendRow(std::make_unique<FResultsByVehicleRow>(r, p, t, int16(t == 0 ? 0 : 1)));
        r->ReleasePoint(p);
    }
    if (code != PtOK && code != PtEndOfSet)
        ReportTableDBError(Owner(), code, kSource, 210);
}

// WriteCells fetches name and number from the receiver, so writing the rows again is enough and no
// level has to be recomputed.
bool FSoundResultsByVehicleTable::VnObjectChanged(ViewNotificationStruct* record) {
    // A renamed or renumbered receiver shows its new name and number.
    if (record && AcceptsObject(record) && record->object.HasTarget())
        RewriteObjectRows(record->object);
    return true;
}
