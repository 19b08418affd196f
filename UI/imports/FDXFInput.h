#pragma once
// The DXF import pipeline: a DXF file is read into a drawing-kit data area of its own, filtered entity by
// entity (dropped by layer, turned into run objects, rejected by kind or moved onto a target layer) and
// then merged into the drawing.
//
// Use: construct; when IsUsable, Process; when that gives 1, ClipToBoundary (contours), MergeEntitiesInto,
// MergeBlocksInto and Finish (file import); destroy in every case.

#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"
#include "platform/base/WinTypes.h"

#include <cstdio>
#include <map>
#include <string>

class PtBase;
class PolyWrapLL;
class IProgressGauge;

// Message ids of the import.
inline constexpr unsigned IDS_DXF_OPEN_ERROR = 25017;
inline constexpr unsigned IDS_DXF_AREA_ERROR = 25018;
inline constexpr unsigned IDS_DXF_ABORTED = 25019;
inline constexpr unsigned IDS_DXF_READING = 25028;
inline constexpr unsigned IDS_DXF_COMPRESSING = 25029;
inline constexpr unsigned IDS_DXF_DROPPING = 25030;
inline constexpr unsigned IDS_DXF_BINARY = 25038;
inline constexpr unsigned IDS_DXF_LEFT_OUT = 25039;
inline constexpr unsigned IDS_DXF_UNREAD_KINDS = 25040;
inline constexpr unsigned IDS_DXF_PAPER_SPACE = 25041;
inline constexpr unsigned IDS_DXF_LIST_FULL = 25042;
inline constexpr unsigned IDS_DXF_CUT_POLYLINE = 25043;
inline constexpr unsigned IDS_DXF_BEYOND_LAYERS = 25066;
inline constexpr unsigned IDS_DXF_SELF_INSERT = 25067;
inline constexpr unsigned IDS_DXF_LAYER_OFF = 25100;
inline constexpr unsigned IDS_DXF_KIND_NOT_TAKEN = 25101;
inline constexpr unsigned IDS_DXF_NOT_CONVERTIBLE = 25102;
inline constexpr unsigned IDS_DXF_NOT_STORED = 25103;
inline constexpr unsigned IDS_DXF_NO_ENTITIES = 25104;
inline constexpr unsigned IDS_DXF_KEEP_AS_R12 = 25105;
inline constexpr unsigned IDS_DXF_CHORDS = 25106;
inline constexpr unsigned IDS_DXF_UNITS = 25107;
inline constexpr unsigned IDS_DXF_OUT_OF_RANGE = 25140;
inline constexpr unsigned IDS_DXF_NO_VERTICES = 25141;
inline constexpr unsigned IDS_DXF_BLOCK_LAYER_OFF = 25142;
inline constexpr unsigned IDS_DXF_NOT_LEVEL = 25143;
inline constexpr unsigned IDS_DXF_ROUNDED = 25144;
inline constexpr unsigned IDS_DXF_NOT_DRAWN = 25145;
inline constexpr unsigned IDS_DXF_BEYOND_SINGLE = 25146;
inline constexpr unsigned IDS_DXF_MADE_BEYOND_SINGLE = 25147;
inline constexpr unsigned IDS_DXF_NOT_FINITE = 25148;
inline constexpr unsigned IDS_DXF_NOT_A_NUMBER = 25149;
inline constexpr unsigned IDS_DXF_ARRAYS = 25150;
inline constexpr unsigned IDS_DXF_ARRAYS_BEYOND_SINGLE = 25151;
inline constexpr unsigned IDS_DXF_SPAN_BEYOND_SINGLE = 25152;

inline constexpr const char* kDxfImportErrorCaption = "DXF Import Error";
// The import's own caption, for its file dialog and its questions (they are no errors).
inline constexpr const char* kDxfImportCaption = "Import DXF File";
inline constexpr const char* kDxfBackgroundLayer = "DXF W";
inline constexpr const char* kDxfContourLayer = "Contr DXF";
// Source name given with database errors and break boxes of the import.
inline constexpr const char* kDxfImpFile = "..\\UI\\DXFIMP";

// POLYLINE flags that make a polyline not simple (fit vertices, 3-D mesh, polyface mesh), and the VERTEX
// flags that do the same.
inline constexpr int16 kDxfPolylineNotSimpleMask = 0x56;
inline constexpr int16 kDxfVertexNotSimpleMask = 0xDB;

class FDXFInput {
public:
    FDXFInput(HWND owner, const std::string& path, PtBase* database);
    // Frees the kit data area and whatever is still in it.
    virtual ~FDXFInput();
    FDXFInput(const FDXFInput&) = delete;
    FDXFInput& operator=(const FDXFInput&) = delete;

    // False when the file or the data area could not be made (the message was shown).
    bool IsUsable() const;
    // Reads the file and filters every entity and block entity under the gauge (may be null). 1 when the
    // whole file was filtered; 0 when the user cancelled (the objects made so far are taken back and the
    // run is as it was) or the import is not usable.
    int16 Process(IProgressGauge* gauge);
    // Moves the import's entities (blocks) to the end of the drawing's list; the entities give how many
    // a full list left behind (each is told in the report).
    int32 MergeEntitiesInto(QZ_DATA_AREA* drawing);
    void MergeBlocksInto(QZ_DATA_AREA* drawing);
    // Clips polylines and texts to the polygon; nothing when boundary is null.
    void ClipToBoundary(const PolyWrapLL* boundary);
    virtual void Finish(QZ_DATA_AREA* drawing, int32 entityCountBefore);
    QZ_DATA_AREA* DataArea() const;
    bool HeaderRead() const { return headerRead != 0; }
    // After Process: what the drawing held and the import could not take (kinds the reader does not
    // read, paper space, entities with a number that is not finite or beyond single precision (by kind),
    // entities beyond the lists and layer slots, polylines cut short, blocks that insert themselves,
    // entities on layers that are off, kinds the variant does not take, polylines it cannot convert, arcs
    // whose chords would leave single precision, a missing ENTITIES section), one line each under a heading; then what came in otherwise
    // than drawn (arcs as chords, units not converted, coordinates rounded to single precision, told in
    // the run's unit system: 0 English, 1 metric). Empty when there is nothing to tell. The import
    // command shows it.
    std::string ReportText(int16 unitSystem = 0) const;
    // The drawing's $INSUNITS (0 when the header does not give it).
    int16 DrawingUnits() const { return insUnits; }

    // 1 when the entity is a POLYLINE without fit vertices, mesh or polyface flags in it or its vertices.
    static int16 IsSimplePolyline(QZ_ENTITY* entity);

protected:
    virtual int16 ReadAll();
    virtual int16 Relayer(QZ_ENTITY* entity) = 0;
    // Non-zero when the entity became a run object (it is then dropped from the drawing).
    virtual int16 Convert(QZ_ENTITY* entity) = 0;
    // Non-zero for an entity kind that the variant does not keep.
    virtual int16 Reject(QZ_ENTITY* entity) = 0;
    virtual int16 IsLayerOn(QZ_ENTITY* entity);

    // Sets the entity's layer, line type and colour as if the groups had been read.
    void SetLayerGroups(QZ_ENTITY* entity, const char* layer);
    void FillLayerSlots();
    // Reads $INSUNITS, which the kit's header record does not keep.
    void ReadDrawingUnits();
    // True when a layer slot holds the entity's layer (off, frozen or not).
    bool LayerInSlots(const QZ_ENTITY* entity) const;
    // Drops the entity by its layer, and counts it by its reason and whether a block definition held it.
    bool DroppedByLayer(QZ_ENTITY* entity, bool inBlock);
    void NoteArray(const QZ_ENTITY* entity);
    void WidenExtents();

    PtBase* database = nullptr;
    HWND owner = nullptr;
    FILE* file = nullptr;
    QZ_DATA_AREA* dataArea = nullptr;
    QZ_SCRN_GLB* screenGlobals = nullptr;
    int16 layerGroup = 8;
    int16 colorGroup = 62;
    int16 lineTypeGroup = 6;
    int16 headerRead = 0;
    // Entities dropped because their layer is beyond the layer slots.
    int32 beyondLayerSlots = 0;
    // What the filter dropped, by the kit's kind name and reason.
    std::map<std::string, int32> onLayersOff;
    std::map<std::string, int32> blockEntitiesOnLayersOff;
    std::map<std::string, int32> kindsNotTaken;
    int32 notConvertible = 0;
    int32 withoutVertices = 0;
    // Arcs and circles of a plane that is not level: a run object lies in plan.
    int32 notLevel = 0;
    // Arcs and circles whose points, made into chords, leave single precision.
    int32 madeBeyondSingle = 0;
    // Entities and blocks that the drawing's full lists could not take at the merge.
    int32 notMerged = 0;
    // The largest change of a coordinate rounded to the single precision of a stored point (feet).
    double largestRounding = 0;
    // Entities whose conversion failed in the database (each failure was reported).
    int32 notStored = 0;
    // Inserts with columns or rows, drawn once; those of them whose copies would reach beyond single
    // precision.
    int32 arrays = 0;
    int32 arraysBeyondSingle = 0;
    // Bulged polyline segments that became straight ones.
    int32 arcsAsChords = 0;
    int16 insUnits = 0;

private:
    bool usable = false;
    int16 FilterEntities(IProgressGauge* gauge, int& done);
    int16 FilterBlocks(IProgressGauge* gauge, int& done);
    // Tells the user; without a transaction to abort, purge deletes every DXF object of the run.
    void Cancelled(bool purge);
};

// File > Import > Import DXF File: lines, arcs, circles and simple polylines become DXF objects; texts and
// block references stay as background on "DXF W".
class FDXFFileImport : public FDXFInput {
public:
    using FDXFInput::FDXFInput;

protected:
    int16 Relayer(QZ_ENTITY* entity) override;
    int16 Convert(QZ_ENTITY* entity) override;
    int16 Reject(QZ_ENTITY* entity) override;

private:
    struct Vertex {
        double x, y, z;
    };
    int16 MakeObject(const Vertex* points, int count, int16 closed);
    int16 ConvertArc(QZ_ENTITY* entity);
};

// The same command as a background: nothing becomes a run object and the drawing takes over the extents.
class FDXFWallpaperImport : public FDXFInput {
public:
    using FDXFInput::FDXFInput;
    void Finish(QZ_DATA_AREA* drawing, int32 entityCountBefore) override;

protected:
    int16 Relayer(QZ_ENTITY* entity) override;
    int16 Convert(QZ_ENTITY* entity) override;
    int16 Reject(QZ_ENTITY* entity) override;
};

// The contouring program's output: points, texts and simple polylines on "Contr DXF"; polylines on layers
// "Contour_<level>" take the level as their height.
class FDXFContourImport : public FDXFInput {
public:
    using FDXFInput::FDXFInput;

protected:
    int16 ReadAll() override;
    int16 Relayer(QZ_ENTITY* entity) override;
    int16 Convert(QZ_ENTITY* entity) override;
    int16 Reject(QZ_ENTITY* entity) override;
    int16 IsLayerOn(QZ_ENTITY* entity) override;
};

// The level that a layer name "Contour_<level>" gives: the number after the prefix (optional blanks and
// sign, digits, a fraction, an exponent); 0 without digits. False when the name does not begin with
// "Contour_".
bool ContourLevelOfLayer(const char* layer, double& level);

// Deletes and frees every entity (block) of the drawing on the layer; 1 when any was deleted.
int16 PurgeLayerEntities(QZ_DATA_AREA* drawing, const char* layer);
int16 PurgeLayerBlocks(QZ_DATA_AREA* drawing, const char* layer);
// Deletes every DXF object of the run; the gauge (may be null) counts them. 0 or the first database code.
int16 DeleteDxfObjects(PtBase* database, IProgressGauge* gauge);
