/*
 * Turns crossings of a section line into a drawing and keeps that line in step with the run's plan
 * drawing. OpenSkewSection creates the view and hands the crossings to SetSection, which places
 * the line's entity in the plan drawing and builds the section's own drawing data from the same
 * points. The view holds bare pointers to the run's drawing and to the entity, so LineInRunDrawing
 * must confirm both before they are used. A revert tears the drawing down and calls SetSection
 * again with the crossings already held.
 */
#include "UI/views/FSkewView.h"

#include "NOBJECT/FDBError.h"
#include "SCRNENTY/FSkewScreenEntities.h"
#include "platform/objdb/PtCodes.h"

#include <algorithm>
#include <cstdio>

void FSkewViewLine::GetName(PtString* out) const {
    if (!out)
        return;
    FVEPDocument* doc = view ? view->GetVEPDocument() : nullptr;
    // Longer names are cut to 511 characters. A run titled "Run1" in window 2 gives "Skew Section
    // : Run1 : 2".
    char text[512];
    std::snprintf(text, sizeof text, "%s : %s : %d", view ? view->GetViewName() : "Skew Section",
                  doc ? doc->GetTitle().c_str() : "", view ? int(view->TitleIndex()) : 0);
    *out = text;
}

FSkewView::FSkewView(FVEPDocument& document, QWidget* parent)
    : FObjectView(document, parent, 0.0, 0.0, 1.0, 1000000.0), sectionStart(new FPoint),
      sectionEnd(new FPoint) {
    shownFilter.SetAllObjects(1);
    offeredFilter.CopyFrom(shownFilter);
    coordinateLabels = 0;
    // A picture of the section: nothing in it can be selected or centred on.
    for (int id : {57,  215, 189, 200, 190, 199, 191, 201, 192, 193, 194, 195,
                   196, 197, 198, 216, 202, 203, 204, 205, 206, 207, 208, 217})
        DisableCommand(id);
}

FSkewView::~FSkewView() {
    // The line goes first because removing it still needs sectionLine, for the drawing update and
    // for the notification. The base then lets go of the drawing data before it is freed, and the
    // crossings outlive the drawing that was given a pointer to them.
    RemoveSectionLine(true);
    SetDrawingData(nullptr);
    skewData.reset();
    crossings.reset();
    DropSectionLine();
    sectionStart->Release();
    sectionEnd->Release();
}

bool FSkewView::LineInRunDrawing() const {
    if (!runDrawing || !sectionLineEntity)
        return false;
    FVEPDocument* doc = GetVEPDocument();
    // The stored pointer is compared with the document's current drawing before it is
    // dereferenced, so a drawing that has since been replaced is not touched.
    if (!doc || doc->GetDrawingData() != runDrawing || !runDrawing->Entities())
        return false;
    const FScreenEntityList& list = *runDrawing->Entities();
    return std::find(list.begin(), list.end(), sectionLineEntity) != list.end();
}

void FSkewView::RemoveSectionLine(bool notify) {
    if (LineInRunDrawing()) {
        runDrawing->UpdateObject(sectionLine, QZ_DELETE, true, false);
        if (notify)
            NotifyObject(sectionLine, nullptr, vnObjectDeleted, 1, false);
    }
    // Both pointers are dropped even when nothing was removed, so a second call does nothing.
    runDrawing = nullptr;
    sectionLineEntity = nullptr;
}

void FSkewView::DropSectionLine() {
    if (sectionLine)
        sectionLine->Release();
    sectionLine = nullptr;
}

void FSkewView::SetSection(std::unique_ptr<FSkewCrossingList> list, const FPoint& start, const FPoint& end,
                           bool withLine) {
    if (list.get() != crossings.get())
        crossings = std::move(list);
    *sectionStart = start;
    *sectionEnd = end;
    FVEPDocument* doc = GetVEPDocument();
    if (withLine && doc) {
        PtBase* db = doc->GetDatabase();
        // A point is assigned to the database only once; a later SetSection finds it there
        // already. The references made below are set to these points after that.
        if (!sectionStart->DatabaseOf())
            if (int16 code = sectionStart->AssignToDatabase(db))
                ReportDBError(Handle(), code, kSkewViewSource, 186);
        if (!sectionEnd->DatabaseOf())
            if (int16 code = sectionEnd->AssignToDatabase(db))
                ReportDBError(Handle(), code, kSkewViewSource, 195);
        FPointOnDemand startRef, endRef;
        startRef.SetTarget(sectionStart);
        endRef.SetTarget(sectionEnd);
        // Null when the run has no drawing data of this type. The line is then left out of the
        // plan, but the section itself is still built.
        runDrawing = dynamic_cast<FQZData*>(doc->GetDrawingData());
        DropSectionLine();
        sectionLine = new FSkewViewLine(this);
        if (int16 code = sectionLine->AssignToDatabase(db))
            ReportDBError(Handle(), code, kSkewViewSource, 211);
        if (runDrawing) {
            auto* entity = new FSkewViewScreenEntity(startRef, endRef, sectionLine);
            if (runDrawing->AddEntity(*runDrawing->Entities(), entity, false)) {
                // Recorded only after AddEntity accepts the entity, which then belongs to the
                // drawing. A refused entity is deleted here and sectionLineEntity is left as it
                // was.
                sectionLineEntity = entity;
                entity->UpdateDrawing(this, runDrawing->DataArea(), QZ_ADD, false);
                NotifyObject(sectionLine, nullptr, vnObjectAdded, 1, false);
            } else {
                delete entity;
            }
        }
    }
    // Detaches the old drawing before the assignment below destroys it.
    SetDrawingData(nullptr);
    skewData = std::make_unique<FQZDataSkew>(this, doc, crossings.get(), *sectionStart, *sectionEnd);
    SetDrawingData(skewData.get());
}

void FSkewView::EvLButtonDown(unsigned keys, TPoint point) {
    if (action != 0) {
        FObjectView::EvLButtonDown(keys, point);
        return;
    }
    // Dragging moves the section: a press starts a pan at once.
    action = 2;
    mouseState = -1;
    SetPanCursor();
    pressPoint = point;
    lastPoint = point;
}

bool FSkewView::VnRunReverted(std::intptr_t item) {
    // The run's drawing goes with the revert, and the section line's entity with it.
    runDrawing = nullptr;
    // With both pointers null LineInRunDrawing answers false, so neither VnRevert nor the
    // destructor reaches for the vanished entity.
    sectionLineEntity = nullptr;
    return FObjectView::VnRunReverted(item);
}

bool FSkewView::VnRevert(bool) {
    SetDirty(false, false);
    selectionList.clear();
    SetDrawingData(nullptr);
    skewData.reset();
    if (!LineInRunDrawing()) {
        runDrawing = nullptr;
        sectionLineEntity = nullptr;
    } else {
        RemoveSectionLine(false);
    }
    DropSectionLine();
    // The move empties the member, so SetSection sees a different list and puts it back. The two
    // points are passed by reference to themselves, which makes their assignment there a
    // self-copy.
    SetSection(std::move(crossings), *sectionStart, *sectionEnd, true);
    keepWindow = 1;
    Invalidate(true);
    return true;
}

std::unique_ptr<FSkewCrossingList> CollectSkewCrossings(const FEntityWindow* window,
                                                        const FScreenEntityList& entities,
                                                        const FPoint& start, const FPoint& end) {
    // Only x and y of the end points count. The crossings come in the order of the entities, not
    // by distance along the line.
    auto list = std::make_unique<FSkewCrossingList>();
    const QZ_LINE_2D line{{start.x.value, start.y.value}, {end.x.value, end.y.value}};
    for (const FScreenEntity* e : entities)
        if (FSkewSelectObject* hit = e->IntersectLine(window, line))
            list->emplace_back(hit);
    return list;
}

FSkewView* OpenSkewSection(FVEPDocument& document, std::unique_ptr<FSkewCrossingList> crossings,
                           const FPoint& start, const FPoint& end) {
    // When no view results, the crossings are destroyed with the parameter on return.
    auto* view = dynamic_cast<FSkewView*>(CreateSkewView(document));
    if (view)
        view->SetSection(std::move(crossings), start, end, true);
    return view;
}
