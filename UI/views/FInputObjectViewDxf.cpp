// The DXF commands of the input views: import a drawing as DXF objects or as a background, turn a chain of
// DXF segments into an input object, find a path of segments, move the drawing after a registration; and
// the predecessor-file import from a view.
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FDXFPolyline.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/BoreluxImportCommand.h"
#include "UI/dialogs/FFileOpenDialog.h"
#include "UI/imports/FDXFInput.h"
#include "UI/views/FDxfImportCommands.h"
#include "UI/views/FInputObjectView.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_space.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/WaitCursor.h"
#include "platform/gui/QtServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}

// The object each Convert DXF Segments command makes, and whether it is a closed one; a receiver takes the
// chain's first point alone.
struct FDxfConvertCommand {
    // The command id ties a row to its menu command: SetupDxfCommands registers a handler and an
    // enabler from it, and ConvertDxfSegments finds the row again by it.
    int id;
    // A lambda that captures nothing converts to this plain function pointer, which lets the whole
    // table be constexpr. The preferences come in as an argument for the same reason.
    FPolylineObject* (*make)(FPreferences&);
    // Handed to ChainPoints, which gathers the ends for the new object. A closed object is refused
    // later when fewer than two ends come back.
    bool closed;
};
// A new row is enough to add a conversion, since registration and lookup both loop over this
// table. Ids must be unique: the lookup runs to the end, so of two rows with one id the later
// would win.
constexpr FDxfConvertCommand kConvertCommands[] = {
    {CM_CONVERT_DXF_BARRIER, [](FPreferences& p) -> FPolylineObject* { return p.NewBarrier(); }, false},
    {CM_CONVERT_DXF_ROADWAY, [](FPreferences& p) -> FPolylineObject* { return p.NewRoadway(); }, false},
    {CM_CONVERT_DXF_BUILDING, [](FPreferences& p) -> FPolylineObject* { return p.NewBuilding(); }, false},
    {CM_CONVERT_DXF_TERRAIN, [](FPreferences& p) -> FPolylineObject* { return p.NewTerrainLine(); }, false},
    {CM_CONVERT_DXF_GROUND, [](FPreferences& p) -> FPolylineObject* { return p.NewGroundZone(); }, true},
    {CM_CONVERT_DXF_TREE, [](FPreferences& p) -> FPolylineObject* { return p.NewTreeZone(); }, true},
    {CM_CONVERT_DXF_RECEIVER, [](FPreferences& p) -> FPolylineObject* { return p.NewReceiver(); }, false},
};

// The list items carry untyped pointers, so blocks must match the list passed: true for a block
// list, false for an entity list. A wrong flag would cast the data to the wrong struct. A null
// list, an item without data and an entry without a layer name all count as no match, and the
// names are compared with case.
bool HoldsLayer(LL_LIST_HDR* list, const char* layer, bool blocks) {
    for (LL_LIST_ITEM* it = list ? list->first : nullptr; it; it = it->next) {
        const char* name = nullptr;
        if (blocks)
            name = it->data ? static_cast<QZ_BLOCK_ENT*>(it->data)->layer : nullptr;
        else
            name = it->data ? static_cast<QZ_ENTITY*>(it->data)->layer : nullptr;
        if (name && std::strcmp(name, layer) == 0)
            return true;
    }
    return false;
}

// A null list counts as holding none. The scan stops at the first DXF segment, so it costs at most
// one pass, against one pass per added object for the test it helps to avoid.
bool HoldsDxfSegment(const FScreenEntityList* list) {
    return list && std::any_of(list->begin(), list->end(),
                               [](const FScreenEntity* e) { return e && e->GetEntityType() == kEntityDXF; });
}

// An angle turned by rotation and brought back into 0..360 (360 itself stays).
double Turned(double angle, double rotation) {
    // 350 turned by 30 gives 380 and comes back as 20; 10 turned by -30 gives -20 and comes back
    // as 340.
    double a = angle + rotation;
    // Huge values are cut down first, because taking off 360 at a time would run very long, and
    // would never end once 360 is too small to change a double of that size. The remainder keeps
    // its sign, so a negative one is still lifted by the second loop.
    if (std::fabs(a) > 1e6)
        a = std::fmod(a, 360.0);
    while (a > 360.0)
        a -= 360.0;
    while (a < 0.0)
        a += 360.0;
    return a;
}

// The result is collected in a separate point and copied back at the end, so the source
// coordinates stay whole while the kit computes from them.
void Transform(const double matrix[4][4], QZ_PNT_3D& point) {
    QZ_PNT_3D out{0, 0, 0};
    QZ_TRANSFORMPNT3D(matrix, &point, &out);
    point = out;
}

// Moves one background entity by the registration.
void TransformEntity(QZ_ENTITY* entity, const double matrix[4][4], double rotation, double scale) {
    if (!entity->data)
        return;
    // The matrix moves positions alone. Sizes and angles stored as plain numbers have to follow
    // separately through scale and rotation, or a circle would land in the right place with its
    // old radius. An entity type without a case here stays where it was.
    switch (entity->type) {
    case QZ_POINT:
        Transform(matrix, static_cast<QZ_PNT_ENT*>(entity->data)->pnt);
        break;
    // Both kinds of line keep their data in the same struct, so one case serves them.
    case QZ_LINE:
    case QZ_3DLINE: {
        auto* line = static_cast<QZ_LINE_ENT*>(entity->data);
        Transform(matrix, line->start);
        Transform(matrix, line->end);
        break;
    }
    case QZ_CIRCLE: {
        auto* circle = static_cast<QZ_CIRCLE_ENT*>(entity->data);
        Transform(matrix, circle->center);
        circle->radius *= scale;
        break;
    }
    case QZ_ARC: {
        auto* arc = static_cast<QZ_ARC_ENT*>(entity->data);
        Transform(matrix, arc->center);
        // Both ends of the arc turn by the same rotation, which keeps the arc's sweep. Each is
        // wrapped on its own, so the end angle may become smaller than the start: 300 to 350
        // turned by 20 becomes 320 to 10.
        arc->start_angle = Turned(arc->start_angle, rotation);
        arc->end_angle = Turned(arc->end_angle, rotation);
        arc->radius *= scale;
        break;
    }
    case QZ_TEXT: {
        auto* text = static_cast<QZ_TEXT_ENT*>(entity->data);
        Transform(matrix, text->insert);
        text->rotation = Turned(text->rotation, rotation);
        text->height *= scale;
        break;
    }
    case QZ_POLYLINE: {
        auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entity->data);
        // The vertices are entities in their own right, each with its location in its own data, so
        // there are two pointers to test before a location can be moved.
        for (LL_LIST_ITEM* it = polyline->vertices ? polyline->vertices->first : nullptr; it; it = it->next) {
            auto* vertex = it->data ? static_cast<QZ_ENTITY*>(it->data) : nullptr;
            if (vertex && vertex->data)
                Transform(matrix, static_cast<QZ_VERTEX_ENT*>(vertex->data)->location);
        }
        break;
    }
    // The insert's own placement is changed and not the block it refers to, so other inserts of
    // the same block are not affected by this one.
    case QZ_INSERT: {
        auto* insert = static_cast<QZ_INSERT_ENT*>(entity->data);
        Transform(matrix, insert->insert);
        insert->rotation = Turned(insert->rotation, rotation);
        insert->x_scale *= scale;
        insert->y_scale *= scale;
        break;
    }
    default:
        break;
    }
}

} // namespace

void FInputObjectView::SetupDxfCommands() {
    // Looks the document up afresh at each call, so the menu follows the run as DXF objects come
    // and go. The enablers below take a copy of this lambda, because the local one is gone by the
    // time they run.
    const auto runHasDxfObjects = [this] {
        FVEPDocument* doc = GetVEPDocument();
        return doc && doc->DXFPolylines() && doc->DXFPolylines()->Count() > 0;
    };
    SetCommand(CM_IMPORT_DXF, [this] { ImportDxf(); });
    SetEnabler(CM_IMPORT_DXF, [](TCommandEnabler& ce) { ce.Enable(true); });
    SetCommand(CM_IMPORT_BORELUX, [this] { ImportBoreluxFile(); });
    SetEnabler(CM_IMPORT_BORELUX, [](TCommandEnabler& ce) { ce.Enable(true); });
    SetCommand(CM_FIND_DXF_PATH, [this] { FindDxfPath(); });
    SetEnabler(CM_FIND_DXF_PATH, [runHasDxfObjects](TCommandEnabler& ce) { ce.Enable(runHasDxfObjects()); });
    for (const FDxfConvertCommand& c : kConvertCommands) {
        // The id is copied into the handler, which then needs no reference to the loop variable.
        SetCommand(c.id, [this, id = c.id] { ConvertDxfSegments(id); });
        SetEnabler(c.id, [this, runHasDxfObjects](TCommandEnabler& ce) {
            // This asks just for some selection in a run that has DXF objects. Whether the
            // selected segments form a chain is found out when the command runs, where the user
            // can be told why not.
            ce.Enable(!selectionList.empty() && runHasDxfObjects());
        });
    }
}

// ---- import

void FInputObjectView::ImportDxf() {
    FVEPDocument* doc = GetVEPDocument();
    // A refusal returns here without EndExclusive, since nothing was begun. Once this has
    // succeeded, control must reach the EndExclusive at the end, whether or not a drawing was
    // imported.
    if (!doc || !doc->BeginExclusive(IDS_DXF_APPLY_FIRST, IDS_DXF_SAVE_FIRST, uint16_t(MB_YESNOCANCEL)))
        return;
    int16 asBackground = 0;
    // The cast may yield null when the document has no such drawing data; ImportDxfFile then
    // returns 0 before it asks the user anything.
    if (ImportDxfFile(asBackground, dynamic_cast<FQZData*>(doc->GetDrawingData()))) {
        // The view switches to whichever form was just imported and hides the other: a background
        // import shows the background and hides DXF objects, and the reverse. The layer table is
        // updated after this because it is built from the filter.
        shownFilter.SetShowDxfBackground(asBackground);
        shownFilter.SetShowDxfObjects(asBackground ? 0 : 1);
        dxfImported = 1;
        dxfImportedAsObjects = asBackground ? 0 : 1;
        ShowFilterIndicators();
        if (FQZData* data = GetDrawingData(); data && HasGraphics())
            data->UpdateLayerTable(shownFilter, this, QZ_MODIFY);
        Invalidate(true);
    }
    doc->EndExclusive();
}

// Runs in stages: checks and questions first, then the database work in a transaction, then the
// background lists of the drawing, then the screen entities and the report. An early return gives
// 0 and leaves asBackground as the caller set it, so the caller may read it only after a nonzero
// result.
int16 FInputObjectView::ImportDxfFile(int16& asBackground, FQZData* drawing) {
    FVEPDocument* doc = GetVEPDocument();
    PtBase* db = doc ? doc->GetDatabase() : nullptr;
    PtAllSetBase* dxfObjects = doc ? doc->DXFPolylines() : nullptr;
    QZ_DATA_AREA* area = drawing ? drawing->DataArea() : nullptr;
    if (!db || !dxfObjects || !area)
        return 0;
    TOpenFileRequest data;
    data.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    data.filter = "DXF File (*.dxf)|*.dxf|";
    data.defaultExt = "dxf";
    // The import's message file lies with the drawing kit's own.
    if (FILE* messages = std::fopen(qz_kit_path("MSG", kDxfMessageFile).c_str(), "r")) {
        // The file is opened merely to learn that it can be read, so it is closed again at once.
        std::fclose(messages);
    } else {
        MessageBox(Handle(), Text(IDS_DXF_NO_MESSAGE_FILE), kDxfImportErrorCaption,
                   MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    FFileOpenDialog dialog(this, data, "Import As Background", IDD_IMPORT_FILE_OPEN, kDxfImportCaption);
    if (dialog.Execute() != IDOK)
        return 0;
    const bool background = dialog.IsOptionChecked();
    // A file that cannot be read changes nothing: the import is made before anything is removed.
    std::unique_ptr<FDXFInput> import;
    if (background)
        import = std::make_unique<FDXFWallpaperImport>(Handle(), data.fileName, db);
    else
        import = std::make_unique<FDXFFileImport>(Handle(), data.fileName, db);
    if (!import->IsUsable())
        return 0;
    // Nothing imported earlier, background or objects, goes without the user's word.
    const bool hadObjects = dxfObjects->Count() > 0;
    // Entities and blocks are both searched because the purge further down clears that layer from
    // both lists.
    const bool hadBackground = HoldsLayer(area->entity_list, kDxfBackgroundLayer, false) ||
                               HoldsLayer(area->block_list, kDxfBackgroundLayer, true);
    if ((hadObjects || hadBackground) &&
        MessageBox(Handle(), Text(IDS_DXF_DESTROY), kDxfImportCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;

    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(Handle(), 0, 100, "Importing DXF");
    gauge->SetMessageText("Wiping background off...");
    gauge->SetDetailText("");
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);
    gauge->Show(true);
    // Held in an optional so that the wait cursor can be ended before the message boxes at the
    // end, while the function is still running.
    std::optional<FWaitCursorScope> hourglass(std::in_place);
    // The earlier objects go in the same transaction as the new ones come: Cancel brings them back.
    const int16 begun = db->BeginTransaction();
    // Remembers whether the transaction was opened here. The commit or abort below is made only in
    // that case, so each one has its own begin.
    const bool own = begun == PtOK;
    if (!own)
        ReportDBError(Handle(), begun, kInputViewSource, __LINE__);
    // The entities leave the drawing before their objects are deleted from the database, while the
    // objects they stand for still exist.
    if (hadObjects) {
        gauge->SetMessageText(Text(IDS_DXF_DROPPING));
        RemoveDxfObjectsFromDrawing(db, drawing, gauge.get());
        gauge->SetMessageText(Text(IDS_DXF_DROPPING));
        DeleteDxfObjects(db, gauge.get());
    }
    int16 result = import->Process(gauge.get());
    bool headerBox = false; // the extents were taken from the background drawing's header
    if (own) {
        // Any result but 1 aborts, which also restores the earlier objects deleted above.
        int16 code = result == 1 ? db->CommitTransaction() : db->AbortTransaction();
        if (code && result == 1) {
            ReportDBError(Handle(), code, kInputViewSource, __LINE__);
            // A failed commit may or may not leave the transaction open, so the depth is asked
            // before aborting. The result then drops to 0, which skips the merge below and keeps
            // the old background in the drawing.
            if (db->TransactionDepth() > 0)
                db->AbortTransaction();
            result = 0;
        }
    }
    if (result == 1) {
        gauge->SetMessageText("Wiping background off...");
        // The old background goes before the new entities are merged: a purge afterwards would
        // also take any new ones on that layer. It waits for the commit, because these lists are
        // not part of the transaction and an abort could not bring them back.
        PurgeLayerEntities(area, kDxfBackgroundLayer);
        PurgeLayerBlocks(area, kDxfBackgroundLayer);
        // Counted between purge and merge, so it covers what the drawing holds apart from the old
        // background and the new entities. Besides going to Finish, it decides whether the
        // header's box is copied: with 0 here the copy is skipped.
        const int32 before = LL_GET_LIST_COUNT(area->entity_list);
        import->MergeEntitiesInto(area);
        import->MergeBlocksInto(area);
        import->Finish(area, before);
        // The drawing data's extents follow the kit's where the background took them over.
        if (background && before != 0 && import->HeaderRead() && drawing->ExtentsMinimum() &&
            drawing->ExtentsMaximum()) {
            headerBox = true;
            const QZ_RECT_3D& box = area->scrn_glb->dwg_box;
            *drawing->ExtentsMinimum() = screen_entity::PointAt(box.min.x, box.min.y, box.min.z);
            *drawing->ExtentsMaximum() = screen_entity::PointAt(box.max.x, box.max.y, box.max.z);
        }
    }
    // The text has to be fetched while the import still exists, as it is destroyed right after.
    std::string report = result == 1 ? import->ReportText(GetVEPDocument() ? GetVEPDocument()->GetUnitSystem() : 0)
                                     : std::string();
    import.reset();
    // The new objects' entities, or after a cancel the earlier objects' again. The earlier objects'
    // entities were taken out above, so none of these objects is in the drawing: unless one pass finds a
    // DXF segment left there, they are added without the duplicate test, which would compare each new
    // segment with every entity already there.
    const int32 count = dxfObjects->Count();
    const bool duplicateCheck = HoldsDxfSegment(drawing->Entities());
    // After a failed import with no earlier objects nothing was taken out of the drawing, so there
    // is nothing to put back.
    if (count > 0 && (result == 1 || hadObjects)) {
        gauge->SetMessageText(Text(IDS_DXF_BUILDING_ENTITIES));
        gauge->SetDetailText("");
        gauge->SetRange(0, count);
        for (int32 i = 0; i < count; ++i) {
            PtObject* object = nullptr;
            // An object that cannot be fetched is reported and passed over, and the rest still get
            // their entities. One that was fetched is given back with PutBack once the drawing has
            // been updated from it.
            if (int16 code = dxfObjects->GetObject(object, i, PtFromStart)) {
                ReportDBError(Handle(), code, kInputViewSource, __LINE__);
                continue;
            }
            drawing->UpdateObject(dynamic_cast<FObject*>(object), QZ_ADD, duplicateCheck, false);
            dxfObjects->PutBack(object);
            gauge->Step(i + 1, 5, false);
        }
    }
    // Gauge and wait cursor are ended before the report box opens, so that they do not stay up
    // while the user reads it.
    gauge.reset();
    hourglass.reset();
    // The number of undrawn segments is added on a new line when there is a report already, and
    // otherwise forms the report alone, so it is told after a failed import too.
    if (const int32 missing = drawing->SegmentsNotDrawn())
        report += (report.empty() ? "" : "\n") + FQZData::NotDrawnText(missing);
    if (!report.empty())
        MessageBox(Handle(), report, "Import DXF File", MB_OK | MB_ICONINFORMATION);
    if (result == 1) {
        // Full View shows the new objects at once, and still the background's own box where it has one.
        if (drawing->Entities() && !drawing->Entities()->empty() && drawing->ExtentsMinimum() &&
            drawing->ExtentsMaximum()) {
            // Copies, not references: RecomputeExtents works on the same two points, and the
            // header's box would be lost without them.
            const FPoint lo = *drawing->ExtentsMinimum(), hi = *drawing->ExtentsMaximum();
            drawing->RecomputeExtents();
            // The final box encloses both. With a header box from -50 to 100 in x and recomputed
            // extents from 0 to 120, it runs from -50 to 120.
            if (headerBox) {
                FPoint& min = *drawing->ExtentsMinimum();
                FPoint& max = *drawing->ExtentsMaximum();
                min = screen_entity::PointAt(std::min(min.x.value, lo.x.value), std::min(min.y.value, lo.y.value),
                                             std::min(min.z.value, lo.z.value));
                max = screen_entity::PointAt(std::max(max.x.value, hi.x.value), std::max(max.y.value, hi.y.value),
                                             std::max(max.z.value, hi.z.value));
            }
        }
        NotifyCode(vnAllObjectsChanged, 1, false);
        FullView();
    }
    // Set whatever the result, so from here on the caller learns which form the user chose even if
    // the import failed.
    asBackground = background ? 1 : 0;
    return result;
}

// ---- conversion

int16 FInputObjectView::ChainSelectedDxfSegments(std::list<FScreenEntity*>& selection) {
    // A nonzero return is the id of the message that says why the selection is no chain; 0 means
    // success. The list is passed by reference and is put into chain order in place.
    if (unsigned refused = ChainDxfSegments(selection)) {
        MessageBox(Handle(), Text(refused), kDxfConversionCaption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

// Copies one DXF point into a new point of object and returns the first error code, or PtOK. It
// opens no transaction of its own: the caller must have one under way, so that a failure halfway
// can be taken back.
int16 FInputObjectView::AddDxfPoint(FPolylineObject* object, FPreferences* preferences,
                                    const FPointOnDemand& dxfPoint) {
    // A working copy, because the target is loaded through it and the caller's reference is const.
    FPointOnDemand ref = dxfPoint;
    FPoint* from = nullptr;
    int16 code = ref.LoadTarget(from);
    // A load that reports success but yields no point is turned into an error, so the coordinates
    // below are never read through null.
    if (code == PtOK && !from)
        code = PtBadRecord;
    if (code)
        return code;
    FPoint* point = object->CreatePoint(preferences, nullptr);
    if (!point)
        return PtBadArgument;
    // The new point keeps its own number and name.
    point->x.value = from->x.value;
    point->y.value = from->y.value;
    point->z.value = from->z.value;
    // The point is bound to the object's database, stored, and then appended to the point set,
    // each step running only if the one before succeeded.
    code = point->AssignToDatabase(object->DatabaseOf());
    if (code == PtOK)
        code = point->Store(3);
    if (code == PtOK)
        code = object->GetPointSet()->Append(point);
    // Reached after success and failure alike, to let go of the reference held here.
    point->Release();
    return code;
}

void FInputObjectView::ConvertDxfSegments(int command) {
    // Stays null for a command that is not in the table, and the function then does nothing.
    const FDxfConvertCommand* c = nullptr;
    for (const FDxfConvertCommand& k : kConvertCommands)
        if (k.id == command)
            c = &k;
    FVEPDocument* doc = GetVEPDocument();
    if (!c || !doc)
        return;
    // Everything is checked before anything is made, so that a refusal uses up no counter.
    if (!ChainSelectedDxfSegments(selectionList))
        return;
    if (TView* dialog = doc->FindUnappliedEdit(true, IDS_DXF_UNAPPLIED, nullptr)) {
        dialog->BringWindowToTop();
        return;
    }
    if (selectionList.empty()) {
        MessageBox(Handle(), Text(IDS_DXF_NONE_SELECTED), kDxfConversionCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::list<FDxfEnd> ends = ChainPoints(selectionList, c->closed);
    // A single segment makes no closed object.
    if (ends.size() < 2)
        return;
    FWaitCursorScope hourglass;
    PtBase* db = doc->GetDatabase();
    // The view's edit is opened first, so that the transaction below is nested in it. Aborting the
    // inner one undoes this conversion and leaves the view's earlier edits alone.
    doc->BeginEdit(this);
    // The conversion is all or nothing within the view's edit: a failure takes back the object, its
    // points and the counters they used.
    if (int16 code = db->BeginTransaction()) {
        ReportDBError(Handle(), code, kInputViewSource, __LINE__);
        return;
    }
    FPreferences* preferences = doc->GetPreferences();
    FPolylineObject* object = preferences ? c->make(*preferences) : nullptr;
    int16 code = object ? object->AssignToDatabase(db) : int16(PtBadArgument);
    // An object of fewer points than the chain gives (a receiver has one) takes the first of them.
    int16 room = object ? object->GetMaxPoints() : 0;
    for (auto it = ends.begin(); code == PtOK && it != ends.end() && room > 0; ++it, --room)
        code = it->point ? AddDxfPoint(object, preferences, *it->point) : int16(PtBadArgument);
    // The object is stored after its points, when its point set is complete.
    if (code == PtOK)
        code = object->Store(3);
    if (preferences)
        preferences->Release();
    if (code == PtOK)
        code = db->CommitTransaction();
    if (code) {
        ReportDBError(Handle(), code, kInputViewSource, __LINE__);
        db->AbortTransaction();
        if (object)
            object->Release();
        return;
    }
    // The drawing and the other views are told after the commit, so they never show an object that
    // is then taken back. The reference to the object is kept until both have used it.
    if (FQZData* data = GetDrawingData())
        data->UpdateObject(object, QZ_ADD, true, false);
    NotifyObject(object, nullptr, vnObjectAdded, 1, false);
    object->Release();
    selectionList.clear();
    SetDirty(true, true);
    Invalidate(true);
}

// ---- path search

void FInputObjectView::FindDxfPath() {
    // The search is a depth-first walk. It starts at one selected segment, steps to any untried
    // segment touching its free end, and backs out of dead ends until it meets the other selected
    // segment. It returns the first path it meets, which need not be the shortest.
    FVEPDocument* doc = GetVEPDocument();
    const auto refuse = [this](unsigned id) {
        MessageBox(Handle(), Text(id), kDxfFindPathCaption, MB_OK | MB_ICONEXCLAMATION);
    };
    if (!doc || selectionList.size() != 2 || !doc->DXFPolylines() || doc->DXFPolylines()->Count() == 0) {
        refuse(IDS_DXF_SELECT_TWO);
        return;
    }
    FScreenEntityList candidates;
    // The walk uses segments within the client area alone, so the zoom and scroll position limit
    // which paths can be found.
    SelectInClientArea(candidates, true, kEntityDXF);
    if (candidates.empty()) {
        refuse(IDS_DXF_NO_SEGMENTS_IN_VIEW);
        return;
    }
    // The walk starts at the back of the selection and ends at the front.
    FScreenEntity* s = selectionList.back();
    FScreenEntity* t = selectionList.front();
    if (s->GetEntityType() != kEntityDXF || t->GetEntityType() != s->GetEntityType() ||
        !dynamic_cast<FVEPObjectScreenEntity*>(s) || !dynamic_cast<FVEPObjectScreenEntity*>(t)) {
        refuse(IDS_DXF_SELECT_TWO);
        return;
    }
    // Segments already joined head to tail need no path between them, so the command ends without
    // a message.
    if (PointsCoincide(StartOf(t), EndOf(s), true) || PointsCoincide(EndOf(t), StartOf(s), true))
        return;
    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(Handle(), 0, 100, "Find Path");
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(true);
    gauge->SetMessageText("Initializing List...");
    gauge->SetDetailText("");
    gauge->Show(true);
    // A vector, because backing out resumes the scan from a position in the list.
    std::vector<FScreenEntity*> list(candidates.begin(), candidates.end());
    bool found = false, cancelled = false;
    {
        FWaitCursorScope hourglass;
        // The entities' flags serve as the tried mark during the search. They are cleared first
        // because an earlier search leaves its marks behind.
        for (FScreenEntity* e : list)
            e->flags = 0;
        s->flags = 1;
        std::vector<FScreenEntity*> path{s};
        // The open end of the path, where the next segment must touch.
        FDxfEnd free = EndOf(s);
        bool reversed = false;
        gauge->SetRange(0, int(list.size()));
        gauge->SetMessageText("Searching for connections...");
        std::size_t from = 0;
        int examined = 0;
        // Every segment ever taken stays tried: the walk never enters a segment twice.
        while (!found && !cancelled) {
            bool appended = false;
            for (std::size_t i = from; i < list.size(); ++i) {
                FScreenEntity* u = list[i];
                if (u->flags)
                    continue;
                // The gauge answers 2 when the user cancels. It is asked for each untried segment
                // examined, so a long scan can be stopped midway.
                if (gauge->Step(++examined, 10, false) == 2) {
                    cancelled = true;
                    break;
                }
                // Segments may be drawn in either direction, so both ends are tried and the walk
                // leaves by the opposite one. With the free end at (10,0), a segment from (20,0)
                // to (10,0) matches by its end, and the free end becomes (20,0).
                if (PointsCoincide(free, StartOf(u))) {
                    free = EndOf(u);
                } else if (PointsCoincide(free, EndOf(u))) {
                    free = StartOf(u);
                } else {
                    continue;
                }
                u->flags = 1;
                path.push_back(u);
                appended = true;
                break;
            }
            if (cancelled)
                break;
            if (appended) {
                found = path.back() == t;
                // The free end has moved, so segments passed over before may touch now and the
                // scan starts again from the top.
                from = 0;
                continue;
            }
            // A dead end: back out of the last segment and go on after it.
            FScreenEntity* r = path.back();
            path.pop_back();
            if (!path.empty()) {
                // The segment given up met its predecessor at the end that is not free, and that
                // junction becomes the free end again. For (0,0)-(10,0) followed by (10,0)-(20,0),
                // the free end is (20,0), the junction (10,0), and the first segment is left with
                // its end at (10,0).
                const FDxfEnd junction = PointsCoincide(free, StartOf(r)) ? EndOf(r) : StartOf(r);
                FScreenEntity* l = path.back();
                free = PointsCoincide(StartOf(l), junction) ? StartOf(l) : EndOf(l);
                const auto at = std::find(list.begin(), list.end(), r);
                // Entries before the abandoned segment were already tried or did not touch this
                // junction, so the scan can go on behind it.
                from = at == list.end() ? 0 : std::size_t(at - list.begin()) + 1;
            } else if (!reversed) {
                // The other direction from the start segment.
                reversed = true;
                // The marks are kept for this second walk: a segment already tried was followed to
                // its dead ends and cannot lead to the goal.
                path = {s};
                free = StartOf(s);
                from = 0;
            } else {
                break;
            }
        }
        gauge->SetMessageText("Search finished");
        if (found) {
            gauge->SetDetailText("Connection found.");
            EraseSelection();
            selectionList.clear();
            // Pushing to the front reverses the path: start, middle, goal is stored as goal,
            // middle, start. The two segments first selected thus keep their places at the front
            // and back of the list.
            for (FScreenEntity* e : path)
                selectionList.push_front(e);
            AfterDraw();
        }
    }
    gauge.reset();
    // The failure is told once the gauge has gone, in the box of the command's other refusals.
    if (!found && !cancelled)
        refuse(IDS_DXF_NO_PATH);
}

// ---- registration

void FInputObjectView::TransformDxfObjects() {
    // Works on the coordinates as stored and writes the moved ones over them, so a second call
    // moves the objects again. The preferences taken here must be released on each way out.
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return;
    PtAllSetBase* all = doc->DXFPolylines();
    const int32 count = all ? all->Count() : 0;
    if (count == 0) {
        preferences->Release();
        return;
    }
    {
        FWaitCursorScope hourglass;
        for (int32 i = 0; i < count; ++i) {
            PtObject* fetched = nullptr;
            if (int16 code = all->GetObject(fetched, i, PtFromStart)) {
                ReportDBError(Handle(), code, kInputViewSource, __LINE__);
                break;
            }
            auto* object = dynamic_cast<FDXFPolyline*>(fetched);
            // An object of another type skips the points but is still put back below.
            for (int32 k = 0; object && k < object->points.Count(); ++k) {
                FPoint* point = nullptr;
                int16 code = object->points.Get(point, k, PtFromStart);
                if (code == PtOK) {
                    // The transform writes into a separate point, and just the three coordinates
                    // are copied over, so the stored point keeps whatever else it holds.
                    FPoint moved;
                    TransformPoint(preferences->dxfRegistration, *point, moved);
                    point->x.value = moved.x.value;
                    point->y.value = moved.y.value;
                    point->z.value = moved.z.value;
                    code = point->Store(3);
                    object->points.PutBack(point);
                }
                if (code) {
                    ReportDBError(Handle(), code, kInputViewSource, __LINE__);
                    break;
                }
            }
            if (FQZData* data = GetDrawingData(); data && object)
                data->UpdateObject(object, QZ_MODIFY, true, false);
            all->PutBack(fetched);
        }
    }
    preferences->Release();
    // One notice for the whole set, sent after the loop, spares the views an update per object.
    NotifyCode(vnAllObjectsChanged, 1, false);
    Invalidate(true);
}

void FInputObjectView::TransformDxfBackground(FQZData* drawing) {
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return;
    double matrix[4][4];
    // Matrix, rotation and scale are copied out so that the preferences can be released before the
    // drawing is walked.
    CopyMatrix44(preferences->dxfRegistration, matrix);
    const double rotation = preferences->registrationRotation;
    const double scale = preferences->registrationScale;
    preferences->Release();
    LL_LIST_HDR* list = drawing && drawing->DataArea() ? drawing->DataArea()->entity_list : nullptr;
    if (!list || !list->first)
        return;
    {
        FWaitCursorScope hourglass;
        for (LL_LIST_ITEM* it = list->first; it && it->data; it = it->next) {
            auto* entity = static_cast<QZ_ENTITY*>(it->data);
            // Entities on other layers, and those without a layer name, keep their place.
            if (entity->layer && std::strcmp(entity->layer, kDxfBackgroundLayer) == 0)
                TransformEntity(entity, matrix, rotation, scale);
        }
    }
    NotifyCode(vnAllObjectsChanged, 1, false);
    Invalidate(true);
}

// ---- predecessor files

void FInputObjectView::ImportBoreluxFile() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc)
        return;
    int imported = 0;
    {
        // The objects join the run's drawing, which this view shows; the other views hear of them.
        FDrawingDataSink sink(*doc, dynamic_cast<FQZData*>(doc->GetDrawingData()));
        // The leading colons pick the free function; without them the name would find this member,
        // which takes no arguments. The sink ends with this block, before the view is fitted to
        // the imported objects.
        imported = ::ImportBoreluxFile(this, *doc, &sink);
    }
    if (imported)
        FullView();
}
