/*
 * Shows a parallel-barrier design in three kinds of table: its roadways with their traffic, the
 * points of its cross section, and its analysis locations with the computed increase. An opener
 * puts the design in a static slot, the table's constructor takes it out, and LoadAllRows walks
 * the design's sets to build rows. Rows keep on-demand references and load their objects just
 * while writing cells or handing them out. Data rows come first and note rows below them, so the
 * tables track insertion positions that AddObjectRows relies on. Tables and location rows hold the
 * design with Remember and give it back with Forget.
 */
#include "TABLES/parallel/FParallelTables.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FTrafficChoice.h"
#include "TABLES/tablestream.h"
#include "UI/parallel/FParallelBarrierView.h"
#include "UI/parallel/FQZDataParallelDesign.h"
#include "UI/shell/FViewTemplates.h"
#include "platform/gui/QtServices.h"
#include "platform/objdb/PtCodes.h"

#include <QMdiSubWindow>

#include <cstdio>

namespace {

constexpr const char* kRoadSource = "..\\TABLES\\PARAROAD";
constexpr const char* kCrossSource = "..\\TABLES\\PARACROS";
constexpr const char* kLocationSource = "..\\TABLES\\PARALOC";

// Empties the slot as it reads it, so one opening supplies one table, and a table built with an
// empty slot starts with a null design.
EMDesign* TakeSlot(EMDesign*& slot) {
    EMDesign* design = slot;
    slot = nullptr;
    return design;
}

// The heading template rows 1 to 7 of the three tables, with the cells of their own columns.
FTableDesign Design(int columns, int headingRows, std::vector<double> widths, std::vector<std::string> rows,
                    int width) {
    FTableDesign d;
    d.columns = columns;
    d.headingRows = headingRows;
    d.columnWidths = std::move(widths);
    d.rows = std::move(rows);
    // Makes the list agree with headingRows by padding with empty rows or cutting. The three
    // callers already pass 14, 13 and 13 rows, so a heading row added to one of them needs its
    // count raised too, or the last row is lost.
    d.rows.resize(std::size_t(headingRows));
    d.width = width;
    d.height = 360;
    return d;
}

// Fifteen columns: name, number, pavement and two coordinates make five, and five vehicle groups
// of volume and speed add ten. FParallelRoadwayRow::WriteCells has to step through the same
// fifteen.
FTableDesign RoadwayDesign() {
    return Design(
        15, 14, {31, 5, 9, 6, 6, 6, 4.5, 6, 4.5, 6, 4.5, 6, 4.5, 6, 4.5},
        {" %O\t\t\t%x\t\t\t\t %D\t\t\t%x", " %A\t\t\t%x\t\t\t\t %V\t\t\t%x", "", " %T\t\t%x",
         " %P\t %p\t\t\t\t\t\t\t\t\t%x", " %R\t %r\t\t\t\t\t\t\t\t\t%x", " %L\t %l\t\t\t\t%x", "",
         " Parallel-Barrier Roadway          ", " Name\t No.\t Pvmt\t Coords (pvmt)     \t\t Traffic",
         "\t\t Type\t Horiz\t Z\t %v1\t\t %v2\t\t %v3\t\t %v4\t\t %v5",
         "\t\t\t\t\t V\t S\t V\t S\t V\t S\t V\t S\t V\t S",
         "\t\t\t %uL\t %uL\t veh/hr\t %uS\t veh/hr\t %uS\t veh/hr\t %uS\t veh/hr\t %uS\t veh/hr\t %uS", ""},
        760);
}

// The second column is a spacer 0.25 wide that FParallelCrossRow::WriteCells passes over with an
// extra NextCell.
FTableDesign CrossDesign() {
    return Design(6, 13, {31, 0.25, 5, 9, 9, 8.5},
                  {" %O\t\t\t\t %D", " %A\t\t\t\t %V", "", " %T\t\t\t%x", " %P\t\t %p", " %R\t\t %r",
                   " %L\t\t %l", "", " Parallel-Barrier Cross Section\t\t Points         ",
                   " Name\t\t No.\t Coordinates\t\t Segment", "\t\t \t Horiz\t Z\t NRC", "\t\t \t %uL\t %uL",
                   ""},
                  560);
}

FTableDesign LocationDesign() {
    return Design(4, 13, {31, 10.75, 10.5, 17},
                  {" %O\t\t\t %D", " %A\t\t\t %V", "", " %T\t\t%x", " %P\t %p", " %R\t %r", " %L\t %l", "",
                   " Parallel-Barrier Analysis Location      ",
                   " Name\t Coordinates (ear)    \t\t Computed Increase", "\t Horiz\t Z\t in %c",
                   "\t %uL\t %uL\t dB", ""},
                  560);
}

HWND Owner() {
    return MainWindowHandle();
}

// Loads a reference for one row write; released by the guard on every way out.
template <class T> class Loaded {
public:
    // The guard tests false both when the reference has no target, which is not reported, and when
    // loading fails, which is. Callers therefore check it before the first use of the object.
    Loaded(PtOnDemand<T>& ref, const char* source, int line) : ref(ref) {
        if (!ref.HasTarget())
            return;
        if (int16 code = ref.LoadTarget(object)) {
            ReportDBError(Owner(), code, source, line);
            // Nulling the pointer after a failed load keeps the destructor from unloading
            // something that was not loaded.
            object = nullptr;
        }
    }
    ~Loaded() {
        if (object)
            ref.UnloadTarget();
    }
    // A copy would unload the same target a second time.
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    T* get() const { return object; }

private:
    // Held by reference, so the on-demand reference must outlive the guard. In FParallelRoadwayRow
    // the traffic guard refers to a member of the loaded source, and its inner scope ends before
    // the source is unloaded.
    PtOnDemand<T>& ref;
    T* object = nullptr;
};

// Two references handed out held, for a row selection.
template <class A, class B>
void HandOut(PtOnDemand<A>& a, PtOnDemand<B>& b, FObject*& object, PtObject*& second) {
    // Both results start as null and stay so when a reference is empty or its load fails; unlike
    // Loaded, nothing is reported here. The two are independent, so one may be set without the
    // other.
    object = nullptr;
    second = nullptr;
    A* first = nullptr;
    if (a.HasTarget() && a.LoadTarget(first) == PtOK && first) {
        // Retain comes before UnloadTarget, so the object stays held after the load is undone. The
        // caller receives that extra hold and has to release it.
        first->Retain();
        object = first;
        a.UnloadTarget();
    }
    B* other = nullptr;
    if (b.HasTarget() && b.LoadTarget(other) == PtOK && other) {
        other->Retain();
        second = other;
        b.UnloadTarget();
    }
}

// A parallel roadway's point with the traffic of its five vehicle columns.
class FParallelRoadwayRow : public FSpreadRow {
public:
    FParallelRoadwayRow(EMSource* s, FPoint* p, int16 firstVehicle) : firstVehicle(firstVehicle) {
        source.SetTarget(s);
        point.SetTarget(p);
    }
    const PtOnDemandBase* GetObjectRef() const override { return &source; }
    const PtOnDemandBase* GetSecondRef() const override { return &point; }
    int GetRowKind() const override { return kRowData; }
    void GetObjects(FObject*& object, PtObject*& second) override { HandOut(source, point, object, second); }
    void FormatCells(TSpreadSheet& sheet, int r) override {
        // Columns count from 1 here. The name and the pavement type, columns 1 and 3, keep the
        // default alignment.
        sheet.SetAlign(2, r, 2, r, 1);
        sheet.SetAlign(4, r, 15, r, 1);
    }
    int VehicleColumnGroup(int16 type) const {
        // Turns a vehicle type into its column pair, or -1 when the table does not show it. With
        // firstVehicle 0, type 3 gives group 3; with firstVehicle 5, type 7 gives group 2, and
        // type 9 gives 4, which is outside the four user-defined groups.
        const int group = type - firstVehicle;
        return group >= 0 && group < (firstVehicle == 0 ? 5 : 4) ? group : -1;
    }
    void WriteCells(tablestream& s) override {
        s.Rewind();
        // Everything the row needs is loaded before the first cell is written, so a failure leaves
        // the row without cells rather than half filled.
        Loaded<EMSource> src(source, kRoadSource, 520);
        Loaded<FPoint> at(point, kRoadSource, 526);
        if (!src || !at)
            return;
        struct Info {
            bool set = false;
            int32 volume = 0;
            Float32KilometersMilesPerHour speed;
        } infos[5];
        // A roadway without a traffic choice is still written, with its vehicle cells empty; a
        // choice that cannot be loaded ends the row.
        if (src->trafficChoice.HasTarget()) {
            Loaded<FTrafficChoice> traffic(src->trafficChoice, kRoadSource, 560);
            if (!traffic)
                return;
            int filled = 0;
            // The loop can stop early once five groups are filled. A table of user-defined
            // vehicles has four groups at most, so there it runs through the whole set.
            for (int32 i = 0; i < traffic->vehicles.Count() && filled < 5; ++i) {
                FVehicleFlowStruct* flow = nullptr;
                if (int16 code = traffic->vehicles.Get(flow, i, PtFromStart)) {
                    ReportDBError(Owner(), code, kRoadSource, 575);
                    return;
                }
                const int group = VehicleColumnGroup(flow->vehicleType);
                // The first flow of a vehicle type wins; later flows of the same type are ignored
                // and do not count towards the five.
                if (group >= 0 && !infos[group].set) {
                    infos[group].set = true;
                    infos[group].volume = flow->volume;
                    infos[group].speed.value = flow->volumeSpeed.value;
                    ++filled;
                }
                // The values were copied into infos, so the flow can go back to its set before the
                // cells are written.
                traffic->vehicles.PutBack(flow);
            }
        }
        PutBlank(s);
        PutString(s, src->name);
        NextCell(s);
        s << src->number;
        PutBlank(s);
        NextCell(s);
        PutBlank(s);
        PutPavementType(s, src->pavement);
        NextCell(s);
        s.precision(1);
        PutConverted(s, at->x);
        PutBlank(s);
        NextCell(s);
        s.precision(2);
        PutConverted(s, at->y);
        PutBlank(s);
        NextCell(s);
        s.precision(0);
        // Each group moves on by two cells whether it is set or not, which keeps later groups
        // under their headings. If just group 1 is set, cells 6 and 7 stay empty and its volume
        // and speed land in 8 and 9.
        for (const Info& info : infos) {
            if (info.set) {
                s << info.volume;
                PutBlank(s);
                NextCell(s);
                PutConverted(s, info.speed);
                PutBlank(s);
            } else {
                NextCell(s);
            }
            NextCell(s);
        }
        s.precision(1);
        EndRow(s);
    }

private:
    PtOnDemand<EMSource> source;
    PtOnDemand<FPoint> point;
    int16 firstVehicle;
};

// A surface point: the surface's name on its first point, the point's number, position, height and NRC.
class FParallelCrossRow : public FSpreadRow {
public:
    FParallelCrossRow(EMSurface* s, EMSurfacePoint* p, int16 mode) : mode(mode) {
        // Null arguments leave the reference without a target; WriteCells then finds no point and
        // writes no cells.
        if (s)
            surface.SetTarget(s);
        if (p)
            point.SetTarget(p);
    }
    const PtOnDemandBase* GetObjectRef() const override { return &surface; }
    const PtOnDemandBase* GetSecondRef() const override { return &point; }
    int GetRowKind() const override { return kRowData; }
    void GetObjects(FObject*& object, PtObject*& second) override { HandOut(surface, point, object, second); }
    void FormatCells(TSpreadSheet& sheet, int r) override { sheet.SetAlign(3, r, 6, r, 1); }
    void WriteCells(tablestream& s) override {
        s.Rewind();
        Loaded<EMSurfacePoint> at(point, kCrossSource, 400);
        if (!at)
            return;
        // The surface is loaded just for mode 0, the first point, which carries the name. Other
        // points leave the first cell empty.
        if (mode == 0) {
            Loaded<EMSurface> owner(surface, kCrossSource, 395);
            if (!owner)
                return;
            PutBlank(s);
            PutString(s, owner->name);
        }
        // Two steps: out of the name column and over the narrow spacer into the point number.
        NextCell(s);
        NextCell(s);
        s << at->pointNumber;
        PutBlank(s);
        NextCell(s);
        s.precision(1);
        PutConverted(s, at->x);
        PutBlank(s);
        NextCell(s);
        s.precision(2);
        PutConverted(s, at->y);
        PutBlank(s);
        NextCell(s);
        // The NRC belongs to the segment that starts at this point, so mode 2, the last point,
        // shows none. It is written with the two decimals still set for the height.
        if (mode != 2)
            s << at->nrc;
        s.precision(1);
        EndRow(s);
    }

protected:
    PtOnDemand<EMSurface> surface;
    PtOnDemand<EMSurfacePoint> point;
    int16 mode;
};

// The notes of a surface point, below the surfaces' notes: "Surface1::7  tall panel".
class FParallelCrossSegmentNoteRow : public FParallelCrossRow {
public:
    // The mode passed on is not used for the text, since WriteCells is replaced here. The separate
    // row kind lets SkipRows tell these notes from the surfaces' own.
    FParallelCrossSegmentNoteRow(EMSurface* s, EMSurfacePoint* p) : FParallelCrossRow(s, p, 0) {}
    int GetRowKind() const override { return kRowSegmentNote; }
    void WriteCells(tablestream& s) override {
        s.Rewind();
        if (!point.HasTarget())
            return;
        Loaded<EMSurfacePoint> at(point, kCrossSource, 470);
        Loaded<EMSurface> owner(surface, kCrossSource, 476);
        if (!at || !owner)
            return;
        char text[200];
        // snprintf stops at the buffer's size, so a name and note that together need more than 199
        // characters are cut and still end properly.
        std::snprintf(text, sizeof text, "%s::%d  %s", owner->name.c_str(), at->pointNumber,
                      at->notes.c_str());
        s.PutText(text);
        EndRow(s);
    }
};

// An analysis location: its name, its point and the level its design's calculation gave it.
class FParallelReceiverRow : public FSpreadRow {
public:
    FParallelReceiverRow(EMReceiver* r, FPoint* p, EMDesign* d) : design(d) {
        if (r)
            location.SetTarget(r);
        if (p)
            point.SetTarget(p);
        // The row reads the design's state whenever it is written, so it takes its own hold on the
        // design, independent of the table's, and gives it back in the destructor.
        if (design)
            design->Remember();
    }
    ~FParallelReceiverRow() override {
        if (design)
            design->Forget();
    }
    const PtOnDemandBase* GetObjectRef() const override { return &location; }
    const PtOnDemandBase* GetSecondRef() const override { return &point; }
    int GetRowKind() const override { return kRowData; }
    void GetObjects(FObject*& object, PtObject*& second) override {
        HandOut(location, point, object, second);
    }
    void FormatCells(TSpreadSheet& sheet, int r) override { sheet.SetAlign(2, r, 4, r, 1); }
    void WriteCells(tablestream& s) override {
        s.Rewind();
        Loaded<EMReceiver> at(location, kLocationSource, 330);
        Loaded<FPoint> p(point, kLocationSource, 336);
        if (!at || !p)
            return;
        PutBlank(s);
        PutString(s, at->name);
        NextCell(s);
        s.precision(1);
        PutConverted(s, p->x);
        PutBlank(s);
        NextCell(s);
        s.precision(2);
        PutConverted(s, p->y);
        PutBlank(s);
        NextCell(s);
        s.precision(1);
        // Both tests must pass: the design has to be in state 1, and this location must have a
        // level other than kNotCalculated. Otherwise dashes stand in the cell, so a missing result
        // is not mistaken for an increase of 0.
        if (design && design->state == 1 && at->level != kNotCalculated) {
            s << at->level;
            PutBlank(s);
        } else {
            s.PutText("--- ");
        }
        EndRow(s);
    }

private:
    PtOnDemand<EMReceiver> location;
    PtOnDemand<FPoint> point;
    EMDesign* design;
};

// Walks a design set from its start, visiting each member; a failed fetch is reported and ends the walk.
template <class T, class Visit> void Walk(PtLSet<T>& set, const char* source, int line, Visit visit) {
    // Count is read afresh on each pass. The visitor gets the member, its index from 0 and the
    // count, which lets a caller recognise the first and the last member.
    for (int32 i = 0; i < set.Count(); ++i) {
        T* member = nullptr;
        if (int16 code = set.Get(member, i, PtFromStart)) {
            ReportDBError(Owner(), code, source, line);
            return;
        }
        // The member goes back to the set even when the visitor asks to stop. A visitor must
        // therefore not keep the bare pointer; the rows keep on-demand references instead.
        const bool more = visit(member, i, set.Count());
        set.PutBack(member);
        if (!more)
            return;
    }
}

bool Open(FVEPDocument& doc, const char* description, EMDesign*& slot, EMDesign* design) {
    // The slot must be filled before the template is asked for its view, because the table's
    // constructor empties it through TakeSlot.
    slot = design;
    const bool made = OpenViewFromTemplate(doc, FindRunTemplate(doc, description), nullptr) != nullptr;
    // The slot holds a design only between an opener and its table.
    slot = nullptr;
    return made;
}

} // namespace

// ---- the shared part

FParallelDesignTable::FParallelDesignTable(FVEPDocument& document, int resourceId, const FTableDesign& d,
                                           EMDesign* shown)
    : FTableView(document, nullptr, resourceId, d), design(shown) {
    if (design)
        design->Remember();
}

FParallelDesignTable::~FParallelDesignTable() {
    // The rows are flushed while the design is still held, since they refer to its parts.
    Rows().Flush();
    if (design)
        design->Forget();
    design = nullptr;
}

std::string FParallelDesignTable::GetDesignName() {
    return design ? design->name.str() : std::string();
}

// The item is a pointer passed as an integer, and the code alone tells which record it points to.
// Codes not handled here go on to FTableView.
bool FParallelDesignTable::HandleNotification(int code, std::intptr_t item) {
    if (code == vnParallelDesignDeleted)
        return OnDesignDeleted(reinterpret_cast<FDesignRecord*>(item));
    if (code == vnParallelDesignReplaced)
        return OnDesignReplaced(reinterpret_cast<FDesignPairRecord*>(item));
    return FTableView::HandleNotification(code, item);
}

bool FParallelDesignTable::VnObjectDeleted(ViewNotificationStruct* record) {
    // A record whose reference already carries an identity needs no conversion and goes straight
    // to the base class.
    if (!record || !record->object.HasTarget() || record->object.TargetId())
        return FTableView::VnObjectDeleted(record);
    PtOnDemand<FObject> probe;
    static_cast<PtOnDemandBase&>(probe) = record->object;
    FObject* object = nullptr;
    // Whether the object belongs to this table is settled now, while it can still be loaded and
    // its owning design read. An object of another design or kind leaves the rows as they are.
    if (probe.LoadTarget(object) != PtOK || !object || !AcceptsObject(record))
        return true;
    ViewNotificationStruct byIdentity;
    byIdentity.viewType = record->viewType;
    // The base class gets a record that names the object by identity, so its rows can be matched
    // without loading it.
    static_cast<PtOnDemandBase&>(byIdentity.object) = FIdentityReference<FObject>(object);
    byIdentity.value = record->value;
    probe.UnloadTarget();
    // Accepted already: the deleted object cannot be read again by its identity.
    acceptingDeleted = true;
    const bool removed = FTableView::VnObjectDeleted(&byIdentity);
    acceptingDeleted = false;
    return removed;
}

bool FParallelDesignTable::OnDesignDeleted(FDesignRecord* record) {
    // The record holds a pointer to a design pointer, so both levels are checked before the
    // comparison. A deletion of some other design is ignored.
    if (!record || !record->design || !*record->design || *record->design != design)
        return true;
    design->Forget();
    // Nulling the pointer keeps the destructor from calling Forget a second time.
    design = nullptr;
    Rows().Flush();
    // Inside an MDI frame the frame is closed, since closing just the view would leave its frame
    // behind; without one the view closes itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
    return true;
}

bool FParallelDesignTable::OnDesignReplaced(FDesignPairRecord* record) {
    if (!design || !record || record->replaced != design || !record->replacement)
        return true;
    auto* replacement = dynamic_cast<EMDesign*>(record->replacement);
    if (!replacement)
        return true;
    // The table's hold moves from the old design to the new one before VnRevert, so rows loaded
    // from then on come from the replacement.
    design->Forget();
    design = replacement;
    design->Remember();
    VnRevert(false);
    return true;
}

bool FParallelDesignTable::IsOwnPart(ViewNotificationStruct* record, int16 kind, const char* source,
                                     int line) {
    if (!record || !record->object.HasTarget() || record->viewType != kind || !design)
        return false;
    PtOnDemand<FObject> ref;
    static_cast<PtOnDemandBase&>(ref) = record->object;
    FObject* object = nullptr;
    if (int16 code = ref.LoadTarget(object)) {
        ReportDBError(HandleOf(this), code, source, line);
        return false;
    }
    object->Remember();
    // The owning design is found through whichever of the three part classes the object is. Any
    // other class leaves owner null and the answer false.
    const EMDesignOnDemand* owner = nullptr;
    if (auto* r = dynamic_cast<EMReceiver*>(object))
        owner = &r->design;
    else if (auto* s = dynamic_cast<EMSource*>(object))
        owner = &s->design;
    else if (auto* s = dynamic_cast<EMSurface*>(object))
        owner = &s->design;
    const bool own = owner && owner->RefersTo(design);
    object->Forget();
    ref.UnloadTarget();
    return own;
}

int FParallelDesignTable::SkipRows(int from, int kind) const {
    // Returns the index of the first row from the given one on that is of another kind, or the row
    // count. With two heading rows, three data rows and a note, skipping headings from 0 gives 2,
    // and skipping data from 2 gives 5.
    FSpreadRowList& rows = const_cast<FParallelDesignTable*>(this)->Rows();
    while (from < rows.Count() && rows[from]->GetRowKind() == kind)
        ++from;
    return from;
}

int FParallelDesignTable::SkipRowsOf(int from, int kind, const PtOnDemandBase& object) const {
    FSpreadRowList& rows = const_cast<FParallelDesignTable*>(this)->Rows();
    // Stops also at the first row of another object, so it passes over one object's run of rows;
    // if that object has none at this place, the index comes back unchanged.
    while (from < rows.Count() && rows[from]->GetRowKind() == kind && rows[from]->GetObjectRef() &&
           rows[from]->GetObjectRef()->SameTarget(object))
        ++from;
    return from;
}

// ---- roadways

FParallelRoadwayInputTable::FParallelRoadwayInputTable(FVEPDocument& document, int16 first)
    : FParallelDesignTable(document, 13100, RoadwayDesign(), TakeSlot(designToShow)), firstVehicle(first) {}

int FParallelRoadwayInputTable::VehicleFromDigit(char digit) {
    // Nine is the answer for a digit without a vehicle. The digit '3' gives type 2 in the standard
    // table and 7 in the user-defined one, where '5' already gives 9.
    const int n = digit - '1';
    if (firstVehicle == 0)
        return n >= 0 && n <= 4 ? n : 9;
    return n >= 0 && n <= 3 ? n + 5 : 9;
}

bool FParallelRoadwayInputTable::AcceptsObject(ViewNotificationStruct* record) {
    return acceptingDeleted || IsOwnPart(record, kViewPBSource, kRoadSource, 660);
}

void FParallelRoadwayInputTable::LoadAllRows() {
    // Data begins after the rows already present. Both positions must be set before the walk, as
    // AddObjectRows with adding false relies on them and moves them on.
    dataEnd = Rows().Count();
    noteCount = 0;
    if (design)
        Walk(design->sources, kRoadSource, 236, [this](EMSource* s, int32, int32) {
            AddObjectRows(s, false);
            return true;
        });
}

void FParallelRoadwayInputTable::AddObjectRows(FObject* object, bool adding) {
    auto* source = dynamic_cast<EMSource*>(object);
    if (!source)
        return;
    if (adding) {
        // For a single added roadway the positions are worked out again from the row kinds, which
        // places its rows after the existing data and its note after the existing notes.
        dataEnd = SkipRows(SkipRows(0, kRowHeading), kRowData);
        noteCount = SkipRows(dataEnd, kRowNote) - dataEnd;
    }
    if (!source->description.str().empty()) {
        Rows().AddAt(std::make_unique<FNoteRow>(source, nullptr), dataEnd + noteCount);
        ++noteCount;
    }
    Walk(source->points, kRoadSource, 300, [&](FPoint* p, int32, int32) {
        // Inserting at dataEnd pushes the notes down, so noteCount stays right. With 14 rows
        // present, a described roadway of two points puts its note at 14 and its points at 14 and
        // 15, which moves the note to 16; the next note goes to 16 + 1 = 17.
        Rows().AddAt(std::make_unique<FParallelRoadwayRow>(source, p, firstVehicle), dataEnd++);
        return true;
    });
}

void FParallelRoadwayInputTable::InsertObjectRows(const PtOnDemandBase& ref) {
    // Finds where the rows of one roadway belong and adds none itself; AddObjectRows with adding
    // false then uses the positions. Data and notes are followed side by side past each roadway
    // that comes before the wanted one in the design, so the design's order is kept. If the
    // roadway is not in the set, both positions end up after the last roadway's rows.
    dataEnd = SkipRows(0, kRowHeading);
    int notesAt = SkipRows(dataEnd, kRowData);
    if (design)
        Walk(design->sources, kRoadSource, 340, [&](EMSource* s, int32, int32) {
            if (ref.RefersTo(s))
                return false;
            PtOnDemand<EMSource> here;
            here.SetTarget(s);
            dataEnd = SkipRowsOf(dataEnd, kRowData, here);
            notesAt = SkipRowsOf(notesAt, kRowNote, here);
            return true;
        });
    noteCount = notesAt - dataEnd;
}

bool FParallelRoadwayInputTable::HandleNotification(int code, std::intptr_t item) {
    if (code == vnParallelTrafficChoiceChanged)
        return OnParallelTrafficChoiceChanged(
            reinterpret_cast<ParallelTrafficChoiceNotificationStruct*>(item));
    return FParallelDesignTable::HandleNotification(code, item);
}

bool FParallelRoadwayInputTable::OnParallelTrafficChoiceChanged(
    ParallelTrafficChoiceNotificationStruct* record) {
    // Changes in other designs are ignored, as are records without a source or a choice.
    if (!record || !design || record->design != design || !record->source || !record->choice.HasTarget())
        return true;
    for (int i = 0; i < Rows().Count(); ++i) {
        const PtOnDemandBase* ref = Rows()[i]->GetObjectRef();
        if (!ref || !ref->HasTarget() || !ref->RefersTo(record->source))
            continue;
        // A row that is not in the sheet has no cells to rewrite. Sheet rows count from 1 and the
        // row list from 0, hence i + 1.
        if (Rows()[i]->Flags & kRowInSheet) {
            spreadstream s(kRowStreamSize, UnitSystem());
            Rows().WriteRow(&Sheet(), i + 1, s);
        }
        break;
    }
    return true;
}

// ---- cross section

FParallelCrossInputTable::FParallelCrossInputTable(FVEPDocument& document)
    : FParallelDesignTable(document, 13200, CrossDesign(), TakeSlot(designToShow)) {}

bool FParallelCrossInputTable::AcceptsObject(ViewNotificationStruct* record) {
    return acceptingDeleted || IsOwnPart(record, kViewPBSurface, kCrossSource, 560);
}

void FParallelCrossInputTable::LoadAllRows() {
    // Three blocks follow the heading: points, surface notes, then segment notes. pointIndex is a
    // row index, while the two offsets are lengths of the note blocks, so inserting a point shifts
    // the notes without changing either offset.
    pointIndex = Rows().Count();
    surfaceNoteOffset = 0;
    segmentNoteOffset = 0;
    if (design)
        Walk(design->surfaces, kCrossSource, 180, [this](EMSurface* s, int32, int32) {
            AddObjectRows(s, false);
            return true;
        });
}

void FParallelCrossInputTable::AddObjectRows(FObject* object, bool adding) {
    auto* surface = dynamic_cast<EMSurface*>(object);
    if (!surface)
        return;
    if (adding) {
        // Recovers the same three positions from the rows present, each block being searched from
        // the end of the one before.
        pointIndex = SkipRows(SkipRows(0, kRowHeading), kRowData);
        const int notes = SkipRows(pointIndex, kRowNote);
        surfaceNoteOffset = notes - pointIndex;
        segmentNoteOffset = SkipRows(notes, kRowSegmentNote) - notes;
    }
    if (!surface->description.str().empty()) {
        Rows().AddAt(std::make_unique<FNoteRow>(surface, nullptr), pointIndex + surfaceNoteOffset);
        ++surfaceNoteOffset;
    }
    Walk(surface->points, kCrossSource, 250, [&](FPoint* point, int32 k, int32 n) {
        auto* p = dynamic_cast<EMSurfacePoint*>(point);
        if (!p)
            return true;
        // Four points get the modes 0, 1, 1 and 2. FParallelCrossRow shows the surface's name for
        // 0 and leaves out the NRC for 2.
        const int16 mode = k == 0 ? 0 : k + 1 == n ? 2 : 1;
        Rows().AddAt(std::make_unique<FParallelCrossRow>(surface, p, mode), pointIndex++);
        if (!p->notes.str().empty()) {
            // pointIndex has already moved past the new point. With pointIndex 13, no notes yet
            // and a described surface, the surface note goes to 13, the first point to 13, and
            // that point's note to 14 + 1 + 0 = 15.
            Rows().AddAt(std::make_unique<FParallelCrossSegmentNoteRow>(surface, p),
                         pointIndex + surfaceNoteOffset + segmentNoteOffset);
            ++segmentNoteOffset;
        }
        return true;
    });
}

void FParallelCrossInputTable::InsertObjectRows(const PtOnDemandBase& ref) {
    // Starts each index at the top of its block and moves it past the rows of the surfaces that
    // precede the wanted one. A surface without notes leaves its note index where it was.
    int points = SkipRows(0, kRowHeading);
    int surfaceNotes = SkipRows(points, kRowData);
    int segmentNotes = SkipRows(surfaceNotes, kRowNote);
    if (design)
        Walk(design->surfaces, kCrossSource, 300, [&](EMSurface* s, int32, int32) {
            if (ref.RefersTo(s))
                return false;
            PtOnDemand<EMSurface> here;
            here.SetTarget(s);
            points = SkipRowsOf(points, kRowData, here);
            surfaceNotes = SkipRowsOf(surfaceNotes, kRowNote, here);
            segmentNotes = SkipRowsOf(segmentNotes, kRowSegmentNote, here);
            return true;
        });
    pointIndex = points;
    // The indices are turned back into the form AddObjectRows expects: the surface notes relative
    // to the points, the segment notes relative to the surface notes.
    surfaceNoteOffset = surfaceNotes - points;
    segmentNoteOffset = segmentNotes - surfaceNotes;
}

// ---- analysis locations

FParallelLocationTable::FParallelLocationTable(FVEPDocument& document)
    : FParallelDesignTable(document, 13300, LocationDesign(), TakeSlot(designToShow)) {}

bool FParallelLocationTable::AcceptsObject(ViewNotificationStruct* record) {
    return acceptingDeleted || IsOwnPart(record, kViewPBReceiver, kLocationSource, 480);
}

void FParallelLocationTable::LoadAllRows() {
    // Same layout as the roadway table, with locations first and their notes below; noteOffset is
    // the length of the note block so far.
    locationIndex = Rows().Count();
    noteOffset = 0;
    if (design)
        Walk(design->receivers, kLocationSource, 160, [this](EMReceiver* r, int32, int32) {
            AddObjectRows(r, false);
            return true;
        });
}

void FParallelLocationTable::AddObjectRows(FObject* object, bool adding) {
    auto* location = dynamic_cast<EMReceiver*>(object);
    if (!location)
        return;
    if (adding) {
        locationIndex = SkipRows(SkipRows(0, kRowHeading), kRowData);
        noteOffset = SkipRows(locationIndex, kRowNote) - locationIndex;
    }
    if (!location->description.str().empty()) {
        Rows().AddAt(std::make_unique<FNoteRow>(location, nullptr), locationIndex + noteOffset);
        ++noteOffset;
    }
    Walk(location->points, kLocationSource, 230, [&](FPoint* p, int32, int32) {
        // The design goes along with each row because the row needs its state to decide between
        // the level and the dashes.
        Rows().AddAt(std::make_unique<FParallelReceiverRow>(location, p, design), locationIndex++);
        return true;
    });
}

void FParallelLocationTable::InsertObjectRows(const PtOnDemandBase& ref) {
    // Like the other tables, sets the positions for a location's place in the design's order and
    // leaves adding the rows to AddObjectRows.
    int locations = SkipRows(0, kRowHeading);
    int notes = SkipRows(locations, kRowData);
    if (design)
        Walk(design->receivers, kLocationSource, 270, [&](EMReceiver* r, int32, int32) {
            if (ref.RefersTo(r))
                return false;
            PtOnDemand<EMReceiver> here;
            here.SetTarget(r);
            locations = SkipRowsOf(locations, kRowData, here);
            notes = SkipRowsOf(notes, kRowNote, here);
            return true;
        });
    locationIndex = locations;
    noteOffset = notes - locations;
}

bool FParallelLocationTable::HandleNotification(int code, std::intptr_t item) {
    if (code == vnParallelDesignCalculated)
        return OnDesignCalculated(reinterpret_cast<FDesignRecord*>(item));
    return FParallelDesignTable::HandleNotification(code, item);
}

bool FParallelLocationTable::OnDesignCalculated(FDesignRecord* record) {
    // Other designs' calculations are ignored. The levels shown come from the receivers, so a new
    // calculation of this design calls for a refresh of the table.
    if (design && record && record->design && *record->design == design)
        VnRevert(false);
    return true;
}

// ---- openers

bool OpenPredefinedParallelRoadwayTable(FVEPDocument& doc, EMDesign* design) {
    // The standard and the user-defined roadway tables share one slot in their base class. That
    // works because the slot is emptied within each opening; the template name decides which of
    // the two is made.
    return Open(doc, kParallelRoadwayTableName, FParallelRoadwayInputTable::designToShow, design);
}
bool OpenUserDefinedParallelRoadwayTable(FVEPDocument& doc, EMDesign* design) {
    return Open(doc, kUserParallelRoadwayTableName, FParallelRoadwayInputTable::designToShow, design);
}
bool OpenParallelCrossInputTable(FVEPDocument& doc, EMDesign* design) {
    return Open(doc, kParallelCrossTableName, FParallelCrossInputTable::designToShow, design);
}
bool OpenParallelLocationTable(FVEPDocument& doc, EMDesign* design) {
    return Open(doc, kParallelLocationTableName, FParallelLocationTable::designToShow, design);
}

void InstallParallelTables() {
    // The names registered here are the same constants by which the openers look up their
    // templates, so a class and its opener have to use the same one.
    InstallProgramViewClasses(
        {{kParallelCrossTableName, ViewClassOf<FParallelCrossInputTable>()},
         {kParallelLocationTableName, ViewClassOf<FParallelLocationTable>()},
         {kParallelRoadwayTableName, ViewClassOf<FPredefinedParallelRoadwayTable>()},
         {kUserParallelRoadwayTableName, ViewClassOf<FUserDefinedParallelRoadwayTable>()}});
    InstallParallelTableOpener(CM_PB_TABLE_ROADWAYS, &OpenPredefinedParallelRoadwayTable);
    InstallParallelTableOpener(CM_PB_TABLE_USER_ROADWAYS, &OpenUserDefinedParallelRoadwayTable);
    InstallParallelTableOpener(CM_PB_TABLE_CROSS_SECTION, &OpenParallelCrossInputTable);
    InstallParallelTableOpener(CM_PB_TABLE_LOCATIONS, &OpenParallelLocationTable);
}
