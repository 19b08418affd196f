/*
 * Builds two tables from the run's set of receivers. Their rows keep references to database
 * objects, which are loaded when the cells are written and let go afterwards, so a rewritten row
 * shows the stored values. The first table uses the shared point-row path, while the second makes
 * its own rows from a receiver's adjustments or, without them, from its default factor. The cell
 * writer only moves to the right, so the cells must follow the column order of the two designs.
 */
#include "TABLES/input/FReceiverTables.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FReceiver.h"
#include "platform/objdb/PtCodes.h"

namespace {

constexpr const char* kReceiverSource = "..\\TABLES\\RCVRTBL.CPP";
constexpr const char* kAdjustmentSource = "..\\TABLES\\RCVATBL.CPP";

// Eleven columns under fourteen heading rows, with the titles from row 8 and the units in row 13,
// which is headingRows - 1. A column moved here must move in WritePointCells and FormatCells too.
FTableDesign ReceiverDesign() {
    return MakeTableDesign(11, 14, {31, 5, 8.5, 11.08, 11.08, 11.08, 7, 7.5, 7, 7, 5.12},
                           {{1, 1, " %O"},
                            {1, 6, " %D"},
                            {1, 8, "%x"},
                            {2, 1, " %A"},
                            {2, 6, " %V"},
                            {2, 8, "%x"},
                            {4, 1, " %T"},
                            {4, 2, " %x"},
                            {5, 1, " %P"},
                            {5, 2, " %p"},
                            {5, 7, "%x"},
                            {6, 1, " %R"},
                            {6, 2, " %r"},
                            {6, 7, "%x"},
                            {8, 1, " Receiver"},
                            {9, 1, " Name"},
                            {9, 2, " No."},
                            {9, 3, " # DUs"},
                            {9, 4, " Coordinates (ground)      "},
                            {9, 7, " Height"},
                            {9, 8, " Input Sound Levels and Criteria       "},
                            {10, 4, " X"},
                            {10, 5, " Y"},
                            {10, 6, " Z"},
                            {10, 7, " above"},
                            {10, 8, " Existing"},
                            {10, 9, " Impact Criteria"},
                            {10, 11, " NR"},
                            {11, 7, " Ground"},
                            {11, 8, " %c"},
                            {11, 9, " %c"},
                            {11, 10, " Sub'l"},
                            {11, 11, " Goal"},
                            {12, 10, " Inc"},
                            {13, 4, " %uL"},
                            {13, 5, " %uL"},
                            {13, 6, " %uL"},
                            {13, 7, " %uL"},
                            {13, 8, " dBA"},
                            {13, 9, " dBA"},
                            {13, 10, " dB"},
                            {13, 11, " dB"}},
                           8, 560, 174);
}

// Columns 1 to 3 belong to the receiver and 4 to 7 to one roadway segment; WriteCells fills or
// blanks them in these two blocks. With thirteen heading rows the units stand in row 12.
FTableDesign AdjustmentDesign() {
    return MakeTableDesign(7, 13, {31, 5, 8.5, 18.25, 17, 5, 8},
                           {{1, 1, " %O"},
                            {1, 5, " %D"},
                            {2, 1, " %A"},
                            {2, 5, " %V"},
                            {4, 1, " %T"},
                            {4, 4, "%x"},
                            {5, 1, " %P"},
                            {5, 2, " %p"},
                            {5, 7, "%x"},
                            {6, 1, " %R"},
                            {6, 2, " %r"},
                            {6, 7, "%x"},
                            {8, 1, " Receiver"},
                            {9, 1, " Name"},
                            {9, 2, " No."},
                            {9, 3, " Default"},
                            {9, 4, " Individual Roadway Segment Adjustment Factors              "},
                            {10, 3, " Adj Fac"},
                            {10, 4, " Roadway"},
                            {10, 5, " Segment"},
                            {11, 4, " Name"},
                            {11, 5, " Name"},
                            {11, 6, " No."},
                            {11, 7, " Adj Fac"},
                            {12, 3, " dB"},
                            {12, 7, " dB"}},
                           8, 458, 161);
}

} // namespace

FReceiverInputRow::FReceiverInputRow(FPolylineObject* receiver, FPoint* point, int16 position)
    : FPointInputRow(receiver, point, position, kReceiverSource) {}

void FReceiverInputRow::FormatCells(TSpreadSheet& sheet, int r) {
    // Column 1 holds the name and is left out; the ten columns after it hold numbers.
    AlignCells(sheet, r, 2, 11);
}

// Without a loaded receiver the row gets no cells, not even its end. The table creates its rows
// with position 0 for this reason, as the object is null at the other positions.
void FReceiverInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    auto* receiver = dynamic_cast<FReceiver*>(object);
    if (!receiver)
        return;
    w.Text(receiver->name);
    // The casts pick the whole-number overload of Number. A shorter integer would convert equally
    // well to long and to double, and the call would be ambiguous.
    w.Number(long(receiver->sequenceNumber));
    w.Number(long(receiver->dwellingUnits));
    // A precision holds for the cells that follow until the next call: one decimal for x and y,
    // two for z and the height, none for the levels.
    w.Precision(1);
    w.Converted(point.x);
    w.Converted(point.y);
    w.Precision(2);
    w.Converted(point.z);
    w.Converted(receiver->heightAboveGround);
    w.Precision(0);
    // The list order is the column order 8 to 11: existing level, the two impact criteria, then
    // the reduction goal.
    for (float level : {receiver->existingLevel, receiver->impactCriterion, receiver->substantialIncrease,
                        receiver->noiseReductionGoal})
        w.Number(double(level));
    w.EndRow();
}

FReceiverInputTable::FReceiverInputTable(FVEPDocument& doc)
    : FPointRowTable(doc, 11100, ReceiverDesign(), std::make_unique<FReceiverAllSet>(doc.GetDatabase()),
                     kViewReceiver, kReceiverSource) {}

// The position given by the caller is dropped and 0 passed on, because the base row loads the
// object only for position 0.
std::unique_ptr<FSpreadRow> FReceiverInputTable::CreatePointRow(FPolylineObject& object, FPoint& point,
                                                                int16) {
    // Every row carries the receiver's own columns.
    return std::make_unique<FReceiverInputRow>(&object, &point, 0);
}

// Either pointer may be null, and its reference then stays without a target, which the HasTarget
// checks rely on. A continuation of 0 marks the receiver's first row, 1 a further row of the same
// receiver.
FReceiverAdjustmentInputRow::FReceiverAdjustmentInputRow(FReceiver* r, FRoadAdjustment* a, int16 continuation)
    : continuation(continuation) {
    if (r)
        receiver.SetTarget(r);
    if (a)
        adjustment.SetTarget(a);
}

FReceiverAdjustmentInputRow::~FReceiverAdjustmentInputRow() {
    adjustment.UnloadTarget();
    receiver.UnloadTarget();
}

void FReceiverAdjustmentInputRow::FormatCells(TSpreadSheet& sheet, int r) {
    AlignCells(sheet, r, 2, 7);
    // This must come second: the call before it also right-aligns columns 4 and 5, which hold
    // names and are put back to the left here.
    AlignCells(sheet, r, 4, 5, 0);
}

// Loads what the row shows, writes the cells and unloads both references on every path. A failed
// load is reported and leaves the row without cells.
void FReceiverAdjustmentInputRow::WriteCells(tablestream& s) {
    s.Rewind();
    int16 code = PtOK;
    // A continuation row leaves the receiver unloaded, as its three columns stay blank. It
    // therefore needs the adjustment instead, which the condition before the writing tests.
    if (continuation == 0 && receiver.HasTarget())
        code = receiver.LoadTarget();
    if (code == PtOK && adjustment.HasTarget())
        code = adjustment.LoadTarget();
    FReceiver* r = receiver.Get();
    FRoadAdjustment* a = adjustment.Get();
    if (code) {
        ReportDBError(nullptr, code, kAdjustmentSource, __LINE__);
    } else if (continuation == 0 ? r != nullptr : a != nullptr) {
        FCellWriter w(s);
        if (continuation == 0) {
            w.Text(r->name);
            w.Number(long(r->sequenceNumber));
            w.Number(r->GetAdjustmentFactor());
        } else {
            // Three empty cells stand for name, number and default factor, so that the segment's
            // cells still begin in column 4.
            w.Empty();
            w.Empty();
            w.Empty();
        }
        if (a) {
            PtString roadway;
            if (FPolylineObject* o = a->Object())
                o->GetName(&roadway);
            w.Text(roadway);
            w.Text(PointName(a->Point()));
            // An adjustment whose point can't be had shows the number 0.
            w.Number(long(a->Point() ? a->Point()->pointNumber : 0));
            w.Number(a->GetAdjustment());
        } else {
            // A receiver with its default factor alone has no segment; three cells written and
            // four empty ones make up the seven columns.
            for (int i = 0; i < 4; ++i)
                w.Empty();
        }
        w.EndRow();
    }
    adjustment.UnloadTarget();
    receiver.UnloadTarget();
}

// Hands out the receiver with a reference of its own, taken before the unload, which the caller
// has to release. The second object is null throughout, and so is the first if there is no target
// or the load fails.
void FReceiverAdjustmentInputRow::GetObjects(FObject*& object, PtObject*& second) {
    object = nullptr;
    second = nullptr;
    if (!receiver.HasTarget())
        return;
    if (int16 code = receiver.LoadTarget())
        ReportDBError(nullptr, code, kAdjustmentSource, __LINE__);
    else if ((object = receiver.Get()))
        object->Retain();
    receiver.UnloadTarget();
}

FReceiverAdjustmentTable::FReceiverAdjustmentTable(FVEPDocument& doc)
    : FInputTable(doc, 11200, AdjustmentDesign(), std::make_unique<FReceiverAllSet>(doc.GetDatabase()),
                  kViewReceiver, kAdjustmentSource) {}

// Adjustments take precedence: the default factor gets a row of its own only if the set is empty
// and the factor is not 0. Otherwise it appears in column 3 of the first adjustment's row.
void FReceiverAdjustmentTable::BuildObjectRows(FPolylineObject& object) {
    auto* receiver = dynamic_cast<FReceiver*>(&object);
    if (!receiver)
        return;
    if (receiver->adjustments.Count() > 0) {
        int16 continuation = 0;
        const int16 code = WalkSet(receiver->adjustments, [&](PtObject& member, int32, int32) {
            auto* a = dynamic_cast<FRoadAdjustment*>(&member);
            if (a && a->object.HasTarget() && a->point.HasTarget()) {
                InsertDataRow(std::make_unique<FReceiverAdjustmentInputRow>(receiver, a, continuation));
                // Set only after a row was placed, so a skipped member does not cost the receiver
                // its columns. If the first of three members has no point, the second gets 0 and
                // the third gets 1.
                continuation = 1;
            }
            return true;
        });
        if (code)
            Report(code, __LINE__);
    } else if (receiver->adjustmentFactor != 0) {
        InsertDataRow(std::make_unique<FReceiverAdjustmentInputRow>(receiver, nullptr, 0));
    }
}
