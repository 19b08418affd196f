// The input check on runs built through the run document and the factory, read through the list sink.

#include "CALCSND/debugstream.h"
#include "CALCSND/inputcheck/FCheckInput.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TempDir.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Runs the whole input check on a real run document and compares the lines it writes to its list
// with the exact text expected. The fixture creates a document with its database, and its builders
// make objects, store them and keep references to them. Check then saves the run, calls CheckInput
// and returns the lines that a RecordingList caught. Three tables feed parameterised tests, for
// single faults, traffic descriptors and percentage shares, and separate tests cover passing runs,
// limits, units, Cancel and a declined save. Objects may be changed between building and Check,
// because saving stores them again.
class RunView : public TView {
public:
    explicit RunView(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Plan View"; }
    bool HandleNotification(int code, std::intptr_t) override { return code == vnCommit || code == vnRevert; }
};

// Stands in for the list window: CheckInput writes to it through the factory set in SetUp, and the
// tests read the lines and the title back.
class RecordingList : public IDebugListView {
public:
    void ClearLines() override { lines.clear(); }
    // The text is copied into a string, because a view does not keep the caller's buffer alive.
    void AddLine(std::string_view line) override { lines.emplace_back(line); }
    void SetTitleText(std::string_view text) override { title = text; }
    Lines lines;
    std::string title;
};

// A plan point with defaults, so that {50, 0, 0} and {0, 50, 0, "C"} both work; the name is what
// the messages show after '::'.
struct Pt {
    float x, y, z = 0.0f;
    const char* name = "";
};

// One vehicle type's traffic, with a group of fields for each descriptor: volume and speed,
// percent and its speed, Ldn, Lden. The tables fill it by position, so the field order matters:
// {0, 0, 0, 60, 60} is type 0 with no hourly traffic, 60 percent and a percent speed of 60.
struct Flow {
    int16 type;
    int32 volume;
    float speed;
    int16 percent = 0;
    float percentSpeed = 0.0f;
    int16 ldnDay = 0, ldnNight = 0;
    float ldnSpeed = 0.0f;
    int16 ldenDay = 0, ldenEvening = 0, ldenNight = 0;
    float ldenSpeed = 0.0f;
};

// Traffic that passes the check, used wherever the fault lies elsewhere, so that no traffic line
// joins the expected one.
const std::vector<Flow> kSoundTraffic = {{0, 1000, 60.0f}, {2, 100, 55.0f}};

// The members are public because the build functions of the fault table are plain functions that
// work on the fixture from outside.
class InputCheckRun : public ::testing::Test {
public:
    void SetUp() override {
        // The dictionary has to be written and named in qar.ini before CmFileNew makes the
        // document and its database.
        std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        manager.AddTemplate(
            std::make_unique<TDocTemplateT<FVEPDocument, RunView>>("Plan View", "Runs", "", "", 0));
        // The answer is queued before CmFileNew, so that the command finds a path for the new run.
        files.Answer(runs / "site");
        manager.CmFileNew();
        // The cast gives null when no document was made or it has another type, and the assertion
        // then ends SetUp before doc is used.
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        db = doc->GetDatabase();
        prefs = doc->GetPreferences();
        ASSERT_NE(prefs, nullptr);
        // Unit system 0 makes the messages give feet; the unit tests set 1 and expect metres.
        prefs->unitSystem = 0;
        // Each list the check opens is owned by the fixture, and the check gets a bare pointer.
        // The lines can thus still be read after CheckInput has returned.
        previousFactory = SetDebugListViewFactory([this](TDocument*) {
            lists.push_back(std::make_unique<RecordingList>());
            return lists.back().get();
        });
    }
    void TearDown() override {
        // The installed factory captures this fixture, so it is replaced before the fixture goes
        // away.
        SetDebugListViewFactory(previousFactory);
        for (PtObject* o : made)
            o->Release();
        // TearDown also runs after a failed assertion in SetUp, when prefs may still be null.
        if (prefs)
            prefs->Release();
    }

    // Makes an object through the factory with named points and stores it.
    template <class T> T* Make(T* object, const char* name, const std::vector<Pt>& points) {
        object->SetName(name);
        for (const Pt& p : points) {
            // The object makes its own kind of point, which is what lets the builders cast to
            // FRoadPoint or FBarrierPoint later.
            FPoint* point = object->CreatePoint(prefs, nullptr);
            point->x.value = p.x;
            point->y.value = p.y;
            point->z.value = p.z;
            // The name is set only on points that are an FNamedPoint; for other kinds the cast
            // gives null and the name is dropped.
            if (auto* named = dynamic_cast<FNamedPoint*>(point))
                named->name = p.name;
            object->GetPointSet()->Append(point);
            // Keeps the test's reference to the point until Save, so that a test can still change
            // the point after Make has returned.
            held.push_back(point);
        }
        // The object is tied to the database before it is stored.
        EXPECT_EQ(object->AssignToDatabase(db), PtOK);
        EXPECT_EQ(object->Store(3), PtOK);
        made.push_back(object);
        return object;
    }
    // Builds a receiver with a single point; the height is set before Make, so the first store
    // already holds it.
    FReceiver* Receiver(const char* name, Pt at, float height = 4.92f) {
        FReceiver* r = prefs->NewReceiver();
        r->heightAboveGround.value = height;
        return Make(r, name, {at});
    }
    // Builds a roadway and gives every point, the last one too, its own traffic choice with the
    // same flows. The traffic needs the points, so it comes after Make.
    FRoadway* Road(const char* name, const std::vector<Pt>& points, float width = 12.0f,
                   const std::vector<Flow>& flows = kSoundTraffic) {
        FRoadway* road = prefs->NewRoadway();
        road->width.value = width;
        Make(road, name, points);
        for (int32 k = 0; k < road->points.Count(); ++k)
            SetTraffic(road, k, flows);
        return road;
    }
    // Makes a new traffic choice for point k and links it in. The choice is stored first, then the
    // point refers to it, and then the roadway is stored again because its point has changed since
    // Make.
    void SetTraffic(FRoadway* road, int32 k, const std::vector<Flow>& flows) {
        auto* traffic = new FTrafficChoice();
        for (const Flow& f : flows) {
            auto* v = new FVehicleFlowStruct();
            v->vehicleType = f.type;
            v->volume = f.volume;
            v->volumeSpeed.value = f.speed;
            v->percent = f.percent;
            v->percentSpeed.value = f.percentSpeed;
            v->ldnDayPercent = f.ldnDay;
            v->ldnNightPercent = f.ldnNight;
            v->ldnSpeed.value = f.ldnSpeed;
            v->ldenDayPercent = f.ldenDay;
            v->ldenEveningPercent = f.ldenEvening;
            v->ldenNightPercent = f.ldenNight;
            v->ldenSpeed.value = f.ldenSpeed;
            traffic->vehicles.Append(v);
            // Like the points, the vehicles and the choice are released by Save, after everything
            // has been stored.
            held.push_back(v);
        }
        ASSERT_EQ(traffic->AssignToDatabase(db), PtOK);
        ASSERT_EQ(traffic->Store(3), PtOK);
        held.push_back(traffic);
        // The cast holds because the points of a roadway are made by the roadway itself.
        static_cast<FRoadPoint*>(PointOf(road, k))->trafficChoice.SetTarget(traffic);
        road->Store(3);
    }
    // The volumes of the traffic choice itself, which the percentage descriptors scale.
    void SetChoiceVolumes(FRoadway* road, int32 k, int32 hourly, int32 ldn, int32 lden) {
        FTrafficChoice* traffic = nullptr;
        auto& choice = static_cast<FRoadPoint*>(PointOf(road, k))->trafficChoice;
        // The choice is reached through the point's reference, as SetTraffic returns no pointer to
        // it. It is loaded, changed, stored and only then unloaded; point k alone is affected.
        ASSERT_EQ(choice.LoadTarget(traffic), PtOK);
        traffic->hourlyVolume = hourly;
        traffic->dailyVolumeLdn = ldn;
        traffic->dailyVolumeLden = lden;
        EXPECT_EQ(traffic->Store(3), PtOK);
        choice.UnloadTarget();
    }
    // Limits of 0 and 50 leave room around the default height of 10, so a barrier passes unless a
    // case changes something. In the cases below type 0 is reported as a wall and type 1 as a
    // berm.
    FBarrier* Barrier(const char* name, const std::vector<Pt>& points, int16 type = 0, float height = 10.0f) {
        FBarrier* b = prefs->NewBarrier();
        b->barrierType = type;
        b->minHeight.value = 0.0f;
        b->maxHeight.value = 50.0f;
        Make(b, name, points);
        // The heights sit on the points, which exist only after Make; Save stores them with the
        // barrier.
        for (int32 k = 0; k < b->points.Count(); ++k)
            BarrierPointOf(b, k)->height.value = height;
        return b;
    }
    FBuilding* Building(const char* name, const std::vector<Pt>& points) {
        return Make(prefs->NewBuilding(), name, points);
    }
    FElevationLine* Terrain(const char* name, const std::vector<Pt>& points) {
        return Make(prefs->NewTerrainLine(), name, points);
    }
    FGroundZone* Ground(const char* name, const std::vector<Pt>& points) {
        return Make(prefs->NewGroundZone(), name, points);
    }
    FTreeZone* Trees(const char* name, const std::vector<Pt>& points) {
        return Make(prefs->NewTreeZone(), name, points);
    }
    // Returns point k after handing it back to the set. The pointer stays good because held still
    // has the reference from Make, so it is meant for use before Save.
    static FPoint* PointOf(FPolylineObject* object, int32 k) {
        FPoint* point = nullptr;
        EXPECT_EQ(object->GetPointSet()->Get(point, k, PtFromStart), PtOK);
        object->GetPointSet()->PutBack(point);
        return point;
    }
    // Pass barriers only: the static cast does not check the type of the point.
    static FBarrierPoint* BarrierPointOf(FBarrier* b, int32 k) {
        return static_cast<FBarrierPoint*>(PointOf(b, k));
    }

    // Stores every object again (their points may have changed) and saves the run.
    void Save() {
        // Stores the objects once more, so changes made to points, limits or heights after
        // building reach the database. Without this the check would not be sure to see them.
        for (PtObject* o : made)
            EXPECT_EQ(o->Store(3), PtOK);
        prefs->Store(3);
        // The references are dropped only after the stores above. Pointers from PointOf or to
        // vehicles should not be used from here on.
        for (PtObject* o : held)
            o->Release();
        held.clear();
        doc->SetDirty();
        ASSERT_TRUE(doc->Commit(true));
    }
    // Saves first, since CheckInput asks about saving when the run has changes. Earlier lists are
    // dropped, so that back() is the list of this check, and the return value goes to result.
    Lines Check() {
        Save();
        lists.clear();
        result = CheckInput(nullptr, *doc);
        // If the check opened no list, a marker line is returned. The comparison then fails with a
        // readable text, where back() on an empty vector would be undefined.
        return lists.empty() ? Lines{"<no list>"} : lists.back()->lines;
    }

    // The folders and scripted services stand above the manager because members are destroyed in
    // reverse order: the manager and its document go first, while these still exist.
    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedFileDialog files;
    ScriptedGauges gauges;
    FPoetDocManager manager{dmMDI};
    FVEPDocument* doc = nullptr;
    PtBase* db = nullptr;
    FPreferences* prefs = nullptr;
    // Objects from Make, stored again by Save and released in TearDown.
    std::vector<PtObject*> made;
    // Points, vehicles, traffic choices and roadway portions whose references end in Save.
    std::vector<PtObject*> held;
    std::vector<std::unique_ptr<RecordingList>> lists;
    FDebugListViewFactory previousFactory;
    // Starts at a value the tests never expect, as a check gives 1 for a pass and 0 otherwise.
    int16 result = -1;
};

// The usual roadway: 100 long on the x axis at height 0. Most other objects are placed at y = 50
// to stay clear of it.
const Pt A{0, 0, 0, "A"}, B{100, 0, 0, "B"};
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The fault cases: each run has one fault and the list names it.
struct FaultCase {
    // Becomes part of the test's name in GoogleTest, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and have to reach
    // everything through t.
    void (*build)(InputCheckRun& t);
    // The complete list in order, closing line included; an extra message fails the test as much
    // as a lacking one.
    Lines expected;
};

// Builds the closing line: 1 gives "Found 1 error in input data" and 2 gives "Found 2 errors in
// input data".
std::string Found(int n) {
    return "Found " + std::to_string(n) + " error" + (n == 1 ? " " : "s ") + "in input data";
}

// Must stay above the table: objects at namespace scope are initialised in the order of the file,
// and the table's initialiser joins this string to a message.
const std::string kAddUp = "each column must add up to 100 over the vehicle types, or be 0 for all of them";

const FaultCase kFaultCases[] = {
    // Receivers.
    {"ReceiverOnRoadway",
     [](InputCheckRun& t) {
         // The receiver lies on the line itself, at distance 0, and yet only the intersection is
         // listed and no "too close" line.
         t.Road("Road", {A, B});
         t.Receiver("R", {50, 0, 0});
     },
     {"Illegal intersection: Receiver 'R' and Roadway 'Road::A'", Found(1)}},
    {"ReceiverOnBarrierAtItsHeight",
     [](InputCheckRun& t) {
         t.Barrier("Wall", {{0, 50, 0, "C"}, {100, 50, 0, "D"}});
         // The receiver stands on the wall's end D, but the message names the segment by its
         // start, C.
         t.Receiver("R", {100, 50, 0});
     },
     {"Illegal intersection: Receiver 'R' and Barrier 'Wall::C'", Found(1)}},
    {"ReceiverOnBuildingRow",
     [](InputCheckRun& t) {
         t.Building("Row", {{0, 50, 0, "C"}, {100, 50, 0, "D"}});
         t.Receiver("R", {30, 50, 0});
     },
     {"Illegal intersection: Receiver 'R' and Building 'Row::C'", Found(1)}},
    {"ReceiverOnTerrainEndAtAnotherHeight",
     [](InputCheckRun& t) {
         t.Terrain("T", {{0, 50, 0, "C"}, {100, 50, 0, "D"}});
         // On a terrain end the point itself is named, here D. The fault is the height, 5 against
         // 0; a receiver on a terrain end at the same height passes in ASoundRunPasses.
         t.Receiver("R", {100, 50, 5});
     },
     {"Inconsistent intersection: Receiver 'R' on Terrain Line 'T::D'", Found(1)}},
    {"ReceiverOnTerrainStartAtAnotherHeight",
     [](InputCheckRun& t) {
         t.Terrain("T", {{0, 50, 0, "C"}, {100, 50, 0, "D"}});
         t.Receiver("R", {0, 50, 5});
     },
     {"Inconsistent intersection: Receiver 'R' on Terrain Line 'T::C'", Found(1)}},
    {"ReceiverInsideTerrainSegmentAtItsHeight",
     [](InputCheckRun& t) {
         t.Terrain("T", {{0, 50, 0, "C"}, {100, 50, 0, "D"}});
         // Between the ends of a terrain segment even an equal height is refused, and the segment
         // is named by its start.
         t.Receiver("R", {40, 50, 0});
     },
     {"Inconsistent intersection: Receiver 'R' on Terrain Line 'T::C'", Found(1)}},
    {"ReceiverTooCloseToANarrowRoadway",
     [](InputCheckRun& t) {
         // Half the width is 0.25, but the distance asked for does not drop below 1 ft, so 0.4 is
         // too close.
         t.Road("Road", {A, B}, 0.5f);
         t.Receiver("R", {50, 0.4f, 0});
     },
     {"Receiver too close: Receiver 'R' and Roadway 'Road::A' must be more than 1.00 ft away.", Found(1)}},
    {"ReceiverTooCloseToAWideRoadway",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B}, 30.0f);
         // Half of 30 is 15, and the receiver is 14 away. The negative y shows that both sides of
         // the roadway count.
         t.Receiver("R", {50, -14.0f, 0});
     },
     {"Receiver too close: Receiver 'R' and Roadway 'Road::A' must be more than 15.00 ft away.", Found(1)}},
    {"DuplicateReceivers",
     [](InputCheckRun& t) {
         t.Receiver("R1", {50, 50, 0});
         t.Receiver("R2", {50, 50, 0});
     },
     {"Duplicate found: Receiver 'R1' and Receiver 'R2'", Found(1)}},
    {"ReceiversAtOnePlaceWithDifferentGround",
     [](InputCheckRun& t) {
         t.Receiver("R1", {50, 50, 0});
         // The same place in plan with ground heights 0 and 2 is an inconsistency, whereas equal
         // ground heights give a duplicate.
         t.Receiver("R2", {50, 50, 2});
     },
     // A receiver's point is named by its number.
     {"Inconsistent intersection: Receiver 'R1' and Receiver 'R2::2'", Found(1)}},
    {"ReceiverOnATerrainInteriorVertexAtAnotherHeight",
     [](InputCheckRun& t) {
         t.Terrain("T", {{0, 50, 0, "C"}, {50, 50, 0, "D"}, {100, 60, 0, "E"}});
         // The vertex D ends one segment and starts the next, but the receiver on it must be
         // listed once.
         t.Receiver("R", {50, 50, 5});
     },
     {"Inconsistent intersection: Receiver 'R' on Terrain Line 'T::D'", Found(1)}},
    {"ReceiverOnAGroundZoneCornerAtAnotherHeight",
     [](InputCheckRun& t) {
         t.Ground("G", {{0, 50, 0, "C"}, {10, 50, 0, "D"}, {10, 60, 0, "E"}});
         // The corner C starts the first edge and ends the closing edge E-C; one line is expected
         // here as well.
         t.Receiver("R", {0, 50, 5});
     },
     {"Inconsistent intersection: Receiver 'R' on Ground zone 'G::C'", Found(1)}},
    // Ground zones.
    {"GroundZoneWithTwoPoints",
     [](InputCheckRun& t) {
         // The two points also coincide, but only the lack of points is listed and no degenerate
         // segment.
         t.Ground("G", {{0, 0, 0, "C"}, {0, 0, 0, "D"}});
     },
     {"Degenerate object: Ground zone 'G' should have at least 3 points, but only has 2", Found(1)}},
    {"GroundZoneWithADegenerateSegment",
     [](InputCheckRun& t) {
         // D and E share one place, so the edge between them has no length and is named by its
         // start, D.
         t.Ground("G", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 0, 0, "E"}, {10, 10, 0, "F"}});
     },
     {"Degenerate segment: Ground zone 'G::D'", Found(1)}},
    {"GroundZoneBowTie",
     [](InputCheckRun& t) {
         // The edges C-D and E-F cross at (5, 5).
         t.Ground("G", {{0, 0, 0, "C"}, {10, 10, 0, "D"}, {10, 0, 0, "E"}, {0, 10, 0, "F"}});
     },
     {"Self Intersection: Ground zone 'G'", Found(1)}},
    {"GroundZonesSharingAnEdge",
     [](InputCheckRun& t) {
         t.Ground("G1", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 10, 0, "E"}, {0, 10, 0, "F"}});
         // The zones have no area in common, only the edge at x = 10, and that is enough to be
         // refused.
         t.Ground("G2", {{10, 0, 0, "G"}, {20, 0, 0, "H"}, {20, 10, 0, "I"}, {10, 10, 0, "J"}});
     },
     {"Illegal intersection: Ground zone 'G1' and Ground zone 'G2'", Found(1)}},
    {"GroundZoneInsideAnother",
     [](InputCheckRun& t) {
         t.Ground("G1", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 10, 0, "E"}, {0, 10, 0, "F"}});
         // No edges meet here, so the fault can be found only by testing whether a point of one
         // zone lies inside the other.
         t.Ground("G2", {{2, 2, 0, "G"}, {4, 2, 0, "H"}, {4, 4, 0, "I"}});
     },
     {"Illegal intersection: Ground zone 'G1' and Ground zone 'G2'", Found(1)}},
    // Tree zones.
    {"TreeZonesOverlapping",
     [](InputCheckRun& t) {
         t.Trees("Z1", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 10, 0, "E"}, {0, 10, 0, "F"}});
         t.Trees("Z2", {{5, 5, 0, "G"}, {15, 5, 0, "H"}, {15, 15, 0, "I"}});
     },
     {"Illegal intersection: Tree zone 'Z1' and Tree zone 'Z2'", Found(1)}},
    {"RoadwayThroughATreeZone",
     [](InputCheckRun& t) {
         t.Trees("Z", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 10, 0, "E"}, {0, 10, 0, "F"}});
         // The roadway crosses two sides of the zone, at x = 0 and x = 10, but is listed once.
         t.Road("Road", {{-5, 5, 0, "A"}, {15, 5, 0, "B"}});
     },
     {"Illegal intersection: Tree zone 'Z' and Roadway 'Road::A'", Found(1)}},
    {"BarrierEndingInsideATreeZone",
     [](InputCheckRun& t) {
         t.Trees("Z", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 10, 0, "E"}, {0, 10, 0, "F"}});
         // One end inside the zone is enough. A barrier on structure may pass over a tree zone, as
         // the bridge in ASoundRunPasses does.
         t.Barrier("Wall", {{-5, 5, 0, "A"}, {5, 5, 0, "B"}});
     },
     {"Illegal intersection: Tree zone 'Z' and Barrier 'Wall::A'", Found(1)}},
    {"TerrainCrossingATreeZoneEdge",
     [](InputCheckRun& t) {
         t.Trees("Z", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 10, 0, "E"}, {0, 10, 0, "F"}});
         // Terrain may meet a tree zone at a vertex of equal height; crossing the side at (0, 5)
         // is refused although all heights are 0.
         t.Terrain("T", {{-5, 5, 0, "A"}, {5, 5, 0, "B"}});
     },
     {"Inconsistent intersection: Tree zone 'Z' with Terrain Line 'T::A'", Found(1)}},
    {"TerrainOnATreeZoneVertexAtAnotherHeight",
     [](InputCheckRun& t) {
         t.Trees("Z", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 10, 0, "E"}, {0, 10, 0, "F"}});
         // The terrain line starts on the corner E, but at height 3 against 0, which has its own
         // message.
         t.Terrain("T", {{10, 10, 3, "A"}, {20, 20, 0, "B"}});
     },
     {"Ambiguous point intersection: Tree zone 'Z' with Terrain Line 'T::A'", Found(1)}},
    {"TerrainEndingOnATreeZoneEdge",
     [](InputCheckRun& t) {
         t.Trees("Z", {{0, 0, 0, "C"}, {10, 0, 0, "D"}, {10, 10, 0, "E"}, {0, 10, 0, "F"}});
         // B lies on the side between D and E, not on a corner. The message names the touching
         // point B and not the start of the segment, A.
         t.Terrain("T", {{20, 5, 0, "A"}, {10, 5, 0, "B"}});
     },
     {"Inconsistent intersection: Tree zone 'Z' with Terrain Line 'T::B'", Found(1)}},
    // Objects.
    {"RoadwayWithOnePoint",
     [](InputCheckRun& t) { t.Road("Road", {A}); },
     {"Degenerate object: Roadway 'Road' should have at least 2 points, but only has 1", Found(1)}},
    {"TerrainWithADegenerateSegment",
     [](InputCheckRun& t) {
         // B and C differ in height by 4 but share one place in plan. Length is measured in plan,
         // so this is a degenerate segment and not a steep grade.
         t.Terrain("T", {{0, 0, 0, "A"}, {10, 0, 0, "B"}, {10, 0, 4, "C"}});
     },
     {"Degenerate segment: Terrain Line 'T::B'", Found(1)}},
    {"RoadwayGradeAboveOneInOne",
     [](InputCheckRun& t) {
         // A rise of 11 over 10 is a grade of 1.1. Exactly 1 still passes, as the ramp in
         // ASoundRunPasses shows.
         t.Road("Road", {{0, 0, 0, "A"}, {10, 0, 11, "B"}});
     },
     {"Grade above limit: Roadway 'Road::A'", Found(1)}},
    {"RepeatedVehicle",
     [](InputCheckRun& t) {
         // Type 0 appears twice. Point B carries the same flows, but only A is listed, as no
         // segment starts at the last point.
         t.Road("Road", {A, B}, 12.0f, {{0, 100, 60}, {2, 10, 55}, {0, 50, 50}});
     },
     {"Repeated Vehicle In Traffic: Road::A vehicle=Automobile", Found(1)}},
    {"UndefinedVehicles",
     [](InputCheckRun& t) {
         // Both bad types are listed, in the order of the flows: 9 has no name at all, while 5 has
         // a name but is not defined in this run.
         t.Road("Road", {A, B}, 12.0f, {{9, 100, 60}, {5, 10, 40}, {0, 1000, 60}});
     },
     {"Undefined Vehicle In Traffic: Road::A vehicle=<unknown>",
      "Undefined Vehicle In Traffic: Road::A vehicle=User vehicle 1", Found(2)}},
    {"TrafficWithoutSpeed",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B}, 12.0f, {{1, 100, 0}});
     },
     {"Bad traffic speed: Road::A vehicle=Medium Trucks volume=LAeq1h Hourly", Found(1)}},
    {"TrafficWithoutVolume",
     [](InputCheckRun& t) {
         // A speed with no volume is refused even though the other vehicle type carries traffic.
         t.Road("Road", {A, B}, 12.0f, {{3, 0, 50}, {0, 1000, 60}});
     },
     {"Bad traffic volume: Road::A vehicle=Bus volume=LAeq1h Hourly", Found(1)}},
    {"HourlyPercentagesShortOfAHundred",
     [](InputCheckRun& t) {
         // Selects entry by percentage, so that 60 + 30 = 90 is measured against 100.
         t.prefs->trafficEntryType = 1;
         FRoadway* road = t.Road("Road", {A, B}, 12.0f, {{0, 0, 0, 60, 60}, {2, 0, 0, 30, 55}});
         t.SetChoiceVolumes(road, 0, 1000, 0, 0);
     },
     {"Bad traffic percentage: Road::A volume=LAeq1h Percent Percent=90: " + kAddUp, Found(1)}},
    {"SpeedWithoutDayOrNightVolume",
     [](InputCheckRun& t) {
         // The hourly values are in order; the fault is an Ldn speed with no day or night share
         // beside it.
         t.Road("Road", {A, B}, 12.0f, {{.type = 4, .volume = 10, .speed = 40, .ldnSpeed = 40}});
     },
     {"Bad traffic volume: Road::A vehicle=Motorcycles volume=Ldn", Found(1)}},
    {"BadBarrierLimits",
     [](InputCheckRun& t) {
         // The minimum of 12 lies above the maximum of 10, and the height of 11 breaks both. Only
         // the limits are listed, not the height.
         FBarrier* b = t.Barrier("Wall", {{0, 50, 0, "C"}, {100, 50, 0, "D"}}, 0, 11.0f);
         b->maxHeight.value = 10.0f;
         b->minHeight.value = 12.0f;
     },
     {"Bad Barrier Limits: Barrier 'Wall'", Found(1)}},
    {"BarrierHeightAboveItsLimit",
     [](InputCheckRun& t) {
         FBarrier* b = t.Barrier("Wall", {{0, 50, 0, "C"}, {100, 50, 0, "D"}}, 0, 10.0f);
         b->maxHeight.value = 15.0f;
         // The height of the second point exceeds 15, but the segment is named by its start, so
         // the far end of a segment counts too.
         InputCheckRun::BarrierPointOf(b, 1)->height.value = 16.0f;
     },
     {"Invalid Segment Height: Barrier 'Wall::C'", Found(1)}},
    {"PerturbationsBeyondTheLimits",
     [](InputCheckRun& t) {
         FBarrier* b = t.Barrier("Wall", {{0, 50, 0, "C"}, {100, 50, 0, "D"}}, 0, 10.0f);
         b->minHeight.value = 0.0f;
         b->maxHeight.value = 15.0f;
         FBarrierPoint* c = InputCheckRun::BarrierPointOf(b, 0);
         // From a height of 10 in steps of 2, five steps down reach the minimum of 0 and two steps
         // up reach 14, as a third would pass 15. The counts 6 and 3 are thus each one too many.
         c->perturbationIncrement.value = 2.0f;
         c->perturbationsDown = 6;
         c->perturbationsUp = 3;
     },
     {"Perturbation too low: Barrier 'Wall::C'  Max # down = 5",
      "Perturbation too high: Barrier 'Wall::C'  Max # up = 2", Found(2)}},
    {"BermOnStructure",
     [](InputCheckRun& t) {
         FBarrier* b = t.Barrier("Berm", {{0, 50, 0, "C"}, {100, 50, 0, "D"}}, 1, 5.0f);
         // Only the first point is put on structure, so one line is expected, naming C.
         InputCheckRun::BarrierPointOf(b, 0)->onStructure = 1;
     },
     {"Berm on structure: Berm::C", Found(1)}},
    {"BermShieldingListNotEmpty",
     [](InputCheckRun& t) {
         FRoadway* road = t.Road("Road", {A, B});
         FBarrier* b = t.Barrier("Berm", {{0, 50, 0, "C"}, {100, 50, 0, "D"}}, 1, 5.0f);
         // The portion names the roadway segment that starts at point 0. It goes into held, so its
         // reference lasts until the barrier has been stored.
         auto* portion = new FRoadPortion(road, InputCheckRun::PointOf(road, 0));
         InputCheckRun::BarrierPointOf(b, 0)->shieldedList.Append(portion);
         t.held.push_back(portion);
     },
     {"Berm shielding list not empty: Berm::C", Found(1)}},
    {"WallOnStructureWithoutShieldingList",
     [](InputCheckRun& t) {
         FBarrier* b = t.Barrier("Wall", {{0, 50, 0, "C"}, {100, 50, 0, "D"}});
         InputCheckRun::BarrierPointOf(b, 0)->onStructure = 1;
     },
     {"Barrier on structure, and shielding list empty: Wall::C", Found(1)}},
    {"BuildingRowsSharingACorner",
     [](InputCheckRun& t) {
         t.Building("Row1", {{0, 50, 0, "C"}, {10, 50, 0, "D"}});
         // D and E are the same place. Both messages' names are the touching points, although D is
         // the end of its row.
         t.Building("Row2", {{10, 50, 0, "E"}, {10, 60, 0, "F"}});
     },
     {"Illegal intersection: Building 'Row1::D' and Building 'Row2::E'", Found(1)}},
    {"TerrainLinesSharingAPointAtDifferentHeights",
     [](InputCheckRun& t) {
         t.Terrain("T1", {{0, 50, 0, "C"}, {10, 50, 0, "D"}});
         t.Terrain("T2", {{10, 50, 2, "E"}, {10, 60, 2, "F"}});
     },
     {"Inconsistent intersection: Terrain Line 'T1::D' and Terrain Line 'T2::E'", Found(1)}},
    {"TerrainCrossingARoadway",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B});
         // The lines cross at (50, 0), inside both segments. Both heights are 0 there, but terrain
         // may meet a roadway only at a vertex.
         t.Terrain("T", {{50, -50, 0, "C"}, {50, 50, 0, "D"}});
     },
     {"Inconsistent intersection: Roadway 'Road::A' and Terrain Line 'T::C'", Found(1)}},
    // Near the roadway's start, so that the start is within half the width of the row.
    {"BuildingRowCrossingARoadwayMadeLater",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B});
         // The roadway was made first, so the distance is what gets listed: A is 3 from the row,
         // and half the width is 6.
         t.Building("Row", {{3, -50, 0, "C"}, {3, 50, 0, "D"}});
     },
     {"Too close: Roadway 'Road::A' and Building 'Row::C' must be more than 6.00 ft away.", Found(1)}},
    {"BuildingRowCrossingARoadwayMadeEarlier",
     [](InputCheckRun& t) {
         // The same layout as the case before, made in the opposite order. The message now is the
         // intersection and names the building first.
         t.Building("Row", {{3, -50, 0, "C"}, {3, 50, 0, "D"}});
         t.Road("Road", {A, B});
     },
     {"Illegal intersection: Building 'Row::C' and Roadway 'Road::A'", Found(1)}},
    {"RoadwayBesideALaterBarrierIsTooClose",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B});
         // The wall runs 5 from the roadway, within half its width of 6. A barrier at the same
         // distance passes in ASoundRunPasses, where it is made before the roadway.
         t.Barrier("Wall", {{0, 5, 0, "C"}, {100, 5, 0, "D"}});
     },
     {"Too close: Roadway 'Road::A' and Barrier 'Wall::C' must be more than 6.00 ft away.", Found(1)}},
    {"DuplicateTerrainLines",
     [](InputCheckRun& t) {
         t.Terrain("T1", {{0, 50, 0, "C"}, {10, 50, 0, "D"}});
         // The second line runs the other way, so a duplicate is found whatever the direction. C
         // and F are named because they share the place (0, 50).
         t.Terrain("T2", {{10, 50, 0, "E"}, {0, 50, 0, "F"}});
     },
     {"Duplicate found: Terrain Line 'T1::C' and Terrain Line 'T2::F'", Found(1)}},
    {"TerrainFoldingBack",
     [](InputCheckRun& t) {
         // The segment D-E runs back over C-D, so two neighbouring segments are in conflict beyond
         // the vertex they share.
         t.Terrain("T", {{0, 50, 0, "C"}, {10, 50, 0, "D"}, {5, 50, 0, "E"}});
     },
     {"Inconsistent intersection: Terrain Line 'T::C' and Terrain Line 'T::D'", Found(1)}},
    // Values no site can hold, or that the calculation's arithmetic does not survive. The object is named
    // with the point (by its number when the point has no name) and is then left out of every other test.
    {"BarrierWithANaNCoordinate",
     [](InputCheckRun& t) {
         t.Barrier("Wall", {{0, 50, 0, "C"}, {100, kNaN, 0, "D"}});
     },
     {"Value out of range: Barrier 'Wall::D' y=nan ft", Found(1)}},
    {"BarrierWithAnInfiniteCoordinate",
     [](InputCheckRun& t) {
         t.Barrier("Wall", {{0, 50, 0, "C"}, {100, kInf, 0, "D"}});
     },
     {"Value out of range: Barrier 'Wall::D' y=inf ft", Found(1)}},
    {"BarrierFarBeyondAnySite",
     [](InputCheckRun& t) {
         // The number is finite but far too large; ValuesAtTheirLimitsPass shows that 1e9 is still
         // accepted.
         t.Barrier("Wall", {{0, 50, 0, "C"}, {100, 1e30f, 0, "D"}});
     },
     {"Value out of range: Barrier 'Wall::D' y=1e+30 ft", Found(1)}},
    {"BarrierFarOffCrossingARoadwayIsNotTestedAgainstIt",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B});
         // In plan this wall crosses the roadway at (50, 0), yet only the value is listed, since
         // the wall is left out of the other tests.
         t.Barrier("Wall", {{50, -50, 0, "C"}, {50, 1e30f, 0, "D"}});
     },
     {"Value out of range: Barrier 'Wall::D' y=1e+30 ft", Found(1)}},
    {"BarrierHeightNotANumber",
     [](InputCheckRun& t) {
         FBarrier* b = t.Barrier("Wall", {{0, 50, 0, "C"}, {100, 50, 0, "D"}});
         InputCheckRun::BarrierPointOf(b, 0)->height.value = kNaN;
     },
     {"Value out of range: Barrier 'Wall::C' height=nan ft", Found(1)}},
    {"BarrierLimitNotANumber",
     [](InputCheckRun& t) {
         // The limit belongs to the barrier as a whole, so no point is named. A NaN makes every
         // ordered comparison false, so it has to be looked for on its own.
         t.Barrier("Wall", {{0, 50, 0, "C"}, {100, 50, 0, "D"}})->maxHeight.value = kNaN;
     },
     {"Value out of range: Barrier 'Wall' maximum height=nan ft", Found(1)}},
    {"ReceiverWithANaNCoordinate",
     [](InputCheckRun& t) {
         // Though a receiver has a single point, a bad coordinate is named with it, as 'R::1'; a
         // bad height names the receiver alone.
         t.Receiver("R", {kNaN, 50, 0});
     },
     {"Value out of range: Receiver 'R::1' x=nan ft", Found(1)}},
    {"ReceiverWithAnInfiniteCoordinate",
     [](InputCheckRun& t) {
         t.Receiver("R", {50, -kInf, 0});
     },
     {"Value out of range: Receiver 'R::1' y=-inf ft", Found(1)}},
    {"ReceiverBelowItsGround",
     [](InputCheckRun& t) {
         t.Receiver("R", {50, 50, 0}, -5.0f);
     },
     {"Value out of range: Receiver 'R' height=-5 ft", Found(1)}},
    {"BuildingRowBelowItsGround",
     [](InputCheckRun& t) {
         t.Building("Row", {{0, 50, 0, "C"}, {100, 50, 0, "D"}})->averageHeight.value = -1.0f;
     },
     {"Value out of range: Building 'Row' height=-1 ft", Found(1)}},
    {"RoadwayPointAtNaN",
     [](InputCheckRun& t) {
         t.Road("Road", {A, {100, 0, kNaN, "B"}});
     },
     {"Value out of range: Roadway 'Road::B' z=nan ft", Found(1)}},
    {"RoadwaySpeedConstraintBelowZero",
     [](InputCheckRun& t) {
         // The constraint is set after Road has stored the roadway, and reaches the database when
         // Check saves.
         t.Road("Road", {A, B})->speedConstraint.value = -10.0f;
     },
     {"Value out of range: Roadway 'Road' speed constraint=-10 mph", Found(1)}},
    // Speeds and volumes the emission model cannot take.
    {"TrafficSpeedNotANumber",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B}, 12.0f, {{0, 1000, kNaN}});
     },
     {"Bad traffic speed: Road::A vehicle=Automobile volume=LAeq1h Hourly", Found(1)}},
    {"TrafficAtAStandstill",
     [](InputCheckRun& t) {
         // The speed is above 0, so a plain test for zero would let it through; 1 is accepted in
         // ValuesAtTheirLimitsPass.
         t.Road("Road", {A, B}, 12.0f, {{0, 1000, 1e-30f}});
     },
     {"Bad traffic speed: Road::A vehicle=Automobile volume=LAeq1h Hourly", Found(1)}},
    {"TrafficFasterThanAnyRoad",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B}, 12.0f, {{2, 100, 250.0f}});
     },
     {"Bad traffic speed: Road::A vehicle=Heavy Trucks volume=LAeq1h Hourly", Found(1)}},
    {"NegativeSpeedWithoutVolume",
     [](InputCheckRun& t) {
         // There is no volume for this speed to act on, but a negative speed is refused all the
         // same, and as a speed, not as a lacking volume.
         t.Road("Road", {A, B}, 12.0f, {{0, 1000, 60}, {2, 0, -5.0f}});
     },
     {"Bad traffic speed: Road::A vehicle=Heavy Trucks volume=LAeq1h Hourly", Found(1)}},
    {"NegativeVolumeAtSpeedZero",
     [](InputCheckRun& t) {
         t.Road("Road", {A, B}, 12.0f, {{0, 1000, 60}, {2, -1000, 0}});
     },
     {"Bad traffic volume: Road::A vehicle=Heavy Trucks volume=LAeq1h Hourly", Found(1)}},
    {"NegativePercentageMakingUpAHundred",
     [](InputCheckRun& t) {
         t.prefs->trafficEntryType = 1;
         // The shares 150 and -50 add up to exactly 100, so the sum alone cannot show the fault;
         // each share is tested for its sign as well.
         FRoadway* road = t.Road("Road", {A, B}, 12.0f, {{0, 0, 0, 150, 60}, {2, 0, 0, -50, 0}});
         t.SetChoiceVolumes(road, 0, 1000, 0, 0);
     },
     {"Bad traffic volume: Road::A vehicle=Heavy Trucks volume=LAeq1h Percent", Found(1)}},
    {"NegativeHourlyVolumeOfTheChoice",
     [](InputCheckRun& t) {
         // The hourly traffic of type 2 is in order. The fault is the choice's own total, so the
         // message names no vehicle.
         FRoadway* road = t.Road("Road", {A, B}, 12.0f, {{0, 0, 0, 100, 60}, {2, 100, 55}});
         t.SetChoiceVolumes(road, 0, -1000, 0, 0);
     },
     {"Bad traffic volume: Road::A volume=LAeq1h Percent", Found(1)}},
};

class FaultRuns : public InputCheckRun, public ::testing::WithParamInterface<FaultCase> {};

} // namespace

TEST_P(FaultRuns, EachFaultIsListed) {
    // The build function only makes and changes objects; saving and checking happen in Check,
    // after all changes are in.
    GetParam().build(*this);
    EXPECT_EQ(Check(), GetParam().expected);
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(InputCheck, FaultRuns, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

namespace {

// A roadway whose traffic is given under some descriptors, checked under the run's descriptor: the run passes
// when a roadway carries vehicles under it (by the calculation's own volume rule), and is refused with what
// to enter otherwise.
struct DescriptorCase {
    const char* name;
    // Also the index into the names and into kEnterTraffic: 0 hourly volumes, 1 percentages, 2
    // Ldn, 3 Lden.
    int16 descriptor;
    std::vector<Flow> flows;
    int32 hourly, ldn, lden; // the choice's own volumes
    bool refused;
};

// The shares add up to 60 + 30 + 10 = 100, so these flows are in order under Ldn, while the hourly
// fields stay empty.
const std::vector<Flow> kLdnTraffic = {
    {.type = 0, .volume = 0, .speed = 0, .ldnDay = 60, .ldnNight = 30, .ldnSpeed = 60},
    {.type = 2, .volume = 0, .speed = 0, .ldnDay = 10, .ldnSpeed = 55}};

// The refused cases fill in the wrong columns or leave out the total. LdnWithoutADailyVolume gives
// an hourly and an Lden volume, so borrowing another descriptor's total would show up here.
const DescriptorCase kDescriptorCases[] = {
    {"HourlyVolumes", 0, kSoundTraffic, 0, 0, 0, false},
    {"HourlyWithLdnTrafficOnly", 0, kLdnTraffic, 0, 20000, 0, true},
    {"PercentOfATotal", 1, {{0, 0, 0, 100, 60}}, 1000, 0, 0, false},
    {"PercentWithoutATotal", 1, {{0, 0, 0, 100, 60}}, 0, 0, 0, true},
    {"LdnDayAndNight", 2, kLdnTraffic, 0, 20000, 0, false},
    {"LdnWithHourlyTrafficOnly", 2, kSoundTraffic, 0, 0, 0, true},
    {"LdnWithoutADailyVolume", 2, kLdnTraffic, 1000, 0, 20000, true},
    {"LdenEveningOnly",
     3,
     {{.type = 0, .volume = 0, .speed = 0, .ldenEvening = 100, .ldenSpeed = 60}},
     0,
     0,
     20000,
     false},
    {"LdenWithHourlyTrafficOnly", 3, kSoundTraffic, 0, 0, 0, true},
};

// Indexed by the descriptor, so the four texts must keep its order.
const char* const kEnterTraffic[] = {
    "Enter a Veh / hr and a Speed for at least one vehicle type of a roadway segment, or choose another "
    "Traffic Entry Type in Setup > General.",
    "Enter a Total Hourly Volume and, for at least one vehicle type, a Percent and a Speed for a roadway "
    "segment, or choose another Traffic Entry Type in Setup > General.",
    "Enter an ADT (veh/24hrs) and, for at least one vehicle type, a % Day or % Night and a Speed for a "
    "roadway segment, or choose another Traffic Entry Type in Setup > General.",
    "Enter an ADT (veh/24hrs) and, for at least one vehicle type, a % Day, % Evening or % Night and a Speed "
    "for a roadway segment, or choose another Traffic Entry Type in Setup > General."};

class DescriptorRuns : public InputCheckRun, public ::testing::WithParamInterface<DescriptorCase> {};

} // namespace

TEST_P(DescriptorRuns, ARunWhoseRoadwaysCarryNothingUnderItsDescriptorIsRefused) {
    const DescriptorCase& c = GetParam();
    prefs->trafficEntryType = c.descriptor;
    FRoadway* road = Road("Road", {A, B}, 12.0f, c.flows);
    // Only point 0 gets the volumes, as it starts the roadway's single segment.
    SetChoiceVolumes(road, 0, c.hourly, c.ldn, c.lden);
    Receiver("R", {50, 100, 0});
    const char* names[] = {"LAeq1h Hourly", "LAeq1h Percent", "Ldn", "Lden"};
    // A refusal counts as one error in the closing line.
    if (c.refused)
        EXPECT_EQ(Check(), (Lines{std::string("No traffic for the noise descriptor: no roadway carries ") +
                                      names[c.descriptor] + " traffic. " + kEnterTraffic[c.descriptor],
                                  Found(1)}));
    else
        EXPECT_EQ(Check(), (Lines{"Check successful, no errors found"}));
    EXPECT_EQ(result, c.refused ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(InputCheck, DescriptorRuns, ::testing::ValuesIn(kDescriptorCases),
                         [](const ::testing::TestParamInfo<DescriptorCase>& info) {
                             return info.param.name;
                         });

namespace {

// Day, evening and night percentages are shares of the one ADT: a run passes when all of a choice's shares,
// over every vehicle type and period, add up to 100, and is refused with their sum otherwise.
struct ShareCase {
    const char* name;
    int16 descriptor;
    std::vector<Flow> flows;
    // 0 stands for a pass and so cannot be used as an expected sum.
    int32 sum; // 0: the run passes
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of ShareCase.
void PrintTo(const ShareCase& c, std::ostream* os) {
    *os << c.name;
}

// Leaves the hourly fields at 0, so that only the Ldn shares are under test.
Flow Ldn(int16 type, int16 day, int16 night) {
    return {.type = type, .volume = 0, .speed = 0, .ldnDay = day, .ldnNight = night, .ldnSpeed = 60};
}
Flow Lden(int16 type, int16 day, int16 evening, int16 night) {
    return {.type = type,
            .volume = 0,
            .speed = 0,
            .ldenDay = day,
            .ldenEvening = evening,
            .ldenNight = night,
            .ldenSpeed = 60};
}

// The passing rows add up to 100 over all types and periods, as in 55 + 30 + 5 + 2 + 5 + 3. A row
// with 100 in each period gives 200 or 300, and the last row is over by one: 50 + 12 + 38 + 1 =
// 101.
const ShareCase kShareCases[] = {
    {"LdnSteadyFlow", 2, {Ldn(0, 62, 38)}, 0},
    {"LdnSharedOverTypes", 2, {Ldn(0, 55, 30), Ldn(1, 5, 2), Ldn(2, 5, 3)}, 0},
    {"LdnDayOnly", 2, {Ldn(0, 90, 0), Ldn(2, 10, 0)}, 0},
    {"LdnEachPeriodAHundred", 2, {Ldn(0, 100, 100)}, 200},
    {"LdnEachPeriodsMixAHundred", 2, {Ldn(0, 90, 90), Ldn(1, 5, 5), Ldn(2, 5, 5)}, 200},
    {"LdnShortOfAHundred", 2, {Ldn(0, 60, 30)}, 90},
    {"LdenSteadyFlow", 3, {Lden(0, 50, 12, 38)}, 0},
    {"LdenEachPeriodAHundred", 3, {Lden(0, 100, 100, 100)}, 300},
    {"LdenOverAHundred", 3, {Lden(0, 100, 50, 100)}, 250},
    {"LdenOneShareOver", 3, {Lden(0, 50, 12, 38), Lden(2, 0, 1, 0)}, 101},
};

class ShareRuns : public InputCheckRun, public ::testing::WithParamInterface<ShareCase> {};

} // namespace

TEST_P(ShareRuns, AllSharesOfTheADTAddUpToAHundred) {
    const ShareCase& c = GetParam();
    prefs->trafficEntryType = c.descriptor;
    FRoadway* road = Road("Road", {A, B}, 12.0f, c.flows);
    // Only the daily volume of the descriptor under test is given; the other totals stay 0.
    SetChoiceVolumes(road, 0, 0, c.descriptor == 2 ? 48000 : 0, c.descriptor == 3 ? 48000 : 0);
    Receiver("R", {50, 100, 0});
    const std::string name = c.descriptor == 2 ? "Ldn" : "Lden";
    if (c.sum == 0)
        EXPECT_EQ(Check(), (Lines{"Check successful, no errors found"}));
    else
        EXPECT_EQ(Check(), (Lines{"Bad traffic percentage: Road::A volume=" + name + ": the " + name +
                                      " percentages of all vehicle types and periods must add up to 100 % of "
                                      "the ADT; they add up to " +
                                      std::to_string(c.sum),
                                  Found(1)}));
    EXPECT_EQ(result, c.sum == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(InputCheck, ShareRuns, ::testing::ValuesIn(kShareCases),
                         [](const ::testing::TestParamInfo<ShareCase>& info) { return info.param.name; });

TEST_F(InputCheckRun, AnEmptyRunPasses) {
    // With no roadway at all, the lack of traffic is not an error.
    EXPECT_EQ(Check(), (Lines{"Check successful, no errors found"}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lists.back()->title, "Input Errors");
    ASSERT_EQ(gauges.gauges.size(), 1u);
    EXPECT_EQ(gauges.gauges[0]->caption, "Check Input");
    // The gauge has to be gone once the check has returned.
    EXPECT_TRUE(gauges.gauges[0]->destroyed);
}

TEST_F(InputCheckRun, ASoundRunPasses) {
    // Objects that meet where they may: a terrain line ending on a roadway vertex at its height, a receiver
    // on a terrain end at its height, a wall standing on a berm, a terrain line through a tree-zone vertex
    // at its height, a barrier beside a roadway made before it, receivers at one place with different
    // heights, and hourly percentages that add up.
    Barrier("Near", {{0, 5, 0, "N1"}, {100, 5, 0, "N2"}});
    // The last segment rises 5 over 100, well below the grade limit.
    Road("Road", {A, B, {200, 0, 5, "B2"}});
    Road("Percent", {{0, 300, 0, "P1"}, {100, 300, 0, "P2"}}, 12.0f, {{0, 0, 0, 60, 60}, {2, 0, 0, 40, 55}});
    // T1 is the roadway's vertex B at the same height, 0; the line must not end between two
    // vertices.
    Terrain("T", {{100, 0, 0, "T1"}, {100, -50, 0, "T2"}});
    Receiver("OnTerrainEnd", {100, -50, 0});
    Receiver("High", {50, 100, 0}, 10.0f);
    Receiver("Low", {50, 100, 0}, 5.0f);
    FBarrier* berm = Barrier("Berm", {{0, 50, 0, "C"}, {100, 50, 0, "D"}}, 1, 5.0f);
    (void)berm;
    // The wall stands on the line of the berm at height 5, which is the berm's ground of 0 plus
    // its height of 5.
    Barrier("Wall", {{0, 50, 5, "E"}, {100, 50, 5, "F"}}, 0, 8.0f);
    Trees("Z", {{300, 0, 0, "Z1"}, {310, 0, 0, "Z2"}, {310, 10, 0, "Z3"}, {300, 10, 0, "Z4"}});
    Terrain("TZ", {{310, 10, 0, "G1"}, {320, 20, 0, "G2"}});
    Ground("G", {{400, 0, 0, "H1"}, {410, 0, 0, "H2"}, {410, 10, 0, "H3"}});
    Road("Ramp", {{0, 600, 0, "R1"}, {10, 600, 10, "R2"}}); // a grade of exactly 1 in 1
    // A wall on structure, with its shielding list, passing over a tree zone.
    Trees("Z2", {{500, 0, 0, "Y1"}, {510, 0, 0, "Y2"}, {510, 10, 0, "Y3"}, {500, 10, 0, "Y4"}});
    FRoadway* shielded = Road("Shielded", {{500, 900, 0, "S1"}, {600, 900, 0, "S2"}});
    // W2 lies inside the zone, and the wall crosses its sides at x = 500 and x = 510.
    FBarrier* bridge = Barrier("Bridge", {{495, 5, 0, "W1"}, {505, 5, 0, "W2"}, {515, 5, 0, "W3"}});
    // Each of the three points gets its own portion, so that no point is on structure with an
    // empty shielding list.
    for (int32 k = 0; k < 3; ++k) {
        FBarrierPoint* point = BarrierPointOf(bridge, k);
        point->onStructure = 1;
        auto* portion = new FRoadPortion(shielded, PointOf(shielded, 0));
        point->shieldedList.Append(portion);
        held.push_back(portion);
    }
    EXPECT_EQ(Check(), (Lines{"Check successful, no errors found"}));
    EXPECT_EQ(result, 1);
    const auto& gauge = *gauges.gauges.at(0);
    // The texts also fix the order of the passes: receivers, ground zones, tree zones, then
    // objects.
    EXPECT_EQ(gauge.messages, (Lines{"", "examining receivers...", "examining ground zones...",
                                     "examining tree zones...", "examining objects..."}));
}

TEST_F(InputCheckRun, ATinyIncrementGivesStepCountsHeldAtTheirLimit) {
    // A million steps down and forty million up fit; the counts are held at 32767, not wrapped.
    FBarrier* b = Barrier("Wall", {{0, 50, 0, "C"}, {100, 50, 0, "D"}}, 0, 10.0f);
    b->minHeight.value = 9.0f;
    b->maxHeight.value = 50.0f;
    FBarrierPoint* c = BarrierPointOf(b, 0);
    c->perturbationIncrement.value = 1e-6f;
    // 32767 is the largest int16, so these counts equal the held limit and pass; a wrapped limit
    // would refuse them.
    c->perturbationsUp = 32767;
    c->perturbationsDown = 32767;
    EXPECT_EQ(Check(), (Lines{"Check successful, no errors found"}));
}

TEST_F(InputCheckRun, TheCheckStopsAtFiftyErrors) {
    // Eleven receivers at one place make 55 duplicate pairs.
    for (int k = 0; k < 11; ++k)
        Receiver(("R" + std::to_string(k)).c_str(), {50, 50, 0});
    const Lines lines = Check();
    // Fifty errors, the line about stopping and the closing line make 52.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0], "Duplicate found: Receiver 'R0' and Receiver 'R1'");
    // R0 to R6 give 10 + 9 + 8 + 7 + 6 + 5 + 4 = 49 pairs, so the fiftieth line is the first pair
    // of R7.
    EXPECT_EQ(lines[49], "Duplicate found: Receiver 'R7' and Receiver 'R8'");
    EXPECT_EQ(lines[50], "Too many errors found, check terminated");
    EXPECT_EQ(lines[51], Found(50));
    EXPECT_EQ(result, 0);
}

TEST_F(InputCheckRun, CancelGivesUserBreak) {
    // The receivers stand 50 apart, so the only line to expect is the break, without a closing
    // count.
    for (int k = 0; k < 4; ++k)
        Receiver(("R" + std::to_string(k)).c_str(), {50.0f * k, 50, 0});
    gauges.CancelAt(2);
    EXPECT_EQ(Check(), (Lines{"User Break"}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gauges.gauges.at(0)->positions.back(), 2) << "the pass stopped at the step that saw Cancel";
}

TEST_F(InputCheckRun, NoCheckWhenTheUserDeclinesToSave) {
    Receiver("R1", {50, 50, 0});
    Receiver("R2", {50, 50, 0});
    // After saving, the run is marked as changed again, so that CheckInput has to ask. It is
    // called directly below because Check would save first.
    Save();
    doc->SetDirty();
    boxes.Answer(IDCANCEL);
    lists.clear();
    EXPECT_EQ(CheckInput(nullptr, *doc), 0);
    EXPECT_TRUE(lists.empty()) << "no list was opened";
    EXPECT_TRUE(gauges.gauges.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              "You must save the changes to this run before doing an Input Check.  Save the changes?");
}

// The width is still entered in feet; only the message changes, as 1 ft is 0.3048 m and is printed
// as 0.30.
TEST_F(InputCheckRun, DistancesAreInTheRunsUnits) {
    prefs->unitSystem = 1;
    Road("Road", {A, B}, 0.5f);
    Receiver("R", {50, 0.4f, 0});
    EXPECT_EQ(Check(),
              (Lines{"Receiver too close: Receiver 'R' and Roadway 'Road::A' must be more than 0.30 m away.",
                     Found(1)}));
}

TEST_F(InputCheckRun, ValuesAtTheirLimitsPass) {
    // The limits are inclusive: the coordinates are at 1e9 either way and the height at 1e7.
    Receiver("Far", {1e9f, -1e9f, 1e9f}, 1e7f);
    // A width of 0 is allowed, and the speeds 200 and 1 are the two ends of the accepted range.
    Road("Road", {A, B}, 0.0f, {{0, 999999, 200.0f}, {2, 1, 1.0f}});
    FBarrier* b = Barrier("Wall", {{0, -50, -1e9f, "C"}, {100, -50, -1e9f, "D"}}, 0, 0.0f);
    b->maxHeight.value = 1e7f;
    EXPECT_EQ(Check(), (Lines{"Check successful, no errors found"}));
}

TEST_F(InputCheckRun, OutOfRangeValuesAreInTheRunsUnits) {
    prefs->unitSystem = 1;
    Receiver("R", {50, 50, 0}, -5.0f);
    Road("Road", {A, B})->speedConstraint.value = 250.0f;
    // The stored values are converted for the text: -5 ft * 0.3048 = -1.524 m, and 250 mph *
    // 1.609344 = 402.336 km/h.
    EXPECT_EQ(Check(), (Lines{"Value out of range: Receiver 'R' height=-1.524 m",
                              "Value out of range: Roadway 'Road' speed constraint=402.336 km/h", Found(2)}));
}
