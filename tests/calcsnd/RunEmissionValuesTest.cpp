/*
 * Stores one roadway segment with its traffic in a temporary run database, then checks how it is
 * copied into a plain record and turned into emission figures. The fixture builds the objects
 * afresh for each test. One test follows the whole path: LoadNoiseSegment fills the record, a
 * noise manager takes the record's values, and its output is compared with a golden file. The
 * others cover a segment without traffic and the settings and user-defined vehicles. The vehicle
 * slots are shared state outside the fixture, so they are reset before and after each test.
 */
#include "CALCSND/RunEmissionValues.h"

#include "TempRunDatabase.h"

#include "NOBJECT/FPoint.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/RunDataClasses.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// A run with one roadway segment: the small segment of the golden emit.csv, stored.
class StoredSegment : public ::testing::Test, protected TempRunDatabase {
protected:
    void SetUp() override {
        ResetUserDefinedVehicleSlots();
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        // A fatal assertion inside a called function returns only from that function, so the
        // wrapper is what stops SetUp when the database does not open.
        ASSERT_NO_FATAL_FAILURE(OpenRunDatabase());

        choice = new FTrafficChoice;
        // The choice enters the database before the flows are appended to it; the Store after the
        // last AddFlow then records the filled list.
        Keep(choice);
        AddFlow(kAutos, 1000, 60.0f);
        AddFlow(kHeavyTrucks, 100, 55.0f);
        AddFlow(kAutos, 5, 30.0f);
        AddFlow(kMediumTrucks, 50, 50.0f);
        AddFlow(kUser1, 10, 50.0f);
        ASSERT_EQ(choice->Store(), PtOK);

        start = new FRoadPoint;
        start->name = "p1";
        // Set before Keep, so that the stored point already refers to its traffic.
        start->trafficChoice.SetTarget(choice);
        Keep(start);
        end = new FRoadPoint;
        end->x.value = 100.0f;
        end->z.value = 2.0f;
        Keep(end);
        roadway = new FRoadway;
        roadway->name = "Main St";
        roadway->controlDevice = 1;
        roadway->speedConstraint.value = 15.5f;
        roadway->vehiclesAffected = 40;
        Keep(roadway);
    }
    void TearDown() override {
        // The pointers may still be null when SetUp stopped early, hence the test before each
        // Release. The objects are released while their database is still open.
        for (PtObject* o : {static_cast<PtObject*>(roadway), static_cast<PtObject*>(end),
                            static_cast<PtObject*>(start), static_cast<PtObject*>(choice)})
            if (o)
                o->Release();
        CloseRunDatabase();
        ResetUserDefinedVehicleSlots();
        // Last() is asked for only when a box was recorded. An unexpected message box fails the
        // test even if its other checks passed.
        EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? boxes.Last().text : "");
    }
    void Keep(PtObject* object) {
        ASSERT_EQ(object->AssignToDatabase(&db), PtOK);
        ASSERT_EQ(object->Store(), PtOK);
    }
    // Appends one flow to the choice, in call order, which the tests rely on: the third call, 5
    // autos at 30, is expected at index 2 of the loaded flows. The flow is stored before it is
    // appended, and the local reference is given up afterwards.
    void AddFlow(int16 type, int32 volume, float speed) {
        auto* flow = new FVehicleFlowStruct;
        flow->vehicleType = type;
        flow->volume = volume;
        flow->volumeSpeed.value = speed;
        Keep(flow);
        ASSERT_EQ(choice->vehicles.Append(flow), PtOK);
        flow->Release();
    }

    ScriptedMessageBox boxes;
    ScopedIniDir ini;
    FTrafficChoice* choice = nullptr;
    FRoadPoint* start = nullptr;
    FRoadPoint* end = nullptr;
    FRoadway* roadway = nullptr;
};

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends as they are, for an exact comparison. A file that cannot be
    // opened gives an empty text, so it shows up as a mismatch with the rows.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(StoredSegment, CopiesTheSegmentsRecordsAndWritesTheGoldenRows) {
    FTrafficOverrideValues trafficOverride;
    trafficOverride.controlMask = 0x1;
    trafficOverride.upgradeMask = 0x4;
    trafficOverride.overrides = {{vtAutos, 20.0f, 0}, {vtHeavyTrucks, 55.0f, 1}};
    FNoiseSegmentRecord record;
    ASSERT_EQ(0, LoadNoiseSegment(roadway, start, end, &trafficOverride, record));
    ASSERT_TRUE(record.values.hasTraffic);
    // The two entries for autos stay separate, so five flows are expected rather than four.
    ASSERT_EQ(5u, record.values.flows.size());
    EXPECT_EQ(vtAutos, record.values.flows[2].vehicleType);
    EXPECT_EQ(5, record.values.flows[2].volume);
    EXPECT_EQ("Main St", record.values.roadwayName);
    EXPECT_EQ("p1", record.values.startPointName);

    auto manager = NewNoiseManager(nullptr, nullptr);
    EXPECT_EQ(0, manager->noiseDescriptor);
    EXPECT_EQ(0x4, manager->stackTypes);
    EXPECT_EQ(0, manager->fullThrottle);

    // All three writers append to this one stream, so their order must match the order of the
    // sections in the golden file.
    std::ostringstream rows;
    manager->SetSegment(&record.values);
    // Turns 2 dB into an energy factor, about 1.585.
    manager->receiverAdjustment = std::pow(10.0, 2.0 / 10.0);
    manager->WriteSegmentRows(&rows);
    manager->AddAcceleratingEmissions(0.25f, 0.5f);
    manager->geometryFactor = 0.75;
    manager->WriteAcceleratingRows(&rows);
    // Fills the matrix with powers of two, which a float holds exactly: for h = 0 the bands run 1,
    // 0.5, 0.25, 0.125, 0.0625 and repeat, and for h = 2, i = 4 the value is 2^-6 = 0.015625.
    for (int h = 0; h < 3; ++h)
        for (int i = 0; i < kBandCount; ++i)
            manager->attenuation[h][i] = float(std::ldexp(1.0, -((i % 5) + h)));
    manager->WriteAttenuationMatrix(&rows);
    EXPECT_EQ(ReadFile(std::string(QAR_TEST_DATA_DIR) + "/calcsnd/emit.csv"), rows.str());
}

TEST_F(StoredSegment, WithoutTrafficTheSegmentIsSilent) {
    // Only the object in memory changes, with no Store; that same object is handed to the loader.
    // Missing traffic is expected to load with result 0, not as an error.
    start->trafficChoice.SetTarget(nullptr);
    FNoiseSegmentRecord record;
    ASSERT_EQ(0, LoadNoiseSegment(roadway, start, end, nullptr, record));
    EXPECT_FALSE(record.values.hasTraffic);
    EXPECT_TRUE(record.values.flows.empty());
    EXPECT_EQ(nullptr, record.values.trafficOverride);
}

TEST_F(StoredSegment, ManagerSettingsFromPreferencesEmissionAndQarIni) {
    {
        // The inner block closes the stream, so the text is written out before the manager is
        // created.
        std::ofstream iniFile(ini / "qar.ini");
        iniFile << "[Diagnostics]\nemission=2\n";
    }
    FPreferences preferences;
    preferences.trafficEntryType = ndLden;
    FEmission* emission = new FEmission;
    Keep(emission);
    const struct {
        int16 type, similar;
    } users[] = {{kUser1, kHeavyTrucks}, {kUser1 + 1, kAutos}, {kUser1 + 2, kNoVehicleType}};
    // The elements are appended without storing the emission again; the calls below receive this
    // object itself.
    for (const auto& u : users) {
        auto* element = new FEmissionElementStruct;
        element->vehicleType = u.type;
        element->similarType = u.similar;
        element->slope = 30.0f;
        Keep(element);
        ASSERT_EQ(emission->elements.Append(element), PtOK);
        element->Release();
    }
    auto manager = NewNoiseManager(&preferences, emission);
    EXPECT_EQ(ndLden, manager->noiseDescriptor);
    EXPECT_EQ(0x24, manager->stackTypes);
    EXPECT_EQ(1, manager->fullThrottle);

    // Slots 5, 6 and 7 match the three users in order. The third has no similar type and is
    // expected to stay undefined, and loading from null clears slot 5 again.
    LoadUserDefinedVehicles(emission);
    EXPECT_EQ(1, UserDefinedVehicleSlot(5)->defined);
    EXPECT_EQ(kHeavyTrucks, UserDefinedVehicleSlot(5)->baseType);
    EXPECT_EQ(30.0, UserDefinedVehicleSlot(5)->A);
    EXPECT_EQ(1, UserDefinedVehicleSlot(6)->defined);
    EXPECT_EQ(0, UserDefinedVehicleSlot(7)->defined);
    LoadUserDefinedVehicles(nullptr);
    EXPECT_EQ(0, UserDefinedVehicleSlot(5)->defined);
    emission->Release();
}
