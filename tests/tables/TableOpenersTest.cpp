// Every table command of the menus opens a further window of its table; the traffic commands take the
// table of the run's noise descriptor; a design passed to an opener is the one the table shows.

#include "ResultTablesFixture.h"

#include "TABLES/input/FAreaInputTables.h"
#include "TABLES/input/FBarrierInputTable.h"
#include "TABLES/input/FBarrierSegmentTables.h"
#include "TABLES/input/FReceiverTables.h"
#include "TABLES/input/FRoadwayInputTable.h"
#include "TABLES/input/FTrafficInputTables.h"

#include <functional>

namespace {

// Works on the run's list of views: a command is right when the number of views of its table class
// rises.
class TableOpeners : public ResultTableTest {
protected:
    template <class T> std::size_t Count() const {
        std::size_t n = 0;
        // The cast also counts views of classes derived from T.
        for (TView* v : doc->GetViews())
            n += dynamic_cast<T*>(v) != nullptr;
        return n;
    }
    struct Case {
        int command;
        std::function<std::size_t()> count;
    };
    template <class T> Case Of(int command) {
        // Captures the fixture, so a Case is good for the running test alone.
        return {command, [this] { return Count<T>(); }};
    }
    void SetDescriptor(int16 descriptor) {
        FPreferences* p = doc->GetPreferences();
        p->trafficEntryType = descriptor;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }
};

TEST_F(TableOpeners, EveryTableCommandOpensAFurtherWindowOfItsTable) {
    SetResultsState(2);
    const Case cases[] = {Of<FReceiverInputTable>(154),         Of<FReceiverAdjustmentTable>(155),
                          Of<FRoadwayInputTable>(76),           Of<FBarrierInputTable>(156),
                          Of<FStructureBarrierTable>(270),      Of<FReflectorBarrierTable>(271),
                          Of<FElevationLineInputTable>(158),    Of<FBuildingLineInputTable>(157),
                          Of<FGroundZoneInputTable>(159),       Of<FTreeZoneInputTable>(160),
                          Of<FContourZoneInputTable>(285),      Of<FSoundResultsByReceiverTable>(131),
                          Of<FSoundResultsByVehicleTable>(275), Of<FSoundResultsByBarrierTable>(274),
                          Of<FBarrierDetailsTable>(134),        Of<FBarrierSegmentDetailsTable>(128)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The windows of earlier commands are still open, so zero here also shows that none of
        // them opened this table.
        ASSERT_EQ(c.count(), 0u);
        Choose(c.command);
        // The second choice has to add a window rather than bring the first one back.
        Choose(c.command);
        EXPECT_EQ(c.count(), 2u);
    }
}

TEST_F(TableOpeners, TheTrafficCommandsOpenTheTableOfTheNoiseDescriptor) {
    const Case standard[] = {
        Of<FPredefinedLEQTrafficInputTable>(276), Of<FPredefinedLEQPTrafficInputTable>(276),
        Of<FPredefinedLDNTrafficInputTable>(276), Of<FPredefinedCNELTrafficInputTable>(276)};
    const Case user[] = {
        Of<FUserDefinedLEQTrafficInputTable>(277), Of<FUserDefinedLEQPTrafficInputTable>(277),
        Of<FUserDefinedLDNTrafficInputTable>(277), Of<FUserDefinedCNELTrafficInputTable>(277)};
    // The descriptor indexes both lists, in the order LEQ, LEQP, LDN, CNEL; 3 has to open the two
    // CNEL tables. The deletion at the end of a round walks a copy of the view list, since
    // deleting views may change the list itself.
    for (int16 descriptor = 0; descriptor < 4; ++descriptor) {
        SCOPED_TRACE(descriptor);
        ASSERT_NO_FATAL_FAILURE(SetDescriptor(descriptor));
        for (const Case& c : {standard[descriptor], user[descriptor]}) {
            const std::size_t before = doc->GetViews().size();
            Choose(c.command);
            EXPECT_EQ(c.count(), 1u);
            // The count above can't see a table of another descriptor opened besides; the growth
            // of the whole list by one can.
            EXPECT_EQ(doc->GetViews().size(), before + 1) << "only the descriptor's table";
        }
        // A change of descriptor closes the tables of the old one.
        for (TView* v : std::vector<TView*>(doc->GetViews()))
            if (dynamic_cast<FTableView*>(v))
                delete v;
    }
}

TEST_F(TableOpeners, SoundLevelsOfADesignNameTheDesignAndTheSlotIsEmptyAfterwards) {
    FReceiver* r = AddReceiverAt("A", 0, 100);
    MakeDesign("Plan A", {}, {r});
    r->Release();
    SetResultsState(2);
    ASSERT_TRUE(OpenSoundResultsByReceiverTable(*doc, design));
    // The slot belongs to the class, so a design left in it would still be there for the next
    // table opened.
    EXPECT_EQ(FSoundResultsByReceiverTable::DesignToShow, nullptr);
    FSoundResultsByReceiverTable* t = nullptr;
    for (TView* v : doc->GetViews())
        if (auto* table = dynamic_cast<FSoundResultsByReceiverTable*>(v))
            t = table;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(*t, 1, 8).rfind(" BARRIER DESIGN:", 0), 0u) << Cell(*t, 1, 8);
    // A blank, the six characters of the name and a blank make 8; what follows is not compared.
    EXPECT_EQ(Cell(*t, 3, 8).substr(0, 8), " Plan A ");
}

} // namespace
