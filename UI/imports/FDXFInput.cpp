#include "UI/imports/FDXFInput.h"

#include "CALCSND/geometry/CalcBreak.h"
#include "CALCSND/geometry/PolyWrapLL.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FDXFPolyline.h"
#include "NOBJECT/Float32Converter.h"
#include "cadkit/qz_dxf.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtSet.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kGaugeEvery = 5;
constexpr int kMessageSize = 100;

bool SameText(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Unlinks the item from the list through the kit and gives its data; the walk goes on with next.
void* Unlink(LL_LIST_HDR* list, LL_LIST_ITEM* item) {
    list->current = item;
    return LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_CURRENT);
}

void ShowError(HWND owner, unsigned id) {
    FResourceString text(ApplicationModule(), kMessageSize);
    MessageBox(owner, text.Load(id), kDxfImportErrorCaption, MB_OK | MB_ICONEXCLAMATION);
}

// Moves every item of from to the end of to, as far as to can count them; gives how many stayed behind.
int32 MoveItems(LL_LIST_HDR* from, LL_LIST_HDR* to) {
    if (!from || !to)
        return 0;
    while (from->first && to->count < INT16_MAX) {
        int16 type = from->first->data_type;
        void* data = LL_DELETE_LIST_ITEM(from, LL_HEAD, LL_HEAD);
        if (!LL_ADD_LIST_ITEM(to, LL_TAIL, data, type)) {
            // The item goes back where it was, so that the import still frees it.
            LL_ADD_LIST_ITEM(from, LL_HEAD, data, type);
            break;
        }
    }
    // The counts are those of the lists as they now are.
    int16 n = 0;
    for (LL_LIST_ITEM* it = to->first; it && n < INT16_MAX; it = it->next)
        ++n;
    to->count = n;
    from->count = 0;
    int32 left = 0;
    for (LL_LIST_ITEM* it = from->first; it; it = it->next, ++left)
        if (from->count < INT16_MAX)
            ++from->count;
    return left;
}

QZ_VERTEX_ENT* VertexOf(LL_LIST_ITEM* item) {
    auto* header = item ? static_cast<QZ_ENTITY*>(item->data) : nullptr;
    return header ? static_cast<QZ_VERTEX_ENT*>(header->data) : nullptr;
}

bool HasVertices(const QZ_ENTITY* entity) {
    const auto* polyline = entity->data ? static_cast<const QZ_POLYLINE_ENT*>(entity->data) : nullptr;
    return polyline && polyline->vertices && polyline->vertices->first;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction and lifetime

FDXFInput::FDXFInput(HWND ownerWindow, const std::string& path, PtBase* runDatabase)
    : database(runDatabase), owner(ownerWindow) {
    file = QZ_DXF_OPEN(path.c_str(), 0);
    if (!file) {
        ShowError(owner, IDS_DXF_OPEN_ERROR);
        return;
    }
    // The reader takes ASCII DXF only; a binary file would read as nothing at all.
    if (qz_dxf_binary(file)) {
        ShowError(owner, IDS_DXF_BINARY);
        return;
    }
    dataArea = QZ_CREATE_DATA_AREA();
    if (!dataArea) {
        ShowError(owner, IDS_DXF_AREA_ERROR);
        return;
    }
    screenGlobals = dataArea->scrn_glb;
    usable = screenGlobals != nullptr;
}

FDXFInput::~FDXFInput() {
    if (file)
        QZ_CLOSE_FILE(file);
    QZ_PURGE_DATA_AREA(dataArea);
}

bool FDXFInput::IsUsable() const {
    return usable;
}

QZ_DATA_AREA* FDXFInput::DataArea() const {
    return dataArea;
}

// ---------------------------------------------------------------------------------------------------------
// Reading

int16 FDXFInput::ReadAll() {
    QZ_DXFI_READ_HEADER_SECTION(file, dataArea->header);
    QZ_DXFI_READ_TABLES_SECTION(file, dataArea);
    QZ_DXFI_READ_ENTITIES_SECTION(file, dataArea);
    QZ_DXFI_READ_BLOCKS_SECTION(file, dataArea);
    FillLayerSlots();
    ReadDrawingUnits();
    headerRead = 1;
    return 0;
}

void FDXFInput::ReadDrawingUnits() {
    insUnits = 0;
    if (QZ_DXFI_FIND_HEADER_SECTION(file, 0) != 0)
        return;
    char name[QZ_DXF_VALUE_SIZE] = "";
    char value[QZ_DXF_VALUE_SIZE] = "";
    int16 code = -1;
    for (;;) {
        int16 integer = 0, kind = -1;
        double reals[3] = {0, 0, 0};
        if (QZ_DXFI_GETNXT_HEADER_VAR(file, name, value, &integer, reals, &kind, &code) == 0)
            return;
        // The kit gives an integer value the kind 2.
        if (std::strcmp(name, "$INSUNITS") == 0 && kind == 2) {
            insUnits = integer;
            return;
        }
    }
}

void FDXFInput::FillLayerSlots() {
    QZ_SCRN_GLB* sg = screenGlobals;
    for (QZ_LAYER_TBL*& slot : sg->layers)
        slot = nullptr;
    int16 next = 1;
    int16 inTable = 0;
    for (LL_LIST_ITEM* it = dataArea->layer_list->first; it; it = it->next) {
        ++inTable;
        auto* layer = static_cast<QZ_LAYER_TBL*>(it->data);
        if (!layer || !layer->name)
            continue;
        // A file's own layer "0" comes after the data area's default one and takes its slot.
        if (qz_same_layer_name(layer->name, "0")) {
            sg->layers[0] = layer;
        } else if (next < QZ_MAX_LAYERS) {
            sg->layers[next++] = layer;
        } else {
            continue;
        }
        layer->flags = int16(layer->flags & ~0x40);
    }
    // The kit walks the slots up to the count: it never exceeds the slots there are.
    sg->layer_count = inTable < QZ_MAX_LAYERS ? inTable : int16(QZ_MAX_LAYERS);
}

int16 FDXFInput::IsLayerOn(QZ_ENTITY* entity) {
    if (!entity || !entity->layer)
        return 0;
    for (QZ_LAYER_TBL* layer : screenGlobals->layers) {
        if (!layer || !layer->name || !qz_same_layer_name(layer->name, entity->layer, dataArea->code_page))
            continue;
        return (layer->flags & ~0x40) == 0 && layer->color >= 0 ? 1 : 0;
    }
    return 0;
}

bool FDXFInput::LayerInSlots(const QZ_ENTITY* entity) const {
    for (const QZ_LAYER_TBL* layer : screenGlobals->layers)
        if (layer && layer->name && entity->layer &&
            qz_same_layer_name(layer->name, entity->layer, dataArea->code_page))
            return true;
    return false;
}

bool FDXFInput::DroppedByLayer(QZ_ENTITY* entity, bool inBlock) {
    if (IsLayerOn(entity))
        return false;
    if (!LayerInSlots(entity))
        ++beyondLayerSlots;
    else
        ++(inBlock ? blockEntitiesOnLayersOff : onLayersOff)[qz_dxf_entity_name(entity->type)];
    return true;
}

void FDXFInput::SetLayerGroups(QZ_ENTITY* entity, const char* layer) {
    if (!entity)
        return;
    if (!SameText(entity->layer, layer))
        QZ_DXFI_GET_B_GROUPS(entity, &layerGroup, layer);
    if (!SameText(entity->ltype, "BYLAYER"))
        QZ_DXFI_GET_B_GROUPS(entity, &lineTypeGroup, "BYLAYER");
    if (entity->color != 256)
        QZ_DXFI_GET_B_GROUPS(entity, &colorGroup, "256");
}

int16 FDXFInput::IsSimplePolyline(QZ_ENTITY* entity) {
    if (!entity || entity->type != QZ_POLYLINE || !entity->data)
        return 0;
    auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entity->data);
    if (!polyline->vertices || (polyline->flags & kDxfPolylineNotSimpleMask) != 0)
        return 0;
    for (LL_LIST_ITEM* it = polyline->vertices->first; it; it = it->next) {
        QZ_VERTEX_ENT* vertex = VertexOf(it);
        if (!vertex || (vertex->flags & kDxfVertexNotSimpleMask) != 0)
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Filtering

int16 FDXFInput::Process(IProgressGauge* gauge) {
    // The file is read once: a second call finds it closed.
    if (!usable || !file)
        return 0;
    FResourceString text(ApplicationModule(), kMessageSize);
    if (gauge) {
        gauge->SetMessageText(text.Load(IDS_DXF_READING));
        gauge->SetDetailText("");
        gauge->Show(true);
    }
    ReadAll();
    QZ_CLOSE_FILE(file);
    file = nullptr;
    // Entities each within single precision can still span more than it: the plan of such a drawing
    // would be blank.
    if (!qz_dxf_box_in_single_range(&screenGlobals->dwg_box)) {
        const QZ_RECT_3D& box = screenGlobals->dwg_box;
        FResourceString refusal(ApplicationModule(), 400);
        char message[512];
        std::snprintf(message, sizeof message, refusal.Load(IDS_DXF_SPAN_BEYOND_SINGLE), box.min.x, box.max.x,
                      box.min.y, box.max.y);
        MessageBox(owner, message, kDxfImportErrorCaption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }

    const int entities = LL_GET_LIST_COUNT(dataArea->entity_list);
    const int blocks = LL_GET_LIST_COUNT(dataArea->block_list);
    if (gauge) {
        gauge->SetRange(0, entities + blocks);
        gauge->SetMessageText(text.Load(IDS_DXF_COMPRESSING));
        gauge->SetDetailText("");
        gauge->EnableCancelButton(true);
        gauge->Show(true);
    }
    // The objects that the filter makes are stored in one transaction: one commit for the whole file,
    // and Cancel takes them all back.
    const bool transaction = database && database->BeginTransaction() == PtOK;
    int done = 0;
    if (FilterEntities(gauge, done) == 2 || FilterBlocks(gauge, done) == 2) {
        if (transaction)
            database->AbortTransaction();
        Cancelled(!transaction);
        return 0;
    }
    if (transaction)
        if (int16 code = database->CommitTransaction())
            ReportDBError(owner, code, kDxfImpFile, __LINE__);
    if (headerRead)
        WidenExtents();
    return 1;
}

int16 FDXFInput::FilterEntities(IProgressGauge* gauge, int& done) {
    LL_LIST_HDR* list = dataArea->entity_list;
    LL_LIST_ITEM* it = list->first;
    while (it) {
        LL_LIST_ITEM* next = it->next;
        auto* entity = static_cast<QZ_ENTITY*>(it->data);
        // An empty item of a damaged list is dropped, so that what follows it is filtered as well.
        if (!entity) {
            Unlink(list, it);
        } else if (DroppedByLayer(entity, false)) {
            QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(Unlink(list, it)));
        } else {
            const int32 failedBefore = notStored;
            const int32 levelBefore = notLevel;
            const int32 beyondBefore = madeBeyondSingle;
            if (Convert(entity)) {
                QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(Unlink(list, it)));
            } else if (Reject(entity)) {
                // Each entity left out is counted once, by why it was: a conversion that failed has
                // counted it already.
                const bool counted =
                    notStored != failedBefore || notLevel != levelBefore || madeBeyondSingle != beyondBefore;
                if (!counted && entity->type == QZ_POLYLINE && !HasVertices(entity))
                    ++withoutVertices;
                else if (!counted && entity->type == QZ_POLYLINE && !IsSimplePolyline(entity))
                    ++notConvertible;
                else if (!counted)
                    ++kindsNotTaken[qz_dxf_entity_name(entity->type)];
                QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(Unlink(list, it)));
            } else {
                NoteArray(entity);
                Relayer(entity);
            }
        }
        it = next;
        if (gauge && gauge->Step(++done, kGaugeEvery, false) == 2)
            break;
    }
    return gauge ? int16(gauge->Result()) : 0;
}

int16 FDXFInput::FilterBlocks(IProgressGauge* gauge, int& done) {
    for (LL_LIST_ITEM* b = dataArea->block_list->first; b; b = b->next) {
        auto* block = static_cast<QZ_BLOCK_ENT*>(b->data);
        LL_LIST_HDR* list = block ? block->entities : nullptr;
        for (LL_LIST_ITEM* it = list ? list->first : nullptr; it;) {
            LL_LIST_ITEM* next = it->next;
            auto* entity = static_cast<QZ_ENTITY*>(it->data);
            if (entity && !DroppedByLayer(entity, true)) {
                NoteArray(entity);
                Relayer(entity);
            } else
                QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(Unlink(list, it)));
            it = next;
        }
        if (gauge && gauge->Step(++done, kGaugeEvery, false) == 2)
            break;
    }
    return gauge ? int16(gauge->Result()) : 0;
}

void FDXFInput::NoteArray(const QZ_ENTITY* entity) {
    const auto* insert =
        entity->type == QZ_INSERT ? static_cast<const QZ_INSERT_ENT*>(entity->data) : nullptr;
    if (!insert || (insert->columns <= 1 && insert->rows <= 1))
        return;
    ++arrays;
    // The farthest copy lies the array's diagonal away from the insertion point, whichever way it turns.
    const double across = std::max(insert->columns - 1, 0) * std::fabs(insert->column_spacing);
    const double down = std::max(insert->rows - 1, 0) * std::fabs(insert->row_spacing);
    const double reach = std::hypot(across, down);
    if (std::fabs(insert->insert.x) + reach > FLT_MAX || std::fabs(insert->insert.y) + reach > FLT_MAX)
        ++arraysBeyondSingle;
}

void FDXFInput::WidenExtents() {
    QZ_RECT_3D& box = screenGlobals->dwg_box;
    const QZ_HEADER* header = dataArea->header;
    if (!header)
        return;
    double* maxima[] = {&box.max.x, &box.max.y, &box.max.z};
    double* minima[] = {&box.min.x, &box.min.y, &box.min.z};
    const double extMax[] = {header->EXTMAX.x, header->EXTMAX.y, header->EXTMAX.z};
    const double extMin[] = {header->EXTMIN.x, header->EXTMIN.y, header->EXTMIN.z};
    for (int i = 0; i < 3; ++i) {
        double& hi = *maxima[i];
        double& lo = *minima[i];
        // A header extent beyond single precision would take the plan's view with it, as an entity there
        // would: the entities' own box stays.
        // So would one that makes the box span more than single precision.
        const QZ_RECT_3D before = box;
        if (hi + 1e-7 * (1 + std::fabs(hi)) < extMax[i] && std::fabs(extMax[i]) <= FLT_MAX)
            hi = extMax[i];
        if (lo - 1e-7 * (1 + std::fabs(lo)) > extMin[i] && std::fabs(extMin[i]) <= FLT_MAX)
            lo = extMin[i];
        if (!qz_dxf_box_in_single_range(&box))
            box = before;
    }
}

void FDXFInput::Cancelled(bool purge) {
    FResourceString text(ApplicationModule(), kMessageSize);
    MessageBox(owner, text.Load(IDS_DXF_ABORTED), kDxfImportErrorCaption, MB_OK | MB_ICONEXCLAMATION);
    // An aborted transaction has already taken back every object of the import.
    if (!purge)
        return;
    std::unique_ptr<IProgressGauge> purging = CreateProgressGauge(owner, 0, 100, "Purging DXF");
    if (purging) {
        purging->EnableOkButton(false);
        purging->EnableCancelButton(false);
        purging->SetMessageText(text.Load(IDS_DXF_DROPPING));
        purging->SetDetailText("");
        purging->Show(true);
    }
    DeleteDxfObjects(database, purging.get());
}

namespace {

// "2 LINE, 1 POINT": the counts by kind.
std::string KindList(const std::map<std::string, int32>& kinds, int32& total) {
    std::string out;
    total = 0;
    for (const auto& [name, count] : kinds) {
        out += (out.empty() ? "" : ", ") + std::to_string(count) + " " + name;
        total += count;
    }
    return out;
}

// The names of the units that $INSUNITS gives; null for none (0) and for values it does not define.
const char* UnitName(int16 units) {
    static const char* const names[] = {nullptr,
                                        "inches",
                                        "feet",
                                        "miles",
                                        "millimetres",
                                        "centimetres",
                                        "metres",
                                        "kilometres",
                                        "microinches",
                                        "mils",
                                        "yards",
                                        "angstroms",
                                        "nanometres",
                                        "microns",
                                        "decimetres",
                                        "decametres",
                                        "hectometres",
                                        "gigametres",
                                        "astronomical units",
                                        "light years",
                                        "parsecs",
                                        "US survey feet",
                                        "US survey inches",
                                        "US survey yards",
                                        "US survey miles"};
    return units > 0 && units < int16(sizeof names / sizeof names[0]) ? names[units] : nullptr;
}

constexpr int16 kFeet = 2;
constexpr double kRoundingWorthTelling = 0.005;

} // namespace

std::string FDXFInput::ReportText(int16 unitSystem) const {
    const QZ_DXF_REPORT* report = dataArea ? dataArea->dxf_report : nullptr;
    // The report's lines are longer than the import's other messages.
    FResourceString text(ApplicationModule(), 300);
    std::vector<std::string> lines;
    char line[1024];
    const auto add = [&](unsigned id, auto... values) {
        std::snprintf(line, sizeof line, text.Load(id), values...);
        lines.push_back(line);
    };
    if (report && report->no_entities)
        lines.push_back(text.Load(IDS_DXF_NO_ENTITIES));
    if (report) {
        if (!report->unread.empty()) {
            std::string kinds;
            for (const QZ_DXF_REPORT::Kind& k : report->unread)
                kinds += (kinds.empty() ? "" : ", ") + std::to_string(k.count) + " " + k.name;
            add(IDS_DXF_UNREAD_KINDS, long(report->UnreadCount()), kinds.c_str());
            lines.push_back(text.Load(IDS_DXF_KEEP_AS_R12));
        }
        if (report->paper_space)
            add(IDS_DXF_PAPER_SPACE, long(report->paper_space));
        for (const auto& [id, kinds] : {std::pair{IDS_DXF_NOT_FINITE, &report->not_finite},
                                        std::pair{IDS_DXF_BEYOND_SINGLE, &report->beyond_single},
                                        std::pair{IDS_DXF_NOT_A_NUMBER, &report->not_numbers}}) {
            std::string named;
            int32 total = 0;
            for (const QZ_DXF_REPORT::Kind& k : *kinds) {
                named += (named.empty() ? "" : ", ") + std::to_string(k.count) + " " + k.name;
                total += k.count;
            }
            if (total)
                add(id, long(total), named.c_str());
        }
    }
    if (const int32 full = (report ? report->list_full : 0) + notMerged)
        add(IDS_DXF_LIST_FULL, long(full), int(INT16_MAX));
    if (report)
        for (const QZ_DXF_REPORT::CutPolyline& c : report->cut)
            add(IDS_DXF_CUT_POLYLINE, c.handle.c_str(), c.layer.c_str(), long(c.kept), long(c.vertices));
    if (beyondLayerSlots)
        add(IDS_DXF_BEYOND_LAYERS, long(beyondLayerSlots), int(QZ_MAX_LAYERS));
    int32 total = 0;
    if (std::string kinds = KindList(onLayersOff, total); total)
        add(IDS_DXF_LAYER_OFF, long(total), kinds.c_str());
    if (std::string kinds = KindList(blockEntitiesOnLayersOff, total); total)
        add(IDS_DXF_BLOCK_LAYER_OFF, long(total), kinds.c_str());
    if (std::string kinds = KindList(kindsNotTaken, total); total)
        add(IDS_DXF_KIND_NOT_TAKEN, long(total), kinds.c_str());
    if (withoutVertices)
        add(IDS_DXF_NO_VERTICES, long(withoutVertices));
    if (notConvertible)
        add(IDS_DXF_NOT_CONVERTIBLE, long(notConvertible));
    if (notLevel)
        add(IDS_DXF_NOT_LEVEL, long(notLevel));
    if (madeBeyondSingle)
        add(IDS_DXF_MADE_BEYOND_SINGLE, long(madeBeyondSingle));
    if (notStored)
        add(IDS_DXF_NOT_STORED, long(notStored));
    if (report)
        for (const std::string& b : report->self_inserts)
            add(IDS_DXF_SELF_INSERT, b.c_str());
    std::string out;
    if (!lines.empty()) {
        out = text.Load(IDS_DXF_LEFT_OUT);
        for (const std::string& l : lines)
            out += "\n" + l;
    }
    // What came in, but otherwise than the drawing has it.
    lines.clear();
    if (const int32 chords = arcsAsChords + (report ? report->tilted_chords : 0))
        add(IDS_DXF_CHORDS, long(chords));
    if (arrays)
        add(IDS_DXF_ARRAYS, long(arrays));
    if (arraysBeyondSingle)
        add(IDS_DXF_ARRAYS_BEYOND_SINGLE, long(arraysBeyondSingle));
    if (const char* unit = insUnits != kFeet ? UnitName(insUnits) : nullptr)
        add(IDS_DXF_UNITS, unit, int(insUnits));
    // Below half a hundredth of a foot the rounding shows in no value the program gives.
    if (largestRounding >= kRoundingWorthTelling) {
        const Float32MetersFeet length;
        const double shown = unitSystem == 0 ? largestRounding : length.ToMetric(largestRounding);
        add(IDS_DXF_ROUNDED, shown, length.GetUnitLabel(unitSystem));
    }
    for (const std::string& l : lines)
        out += (out.empty() ? "" : "\n") + l;
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Merging and finishing

int32 FDXFInput::MergeEntitiesInto(QZ_DATA_AREA* drawing) {
    int32 left = 0;
    if (drawing && dataArea && drawing != dataArea)
        notMerged += left = MoveItems(dataArea->entity_list, drawing->entity_list);
    return left;
}

void FDXFInput::MergeBlocksInto(QZ_DATA_AREA* drawing) {
    if (drawing && dataArea && drawing != dataArea)
        notMerged += MoveItems(dataArea->block_list, drawing->block_list);
}

void FDXFInput::Finish(QZ_DATA_AREA*, int32) {}

void FDXFWallpaperImport::Finish(QZ_DATA_AREA* drawing, int32 entityCountBefore) {
    if (!headerRead || entityCountBefore == 0 || !drawing || !drawing->scrn_glb || !screenGlobals)
        return;
    QZ_RECT_3D from = screenGlobals->dwg_box;
    // A drawing list too full for the whole background shows the box of what it took.
    if (notMerged > 0) {
        from = {{1.7e200, 1.7e200, from.min.z}, {-1.7e200, -1.7e200, from.max.z}};
        qz_dxf_layer_box(drawing, kDxfBackgroundLayer, &from);
        if (from.min.x > from.max.x)
            return;
    }
    QZ_RECT_3D& to = drawing->scrn_glb->dwg_box;
    // The drawing keeps its extents as single-precision points.
    to.max = {double(float(from.max.x)), double(float(from.max.y)), double(float(from.max.z))};
    to.min = {double(float(from.min.x)), double(float(from.min.y)), double(float(from.min.z))};
}

// ---------------------------------------------------------------------------------------------------------
// Clipping to the contour zone

namespace {

// Walks one polyline; gives a piece split off it (not yet in any list) or null. changed is set when the
// polyline lost vertices or was split.
QZ_ENTITY* ClipPolyline(QZ_ENTITY* entity, const PolyWrapLL& boundary, bool& changed) {
    changed = false;
    auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entity->data);
    LL_LIST_HDR* vertices = polyline ? polyline->vertices : nullptr;
    if (!vertices || !vertices->first)
        return nullptr;
    auto inside = [&](const QZ_VERTEX_ENT* v) {
        return v && boundary.Contains(v->location.x, v->location.y);
    };
    LL_LIST_ITEM* previous = vertices->first;
    bool previousInside = inside(VertexOf(previous));
    LL_LIST_ITEM* current = previous->next;
    while (current) {
        const QZ_VERTEX_ENT* a = VertexOf(previous);
        const QZ_VERTEX_ENT* b = VertexOf(current);
        const bool currentInside = inside(b);
        const bool keep =
            previousInside || currentInside ||
            (a && b && boundary.CrossesSegment(a->location.x, a->location.y, b->location.x, b->location.y));
        if (keep) {
            previous = current;
            previousInside = currentInside;
            current = current->next;
            continue;
        }
        changed = true;
        if (previous == vertices->first) {
            QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(Unlink(vertices, previous)));
            previous = current;
            previousInside = currentInside;
            current = current->next;
            continue;
        }
        if (current == vertices->last) {
            QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(Unlink(vertices, current)));
            return nullptr;
        }
        // The rest of the polyline from the current vertex on becomes a polyline of its own.
        QZ_ENTITY* piece = QZ_CREATE_ENTITY();
        QZ_POLYLINE_ENT* record = piece ? QZ_CREATE_POLYLINE_ENT() : nullptr;
        LL_LIST_HDR* rest = record ? LL_CREATE_LIST() : nullptr;
        if (!rest) {
            std::free(record);
            QZ_PURGE_ENTITY(piece);
            // Without memory for the piece the rest is dropped, so that no segment outside stays.
            while (previous->next)
                QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(Unlink(vertices, previous->next)));
            return nullptr;
        }
        *record = *polyline;
        record->vertices = rest;
        piece->type = entity->type;
        piece->elevation = entity->elevation;
        piece->thickness = entity->thickness;
        piece->color = entity->color;
        piece->tag = entity->tag;
        piece->extrusion = entity->extrusion;
        piece->extents = entity->extents;
        piece->data = record;
        while (previous->next) {
            LL_LIST_ITEM* moving = previous->next;
            int16 type = moving->data_type;
            void* vertex = Unlink(vertices, moving);
            if (!LL_ADD_LIST_ITEM(rest, LL_TAIL, vertex, type))
                QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(vertex));
        }
        return piece;
    }
    return nullptr;
}

} // namespace

void FDXFInput::ClipToBoundary(const PolyWrapLL* boundary) {
    if (!boundary || !dataArea)
        return;
    LL_LIST_HDR* list = dataArea->entity_list;
    for (LL_LIST_ITEM* it = list->first; it;) {
        auto* entity = static_cast<QZ_ENTITY*>(it->data);
        if (!entity) {
            it = it->next;
            continue;
        }
        bool drop = false;
        if (entity->type == QZ_POLYLINE) {
            bool changed = false;
            QZ_ENTITY* piece = ClipPolyline(entity, *boundary, changed);
            if (changed)
                static_cast<QZ_POLYLINE_ENT*>(entity->data)->flags = 8;
            if (piece) {
                static_cast<QZ_POLYLINE_ENT*>(piece->data)->flags = 8;
                // The piece takes the target layer like every entity that passed the filter.
                Relayer(piece);
                list->current = it;
                if (!LL_ADD_LIST_ITEM(list, LL_NEXT, piece, QZ_POLYLINE))
                    QZ_PURGE_ENTITY(piece);
            }
            auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entity->data);
            drop = !polyline || LL_GET_LIST_COUNT(polyline->vertices) < 2;
        } else if (entity->type == QZ_TEXT) {
            auto* text = static_cast<QZ_TEXT_ENT*>(entity->data);
            drop = !text || !boundary->Contains(text->insert.x, text->insert.y);
        }
        LL_LIST_ITEM* next = it->next;
        if (drop)
            QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(Unlink(list, it)));
        it = next;
    }
}

// ---------------------------------------------------------------------------------------------------------
// FDXFFileImport

int16 FDXFFileImport::Relayer(QZ_ENTITY* entity) {
    SetLayerGroups(entity, kDxfBackgroundLayer);
    return 0;
}

int16 FDXFFileImport::Reject(QZ_ENTITY* entity) {
    switch (entity->type) {
    case QZ_TEXT:
    case QZ_INSERT:
        return 0;
    default:
        return 1;
    }
}

int16 FDXFFileImport::Convert(QZ_ENTITY* entity) {
    switch (entity->type) {
    case QZ_LINE:
    case QZ_3DLINE:
    case QZ_ARC:
    case QZ_CIRCLE:
    case QZ_POLYLINE:
        break;
    default:
        return 0;
    }
    if (!entity->data) {
        CalcBreak(owner, "No Data", kDxfImpFile, __LINE__);
        return 0;
    }
    switch (entity->type) {
    case QZ_LINE:
    case QZ_3DLINE: {
        auto* line = static_cast<QZ_LINE_ENT*>(entity->data);
        const Vertex points[] = {{line->start.x, line->start.y, line->start.z},
                                 {line->end.x, line->end.y, line->end.z}};
        return MakeObject(points, 2, 0);
    }
    case QZ_ARC:
    case QZ_CIRCLE:
        // An arc of a tilted plane is an ellipse in plan, which no run object can follow.
        if (qz_dxf_tilted(entity)) {
            ++notLevel;
            return 0;
        }
        return ConvertArc(entity);
    default:
        break;
    }
    if (!IsSimplePolyline(entity))
        return 0;
    auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entity->data);
    // A 2-D polyline lies in its plane at its own elevation (in world coordinates since the kit read it);
    // its vertices' z is not theirs. A 3-D polyline's vertices carry their own.
    const bool planar = (polyline->flags & 8) == 0;
    std::vector<Vertex> points;
    int32 bulged = 0;
    for (LL_LIST_ITEM* it = polyline->vertices->first; it; it = it->next) {
        const QZ_VERTEX_ENT* v = VertexOf(it);
        points.push_back({v->location.x, v->location.y, planar ? polyline->elevation.z : v->location.z});
        // The bulge of the last vertex bends only the closing segment.
        if (std::fabs(v->bulge) > QZ_TOL && it->next)
            ++bulged;
    }
    const int16 closed = points.size() > 2 && (polyline->flags & (1 | 32)) != 0 ? 1 : 0;
    if (closed && std::fabs(VertexOf(polyline->vertices->last)->bulge) > QZ_TOL)
        ++bulged;
    const int16 made = MakeObject(points.data(), int(points.size()), closed);
    if (made)
        arcsAsChords += bulged;
    return made;
}

int16 FDXFFileImport::ConvertArc(QZ_ENTITY* entity) {
    QZ_PNT_3D centre{};
    double radius = 0, a0 = 0, a1 = 0;
    int16 closed = 0;
    if (entity->type == QZ_ARC) {
        auto* arc = static_cast<QZ_ARC_ENT*>(entity->data);
        centre = arc->center;
        radius = arc->radius;
        a0 = arc->start_angle;
        a1 = arc->end_angle;
    } else {
        auto* circle = static_cast<QZ_CIRCLE_ENT*>(entity->data);
        centre = circle->center;
        radius = circle->radius;
    }
    // The step subtends 10 drawing units of arc, at most 10 degrees. A radius that is not positive gives
    // the largest step; a huge radius is held to a step that an object's int16 point count can take.
    constexpr double kMaxStep = 10.0;
    constexpr double kMinStep = 360.0 / 32000.0;
    double step = 10.0 / (2.0 * M_PI * radius) * 360.0;
    if (!(step > 0) || step > kMaxStep)
        step = kMaxStep;
    if (step < kMinStep)
        step = kMinStep;
    // The kit turns an angle into its first turn one turn at a time: angles that only a damaged file
    // holds are brought into the first turn here.
    for (double* angle : {&a0, &a1})
        if (std::fabs(*angle) > 1e6)
            *angle = std::fmod(*angle, 360.0);
    if (entity->type == QZ_CIRCLE) {
        a0 = 0;
        a1 = 360.0 - step;
        closed = 1;
    }
    double sweep, end;
    if (a1 >= a0) {
        sweep = a1 - a0;
        end = a1;
    } else {
        sweep = 360.0 - (a0 - a1);
        end = a1 + 360.0;
    }
    QZ_ARC_2D arc{centre.x, centre.y, radius, 1, a0, end};
    QZ_PNT_2D first{}, last{};
    QZ_ARC_END_PNTS(&arc, &first, &last);
    std::vector<Vertex> points;
    points.push_back({first.x, first.y, centre.z});
    if (sweep > step) {
        QZ_MATRIX2D rotation;
        QZ_GETIDMATRIX2D(rotation);
        const QZ_PNT_2D pivot{centre.x, centre.y};
        QZ_ROTATIONMATRIX2D(step, &pivot, rotation);
        QZ_PNT_2D point = first;
        // Angles read from a damaged file can be so large that adding the step changes nothing: the
        // count of points ends the walk as well.
        for (double angle = a0 + step; angle < end && points.size() < 32000; angle += step) {
            QZ_PNT_2D rotated{};
            QZ_TRANSFORMPNT2D(rotation, &point, &rotated);
            point = rotated;
            points.push_back({point.x, point.y, centre.z});
        }
    }
    points.push_back({last.x, last.y, centre.z});
    return MakeObject(points.data(), int(points.size()), closed);
}

int16 FDXFFileImport::MakeObject(const Vertex* points, int count, int16 closed) {
    // What is made is checked as well as what was read: a point that single precision cannot hold would
    // be stored as infinite.
    for (int i = 0; i < count; ++i)
        for (double v : {points[i].x, points[i].y, points[i].z})
            if (!std::isfinite(float(v))) {
                ++madeBeyondSingle;
                return 0;
            }
    auto* object = new FDXFPolyline();
    object->closed = closed;
    if (int16 code = object->AssignToDatabase(database)) {
        ReportDBError(owner, code, kDxfImpFile, __LINE__);
        object->Release();
        ++notStored;
        return 0;
    }
    bool failed = false;
    const auto reportFailure = [&](int16 code, int line) {
        ReportDBError(owner, code, kDxfImpFile, line);
        failed = true;
    };
    for (int i = 0; i < count && object->maxPoints < INT16_MAX; ++i) {
        auto* point = new FPoint();
        point->pointNumber = 0;
        point->x.value = float(points[i].x);
        point->y.value = float(points[i].y);
        point->z.value = float(points[i].z);
        for (const auto& [kept, given] : {std::pair{point->x.value, points[i].x}, {point->y.value, points[i].y},
                                          {point->z.value, points[i].z}})
            largestRounding = std::max(largestRounding, std::fabs(double(kept) - given));
        if (int16 code = point->AssignToDatabase(database))
            reportFailure(code, __LINE__);
        else if (int16 stored = point->Store())
            reportFailure(stored, __LINE__);
        if (int16 code = object->points.Append(point))
            reportFailure(code, __LINE__);
        point->Release();
        ++object->maxPoints;
    }
    int16 made = 0;
    if (object->maxPoints > 0) {
        if (int16 code = object->Store())
            reportFailure(code, __LINE__);
        else
            made = 1;
    }
    object->Release();
    if (!made && failed)
        ++notStored;
    return made;
}

// ---------------------------------------------------------------------------------------------------------
// FDXFWallpaperImport

int16 FDXFWallpaperImport::Relayer(QZ_ENTITY* entity) {
    SetLayerGroups(entity, kDxfBackgroundLayer);
    return 0;
}

int16 FDXFWallpaperImport::Convert(QZ_ENTITY*) {
    return 0;
}

int16 FDXFWallpaperImport::Reject(QZ_ENTITY* entity) {
    switch (entity->type) {
    case QZ_LINE:
    case QZ_CIRCLE:
    case QZ_ARC:
    case QZ_TEXT:
    case QZ_3DLINE:
    case QZ_INSERT:
        return 0;
    case QZ_POLYLINE:
        return IsSimplePolyline(entity) ? 0 : 1;
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------------------------------------
// FDXFContourImport

int16 FDXFContourImport::ReadAll() {
    QZ_DXFI_READ_ENTITIES_SECTION(file, dataArea);
    return 0;
}

int16 FDXFContourImport::IsLayerOn(QZ_ENTITY*) {
    return 1;
}

int16 FDXFContourImport::Relayer(QZ_ENTITY* entity) {
    SetLayerGroups(entity, kDxfContourLayer);
    return 0;
}

int16 FDXFContourImport::Reject(QZ_ENTITY* entity) {
    switch (entity->type) {
    case QZ_POINT:
    case QZ_TEXT:
        return 0;
    case QZ_POLYLINE:
        return IsSimplePolyline(entity) ? 0 : 1;
    default:
        return 1;
    }
}

int16 FDXFContourImport::Convert(QZ_ENTITY* entity) {
    double level = 0;
    if (entity->type != QZ_POLYLINE || !entity->data || !ContourLevelOfLayer(entity->layer, level))
        return 0;
    auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entity->data);
    if (!polyline->vertices)
        return 0;
    for (LL_LIST_ITEM* it = polyline->vertices->first; it; it = it->next)
        if (QZ_VERTEX_ENT* v = VertexOf(it))
            v->location.z = level;
    return 0;
}

bool ContourLevelOfLayer(const char* layer, double& level) {
    level = 0;
    static const char prefix[] = "Contour_";
    if (!layer || std::strncmp(layer, prefix, sizeof prefix - 1) != 0)
        return false;
    const char* p = layer + sizeof prefix - 1;
    while (*p == ' ' || *p == '\t')
        ++p;
    // Sign, digits, a fraction and an exponent only: the level of a half-decibel step keeps its half.
    std::string number;
    if (*p == '+' || *p == '-')
        number += *p++;
    for (; *p >= '0' && *p <= '9'; ++p)
        number += *p;
    if (*p == '.' && p[1] >= '0' && p[1] <= '9')
        for (number += *p++; *p >= '0' && *p <= '9'; ++p)
            number += *p;
    // The contouring program writes a level in its shortest form, which may take an exponent.
    const char* e = p;
    if ((*e == 'e' || *e == 'E') && number.find_first_of("0123456789") != std::string::npos) {
        std::string exponent(1, 'e');
        if (*++e == '+' || *e == '-')
            exponent += *e++;
        if (*e >= '0' && *e <= '9') {
            for (; *e >= '0' && *e <= '9'; ++e)
                exponent += *e;
            number += exponent;
        }
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // A level beyond the range is held at its end.
    level = std::isfinite(value) ? value : std::copysign(std::numeric_limits<double>::max(), value);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Module functions

namespace {

// Unlinks and frees every item of the list whose layer is the given one; 1 when there was any.
template <class Item, class Purge> int16 PurgeLayerItems(LL_LIST_HDR* list, const char* layer, Purge purge) {
    if (!list || !layer)
        return 0;
    int16 deleted = 0;
    for (LL_LIST_ITEM* it = list->first; it;) {
        LL_LIST_ITEM* next = it->next;
        auto* item = static_cast<Item*>(it->data);
        if (item && SameText(item->layer, layer)) {
            purge(static_cast<Item*>(Unlink(list, it)));
            deleted = 1;
        }
        it = next;
    }
    return deleted;
}

} // namespace

int16 PurgeLayerEntities(QZ_DATA_AREA* drawing, const char* layer) {
    return drawing ? PurgeLayerItems<QZ_ENTITY>(drawing->entity_list, layer, QZ_PURGE_ENTITY) : 0;
}

int16 PurgeLayerBlocks(QZ_DATA_AREA* drawing, const char* layer) {
    return drawing ? PurgeLayerItems<QZ_BLOCK_ENT>(drawing->block_list, layer, QZ_PURGE_BLOCK) : 0;
}

int16 DeleteDxfObjects(PtBase* database, IProgressGauge* gauge) {
    if (!database)
        return 0;
    FDXFPolylineAllSet objects(database);
    const int32 count = objects.Count();
    if (gauge)
        gauge->SetRange(0, count);
    // All or nothing, and one commit for every object and point of the drawing.
    const bool own = database->BeginTransaction() == PtOK;
    int16 result = 0;
    // Every object is fetched before the first is deleted: after a change to the database the set reads
    // its members anew at its next fetch, which for one fetch per deletion would make the whole quadratic.
    std::vector<FDXFPolyline*> fetched;
    fetched.reserve(std::size_t(count));
    for (int32 i = 0; i < count; ++i) {
        FDXFPolyline* object = nullptr;
        int16 code = objects.Get(object, i, PtFromStart);
        if (code == PtEndOfSet)
            break;
        if (code || !object) {
            if (!code)
                code = PtBadRecord;
            ReportDBError(nullptr, code, kDxfImpFile, __LINE__);
            result = code;
            break;
        }
        fetched.push_back(object);
    }
    int32 done = 0;
    for (FDXFPolyline* object : fetched) {
        if (result) {
            objects.PutBack(object);
            continue;
        }
        if (int16 code = object->DeleteWithPoints()) {
            ReportDBError(nullptr, code, kDxfImpFile, __LINE__);
            objects.PutBack(object);
            result = code;
            continue;
        }
        if (int16 released = objects.PutBack(object))
            ReportDBWarning(nullptr, IDS_LINK_COUNT_NOT_ZERO, released, kDxfImpFile, __LINE__);
        ++done;
        if (gauge)
            gauge->Step(done, kGaugeEvery, false);
    }
    if (own) {
        if (result)
            database->AbortTransaction();
        else if ((result = database->CommitTransaction()))
            ReportDBError(nullptr, result, kDxfImpFile, __LINE__);
    }
    return result;
}
