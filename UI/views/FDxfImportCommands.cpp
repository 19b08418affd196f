/*
 * Takes DXF objects out of a drawing, orders selected DXF segments into a chain, and puts imported
 * objects into a drawing. ChainDxfSegments comes before ChainPoints: it checks the entity types
 * and replaces the selection with a list in which neighbours touch, and ChainPoints walks such a
 * list into points. Both decide what touches through PointsCoincide. FDrawingDataSink works apart
 * from these: it counts what it adds and tells the views once, from its destructor.
 */
#include "UI/views/FDxfImportCommands.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FDXFPolyline.h"
#include "UI/views/FVEPView.h"
#include "platform/base/ProgressGauge.h"
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtSet.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char* kSource = "UI/DXFIMP";

bool Near(double a, double b) {
    // The tolerance grows with b: it is about 1e-4 at 1000. The constant part keeps it at 1e-7
    // when b is 0, where a purely relative test would demand equality.
    return std::fabs(a - b) <= std::fabs(b) * 1e-7 + 1e-7;
}

const FVEPObjectScreenEntity* Segment(const FScreenEntity* entity) {
    return dynamic_cast<const FVEPObjectScreenEntity*>(entity);
}

bool Touches(const FDxfEnd& end, const FScreenEntity* segment) {
    return PointsCoincide(end, StartOf(segment)) || PointsCoincide(end, EndOf(segment));
}

} // namespace

int16 RemoveDxfObjectsFromDrawing(PtBase* database, FQZData* drawing, IProgressGauge* gauge) {
    if (!database || !drawing)
        return 0;
    FDXFPolylineAllSet objects(database);
    const int32 count = objects.Count();
    if (gauge)
        gauge->SetRange(0, count);
    // The objects' entities leave the drawing together, in one walk of its lists: one walk per object
    // would make a large drawing's removal quadratic.
    std::unordered_set<PtObjectId> removed;
    int16 result = 0;
    for (int32 i = 0; i < count; ++i) {
        FDXFPolyline* object = nullptr;
        int16 code = objects.Get(object, i, PtFromStart);
        if (code == PtOK && !object)
            code = PtBadRecord;
        if (code) {
            ReportDBError(nullptr, code, kSource, __LINE__);
            result = code;
            break;
        }
        removed.insert(object->ObjectId());
        objects.PutBack(object);
        if (gauge)
            gauge->Step(i + 1, 5, false);
    }
    // This also runs after a failure, so the entities of the objects read before it are removed
    // although an error code is returned.
    drawing->DeleteEntitiesOfObjects(removed);
    return result;
}

FDxfEnd StartOf(const FScreenEntity* segment) {
    const FVEPObjectScreenEntity* s = Segment(segment);
    // An entity of another class gives an end with no point at 0, 0, 0, which would coincide with
    // a real end there; ChainDxfSegments refuses such entities before it compares ends.
    return s ? FDxfEnd{s->StartPointRef(), s->StartPoint()} : FDxfEnd{};
}

FDxfEnd EndOf(const FScreenEntity* segment) {
    const FVEPObjectScreenEntity* s = Segment(segment);
    return s ? FDxfEnd{s->EndPointRef(), s->EndPoint()} : FDxfEnd{};
}

bool PointsCoincide(const FDxfEnd& a, const FDxfEnd& b, bool inPlan) {
    // A shared stored point settles the matter without a look at the coordinates; ends without a
    // point are compared by coordinates alone.
    if (a.point && b.point && a.point->HasTarget() && a.point->SameTarget(*b.point))
        return true;
    return Near(a.at.x, b.at.x) && Near(a.at.y, b.at.y) && (inPlan || Near(a.at.z, b.at.z));
}

int16 PointsCoincide(const FPointOnDemand& a, const FPointOnDemand& b) {
    if (a.HasTarget() && a.SameTarget(b))
        return 1;
    FPointOnDemand first = a, second = b;
    FPoint* p = nullptr;
    FPoint* q = nullptr;
    if (first.LoadTarget(p) != PtOK || second.LoadTarget(q) != PtOK || !p || !q)
        return 0;
    return Near(p->x.value, q->x.value) && Near(p->y.value, q->y.value) && Near(p->z.value, q->z.value) ? 1
                                                                                                        : 0;
}

// Grows the chain from the last selected segment, adding at either end whatever touches it. With
// segments 1-2, 2-3 and 3-4 selected in that order, the seed 3-4 is turned to run from 4 to 3,
// then 2-3 and 1-2 are added behind it, giving 3-4, 2-3, 1-2.
unsigned ChainDxfSegments(std::list<FScreenEntity*>& selection) {
    if (selection.empty())
        return IDS_DXF_SELECT_SEGMENTS;
    const auto isSegment = [](const FScreenEntity* e) {
        return e && e->GetEntityType() == kEntityDXF && Segment(e);
    };
    if (selection.size() == 1)
        return isSegment(selection.front()) ? 0 : IDS_DXF_SELECT_SEGMENTS;
    if (!std::all_of(selection.begin(), selection.end(), isSegment))
        return IDS_DXF_ONLY_SEGMENTS;
    for (FScreenEntity* e : selection)
        e->flags = 0;
    std::list<FScreenEntity*> chain{selection.back()};
    selection.back()->flags = 1;
    FDxfEnd head = StartOf(selection.back()), tail = EndOf(selection.back());
    // The seed turns round when its start is the end that another segment touches first.
    bool touched = false;
    for (auto it = selection.rbegin(); it != selection.rend() && !touched; ++it) {
        if ((*it)->flags)
            continue;
        if (Touches(tail, *it)) {
            touched = true;
        } else if (Touches(head, *it)) {
            // The chain can grow at both ends, so the turn decides the order of the result, not
            // whether the segments can be joined.
            std::swap(head, tail);
            touched = true;
        }
    }
    if (!touched)
        return IDS_DXF_CANNOT_JOIN;
    std::size_t placed = 1;
    while (placed < selection.size()) {
        std::size_t before = placed;
        // One pass can place several segments, since each placement changes the end that the later
        // ones are tested against. A pass that places none ends the search, so the outer loop
        // cannot run for ever.
        for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
            FScreenEntity* s = *it;
            if (s->flags)
                continue;
            const FDxfEnd start = StartOf(s), end = EndOf(s);
            // The tail is tried before the head, so the segment that closes a loop, which touches
            // both, goes to the back.
            if (PointsCoincide(start, tail)) {
                chain.push_back(s);
                tail = end;
            } else if (PointsCoincide(end, tail)) {
                chain.push_back(s);
                tail = start;
            } else if (PointsCoincide(start, head)) {
                chain.push_front(s);
                head = end;
            } else if (PointsCoincide(end, head)) {
                chain.push_front(s);
                head = start;
            } else {
                continue;
            }
            s->flags = 1;
            ++placed;
        }
        // A branch, a gap or a second chain.
        if (placed == before)
            return IDS_DXF_CANNOT_JOIN;
    }
    // Only success reorders the selection; a refusal leaves its order alone, though the flags may
    // have been changed.
    selection = chain;
    return 0;
}

std::list<FDxfEnd> ChainPoints(const std::list<FScreenEntity*>& chain, bool closed) {
    std::list<FDxfEnd> out;
    if (chain.empty())
        return out;
    auto it = chain.begin();
    const FDxfEnd s = StartOf(*it), e = EndOf(*it);
    // One segment cannot enclose anything, so a closed object gets an empty list from it.
    if (chain.size() == 1) {
        if (!closed)
            out = {s, e};
        return out;
    }
    ++it;
    const FDxfEnd s2 = StartOf(*it), e2 = EndOf(*it);
    // The second segment shows which way the first one runs. From then on, open is the free end
    // not yet in the list. For the chain 3-4, 2-3, 1-2 the list starts as 4, 3 with open at 2; the
    // last segment adds 2 and moves open to 1, which is added after the loop.
    FDxfEnd open = s, first = e;
    if (PointsCoincide(s, s2) || PointsCoincide(s, e2)) {
        out = {e, s};
        open = PointsCoincide(s, s2) ? e2 : s2;
    } else if (PointsCoincide(e, s2) || PointsCoincide(e, e2)) {
        out = {s, e};
        open = PointsCoincide(e, s2) ? e2 : s2;
        first = s;
    }
    for (++it; it != chain.end(); ++it) {
        const FDxfEnd start = StartOf(*it), end = EndOf(*it);
        if (PointsCoincide(open, start)) {
            out.push_back(open);
            open = end;
        } else if (PointsCoincide(open, end)) {
            out.push_back(open);
            open = start;
        } else {
            // At a gap the walk stops, and the list ends with the points reached so far.
            break;
        }
    }
    // A polygon that came round to its first point is complete without it.
    if (!(closed && PointsCoincide(open, first)))
        out.push_back(open);
    return out;
}

FDrawingDataSink::~FDrawingDataSink() {
    if (!added)
        return;
    ViewNotificationStruct record;
    // The address is that of a local, so a view may use the record only during this call.
    run.NotifyViews(vnAllObjectsChanged, reinterpret_cast<std::intptr_t>(&record));
}

void FDrawingDataSink::AddObject(FPolylineObject* object) {
    if (!drawing || !object)
        return;
    // A null drawing never gets here, so added stays 0 and the destructor sends no notification.
    drawing->UpdateObject(object, QZ_ADD, true, false);
    ++added;
}
