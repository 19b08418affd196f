// The check and the calculation on designs stored in a run made through the run document.

#include "CALCSND/EMIT.h"
#include "CALCSND/parallel/Echomar.h"
#include "CALCSND/parallel/FCheckParallelInput.h"
#include "CALCSND/parallel/ParallelCalculation.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TempDir.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Minimal view, here so that the document template in SetUp can pair FVEPDocument with a view when
// the manager opens a run. It returns true for the commit and revert notifications and false for
// other codes.
class RunView : public TView {
public:
    explicit RunView(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Parallel Barrier View"; }
    bool HandleNotification(int code, std::intptr_t) override { return code == vnCommit || code == vnRevert; }
};

// One hourly traffic entry. The type goes to vehicleType as it is: in the check's messages 0 reads
// Automobile, 1 Medium Trucks, 5 User vehicle 1 and 9 <unknown>. The Ldn shares are not part of
// it; AddLdnSource sets those afterwards.
struct Flow {
    int16 type;
    int32 volume;
    float speed;
};

// A point of the cross-section in feet: x runs across the roadway and y is the height, which the
// report prints in its z columns.
struct Place {
    float x, y;
};

// The current directory for the report, restored afterwards.
class ScopedCurrentDir {
public:
    // The old directory is read in the initializer list, before the body changes it, so the
    // destructor goes back to where the test started even when an ASSERT leaves the test early.
    explicit ScopedCurrentDir(const std::string& dir) : old(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCurrentDir() { std::filesystem::current_path(old); }

private:
    std::filesystem::path old;
};

// Fixture that drives a real run document through scripted boxes, file dialogs and gauges. A test
// calls NewDesign, then the Add helpers, then Save; only after Save is the design in the database,
// where the check and the calculation are run on it.
class ParallelRun : public ::testing::Test {
protected:
    // The dictionary and the ini entry that points to it are written before the new run is
    // created, and the file dialog's answer is queued before CmFileNew. An ASSERT that fails here
    // leaves design null, which TearDown allows for.
    void SetUp() override {
        std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        manager.AddTemplate(std::make_unique<TDocTemplateT<FVEPDocument, RunView>>("Parallel Barrier View",
                                                                                   "Runs", "", "", 0));
        files.Answer(runs / "site");
        manager.CmFileNew();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        db = doc->GetDatabase();
    }
    // Runs before the fixture's members are destroyed, so the design gives up its reference while
    // the manager and its database still exist. A test that releases the design itself has to null
    // the pointer or make a new design, or it would be released twice.
    void TearDown() override {
        if (design)
            design->Release();
    }

    // Returns a new point whose creation reference belongs to the caller; passing it to Add puts
    // it on the list that Save releases.
    static FPoint* At(const Place& p) {
        auto* point = new FPoint();
        point->x.value = p.x;
        point->y.value = p.y;
        return point;
    }
    void Add(FPointOnDemandLSet& points, FPoint* point) {
        points.Append(point);
        made.push_back(point);
    }
    // The order of the entries in made counts: the traffic choice first, then its vehicles in the
    // order of flows. AddLdnSource finds its objects by that order.
    FTrafficChoice* Traffic(const std::vector<Flow>& flows) {
        auto* traffic = new FTrafficChoice();
        made.push_back(traffic);
        for (const Flow& f : flows) {
            auto* v = new FVehicleFlowStruct();
            v->vehicleType = f.type;
            v->volume = f.volume;
            v->volumeSpeed.value = f.speed;
            traffic->vehicles.Append(v);
            made.push_back(v);
        }
        return traffic;
    }
    // A source of autos whose traffic is given as Ldn day and night shares of an ADT.
    void AddLdnSource(const char* name, Place at, int32 adt, int16 day, int16 night, float speed = 60.0f) {
        AddSource(name, at, {{0, 0, 0.0f}});
        FTrafficChoice* traffic = static_cast<FTrafficChoice*>(made[made.size() - 3]);
        auto* flow = static_cast<FVehicleFlowStruct*>(made[made.size() - 2]);
        traffic->dailyVolumeLdn = adt;
        flow->ldnDayPercent = day;
        flow->ldnNightPercent = night;
        flow->ldnSpeed.value = speed;
    }
    // Changes the run's preferences, not the design, and commits them, so a later check or
    // calculation on this document works with the new descriptor. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    void SetDescriptor(int16 descriptor) {
        FPreferences* p = doc->GetPreferences();
        ASSERT_NE(p, nullptr);
        p->trafficEntryType = descriptor;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        doc->Commit(true);
    }
    // Needs a design from NewDesign. The link is made both ways, from the receiver to the design
    // and from the design's set to the receiver, and the order of the calls becomes the order in
    // which Levels reports.
    void AddReceiver(const char* name, Place at) {
        auto* r = new EMReceiver();
        r->name = name;
        Add(r->points, At(at));
        r->design.SetTarget(design);
        design->receivers.Append(r);
        made.push_back(r);
    }
    // The default traffic is 1000 automobiles at 60 and 100 heavy trucks at 55, so a source made
    // without flows has energy at all three sub-source heights. Tests that look at the traffic
    // itself pass their own flows.
    void AddSource(const char* name, Place at,
                   const std::vector<Flow>& flows = {{0, 1000, 60.0f}, {2, 100, 55.0f}}) {
        auto* s = new EMSource();
        s->name = name;
        Add(s->points, At(at));
        s->trafficChoice.SetTarget(Traffic(flows));
        s->design.SetTarget(design);
        design->sources.Append(s);
        made.push_back(s);
    }
    // The points are joined in the order given, so n points make n - 1 segments, and the same
    // coefficient is put on each of them. The points are EMSurfacePoint objects held in a set of
    // FPoint, which is why ChangeFirstPoint has to cast.
    void AddSurface(const char* name, const std::vector<Place>& points, double nrc) {
        auto* s = new EMSurface();
        s->name = name;
        for (const Place& p : points) {
            auto* sp = new EMSurfacePoint();
            sp->x.value = p.x;
            sp->y.value = p.y;
            sp->nrc = nrc;
            Add(s->points, sp);
        }
        s->design.SetTarget(design);
        design->surfaces.Append(s);
        made.push_back(s);
    }
    // Overwrites the pointer without releasing what it held. A test that needs a second design
    // releases the first one before it calls this.
    void NewDesign() {
        design = new EMDesign();
        design->name = "PB Design1";
    }
    // Two 15-ft walls w apart with a roadway on each side of the middle and a location 25 ft behind each.
    void TwoWalls(float w, double nrc) {
        NewDesign();
        const float h = w / 2.0f;
        AddSurface("Surface1", {{h, 15.0f}, {h, 0.0f}, {-h, 0.0f}, {-h, 15.0f}}, nrc);
        AddSource("Source1", {10.0f, 0.0f});
        AddSource("Source2", {-10.0f, 0.0f});
        AddReceiver("PReceiver1", {h + 25.0f, 15.0f});
        AddReceiver("PReceiver2", {-h - 25.0f, 15.0f});
        Save();
    }
    // Stores the design with its parts and saves the run.
    void Save() {
        ASSERT_EQ(design->AssignToDatabase(db), PtOK);
        ASSERT_EQ(design->Store(3), PtOK);
        for (PtObject* o : made)
            o->Release();
        made.clear();
        doc->Commit(true);
    }
    // Reads the levels by position, in the order the receivers were added, and gives each object
    // back after use. EXPECT is used because the ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    std::vector<float> Levels() {
        std::vector<float> levels;
        for (int32 k = 0; k < design->receivers.Count(); ++k) {
            EMReceiver* r = nullptr;
            EXPECT_EQ(design->receivers.Get(r, k, PtFromStart), PtOK);
            levels.push_back(r->level);
            design->receivers.PutBack(r);
        }
        return levels;
    }
    // Searches from the newest box back, because other boxes can follow the check's list, and
    // splits the text of the first match into lines. Without a matching box the result is empty,
    // which a test can tell apart from a list that reports success.
    std::vector<std::string> CheckLines() {
        for (auto it = boxes.boxes.rbegin(); it != boxes.boxes.rend(); ++it)
            if (it->caption == kParallelCheckTitle) {
                std::vector<std::string> lines;
                std::istringstream in(it->text);
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line);
                return lines;
            }
        return {};
    }
    // The record is cleared first, so the lines returned come from this check and not from an
    // earlier one. The return value of the check is dropped; tests that need it call
    // CheckParallelInput themselves.
    std::vector<std::string> Check() {
        boxes.ClearRecord();
        CheckParallelInput(nullptr, *doc, design);
        return CheckLines();
    }

    // Members are destroyed in reverse order, so the manager and its documents go before the
    // scripted gauges, dialogs and boxes, and the run's directory and the ini directory go last. A
    // member the document needs while closing has to stand above manager.
    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedFileDialog files;
    ScriptedGauges gauges;
    FPoetDocManager manager{dmMDI};
    FVEPDocument* doc = nullptr;
    PtBase* db = nullptr;
    EMDesign* design = nullptr;
    // Objects whose creation reference is still held by the test. It fills up between NewDesign
    // and Save and is empty after a Save that succeeds.
    std::vector<PtObject*> made;
};

using Lines = std::vector<std::string>;

} // namespace

// The three missing parts are reported together, so the check does not stop at the first one. A
// return of 0 stands for a check that did not pass; the passing design further down returns 1.
TEST_F(ParallelRun, CheckOfAnEmptyDesignListsEveryMissingPart) {
    NewDesign();
    Save();
    EXPECT_EQ(CheckParallelInput(nullptr, *doc, design), 0);
    EXPECT_EQ(CheckLines(),
              (Lines{"No receivers in design: Must have at least one receiver",
                     "No sources in design: Must have at least one source",
                     "No surface in this design: Must have one surface", "Found 3 errors in input data"}));
    EXPECT_EQ(gauges.gauges.at(0)->caption, "Check Parallel Input");
    EXPECT_TRUE(gauges.gauges.at(0)->destroyed);
}

// 26 is one more than the limit of 25. The sources run from x = -40 to -40 + 3 x 25 = 35, between
// the walls, and the receivers from 60 to 85, outside them, so no position error joins the three
// count errors.
TEST_F(ParallelRun, CheckCountsAtAndAboveTheLimits) {
    NewDesign();
    AddSurface("Surface1", {{50, 15}, {50, 0}, {-50, 0}, {-50, 15}}, 0.0);
    AddSurface("Surface2", {{50, 15}, {-50, 15}}, 0.0);
    for (int k = 0; k < 26; ++k) {
        AddReceiver(("R" + std::to_string(k)).c_str(), {60.0f + k, 10.0f});
        AddSource(("S" + std::to_string(k)).c_str(), {-40.0f + 3.0f * k, 0.0f});
    }
    Save();
    EXPECT_EQ(Check(),
              (Lines{"Too many receivers in design: Can only have a maximum of 25",
                     "Too many sources in design: Can only have a maximum of 25",
                     "Too many surfaces: Only one surface allowed", "Found 3 errors in input data"}));
}

// Each part carries at most the faults meant for it. AtMin and AtMax lie exactly on the surface's
// ends and give no message, and three receivers at one place give three pairs. In the traffic, the
// second type 0 is a repeat, and type 1 has vehicles but a speed of 0, while type 3 has a speed of
// 0 with no vehicles and is accepted. That makes 1 + 3 + 1 + 4 = 9 errors.
TEST_F(ParallelRun, CheckOfGeometryAndTraffic) {
    NewDesign();
    AddSurface("Surface1", {{50, 15}, {50, 0}, {-50, 0}, {-50, 15}}, 0.0);
    AddReceiver("Inside", {0, 20});
    AddReceiver("AtMax", {50, 10}); // on the bound: not inside
    AddReceiver("A", {80, 5});
    AddReceiver("B", {80, 5});
    AddReceiver("C", {80, 5});
    AddSource("AtMin", {-50, 0});
    AddSource("Outside", {60, 0});
    AddSource("Traffic", {0, 0},
              {{0, 100, 60}, {0, 50, 50}, {9, 10, 50}, {5, 10, 40}, {1, 10, 0}, {3, 0, 0}});
    Save();
    EXPECT_EQ(Check(), (Lines{"Receiver Inside inside surface horizontal extents",
                              "Duplicate found: Receiver A and Receiver B",
                              "Duplicate found: Receiver A and Receiver C",
                              "Duplicate found: Receiver B and Receiver C",
                              "Source Outside outside surface horizontal extents",
                              "Repeated Vehicle In Traffic: Traffic vehicle=Automobile",
                              "Undefined Vehicle In Traffic: Traffic vehicle=<unknown>",
                              "Undefined Vehicle In Traffic: Traffic vehicle=User vehicle 1",
                              "Bad traffic speed: Traffic vehicle=Medium Trucks volume=LAeq1h Hourly",
                              "Found 9 errors in input data"}));
}

// In the first design two equal points follow each other, so segment 0 has no length. In the
// second the last segment runs at height 10 from x = -50 to 60 and so cuts segment 0, which stands
// at x = 50 from height 15 down to 0.
TEST_F(ParallelRun, CheckOfTheSurfaceShape) {
    NewDesign();
    AddSurface("Surface1", {{50, 15}, {50, 15}, {50, 0}, {-50, 0}, {-50, 15}}, 0.0);
    AddReceiver("R", {80, 5});
    AddSource("S", {0, 0});
    Save();
    // Unnamed points are named by their number.
    EXPECT_EQ(Check(), (Lines{"Degenerate segment: Surface Surface1::0", "Found 1 error in input data"}));

    // Dropped here because NewDesign overwrites the pointer and TearDown releases just the last
    // design.
    design->Release();
    NewDesign();
    AddSurface("Crossing", {{50, 15}, {50, 0}, {-50, 10}, {60, 10}}, 0.0);
    AddReceiver("R", {80, 5});
    AddSource("S", {0, 0});
    Save();
    EXPECT_EQ(Check(), (Lines{"Self Intersection: Surface Crossing::0", "Found 1 error in input data"}));
}

TEST_F(ParallelRun, CheckPassesAWellFormedDesignAndStopsOnUserBreak) {
    TwoWalls(100.0f, 0.0);
    EXPECT_EQ(CheckParallelInput(nullptr, *doc, design), 1);
    EXPECT_EQ(CheckLines(), (Lines{"Check successful, no errors found"}));
    // The design is the one that has just passed, so the scripted cancel alone accounts for the
    // different list. The break replaces the result: neither a success line nor an error count
    // follows.
    gauges.CancelAt(1);
    EXPECT_EQ(Check(), (Lines{"User Break"}));
}

// The document is made dirty and the box is answered with Cancel. The return value is the same 0
// as for a design with errors, so the missing list is what shows that no check took place.
TEST_F(ParallelRun, CheckRefusedSaveRunsNothing) {
    TwoWalls(100.0f, 0.0);
    doc->SetDirty(true);
    boxes.Answer(IDCANCEL);
    boxes.ClearRecord();
    EXPECT_EQ(CheckParallelInput(nullptr, *doc, design), 0);
    EXPECT_TRUE(CheckLines().empty());
}

// Follows a result through its whole life: calculated, saved, read back from a reopened run, and
// then kept because the user declines to recalculate.
TEST_F(ParallelRun, CalculationStoresEveryLocationsDegradationInTheRun) {
    TwoWalls(100.0f, 0.0);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    EXPECT_EQ(boxes.Last().text, "Process completed successfully");
    EXPECT_EQ(boxes.Last().caption, "Parallel barrier design");
    EXPECT_EQ(design->state, 1);
    // The check makes its gauge first, so the last one belongs to the calculation. Its final
    // message counts to 6 because each of the two sources is split into three sub-sources.
    const FRecordedGauge& g = *gauges.gauges.back();
    EXPECT_EQ(g.caption, "Echomar Calculation");
    EXPECT_EQ(g.messages.front(), "Converting design data");
    EXPECT_EQ(g.messages.back(), "Processing source 6 of 6");
    const std::vector<float> hard = Levels();
    ASSERT_EQ(hard.size(), 2u);
    EXPECT_GT(hard[0], 0.0f);
    EXPECT_LT(hard[0], 20.0f);

    // Saved with the run, the results come back from the file.
    const PtObjectId id = design->ObjectId();
    doc->Commit(true);
    design->Release();
    design = nullptr;
    manager.DeleteDocument(doc);
    files.Answer(runs / "site/objects.dat");
    manager.CmFileOpen();
    doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    ASSERT_NE(doc, nullptr);
    db = doc->GetDatabase();
    PtObject* loaded = nullptr;
    ASSERT_EQ(db->Load(id, loaded), PtOK);
    design = dynamic_cast<EMDesign*>(loaded);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->state, 1);
    // Compared for equality, not nearness: the stored levels have to come back from the file
    // unchanged.
    EXPECT_EQ(Levels(), hard);

    // Valid results are discarded only when the user agrees.
    boxes.Answer(IDOK); // the check's list
    boxes.Answer(IDNO);
    EXPECT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcNotRun);
    EXPECT_EQ(boxes.Last().text, "Current data is valid.\nDiscard and recalculate?");
    EXPECT_EQ(design->state, 1);
}

// Each variation changes one thing against the first design: the absorption from 0 to 0.6, or the
// width from 100 to 200. The levels are copied out before the design is released, and the last
// design is left to TearDown.
TEST_F(ParallelRun, AbsorptiveOrWiderWallsDegradeLess) {
    TwoWalls(100.0f, 0.0);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    const std::vector<float> hard = Levels();
    design->Release();
    TwoWalls(100.0f, 0.6);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    const std::vector<float> soft = Levels();
    design->Release();
    TwoWalls(200.0f, 0.0);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    const std::vector<float> wide = Levels();
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_LT(soft[k], hard[k]) << k;
        EXPECT_LT(wide[k], hard[k]) << k;
    }
}

TEST_F(ParallelRun, CancelKeepsTheLevelsAndLeavesResultsInvalid) {
    TwoWalls(100.0f, 0.0);
    gauges.CancelAt(500);
    // The check's gauge is the first, the calculation's the second: cancel only the second.
    gauges.CancelAt(-1);
    // Passes each request on to the scripted gauges but counts them, and sets the cancel just
    // before the second gauge is made. Set any earlier, it would also reach the check's gauge, and
    // the check would end with a user break before the calculation began.
    struct CancelSecond : IProgressGaugeFactory {
        ScriptedGauges& inner;
        int made = 0;
        explicit CancelSecond(ScriptedGauges& g) : inner(g) {}
        std::unique_ptr<IProgressGauge> Create(HWND p, int lo, int hi, const std::string& c) override {
            if (++made == 2)
                inner.CancelAt(500);
            return inner.Create(p, lo, hi, c);
        }
    } factory(gauges);
    IProgressGaugeFactory* previous = SetProgressGaugeFactory(&factory);
    // The result is held in a variable so that the former factory is back in place before anything
    // is tested. The local factory must not stay installed, because it dies with this test.
    const int16 result = CalculateParallelDesign(nullptr, *doc, *design);
    SetProgressGaugeFactory(previous);
    EXPECT_EQ(result, pcCancelled);
    EXPECT_EQ(boxes.Last().text, "Process Aborted");
    // State 2 marks results that are not valid, against 1 for a completed calculation. The levels
    // still hold the value of a design never calculated, so no partial result of the aborted run
    // reaches the receivers.
    EXPECT_EQ(design->state, 2);
    EXPECT_EQ(Levels(), (std::vector<float>{kNotCalculated, kNotCalculated}));
}

// With a single point the surface's extents shrink to x = 50. The source stands exactly there,
// which the check accepts as it does any source on the bound, and the receiver at 80 is outside.
// The failure therefore comes after the check. The closing text is the same as for a cancel, so
// only pcFailed tells the two apart.
TEST_F(ParallelRun, ADesignThatCannotBeLoadedIsNotReportedAsCompleted) {
    NewDesign();
    AddSurface("Point", {{50, 15}}, 0.0); // passes the check, has no segment
    AddReceiver("R", {80, 5});
    AddSource("S", {50, 0});
    Save();
    EXPECT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcFailed);
    EXPECT_EQ(boxes.Last().text, "Process Aborted");
    EXPECT_EQ(design->state, 2);
    EXPECT_EQ(Levels(), (std::vector<float>{kNotCalculated}));
}

// Uses the model directly, in the order it needs: Load, Prepare, Run, StoreResults. The receiver
// is deleted between the last two, so the calculation succeeds and only the storing meets the
// missing object.
TEST_F(ParallelRun, StoreErrorsAreReturnedAndReported) {
    TwoWalls(100.0f, 0.0);
    Echomar model;
    ASSERT_EQ(model.Load(*design, ndLAeq1hVolumes), 0);
    EXPECT_EQ(model.receiverCount, 2);
    EXPECT_EQ(model.subSourceCount, 6);
    model.Prepare();
    ASSERT_EQ(model.Run(), 1);
    EMReceiver* r = nullptr;
    ASSERT_EQ(design->receivers.Get(r, 1, PtFromStart), PtOK);
    // The extra reference keeps the object alive after it goes back to the set, so it can still be
    // deleted from the database through this pointer. It is dropped again once the delete is done.
    r->Retain();
    design->receivers.PutBack(r);
    ASSERT_EQ(r->Delete(1), PtOK);
    r->Release();
    boxes.ClearRecord();
    EXPECT_NE(model.StoreResults(*design), 0);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(boxes.Last().text.find("of ECHOMAR"), std::string::npos);
}

// The report goes to echomar.vep in the current directory, so the test moves to a directory of its
// own. The first calculation runs with the switch off and must leave no file; the second has it on
// and must replace the old text, not add to it.
TEST_F(ParallelRun, ReportIsWrittenOnlyWhenSwitchedOn) {
    TempDir work;
    ScopedCurrentDir cd(work.path());
    const std::string file = work / "echomar.vep";
    TwoWalls(100.0f, 0.0);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    EXPECT_FALSE(std::filesystem::exists(file));

    WritePrivateProfileString("Diagnostics", "parallel", "1", "qar.ini");
    { std::ofstream(file) << "an old report\n"; }
    boxes.Answer(IDOK); // the check's list
    boxes.Answer(IDYES);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // 38 lines are 16 of heading and receivers, 6 sub-source rows and 16 for the surfaces. The
    // ASSERT comes first because the tests below index the lines directly.
    ASSERT_GE(lines.size(), 38u);
    const Lines head{"Hyperbolic Tangent Barrier Attenuation Formula Used",
                     "Target Radius =  1.0",
                     "Max. Barrier Atten. = 100.0",
                     "Random Seed =    0",
                     "",
                     "Receivers",
                     "",
                     "Rec.    x       z      alpha  edge",
                     " 1       75.0    15.0  0.5    1",
                     " 2      -75.0    15.0  0.5    2",
                     "",
                     "",
                     "Sources",
                     "",
                     "Sou.    x       z       Level  Dist.  Barr.  Alpha",
                     "                        @50ft  Term   Term   Term"};
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + long(head.size())), head);
    // Three sub-sources per source point at 0, 5 and 12 ft.
    EXPECT_EQ(lines[16].substr(0, 23), " 1       10.0     0.0  ");
    EXPECT_EQ(lines[17].substr(0, 23), " 2       10.0     5.0  ");
    EXPECT_EQ(lines[18].substr(0, 23), " 3       10.0    12.0  ");
    EXPECT_EQ(lines[16].substr(28), "   10.0   15.0   29.0");
    // Four points give three segments, yet five are listed: each wall top gets a phantom piece 1
    // ft high, from 15 to 16, and these stand first and last. Source 4 in the warnings is the
    // lowest sub-source of the second roadway, as sub-sources are numbered through.
    const Lines surfaces{"", "", "Surfaces", "",
                         "Sur.    x1      z1      x2      z2     Abs. Co.  Type    Edge", "",
                         "Edge 1   50.0    15.0", "Edge 2  -50.0    15.0", "",
                         " 1       50.0    16.0    50.0    15.0  0.00      Phantom  1",
                         " 2       50.0    15.0    50.0     0.0  0.00      Barrier  1",
                         " 3       50.0     0.0   -50.0     0.0  0.00      No Barr",
                         " 4      -50.0     0.0   -50.0    15.0  0.00      Barrier  2",
                         " 5      -50.0    15.0   -50.0    16.0  0.00      Phantom  2",
                         // The roadways' lower sub-sources lie on the ground segment.
                         "Warning - source 1 is dangerously close to surface 3",
                         "Warning - source 4 is dangerously close to surface 3"};
    EXPECT_EQ(Lines(lines.begin() + 22, lines.begin() + 22 + long(surfaces.size())), surfaces);
    EXPECT_EQ(lines.size(), 22 + surfaces.size());
}

// One source has automobiles only and the other only the run's own vehicle type, so each
// sub-source level can be traced to one kind of vehicle. Sub-sources 0 to 2 belong to the first
// source and 3 to 5 to the second.
TEST_F(ParallelRun, SubSourcesTakeTheEmissionOfTheirTrafficWithTheRunsUserVehicles) {
    // User vehicle 1 is defined in the run as a heavy-truck-like type.
    FEmission* emission = doc->GetEmission();
    ASSERT_NE(emission, nullptr);
    FEmissionElementStruct* element = nullptr;
    // The test relies on the first emission element being the one for type 5, and the next ASSERT
    // makes sure of it. The element is stored before it is given back, so that the calculation
    // finds the changed values in the run.
    ASSERT_EQ(emission->elements.Get(element, 0, PtFromStart), PtOK);
    ASSERT_EQ(element->vehicleType, 5);
    element->similarType = 2;
    element->slope = 35.0f;
    element->referenceLevel = 10.0f;
    element->minimumLevel = 80.0f;
    ASSERT_EQ(element->Store(3), PtOK);
    emission->elements.PutBack(element);
    emission->Release();

    NewDesign();
    AddSurface("Surface1", {{50, 15}, {50, 0}, {-50, 0}, {-50, 15}}, 0.0);
    AddReceiver("R", {75, 15});
    AddSource("Autos", {10, 2}, {{0, 1000, 60}});
    AddSource("User", {-10, 2}, {{5, 200, 50}});
    Save();
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);

    Echomar model;
    ASSERT_EQ(model.Load(*design, ndLAeq1hVolumes), 0);
    ASSERT_EQ(model.subSourceCount, 6);
    double lower, engine, stack;
    // The expected levels come from the same emission function, called with the first source's
    // traffic. Because both sides take the same path, they are compared for equality. The source
    // stands at 2 ft, so its highest sub-source lies at 2 + 12 = 14.
    CalcParallelSourceEmission(std::vector<FVehicleFlowValues>{{0, 1000, 60.0f}}, {}, ndLAeq1hVolumes, 0, lower,
                               engine, stack);
    EXPECT_EQ(model.subSources[0].level, lower);
    EXPECT_EQ(model.subSources[1].level, engine);
    EXPECT_EQ(model.subSources[2].level, 0.0); // no heavy trucks: an empty stack
    EXPECT_EQ(model.subSources[2].z, 14.0);
    EXPECT_GT(model.subSources[3].level, 0.0);
    EXPECT_EQ(model.subSources[4].level, 0.0); // all of the user type's upper energy goes to the stack
    EXPECT_GT(model.subSources[5].level, 0.0);
    // Heights: the mean source height is 2 ft under the 15-ft tops.
    EXPECT_NEAR(model.growthFactor, Echomar::GrowthFactor(100.0, 13.0), 1e-15);
    // The user vehicle slots lie outside the fixture and outlive the document. Without the reset,
    // type 5 would stay defined for tests that run later in the same process, such as the one that
    // expects it to be reported as undefined.
    ResetUserDefinedVehicleSlots();
}

// On an Ldn run a source's traffic is what its Traffic tab shows there: day and night shares of its ADT,
// weighted as the roadways' are, (62 + 10 x 38) x 48000 / 2400 = 8840 autos an hour.
TEST_F(ParallelRun, OnAnLdnRunASourceIsCalculatedFromItsSharesOfTheADT) {
    // Runs one whole design under the given descriptor and returns both the sub-sources and the
    // receivers' levels. The source is added through a callback because it has to come after
    // NewDesign and before Save. The design is nulled after its release, so TearDown does not
    // release it again.
    auto calculate = [&](int16 descriptor, auto addSource) {
        SetDescriptor(descriptor);
        NewDesign();
        AddSurface("Surface1", {{50, 15}, {50, 0}, {-50, 0}, {-50, 15}}, 0.0);
        AddReceiver("R", {75, 15});
        addSource();
        Save();
        EXPECT_EQ(Check(), (Lines{"Check successful, no errors found"}));
        EXPECT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
        Echomar model;
        EXPECT_EQ(model.Load(*design, descriptor), 0);
        const std::vector<float> levels = Levels();
        design->Release();
        design = nullptr;
        return std::make_pair(model.subSources, levels);
    };
    const auto ldn = calculate(ndLdn, [&] { AddLdnSource("Ldn", {10, 2}, 48000, 62, 38); });
    const auto hourly = calculate(ndLAeq1hVolumes, [&] { AddSource("Hourly", {10, 2}, {{0, 8840, 60.0f}}); });
    ASSERT_EQ(ldn.first.size(), 3u);
    ASSERT_EQ(hourly.first.size(), 3u);
    // Guards the comparison that follows: if both sources were read as carrying no traffic, their
    // levels would be equal as well and the test would pass without proving anything.
    EXPECT_GT(ldn.first[0].level, 80.0); // not an empty road
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ldn.first[k].level, hourly.first[k].level) << "sub-source " << k;
    EXPECT_EQ(ldn.second, hourly.second);
}

// A source whose traffic the calculation would not read is refused by name: shares that make more than the
// ADT, hourly volumes where the descriptor is Ldn, shares of an ADT of 0, a speed of 0 with shares.
TEST_F(ParallelRun, OnAnLdnRunTheCheckRefusesASourceWhoseTrafficWouldNotBeRead) {
    SetDescriptor(ndLdn);
    NewDesign();
    AddSurface("Surface1", {{50, 15}, {50, 0}, {-50, 0}, {-50, 15}}, 0.0);
    AddReceiver("R", {75, 15});
    AddLdnSource("Shares", {-30, 0}, 48000, 62, 38);
    AddLdnSource("Both100", {-20, 0}, 48000, 100, 100);
    AddSource("Hourly", {-10, 0}, {{0, 1000, 60.0f}});
    AddLdnSource("NoADT", {0, 0}, 0, 62, 38);
    AddLdnSource("Halted", {10, 0}, 48000, 62, 38, 0.0f);
    Save();
    const std::string hint = " traffic; enter it in the roadway's Parallel Roadways Input dialog, or choose "
                             "another Traffic Entry Type in Setup > General";
    EXPECT_EQ(Check(), (Lines{"Bad traffic percentage: Both100 volume=Ldn: the Ldn percentages of all vehicle "
                              "types and periods must add up to 100 % of the ADT; they add up to 200",
                              "No traffic for the noise descriptor: Source Hourly carries no Ldn" + hint,
                              "No traffic for the noise descriptor: Source NoADT carries no Ldn" + hint,
                              "Bad traffic speed: Halted vehicle=Automobile volume=Ldn",
                              "Found 4 errors in input data"}));
    // The calculation makes the same check itself and stops on its errors, so a design cannot be
    // calculated by skipping the check.
    EXPECT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcNotRun);
    EXPECT_NE(design->state, 1);
}

// The 50 errors are 2 for the counts, 30 for the receivers and the first 18 of the 30 sources. The
// termination line and the total follow without being counted, which makes 52 lines, with S17 as
// the last source named.
TEST_F(ParallelRun, CheckStopsAtFiftyErrors) {
    NewDesign();
    AddSurface("Surface1", {{50, 15}, {50, 0}, {-50, 0}, {-50, 15}}, 0.0);
    for (int k = 0; k < 30; ++k) {
        AddReceiver(("R" + std::to_string(k)).c_str(), {-40.0f + k, 10.0f}); // inside
        AddSource(("S" + std::to_string(k)).c_str(), {60.0f + k, 0.0f});     // outside
    }
    Save();
    const Lines lines = Check();
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0], "Too many receivers in design: Can only have a maximum of 25");
    EXPECT_EQ(lines[2], "Receiver R0 inside surface horizontal extents");
    EXPECT_EQ(lines[31], "Receiver R29 inside surface horizontal extents");
    EXPECT_EQ(lines[32], "Source S0 outside surface horizontal extents");
    EXPECT_EQ(lines[50], "Too many errors found, check terminated");
    EXPECT_EQ(lines[51], "Found 50 errors in input data");
}

// The receiver is deleted from the database and the deletion committed, while the design itself is
// left as it was. The model's own Load and the full calculation are then tried on the same damaged
// design, since each reports it in its own way.
TEST_F(ParallelRun, ALocationDeletedUnderTheDesignIsReportedByTheLoadAndRefusedByTheCalculate) {
    TwoWalls(100.0f, 0.0);
    EMReceiver* r = nullptr;
    ASSERT_EQ(design->receivers.Get(r, 1, PtFromStart), PtOK);
    r->Retain();
    design->receivers.PutBack(r);
    ASSERT_EQ(r->Delete(1), PtOK);
    r->Release();
    doc->Commit(true);
    boxes.ClearRecord();
    {
        // The model lives in a block of its own, so it is gone before the calculation below works
        // on the same design.
        Echomar model;
        EXPECT_NE(model.Load(*design, ndLAeq1hVolumes), PtOK);
    }
    // The whole record is searched, because the load may show more than one box and the place of
    // this one is not part of the test.
    bool reported = false;
    for (const auto& b : boxes.boxes)
        reported |=
            b.caption == "DB Error" && b.text.find("line 267 of ECHOMAR") != std::string::npos;
    EXPECT_TRUE(reported);
    // The Calculate's read check finds the missing location first: nothing is calculated or marked.
    boxes.ClearRecord();
    EXPECT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcNotRun);
    EXPECT_NE(boxes.Last().text.find("a Receiver of this design cannot be read"), std::string::npos)
        << boxes.Last().text;
    // Still the state of a design never calculated, not the 2 that a failed calculation leaves:
    // the refusal comes before anything is written to the design.
    EXPECT_EQ(design->state, 0);
}

// A directory that bears the report's name keeps the file from being created. The calculation must
// still complete, and the count of two boxes shows that no message about the report was added.
TEST_F(ParallelRun, AReportThatCannotBeCreatedIsLeftOutSilently) {
    TempDir work;
    ScopedCurrentDir cd(work.path());
    std::filesystem::create_directory(work / "echomar.vep");
    WritePrivateProfileString("Diagnostics", "parallel", "1", "qar.ini");
    TwoWalls(100.0f, 0.0);
    boxes.ClearRecord();
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    EXPECT_EQ(boxes.Count(), 2u); // the check's list and the closing message
    EXPECT_EQ(boxes.Last().text, "Process completed successfully");
}

namespace {

// Changes one stored value of the design's first member of a set, or of that member's first point.
template <class O, class F> void ChangeMember(PtLSet<O>& set, F change) {
    O* object = nullptr;
    ASSERT_EQ(set.Get(object, 0, PtFromStart), PtOK);
    object->Retain();
    set.PutBack(object);
    change(*object);
    ASSERT_EQ(object->Store(3), PtOK);
    object->Release();
}
// P is the type the caller expects the point to have: FPoint for receivers and sources,
// EMSurfacePoint for surfaces. A point of another type fails the ASSERT. The point is stored here
// by itself and does not rely on the store of its owner in ChangeMember.
template <class P, class O, class F> void ChangeFirstPoint(O& object, F change) {
    FPoint* point = nullptr;
    ASSERT_EQ(object.points.Get(point, 0, PtFromStart), PtOK);
    P* typed = dynamic_cast<P*>(point);
    ASSERT_NE(typed, nullptr);
    change(*typed);
    ASSERT_EQ(point->Store(3), PtOK);
    object.points.PutBack(point);
}
// The flow is reached in two steps, and these are undone in reverse: the flow goes back to its set
// before the traffic choice that holds the set is unloaded. The plain function pointer takes only
// lambdas without captures.
void ChangeFirstFlow(EMSource& source, void (*change)(FVehicleFlowStruct&)) {
    FTrafficChoice* traffic = nullptr;
    ASSERT_EQ(source.trafficChoice.LoadTarget(traffic), PtOK);
    FVehicleFlowStruct* flow = nullptr;
    ASSERT_EQ(traffic->vehicles.Get(flow, 0, PtFromStart), PtOK);
    change(*flow);
    ASSERT_EQ(flow->Store(3), PtOK);
    traffic->vehicles.PutBack(flow);
    source.trafficChoice.UnloadTarget();
}

// Comparisons such as < and > with NaN are false, so a range test written as "below the minimum or
// above the maximum" would let it through. That is why it gets cases of its own beside the values
// that are merely too large.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One way to spoil the design of TwoWalls(100, 0) and to put it right again. The repair must
// restore exactly the value TwoWalls gave, because the levels are compared for equality
// afterwards. The message is only a part of the box's text and is searched for in it.
struct DamagedDesign {
    const char* name;
    void (*damage)(EMDesign&);
    void (*repair)(EMDesign&);
    const char* message;
};

const DamagedDesign kDamagedDesigns[] = {
    {"ReceiverXNaN",
     [](EMDesign& d) {
         ChangeMember(d.receivers, [](EMReceiver& r) {
             ChangeFirstPoint<FPoint>(r, [](FPoint& p) { p.x.value = kNaN; });
         });
     },
     [](EMDesign& d) {
         ChangeMember(d.receivers, [](EMReceiver& r) {
             // 75 is where TwoWalls(100) puts the first receiver: the wall at 50 plus 25.
             ChangeFirstPoint<FPoint>(r, [](FPoint& p) { p.x.value = 75.0f; });
         });
     },
     "the x coordinate of Receiver 'PReceiver1' point 0 is nan"},
    {"SourceHeightHuge",
     [](EMDesign& d) {
         // A finite number, so a test for NaN or infinity alone would not stop it; the coordinate
         // also has to be held to a range.
         ChangeMember(d.sources,
                      [](EMSource& s) { ChangeFirstPoint<FPoint>(s, [](FPoint& p) { p.y.value = 1e30f; }); });
     },
     [](EMDesign& d) {
         ChangeMember(d.sources,
                      [](EMSource& s) { ChangeFirstPoint<FPoint>(s, [](FPoint& p) { p.y.value = 0.0f; }); });
     },
     "the y coordinate of Source 'Source1' point 0 is 1e+30"},
    {"SurfaceNrcAboveOne",
     [](EMDesign& d) {
         ChangeMember(d.surfaces, [](EMSurface& s) {
             ChangeFirstPoint<EMSurfacePoint>(s, [](EMSurfacePoint& p) { p.nrc = 1.5; });
         });
     },
     [](EMDesign& d) {
         ChangeMember(d.surfaces, [](EMSurface& s) {
             ChangeFirstPoint<EMSurfacePoint>(s, [](EMSurfacePoint& p) { p.nrc = 0.0; });
         });
     },
     "the noise reduction coefficient of Surface 'Surface1' point 0 is 1.5"},
    {"SurfaceNrcNaN",
     [](EMDesign& d) {
         ChangeMember(d.surfaces, [](EMSurface& s) {
             ChangeFirstPoint<EMSurfacePoint>(s, [](EMSurfacePoint& p) { p.nrc = kNaN; });
         });
     },
     [](EMDesign& d) {
         ChangeMember(d.surfaces, [](EMSurface& s) {
             ChangeFirstPoint<EMSurfacePoint>(s, [](EMSurfacePoint& p) { p.nrc = 0.0; });
         });
     },
     "the noise reduction coefficient of Surface 'Surface1' point 0 is nan"},
    {"PavementUnknown", [](EMDesign& d) { ChangeMember(d.sources, [](EMSource& s) { s.pavement = 7; }); },
     [](EMDesign& d) { ChangeMember(d.sources, [](EMSource& s) { s.pavement = 0; }); },
     "the pavement type of Source 'Source1' is 7"},
    {"HourlySpeedNaN",
     [](EMDesign& d) {
         ChangeMember(d.sources, [](EMSource& s) {
             // The first flow of the default traffic is the automobile entry, so the repairs of
             // this row and the next one go back to its speed of 60 and its volume of 1000.
             ChangeFirstFlow(s, [](FVehicleFlowStruct& f) { f.volumeSpeed.value = kNaN; });
         });
     },
     [](EMDesign& d) {
         ChangeMember(d.sources, [](EMSource& s) {
             ChangeFirstFlow(s, [](FVehicleFlowStruct& f) { f.volumeSpeed.value = 60.0f; });
         });
     },
     "speed of Source 'Source1' is nan"},
    {"HourlyVolumeNegative",
     [](EMDesign& d) {
         ChangeMember(d.sources,
                      [](EMSource& s) { ChangeFirstFlow(s, [](FVehicleFlowStruct& f) { f.volume = -5; }); });
     },
     [](EMDesign& d) {
         ChangeMember(d.sources, [](EMSource& s) {
             ChangeFirstFlow(s, [](FVehicleFlowStruct& f) { f.volume = 1000; });
         });
     },
     "volume of Source 'Source1' is -5"},
};

// GoogleTest finds this overload through the argument's namespace and prints the name of the case;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const DamagedDesign& d, std::ostream* out) {
    *out << d.name;
}

class DamagedParallelRun : public ParallelRun, public ::testing::WithParamInterface<DamagedDesign> {};

} // namespace

// A value the model cannot take refuses the Calculate with a box that names it, before the question, and
// the results stay valid; repaired, the design calculates exactly as before.
TEST_P(DamagedParallelRun, RefusesTheCalculateAndKeepsTheResults) {
    TwoWalls(100.0f, 0.0);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    // Taken while the results are valid; both the refused calculation and the one after the repair
    // are measured against it.
    const std::vector<float> before = Levels();
    GetParam().damage(*design);
    doc->Commit(true);
    boxes.ClearRecord();
    EXPECT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcNotRun);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, kParallelDesignCaption);
    // A search that may match only at position 0, so the text has to begin with these words and
    // not merely contain them.
    EXPECT_EQ(boxes.Last().text.rfind("Calculation stopped: ", 0), 0u) << boxes.Last().text;
    EXPECT_NE(boxes.Last().text.find(GetParam().message), std::string::npos) << boxes.Last().text;
    EXPECT_EQ(design->state, 1);
    EXPECT_EQ(Levels(), before);

    // The refusal left the results valid, so the calculation after the repair asks whether to
    // discard them. The answer Yes makes sure that the levels compared at the end are newly
    // calculated.
    GetParam().repair(*design);
    doc->Commit(true);
    boxes.Answer(IDOK); // the check's list
    boxes.Answer(IDYES);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    EXPECT_EQ(Levels(), before);
}

// The names of the table become part of the test names, so they must be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Values, DamagedParallelRun, ::testing::ValuesIn(kDamagedDesigns),
                         [](const auto& info) { return std::string(info.param.name); });

// The pavement types 0 to 3 (Average, DGAC, OGAC, PCC) and absorption coefficients from 0 to 1, both ends
// included, are calculated; the first value beyond each end is refused with a box that names it.
TEST_F(ParallelRun, PavementAndAbsorptionAreTakenUpToTheirEndsAndRefusedBeyond) {
    TwoWalls(100.0f, 0.0);
    // The setter is a std::function because the lambdas below capture their value, which the plain
    // pointers of DamagedDesign could not hold.
    struct Case {
        const char* name;
        std::function<void(EMDesign&)> set;
        const char* refusal; // none: calculated
    };
    // The value is captured by copy in both lambdas, as they run long after the call that made
    // them has returned.
    const auto pavement = [](int16 value) {
        return
            [value](EMDesign& d) { ChangeMember(d.sources, [value](EMSource& s) { s.pavement = value; }); };
    };
    const auto nrc = [](double value) {
        return [value](EMDesign& d) {
            ChangeMember(d.surfaces, [value](EMSurface& s) {
                ChangeFirstPoint<EMSurfacePoint>(s, [value](EMSurfacePoint& p) { p.nrc = value; });
            });
        };
    };
    // The cases run on one design without a repair in between, so their order counts. A refused
    // pavement stays stored until the next pavement case overwrites it, and the two valid ones at
    // the end of that group leave the source in order before the coefficients begin. A refused
    // pavement placed last would spoil the coefficient cases that are meant to be calculated.
    const Case cases[] = {
        {"pavement 0", pavement(0), nullptr},
        {"pavement 3", pavement(3), nullptr},
        {"pavement -1", pavement(-1), "the pavement type of Source 'Source1' is -1"},
        {"pavement 4", pavement(4), "the pavement type of Source 'Source1' is 4"},
        {"pavement 1", pavement(1), nullptr},
        {"pavement 2", pavement(2), nullptr},
        {"NRC 0", nrc(0.0), nullptr},
        {"NRC 1", nrc(1.0), nullptr},
        {"NRC -0.01", nrc(-0.01), "the noise reduction coefficient of Surface 'Surface1' point 0 is -0.01"},
        {"NRC 1.01", nrc(1.01), "the noise reduction coefficient of Surface 'Surface1' point 0 is 1.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*design);
        doc->Commit(true);
        boxes.ClearRecord(); // the check's list is answered OK, the question on valid results Yes
        const int16 got = CalculateParallelDesign(nullptr, *doc, *design);
        if (c.refusal) {
            EXPECT_EQ(got, pcNotRun);
            ASSERT_GE(boxes.Count(), 1u);
            EXPECT_NE(boxes.Last().text.find(c.refusal), std::string::npos) << boxes.Last().text;
        } else {
            // The box's text is added only if there is a box, since the record was emptied before
            // the calculation.
            EXPECT_EQ(got, pcCompleted) << (boxes.Count() ? boxes.Last().text : "");
        }
    }
}

// A location's point gone from the run: refused before the question, the results kept valid.
TEST_F(ParallelRun, ADesignWhosePointCannotBeReadIsRefusedAndKeepsItsResults) {
    TwoWalls(100.0f, 0.0);
    ASSERT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcCompleted);
    const std::vector<float> before = Levels();
    ChangeMember(design->sources, [](EMSource& s) {
        FPoint* point = nullptr;
        ASSERT_EQ(s.points.Get(point, 0, PtFromStart), PtOK);
        point->Retain();
        s.points.PutBack(point);
        ASSERT_EQ(point->Delete(1), PtOK);
        point->Release();
    });
    doc->Commit(true);
    boxes.ClearRecord();
    EXPECT_EQ(CalculateParallelDesign(nullptr, *doc, *design), pcNotRun);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, kParallelDesignCaption);
    EXPECT_NE(boxes.Last().text.find("Source 'Source1' cannot be read"), std::string::npos)
        << boxes.Last().text;
    EXPECT_EQ(design->state, 1);
    EXPECT_EQ(Levels(), before);
}
