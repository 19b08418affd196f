/*
 * Tests how the places where a leg crosses zone boundaries are joined into ground zones and tree
 * zones with two sides, and how much of a path lies among the trees. Ground crossings are
 * collected first and joined by Pair, working back from the far end, whereas tree crossings are
 * joined as they are added. A tree list has to pass Validate before LengthInside gives anything
 * but 0. ReadFile fills either list from text and also pairs ground zones. Crossings point to
 * their zone objects, so the helpers keep those objects alive outside the tests.
 */
#include "ACOUSTIC/HGroundZoneList.h"
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/HVGSegment.h"
#include "FakeLegCrossing.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FTreeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Zone objects by name, alive for the whole test program.
template <class Zone> Zone* ZoneNamed(const std::string& name) {
    // Each zone type has its own map, so a ground zone and a tree zone with the same name are
    // different objects. The map holds pointers, so an object's address stays fixed while more
    // names are added.
    static std::map<std::string, std::unique_ptr<Zone>> zones;
    auto& zone = zones[name];
    // Looking up a new name inserts an empty pointer, which is filled here once. Later calls
    // return the same object.
    if (!zone) {
        zone = std::make_unique<Zone>();
        zone->SetName(name.c_str());
    }
    return zone.get();
}

// Two crossings with the same name refer to one shared zone object, as two boundary crossings of a
// real zone would. The crossing is returned by value, but its object pointer stays valid because
// the zone is kept in the static map.
FakeLegCrossing Crossing(const std::string& name, float fromBase, float zground = 0) {
    FakeLegCrossing c;
    FGroundZone* zone = ZoneNamed<FGroundZone>(name);
    zone->flowResistivity = 150;
    c.object = zone;
    c.fromBase = fromBase;
    c.zground = zground;
    return c;
}

// The zone's average height and the crossing's ztop are separate inputs: the first becomes the
// height of the tree zone and the second the upper end of the side at this crossing.
FakeLegCrossing TreeCrossing(const std::string& name, float fromBase, float ztop = 0) {
    FakeLegCrossing c;
    FTreeZone* zone = ZoneNamed<FTreeZone>(name);
    zone->averageHeight.value = 30.0f;
    c.object = zone;
    c.fromBase = fromBase;
    c.ztop = ztop;
    return c;
}

std::string DataFile(const char* name) {
    return std::string(QAR_TEST_DATA_DIR) + "/acoustic/" + name;
}

// A segment takes its impedance from its first point, and only a ground point supplies one here.
// The result is the address of the point's own member, so the point must outlive its use. A
// receiver gives null even though it was built from a ground point.
TEST(HVGSegment, ImpedanceOfTheFirstPoint) {
    HVGGroundPoint g(HPoint(0, 0), 300.0f, 2, 0, 0);
    HVGReceiverPoint r(g, HPoint(0, 2));
    HVGPoint plain(HPoint(1, 1), 0);
    const HVGSegment fromGround(g, plain);
    EXPECT_EQ(fromGround.Impedance(), &g.impedance);
    EXPECT_EQ(fromGround.p2, HPoint(1, 1));
    EXPECT_EQ(HVGSegment(r, g).Impedance(), nullptr);
    EXPECT_EQ(HVGSegment(plain, g).Impedance(), nullptr);
    EXPECT_EQ(HVGSegment().SegmentType(), 0);
}

// The lower edge runs from (1,0) to (4,3), so (2,1) lies exactly on it and counts as inside. The
// side at x = 1 belongs to the zone for Contains but the one at x = 4 does not, while ContainsX
// accepts x = 4.
TEST(HVGZone3D, CrossingsContainmentAndPrint) {
    HVGZone3D zone(HPoint(1, 0), HPoint(1, 5), HPoint(4, 3), HPoint(4, 8), 1);
    EXPECT_EQ(zone.Contains(HPoint(2, 1)), 1);
    EXPECT_EQ(zone.Contains(HPoint(4, 4)), 0);
    EXPECT_EQ(zone.ContainsX(HPoint(4, 4)), 1);
    EXPECT_EQ(zone.Contains(HPoint(1, 0)), 1);
    EXPECT_EQ(zone.IsClosed(), 0);
    // Swapping the sides also marks the zone as closed, which it was not before.
    zone.SwapCrossings();
    EXPECT_EQ(zone.IsClosed(), 1);
    EXPECT_EQ(zone.FirstCrossing().p1, HPoint(4, 3));
    zone.SetName("Park");
    std::ostringstream os;
    os << zone;
    EXPECT_EQ(os.str(),
              "Three Dimensional Zone \n  through (4,3)->(4,8)\n  and     (1,0)->(1,5)\n  Name Park");
    std::ostringstream os2;
    os2 << HVGZone2D(HPoint(0, 0), HPoint(0, 1), 1);
    EXPECT_EQ(os2.str(), "Two Dimensional Zone \n  through (0,0)->(0,1)");
}

class TreeZoneLength : public ::testing::Test {
protected:
    // Trees 5 m high between x = 10 and x = 20.
    HVGTreeZone zone{5.0f, "T", HSegment(HPoint(10, 1e-30f), HPoint(10, 5)),
                     HSegment(HPoint(20, 1e-30f), HPoint(20, 5))};
    // The length comes back as long double, and the tests cast it to double for the tolerant
    // comparison.
    long double Inside(HPoint a, HPoint b) { return zone.LengthInside(HSegment(a, b)); }
};

// The path is clipped at the two sides and at the top, and the part between is measured. From
// (12,1) to (22,9) it climbs 0.8 per unit and meets the top at (17,5), which gives 5 across and 4
// up. From (12,9) to (18,1) it comes down through the top at (15,5), and the 3 across and 4 down
// that remain make 5.
TEST_F(TreeZoneLength, Cases) {
    EXPECT_EQ(Inside(HPoint(12, 1), HPoint(18, 2)), 0.0L) << "inside but crossing nothing";
    // The path climbs 0.1 per unit and is at 2 and 3 where it meets the sides, below the top of 5.
    // The part inside is therefore 10 long and 1 high.
    EXPECT_NEAR(static_cast<double>(Inside(HPoint(0, 1), HPoint(30, 4))), std::hypot(10.0, 1.0), 1e-5);
    // Rising from inside through the top: start to exit.
    EXPECT_NEAR(static_cast<double>(Inside(HPoint(12, 1), HPoint(22, 9))), std::hypot(5.0, 4.0), 1e-5);
    // Descending through the top: entry to end.
    EXPECT_NEAR(static_cast<double>(Inside(HPoint(12, 9), HPoint(18, 1))), 5.0, 1e-5);
    // Entering through the first side at (10, 4.5) and leaving through the top at (12, 5).
    EXPECT_NEAR(static_cast<double>(Inside(HPoint(0, 2), HPoint(20, 7))), std::hypot(2.0, 0.5), 1e-5);
    // Through the second side only: start to the crossing.
    EXPECT_NEAR(static_cast<double>(Inside(HPoint(15, 1), HPoint(25, 1))), 5.0, 1e-5);
}

// The crossings lie at 20, 50 and 80 m. Going back from the end, 80 pairs with 50 and 20 is left
// over, which means that the leg began inside the zone. Its missing side is put at -0.01, just
// before the start, so that x = 0 falls within the zone.
TEST(HGroundZoneList, PairsFromTheEndOfTheLeg) {
    HGroundZoneList list;
    for (float f : {0.2f, 0.5f, 0.8f})
        list.AddGroundZone(Crossing("A", f, 10.0f), 100.0f);
    EXPECT_EQ(list.Status(), 2);
    EXPECT_EQ(list.Pair(), 1);
    ASSERT_EQ(list.Zones().size(), 2u);
    const HVGGroundZone& first = *list.Zones()[0];
    EXPECT_FLOAT_EQ(first.FirstCrossing().p1.x, -0.01f)
        << "the unmatched crossing holds the start of the leg";
    EXPECT_FLOAT_EQ(first.SecondCrossing().p1.x, 20.0f);
    EXPECT_FLOAT_EQ(first.SecondCrossing().p1.y, 10.0f * 0.305f);
    EXPECT_EQ(first.FlowResistivity(), 150.0f);
    const HVGGroundZone& second = *list.Zones()[1];
    EXPECT_FLOAT_EQ(second.FirstCrossing().p1.x, 50.0f);
    EXPECT_FLOAT_EQ(second.SecondCrossing().p1.x, 80.0f);
    EXPECT_EQ(second.IsClosed(), 1);
}

// A receiver on the boundary of zone B, reached through B: the leg's last crossing enters B and nothing
// beyond the receiver closes it, so B holds the end of the leg; the pairs before it pair as ever.
TEST(HGroundZoneList, AnEntryLeftLastHoldsTheEndOfTheLeg) {
    struct Case {
        std::vector<std::pair<const char*, float>> crossings;
        float firstFrom, lastFrom; // the first zone's start and the last zone's (m)
        std::size_t zones;
    };
    // In the first case A pairs from 10 to 30. In the second the single crossing of A is an exit,
    // so A reaches back to the start. In the third C does so and A pairs from 20 to 40 behind it,
    // which gives three zones. B stays open at 60 in each case.
    for (const Case& c : {Case{{{"A", 0.1f}, {"A", 0.3f}, {"B", 0.6f}}, 10.0f, 60.0f, 2},
                          Case{{{"A", 0.2f}, {"B", 0.6f}}, -0.01f, 60.0f, 2},
                          Case{{{"C", 0.1f}, {"A", 0.2f}, {"A", 0.4f}, {"B", 0.6f}}, -0.01f, 60.0f, 3}}) {
        HGroundZoneList list;
        for (auto [name, at] : c.crossings)
            list.AddGroundZone(Crossing(name, at), 100.0f);
        EXPECT_EQ(list.Pair(), 1) << c.crossings.size();
        ASSERT_EQ(list.Zones().size(), c.zones);
        EXPECT_FLOAT_EQ(list.Zones().front()->FirstCrossing().p1.x, c.firstFrom);
        const HVGGroundZone& last = *list.Zones().back();
        EXPECT_EQ(last.Name(), "B");
        EXPECT_FLOAT_EQ(last.FirstCrossing().p1.x, c.lastFrom);
        EXPECT_GT(last.SecondCrossing().p1.x, 1000.0f) << "beyond the end of the leg";
        EXPECT_EQ(last.IsClosed(), 1);
    }
}

// No two neighbouring crossings share a name, and this remains so if the last B is taken to hold
// the end of the leg. Pair then returns 0 for a contradiction, which is distinct from 2 for a list
// with nothing in it.
TEST(HGroundZoneList, InterleavedZonesAreInconsistentAndEmptyIsNotReady) {
    HGroundZoneList list;
    list.AddGroundZone(Crossing("A", 0.1f), 100.0f);
    list.AddGroundZone(Crossing("B", 0.2f), 100.0f);
    list.AddGroundZone(Crossing("A", 0.3f), 100.0f);
    list.AddGroundZone(Crossing("B", 0.4f), 100.0f);
    EXPECT_EQ(list.Pair(), 0);
    HGroundZoneList empty;
    EXPECT_EQ(empty.Pair(), 2);
    HGroundZoneList unnamed;
    unnamed.AddGroundZone(Crossing("", 0.4f), 100.0f);
    unnamed.AddGroundZone(Crossing("", 0.1f), 100.0f);
    EXPECT_FLOAT_EQ(unnamed.Zones()[0]->FirstCrossing().p1.x, 10.0f) << "kept sorted along the leg";
    EXPECT_EQ(unnamed.Pair(), 1);
    EXPECT_EQ(unnamed.Zones().size(), 1u);
    EXPECT_EQ(unnamed.HasZoneNamed(""), 1);
    EXPECT_EQ(unnamed.HasZoneNamed("A"), 0);
    // Flush empties the list and puts its status back to 2, as for a list that still has to be
    // paired.
    EXPECT_EQ(unnamed.Flush(), 1);
    EXPECT_EQ(unnamed.Status(), 2);
    EXPECT_TRUE(unnamed.Zones().empty());
}

// Four crossings of one tree zone leave a single zone from 10 to 20. The later crossings at 30 and
// 40 neither widen it nor start another.
TEST(HTreeZoneList, LeavingAndReEnteringAndOpenZones) {
    HTreeZoneList list;
    for (float f : {0.1f, 0.2f, 0.3f, 0.4f})
        list.AddTreeZone(TreeCrossing("A", f, 40.0f), 100.0f);
    ASSERT_EQ(list.Zones().size(), 1u);
    EXPECT_EQ(list.Zones()[0]->IsClosed(), 1);
    EXPECT_FLOAT_EQ(list.Zones()[0]->SecondCrossing().p1.x, 20.0f);
    EXPECT_FLOAT_EQ(list.Zones()[0]->FirstCrossing().p2.y, 40.0f * 0.305f);
    EXPECT_FLOAT_EQ(list.Zones()[0]->Height(), 30.0f * 0.305f);
    EXPECT_EQ(list.LengthInside(HSegment(HPoint(0, 1), HPoint(30, 1))), 0.0L) << "not validated yet";
    EXPECT_EQ(list.Validate(), 1);
    EXPECT_NEAR(static_cast<double>(list.LengthInside(HSegment(HPoint(0, 1), HPoint(30, 1)))), 10.0, 1e-5);

    // The second crossing of A comes after B, so it neither closes the first zone nor adds one.
    // Validate reports 2, and the length stays 0 because the list is not valid.
    HTreeZoneList open;
    open.AddTreeZone(TreeCrossing("A", 0.1f), 100.0f);
    open.AddTreeZone(TreeCrossing("B", 0.2f), 100.0f);
    open.AddTreeZone(TreeCrossing("A", 0.3f), 100.0f);
    EXPECT_EQ(open.Zones().size(), 2u);
    EXPECT_EQ(open.Zones()[0]->IsClosed(), 0);
    EXPECT_EQ(open.Validate(), 2);
    EXPECT_EQ(open.LengthInside(HSegment(HPoint(0, 1), HPoint(30, 1))), 0.0L);

    // A leg without trees is a valid result, unlike an empty ground list, which Pair reports as
    // not ready.
    HTreeZoneList empty;
    EXPECT_EQ(empty.Validate(), 1);
    EXPECT_EQ(empty.LengthInside(HSegment(HPoint(0, 1), HPoint(30, 1))), 0.0L);
}

// The texts are compared in full, so their order counts: the note that a crossing was appended
// comes before the closing line of the same call.
TEST(ZoneLists, TraceLines) {
    std::ostringstream trace;
    AcousticTrace = &trace;
    HGroundZoneList ground;
    ground.AddGroundZone(Crossing("Field", 0.5f), 10.0f);
    HTreeZoneList trees;
    trees.AddTreeZone(TreeCrossing("Wood", 0.1f), 10.0f);
    trees.AddTreeZone(TreeCrossing("Wood", 0.2f), 10.0f);
    AcousticTrace = nullptr;
    EXPECT_EQ(trace.str(),
              "End AddGroundZone() Field\nEnd AddTreeZone()Wood\nWood Was appended to previous zone\n"
              "End AddTreeZone()Wood\n");
    std::ostringstream printed;
    AcousticTrace = &printed;
    ground.Print();
    AcousticTrace = nullptr;
    EXPECT_EQ(printed.str().rfind("Three Dimensional Zone \n  through (5,0)->(5,0)\n", 0), 0u);
    // Runs with no trace target set and has to cope with the null pointer.
    ground.Print();
}

// Both lists read the same file and each takes its own kind of zone. Ground zones are paired as
// part of reading, so their status is already 1.
TEST(ZoneFiles, GoodFile) {
    HGroundZoneList ground;
    ASSERT_EQ(ground.ReadFile(DataFile("zones.txt")), 1);
    EXPECT_EQ(ground.Status(), 1);
    EXPECT_EQ(ground.Zones().size(), 2u) << "three crossings pair into two zones";
    HTreeZoneList trees;
    ASSERT_EQ(trees.ReadFile(DataFile("zones.txt")), 1);
    EXPECT_EQ(trees.Zones().size(), 2u);
    EXPECT_EQ(trees.Status(), 2) << "zones from a file are open";
}

TEST(ZoneFiles, MalformedAndMissingFiles) {
    HGroundZoneList ground;
    ASSERT_EQ(ground.ReadFile(DataFile("zones_malformed.txt")), 1);
    // Only the lower-case line and the overlong line with three numbers in its first 255 characters count.
    EXPECT_EQ(ground.Zones().size(), 1u);
    EXPECT_EQ(ground.Status(), 1);
    HTreeZoneList trees;
    ASSERT_EQ(trees.ReadFile(DataFile("zones_malformed.txt")), 1);
    EXPECT_EQ(trees.Zones().size(), 1u) << "the last line has no line feed";
    // A crossing without an object still gives a zone, with an empty name and resistivity 0, so a
    // null object has to be tolerated.
    FakeLegCrossing noObject;
    HGroundZoneList anonymous;
    anonymous.AddGroundZone(noObject, 10.0f);
    EXPECT_EQ(anonymous.Zones()[0]->Name(), "");
    EXPECT_EQ(anonymous.Zones()[0]->FlowResistivity(), 0.0f);
    // The file is missing, so reading fails before the list is touched: the earlier zone and the
    // status of 2 both remain.
    HGroundZoneList missing;
    missing.AddGroundZone(Crossing("A", 0.5f), 10.0f);
    EXPECT_EQ(missing.ReadFile(DataFile("no_such_file.txt")), 0);
    EXPECT_EQ(missing.Zones().size(), 1u) << "the list is left unchanged";
    EXPECT_EQ(missing.Status(), 2);
    HTreeZoneList missingTrees;
    EXPECT_EQ(missingTrees.ReadFile(DataFile("no_such_file.txt")), 0);
}

// Every field of every zone, one line each, so that two lists can be compared in full.
template <class List> std::string Dump(const List& list) {
    // Relies only on members that ground and tree lists have in common, so one template serves
    // both.
    std::ostringstream os;
    os << "status " << list.Status() << '\n';
    for (const auto& zone : list.Zones())
        os << zone->zoneValue << " '" << zone->Name() << "' " << zone->FirstCrossing().p1
           << zone->FirstCrossing().p2 << ' ' << zone->SecondCrossing().p1 << zone->SecondCrossing().p2 << ' '
           << zone->IsClosed() << '\n';
    return os.str();
}

std::string ReadText(const std::string& fileName) {
    // A file that cannot be opened gives an empty text, so a missing fixture shows up as a failed
    // comparison and not as an exception.
    std::ifstream in(fileName);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// Crossings that tie in x and in x and y, and zone-file zones that tie with each other; the fixture holds
// what the one-at-a-time sorted insertion and pairing gave for them.
TEST(ZoneFiles, OrderWithTiesIsThatOfTheOneAtATimeInsertion) {
    // The crossings hold plain pointers to these objects. They are allocated one by one so that
    // growth of the vectors does not move them, and declared first so that they outlive the lists.
    std::vector<std::unique_ptr<FGroundZone>> groundObjects;
    std::vector<std::unique_ptr<FTreeZone>> treeObjects;
    HGroundZoneList ground;
    HTreeZoneList trees;
    for (int i = 0; i < 41; ++i) {
        groundObjects.push_back(std::make_unique<FGroundZone>());
        groundObjects.back()->SetName("");
        // A different value for each zone, so that zones with equal positions can still be told
        // apart.
        groundObjects.back()->flowResistivity = 100 + i;
        FakeLegCrossing c;
        c.object = groundObjects.back().get();
        // The expression yields the five fractions 0, 0.25, 0.5, 0.75 and 1 in mixed order. With
        // two ground heights there are ten positions for 41 crossings, so ties are certain.
        c.fromBase = float(i * 7 % 5) / 4.0f;
        c.zground = float(i * 3 % 2);
        ground.AddGroundZone(c, 100.0f);

        treeObjects.push_back(std::make_unique<FTreeZone>());
        // Thirteen names are used in turn, so two crossings added one after the other do not share
        // a name.
        treeObjects.back()->SetName(("T" + std::to_string(i % 13)).c_str());
        treeObjects.back()->averageHeight.value = float(i);
        FakeLegCrossing t;
        t.object = treeObjects.back().get();
        // Integer division by 2 leaves 0 to 3, so the 41 crossings share four positions and tie
        // often.
        t.fromBase = float(i * 5 % 7 / 2) / 3.0f;
        t.ztop = float(i % 2);
        trees.AddTreeZone(t, 100.0f);
    }
    std::string got = "inserted\n" + Dump(ground);
    ASSERT_EQ(ground.ReadFile(DataFile("zones.txt")), 1);
    got += "read and paired\n" + Dump(ground);
    // The second file's zones tie with the first's, which are closed by now.
    ASSERT_EQ(ground.ReadFile(DataFile("zones.txt")), 1);
    got += "read again\n" + Dump(ground);
    got += "trees inserted\n" + Dump(trees);
    ASSERT_EQ(trees.ReadFile(DataFile("zones.txt")), 1);
    got += "trees read\n" + Dump(trees);
    EXPECT_EQ(got, ReadText(DataFile("zone_order.txt")));
}

std::vector<float> FirstEnds(const HGroundZoneList& list) {
    std::vector<float> x;
    for (const auto& zone : list.Zones())
        x.push_back(zone->FirstCrossing().p1.x);
    return x;
}

TEST(HGroundZoneList, UnsortedListsKeepTheFrontToBackPlacing) {
    // A NaN end is below nothing and nothing is below it: every later zone stops at it.
    HGroundZoneList withNaN;
    // A new zone goes before the first one that is not below it. NaN stops at once in front of 50,
    // then 20 goes in front of NaN, and 80 passes 20 but stops at NaN. This gives 20, 80, NaN, 50.
    for (float f : {0.5f, std::nanf(""), 0.2f, 0.8f})
        withNaN.AddGroundZone(Crossing("", f), 100.0f);
    const std::vector<float> x = FirstEnds(withNaN);
    // Compared one by one, because NaN is not equal to itself and a comparison of whole vectors
    // would fail.
    ASSERT_EQ(x.size(), 4u);
    EXPECT_EQ(x[0], 20.0f);
    EXPECT_EQ(x[1], 80.0f);
    EXPECT_TRUE(std::isnan(x[2]));
    EXPECT_EQ(x[3], 50.0f);

    // Crossings before the leg's start: the zone that takes the start then lies beyond the next one.
    HGroundZoneList early;
    // The crossings lie at -5, -3 and 2 m. Pairing joins 2 with -3 and leaves -5, whose zone then
    // starts at -0.01, so the first ends are -0.01 and -3 and no longer ascend.
    for (float f : {-0.05f, -0.03f, 0.02f})
        early.AddGroundZone(Crossing("", f), 100.0f);
    EXPECT_EQ(early.Pair(), 1);
    // The new end at -1 stops at the first zone, since -0.01 is not below it, and goes to the
    // front. A binary search relies on a sorted list and could place it elsewhere.
    early.AddGroundZone(Crossing("", -0.01f), 100.0f);
    EXPECT_EQ(FirstEnds(early), (std::vector<float>{-1.0f, -0.01f, -3.0f}));
}
} // namespace
