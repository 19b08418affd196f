/*
 * Tests the list that ranks a run's road segments by the energy they send to a receiver, and the
 * noise manager fed from it. The fixture stores roadways, traffic and receivers in a temporary
 * database. CalcEnergyList gathers the segments when constructed, Build works out and sorts their
 * energies for one receiver, and walk steps through them until its status leaves zero.
 * FRunNoiseManager takes the values of a segment from the list's records, so the list has to
 * outlive it. Failed emissions show up as scripted message boxes, which a test must expect and
 * clear.
 */
#include "CALCSND/CalcEnergyList.h"
#include "CALCSND/CalcDebugText.h"
#include "CALCSND/SPEEDS.h"
#include "CALCSND/geometry/CalcBreak.h"

#include "TempRunDatabase.h"

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/RunDataClasses.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A run with roadways of road points and one receiver.
class EnergyRun : public ::testing::Test, protected TempRunDatabase {
protected:
    // User-defined vehicles live outside the fixture, so slots filled by an earlier test are reset
    // first. The data classes are registered before the database that stores them is opened.
    void SetUp() override {
        ResetUserDefinedVehicleSlots();
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        ASSERT_NO_FATAL_FAILURE(OpenRunDatabase());
    }
    // The kept objects belong to the database and are released before it closes. A box left in the
    // record fails the test and shows its text, so a test that expects boxes clears the record
    // itself.
    void TearDown() override {
        for (PtObject* o : kept)
            o->Release();
        CloseRunDatabase();
        EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? boxes.Last().text : "");
    }
    // Gives the object its database before storing it. The fixture then holds the reference until
    // TearDown, so callers use the pointer but must not release it.
    template <class T> T* Keep(T* object) {
        EXPECT_EQ(object->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(object->Store(), PtOK);
        kept.push_back(object);
        return object;
    }
    // Both flows are made even when heavyTrucks is 0, which leaves a truck flow of volume 0. Both
    // vehicle types get the same speed.
    FTrafficChoice* Traffic(int32 autos, float speed, int32 heavyTrucks = 0) {
        FTrafficChoice* choice = Keep(new FTrafficChoice);
        for (auto [type, volume] : {std::pair<int16, int32>{kAutos, autos}, {kHeavyTrucks, heavyTrucks}}) {
            auto* flow = new FVehicleFlowStruct;
            flow->vehicleType = type;
            flow->volume = volume;
            flow->volumeSpeed.value = speed;
            EXPECT_EQ(flow->AssignToDatabase(&db), PtOK);
            EXPECT_EQ(flow->Store(), PtOK);
            EXPECT_EQ(choice->vehicles.Append(flow), PtOK);
            flow->Release();
        }
        // Keep stored the choice while its vehicle list was still empty, so it is stored again
        // with the flows in it.
        EXPECT_EQ(choice->Store(), PtOK);
        return choice;
    }
    // A roadway through the points (x, y), each starting a segment with the traffic given.
    FRoadway* Roadway(const char* name, std::initializer_list<std::pair<float, float>> points,
                      FTrafficChoice* traffic, int16 controlDevice = 0) {
        // Keep stores the roadway before its name, settings and points are set; the Store at the
        // end writes these.
        FRoadway* roadway = Keep(new FRoadway);
        roadway->name = name;
        roadway->controlDevice = controlDevice;
        roadway->speedConstraint.value = 0.0f;
        roadway->vehiclesAffected = 100;
        int index = 0;
        for (auto [x, y] : points) {
            auto* point = new FRoadPoint;
            point->name = std::string("p") + std::to_string(index++);
            point->x.value = x;
            point->y.value = y;
            // The points share one traffic object. A roadway of n points gives n - 1 segments, so
            // the last point starts none.
            point->trafficChoice.SetTarget(traffic);
            EXPECT_EQ(point->AssignToDatabase(&db), PtOK);
            EXPECT_EQ(point->Store(), PtOK);
            EXPECT_EQ(roadway->points.Append(point), PtOK);
            point->Release();
        }
        EXPECT_EQ(roadway->Store(), PtOK);
        return roadway;
    }
    // Only x and y are set. The expected energies below are worked out with a height of 0 for this
    // point.
    FReceiver* Receiver(float x, float y) {
        FReceiver* receiver = Keep(new FReceiver);
        auto* point = new FPoint;
        point->x.value = x;
        point->y.value = y;
        EXPECT_EQ(point->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(point->Store(), PtOK);
        EXPECT_EQ(receiver->points.Append(point), PtOK);
        point->Release();
        EXPECT_EQ(receiver->Store(), PtOK);
        return receiver;
    }

    // A user-defined vehicle whose band levels pass 300 dB, so that its emission fails, and a traffic of
    // ten of it at 50 mph.
    std::pair<FEmission*, FTrafficChoice*> FailingUserVehicle() {
        auto* emission = Keep(new FEmission);
        auto* element = new FEmissionElementStruct;
        element->vehicleType = kUser1;
        element->similarType = kAutos;
        element->slope = 41.74087f;
        // This reference level is already above the limit of 300 dB, so the emission fails at the
        // speed used here.
        element->referenceLevel = 400.0f;
        element->minimumLevel = 50.0f;
        EXPECT_EQ(element->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(element->Store(), PtOK);
        EXPECT_EQ(emission->elements.Append(element), PtOK);
        element->Release();
        // Fills the shared slots, which outlast the objects made here; tests that call this reset
        // the slots when they finish.
        LoadUserDefinedVehicles(emission);

        FTrafficChoice* traffic = Keep(new FTrafficChoice);
        auto* flow = new FVehicleFlowStruct;
        flow->vehicleType = kUser1;
        flow->volume = 10;
        flow->volumeSpeed.value = 50.0f;
        EXPECT_EQ(flow->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(flow->Store(), PtOK);
        EXPECT_EQ(traffic->vehicles.Append(flow), PtOK);
        flow->Release();
        EXPECT_EQ(traffic->Store(), PtOK);
        return {emission, traffic};
    }

    ScriptedMessageBox boxes;
    ScopedIniDir ini;
    std::vector<PtObject*> kept;
};

// The energy the list should give a segment: the emission rules applied to the same values.
float ExpectedEnergy(const FNoiseSegmentValues& v, const FPointValues& receiver) {
    // Repeats the calculation outside the list, from the record's own values. The energy at the
    // reference position depends on traffic, grade and length but not on the receiver; the
    // receiver enters only through the geometry factor at the end.
    FSegmentEmissionValues emission;
    emission.pavementType = v.pavementType;
    emission.vehiclesAffected = v.roadway.vehiclesAffected;
    emission.grade = float(GradePercent(v.start, v.end));
    emission.length3D = float(SegmentLength3D(v.start, v.end));
    emission.trafficOverride = v.trafficOverride;
    float atReference = 0.0f;
    EXPECT_EQ(emitOK, FreeEnergyAtReference(v.flows, v.choice, 0, emission, atReference));
    return FreeEnergy(atReference, SegmentGeometryFactor(v.start, v.end, receiver), 0.0);
}

} // namespace

TEST_F(EnergyRun, OneEntryPerRoadwaySegmentSortedByEnergyAtTheReceiver) {
    FTrafficChoice* light = Traffic(200, 50.0f);
    FTrafficChoice* busy = Traffic(2000, 60.0f, 100);
    Roadway("Near", {{0.0f, 100.0f}, {200.0f, 100.0f}, {400.0f, 100.0f}}, light);
    Roadway("Far", {{0.0f, 300.0f}, {400.0f, 300.0f}}, busy);
    FReceiver* receiver = Receiver(100.0f, 0.0f);

    CalcEnergyList list(&db, nullptr, nullptr);
    ASSERT_EQ(0, list.status);
    // Three points give two segments and two points give one, so the list holds three entries
    // before Build is called.
    ASSERT_EQ(3u, list.Size());
    list.Build(receiver);
    ASSERT_EQ(0, list.walk.status);

    std::vector<float> energies;
    float total = 0.0f;
    // The list has a single walk position, which First resets. The loop ends when Advance leaves a
    // status other than 0.
    for (list.First(); list.walk.status == 0; list.walk.Advance()) {
        FRoadSegment* segment = list.Current();
        ASSERT_NE(nullptr, segment);
        const FNoiseSegmentRecord* record = list.RecordOf(segment);
        ASSERT_NE(nullptr, record);
        const float energy = list.walk.Current()->energy;
        EXPECT_FLOAT_EQ(ExpectedEnergy(record->values, {100.0f, 0.0f, 0.0f}), energy);
        EXPECT_GT(energy, 0.0f);
        // Energies must not rise along the walk; equal neighbours are allowed.
        if (!energies.empty()) {
            EXPECT_GE(energies.back(), energy);
        }
        energies.push_back(energy);
        total += energy;
    }
    EXPECT_EQ(3u, energies.size());
    // The total covers the whole list, not just the part walked so far, and is compared as a float
    // because the order of adding may change its last bits.
    EXPECT_FLOAT_EQ(total, list.walk.totalEnergy);

    // A segment of another list is unknown to this one.
    FSegment stranger;
    EXPECT_EQ(nullptr, list.RecordOf(&stranger));
    list.ClearEntries();
    EXPECT_EQ(0u, list.Size());
    EXPECT_EQ(nullptr, list.Current());
}

TEST_F(EnergyRun, AStopSignGivesTheFirstSegmentsTheirOverridesAndTheManagerTakesThem) {
    FTrafficChoice* traffic = Traffic(1000, 60.0f);
    // The last argument sets the control device, the only thing besides the points that sets this
    // roadway apart from those without overrides.
    Roadway("Ramp", {{0.0f, 100.0f}, {50.0f, 100.0f}, {5000.0f, 100.0f}, {5100.0f, 100.0f}}, traffic, 1);
    FReceiver* receiver = Receiver(100.0f, 0.0f);

    CalcEnergyList list(&db, nullptr, nullptr);
    ASSERT_EQ(3u, list.Size());
    list.Build(receiver);
    std::vector<const FNoiseSegmentRecord*> records;
    for (list.First(); list.walk.status == 0; list.walk.Advance())
        records.push_back(list.RecordOf(list.Current()));
    ASSERT_EQ(3u, records.size());
    // Autos leave the stop at 0 mph: the first segment's override names them under the control device.
    const FNoiseSegmentRecord* first = nullptr;
    // The walk is in order of energy, so the first record need not be the start of the ramp. The
    // segment at the stop is found by its start at x = 0.
    for (const FNoiseSegmentRecord* r : records)
        if (r->values.start.x == 0.0f)
            first = r;
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, first->values.trafficOverride);
    EXPECT_EQ(0x1, first->values.trafficOverride->controlMask & 0x1);
    ASSERT_FALSE(first->values.trafficOverride->overrides.empty());
    EXPECT_EQ(vtAutos, first->values.trafficOverride->overrides[0].vehicleType);
    EXPECT_EQ(0.0f, first->values.trafficOverride->overrides[0].speed);

    FRunNoiseManager noise(list, nullptr, nullptr);
    for (const FNoiseSegmentRecord* r : records) {
        // Reach the manager the way the driver does: through the segment itself.
        FRoadSegment* segment = nullptr;
        // This inner walk moves the list's only position. The outer loop therefore runs over the
        // collected records and not over the list.
        for (list.First(); list.walk.status == 0; list.walk.Advance())
            if (list.RecordOf(list.Current()) == r)
                segment = list.Current();
        ASSERT_NE(nullptr, segment);
        segment->SetUpEmissions(&noise);
        // The manager points at the values inside the list's record and does not hold a copy, so
        // the two addresses must be equal.
        EXPECT_EQ(&r->values, noise.Manager().Segment());
        EXPECT_EQ(1000.0, noise.Manager().volume[vtAutos]);
    }
    FSegment stranger;
    // An unknown segment leaves the manager with no current segment; keeping the previous one
    // would give a wrong segment's emissions.
    noise.SetUpEmissions(&stranger);
    EXPECT_EQ(nullptr, noise.Manager().Segment());
}

TEST_F(EnergyRun, ARunWithoutRoadwaysHasAnEmptyList) {
    FReceiver* receiver = Receiver(0.0f, 0.0f);
    CalcEnergyList list(&db, nullptr, nullptr);
    EXPECT_EQ(0u, list.Size());
    list.Build(receiver);
    // Build alone already leaves the walk at its end, so a loop on status 0 is not entered.
    EXPECT_EQ(kEnergyListEnd, list.walk.status);
}

TEST_F(EnergyRun, ASegmentWhoseEmissionFailsIsReportedOnceAndCancelStopsTheList) {
    auto [emission, traffic] = FailingUserVehicle();
    Roadway("Loud", {{0.0f, 100.0f}, {200.0f, 100.0f}, {400.0f, 100.0f}}, traffic);
    FReceiver* receiver = Receiver(100.0f, 0.0f);

    CalcEnergyList list(&db, nullptr, emission);
    // Both segments carry the failing traffic. Cancel at the first failure must keep the second
    // from showing a box, and its stop code must remain in the walk status for the caller.
    boxes.Answer(IDCANCEL);
    list.Build(receiver);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Lemis < 300.0\nline 594 of ..\\CALCSND\\EMIT", boxes.Last().text);
    EXPECT_EQ(kCalcBreakStop, list.walk.status);
    // Without this, the check for unexpected boxes in TearDown would fail the test.
    boxes.ClearRecord();
    ResetUserDefinedVehicleSlots();
}

// A segment made current again takes the steady emissions it was given the first time, with the same bits
// as working them out afresh; a segment whose emission failed fails again each time, and is shown once.
TEST_F(EnergyRun, ASegmentMadeCurrentAgainHasTheSameEmissionsAndAFailedOneFailsAgain) {
    auto [emission, loud] = FailingUserVehicle();
    Roadway("Plain", {{0.0f, 100.0f}, {50.0f, 100.0f}, {400.0f, 100.0f}}, Traffic(1000, 60.0f, 50));
    Roadway("Loud", {{0.0f, 300.0f}, {200.0f, 300.0f}}, loud);

    CalcEnergyList list(&db, nullptr, emission);
    // Plain gives the segments 0 and 1, Loud gives segment 2. Build is not called, so SegmentAt
    // follows this order and only k == 2 fails.
    ASSERT_EQ(3u, list.Size());
    FRunNoiseManager kept(list, nullptr, emission);
    FNoiseManager& m = kept.Manager();
    boxes.Answer(IDOK);
    // Compares the raw bytes of the arrays, so a difference in the last bit counts, where a
    // comparison with a tolerance would let it pass. Presence masks and status are added as text.
    const auto bits = [](const FNoiseManager& n) {
        std::string b(reinterpret_cast<const char*>(n.steadyEnergy), sizeof n.steadyEnergy);
        b.append(reinterpret_cast<const char*>(n.volume), sizeof n.volume);
        b.append(reinterpret_cast<const char*>(n.speed), sizeof n.speed);
        return b + std::to_string(n.typesPresent) + "/" + std::to_string(n.stackSourcesPresent) + "/" +
               std::to_string(n.emissionStatus);
    };
    for (int round = 0; round < 3; ++round)
        for (int32 k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::to_string(round) + ", " + std::to_string(k));
            FRoadSegment* segment = list.SegmentAt(k);
            // Every time afresh, on a manager of its own.
            FRunNoiseManager fresh(list, nullptr, emission);
            segment->SetUpEmissions(&fresh);
            // A value other than 1 is planted to show that making a segment current resets the
            // adjustment even when its steady emissions are reused.
            m.receiverAdjustment = 2.0;
            segment->SetUpEmissions(&kept);
            EXPECT_TRUE(bits(m) == bits(fresh.Manager()));
            EXPECT_EQ(m.Segment(), &list.RecordOf(segment)->values);
            EXPECT_EQ(m.receiverAdjustment, 1.0);
            EXPECT_EQ(m.emissionStatus, k == 2 ? 1 : 0);
            if (k < 2) {
                // Two managers that had computed nothing would also agree, so one truck energy
                // must be above zero.
                EXPECT_GT(m.steadyEnergy[kHeavyTrucks][1][13], 0.0);
            }
        }
    // The kept manager showed its failure once; each fresh one its own.
    EXPECT_EQ(boxes.Count(), 1u + 3u);
    boxes.ClearRecord();
    ResetUserDefinedVehicleSlots();
}

TEST_F(EnergyRun, TextOfTheListWithItsTrafficOverrides) {
    FTrafficChoice* traffic = Traffic(1000, 60.0f);
    // Only Ramp has a control device, so the text must give overrides for one segment and say that
    // the other has none.
    Roadway("Ramp", {{0.0f, 100.0f}, {50.0f, 100.0f}}, traffic, 1);
    Roadway("Plain", {{0.0f, 300.0f}, {50.0f, 300.0f}}, traffic);
    FReceiver* receiver = Receiver(25.0f, 0.0f);
    CalcEnergyList list(&db, nullptr, nullptr);
    list.Build(receiver);
    std::ostringstream os;
    WriteEnergyListText(os, list);
    const std::string text = os.str();
    // The search stops at the opening brace and leaves the mask's value open.
    EXPECT_NE(std::string::npos,
              text.find("Traffic overrides for Ramp    (0,100)-(50,100)  Control mask: {"));
    EXPECT_NE(std::string::npos, text.find(" vehicle=0 speed=0 population=0\n"));
    EXPECT_NE(std::string::npos, text.find("No traffic overrides for Plain    (0,300)-(50,300)\n"));

    list.ClearEntries();
    std::ostringstream empty;
    WriteEnergyListText(empty, list);
    EXPECT_EQ(" { energy list empty }\n", empty.str());
}
