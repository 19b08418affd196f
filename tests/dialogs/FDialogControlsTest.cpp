// The hosted controls found by their ids, and the depth a dialog's edit transaction reports.

#include "UI/dialogs/FDialogControls.h"
#include "UI/dialogs/FDialogDatabase.h"

#include "RunFixture.h"
#include "gui/GuiTestApp.h"
#include "platform/gui/TDialog.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <gtest/gtest.h>

namespace {

// Adds a sheet, a tab strip and a gauge to a dialog and finds each again by its id and type, then
// opens and ends nested transactions on the run's database. The control test needs no run. The
// transaction test starts from the long transaction its fixture already holds open, so its depths
// count from 1.
TEST(DialogControlsTest, SheetTabStripAndGaugeAreTheDialogsControlsByTheirIds) {
    GuiTestApp();
    TDialog dialog;
    TSpreadSheet* sheet = AddSpreadSheet(dialog, 141);
    TTabStrip* tabs = AddTabStrip(dialog, 150, 3);
    TGauge* gauge = AddGauge(dialog, 221);
    EXPECT_EQ(dialog.ControlAs<TSpreadSheet>(141), sheet);
    EXPECT_EQ(dialog.ControlAs<TTabStrip>(150), tabs);
    EXPECT_EQ(dialog.ControlAs<TGauge>(221), gauge);
    EXPECT_EQ(tabs->GetTabCount(), 3);
    EXPECT_EQ(tabs->GetCurrentTab(), 0);
    sheet->SetMaxCols(4);
    sheet->SetMaxRows(2);
    // The block is columns 1 to 4 of row 1: tabs part the cells and the carriage return ends the
    // row, so "2.5" lands in column 2.
    sheet->SetBlockText(1, 1, 4, 1, "1\t2.5\t3.5\t0\r");
    EXPECT_EQ(sheet->GetCellText(2, 1), "2.5") << "rows and columns count from 1";
    gauge->SetMax(10);
    gauge->SetMin(0);
    gauge->SetValue(4);
    EXPECT_EQ(gauge->value(), 4);
}

using DialogDatabaseTest = RunFixture;

// Abort and commit both take off just the nested level: after the abort a new begin gives 2 again,
// not 3.
TEST_F(DialogDatabaseTest, AnEditWorksOneLevelBelowTheRunsLongTransaction) {
    EXPECT_EQ(TransactionDepth(db), 1);
    EXPECT_EQ(BeginNestedTransaction(db), 2);
    EXPECT_EQ(TransactionDepth(db), 2);
    EXPECT_EQ(AbortNestedTransaction(db), PtOK);
    EXPECT_EQ(BeginNestedTransaction(db), 2);
    EXPECT_EQ(CommitNestedTransaction(db), PtOK);
    EXPECT_EQ(TransactionDepth(db), 1);
    EXPECT_EQ(BeginNestedTransaction(nullptr), PtNotOpen);
    EXPECT_EQ(TransactionDepth(nullptr), 0);
}

} // namespace
