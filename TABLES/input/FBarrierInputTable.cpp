/*
 * Lays out the barrier table and writes its rows, one for a barrier's point and another where that
 * point has segment notes. The base classes walk barriers and points and call CreatePointRow and
 * CreateSegmentNoteRow; the rows hold references and write later, when FPointInputRow::WriteCells
 * has loaded the objects and calls WritePointCells. Cells go out strictly left to right, so their
 * sequence must match the 21 columns of BarrierDesign, and a blank column still needs an Empty
 * call while more cells follow.
 */
#include "TABLES/input/FBarrierInputTable.h"

#include "NOBJECT/FBarrier.h"

#include <sstream>

namespace {

constexpr const char* kSource = "..\\TABLES\\BARRTBL.CPP";
// The slope text is composed in this many characters, its terminator included.
constexpr std::size_t kSlopeBufferSize = 30;

FTableDesign BarrierDesign() {
    // Column 10, at width 0.25, only parts the barrier columns from the point columns. The
    // bordered titles run from row 8 to row 13, one short of the 14 heading rows.
    return MakeTableDesign(21, 14, {31,    5.37,  5.5,   5.5,  6.4,  kSheetDefaultWidth,
                                    6,     8.58,  7.25,  0.25, 8.5,  5,
                                    11.08, 11.08, 11.08, 6.75, 5.87, 4.62,
                                    4.62,  6.75,  10.8},
                           {{1, 1, " %O"},
                            {1, 11, " %D"},
                            {2, 1, " %A"},
                            {2, 11, " %V"},
                            {4, 1, " %T"},
                            {4, 4, "%x"},
                            {5, 1, " %P"},
                            {5, 2, " %p"},
                            {5, 11, "%x"},
                            {6, 1, " %R"},
                            {6, 2, " %r"},
                            {6, 11, "%x"},
                            {8, 1, " Barrier"},
                            {8, 11, " Points"},
                            {9, 1, " Name"},
                            {9, 2, " Type"},
                            {9, 3, " Height        "},
                            {9, 5, " If Wall"},
                            {9, 6, " If Berm"},
                            {9, 9, " Add'tnl"},
                            {9, 11, " Name"},
                            {9, 12, " No."},
                            {9, 13, " Coordinates (bottom)      "},
                            {9, 16, " Height"},
                            {9, 17, " Segment      "},
                            {10, 3, " Min"},
                            {10, 4, " Max"},
                            {10, 5, " $ per"},
                            {10, 6, " $ per"},
                            {10, 7, " Top"},
                            {10, 8, " Run:Rise"},
                            {10, 9, " $ per"},
                            {10, 13, " X"},
                            {10, 14, " Y"},
                            {10, 15, " Z"},
                            {10, 16, " at"},
                            {10, 17, " Seg Ht Perturbs    "},
                            {10, 20, " On"},
                            {10, 21, " Important"},
                            {11, 5, " unit"},
                            {11, 6, " unit"},
                            {11, 7, " Width"},
                            {11, 9, " unit"},
                            {11, 16, " Point"},
                            {11, 17, " Incre-"},
                            {11, 18, " #Up"},
                            {11, 19, " #Dn"},
                            {11, 20, " Struct?"},
                            {11, 21, " Reflections?"},
                            {12, 5, " area"},
                            {12, 6, " volume"},
                            {12, 9, " length"},
                            {12, 17, " ment"},
                            {13, 3, " %uL"},
                            {13, 4, " %uL"},
                            {13, 5, " $/%uA"},
                            {13, 6, " $/%uV"},
                            {13, 7, " %uL"},
                            {13, 8, " %uL:%uL"},
                            {13, 9, " $/%uL"},
                            {13, 13, " %uL"},
                            {13, 14, " %uL"},
                            {13, 15, " %uL"},
                            {13, 16, " %uL"},
                            {13, 17, " %uL"}},
                           8, 584, 171);
}

} // namespace

std::string SlopeText(float run, float rise) {
    // A stream of its own keeps this format apart from the table stream's current precision: run 2
    // and rise 1 give "2.0:1.0".
    std::ostringstream s;
    s.setf(std::ios::fixed, std::ios::floatfield);
    s.precision(1);
    s << run << ":" << rise;
    std::string text = s.str();
    // A float near its upper limit prints about forty characters by itself, so the text can
    // outgrow the limit and is cut to 29.
    if (text.size() > kSlopeBufferSize - 1)
        text.resize(kSlopeBufferSize - 1);
    return text;
}

FBarrierInputRow::FBarrierInputRow(FPolylineObject* barrier, FPoint* barrierPoint, int16 position)
    : FPointInputRow(barrier, barrierPoint, position, kSource) {}

void FBarrierInputRow::FormatCells(TSpreadSheet& sheet, int r) {
    AlignCells(sheet, r, 3, 19);
    AlignCells(sheet, r, 2, 2, 2);
    // Column 11 holds the point's name and lies inside the range 3 to 19 set above, so this call
    // has to come after that one.
    AlignCells(sheet, r, 11, 11, 0);
    AlignCells(sheet, r, 20, 21, 2);
}

void FBarrierInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    auto* barrier = dynamic_cast<FBarrier*>(object);
    auto* barrierPoint = dynamic_cast<FBarrierPoint*>(&point);
    // The base passes an object only at position 0, so on later points a missing barrier is normal
    // and just blanks the barrier's columns. On the first point it leaves the row without cells.
    if (!barrierPoint || (position == 0 && !barrier))
        return;
    if (barrier) {
        w.Text(barrier->name);
        w.Char(barrier->barrierType == 0 ? 'W' : 'B');
    } else {
        w.Empty();
        w.Empty();
    }
    w.Precision(2);
    if (barrier) {
        w.Converted(barrier->minHeight);
        w.Converted(barrier->maxHeight);
    } else {
        w.Empty();
        w.Empty();
    }
    // Columns 5 to 8 depend on the type: 0 fills the wall cost and blanks three, 1 blanks the wall
    // cost and fills berm cost, top width and slope. Each branch must write exactly four cells, or
    // the later columns shift.
    if (barrier && barrier->barrierType == 0) {
        w.Converted(barrier->wallCost);
        w.Empty();
        w.Empty();
        w.Empty();
    } else if (barrier && barrier->barrierType == 1) {
        w.Empty();
        w.Precision(2);
        w.Converted(barrier->bermCost);
        w.Precision(1);
        w.Converted(barrier->topWidth);
        // The slope takes its blank behind it, as the numbers do; Text would put the blank in
        // front.
        tablestream& s = w.Cell();
        s.PutText(SlopeText(barrier->run, barrier->rise));
        PutBlank(s);
    } else {
        for (int i = 0; i < 4; ++i)
            w.Empty();
    }
    if (barrier) {
        // The berm branch leaves the precision at 1, so it is set again before the cost.
        w.Precision(2);
        w.Converted(barrier->additionalCost);
    } else {
        w.Empty();
    }
    w.Empty();
    w.Text(barrierPoint->name);
    // The cast picks the long overload of Number; an int or short would fit long and double
    // equally well and not compile.
    w.Number(long(barrierPoint->pointNumber));
    w.Precision(1);
    w.Converted(barrierPoint->x);
    w.Converted(barrierPoint->y);
    w.Precision(2);
    w.Converted(barrierPoint->z);
    w.Converted(barrierPoint->height);
    // These five cells describe the segment that starts at this point. The last point, position 2,
    // starts none, so its row ends after column 16.
    if (position != 2) {
        w.Converted(barrierPoint->perturbationIncrement);
        w.Number(long(barrierPoint->perturbationsUp));
        w.Number(long(barrierPoint->perturbationsDown));
        w.Char(YesOrBlank(barrierPoint->onStructure != 0));
        w.Char(YesOrBlank(barrierPoint->reflections != 0));
    }
    // Every cell is ended, the last one too.
    w.CloseCell();
    w.EndRow();
}

FBarrierInputTable::FBarrierInputTable(FVEPDocument& doc)
    : FPointRowTable(doc, 11400, BarrierDesign(), std::make_unique<FBarrierAllSet>(doc.GetDatabase()),
                     kViewBarrier, kSource) {}

std::unique_ptr<FSpreadRow> FBarrierInputTable::CreatePointRow(FPolylineObject& object, FPoint& point,
                                                               int16 position) {
    return std::make_unique<FBarrierInputRow>(&object, &point, position);
}

std::unique_ptr<FSpreadRow> FBarrierInputTable::CreateSegmentNoteRow(FPolylineObject& object, FPoint& point) {
    // A null result tells BuildObjectRows to add no note row.
    if (SegmentNotes(&point).empty())
        return nullptr;
    return std::make_unique<FBarrierSegmentNoteRow>(&object, &point);
}
