#pragma once
// What the input views' DXF commands share: the run's DXF objects taken out of a drawing, the coincidence
// of segment ends, the chaining of selected DXF segments, and a sink that puts imported objects into a
// drawing.

#include "UI/cadwindow/FQZData.h"
#include "UI/imports/FBoreluxInput.h"

#include <list>

class IProgressGauge;
class PtBase;

inline constexpr int CM_IMPORT_DXF = 51;
inline constexpr int CM_FIND_DXF_PATH = 218;
inline constexpr int CM_CONVERT_DXF_BARRIER = 219;
inline constexpr int CM_CONVERT_DXF_RECEIVER = 220;
inline constexpr int CM_CONVERT_DXF_ROADWAY = 221;
inline constexpr int CM_CONVERT_DXF_BUILDING = 222;
inline constexpr int CM_CONVERT_DXF_TERRAIN = 223;
inline constexpr int CM_CONVERT_DXF_GROUND = 224;
inline constexpr int CM_CONVERT_DXF_TREE = 225;

inline constexpr unsigned IDS_DXF_NONE_SELECTED = 25008;
inline constexpr unsigned IDS_DXF_NO_MESSAGE_FILE = 25020;
inline constexpr unsigned IDS_DXF_DESTROY = 25021;
inline constexpr unsigned IDS_DXF_SELECT_SEGMENTS = 25022;
inline constexpr unsigned IDS_DXF_ONLY_SEGMENTS = 25023;
inline constexpr unsigned IDS_DXF_CANNOT_JOIN = 25024;
inline constexpr unsigned IDS_DXF_NO_SEGMENTS_IN_VIEW = 25025;
inline constexpr unsigned IDS_DXF_SELECT_TWO = 25026;
inline constexpr unsigned IDS_DXF_NO_PATH = 25027;
inline constexpr unsigned IDS_DXF_BUILDING_ENTITIES = 25031;
inline constexpr unsigned IDS_DXF_APPLY_FIRST = 25623;
inline constexpr unsigned IDS_DXF_SAVE_FIRST = 25648;
inline constexpr unsigned IDS_DXF_UNAPPLIED = 25619;

inline constexpr const char* kDxfConversionCaption = "DXF conversion Error";
inline constexpr const char* kDxfFindPathCaption = "DXF Find Path Error";
inline constexpr const char* kDxfMessageFile = "DXFMSG.DAT";

// Deletes the screen entities of every DXF object of the run from the drawing; the gauge (may be null)
// counts them. 0 or the code of the first failure (reported).
int16 RemoveDxfObjectsFromDrawing(PtBase* database, FQZData* drawing, IProgressGauge* gauge);

// One end of a segment: its point and the point's coordinates.
struct FDxfEnd {
    const FPointOnDemand* point = nullptr;
    QZ_PNT_3D at{0, 0, 0};
};
FDxfEnd StartOf(const FScreenEntity* segment);
FDxfEnd EndOf(const FScreenEntity* segment);
// The same stored point, or x, y and z each within |b| 1e-7 + 1e-7 of the second's (in plan only: x, y).
bool PointsCoincide(const FDxfEnd& a, const FDxfEnd& b, bool inPlan = false);
// Loads both points to compare them; false when either cannot be loaded.
int16 PointsCoincide(const FPointOnDemand& a, const FPointOnDemand& b);

// Orders the selection into one chain, head to tail: 0, or the message that refuses it (25022 to 25024).
// The segments' flags mark those placed.
unsigned ChainDxfSegments(std::list<FScreenEntity*>& selection);

// The ends that a chain of segments gives an object, in order; a closed object does not repeat its first
// point at the end.
std::list<FDxfEnd> ChainPoints(const std::list<FScreenEntity*>& chain, bool closed);

// Puts every imported object's screen entities into the drawing; when any came, the run's views hear
// notification 26 as the sink goes.
class FDrawingDataSink final : public FImportedObjectSink {
public:
    FDrawingDataSink(FVEPDocument& run, FQZData* drawing) : run(run), drawing(drawing) {}
    ~FDrawingDataSink() override;
    FDrawingDataSink(const FDrawingDataSink&) = delete;
    FDrawingDataSink& operator=(const FDrawingDataSink&) = delete;
    void AddObject(FPolylineObject* object) override;
    int Added() const { return added; }

private:
    FVEPDocument& run;
    FQZData* drawing;
    int added = 0;
};
