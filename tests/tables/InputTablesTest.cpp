// The receiver, roadway, barrier, terrain-line, building-row and zone tables on small runs, opened from the
// Tables menu: their cells, their export in both unit systems and how they follow the run's changes.
#include "InputTableFixture.h"

#include "TABLES/input/FAreaInputTables.h"
#include "TABLES/input/FBarrierInputTable.h"
#include "TABLES/input/FBarrierSegmentTables.h"
#include "TABLES/input/FReceiverTables.h"
#include "TABLES/input/FRoadwayInputTable.h"

namespace {

using Rows = std::vector<std::string>;

} // namespace

class ReceiverTablesTest : public InputTableTest {
protected:
    FReceiver* NewReceiver(const char* name, const char* notes = "") {
        FReceiver* r = Prefs()->NewReceiver();
        r->SetName(name);
        r->notes = notes;
        return r;
    }
};

TEST_F(ReceiverTablesTest, ReceiversShowTheirColumnsNotesBelowAndExportInBothUnits) {
    FReceiver* r1 = NewReceiver("R1", "by the school");
    r1->dwellingUnits = 2;
    r1->existingLevel = 55.4f;
    Store(r1, {{"", 1, 100, 200, 10}});
    FReceiver* r2 = Store(NewReceiver("R2"), {{"", 2, -50.5f, 20.25f, 3.5f}});
    // A receiver without a point has only its note.
    FReceiver* r3 = Store(NewReceiver("R3", "planned"), {});
    auto* t = OpenByCommand<FReceiverInputTable>(154);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<QWidget*>(t->GetWindow())->windowTitle().toStdString(),
              "Receiver Input Table : site:2");
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 17), " INPUT: RECEIVERS");
    EXPECT_EQ(Kinds(*t), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(DataRows(*t),
              (Rows{" R1\t1 \t2 \t100.0 \t200.0 \t10.00 \t4.92 \t55 \t66 \t10 \t8 \r",
                    " R2\t2 \t1 \t-50.5 \t20.2 \t3.50 \t4.92 \t0 \t66 \t10 \t8 \r",
                    "R1  by the school\t\t\t\t\t\t\t\t\t\t\r", "R3  planned\t\t\t\t\t\t\t\t\t\t\r"}));
    EXPECT_EQ(Export(), "\"R1\",1,2,100.0,200.0,10.00,4.92,55,66,10,8\r\n"
                        "\"R2\",2,1,-50.5,20.2,3.50,4.92,0,66,10,8\r\n");
    SetUnits(1, true);
    EXPECT_EQ(Cell(*t, 4, 14), " m");
    EXPECT_EQ(Export(), "\"R1\",1,2,30.5,61.0,3.05,1.50,55,66,10,8\r\n"
                        "\"R2\",2,1,-15.4,6.2,1.07,1.50,0,66,10,8\r\n");
    for (FReceiver* r : {r1, r2, r3})
        r->Release();
}
