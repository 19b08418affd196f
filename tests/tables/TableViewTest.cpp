// The table framework driven as the program drives it: opened through its template, commands through the
// menus' router, notifications as the views send them.
#include "PdfText.h"
#include "PrintDialogAnswer.h"
#include "TableFixture.h"

#include "platform/gui/QtServices.h"

#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Sheet rows of the test table: 1 the blank top line, 2 to 7 the templates, 8 a line, 9 and 10 the column
// titles, 11 the units, 12 a line, then the data.
constexpr int kFirstDataRow = 13;

// The test guards the subtraction, which would wrap around for a text longer than the width; such
// a text comes back unchanged.
std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Binary, so that CR LF arrives as written. A file that can't be opened reads as empty text, so
// existence needs its own check.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A reader of comma-separated files as spreadsheet programs read them: quoted fields may hold commas,
// doubled quotes and line ends.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    // The flag quoted is the one state of the walk: while it is set, commas and line ends are
    // text.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote is tested before the single one, or the first of the pair would
            // close the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Only CR LF ends a row; a line without it is not returned, so a cut last line shows
            // as a missing row.
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

// File > Print, answering the print dialog with its proposal; false when no print dialog came up.
bool PrintThroughDialog(const std::function<void(int)>& choose) {
    // Choose is a protected member of the fixture, so the caller hands it in.
    return PrintAcceptingTheDialog([&] { choose(CM_TABLE_PRINT); });
}

} // namespace

TEST_F(TableTest, HeadingShowsPlaceholdersForAnEmptyIdentificationAndSpansTokenCells) {
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    // The blank top line and the 11 rows of the design; the empty-table line makes 13 sheet rows.
    EXPECT_EQ(t->HeadingRowCount(), 12);
    EXPECT_EQ(t->Sheet().GetMaxRows(), 13);
    // A token cell followed by two empty cells and a filled one spans two columns: 3.0 x (10 + 8).
    EXPECT_EQ(Cell(*t, 1, 2), Padded(" <Organization?>", 54));
    // Day of month, full month name, year.
    EXPECT_EQ(Cell(*t, 4, 2),
              " " + QLocale(QLocale::English).toString(QDate::currentDate(), "d MMMM yyyy").toStdString());
    EXPECT_EQ(Cell(*t, 1, 3), Padded(" <Analysis By?>", 54));
    EXPECT_EQ(Cell(*t, 4, 3), " QAR 1.0b");
    // Only empty cells follow: the span reaches the last column.
    EXPECT_EQ(Cell(*t, 1, 5), Padded(" RECEIVERS: Test Table", 78));
    EXPECT_EQ(Cell(*t, 1, 6), " PROJECT/CONTRACT:");
    // 48 is 3 x (8 + 8), the widths of columns 2 and 3, as 78 in row 5 is 3 x (10 + 8 + 8); the
    // last column's 12 is not in the sum.
    EXPECT_EQ(Cell(*t, 2, 6), Padded(" <Project Name?>", 48));
    EXPECT_EQ(Cell(*t, 1, 7), " RUN:");
    EXPECT_EQ(Cell(*t, 2, 7), Padded(" <Run Title?>", 48));
    EXPECT_EQ(Cell(*t, 2, 9), " Name");
    EXPECT_EQ(Cell(*t, 1, 10), Padded(" LAeq1h", 78));
    EXPECT_EQ(Cell(*t, 4, 11), " ft");
    // Borders inside a span go; the span gets a left line and the cell after it a line on each side.
    std::vector<int> borders;
    for (int c = 1; c <= 4; ++c)
        borders.push_back(t->Sheet().GetBorder(c, 2));
    EXPECT_EQ(borders, (std::vector<int>{5, 4, 6, 5}));
    borders.clear();
    for (int c = 1; c <= 4; ++c)
        borders.push_back(t->Sheet().GetBorder(c, 5));
    EXPECT_EQ(borders, (std::vector<int>{5, 4, 4, 4}));
    // The descriptor's column title keeps no span lines; the design's lines of the other titles stay.
    EXPECT_EQ(t->Sheet().GetBorder(1, 10), 0);
    // Row 9 is entry 7 of the design's borders, whose first column is 1 | 4.
    EXPECT_EQ(t->Sheet().GetBorder(1, 9), 1 | 4);
    // The top line shows only the lines between columns.
    EXPECT_EQ(t->Sheet().GetBorder(1, 1), 2);
    EXPECT_EQ(t->Sheet().GetBorder(4, 1), 0);
    EXPECT_EQ(t->isWindowModified(), false);
    EXPECT_EQ(static_cast<QWidget*>(t->GetWindow())->windowTitle().toStdString(),
              "Receiver Test Table : site:2");
}

TEST_F(TableTest, ExtraHeadingRowsShowTheDesignTheAtmosphericsAndAVehicle) {
    auto* t = Open<FExtraHeadingTable>(kExtraTableName);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->HeadingRowCount(), 14);
    EXPECT_EQ(Cell(*t, 1, 8), " BARRIER DESIGN:");
    EXPECT_EQ(Cell(*t, 2, 8), Padded(" North wall INPUT HEIGHTS", 48));
    EXPECT_EQ(Cell(*t, 1, 9), " ATMOSPHERICS:");
    // "%x" ends the span without showing anything but a blank.
    EXPECT_EQ(Cell(*t, 2, 9), "  68 deg F, 50% RH ");
    EXPECT_EQ(Cell(*t, 3, 9), " ");
    EXPECT_EQ(Cell(*t, 4, 9), " HTrucks");
    EXPECT_EQ(Cell(*t, 1, 10), "");
    // 68 deg F is (68 - 32) x 5 / 9 = 20 deg C. The units row has moved from sheet row 11 to 13 by
    // the two extra rows.
    SetUnits(1, true);
    EXPECT_EQ(Cell(*t, 2, 9), "  20 deg C, 50% RH ");
    EXPECT_EQ(Cell(*t, 4, 13), " m");
}

TEST_F(TableTest, EnteredIdentificationAndDescriptorShowAfterPreferencesChange) {
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    FPreferences* p = doc->GetPreferences();
    p->organization = "Kolm Acoustics";
    p->analysisBy = "R. Analyst";
    p->projectContract = "Route 9";
    p->runTitle = "Existing";
    // Descriptor 3 is Lden in the metric names, shown by %c in row 10.
    p->trafficEntryType = 3;
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    // The preferences are stored first; the notification carries no object, so the heading has to
    // fetch the new texts from the run.
    doc->NotifyViews(vnPreferencesChanged, 0);
    EXPECT_EQ(Cell(*t, 1, 2), Padded(" Kolm Acoustics", 54));
    EXPECT_EQ(Cell(*t, 1, 3), Padded(" R. Analyst", 54));
    EXPECT_EQ(Cell(*t, 2, 6), Padded(" Route 9", 48));
    EXPECT_EQ(Cell(*t, 2, 7), Padded(" Existing", 48));
    EXPECT_EQ(Cell(*t, 1, 10), Padded(" Lden", 78));
}

TEST_F(TableTest, EmptyTableLineComesAndGoesWithTheObjects) {
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(*t, 1, kFirstDataRow), "  <<  This table is empty  >>  ");
    // 12 heading rows and the line for the empty table, which is a row of its own kind in Rows().
    ASSERT_EQ(t->Rows().Count(), kFirstDataRow);
    EXPECT_EQ(t->Rows()[kFirstDataRow - 1]->GetRowKind(), kRowEmptyLine);

    FReceiver* r = AddReceiver("R1", 1, 2);
    Notify(vnObjectAdded, r);
    // The count stays at 13 because the receiver's row replaces the empty-table line.
    ASSERT_EQ(t->Rows().Count(), kFirstDataRow);
    EXPECT_EQ(t->Rows()[kFirstDataRow - 1]->GetRowKind(), kRowData);
    // Flow controls 1 and 2 show as Stop and Signal; column -1 means the last one, and the sheet
    // ends a block's line with a bare CR.
    EXPECT_EQ(t->Sheet().GetBlockText(1, kFirstDataRow, -1, kFirstDataRow), " Stop\t R1\t Signal\t 4.92\r");

    r->name = "R1 moved";
    ASSERT_EQ(r->Store(3), PtOK);
    Notify(vnObjectChanged, r);
    EXPECT_EQ(Cell(*t, 2, kFirstDataRow), " R1 moved");

    Notify(vnObjectDeleted, r);
    ASSERT_EQ(t->Rows().Count(), kFirstDataRow);
    EXPECT_EQ(Cell(*t, 1, kFirstDataRow), "  <<  This table is empty  >>  ");
    EXPECT_EQ(t->Sheet().GetMaxRows(), kFirstDataRow);
    // The heading keeps its spans through the rows' coming and going.
    EXPECT_EQ(t->Sheet().columnSpan(4, 0), 4);
    // columnSpan counts rows and columns from 0: row 1 is sheet row 2, where the organization
    // covers three columns; row 4 is sheet row 5, the title across four.
    EXPECT_EQ(t->Sheet().columnSpan(1, 0), 3);
    r->Release();
}

TEST_F(TableTest, ObjectsOfOtherKindsAndNotificationsWithoutObjectChangeNothing) {
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    FReceiver* r = AddReceiver("R1");
    ViewNotificationStruct record;
    // The object is a receiver, so it is the record's kind that makes the table refuse it.
    record.viewType = kViewRoadway;
    record.object.SetTarget(r);
    doc->NotifyViews(vnObjectAdded, reinterpret_cast<std::intptr_t>(&record));
    // Notify gives a null object the kind kViewOther.
    Notify(vnObjectAdded, nullptr);
    EXPECT_EQ(t->Rows()[kFirstDataRow - 1]->GetRowKind(), kRowEmptyLine);
    r->Release();
}

TEST_F(TableTest, RevertReloadsTheDataRowsUnderTheSameHeading) {
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    FReceiver* a = AddReceiver("A");
    FReceiver* b = AddReceiver("B", 0, 0, "by the school");
    // The receivers were stored without an announcement, so the reload is what brings them into
    // the table.
    doc->NotifyViews(vnRevert, 0);
    // 12 heading rows, A, B and the note of B make 15 rows. The note stands after the last data
    // row, at index 14.
    ASSERT_EQ(t->Rows().Count(), kFirstDataRow + 2);
    EXPECT_EQ(t->Rows()[kFirstDataRow]->GetRowKind(), kRowData);
    EXPECT_EQ(t->Rows()[kFirstDataRow + 1]->GetRowKind(), kRowNote);
    // Lets pending events of the reload run before the cells are read.
    QApplication::processEvents();
    EXPECT_EQ(Cell(*t, 2, kFirstDataRow), " A");
    EXPECT_EQ(Cell(*t, 2, kFirstDataRow + 1), " B");
    EXPECT_EQ(Cell(*t, 1, kFirstDataRow + 2), "B  by the school");
    EXPECT_EQ(Cell(*t, 1, 2), Padded(" <Organization?>", 54));
    a->Release();
    b->Release();
}

TEST_F(TableTest, OneRowSelectedSelectsItsObjectInTheOtherViewsAndSeveralRowsDoNot) {
    FReceiver* a = AddReceiver("A");
    FReceiver* b = AddReceiver("B");
    // Opened after the receivers are stored, so A and B come in through LoadAllRows as sheet rows
    // 13 and 14.
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    FRecordingView* plan = PlanView();
    ASSERT_NE(plan, nullptr);
    t->Sheet().SelectBlock(0, kFirstDataRow + 1, -1, kFirstDataRow + 1);
    ASSERT_EQ(plan->selected.size(), 1u);
    EXPECT_EQ(plan->selected[0], b->ObjectId());
    t->Sheet().SelectBlock(0, kFirstDataRow, -1, kFirstDataRow + 1);
    // Still the one record from before: a block of two rows names no single object to announce.
    EXPECT_EQ(plan->selected.size(), 1u);
    // A heading row has no object.
    t->Sheet().SelectBlock(0, 2, -1, 2);
    EXPECT_EQ(plan->selected.size(), 1u);

    // A selection elsewhere selects the object's first row here.
    Notify(vnObjectSelected, b);
    int c1, r1, c2, r2;
    ASSERT_TRUE(t->Sheet().GetSelection(c1, r1, c2, r2));
    EXPECT_EQ(r1, kFirstDataRow + 1);
    EXPECT_EQ(r2, kFirstDataRow + 1);
    EXPECT_EQ(c1, 0);
    // The plan view got the test's own announcement; the table sent nothing back.
    EXPECT_EQ(plan->selected.size(), 2u);
    a->Release();
    b->Release();
}

TEST_F(TableTest, SelectionWithAPointSelectsTheFirstRowOfThatPointOrOfNone) {
    FReceiver* a = AddReceiver("A");
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    PtBase* db = doc->GetDatabase();
    FPoint* p1 = new FPoint;
    FPoint* p2 = new FPoint;
    FPoint* p3 = new FPoint;
    for (FPoint* p : {p1, p2, p3}) {
        ASSERT_EQ(p->AssignToDatabase(db), PtOK);
        ASSERT_EQ(p->Store(3), PtOK);
    }
    // Rows of A: its plain row, then a row of p1 and a row of p2.
    t->Rows().AddAt(std::make_unique<FTestReceiverRow>(a, p1), kFirstDataRow);
    t->Rows().AddAt(std::make_unique<FTestReceiverRow>(a, p2), kFirstDataRow + 1);
    // Goes in front of the others. The sheet rows are now 13 with p2, 14 the plain one, 15 with p1
    // and 16 with p2.
    t->Rows().AddAt(std::make_unique<FTestReceiverRow>(a, p2), kFirstDataRow - 1);
    // The rows were put into Rows() directly, so the sheet has to be told their number.
    t->Sheet().SetMaxRows(t->Rows().Count());
    const auto selectedRow = [&] {
        int c1, r1, c2, r2;
        return t->Sheet().GetSelection(c1, r1, c2, r2) && r1 == r2 ? r1 : -1;
    };
    Notify(vnObjectSelected, a, p2);
    EXPECT_EQ(selectedRow(), kFirstDataRow);
    Notify(vnObjectSelected, a, p1);
    // The plain row 14 stands above row 15 of p1, and a row without a point matches too, so it is
    // the first match.
    EXPECT_EQ(selectedRow(), kFirstDataRow + 1);
    Notify(vnObjectSelected, a);
    // Without a point in the notification the first row of A will do, whatever its point.
    EXPECT_EQ(selectedRow(), kFirstDataRow);
    t->Sheet().Deselect();
    // Index 13 is the plain row; rows of p2, p1 and p2 remain. The selection was cleared before,
    // so a row found below could only come from the last notification.
    t->Rows().Destroy(kFirstDataRow);
    // No row of p3 and none without a point: nothing is selected.
    Notify(vnObjectSelected, a, p3);
    EXPECT_EQ(selectedRow(), -1);
    for (FPoint* p : {p1, p2, p3})
        p->Release();
    a->Release();
}

TEST_F(TableTest, ExportWritesOnlyDataRowsQuotedWithEmptyCellsAndCrLf) {
    // The three receivers cover an empty name with a note, quotes and a comma in a name, and a
    // flow control in the first or the third column.
    FReceiver* a = AddReceiver("", 0, 0, "a note that is not exported");
    FReceiver* b = AddReceiver("Rcv \"B\", east", 2, 0, "", 10.0f);
    FReceiver* c = AddReceiver("C", 0, 4, "", 0.5f);
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    const std::string path = runs / "out.csv";
    // Set before the command, which asks for the file name while it runs.
    saveAs.Answer(path);
    Choose(CM_TABLE_EXPORT);
    ASSERT_EQ(saveAs.requests.size(), 1u);
    const TOpenFileRequest& asked = saveAs.requests[0];
    EXPECT_EQ(asked.kind, TOpenFileRequest::Save);
    EXPECT_EQ(asked.title, "Export Table");
    EXPECT_EQ(asked.filter, "Comma Separated Values (*.csv)|*.csv|");
    EXPECT_EQ(asked.defaultExt, "csv");
    EXPECT_EQ(asked.initialDir, doc->GetDocPath()) << "the run's folder";
    EXPECT_EQ(asked.flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    // The file ends its lines with CR LF, where the export stream writes a bare LF. The note of
    // the first receiver is missing since it is no data row.
    const std::string expected = "\"\",\"\",\"\",4.92\r\n"
                                 "Signal,\"Rcv \"\"B\"\", east\",\"\",10.00\r\n"
                                 "\"\",\"C\",Onramp,0.50\r\n";
    EXPECT_EQ(ReadFile(path), expected);
    // Read back as a spreadsheet program reads it: three rows of four cells, the name whole.
    const auto rows = ReadCsv(ReadFile(path));
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), 4u);
    EXPECT_EQ(rows[1][1], "Rcv \"B\", east");
    EXPECT_EQ(rows[1][0], "Signal");
    EXPECT_EQ(boxes.Count(), 0u);

    // Hidden rows are exported too; the same row in the sheet has tabs and leading blanks.
    t->Sheet().SelectBlock(0, kFirstDataRow, -1, kFirstDataRow + 2);
    Choose(CM_TABLE_HIDE_ROWS);
    // The sheet's text keeps the leading blank, so an empty cell is one blank between tabs.
    EXPECT_EQ(t->Sheet().GetBlockText(1, kFirstDataRow + 1, -1, kFirstDataRow + 1),
              " Signal\t Rcv \"B\", east\t \t 10.00\r");
    saveAs.Answer(path);
    Choose(CM_TABLE_EXPORT);
    EXPECT_EQ(ReadFile(path), expected);

    // In metric units without reopening the table.
    SetUnits(1, true);
    // 4.92, 10 and 0.5 feet are 1.4996, 3.048 and 0.1524 m, rounded to two decimals.
    saveAs.Answer(path);
    Choose(CM_TABLE_EXPORT);
    EXPECT_EQ(ReadFile(path), "\"\",\"\",\"\",1.50\r\n"
                              "Signal,\"Rcv \"\"B\"\", east\",\"\",3.05\r\n"
                              "\"\",\"C\",Onramp,0.15\r\n");
    a->Release();
    b->Release();
    c->Release();
}

TEST_F(TableTest, ExportOfAnEmptyTableMakesAnEmptyFileAndCancelWritesNothing) {
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    const std::string path = runs / "empty.csv";
    // After a cancel no file may exist, so this comes before the export that makes one.
    saveAs.AnswerCancel();
    Choose(CM_TABLE_EXPORT);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    saveAs.Answer(path);
    Choose(CM_TABLE_EXPORT);
    // Existence is asserted apart, since ReadFile gives empty text for a missing file as well.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(TableTest, AnExportThatCannotWriteItsFileSaysSo) {
    FReceiver* a = AddReceiver("A");
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    const std::string path = (runs / "no such folder") + "/out.csv";
    saveAs.Answer(path);
    Choose(CM_TABLE_EXPORT);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Export Table");
    EXPECT_EQ(boxes.Last().text, "The table could not be exported to " + path + ".");
    a->Release();
}

TEST_F(TableTest, LongNamesAndNotesAreCutNeverOverrunAndEachExportLineStaysWhole) {
    const std::string longName(400, 'N');
    const std::string longNote(1000, 'x');
    FReceiver* a = AddReceiver(longName.c_str(), 0, 0, longNote.c_str());
    // B follows the oversized row and shows whether the cut stays within one line.
    FReceiver* b = AddReceiver("B");
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    // Names are written up to 255 characters; the note row's text up to 199.
    EXPECT_EQ(Cell(*t, 2, kFirstDataRow), " " + longName.substr(0, 255));
    // The 400 letters of the name already fill the 199 characters, so neither the two blanks nor
    // the note is reached.
    EXPECT_EQ(Cell(*t, 1, kFirstDataRow + 2), (longName + "  " + longNote).substr(0, 199));
    const std::string path = runs / "long.csv";
    saveAs.Answer(path);
    Choose(CM_TABLE_EXPORT);
    const auto rows = ReadCsv(ReadFile(path));
    // A quoted field left open by a cut would swallow the line of B and leave fewer rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], longName.substr(0, 255));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"", "B", "", "4.92"}));
    a->Release();
    b->Release();
}

TEST_F(TableTest, UnitSystemSwitchRewritesTheHeadingAndTheLoadedRows) {
    FReceiver* a = AddReceiver("A", 0, 0, "note", 10.0f);
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(*t, 4, 11), " ft");
    EXPECT_EQ(Cell(*t, 4, kFirstDataRow), " 10.00");
    // Nothing changes until the change is announced (notification 51).
    SetUnits(1);
    // The run is metric by now, but the table has heard nothing and keeps its text.
    EXPECT_EQ(Cell(*t, 4, 11), " ft");
    EXPECT_EQ(Cell(*t, 4, kFirstDataRow), " 10.00");
    doc->NotifyViews(vnUnitsChanged, 0);
    EXPECT_EQ(Cell(*t, 4, 11), " m");
    // Loaded rows are rewritten in place: 10 ft x 0.3048 = 3.048 m.
    EXPECT_EQ(Cell(*t, 4, kFirstDataRow), " 3.05");
    EXPECT_EQ(Cell(*t, 1, kFirstDataRow + 1), "A  note");
    SetUnits(0, true);
    EXPECT_EQ(Cell(*t, 4, 11), " ft");
    EXPECT_EQ(Cell(*t, 4, kFirstDataRow), " 10.00");
    a->Release();
}

TEST_F(TableTest, HideRowsAndShowAllRowsThroughTheTablesMenu) {
    FReceiver* a = AddReceiver("A");
    FReceiver* b = AddReceiver("B");
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    // Show All Rows without a previous Hide Rows does nothing; Hide Rows without a block neither.
    Choose(CM_TABLE_SHOW_ALL_ROWS);
    EXPECT_FALSE(t->RowsHidden());
    t->Sheet().Deselect();
    Choose(CM_TABLE_HIDE_ROWS);
    EXPECT_FALSE(t->RowsHidden());

    t->Sheet().SelectBlock(0, kFirstDataRow, -1, kFirstDataRow);
    Choose(CM_TABLE_HIDE_ROWS);
    EXPECT_TRUE(t->RowsHidden());
    EXPECT_TRUE(t->Sheet().IsRowHidden(kFirstDataRow));
    EXPECT_FALSE(t->Sheet().IsRowHidden(kFirstDataRow + 1));
    EXPECT_FALSE(t->Sheet().IsBlockSelected());
    // The state is kept twice, by sheet row from 1 and by Rows() index from 0, and the two have to
    // agree.
    EXPECT_TRUE(t->Rows().IsHidden(kFirstDataRow - 1));
    Choose(CM_TABLE_SHOW_ALL_ROWS);
    EXPECT_FALSE(t->Sheet().IsRowHidden(kFirstDataRow));
    EXPECT_FALSE(t->Rows().IsHidden(kFirstDataRow - 1));

    // A hidden row stays hidden, and the row after it shown, when a row above them goes.
    t->Sheet().SelectBlock(0, kFirstDataRow + 1, -1, kFirstDataRow + 1);
    Choose(CM_TABLE_HIDE_ROWS);
    // B is sheet row 14 and hidden; with A gone it becomes row 13, and the hidden state has to
    // move with it.
    Notify(vnObjectDeleted, a);
    EXPECT_TRUE(t->Sheet().IsRowHidden(kFirstDataRow));
    EXPECT_FALSE(t->Sheet().IsRowHidden(kFirstDataRow + 1));
    EXPECT_EQ(Cell(*t, 2, kFirstDataRow), " B");
    a->Release();
    b->Release();
}

TEST_F(TableTest, CopyPutsTheSelectionOnTheClipboardAsTabText) {
    FReceiver* a = AddReceiver("A", 1);
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    t->Sheet().SelectBlock(0, kFirstDataRow, -1, kFirstDataRow);
    Choose(CM_TABLE_COPY);
    // The clipboard text ends its line with CR LF, where GetBlockText ends with CR alone. The
    // adjustment factor of 0 shows as one blank.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), " Stop\t A\t \t 4.92\r\n");
    a->Release();
}

TEST_F(TableTest, HiddenRowsPrintAndAreHiddenAgainAfterwards) {
    // The printed PDF is read back through this program, so without it the test is skipped rather
    // than failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    FReceiver* a = AddReceiver("Alpha");
    FReceiver* b = AddReceiver("Bravo");
    FReceiver* c = AddReceiver("Charlie");
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    t->Sheet().SelectBlock(0, kFirstDataRow, -1, kFirstDataRow + 1);
    Choose(CM_TABLE_HIDE_ROWS);
    ASSERT_TRUE(t->Sheet().IsRowHidden(kFirstDataRow));
    const std::string pdf = runs / "table.pdf";
    app->GetPrinter().SetOutputFile(pdf);
    const auto choose = [this](int id) { Choose(id); };
    ASSERT_TRUE(PrintThroughDialog(choose));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Alpha"), std::string::npos) << text;
    EXPECT_NE(text.find("Bravo"), std::string::npos);
    EXPECT_NE(text.find("Charlie"), std::string::npos);
    // Header: the heading title and the project; footer: the run's path, the page and the date.
    EXPECT_NE(text.find("RECEIVERS: Test Table"), std::string::npos);
    EXPECT_NE(text.find("<Project Name?>"), std::string::npos);
    EXPECT_NE(text.find(doc->GetDocPath()), std::string::npos);
    EXPECT_NE(text.find(TableDateText()), std::string::npos);
    EXPECT_FALSE(FTableView::Printing());
    // Hidden rows come out on paper; pending events are run before checking that both are hidden
    // again in the sheet.
    QApplication::processEvents();
    EXPECT_TRUE(t->Sheet().IsRowHidden(kFirstDataRow));
    EXPECT_TRUE(t->Sheet().IsRowHidden(kFirstDataRow + 1));
    EXPECT_FALSE(t->Sheet().IsRowHidden(kFirstDataRow + 2));

    // A block of one row prints the whole table; a block of two rows or more only those rows.
    t->Sheet().SelectBlock(0, kFirstDataRow + 2, -1, kFirstDataRow + 2);
    app->GetPrinter().SetOutputFile(pdf);
    ASSERT_TRUE(PrintThroughDialog(choose));
    const std::string one = PdfText(pdf);
    // Rows 13 and 14 are still hidden and the block is row 15 alone, yet Alpha is printed.
    EXPECT_NE(one.find("Alpha"), std::string::npos) << one;
    EXPECT_NE(one.find("RECEIVERS: Test Table"), std::string::npos);
    // Nothing is hidden from here on, so a name missing below is due to the block.
    Choose(CM_TABLE_SHOW_ALL_ROWS);
    t->Sheet().SelectBlock(0, kFirstDataRow + 1, -1, kFirstDataRow + 2);
    app->GetPrinter().SetOutputFile(pdf);
    ASSERT_TRUE(PrintThroughDialog(choose));
    const std::string block = PdfText(pdf);
    // The block is sheet rows 14 and 15, Bravo and Charlie.
    EXPECT_EQ(block.find("Alpha"), std::string::npos) << block;
    EXPECT_NE(block.find("Bravo"), std::string::npos);
    EXPECT_NE(block.find("Charlie"), std::string::npos);
    a->Release();
    b->Release();
    c->Release();
}

TEST_F(TableTest, APrintThatCannotStartIsReportedAndThePrinterPrintsTheNextJob) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    FReceiver* a = AddReceiver("Alpha");
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    const auto choose = [this](int id) { Choose(id); };
    const std::string missing = runs / "no such folder/table.pdf";
    // A file in a folder that does not exist (a print of a run always has a file: it proposes one in the
    // run's folder).
    for (const std::string& file : {missing}) {
        SCOPED_TRACE(file);
        app->GetPrinter().SetOutputFile(file);
        // Cleared so that the count below is of this print alone.
        boxes.ClearRecord();
        ASSERT_TRUE(PrintThroughDialog(choose));
        const std::string target = app->GetPrinter().Device().outputFileName().toStdString();
        EXPECT_EQ(target, file);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, "Print");
        EXPECT_EQ(boxes.Last().text,
                  "Unable to print to the file \"" + target +
                      "\".  Check that its folder exists and that the file may be written.");
        // A failed start has to take back both marks of a running print, or they would still stand
        // when the next job comes.
        EXPECT_FALSE(FTableView::Printing());
        EXPECT_EQ(app->printing, 0);
        // The same printer takes the next job.
        const std::string pdf = runs / "table.pdf";
        // Removed first, so that the text read below can only come from this print; a missing file
        // is no error here.
        std::filesystem::remove(pdf);
        app->GetPrinter().SetOutputFile(pdf);
        ASSERT_TRUE(PrintThroughDialog(choose));
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_NE(PdfText(pdf).find("Alpha"), std::string::npos);
    }
    a->Release();
}

TEST_F(TableTest, RowsMarkedAfterAPerturbationAreRewrittenUnlessHidden) {
    FReceiver* a = AddReceiver("A");
    FReceiver* b = AddReceiver("B");
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    // Stored without a notification, so the cells keep their old text until the rows are
    // rewritten.
    for (FReceiver* r : {a, b}) {
        r->dwellingUnits = 3;
        ASSERT_EQ(r->Store(3), PtOK);
    }
    t->Rows()[kFirstDataRow - 1]->Flags |= kRowRewrite;
    // Marked and hidden: the rewrite has to pass this row over.
    t->Rows()[kFirstDataRow]->Flags |= kRowRewrite | kRowHidden;
    EXPECT_TRUE(t->OnBarrierPerturbed());
    EXPECT_EQ(Cell(*t, 1, kFirstDataRow), " Toll");
    // The old cell of a receiver without flow control; a rewrite would show Toll.
    EXPECT_EQ(Cell(*t, 1, kFirstDataRow + 1), " ");
    EXPECT_FALSE(t->Rows()[kFirstDataRow - 1]->Flags & kRowRewrite);
    // The mark stays, so the row is still known to be out of date.
    EXPECT_TRUE(t->Rows()[kFirstDataRow]->Flags & kRowRewrite);
    a->Release();
    b->Release();
}

TEST_F(TableTest, TheTableOwnsItsWindowsAndClosingItsFrameEndsTheView) {
    FTestTable* t = OpenTestTable();
    ASSERT_NE(t, nullptr);
    // The query returns the view that claims the window; here the sheet's own window leads back to
    // the table.
    EXPECT_EQ(doc->QueryViews(vnIsWindow, reinterpret_cast<std::intptr_t>(HandleOf(&t->Sheet()))), t);
    EXPECT_FALSE(t->OwnsWindow(HandleOf(app->Frame())));
    // Null means that no view claims unsaved changes.
    EXPECT_FALSE(doc->QueryViews(vnIsDirty, 0));
    const std::size_t views = doc->GetViews().size();
    auto* child = qobject_cast<QMdiSubWindow*>(static_cast<QWidget*>(t->GetWindow())->parentWidget());
    ASSERT_NE(child, nullptr);
    child->close();
    // Qt holds DeferredDelete events back from processEvents when no event loop is running, so
    // they are sent by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc->GetViews().size(), views - 1);
}

TEST_F(TableTest, PrintPreviewIsNotOfferedForATable) {
    OpenTestTable();
    Actions().UpdateAll();
    QAction* preview = Actions().Find(CM_TABLE_PRINT_PREVIEW);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isEnabled());
    for (int id :
         {CM_TABLE_COPY, CM_TABLE_HIDE_ROWS, CM_TABLE_SHOW_ALL_ROWS, CM_TABLE_EXPORT, CM_TABLE_PRINT})
        EXPECT_TRUE(Actions().Find(id)->isEnabled()) << id;
}

TEST_F(TableTest, OnDemandModeWritesOnlyTheRowsTheSheetAsksForAndLoadsRowsScrolledIntoView) {
    // The counter is static, so it is reset before the table opens.
    FCountedRow::writes = 0;
    FBigTable* t = Open<FBigTable>(kBigTableName);
    ASSERT_NE(t, nullptr);
    FVbxSpreadSheet& sheet = t->Sheet();
    // 10000 lines under 12 heading rows; line n is sheet row n + 12.
    EXPECT_EQ(sheet.GetMaxRows(), 10000 + 12);
    const int written = FCountedRow::writes;
    EXPECT_GT(written, 0);
    // The limit leaves room for a screenful of rows but fails if the table is written in full.
    EXPECT_LT(written, 100);
    const auto inSheet = [&] {
        int n = 0;
        for (int i = 0; i < t->Rows().Count(); ++i)
            n += (t->Rows()[i]->Flags & kRowInSheet) ? 1 : 0;
        return n;
    };
    // kRowInSheet marks the rows whose cells the sheet holds at present, which may not exceed its
    // virtual rows.
    EXPECT_LE(inSheet(), sheet.VirtualRowCount());
    EXPECT_EQ(Cell(*t, 1, 13), " line 1");
    // Not asked for yet, so the last line's cell is still empty.
    EXPECT_EQ(Cell(*t, 1, 10012), "");

    sheet.verticalScrollBar()->setValue(sheet.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(Cell(*t, 1, 10012), " line 10000");
    EXPECT_TRUE(t->Rows()[10011]->Flags & kRowInSheet);
    EXPECT_FALSE(t->Rows()[12]->Flags & kRowInSheet);
    // A jump to the end writes the rows that come into view, not those passed over.
    EXPECT_LT(FCountedRow::writes - written, 100);
    EXPECT_LE(inSheet(), sheet.VirtualRowCount());
}
