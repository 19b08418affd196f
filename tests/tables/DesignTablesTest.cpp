// The result and barrier-description tables of a calculated barrier design: the design in the heading,
// rows that after any sequence of perturbations equal those of a fresh load, and the design events.
#include "ResultTablesFixture.h"

#include "CALCSND/CALCSND.h"

#include <random>

namespace {

struct Sequence {
    unsigned seed;
    int steps;
};

} // namespace

class DesignTableTest : public ResultTableTest {
protected:
    // Two perturbable walls between a roadway and two receivers, all in the design "Plan A", calculated.
    // (Walls only: the calculation keeps memory of a berm's outline it never gives back.)
    void MakeCalculatedDesign() {
        AddRoad();
        walls = {AddBarrier("Near", 0, {{-800, 25, 10}, {0, 25, 10}, {800, 25, 10}}, 2.0f, 1, 1),
                 AddBarrier("Far", 0, {{-600, 45, 8}, {600, 45, 8}}, 2.0f, 1, 1)};
        for (FBarrier* w : walls) {
            w->wallCost.value = 20.0f;
            w->bermCost.value = 15.0f;
            w->topWidth.value = 3.0f;
            ASSERT_EQ(w->Store(3), PtOK);
        }
        receivers = {AddReceiverAt("R1", 0, 100), AddReceiverAt("R2", 300, 150)};
        ASSERT_NO_FATAL_FAILURE(MakeDesign("Plan A", walls, receivers));
        ASSERT_NO_FATAL_FAILURE(Calculate());
    }
    void TearDown() override {
        for (FBarrier* w : walls)
            w->Release();
        for (FReceiver* r : receivers)
            r->Release();
        ResultTableTest::TearDown();
    }

    // The five tables of the design.
    std::vector<FTableView*> OpenAll(FBarrierDesign* shown) {
        return {OpenFor<FSoundResultsByReceiverTable>(shown), OpenFor<FSoundResultsByBarrierTable>(shown),
                OpenFor<FSoundResultsByVehicleTable>(shown), OpenFor<FBarrierDetailsTable>(shown),
                OpenFor<FBarrierSegmentDetailsTable>(shown)};
    }
    void Close(FTableView* t) {
        auto* child = qobject_cast<QMdiSubWindow*>(static_cast<QWidget*>(t->GetWindow())->parentWidget());
        ASSERT_NE(child, nullptr);
        child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::vector<FBarrier*> walls;
    std::vector<FReceiver*> receivers;
};

TEST_F(DesignTableTest, RowsAfterAnySequenceOfPerturbationsAreThoseOfAFreshLoad) {
    ASSERT_NO_FATAL_FAILURE(MakeCalculatedDesign());
    // Paths through both walls give results of two segments at once.
    int pairs = 0;
    FReceiverResults* results = nullptr;
    ASSERT_EQ(receivers[0]->results.LoadTarget(results), PtOK);
    FPerturbVectorResult* result = nullptr;
    for (int16 c = results->perturbResults.Get(result, 0, PtFromStart); c == PtOK;
         c = results->perturbResults.Get(result, 1, PtFromCurrent)) {
        pairs += result->GetSecondBarrierPoint() ? 1 : 0;
        results->perturbResults.PutBack(result);
    }
    receivers[0]->results.UnloadTarget();
    EXPECT_GT(pairs, 0);
    std::vector<FTableView*> tables = OpenAll(design);
    for (FTableView* t : tables)
        ASSERT_NE(t, nullptr);
    // The heading names the design; the vehicle diagnosis shows the heights as entered whatever it is.
    EXPECT_EQ(Cell(*tables[0], 3, 8).substr(0, 8), " Plan A ");
    EXPECT_EQ(Cell(*tables[1], 2, 8).substr(0, 8), " Plan A ");
    EXPECT_EQ(Cell(*tables[2], 2, 8).substr(0, 22), " Plan A INPUT HEIGHTS ");
    EXPECT_EQ(Cell(*tables[3], 2, 8).substr(0, 8), " Plan A ");
    std::vector<std::vector<std::vector<std::string>>> initial;
    for (FTableView* t : tables)
        initial.push_back(DataRows(*t));
    ASSERT_EQ(Cell(*tables[4], 1, 16), " Near");

    std::vector<std::pair<FBarrierWrapper*, FPerturb*>> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    const Sequence sequences[] = {{1, 1}, {7, 4}, {23, 9}, {41, 16}};
    bool changed = false;
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.seed);
        std::mt19937 random(sequence.seed);
        for (int step = 0; step < sequence.steps; ++step) {
            auto [wrapper, entry] = entries[random() % entries.size()];
            // Choices 0 (removed) to 3 (one step up).
            ASSERT_NO_FATAL_FAILURE(Perturb(wrapper, entry, int16(random() % 4)));
        }
        std::vector<FTableView*> fresh = OpenAll(design);
        for (std::size_t k = 0; k < tables.size(); ++k) {
            SCOPED_TRACE(tables[k]->GetTableName());
            ASSERT_NE(fresh[k], nullptr);
            EXPECT_EQ(DataRows(*tables[k]), DataRows(*fresh[k]));
            EXPECT_EQ(SheetRows(*tables[k]), SheetRows(*fresh[k]));
            changed = changed || DataRows(*tables[k]) != initial[k];
            Close(fresh[k]);
        }
    }
    EXPECT_TRUE(changed);
    // The vehicle diagnosis never moves with the design.
    EXPECT_EQ(DataRows(*tables[2]), initial[2]);

    // Back to the heights as entered: every table is as it was opened.
    for (auto [wrapper, entry] : entries)
        ASSERT_NO_FATAL_FAILURE(Perturb(wrapper, entry, 2));
    for (std::size_t k = 0; k < tables.size(); ++k)
        EXPECT_EQ(DataRows(*tables[k]), initial[k]) << tables[k]->GetTableName();
    Release(entries);
}

TEST_F(DesignTableTest, APerturbationOfAnotherDesignOrOfATableWithoutDesignChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(MakeCalculatedDesign());
    std::vector<FTableView*> plain = OpenAll(nullptr);
    std::vector<std::vector<std::vector<std::string>>> before;
    for (FTableView* t : plain)
        before.push_back(DataRows(*t));
    std::vector<std::pair<FBarrierWrapper*, FPerturb*>> entries = Entries();
    ASSERT_NO_FATAL_FAILURE(Perturb(entries[0].first, entries[0].second, 3));
    for (std::size_t k = 0; k < plain.size(); ++k)
        EXPECT_EQ(DataRows(*plain[k]), before[k]) << plain[k]->GetTableName();
    Release(entries);
}

TEST_F(DesignTableTest, AnUpdateNowPerturbationRepaintsTheDescriptionsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(MakeCalculatedDesign());
    auto* details = OpenFor<FBarrierDetailsTable>(design);
    auto* segments = OpenFor<FBarrierSegmentDetailsTable>(design);
    ASSERT_NE(details, nullptr);
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(SheetRow(*details, 16)[4], "10.00 ");
    std::vector<std::pair<FBarrierWrapper*, FPerturb*>> entries = Entries();
    auto [wrapper, entry] = entries[1];
    const int16 previous = entry->choice;
    entry->choice = 3;
    ASSERT_EQ(entry->Store(3), PtOK);
    PlanView()->NotifyPerturbation(design, wrapper, entry, previous, 1, false);
    // One step up on the second segment: 12 ft at both of its ends; the first segment keeps its row.
    EXPECT_EQ(SheetRow(*details, 16)[4], "12.00 ");
    EXPECT_EQ(SheetRow(*segments, 17)[5], "12.00 ");
    EXPECT_EQ(SheetRow(*segments, 17)[7], "12.00 ");
    EXPECT_EQ(SheetRow(*segments, 16)[5], "10.00 ");
    // The segment removed: no first height, the second end as far below its own as the first was.
    ASSERT_NO_FATAL_FAILURE(Perturb(wrapper, entry, 0));
    const std::vector<std::string> removed = SheetRow(*segments, 17);
    EXPECT_EQ(std::vector<std::string>(removed.begin() + 5, removed.end()),
              (std::vector<std::string>{"0.00 ", "0.00 ", "0.00 ", "0 ", "0 ", " ", " ", "", "0 "}));
    Release(entries);
}

TEST_F(DesignTableTest, TheDesignRememberedAsACopyMovesTheTablesAndItsDeletionClosesThem) {
    ASSERT_NO_FATAL_FAILURE(MakeCalculatedDesign());
    std::vector<FTableView*> tables = OpenAll(design);
    FTableView* plain = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(plain, nullptr);
    auto* copy = new FBarrierDesign(*design);
    copy->name = "Plan B";
    ASSERT_EQ(copy->AssignToDatabase(db), PtOK);
    ASSERT_EQ(copy->Store(3), PtOK);
    FDesignPairRecord pair{design, copy};
    doc->NotifyViews(vnBarrierDesignReplaced, reinterpret_cast<std::intptr_t>(&pair));
    for (FTableView* t : tables) {
        SCOPED_TRACE(t->GetTableName());
        auto* shown = dynamic_cast<FDesignTable*>(t);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->ShownDesign(), copy);
        EXPECT_EQ(shown->GetDesignName(), "Plan B");
        EXPECT_GT(t->Rows().Count(), t->HeadingRowCount());
    }
    EXPECT_EQ(Cell(*tables[0], 3, 8).substr(0, 8), " Plan B ");
    EXPECT_EQ(Cell(*tables[0], 1, 20), " R1");

    // Deleting the old design concerns none of them; deleting the copy closes every table of it.
    const std::size_t views = doc->GetViews().size();
    PtObject* gone = design;
    FDesignRecord old{&gone};
    doc->NotifyViews(vnBarrierDesignDeleted, reinterpret_cast<std::intptr_t>(&old));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc->GetViews().size(), views);
    gone = copy;
    FDesignRecord deleted{&gone};
    doc->NotifyViews(vnBarrierDesignDeleted, reinterpret_cast<std::intptr_t>(&deleted));
    // Until its window has gone, a closing table shows nothing, whatever it is told.
    doc->NotifyViews(vnSoundLevelsCalculated, 0);
    for (FTableView* t : tables)
        EXPECT_EQ(t->Rows().Count(), 0) << t->GetTableName();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc->GetViews().size(), views - tables.size());
    // The table of the run's own results stays.
    EXPECT_NE(std::find(doc->GetViews().begin(), doc->GetViews().end(), static_cast<TView*>(plain)),
              doc->GetViews().end());
    copy->Release();
}

TEST_F(DesignTableTest, ADesignsTablesTakeNoNewBarrierButLoseADeletedOne) {
    ASSERT_NO_FATAL_FAILURE(MakeCalculatedDesign());
    auto* details = OpenFor<FBarrierDetailsTable>(design);
    auto* segments = OpenFor<FBarrierSegmentDetailsTable>(design);
    ASSERT_NE(details, nullptr);
    ASSERT_NE(segments, nullptr);
    const auto detailRows = DataRows(*details);
    const auto segmentRows = DataRows(*segments);
    ASSERT_EQ(detailRows.size(), 3u);
    ASSERT_EQ(segmentRows.size(), 5u);
    FBarrier* extra = AddBarrier("Extra", 0, {{0, 300, 10}, {100, 300, 10}});
    Notify(vnObjectAdded, extra);
    EXPECT_EQ(DataRows(*details), detailRows);
    EXPECT_EQ(DataRows(*segments), segmentRows);
    Notify(vnObjectDeleted, walls[1]);
    EXPECT_EQ(DataRows(*details),
              (std::vector<std::vector<std::string>>{detailRows[0], RowCells(*details, 16)}));
    EXPECT_EQ(RowCells(*details, 16)[10], detailRows[0][10]);
    EXPECT_EQ(DataRows(*segments),
              (std::vector<std::vector<std::string>>(segmentRows.begin(), segmentRows.begin() + 3)));
    extra->Release();
}
