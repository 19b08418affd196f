/*
 * Checks the records of an energy list: entries that hold a segment and an energy, segments that
 * hold a traffic override, and the purge that deletes all three kinds. AddEntry builds such a
 * chain in the database and leaves the list as its holder, and RunTimeCount tells how many records
 * remain. The last test covers the replaceable rule that supplies a road segment's energy, which
 * is shared by the whole program and must be put back after use.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/FFreeEnergy.h"
#include "platform/objdb/PtSet.h"

class EnergyListRecordsTest : public GeomFixture {
protected:
    void SetUp() override {
        // The base opens the database and registers the common classes; FFreeEnergy is added here,
        // before a test stores an entry.
        GeomFixture::SetUp();
        ASSERT_EQ(PtRegisterClass(&FFreeEnergy::classInfo), PtOK);
    }

    // A stored road segment over points i and i + 1 with a stored override, and its stored entry appended.
    FRoadSegment* AddEntry(FFreeEnergyIndirectLSet& list, FRoadway* road, int i, float energy) {
        // Stored from the inside out, override, segment, entry, so each record is already stored
        // when another one that points to it is. Every local hold is given up at the end. The
        // returned segment is thus borrowed: it stays valid while its entry holds it, and a test
        // that needs it after a purge must retain it.
        auto* segment = new FRoadSegment(road, PointOf(road, i), PointOf(road, i + 1));
        auto* override = new FRunTime;
        EXPECT_EQ(Store(override), PtOK);
        segment->trafficOverride.Set(override);
        override->Release();
        EXPECT_EQ(Store(segment), PtOK);
        auto* entry = new FFreeEnergy(segment, energy);
        EXPECT_EQ(Store(entry), PtOK);
        EXPECT_EQ(list.Append(entry), PtOK);
        entry->Release();
        segment->Release();
        return segment;
    }
    int16 Store(PtObject* record) {
        // A non-zero code means that the assignment failed; it is returned and nothing is stored.
        if (int16 code = record->AssignToDatabase(&db))
            return code;
        return record->Store();
    }
    int32 RunTimeCount() {
        // Records of derived classes count too, so entries and segments are included along with
        // plain overrides.
        PtAllSet<FRunTime> all(&db);
        return all.Count();
    }
};

TEST_F(EnergyListRecordsTest, EntryHoldsItsSegmentAndCopiesWithIt) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    auto* segment = new FRoadSegment(road, PointOf(road, 0), PointOf(road, 1));
    {
        FFreeEnergy empty;
        EXPECT_EQ(empty.segment.Get(), nullptr);
        EXPECT_EQ(empty.energy, 0.0f);
        FFreeEnergy entry(segment);
        EXPECT_EQ(entry.energy, 0.0f);
        // One hold from creation and one from entry; copy adds the third below. Both go when the
        // block ends, which leaves the first.
        EXPECT_EQ(segment->HoldCount(), 2);
        FFreeEnergy copy(FFreeEnergy(segment, 2.5f));
        EXPECT_EQ(copy.energy, 2.5f);
        EXPECT_EQ(copy.segment.Get(), segment);
        EXPECT_EQ(segment->HoldCount(), 3);
    }
    EXPECT_EQ(segment->HoldCount(), 1);
    segment->Release();
}

TEST_F(EnergyListRecordsTest, StoredEntryCopiesThroughItsRecord) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    FSegment* segment = SourceSegment(road, 0);
    auto* entry = new FFreeEnergy(segment, 4.5e-6f);
    ASSERT_EQ(Store(entry), PtOK);
    PtObject* copy = PtDeepCopy(*entry);
    auto* c = dynamic_cast<FFreeEnergy*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->segment.Get(), segment);
    EXPECT_EQ(c->energy, 4.5e-6f);
    copy->Release();
    entry->Release();
}

TEST_F(EnergyListRecordsTest, PurgeDeletesEntriesSegmentsAndOverrides) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}, {200, 0}});
    FFreeEnergyIndirectLSet list(&db);
    FRoadSegment* first = AddEntry(list, road, 0, 3.0f);
    // Keeps the object in memory after the purge has dropped the list's holds, so that its state
    // can still be checked.
    first->Retain();
    AddEntry(list, road, 1, 1.0f);
    ASSERT_EQ(RunTimeCount(), 6); // two entries, two segments, two overrides
    // PtEndOfSet is the normal result: the walk got through the whole list.
    EXPECT_EQ(PurgeEnergyList(&list), PtEndOfSet);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(RunTimeCount(), 0);
    EXPECT_TRUE(first->IsDeleted());
    EXPECT_EQ(first->trafficOverride.Get(), nullptr); // let go, not only deleted
    first->Release();
}

TEST_F(EnergyListRecordsTest, EmptyOrMissingListEndsTheWalk) {
    FFreeEnergyIndirectLSet list(&db);
    EXPECT_EQ(PurgeEnergyList(&list), PtEndOfSet);
    EXPECT_EQ(PurgeEnergyList(nullptr), PtEndOfSet);
}

// The calculation deletes all run-time records between receivers; entries and segments already gone, or a
// segment shared by two entries, are no failure.
TEST_F(EnergyListRecordsTest, RecordsDeletedBeforeThePurgeAreSkipped) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
    FFreeEnergyIndirectLSet list(&db);
    AddEntry(list, road, 0, 1.0f);
    FRoadSegment* second = AddEntry(list, road, 1, 1.0f);
    AddEntry(list, road, 2, 1.0f);
    // Entries 1 and 3 now share one segment, so whichever is purged later finds it already
    // deleted.
    auto* shared = new FFreeEnergy(second, 0.5f);
    ASSERT_EQ(Store(shared), PtOK);
    ASSERT_EQ(list.Append(shared), PtOK);
    shared->Release();
    // Delete removes the record, but the object can still be reached while it is held, which lets
    // the next lines go on through it. Entry 0 loses its whole chain, entry 2 only its segment.
    ASSERT_EQ(list.At(0)->Delete(), PtOK);
    ASSERT_EQ(list.At(0)->segment->Delete(), PtOK);
    ASSERT_EQ(static_cast<FRoadSegment*>(list.At(0)->segment.Get())->trafficOverride->Delete(), PtOK);
    ASSERT_EQ(list.At(2)->segment->Delete(), PtOK);
    EXPECT_EQ(PurgeEnergyList(&list), PtEndOfSet);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(RunTimeCount(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(EnergyListRecordsTest, RoadSegmentEnergyComesFromTheInstalledRules) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    FReceiver* receiver = Receiver({50, 50});
    FPoint at = MakePoint(50, 50);
    FRoadSegment road0(road, PointOf(road, 0), PointOf(road, 1));
    FSegment plain(road, PointOf(road, 0), PointOf(road, 1));
    // Calling through the base type shows that the road segment's own FreeEnergy is chosen at run
    // time.
    FSegment& asSegment = road0;
    EXPECT_EQ(asSegment.FreeEnergy(receiver, &at, 2), 0.0); // nothing installed

    int calls = 0;
    FRoadSegmentEnergy previous =
        SetRoadSegmentEnergy([&](FRoadSegment* s, FReceiver* r, FPoint* p, int16 descriptor) {
            ++calls;
            EXPECT_EQ(s, &road0);
            EXPECT_EQ(r, receiver);
            EXPECT_EQ(p, &at);
            EXPECT_EQ(descriptor, 2);
            return 1.25e-3;
        });
    EXPECT_EQ(asSegment.FreeEnergy(receiver, &at, 2), 1.25e-3);
    EXPECT_EQ(plain.FreeEnergy(receiver, &at, 2), 0.0); // only road segments carry traffic
    EXPECT_EQ(calls, 1);
    // The installed rule refers to locals of this test, so it must be taken out before they go out
    // of scope.
    SetRoadSegmentEnergy(std::move(previous));
    EXPECT_EQ(asSegment.FreeEnergy(receiver, &at, 2), 0.0);
}
