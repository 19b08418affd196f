// What the sound calculation does with objects it cannot read or values it cannot compute with: no level
// computed without them, or from them, is stored as valid, and the user is told.

#include "CALCSND/CALCSND.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "RunFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// Comparisons with NaN are false, so a check of the form "below minimum or above maximum" lets it
// pass; it needs a case of its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class CalculationInput : public RunFixture {
protected:
    // The document is marked as changed first so that Commit has something to write. A failed
    // assertion leaves only this helper, not the test that called it.
    void Save() {
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    // The road, a 12-ft wall at 25 ft and a receiver 100 ft away.
    void ShieldedSite() {
        AddStraightRoad(1000, 100);
        AddReceiver("R100", 100.0f);
        FBarrier* wall = AddWall(0.0f, 0, 0);
        ASSERT_NE(wall, nullptr);
        // The id is kept and not the pointer, because it still names the wall after the run has
        // been closed and opened again.
        wallId = wall->ObjectId();
        wall->Release();
        Save();
    }
    // Whether R100 holds results that claim to be valid.
    bool StoredAsValid() {
        FReceiver* r = doc->FindReceiverByName("R100");
        EXPECT_NE(r, nullptr);
        if (!r)
            return false;
        // Missing or unreadable results count as not valid, so the answer is true only for results
        // that load with invalid at 0. A successful load is paired with UnloadTarget, and the
        // receiver is released on the way out.
        bool valid = false;
        FReceiverResults* results = nullptr;
        if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
            valid = results->invalid == 0;
            r->results.UnloadTarget();
        }
        r->Release();
        return valid;
    }
    // Turns the stored energy into decibels, so 1000 gives 30. It returns 0 when no results can be
    // loaded and serves only the failure messages, not a check.
    double StoredLevel() {
        FReceiver* r = doc->FindReceiverByName("R100");
        double level = 0.0;
        FReceiverResults* results = nullptr;
        if (r && r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
            level = 10.0 * std::log10(double(results->withBarrierEnergy));
            r->results.UnloadTarget();
        }
        if (r)
            r->Release();
        return level;
    }
    // The state is copied before the preferences are released.
    int16 State() {
        FPreferences* p = doc->GetPreferences();
        const int16 s = p->resultsState;
        p->Release();
        return s;
    }
    // Searches all recorded boxes, since the message looked for need not be the last one.
    bool Told(const std::string& part) {
        for (const auto& b : boxes.boxes)
            if (b.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Closes the run, damages the stored payload of one object and opens the run again.
    void DamageAndReopen(PtObjectId id) {
        // The run is closed before its file is changed from outside, so the open document can
        // neither hold the old record nor write it back. From here until the reopening below, doc
        // points to a deleted document.
        manager.DeleteDocument(doc);
        sqlite3* sql = nullptr;
        const std::string file = runs / "site/objects.dat";
        ASSERT_EQ(sqlite3_open(file.c_str(), &sql), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        // Cuts the payload to a length of 5 and leaves the row and its id in place: references
        // still find the object, but its data is incomplete.
        ASSERT_EQ(sqlite3_prepare_v2(sql, "UPDATE objects SET payload = substr(payload, 1, 5) WHERE oid = ?",
                                     -1, &stmt, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int64(stmt, 1, id);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        // An id that matches no row is not an error in SQL. Without this check the test could go
        // on with an undamaged run.
        EXPECT_EQ(sqlite3_changes(sql), 1);
        sqlite3_close(sql);
        // The answer for the file dialog has to be ready before the open command asks for it.
        files.Answer(runs / "site/objects.dat");
        manager.CmFileOpen();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        db = doc->GetDatabase();
    }

public:
    // Public, like the edit functions below, because the table of bad values changes the run from
    // functions outside the class.
    FVEPDocument* Doc() { return doc; }
    // Changes the first point (or every point) of the first object of a set.
    template <class Point>
    void EditPoint(PtAllSetBase* set, const std::function<void(Point&)>& edit, bool every = false) {
        auto* object = dynamic_cast<FPolylineObject*>(doc->GetObjectAt(set, 0));
        ASSERT_NE(object, nullptr);
        FPoint* p = nullptr;
        for (int16 c = object->GetFirstPoint(p); c == PtOK; c = object->GetNextPoint(p)) {
            auto* point = dynamic_cast<Point*>(p);
            ASSERT_NE(point, nullptr);
            edit(*point);
            ASSERT_EQ(point->Store(3), PtOK);
            // The point is handed back before the loop may break, so stopping after the first
            // point leaves none checked out.
            object->ReleasePoint(p);
            if (!every)
                break;
        }
        object->Release();
    }
    // Changes the traffic of the road's autos.
    void EditAutos(const std::function<void(FVehicleFlowStruct&)>& edit) {
        // Reaches the autos through the first road point, and relies on them being the first flow
        // of its traffic. The flow is stored after the edit, then put back, and the traffic is
        // unloaded last.
        EditPoint<FRoadPoint>(doc->Roadways(), [&](FRoadPoint& point) {
            FTrafficChoice* traffic = nullptr;
            ASSERT_EQ(point.trafficChoice.LoadTarget(traffic), PtOK);
            FVehicleFlowStruct* flow = nullptr;
            ASSERT_EQ(traffic->vehicles.Get(flow, 0, PtFromStart), PtOK);
            edit(*flow);
            ASSERT_EQ(flow->Store(3), PtOK);
            traffic->vehicles.PutBack(flow);
            point.trafficChoice.UnloadTarget();
        });
    }

protected:
    PtObjectId wallId = 0;
};

} // namespace

// A damaged record of the wall, of its first point or of the road's first vehicle flow.
enum class Damaged { Barrier, BarrierPoint, VehicleFlow };

// CalculationInput is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class DamagedRecords : public CalculationInput, public ::testing::WithParamInterface<Damaged> {
protected:
    // The edit functions serve here as a way to reach the objects: the callbacks note the id and
    // change nothing. This needs the document open, so it has to come before DamageAndReopen.
    PtObjectId DamagedId() {
        PtObjectId id = 0;
        if (GetParam() == Damaged::Barrier)
            return wallId;
        if (GetParam() == Damaged::BarrierPoint)
            EditPoint<FBarrierPoint>(doc->Barriers(), [&](FBarrierPoint& p) { id = p.ObjectId(); });
        else
            EditAutos([&](FVehicleFlowStruct& f) { id = f.ObjectId(); });
        return id;
    }
};

TEST_P(DamagedRecords, EndTheCalculationWithoutAValidLevel) {
    ShieldedSite();
    const PtObjectId id = DamagedId();
    Save();
    DamageAndReopen(id);
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_FALSE(StoredAsValid()) << "a level computed without the record: " << StoredLevel();
    // A damaged point is reported under its barrier, and a damaged flow under the roadway whose
    // traffic it belongs to.
    EXPECT_TRUE(Told(GetParam() == Damaged::VehicleFlow ? "traffic of Roadway" : "Barrier"))
        << "the user is told what cannot be read";
    EXPECT_TRUE(Told("cannot be read"));
    EXPECT_NE(State(), 2);
}

INSTANTIATE_TEST_SUITE_P(CalculationInput, DamagedRecords,
                         ::testing::Values(Damaged::Barrier, Damaged::BarrierPoint, Damaged::VehicleFlow));

// One row of the table: the change to make and a part of the message it must cause. The name
// becomes part of the test's name, so it must be unique and made of letters and digits.
struct BadValue {
    const char* name;
    std::function<void(CalculationInput&)> edit;
    const char* told; // the object and point the message names
};

class BadValues : public CalculationInput, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadValues, AreNeverComputedIntoAValidLevel) {
    ShieldedSite();
    // The change is made in the open document and saved before the calculation, so unlike the
    // damaged records the values can be read back without trouble.
    GetParam().edit(*this);
    Save();
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_FALSE(StoredAsValid()) << "stored " << StoredLevel() << " dB";
    EXPECT_TRUE(Told(GetParam().told)) << (boxes.Count() ? boxes.Last().text : std::string("no message"));
    EXPECT_NE(State(), 2);
}

namespace {

// Changes the first point only, since the last parameter of EditPoint keeps its default; this is
// why the expected messages name point 1.
void RoadY(CalculationInput& t, float v) {
    t.EditPoint<FRoadPoint>(t.Doc()->Roadways(), [v](FRoadPoint& p) { p.y.value = v; });
}
void WallY(CalculationInput& t, float v) {
    t.EditPoint<FBarrierPoint>(t.Doc()->Barriers(), [v](FBarrierPoint& p) { p.y.value = v; });
}

// The texts are searched for as parts of a message, and those that include a number also pin the
// value reported. The barrier point at 1e30 is finite, but its square of 1e60 is beyond the float
// maximum of about 3.4e38, so a test for infinity alone would miss it.
const BadValue kBadValues[] = {
    {"RoadwayPointNaN", [](CalculationInput& t) { RoadY(t, kNaN); }, "Roadway 'Roadway1' point 1"},
    {"RoadwayPointInfinite", [](CalculationInput& t) { RoadY(t, kInf); }, "Roadway 'Roadway1' point 1"},
    {"BarrierPointNaN", [](CalculationInput& t) { WallY(t, kNaN); }, "Barrier 'Barrier1' point 1"},
    {"BarrierPointInfinite", [](CalculationInput& t) { WallY(t, -kInf); }, "Barrier 'Barrier1' point 1"},
    {"BarrierPointFarOut", [](CalculationInput& t) { WallY(t, 1e30f); }, "Barrier 'Barrier1' point 1"},
    {"BarrierHeightNaN",
     [](CalculationInput& t) {
         t.EditPoint<FBarrierPoint>(t.Doc()->Barriers(), [](FBarrierPoint& p) { p.height.value = kNaN; });
     },
     "Barrier 'Barrier1' point 1"},
    {"ReceiverPointNaN",
     [](CalculationInput& t) {
         // Receivers use plain points, so the cast inside EditPoint is to FPoint itself.
         t.EditPoint<FPoint>(t.Doc()->Receivers(), [](FPoint& p) { p.x.value = kNaN; });
     },
     "Receiver 'R100' point"},
    {"ReceiverElevationInfinite",
     [](CalculationInput& t) {
         t.EditPoint<FPoint>(t.Doc()->Receivers(), [](FPoint& p) { p.z.value = kInf; });
     },
     "Receiver 'R100' point"},
    {"SpeedZero",
     [](CalculationInput& t) { t.EditAutos([](FVehicleFlowStruct& f) { f.volumeSpeed.value = 0.0f; }); },
     "Roadway 'Roadway1' point 1"},
    {"SpeedNaN",
     [](CalculationInput& t) { t.EditAutos([](FVehicleFlowStruct& f) { f.volumeSpeed.value = kNaN; }); },
     "Roadway 'Roadway1' point 1"},
    {"NegativeVolume",
     [](CalculationInput& t) { t.EditAutos([](FVehicleFlowStruct& f) { f.volume = -1000; }); },
     "Roadway 'Roadway1' point 1"},
    // Values the input check refuses by its ranges, though they are finite and not far out.
    {"NegativeWallHeight",
     [](CalculationInput& t) {
         t.EditPoint<FBarrierPoint>(t.Doc()->Barriers(), [](FBarrierPoint& p) { p.height.value = -12.0f; });
     },
     "the height of Barrier 'Barrier1' point 1 is -12"},
    {"NegativePerturbationIncrement",
     [](CalculationInput& t) {
         t.EditPoint<FBarrierPoint>(t.Doc()->Barriers(),
                                    [](FBarrierPoint& p) { p.perturbationIncrement.value = -2.0f; });
     },
     "the perturbation increment of Barrier 'Barrier1' point 1 is -2"},
    {"NegativeReceiverHeight",
     [](CalculationInput& t) {
         // This height belongs to the receiver and not to its point, so EditPoint cannot reach it.
         // The receiver is found by name, stored and released here.
         FReceiver* r = t.Doc()->FindReceiverByName("R100");
         r->heightAboveGround.value = -5.0f;
         ASSERT_EQ(r->Store(3), PtOK);
         r->Release();
     },
     "the height of Receiver 'R100' is -5"},
    {"HugeHourlyVolume",
     [](CalculationInput& t) { t.EditAutos([](FVehicleFlowStruct& f) { f.volume = 2147483647; }); },
     "Automobile LAeq1h Hourly volume of Roadway 'Roadway1' point 1 is 2147483647"},
    {"SpeedBeyondRange",
     [](CalculationInput& t) { t.EditAutos([](FVehicleFlowStruct& f) { f.ldnSpeed.value = 250.0f; }); },
     "Roadway 'Roadway1' point 1"},
};

} // namespace

// Takes the test names from the table, so a failure reads as SpeedZero or BarrierPointNaN and not
// as a row index.
INSTANTIATE_TEST_SUITE_P(SkippedCheck, BadValues, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });
