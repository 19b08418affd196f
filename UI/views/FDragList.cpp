/*
 * Collects the points that a drag moves and shifts them in the stored objects. AddSelection passes
 * both ends of each selected segment to AddSegmentEnd, which finds or makes the item of the
 * segment's object and enters the point as moving, with its neighbours as fixed points. MovePoints
 * then loads, shifts and stores the moving points. Dragged points borrow the reference passed in
 * while neighbours own theirs, so the segments' references must last as long as the list is used.
 * FScreenSegStore works apart from this and keeps ids instead of entity pointers.
 */
#include "UI/views/FDragList.h"

#include "UI/cadwindow/FQZData.h"

#include <algorithm>

// ---- FDragPoint

FDragPoint::FDragPoint(FPointOnDemand* p, int16 i, bool owns) : index(i), point(p), ownsReference(owns) {
    if (!point)
        return;
    FPointOnDemand ref(*point);
    FPoint* loaded = nullptr;
    // When the load fails, the entry stays in use with x and y at 0.
    if (ref.LoadTarget(loaded) == PtOK && loaded) {
        x = loaded->x.value;
        y = loaded->y.value;
    }
}

FDragPoint::~FDragPoint() {
    if (ownsReference)
        delete point;
}

// ---- FDragItem

FDragItem::FDragItem(const FPolylineObjectOnDemand& ref) : object(ref) {
    FPolylineObjectOnDemand load(ref);
    FPolylineObject* o = nullptr;
    if (load.LoadTarget(o) == PtOK && o) {
        if (FPointOnDemandLSet* set = o->GetPointSet())
            pointCount = int16(set->Count());
        closed = o->IsClosed();
    }
}

FDragPoint* FDragItem::FindPointByRef(const FPointOnDemand& p) const {
    for (const auto& d : points)
        if (d->point && d->point->SameTarget(p))
            return d.get();
    return nullptr;
}

FDragPoint* FDragItem::FindPointByIndex(int16 i) const {
    for (const auto& d : points)
        if (d->index == i)
            return d.get();
    return nullptr;
}

// Folds an index up to one lap outside a closed object back into it: with 4 points, -1 becomes 3
// and 4 becomes 0. An open object's index comes back as it is, and AddNeighbour then rejects -1 or
// 4.
int16 FDragItem::WrapIndex(int16 i) const {
    if (!closed)
        return i;
    if (i < 0)
        return int16(i + pointCount);
    if (i >= pointCount)
        return int16(i - pointCount);
    return i;
}

bool FDragItem::IsIndexMoving(int16 i) const {
    // A point may be listed under its own index or one lap away, so with 4 points a query for 0
    // also finds entry 4. The first match can decide, because MarkMoving sets all entries of a
    // point alike.
    for (const auto& d : points)
        if (d->index == i || d->index == i - pointCount || d->index == i + pointCount)
            return d->fixed == 0;
    return false;
}

void FDragItem::MarkMoving(const FPointOnDemand& p) {
    for (const auto& d : points)
        if (d->point && d->point->SameTarget(p))
            d->fixed = 0;
}

FPointOnDemand* FDragItem::NewPointReference(int16 i) {
    if (i < 0 || i >= pointCount)
        return nullptr;
    FPolylineObjectOnDemand load(object);
    FPolylineObject* o = nullptr;
    if (load.LoadTarget(o) != PtOK || !o || !o->GetPointSet())
        return nullptr;
    auto ref = std::make_unique<FPointOnDemand>();
    if (o->GetPointSet()->GetReference(*ref, i, PtFromStart) != PtOK)
        return nullptr;
    // The caller takes over the reference; AddNeighbour hands it to a drag point that owns it.
    return ref.release();
}

int16 FDragItem::IndexOfPoint(const FPointOnDemand& p) {
    FPolylineObjectOnDemand load(object);
    FPolylineObject* o = nullptr;
    if (load.LoadTarget(o) != PtOK || !o || !o->GetPointSet())
        return -1;
    FPointOnDemandLSet* set = o->GetPointSet();
    const int32 n = set->Count();
    for (int32 i = 0; i < n; ++i) {
        FPointOnDemand ref;
        if (set->GetReference(ref, i, PtFromStart) == PtOK && ref.SameTarget(p))
            return int16(i);
    }
    return -1;
}

void FDragItem::Insert(std::unique_ptr<FDragPoint> p) {
    auto at = std::find_if(points.begin(), points.end(), [&](const auto& d) { return d->index >= p->index; });
    points.insert(at, std::move(p));
}

// A new entry is made unless the point is found both by reference and by index. In a closed object
// of 4 points, dragging the segment from 3 to 0 first lists point 0 as neighbour 4. When point 0
// itself is added, its reference matches but index 0 is not there, so entry 0 is made beside entry
// 4 and both are marked moving.
void FDragItem::AddDraggedPoint(FPointOnDemand* p, int16 i) {
    FDragPoint* byRef = FindPointByRef(*p);
    FDragPoint* byIndex = FindPointByIndex(i);
    FDragPoint* used = byRef;
    if (!(byRef && byIndex)) {
        auto made = std::make_unique<FDragPoint>(p, i, false);
        used = made.get();
        Insert(std::move(made));
    }
    MarkMoving(*p);
    // A fixed neighbour that turns out to be dragged swaps its own reference for the borrowed one;
    // clearing ownsReference keeps the destructor from deleting what it does not own.
    if (used->ownsReference) {
        delete used->point;
        used->point = p;
        used->ownsReference = 0;
    }
}

void FDragItem::AddNeighbour(int16 i) {
    const int16 w = WrapIndex(i);
    if (w < 0 || w >= pointCount || IsIndexMoving(w))
        return;
    if (FindPointByIndex(i))
        return;
    FPointOnDemand* ref = NewPointReference(w);
    if (!ref)
        return;
    // The reference is to the wrapped point, but the entry keeps the unwrapped index, so it sorts
    // next to the dragged point across the closing segment.
    Insert(std::make_unique<FDragPoint>(ref, i, true));
}

int16 FDragItem::MovePoints(double dx, double dy) {
    for (const auto& d : points) {
        // A moving entry at -1 or at the point count repeats a point that also has an entry at its
        // real index; without the range test that point would be shifted twice.
        if (d->fixed || d->index < 0 || d->index >= pointCount || !d->point)
            continue;
        FPointOnDemand ref(*d->point);
        FPoint* p = nullptr;
        if (ref.LoadTarget(p) != PtOK || !p)
            continue;
        p->x.value = float(p->x.value + dx);
        p->y.value = float(p->y.value + dy);
        if (int16 code = p->Store(3))
            return code;
    }
    return PtOK;
}

// ---- FDragList

FDragItem* FDragList::FindItem(const FPolylineObjectOnDemand& o) const {
    for (const auto& item : items)
        if (item->object.SameTarget(o))
            return item.get();
    return nullptr;
}

void FDragList::AddSegmentEnd(FScreenEntity* entity, FPointOnDemand* point) {
    if (!entity || !entity->ObjectRef() || !point || !point->HasTarget())
        return;
    FDragItem* item = FindItem(*entity->ObjectRef());
    if (!item) {
        items.push_back(std::make_unique<FDragItem>(*entity->ObjectRef()));
        item = items.back().get();
    }
    const int16 i = item->IndexOfPoint(*point);
    if (i < 0)
        return;
    item->AddNeighbour(int16(i - 1));
    item->AddDraggedPoint(point, i);
    item->AddNeighbour(int16(i + 1));
}

void FDragList::AddSelection(const std::list<FScreenEntity*>& selection) {
    for (FScreenEntity* e : selection) {
        AddSegmentEnd(e, e->StartPointRef());
        AddSegmentEnd(e, e->EndPointRef());
    }
}

int16 FDragList::MovePoints(double dx, double dy) {
    for (const auto& item : items)
        if (int16 code = item->MovePoints(dx, dy))
            return code;
    return PtOK;
}

// ---- FScreenSegStore

FScreenSegStore::FScreenSegStore(const std::list<FScreenEntity*>& selection) {
    for (FScreenEntity* e : selection)
        if (e->ObjectRef() && e->StartPointRef())
            elements.push_back({e->ObjectRef()->TargetId(), e->StartPointRef()->TargetId()});
}

void FScreenSegStore::Reselect(const FQZData& data, std::list<FScreenEntity*>& selection) const {
    selection.clear();
    for (const FSegStoreElement& e : elements)
        data.FindEntityByIds(selection, e.object, e.startPoint);
}
