/*
 * Builds a plan drawing from a document's objects and keeps it in two linked forms: screen
 * entities, used for picking and selection, and the kit's data area, which holds layers, line
 * types, blocks and kit entities. The object sets are walked into segments, and these enter both
 * forms while the extents grow around them. Layers are made before the drawing is built, and an
 * entity leaves the kit's list before its screen entity is deleted. A parasite shows its host's
 * lists through a data area of its own and must let go of them before either side is destroyed.
 */
#include "UI/cadwindow/FQZData.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FObject.h"
#include "SCRNENTY/FPlanScreenEntities.h"
#include "cadkit/qz_dxf.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_prim.h"
#include "cadkit/qz_space.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Passed with __LINE__ to the error reports, so that a message leads back to the call that failed.
constexpr const char* kSource = "UI/FQZDATA";
constexpr unsigned kNotDrawnMessage = 25145;
constexpr const char* kNotDrawnCaption = "Drawing Not Complete";

// The layers in the order they are made, with their colour and the filter flag that thaws them.
struct LayerRow {
    const char* name;
    int16 color;
    int flag;
};
// A name here must also stand in kSlotNames, spelled the same, because UpdateLayerTable uses
// SlotIndex of it as an array index without testing for -1. The two orders differ: "EL" is row 2
// here but slot index 3 there.
constexpr LayerRow kLayers[FQZData::kLayerCount] = {
    {"Recv", 0, 3},      {"GZ", 0, 5},         {"EL", 3, 4},      {"Bldng", 1, 7},    {"Brrr", 1, 1},
    {"Road", 0, 2},      {"TZ", 3, 6},         {"Contr", 6, 8},   {"DXF", 0, 9},      {"DXF W", 256, 12},
    {"Attitude", 0, 10}, {"Contr DXF", 0, 11}, {"Recv T", 0, 15}, {"GZ T", 0, 17},    {"EL T", 3, 16},
    {"Bldng T", 1, 19},  {"Brrr T", 1, 13},    {"Road T", 0, 14}, {"TZ T", 3, 18},    {"Contr T", 6, 20},
    {"DXF T", 0, 21},    {"Recv N", 0, 24},    {"GZ N", 0, 26},   {"EL N", 3, 25},    {"Bldng N", 1, 28},
    {"Brrr N", 1, 22},   {"Road N", 0, 23},    {"TZ N", 3, 27},   {"Contr N", 6, 29}, {"DXF N", 0, 30}};

// The order the slots are kept in.
constexpr const char* kSlotNames[FQZData::kLayerCount] = {
    "Recv",  "GZ",       "TZ",     "EL",   "Bldng", "Brrr",    "Road",    "Contr",  "DXF",     "Contr DXF",
    "DXF W", "Attitude", "Recv T", "GZ T", "TZ T",  "EL T",    "Bldng T", "Brrr T", "Road T",  "Contr T",
    "DXF T", "Recv N",   "GZ N",   "TZ N", "EL N",  "Bldng N", "Brrr N",  "Road N", "Contr N", "DXF N"};

// Compares whole names, case included, so "Recv" does not match "Recv T". An unknown name gives
// -1.
int SlotIndex(const char* name) {
    for (int i = 0; i < FQZData::kLayerCount; ++i)
        if (std::string(kSlotNames[i]) == name)
            return i;
    return -1;
}

HWND OwnerOf(const FEntityWindow* window) {
    return window ? window->Handle() : nullptr;
}

// An entity and its record both made; otherwise the error is shown and whichever was made is freed.
bool BothMade(const FEntityWindow* window, QZ_ENTITY* entity, void* record, int line) {
    if (entity && record)
        return true;
    ShowQZCADError(OwnerOf(window), 0, kSource, line);
    // The record is not attached to the entity yet, so each is released on its own; free accepts
    // null when the record is the one that failed.
    std::free(record);
    if (entity)
        QZ_PURGE_ENTITY(entity);
    return false;
}

// The screen entity of one segment by the object's type code; null for the types that have none.
FScreenEntity* MakeEntity(FPolylineObject* object, const FPointOnDemand& start, const FPointOnDemand& end,
                          int16 firstSegment) {
    // A receiver is a single point and ignores end; the roadway also takes the first-segment mark.
    // The new entity belongs to the caller, which either lists it or deletes it.
    switch (object->GetTypeCode()) {
    case kTypeReceiver:
        return new FReceiverScreenEntity(object, start);
    case kTypeRoadway:
        return new FRoadwayScreenEntity(start, end, object, firstSegment);
    case kTypeBarrier:
        return new FBarrierScreenEntity(start, end, object);
    case kTypeBuilding:
        return new FBuildingScreenEntity(start, end, object);
    case kTypeElevationLine:
        return new FElevationLineScreenEntity(start, end, object);
    case kTypeGroundZone:
        return new FGroundZoneScreenEntity(start, end, object);
    case kTypeTreeZone:
        return new FTreeZoneScreenEntity(start, end, object);
    case kTypeContourZone:
        return new FContourZoneScreenEntity(start, end, object);
    case kTypeDXFObject:
        return new FDXFScreenEntity(start, end, object);
    default:
        return nullptr;
    }
}

} // namespace

void ShowQZCADError(HWND window, int code, const char* sourceFile, int line) {
    char text[300];
    // The name is cut to 250 characters to leave room in the 300-byte buffer for the fixed words
    // and the two numbers. snprintf cuts whatever still does not fit and ends the text with a
    // null.
    std::string file = sourceFile ? std::string(sourceFile).substr(0, 250) : std::string();
    std::snprintf(text, sizeof text, "QZCAD Error (%d) at line: %d of %s \n", code, line, file.c_str());
    MessageBox(window, text, "QZCAD Error", MB_OK | MB_ICONSTOP);
}

// ---- construction

FQZData::FQZData(FVEPDocument* document, FEntityWindow* window) : window(window), document(document) {
    Construct();
}

FQZData::FQZData(FVEPDocument* document, HWND owner)
    : window(nullptr), document(document), ownerWindow(std::make_unique<FOwnerWindow>(owner)) {
    window = ownerWindow.get();
    Construct();
}

void FQZData::Construct() {
    entities = new FScreenEntityList;
    dataArea = QZ_CREATE_DATA_AREA();
    if (!dataArea) {
        FResourceString text(ApplicationModule(), 200);
        MessageBox(nullptr, text.Load(25033), "QZCAD Memory Error", MB_OK);
        // Leaves before the extents are made. Callers such as the factory therefore test the
        // extents as well as the data area.
        return;
    }
    extentsMin = new FPoint;
    extentsMax = new FPoint;
    // The minimum starts far above plausible coordinates, so a box that no entity has set is
    // inverted, which BuildDrawing takes as an empty drawing.
    extentsMin->x.value = extentsMin->y.value = extentsMin->z.value = 9.0e9f;
}

FQZData::~FQZData() {
    // Walks a copy because HostGone erases the parasite from this very vector. It comes first,
    // while the lists and the data area still exist: the parasites compare their list pointers
    // with the host's before dropping them.
    for (FQZDataParasite* parasite : std::vector<FQZDataParasite*>(parasites))
        parasite->HostGone();
    if (entities) {
        for (FScreenEntity* e : *entities)
            delete e;
        delete entities;
    }
    if (dataArea)
        QZ_PURGE_DATA_AREA(dataArea);
    delete extentsMin;
    delete extentsMax;
}

// ---- building

void FQZData::BuildDrawing(FPoint& min, FPoint& max) {
    if (!dataArea)
        return;
    {
        // The scope ends with the inner block, so the wait cursor goes away once the drawing is
        // built.
        FWaitCursorScope wait;
        if (document) {
            for (PtAllSetBase* set : {document->Barriers(), document->Buildings(), document->Roadways(),
                                      document->ElevationLines(), document->GroundZones(),
                                      document->TreeZones(), document->Receivers(), document->DXFPolylines(),
                                      document->ContourZones(), document->EMDesigns()})
                AddObjectSet(set);
        }
        CreateAttitudeIndicator();
        FPoint& lo = *extentsMin;
        FPoint& hi = *extentsMax;
        // A maximum below the minimum means that no entity set the box. The drawing then gets a
        // default area from (0, 0) to (640, 480), so a view has something to fit.
        if (hi.x.value + DrawingTolerance(hi.x.value) < lo.x.value) {
            lo = screen_entity::PointAt(0, 0, 0);
            hi = screen_entity::PointAt(640, 480, 0);
        }
        // A box without width cannot be scaled to a window. If the entities all lie at x = 500,
        // the maximum becomes 510; the height is treated the same way below.
        if (hi.x.value - DrawingTolerance(hi.x.value) <= lo.x.value)
            hi.x.value = lo.x.value + 10.0f;
        if (hi.y.value - DrawingTolerance(hi.y.value) <= lo.y.value)
            hi.y.value = lo.y.value + 10.0f;
        // The factory passes the extents themselves as min and max, in which case there is nothing
        // to copy.
        if (&min != &lo)
            min = lo;
        if (&max != &hi)
            max = hi;
    }
}

// Walks the set by seeking one step at a time and adds each object fetched. PtEndOfSet is the
// normal way out; another code ends the walk early and is reported.
void FQZData::AddObjectSet(PtAllSetBase* set) {
    if (!set || !dataArea)
        return;
    int16 code = set->Seek(0, PtFromStart);
    while (code == PtOK) {
        PtObject* object = nullptr;
        int16 fetched = set->GetObject(object, 0, PtFromCurrent);
        if (fetched != PtOK) {
            // One object that cannot be fetched is reported and passed over; the walk goes on with
            // the next.
            ReportDBError(OwnerOf(window), fetched, kSource, __LINE__);
        } else {
            // An object that is not an FObject becomes null in the cast, and UpdateObject ignores
            // null. The fetched pointer itself is still put back, so each successful GetObject has
            // its PutBack.
            UpdateObject(dynamic_cast<FObject*>(object), QZ_ADD, true, false);
            set->PutBack(object);
        }
        code = set->Seek(1, PtFromCurrent);
    }
    if (code != PtEndOfSet)
        ReportDBError(OwnerOf(window), code, kSource, __LINE__);
}

// Modifying is deleting and adding again: the object's old entities go, and new ones are made from
// its current points. Extents only grow or restart here; taking entities out does not shrink them,
// which is left to RecomputeExtents.
void FQZData::UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw) {
    if (!object || !dataArea)
        return;
    if (uflag == QZ_MODIFY || uflag == QZ_DELETE) {
        PtOnDemand<FPolylineObject> ref;
        ref.SetTarget(object);
        FScreenEntityList found;
        FindEntitiesOfObject(found, ref);
        DeleteEntities(found, draw);
        if (uflag == QZ_DELETE)
            return;
    }
    auto* polyline = dynamic_cast<FPolylineObject*>(object);
    if (!polyline)
        return;
    // A receiver object gives one entity per point, other types one per pair of neighbouring
    // points. Points A, B, C make three receivers, but two segments, A-B and B-C.
    const bool receiver = polyline->GetTypeCode() == kTypeReceiver;
    FPointOnDemand start, end;
    int16 code = polyline->GetFirstPointRef(start);
    // A line object with a single point gets PtEndOfSet here, so it makes no segment and reports
    // no error.
    if (code == PtOK && !receiver)
        code = polyline->GetNextPointRef(end);
    int16 first = 1;
    while (code == PtOK) {
        if (FScreenEntity* entity = MakeEntity(polyline, start, end, first)) {
            // The list is the owner once AddEntity returns true. A refused duplicate never reaches
            // the kit and is deleted in the other branch.
            if (AddEntity(*entities, entity, duplicateCheck)) {
                entity->UpdateDrawing(window, dataArea, QZ_ADD, draw);
                // The first entity in the list sets the box and later ones widen it, so the
                // inverted starting values do not leak into the result.
                if (entities->size() == 1)
                    entity->InitExtents(*extentsMin, *extentsMax);
                else
                    entity->GrowExtents(*extentsMin, *extentsMax);
            } else {
                delete entity;
            }
        }
        // Cleared after the first step even if that step made no entity or was refused as a
        // duplicate; the mark follows the position in the object, not the number of entities
        // added.
        first = 0;
        if (receiver) {
            code = polyline->GetNextPointRef(start);
        } else {
            // The end of this segment is the start of the next, which keeps the chain unbroken.
            start = end;
            code = polyline->GetNextPointRef(end);
        }
    }
    // Both references are released on every way out of the loop, also after an error. For a
    // receiver, end was never filled.
    polyline->ReleasePointRef(start);
    polyline->ReleasePointRef(end);
    if (code != PtEndOfSet)
        ReportDBError(OwnerOf(window), code, kSource, __LINE__);
}

// Returns false for null or a duplicate, and the entity then stays with the caller. New entities
// go to the front, so the list runs from newest to oldest. The duplicate check compares against
// the whole list, so its cost grows with the drawing.
bool FQZData::AddEntity(FScreenEntityList& list, FScreenEntity* entity, bool duplicateCheck) {
    if (!entity)
        return false;
    if (duplicateCheck)
        for (FScreenEntity* e : list)
            if (IsEqualEntity(e, entity))
                return false;
    list.push_front(entity);
    return true;
}

// Takes the entities out of the kit's drawing and the main list, then deletes them. Pointers kept
// elsewhere, such as in a selection list, dangle afterwards; DeselectEntitiesOfObject can drop
// them beforehand.
void FQZData::DeleteEntities(FScreenEntityList& list, bool draw) {
    for (FScreenEntity* e : list) {
        e->UpdateDrawing(window, dataArea, QZ_DELETE, draw);
        // When the caller passes the main list itself, removing from it here would break the
        // running loop; the clear at the end empties it instead.
        if (entities && &list != entities)
            entities->remove(e);
        delete e;
    }
    list.clear();
}

// The bulk form of deletion. Removing segments one by one would search the lists again for each;
// this passes once over the screen entities and at most once over the kit's list, testing
// membership in hash sets.
void FQZData::DeleteEntitiesOfObjects(const std::unordered_set<PtObjectId>& objects) {
    if (!entities || objects.empty())
        return;
    std::vector<FScreenEntity*> gone;
    std::unordered_set<const QZ_ENTITY*> kitEntities;
    for (auto it = entities->begin(); it != entities->end();) {
        FScreenEntity* e = *it;
        const PtOnDemandBase* ref = e ? e->ObjectRef() : nullptr;
        // An id of 0 counts as no stored object, so such entities stay even if the set contains 0.
        if (!ref || ref->TargetId() == 0 || !objects.count(ref->TargetId())) {
            ++it;
            continue;
        }
        // erase returns the following element, so the iterator is not advanced again in this
        // branch.
        it = entities->erase(it);
        // A segment's kit entities leave in the one walk below; another entity takes its own out.
        if (auto* segment = dynamic_cast<FVEPObjectScreenEntity*>(e)) {
            for (const QZ_ENTITY* k : {segment->LineEntity(), segment->NameText(), segment->NumberText()})
                if (k)
                    kitEntities.insert(k);
        } else {
            e->UpdateDrawing(window, dataArea, QZ_DELETE, false);
        }
        gone.push_back(e);
    }
    LL_LIST_HDR* list = dataArea ? dataArea->entity_list : nullptr;
    // The walk is skipped when there is no kit list or no segment gave a kit entity.
    for (LL_LIST_ITEM* it = list && !kitEntities.empty() ? list->first : nullptr; it;) {
        // Read before the item can be deleted, since the item's own link is gone afterwards.
        LL_LIST_ITEM* next = it->next;
        if (kitEntities.count(static_cast<const QZ_ENTITY*>(it->data))) {
            // The delete call is told to act on the current item, so the list's current pointer
            // has to be set to this one first. The entity it hands back is then purged.
            list->current = it;
            QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_CURRENT)));
        }
        it = next;
    }
    for (FScreenEntity* e : gone)
        delete e;
}

// ---- searches

FScreenEntity* FQZData::FindNearestEntity(const FEntityWindow* w, const FPoint& point,
                                          const FViewFilter& filter, float tolerance, bool nearestEnd,
                                          int16 type) const {
    // Returns the closest entity that passes both the type and the filter, or null. A type of -1
    // accepts all types, though the filter still applies.
    if (!dataArea || !entities || entities->empty())
        return nullptr;
    // The search for a nearest end has practically no distance limit and ignores tolerance; the
    // search by segment finds nothing farther away than tolerance.
    double best = nearestEnd ? 1.7e200 : double(tolerance);
    FScreenEntity* found = nullptr;
    FWaitCursorScope wait;
    const int16 x = int16(point.x.value), y = int16(point.y.value);
    for (FScreenEntity* e : *entities) {
        if ((type != -1 && e->GetEntityType() != type) || !filter.IsTypeShown(e->GetEntityType()))
            continue;
        const double d = nearestEnd ? e->DistanceToNearestEnd(w, x, y) : e->DistanceToSegment(w, x, y);
        // An equal distance replaces the earlier find, so on a tie the entity later in the list
        // wins. As new entities go to the front, that is the one added first.
        if (d <= best + DrawingTolerance(best)) {
            best = d;
            found = e;
        }
    }
    return found;
}

void FQZData::SelectEntitiesInRect(const FEntityWindow* w, FScreenEntityList& out, const FPoint& corner1,
                                   const FPoint& corner2, const FViewFilter& filter, bool inside,
                                   int16 type) const {
    if (!dataArea || !entities || entities->empty())
        return;
    out.clear();
    FWaitCursorScope wait;
    // corner1 is used as left and top, corner2 as right and bottom, with no sorting, so the caller
    // passes the corners in order. The casts drop fractions of a pixel.
    const int16 left = int16(corner1.x.value), top = int16(corner1.y.value);
    const int16 right = int16(corner2.x.value), bottom = int16(corner2.y.value);
    for (FScreenEntity* e : *entities) {
        if ((type != -1 && e->GetEntityType() != type) || !filter.IsTypeShown(e->GetEntityType()))
            continue;
        // With inside false the test is IsOutsideRect rather than the negation of IsInRect, so the
        // two modes are separate questions put to the entity.
        if (inside ? e->IsInRect(w, left, top, right, bottom, true)
                   : e->IsOutsideRect(w, left, top, right, bottom))
            out.push_front(e);
    }
}

// Adds to what the list already holds, without clearing it or checking for duplicates.
void FQZData::SelectEntitiesOfType(FScreenEntityList& list, int16 type) const {
    if (!entities)
        return;
    for (FScreenEntity* e : *entities)
        if (e->GetEntityType() == type)
            list.push_front(e);
}

// Only drops pointers from the given list; the entities themselves live on.
void FQZData::RemoveEntitiesOfType(FScreenEntityList& list, int16 type) const {
    if (!entities || entities->empty())
        return;
    list.remove_if([type](FScreenEntity* e) { return e->GetEntityType() == type; });
}

void FQZData::FindEntitiesOfObject(FScreenEntityList& list, const PtOnDemandBase& object) const {
    if (!entities)
        return;
    for (FScreenEntity* e : *entities)
        if (e->ObjectRef() && e->ObjectRef()->SameTarget(object))
            list.push_front(e);
}

// An object and a start point together name one segment, so the search stops at the first match.
// The list is left as it was when nothing matches.
void FQZData::FindEntityOfSegment(FScreenEntityList& list, const PtOnDemandBase& object,
                                  const PtOnDemandBase& point) const {
    if (!entities)
        return;
    for (FScreenEntity* e : *entities)
        if (e->ObjectRef() && e->StartPointRef() && e->ObjectRef()->SameTarget(object) &&
            e->StartPointRef()->SameTarget(point)) {
            list.push_front(e);
            return;
        }
}

// The same search by stored ids, for callers that hold no references.
void FQZData::FindEntityByIds(FScreenEntityList& list, PtObjectId objectId, PtObjectId pointId) const {
    if (!entities)
        return;
    for (FScreenEntity* e : *entities)
        if (e->ObjectRef() && e->StartPointRef() && e->ObjectRef()->TargetId() == objectId &&
            e->StartPointRef()->TargetId() == pointId) {
            list.push_front(e);
            return;
        }
}

// The unmark callback runs for each entity of the object, whether or not it is in the list;
// removing an absent one does nothing. It may be empty, and is tested because calling an empty
// std::function throws.
void FQZData::DeselectEntitiesOfObject(const std::function<void(FScreenEntity*)>& unmark,
                                       FScreenEntityList& list, const PtOnDemandBase& object) const {
    if (!entities)
        return;
    for (FScreenEntity* e : *entities)
        if (e->ObjectRef() && e->ObjectRef()->SameTarget(object)) {
            if (unmark)
                unmark(e);
            list.remove(e);
        }
}

// The first entity sets the extents, so a drawing lying wholly at negative coordinates keeps its own box
// instead of reaching to the origin.
void FQZData::RecomputeExtents() {
    if (!extentsMin || !extentsMax || !entities)
        return;
    *extentsMin = screen_entity::PointAt(9.0e9, 9.0e9, 9.0e9);
    *extentsMax = screen_entity::PointAt(0, 0, 0);
    // Without entities the loop does nothing and the box stays inverted, 9.0e9 over 0, which
    // BuildDrawing recognises as empty.
    bool first = true;
    for (FScreenEntity* e : *entities) {
        if (first)
            e->InitExtents(*extentsMin, *extentsMax);
        else
            e->GrowExtents(*extentsMin, *extentsMax);
        first = false;
    }
}

void FQZData::WidenExtentsByLayer(const char* layer) {
    if (!extentsMin || !extentsMax || !dataArea)
        return;
    // Starts inverted, so a layer on which nothing is found leaves it inverted and the extents
    // stay untouched.
    QZ_RECT_3D box{{1.7e200, 1.7e200, 0}, {-1.7e200, -1.7e200, 0}};
    qz_dxf_layer_box(dataArea, layer, &box);
    if (box.min.x > box.max.x || box.min.y > box.max.y)
        return;
    FPoint& lo = *extentsMin;
    FPoint& hi = *extentsMax;
    // Each side moves outwards only: extents of 0 to 100 in x and a layer box of -20 to 50 give
    // -20 to 100. The z range is kept.
    lo = screen_entity::PointAt(std::min(double(lo.x.value), box.min.x),
                                std::min(double(lo.y.value), box.min.y), lo.z.value);
    hi = screen_entity::PointAt(std::max(double(hi.x.value), box.max.x),
                                std::max(double(hi.y.value), box.max.y), hi.z.value);
}

// Counts the screen entities that have no place in the kit's drawing. They remain in the list and
// can be counted again after later changes.
int32 FQZData::SegmentsNotDrawn() const {
    int32 missing = 0;
    if (entities)
        for (const FScreenEntity* e : *entities)
            if (!e->InDrawing())
                ++missing;
    return missing;
}

std::string FQZData::NotDrawnText(int32 segments) {
    // The message is longer than the usual buffers.
    FResourceString text(ApplicationModule(), 512);
    char line[1024];
    // The casts fix the argument types: the format in the resource string must take a long and
    // then an int, in that order.
    std::snprintf(line, sizeof line, text.Load(kNotDrawnMessage), long(segments), int(INT16_MAX));
    return line;
}

// ---- tables

int16 FQZData::LayerSlot(const char* name) const {
    // An unknown name gives slot 0 instead of an error.
    int i = SlotIndex(name);
    return i >= 0 ? layerSlots[i] : 0;
}

void FQZData::InitTables() {
    // Uses a default filter, so the layers start out shown or hidden as a fresh FViewFilter has
    // them.
    UpdateLayerTable(FViewFilter(), window, QZ_ADD);
}

void FQZData::UpdateLayerTable(const FViewFilter& filter, FEntityWindow*, int16 uflag) {
    if (!dataArea)
        return;
    // Replacing needs the layers made first; until then a replacement makes them.
    if (!layersMade)
        uflag = QZ_ADD;
    FWaitCursorScope wait;
    for (const LayerRow& row : kLayers) {
        int16& slot = layerSlots[SlotIndex(row.name)];
        // A set filter flag gives layer flags 0, a cleared one 1. The slot goes in as the one to
        // replace and comes back as the one in use, so a later replacement hits the same layer.
        slot = CreateLayer(slot, uflag, row.name, filter.Flag(row.flag) ? 0 : 1, row.color, "CONTINUOUS");
    }
    layersMade = true;
}

int16 FQZData::CreateLayer(int16 slot, int16 uflag, const char* name, int16 flags, int16 color,
                           const char* lineType) {
    QZ_LAYER_TBL* layer = QZ_CREATE_LAYER_TBL();
    if (!layer) {
        ShowQZCADError(OwnerOf(window), 0, kSource, __LINE__);
        return slot;
    }
    QZ_SET_LAYER_TBL(name, flags, color, lineType, layer);
    int16 made = QZ_UPDATE_LAYER_TABLE(dataArea, uflag, slot, layer);
    // A refused record was not taken by the table and is freed here. The old slot is returned, so
    // a failure does not lose the layer already made.
    if (made < 0) {
        qz_free_table_record(QZ_LAYER_TABLE, layer);
        return slot;
    }
    return made;
}

void FQZData::CreateLineTypes() {
    CreateLineType(7.0, -3.0, "QARDASH");
    CreateLineType(0.5, -0.5, "ABSDASH");
}

// Makes a pattern of one dash and one gap. The gap is given as a negative length, so the pattern
// length adds absolute values: 7.0 and -3.0 make 10.
void FQZData::CreateLineType(double dash, double gap, const char* name) {
    if (!dataArea)
        return;
    QZ_LTYPE_TBL* lineType = QZ_CREATE_LTYPE_TBL();
    LL_LIST_HDR* dashes = LL_CREATE_LIST();
    QZ_RNUMBER* d = QZ_CREATE_RNUMBER();
    QZ_RNUMBER* g = QZ_CREATE_RNUMBER();
    if (!lineType || !dashes || !d || !g) {
        ShowQZCADError(OwnerOf(window), 0, kSource, __LINE__);
        // Whatever was made before the failure is released one by one, as nothing has been joined
        // together yet.
        std::free(d);
        std::free(g);
        if (dashes)
            LL_PURGE_LIST(dashes);
        if (lineType)
            qz_free_table_record(QZ_LTYPE_TABLE, lineType);
        return;
    }
    d->value = dash;
    g->value = gap;
    LL_ADD_LIST_ITEM(dashes, LL_TAIL, d, QZ_DT_RNUMBER);
    LL_ADD_LIST_ITEM(dashes, LL_TAIL, g, QZ_DT_RNUMBER);
    QZ_SET_LTYPE_TBL(name, 0, name, 0, 2, std::fabs(dash) + std::fabs(gap), dashes, lineType);
    if (QZ_UPDATE_LTYPE_TABLE(dataArea, QZ_ADD, 0, lineType) < 0)
        qz_free_table_record(QZ_LTYPE_TABLE, lineType);
}

// ---- the attitude indicator

void FQZData::CreateAttitudeIndicator() {
    if (!dataArea)
        return;
    // Draws three axes 20 units long from the origin, each with its letter at the tip, and wraps
    // them in a block. The drawing then shows the block through one insert, so moving that insert
    // moves all six parts.
    const FPoint origin = screen_entity::PointAt(0, 0, 0);
    const FPoint axes[3] = {screen_entity::PointAt(20, 0, 0), screen_entity::PointAt(0, 20, 0),
                            screen_entity::PointAt(0, 0, 20)};
    const char* names[3] = {"X", "Y", "Z"};
    const int16 colors[3] = {kColorBlack, kColorBlue, kColorRed};
    LL_LIST_HDR* list = LL_CREATE_LIST();
    if (!list) {
        ShowQZCADError(OwnerOf(window), 0, kSource, __LINE__);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // Both entities are made before the inner loop starts. A null one is skipped, and one the
        // list does not take is purged, having no other owner.
        for (QZ_ENTITY* e :
             {CreateLineEntity(origin, axes[i], colors[i], "Attitude", "BYLAYER"),
              CreateTextEntity(axes[i], names[i], colors[i], "Attitude", "BYLAYER", 12.0, 0.0, 0.0)})
            if (e && !LL_ADD_LIST_ITEM(list, LL_TAIL, e, e->type))
                QZ_PURGE_ENTITY(e);
    }
    QZ_BLOCK_ENT* block = CreateBlock(origin, "AttitudeIndicator", "Attitude", list);
    if (!block) {
        // CreateBlock did not take the list, so it and its entities are still owned here.
        QZ_PURGE_ENTITY_LIST(list);
        return;
    }
    // The block goes in before the insert, which refers to it by name.
    QZ_UPDATE_BLOCK_LIST(dataArea, QZ_ADD, 0, block);
    QZ_ENTITY* insert = CreateInsertEntity(origin, "AttitudeIndicator", kColorBlack, "Attitude", "BYLAYER");
    if (!insert)
        return;
    if (QZ_UPDATE_ENTITY_LIST(dataArea, QZ_ADD, 0, insert) < 0) {
        QZ_PURGE_ENTITY(insert);
        return;
    }
    // Points into the record held by the drawing, so MoveAttitudeIndicator can change the position
    // in place. It is valid only while the insert stays in the entity list.
    attitudeInsert = static_cast<QZ_INSERT_ENT*>(QZ_GET_ENTITY_DATA(insert));
}

// Writes the new insertion point and nothing else; repainting is up to the caller. A parasite
// holds the same pointer, so a move through either one shows in both.
void FQZData::MoveAttitudeIndicator(const FPoint& point) {
    if (attitudeInsert)
        QZ_SET_PNT_3D(point.x.value, point.y.value, point.z.value, &attitudeInsert->insert);
}

// Returns an entity not yet in a list, owned by the caller, or null after reporting the error.
QZ_ENTITY* FQZData::CreateLineEntity(const FPoint& from, const FPoint& to, int16 color, const char* layer,
                                     const char* lineType) {
    QZ_ENTITY* entity = QZ_CREATE_ENTITY();
    QZ_LINE_ENT* line = QZ_CREATE_LINE_ENT();
    if (!entity || !line) {
        ShowQZCADError(OwnerOf(window), 0, kSource, __LINE__);
        std::free(line);
        if (entity)
            QZ_PURGE_ENTITY(entity);
        return nullptr;
    }
    const QZ_PNT_3D a = screen_entity::KitPoint(from), b = screen_entity::KitPoint(to);
    QZ_SET_LINE_ENT(a.x, a.y, a.z, b.x, b.y, b.z, line);
    QZ_RECT_3D box;
    // The box needs its smaller value first on each axis, whichever way the line runs: from (5, 0,
    // 0) to (2, 3, 0) gives (2, 0, 0) to (5, 3, 0).
    QZ_SET_RECT_3D(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), std::fmax(a.x, b.x),
                   std::fmax(a.y, b.y), std::fmax(a.z, b.z), &box);
    QZ_SET_ENTITY(QZ_LINE, "", layer, lineType, 0, 0, color, 0, 0, 0, 1, &box, nullptr, line, entity);
    return entity;
}

QZ_ENTITY* FQZData::CreateTextEntity(const FPoint& point, const char* text, int16 color, const char* layer,
                                     const char* lineType, double height, double oblique, double rotation) {
    if (!text)
        return nullptr;
    QZ_ENTITY* entity = QZ_CREATE_ENTITY();
    QZ_TEXT_ENT* record = QZ_CREATE_TEXT_ENT();
    if (!BothMade(window, entity, record, __LINE__))
        return nullptr;
    const QZ_PNT_3D at = screen_entity::KitPoint(point);
    // Copied out first because the call below writes into the same record; passing a pointer to
    // the record's own field would make source and destination overlap. The other values taken
    // from the record keep their defaults.
    const QZ_PNT_3D align = record->align;
    QZ_SET_TEXT_ENT(&at, height, text, rotation, record->width_factor, oblique, "STANDARD", record->gen_flags,
                    record->h_just, record->v_just, &align, record);
    // The box is just the insertion point; the width and height of the letters are not counted.
    QZ_RECT_3D box{at, at};
    QZ_SET_ENTITY(QZ_TEXT, "", layer, lineType, 0, 0, color, 0, 0, 0, 1, &box, nullptr, record, entity);
    return entity;
}

QZ_ENTITY* FQZData::CreateInsertEntity(const FPoint& point, const char* block, int16 color, const char* layer,
                                       const char* lineType) {
    QZ_ENTITY* entity = QZ_CREATE_ENTITY();
    QZ_INSERT_ENT* record = QZ_CREATE_INSERT_ENT();
    if (!BothMade(window, entity, record, __LINE__))
        return nullptr;
    const QZ_PNT_3D at = screen_entity::KitPoint(point);
    // The scales, rotation and spacing are handed back as the new record came with them, so only
    // the block name and the point are set here. The block is referred to by name, not by pointer.
    QZ_SET_INSERT_ENT(record->attribs_follow, record->columns, record->rows, block, &at, record->x_scale,
                      record->y_scale, record->z_scale, record->rotation, record->column_spacing,
                      record->row_spacing, nullptr, record);
    QZ_RECT_3D box{at, at};
    QZ_SET_ENTITY(QZ_INSERT, "", layer, lineType, 0, 0, color, 0, 0, 0, 1, &box, nullptr, record, entity);
    return entity;
}

QZ_BLOCK_ENT* FQZData::CreateBlock(const FPoint& base, const char* name, const char* layer,
                                   LL_LIST_HDR* list) {
    QZ_BLOCK_ENT* block = QZ_CREATE_BLOCK_ENT();
    if (!block) {
        ShowQZCADError(OwnerOf(window), 0, kSource, __LINE__);
        return nullptr;
    }
    const QZ_PNT_3D at = screen_entity::KitPoint(base);
    QZ_SET_BLOCK_ENT(block->xref_path, name, name, layer, 0, &at, list, block);
    // The new block may have come with a list of its own, which is purged unless it is already the
    // given one. From here on the block owns the given list; on a null return it stays with the
    // caller.
    if (block->entities && block->entities != list)
        QZ_PURGE_ENTITY_LIST(block->entities);
    block->entities = list;
    return block;
}

// ---- the parasite

FQZDataParasite::FQZDataParasite(FEntityWindow* window, FQZData* host)
    : FQZData(host ? host->Document() : nullptr, window), host(host) {
    // The base constructor has just made a list and extents of its own. They are replaced by the
    // host's, while the data area stays the parasite's, so it can keep its own tables.
    delete entities;
    delete extentsMin;
    delete extentsMax;
    entities = host ? host->Entities() : nullptr;
    extentsMin = host ? host->ExtentsMinimum() : nullptr;
    extentsMax = host ? host->ExtentsMaximum() : nullptr;
    if (host)
        host->parasites.push_back(this);
}

// Cuts the tie from either side: the host's destructor calls it, and so does the parasite's own. A
// second call finds a null host and does no harm.
void FQZDataParasite::HostGone() {
    if (dataArea && host && host->DataArea()) {
        // Shared lists are swapped for new empty ones, so purging the parasite's data area does
        // not free lists that belong to the host.
        if (dataArea->entity_list == host->DataArea()->entity_list)
            dataArea->entity_list = LL_CREATE_LIST();
        if (dataArea->block_list == host->DataArea()->block_list)
            dataArea->block_list = LL_CREATE_LIST();
    }
    if (host)
        std::erase(host->parasites, this);
    // Nulled so that the base destructor does not delete the host's entities and extents.
    entities = nullptr;
    extentsMin = nullptr;
    extentsMax = nullptr;
    attitudeInsert = nullptr;
    host = nullptr;
}

// Makes no entities: it points the data area at the host's block and entity lists and hands out
// the host's extents. The host's drawing should therefore be built first.
void FQZDataParasite::BuildDrawing(FPoint& min, FPoint& max) {
    if (!dataArea || !host || !host->DataArea())
        return;
    attitudeInsert = host->AttitudeInsert();
    QZ_DATA_AREA* shared = host->DataArea();
    // The parasite's own list is purged before being replaced. On a second call the pointers are
    // already equal, and without this test the host's list would be purged.
    if (dataArea->block_list != shared->block_list) {
        QZ_PURGE_BLOCK_LIST(dataArea->block_list);
        dataArea->block_list = shared->block_list;
    }
    if (dataArea->entity_list != shared->entity_list) {
        QZ_PURGE_ENTITY_LIST(dataArea->entity_list);
        dataArea->entity_list = shared->entity_list;
    }
    if (extentsMin && extentsMax) {
        min = *extentsMin;
        max = *extentsMax;
    }
}

FQZDataParasite::~FQZDataParasite() {
    // Only the parasite's own data area goes; the shared lists and extents stay with the host.
    HostGone();
}

// ---- predicates

bool IsEqualEntity(const FScreenEntity* entity, const FScreenEntity* argument) {
    return entity && argument && entity->IsEqual(*argument);
}

namespace {
bool SameOwner(const FScreenEntity* a, const FScreenEntity* b) {
    // Here at least one reference is null, so the comparison holds only when both are: two
    // entities without an object count as having the same owner.
    if (!a->ObjectRef() || !b->ObjectRef())
        return a->ObjectRef() == b->ObjectRef();
    return a->ObjectRef()->SameTarget(*b->ObjectRef());
}

// The two points of a segment, loaded; false (reported) when one cannot be.
bool LoadEnds(const FScreenEntity* e, FPoint*& start, FPoint*& end) {
    // A missing reference returns false without a report; only a failed load is reported. After
    // true, the caller must unload both points.
    if (!e->StartPointRef() || !e->EndPointRef())
        return false;
    int16 code = e->StartPointRef()->LoadTarget(start);
    if (code == PtOK) {
        code = e->EndPointRef()->LoadTarget(end);
        // The start was loaded already and is given back, so a false return leaves nothing loaded.
        if (code != PtOK)
            e->StartPointRef()->UnloadTarget();
    }
    if (code != PtOK) {
        ReportDBError(nullptr, code, kSource, __LINE__);
        return false;
    }
    return true;
}

// Compares in plan only: z is ignored, so points one above the other coincide. The tolerance is
// taken from b's coordinates.
bool Coincide(const FPoint* a, const FPoint* b) {
    return std::fabs(a->x.value - b->x.value) <= DrawingTolerance(b->x.value) &&
           std::fabs(a->y.value - b->y.value) <= DrawingTolerance(b->y.value);
}
} // namespace

bool IsSameObjectEntity(const FScreenEntity* entity, const FScreenEntity* argument) {
    return entity && argument && SameOwner(entity, argument);
}

bool IsOtherObjectEntity(const FScreenEntity* entity, const FScreenEntity* argument) {
    return entity && argument && !SameOwner(entity, argument);
}

bool IsOtherTypeEntity(const FScreenEntity* entity, const FScreenEntity* argument) {
    return entity && argument && entity->GetEntityType() != argument->GetEntityType();
}

// Tells whether one segment runs on into the other, end to start in either order. (0, 0)-(10, 0)
// and (10, 0)-(20, 5) connect; two segments that merely start at the same point do not. An entity
// does not connect to itself.
bool SegmentsConnect(const FScreenEntity* first, const FScreenEntity* second) {
    if (!first || !second || first == second)
        return false;
    FPoint *s1 = nullptr, *e1 = nullptr, *s2 = nullptr, *e2 = nullptr;
    if (!LoadEnds(first, s1, e1))
        return false;
    bool connect = false;
    if (LoadEnds(second, s2, e2)) {
        // Compared before the unloading below, while the four pointers are still valid.
        connect = Coincide(s1, e2) || Coincide(e1, s2);
        second->StartPointRef()->UnloadTarget();
        second->EndPointRef()->UnloadTarget();
    }
    first->StartPointRef()->UnloadTarget();
    first->EndPointRef()->UnloadTarget();
    return connect;
}

// Goes by the stored identity of the points, unlike SegmentsConnect, which goes by position:
// separate points at the same place do not count, while two segments with the same start do.
// Points with id 0 match nothing, but an entity matches itself.
bool SharesEndPoint(const FScreenEntity* entity, const FScreenEntity* argument) {
    if (!entity || !argument)
        return false;
    if (entity == argument)
        return true;
    for (const FPointOnDemand* a : {entity->StartPointRef(), entity->EndPointRef()})
        for (const FPointOnDemand* b : {argument->StartPointRef(), argument->EndPointRef()})
            if (a && b && a->TargetId() != 0 && a->TargetId() == b->TargetId())
                return true;
    return false;
}

void CopyMatrix44(const double source[4][4], double destination[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            destination[i][j] = source[i][j];
}

void TransformPoint(const double matrix[4][4], const FPoint& in, FPoint& out) {
    // The input is copied before out is written, so in and out may be the same point. The kit
    // works in double, and the result is rounded to float.
    QZ_PNT_3D a = screen_entity::KitPoint(in), b{0, 0, 0};
    QZ_TRANSFORMPNT3D(matrix, &a, &b);
    out.x.value = float(b.x);
    out.y.value = float(b.y);
    out.z.value = float(b.z);
}

// Registers the function by which the document gets its drawing data, so this must run before a
// drawing is asked for.
void InstallDrawingDataFactory() {
    FVEPDocument::SetDrawingDataFactory(
        [](HWND mainWindow, FVEPDocument& doc) -> std::unique_ptr<FDrawingData> {
            auto drawing = std::make_unique<FQZData>(&doc, mainWindow);
            // The layers are made first, so that the entities added by BuildDrawing find them.
            drawing->InitTables();
            if (drawing->ExtentsMinimum() && drawing->ExtentsMaximum())
                drawing->BuildDrawing(*drawing->ExtentsMinimum(), *drawing->ExtentsMaximum());
            // Nothing the run holds goes undrawn without a word.
            if (const int32 missing = drawing->SegmentsNotDrawn())
                MessageBox(mainWindow, FQZData::NotDrawnText(missing), kNotDrawnCaption,
                           MB_OK | MB_ICONEXCLAMATION);
            return drawing;
        });
}
