// The receiver, roadway, barrier, terrain-line, building-row and zone tables on small runs, opened from the
// Tables menu: their cells, their export in both unit systems and how they follow the run's changes.
#include "InputTableFixture.h"
#include "PrintedPages.h"

#include "TABLES/input/FAreaInputTables.h"
#include "TABLES/input/FBarrierInputTable.h"
#include "TABLES/input/FBarrierSegmentTables.h"
#include "TABLES/input/FReceiverTables.h"
#include "TABLES/input/FRoadwayInputTable.h"

#include "UI/dialogs/input/FObjectInputDialogs.h"
#include "UI/dialogs/input/FSegContDialog.h"

#include <QFont>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

using Rows = std::vector<std::string>;

} // namespace

// Receivers start from the run's preferences, so the fields a test leaves alone carry the run's
// defaults: the 4.92, 66, 10 and 8 in the rows expected below are never set here.
class ReceiverTablesTest : public InputTableTest {
protected:
    // Gives a receiver that is not yet in the database, so a test can set further fields before
    // Store writes it. The caller holds it and has to release it when the test ends.
    FReceiver* NewReceiver(const char* name, const char* notes = "") {
        FReceiver* r = Prefs()->NewReceiver();
        r->SetName(name);
        r->notes = notes;
        return r;
    }
};

TEST_F(ReceiverTablesTest, ReceiversShowTheirColumnsNotesBelowAndExportInBothUnits) {
    // Between them the three receivers cover a note with a point, a point without a note, and a
    // note without a point. The first test value, 55.4, is also there to show that the level is
    // printed without decimals, as 55.
    FReceiver* r1 = NewReceiver("R1", "by the school");
    r1->dwellingUnits = 2;
    r1->existingLevel = 55.4f;
    Store(r1, {{"", 1, 100, 200, 10}});
    // 20.25 lies exactly halfway between two values of one decimal and is expected as 20.2, not
    // 20.3, both on screen and in the export.
    FReceiver* r2 = Store(NewReceiver("R2"), {{"", 2, -50.5f, 20.25f, 3.5f}});
    // A receiver without a point has only its note.
    FReceiver* r3 = Store(NewReceiver("R3", "planned"), {});
    auto* t = OpenByCommand<FReceiverInputTable>(154);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<QWidget*>(t->GetWindow())->windowTitle().toStdString(),
              "Receiver Input Table : site:2");
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 17), " INPUT: RECEIVERS");
    // Kind 1 is a receiver's row and kind 2 a note row. R1 and R2 give the two rows of kind 1, R1
    // and R3 the two of kind 2. R2 has an empty note and so no note row.
    EXPECT_EQ(Kinds(*t), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(DataRows(*t),
              (Rows{" R1\t1 \t2 \t100.0 \t200.0 \t10.00 \t4.92 \t55 \t66 \t10 \t8 \r",
                    " R2\t2 \t1 \t-50.5 \t20.2 \t3.50 \t4.92 \t0 \t66 \t10 \t8 \r",
                    "R1  by the school\t\t\t\t\t\t\t\t\t\t\r", "R3  planned\t\t\t\t\t\t\t\t\t\t\r"}));
    // The note rows are left out of the file. Names are quoted, numbers are not, and the blank
    // that pads a number on the sheet is gone.
    EXPECT_EQ(Export(), "\"R1\",1,2,100.0,200.0,10.00,4.92,55,66,10,8\r\n"
                        "\"R2\",2,1,-50.5,20.2,3.50,4.92,0,66,10,8\r\n");
    // From here lengths are in metres: 100 ft x 0.3048 = 30.48, written 30.5, and the height of 10
    // ft becomes 3.05. The levels 55 and 66 and the two columns after them keep their numbers. The
    // table stays open, so it has to follow the change by itself.
    SetUnits(1, true);
    EXPECT_EQ(Cell(*t, 4, 14), " m");
    EXPECT_EQ(Export(), "\"R1\",1,2,30.5,61.0,3.05,1.50,55,66,10,8\r\n"
                        "\"R2\",2,1,-15.4,6.2,1.07,1.50,0,66,10,8\r\n");
    for (FReceiver* r : {r1, r2, r3})
        r->Release();
}

namespace {

// The receivers' names as printed, page by page, each page's read from the top down; and whether each
// page's last name stands above its footer (the page's lowest line).
struct PrintedNames {
    std::vector<std::vector<std::string>> pages;
    // Starts true and can only turn false, so a page on which no name was found does not change
    // it.
    bool aboveFooters = true;
};
// Reads each page in two passes: the first finds the top of the lowest line, which is taken as the
// footer, the second picks out the receivers' names and sorts them by height. Page n of the print
// is entry n - 1 of the result.
PrintedNames NamesOf(const PrintedPages& printed) {
    PrintedNames out;
    // Matches what Name makes, an R and exactly four digits, so that words of the title, the
    // headings and the footer are not counted as rows.
    const QRegularExpression name("^R\\d{4}$");
    for (int page = 1; page <= printed.Count(); ++page) {
        std::vector<PrintedWord> words = printed.Words(page);
        // Tops grow down the page, so the largest one belongs to the lowest line. If a name itself
        // stood on that line, its bottom could not be less than this value and aboveFooters would
        // turn false.
        double footer = 0;
        for (const PrintedWord& w : words)
            footer = std::max(footer, w.box.top());
        std::vector<PrintedWord> names;
        for (const PrintedWord& w : words)
            if (name.match(QString::fromStdString(w.text)).hasMatch())
                names.push_back(w);
        // The words are put in order by their place on the paper and not by their place in the
        // file, so a row printed out of order shows up when the names are compared.
        std::sort(names.begin(), names.end(),
                  [](const PrintedWord& a, const PrintedWord& b) { return a.box.top() < b.box.top(); });
        // The page gets its entry even when it has no names; otherwise the later pages would move
        // up and be checked under the wrong number.
        out.pages.emplace_back();
        for (const PrintedWord& w : names) {
            out.pages.back().push_back(w.text);
            out.aboveFooters = out.aboveFooters && w.box.bottom() < footer;
        }
    }
    return out;
}

// Pads the number to four digits, so 7 gives R0007. NamesOf looks for exactly four digits, so n
// has to stay between 0 and 9999.
std::string Name(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "R%04d", n);
    return text;
}

} // namespace

// File > Print of the rows selected: pages of as many rows as fit under the repeated column headings, every
// row printed once and in order, hidden rows too, without a page holding fewer rows for them.
TEST_F(ReceiverTablesTest, APrintOfThreePagesAndARowHasEveryRowOnceInOrderUnderItsHeadings) {
    // The printed pages are read back with these two outside tools, so without them the test is
    // skipped rather than failed.
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    // Has to be more than three full pages and one row, which is checked once the size of a page
    // is known. With 220 receivers that holds for up to 72 rows a page, since 3 x 72 + 1 = 217.
    constexpr int kReceivers = 220;
    std::vector<FReceiver*> receivers;
    for (int n = 1; n <= kReceivers; ++n)
        receivers.push_back(Store(NewReceiver(Name(n).c_str()), {{"", int16(n), float(n), 0, 0}}));
    auto* t = OpenByCommand<FReceiverInputTable>(154);
    ASSERT_NE(t, nullptr);
    // Sheet rows count from 1 and the headings come first, so the first receiver stands one below
    // them.
    const int first = t->HeadingRowCount() + 1;
    const std::string pdf = runs / "receivers.pdf";
    app->GetPrinter().SetOutputFile(pdf);
    // Selects the first so many receiver rows, prints them through the menu and reads the file
    // back. The timer is set before the command because the print dialog is modal: Choose does not
    // return until it is closed, and the timer fires in the dialog's own event loop to accept it.
    const auto print = [&](int rows) {
        app->GetPrinter().SetOutputFile(pdf);
        t->Sheet().SelectBlock(0, first, -1, first + rows - 1);
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        Choose(CM_TABLE_PRINT);
        return PrintedPages(pdf);
    };
    // All the rows, to learn how many a page holds.
    const PrintedPages all = print(kReceivers);
    ASSERT_TRUE(all.Ok());
    // The first page is known to be full because the check two lines below makes sure that there
    // are rows for more than three pages.
    const int perPage = int(NamesOf(all).pages.front().size());
    // Guards the sizes used below: a page of very few rows would mean that the names were not read
    // from the print, and the rows hidden later start at the sixth.
    ASSERT_GT(perPage, 10);
    ASSERT_GT(kReceivers, 3 * perPage + 1);
    // The column headings' words, as the sheet holds them.
    std::vector<std::string> headings;
    // The sheet holds text for the rows it was asked for, so the heading rows are requested before
    // their cells are read.
    t->Sheet().HoldRows(1, t->HeadingRowCount());
    // r counts sheet rows from 1 while Rows() counts from 0, hence r - 1. The titles are split at
    // blanks because the printed pages are read as single words, and a title of two words would
    // never be found whole.
    for (int r = 1; r <= t->HeadingRowCount(); ++r)
        if (dynamic_cast<FColumnTitleRow*>(t->Rows()[r - 1]))
            for (int c = 1; c <= t->Sheet().GetMaxCols(); ++c)
                for (const QString& w :
                     QString::fromStdString(t->Sheet().GetCellText(c, r)).split(' ', Qt::SkipEmptyParts))
                    headings.push_back(w.toStdString());
    t->Sheet().RefreshVirtual();
    // With no headings collected, the check that each page repeats them would pass without testing
    // anything.
    ASSERT_FALSE(headings.empty());

    // Three full pages and one row more: with 40 rows to a page this is 121 names, R0001 to R0121,
    // which have to come out as pages of 40, 40, 40 and 1.
    std::vector<std::string> want;
    for (int n = 1; n <= 3 * perPage + 1; ++n)
        want.push_back(Name(n));
    // Prints the same rows twice, and the second time must give the same pages and names as the
    // first although some rows are hidden on the sheet.
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "some rows hidden" : "no row hidden");
        if (hidden) {
            // Hides perPage + 1 rows beginning with the sixth, so the hidden block runs over the
            // end of the first page. With 40 rows to a page, receivers 6 to 46 are hidden and page
            // two begins at 41.
            t->Sheet().SelectBlock(0, first + 5, -1, first + perPage + 5);
            Choose(CM_TABLE_HIDE_ROWS);
            // Without this check a command that hid nothing would let the second pass succeed as a
            // plain repeat of the first.
            ASSERT_TRUE(t->Sheet().IsRowHidden(first + 5));
        }
        const PrintedPages printed = print(3 * perPage + 1);
        // Has to stop the test on failure, because the loops below index four pages.
        ASSERT_EQ(printed.Count(), 4);
        const PrintedNames names = NamesOf(printed);
        std::vector<std::string> got;
        for (int page = 0; page < 4; ++page) {
            EXPECT_EQ(int(names.pages[std::size_t(page)].size()), page < 3 ? perPage : 1)
                << "page " << page + 1;
            got.insert(got.end(), names.pages[std::size_t(page)].begin(),
                       names.pages[std::size_t(page)].end());
        }
        EXPECT_EQ(got, want);
        EXPECT_TRUE(names.aboveFooters);
        for (int page = 1; page <= 4; ++page) {
            const std::vector<std::string> faults = printed.Faults(page);
            EXPECT_TRUE(faults.empty()) << "page " << page << ": " << (faults.empty() ? "" : faults.front());
            std::vector<std::string> words;
            for (const PrintedWord& w : printed.Words(page))
                words.push_back(w.text);
            for (const std::string& h : headings)
                EXPECT_NE(std::find(words.begin(), words.end(), h), words.end())
                    << "page " << page << " lacks the heading's \"" << h << "\"";
        }
    }
    for (FReceiver* r : receivers)
        r->Release();
}

// The table is opened with A and B and then has to follow notifications alone. Each step compares
// the whole list, so a row put in the wrong section or left behind is noticed as well.
TEST_F(ReceiverTablesTest, AddedChangedAndDeletedReceiversKeepRowsAndNotesInStoredOrder) {
    FReceiver* a = Store(NewReceiver("A", "note A"), {{"", 1, 1, 1, 0}});
    FReceiver* b = Store(NewReceiver("B", "note B"), {{"", 2, 2, 2, 0}});
    auto* t = OpenByCommand<FReceiverInputTable>(154);
    ASSERT_NE(t, nullptr);
    // Added: its row after the last receiver row, its note after the last note.
    FReceiver* c = Store(NewReceiver("C", "note C"), {{"", 3, 3, 3, 0}});
    // C is stored first and announced afterwards; the same order of Store and Notify is kept for
    // each change in this test.
    Notify(vnObjectAdded, c);
    // Cuts each row at its first tab. That leaves the name, with a leading blank, for a receiver
    // row and the whole text for a note row, so the two sections can be told apart.
    const auto names = [&] {
        Rows out;
        for (const std::string& row : DataRows(*t))
            out.push_back(row.substr(0, row.find('\t')));
        return out;
    };
    EXPECT_EQ(names(), (Rows{" A", " B", " C", "A  note A", "B  note B", "C  note C"}));
    // Changed: its rows go back to its place in the stored order, in both sections.
    a->SetName("A2");
    ASSERT_EQ(a->Store(3), PtOK);
    Notify(vnObjectChanged, a);
    EXPECT_EQ(names(), (Rows{" A2", " B", " C", "A2  note A", "B  note B", "C  note C"}));
    // An emptied note takes away the note row while B's receiver row stays where it is.
    b->notes = "";
    ASSERT_EQ(b->Store(3), PtOK);
    Notify(vnObjectChanged, b);
    EXPECT_EQ(names(), (Rows{" A2", " B", " C", "A2  note A", "C  note C"}));
    Notify(vnObjectDeleted, a);
    EXPECT_EQ(names(), (Rows{" B", " C", "C  note C"}));
    // Another kind of object changes nothing.
    FRoadway* road = Store(Prefs()->NewRoadway(), {{"p", 1, 0, 0, 0}});
    Notify(vnObjectAdded, road);
    EXPECT_EQ(names(), (Rows{" B", " C", "C  note C"}));
    // A selection elsewhere selects the receiver's row; a row selected here selects the receiver.
    Notify(vnObjectSelected, c);
    int c1, r1, c2, r2;
    ASSERT_TRUE(t->Sheet().GetSelection(c1, r1, c2, r2));
    // A is gone, so the rows are B and C, and C is the second one after the headings.
    EXPECT_EQ(r1, t->HeadingRowCount() + 2);
    t->Sheet().SelectBlock(0, t->HeadingRowCount() + 1, -1, t->HeadingRowCount() + 1);
    ASSERT_FALSE(PlanView() == nullptr);
    // The row selected is the first after the headings, which is B's since A was deleted. The plan
    // view's list of selections must end with it.
    EXPECT_EQ(PlanView()->selected.back(), b->ObjectId());
    // The list names its base type because receivers and a roadway stand in it together, and the
    // type could not be deduced from the mixed pointers.
    for (FPolylineObject* o : std::initializer_list<FPolylineObject*>{a, b, c, road})
        o->Release();
}

// Four receivers cover the cases: three adjustments on segments, a default factor alone, neither,
// and an adjustment without a roadway. Just the first two give rows.
TEST_F(ReceiverTablesTest, AdjustmentRowsPerRoadwaySegmentOrTheDefaultFactorAlone) {
    FRoadway* road = Store(Prefs()->NewRoadway(), {{"p1", 11, 0, 0, 0}, {"p2", 12, 100, 0, 0}});
    road->SetName("Main St");
    ASSERT_EQ(road->Store(3), PtOK);
    PtBase* db = doc->GetDatabase();
    std::vector<FPoint*> points;
    // Each point is retained because it is used after the walk, as the start of the adjusted
    // segments; the matching releases stand at the end of the test. Returning true lets the walk
    // go on to the next point.
    WalkSet(road->points, [&](PtObject& p, int32, int32) {
        points.push_back(dynamic_cast<FPoint*>(&p));
        points.back()->Retain();
        return true;
    });
    ASSERT_EQ(points.size(), 2u);
    // Factors are stored in hundredths and shown with one decimal: -150 shows as -1.5 and 5, which
    // is 0.05, as 0.1. A null point also leaves out the roadway, which makes the adjustment a lost
    // one. An ASSERT that fails in here leaves the lambda, not the test.
    const auto adjust = [&](FReceiver* r, FPoint* point, int32 hundredths) {
        auto* a = new FRoadAdjustment(point ? road : nullptr, point, hundredths);
        ASSERT_EQ(a->AssignToDatabase(db), PtOK);
        ASSERT_EQ(a->Store(3), PtOK);
        r->adjustments.Append(a);
        a->Release();
        // The receiver is stored again for each adjustment, since its list has changed since Store
        // wrote it.
        ASSERT_EQ(r->Store(3), PtOK);
    };
    FReceiver* three = Store(NewReceiver("Three"), {{"", 1, 0, 50, 0}});
    three->adjustmentFactor = 200;
    adjust(three, points[0], -150);
    adjust(three, points[1], 250);
    // A second adjustment of the first segment. It gets its own row, in the order in which it was
    // added, and is not merged with the -1.5.
    adjust(three, points[0], 5);
    FReceiver* plain = Store(NewReceiver("Default only"), {});
    plain->adjustmentFactor = 250;
    ASSERT_EQ(plain->Store(3), PtOK);
    FReceiver* none = Store(NewReceiver("None"), {});
    // The only adjustment lost its roadway: no row, whatever the default factor.
    FReceiver* lost = Store(NewReceiver("Lost"), {});
    lost->adjustmentFactor = 100;
    adjust(lost, nullptr, 300);
    auto* t = OpenByCommand<FReceiverAdjustmentTable>(155);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 35), " INPUT: RECEIVER ADJUSTMENT FACTORS");
    EXPECT_EQ(DataRows(*t),
              (Rows{" Three\t1 \t2.0 \t Main St\t p1\t11 \t-1.5 \r", "\t\t\t Main St\t p2\t12 \t2.5 \r",
                    "\t\t\t Main St\t p1\t11 \t0.1 \r", " Default only\t2 \t2.5 \t\t\t\t\r"}));
    // Empty cells are written as a pair of quotes, but an empty last cell as nothing at all, so
    // the line of the receiver with the default factor alone ends in a comma.
    EXPECT_EQ(Export(), "\"Three\",1,2.0,\"Main St\",\"p1\",11,-1.5\r\n"
                        "\"\",\"\",\"\",\"Main St\",\"p2\",12,2.5\r\n"
                        "\"\",\"\",\"\",\"Main St\",\"p1\",11,0.1\r\n"
                        "\"Default only\",2,2.5,\"\",\"\",\"\",\r\n");
    // Factors are never converted.
    const std::string english = Export();
    SetUnits(1, true);
    EXPECT_EQ(DataRows(*t)[0], " Three\t1 \t2.0 \t Main St\t p1\t11 \t-1.5 \r");
    EXPECT_EQ(Export(), english);
    // Selecting a further row selects the receiver, without a segment.
    t->Sheet().SelectBlock(0, t->HeadingRowCount() + 2, -1, t->HeadingRowCount() + 2);
    // The row selected is the second of receiver Three. Its name cell is blank, yet it still has
    // to lead to that receiver.
    EXPECT_EQ(PlanView()->selected.back(), three->ObjectId());
    for (FPoint* p : points)
        p->Release();
    for (FPolylineObject* o : std::initializer_list<FPolylineObject*>{road, three, plain, none, lost})
        o->Release();
}

// The roadway's notes and the control device are chosen by each test; the rest comes from the
// preferences.
class RoadwayTableTest : public InputTableTest {
protected:
    FRoadway* NewRoadway(const char* name, const char* notes, int16 device) {
        FRoadway* r = Prefs()->NewRoadway();
        r->SetName(name);
        r->notes = notes;
        r->controlDevice = device;
        // Set whatever the device is, so that a roadway without one has a speed to hide. Device 2
        // shows as Signal, 0 as blank and 7 as <unknown>, the last two with and without the speed
        // filled in respectively: 7 shows it, 0 does not.
        r->speedConstraint.value = 35.0f;
        return r;
    }
};

TEST_F(RoadwayTableTest, PointRowsSegmentColumnsAndBothKindsOfNotesExportInBothUnits) {
    FRoadway* main =
        Store(NewRoadway("Main St", "main road", 2),
              {{"p1", 1, 0, 0, 0}, {"p2", 2, 100, 0, 1.5f}, {"p3", 3, 200, 0, 3}}, [](FPoint& p, int i) {
                  auto& rp = dynamic_cast<FRoadPoint&>(p);
                  // The last point of several starts no segment, so the pavement type 2 given to
                  // p3 must not appear, though its note does. p1 shows Average and p2 DGAC. A
                  // roadway's single point, as in Side, does show its pavement.
                  rp.pavementType = int16(i == 1 ? 1 : i == 2 ? 2 : 0);
                  rp.onStructure = int16(i == 1);
                  rp.notes = i == 1 ? "bridge deck" : i == 2 ? "end" : "";
              });
    // No device: the stored speed and percentage are not shown.
    FRoadway* side = Store(NewRoadway("Side", "", 0), {{"q1", 4, 5, 5, 5}},
                           [](FPoint& p, int) { dynamic_cast<FRoadPoint&>(p).pavementType = 3; });
    side->width.value = 24.0f;
    // The width was set after Store had written the roadway, so it is stored once more.
    ASSERT_EQ(side->Store(3), PtOK);
    FRoadway* odd = Store(NewRoadway("Odd", "", 7), {{"o1", 5, 1, 2, 3}, {"o2", 6, 4, 5, 6}},
                          [](FPoint& p, int) { dynamic_cast<FRoadPoint&>(p).pavementType = 4; });
    auto* t = OpenByCommand<FRoadwayInputTable>(76);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 16), " INPUT: ROADWAYS");
    EXPECT_EQ(Cell(*t, 9, 5), "Average pavement type shall be used unless");
    // Six point rows (3 + 1 + 2), then the one roadway note, then the notes of p2 and p3. The
    // three kinds stand in sections and are not mixed per roadway.
    EXPECT_EQ(Kinds(*t), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 3, 3}));
    EXPECT_EQ(
        DataRows(*t),
        (Rows{" Main St\t12.0 \t\t p1\t1 \t0.0 \t0.0 \t0.00 \t Signal\t35.00 \t100 \t Average\t \r",
              "\t\t\t p2\t2 \t100.0 \t0.0 \t1.50 \t\t\t\t DGAC\tY\r",
              "\t\t\t p3\t3 \t200.0 \t0.0 \t3.00 \t\t\t\t\t\r",
              " Side\t24.0 \t\t q1\t4 \t5.0 \t5.0 \t5.00 \t\t\t\t PCC\t \r",
              " Odd\t12.0 \t\t o1\t5 \t1.0 \t2.0 \t3.00 \t <unknown>\t35.00 \t100 \t <unknown>\t \r",
              "\t\t\t o2\t6 \t4.0 \t5.0 \t6.00 \t\t\t\t\t\r", "Main St  main road\t\t\t\t\t\t\t\t\t\t\t\t\r",
              "Main St::p2  bridge deck\t\t\t\t\t\t\t\t\t\t\t\t\r",
              "Main St::p3  end\t\t\t\t\t\t\t\t\t\t\t\t\r"}));
    const std::string english =
        "\"Main St\",12.0,\"\",\"p1\",1,0.0,0.0,0.00,Signal,35.00,100,Average,\" \"\r\n"
        "\"\",\"\",\"\",\"p2\",2,100.0,0.0,1.50,\"\",\"\",\"\",DGAC,\"Y\"\r\n"
        "\"\",\"\",\"\",\"p3\",3,200.0,0.0,3.00,\"\",\"\",\"\",\"\",\r\n"
        "\"Side\",24.0,\"\",\"q1\",4,5.0,5.0,5.00,\"\",\"\",\"\",PCC,\" \"\r\n"
        "\"Odd\",12.0,\"\",\"o1\",5,1.0,2.0,3.00,<unknown>,35.00,100,<unknown>,\" \"\r\n"
        "\"\",\"\",\"\",\"o2\",6,4.0,5.0,6.00,\"\",\"\",\"\",\"\",\r\n";
    EXPECT_EQ(Export(), english);
    SetUnits(1, true);
    EXPECT_EQ(Cell(*t, 10, 14), " km/h");
    // Widths and coordinates are turned into metres and the speed into km/h: 12 ft gives 3.66,
    // written 3.7, and 35 gives 56.33. The percentage of 100 stays.
    EXPECT_EQ(Export(), "\"Main St\",3.7,\"\",\"p1\",1,0.0,0.0,0.00,Signal,56.33,100,Average,\" \"\r\n"
                        "\"\",\"\",\"\",\"p2\",2,30.5,0.0,0.46,\"\",\"\",\"\",DGAC,\"Y\"\r\n"
                        "\"\",\"\",\"\",\"p3\",3,61.0,0.0,0.91,\"\",\"\",\"\",\"\",\r\n"
                        "\"Side\",7.3,\"\",\"q1\",4,1.5,1.5,1.52,\"\",\"\",\"\",PCC,\" \"\r\n"
                        "\"Odd\",3.7,\"\",\"o1\",5,0.3,0.6,0.91,<unknown>,56.33,100,<unknown>,\" \"\r\n"
                        "\"\",\"\",\"\",\"o2\",6,1.2,1.5,1.83,\"\",\"\",\"\",\"\",\r\n");
    // A point row and a segment note row select the roadway and the segment.
    t->Sheet().SelectBlock(0, t->HeadingRowCount() + 8, -1, t->HeadingRowCount() + 8);
    // The row selected is the eighth after the headings: six point rows and one roadway note come
    // before it, so it is the note of p2.
    EXPECT_EQ(PlanView()->selected.back(), main->ObjectId());
    for (FRoadway* r : {main, side, odd})
        r->Release();
}

TEST_F(RoadwayTableTest, AddedAndChangedRoadwaysKeepTheirPlaceInAllThreeSections) {
    // Gives a point set-up that puts the note on the first point and none on the rest. The inner
    // lambda copies the pointer because it is used after the outer one has returned.
    const auto point = [](const char* notes) {
        return [notes](FPoint& p, int i) { dynamic_cast<FRoadPoint&>(p).notes = i == 0 ? notes : ""; };
    };
    FRoadway* a =
        Store(NewRoadway("A", "note A", 0), {{"a1", 1, 0, 0, 0}, {"a2", 2, 1, 0, 0}}, point("seg A"));
    FRoadway* b = Store(NewRoadway("B", "note B", 0), {{"b1", 3, 0, 0, 0}}, point("seg B"));
    auto* t = OpenByCommand<FRoadwayInputTable>(76);
    ASSERT_NE(t, nullptr);
    // Finds the third tab and cuts the row at the fourth, which keeps the name, the width, the
    // spacer and the point's name. Note rows are padded with empty cells, so they keep three
    // trailing tabs.
    const auto firstCells = [&] {
        Rows out;
        for (const std::string& row : DataRows(*t)) {
            const std::size_t tab = row.find('\t', row.find('\t', row.find('\t') + 1) + 1);
            out.push_back(row.substr(0, row.find('\t', tab + 1)));
        }
        return out;
    };
    FRoadway* c = Store(NewRoadway("C", "note C", 0), {{"c1", 4, 0, 0, 0}}, point("seg C"));
    // One notification has to put rows into three places: a point row, a roadway note and a
    // segment note, each at the end of its own section.
    Notify(vnObjectAdded, c);
    EXPECT_EQ(firstCells(), (Rows{" A\t12.0 \t\t a1", "\t\t\t a2", " B\t12.0 \t\t b1", " C\t12.0 \t\t c1",
                                  "A  note A\t\t\t", "B  note B\t\t\t", "C  note C\t\t\t",
                                  "A::a1  seg A\t\t\t", "B::b1  seg B\t\t\t", "C::c1  seg C\t\t\t"}));
    // The new name has to reach the note labels too: A::a1 becomes A2::a1. A also has two point
    // rows, which must be replaced together and stay ahead of B's.
    a->SetName("A2");
    ASSERT_EQ(a->Store(3), PtOK);
    Notify(vnObjectChanged, a);
    EXPECT_EQ(firstCells(), (Rows{" A2\t12.0 \t\t a1", "\t\t\t a2", " B\t12.0 \t\t b1", " C\t12.0 \t\t c1",
                                  "A2  note A\t\t\t", "B  note B\t\t\t", "C  note C\t\t\t",
                                  "A2::a1  seg A\t\t\t", "B::b1  seg B\t\t\t", "C::c1  seg C\t\t\t"}));
    // After a revert the first note row stands right after the last point row.
    doc->NotifyViews(vnRevert, 0);
    EXPECT_EQ(Kinds(*t), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
    for (FRoadway* r : {a, b, c})
        r->Release();
}

class BarrierTablesTest : public InputTableTest {
protected:
    // A wall of three points whose first segment shields two roadway segments and the second one, a berm
    // of one point and a barrier of another type.
    void SetUp() override {
        // Comes first because the objects below are made from the run that it opens.
        InputTableTest::SetUp();
        road = Store(Prefs()->NewRoadway(), {{"r1", 21, 0, 0, 0}, {"r2", 22, 100, 0, 0}});
        road->SetName("Main St");
        ASSERT_EQ(road->Store(3), PtOK);
        WalkSet(road->points, [&](PtObject& p, int32, int32) {
            roadPoints.push_back(dynamic_cast<FPoint*>(&p));
            roadPoints.back()->Retain();
            return true;
        });
        FBarrier* w = Prefs()->NewBarrier();
        w->SetName("W1");
        w->notes = "north wall";
        w->wallCost.value = 25;
        w->additionalCost.value = 10;
        PtBase* db = doc->GetDatabase();
        // Adds one shielded portion of the roadway for each starting point given. A null point
        // makes a portion without a roadway. Store calls the point set-up before it writes the
        // point, so the list is complete when the point is stored.
        const auto shield = [&](FBarrierPoint& bp, std::initializer_list<FPoint*> segments) {
            for (FPoint* start : segments) {
                auto* portion = new FRoadPortion(start ? road : nullptr, start);
                ASSERT_EQ(portion->AssignToDatabase(db), PtOK);
                ASSERT_EQ(portion->Store(3), PtOK);
                bp.shieldedList.Append(portion);
                portion->Release();
            }
        };
        wall = Store(w, {{"w1", 1, 0, 50, 0}, {"w2", 2, 100, 50, 0.5f}, {"w3", 3, 200, 50, 1}},
                     [&](FPoint& p, int i) {
                         auto& bp = dynamic_cast<FBarrierPoint&>(p);
                         // Heights of 10, 11 and 12 ft, so the rows of the three points can be
                         // told apart. The structure flag and the note go to the first point and
                         // the reflection flag to the second.
                         bp.height.value = 10.0f + float(i);
                         bp.perturbationIncrement.value = 1;
                         bp.perturbationsUp = 2;
                         bp.perturbationsDown = 3;
                         bp.onStructure = int16(i == 0);
                         bp.reflections = int16(i == 1);
                         bp.nrcLeft = i == 0 ? 0.5f : 0.0f;
                         bp.notes = i == 0 ? "deck" : "";
                         if (i == 0)
                             shield(bp, {roadPoints[0], nullptr, roadPoints[1]});
                         if (i == 1)
                             shield(bp, {roadPoints[1]});
                     });
        FBarrier* b = Prefs()->NewBarrier();
        b->SetName("B1");
        // Type 1 fills the berm columns. Type 2, used for X below, is also listed with a B but
        // leaves both the wall and the berm columns blank.
        b->barrierType = 1;
        b->bermCost.value = 15;
        b->topWidth.value = 6;
        berm = Store(b, {{"b1", 4, 0, 80, 2}},
                     [](FPoint& p, int) { dynamic_cast<FBarrierPoint&>(p).height.value = 8; });
        FBarrier* x = Prefs()->NewBarrier();
        x->SetName("X");
        x->barrierType = 2;
        other = Store(x, {{"x1", 5, 0, 0, 0}, {"x2", 6, 10, 0, 0}});
    }
    void TearDown() override {
        for (FPoint* p : roadPoints)
            p->Release();
        // An ASSERT that fails in SetUp returns before the later objects are made, so some
        // pointers may still be null here. The releases come before the base class ends the run.
        for (FPolylineObject* o : std::initializer_list<FPolylineObject*>{road, wall, berm, other})
            if (o)
                o->Release();
        InputTableTest::TearDown();
    }
    FRoadway* road = nullptr;
    std::vector<FPoint*> roadPoints;
    FBarrier* wall = nullptr;
    FBarrier* berm = nullptr;
    FBarrier* other = nullptr;
};

TEST_F(BarrierTablesTest, BarrierRowsShowWallAndBermColumnsAndEveryExportLineEndsWithAComma) {
    auto* t = OpenByCommand<FBarrierInputTable>(156);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 16), " INPUT: BARRIERS");
    EXPECT_EQ(Cell(*t, 5, 14), " $/sq ft");
    EXPECT_EQ(Cell(*t, 8, 14), " ft:ft");
    EXPECT_EQ(Kinds(*t), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 3}));
    // The last point of a barrier with several points ends after its height, as w3 and x2 do,
    // because no segment starts there. The single point of B1 has its full set of columns.
    EXPECT_EQ(Export(),
              "\"W1\",\"W\",0.00,99.99,25.00,\"\",\"\",\"\",10.00,\"\",\"w1\",1,0.0,50.0,0.00,10.00,1.00,2,3,"
              "\"Y\",\" \",\r\n"
              "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"w2\",2,100.0,50.0,0.50,11.00,1.00,2,3,\" "
              "\",\"Y\",\r\n"
              "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"w3\",3,200.0,50.0,1.00,12.00,\r\n"
              "\"B1\",\"B\",0.00,99.99,\"\",15.00,6.0,\"2.0:1.0\",0.00,\"\",\"b1\",4,0.0,80.0,2.00,8.00,0.00,"
              "0,0,\" \",\" \",\r\n"
              "\"X\",\"B\",0.00,99.99,\"\",\"\",\"\",\"\",0.00,\"\",\"x1\",5,0.0,0.0,0.00,0.00,0.00,0,0,\" "
              "\",\" \",\r\n"
              "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"x2\",6,10.0,0.0,0.00,0.00,\r\n");
    const Rows rows = DataRows(*t);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[3],
              " B1\tB\t0.00 \t99.99 \t\t15.00 \t6.0 \t2.0:1.0 \t0.00 \t\t b1\t4 \t0.0 \t80.0 \t2.00 \t8.00 "
              "\t0.00 \t0 \t0 \t \t \r");
    EXPECT_EQ(rows[6].substr(0, rows[6].find('\t')), "W1  north wall");
    EXPECT_EQ(rows[7].substr(0, rows[7].find('\t')), "W1::w1  deck");
    SetUnits(1, true);
    EXPECT_EQ(Cell(*t, 5, 14), " $/sq m");
    // Costs per unit go up in metres because the unit is larger: 25 per sq ft / 0.0929 = 269.10
    // per sq m, and 10 per ft / 0.3048 = 32.81 per m. Lengths go down, 10 ft to 3.05. The slope
    // 2.0:1.0 is a ratio and stays.
    EXPECT_EQ(Export(), "\"W1\",\"W\",0.00,30.48,269.10,\"\",\"\",\"\",32.81,\"\",\"w1\",1,0.0,15.2,0.00,3."
                        "05,0.30,2,3,\"Y\",\" \",\r\n"
                        "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"w2\",2,30.5,15.2,0.15,3.35,0.30,"
                        "2,3,\" \",\"Y\",\r\n"
                        "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"w3\",3,61.0,15.2,0.30,3.66,\r\n"
                        "\"B1\",\"B\",0.00,30.48,\"\",19.62,1.8,\"2.0:1.0\",0.00,\"\",\"b1\",4,0.0,24.4,0.61,"
                        "2.44,0.00,0,0,\" \",\" \",\r\n"
                        "\"X\",\"B\",0.00,30.48,\"\",\"\",\"\",\"\",0.00,\"\",\"x1\",5,0.0,0.0,0.00,0.00,0."
                        "00,0,0,\" \",\" \",\r\n"
                        "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"x2\",6,3.0,0.0,0.00,0.00,\r\n");
}

TEST_F(BarrierTablesTest, StructureRowsPerShieldedSegmentAndReflectionRowsPerBarrierSegment) {
    auto* s = OpenByCommand<FStructureBarrierTable>(270);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Cell(*s, 1, 5).substr(0, 28), " INPUT: \"STRUCTURE\" BARRIERS");
    // w1 was given three portions, but the one without a roadway has no row. The further row of w1
    // leaves the barrier's cells blank, while w2 repeats the name W1.
    EXPECT_EQ(DataRows(*s), (Rows{" W1\t w1\t1 \t\t Main St\t r1\t21 \r", "\t\t\t\t Main St\t r2\t22 \r",
                                  " W1\t w2\t2 \t\t Main St\t r2\t22 \r"}));
    const std::string structure = "\"W1\",\"w1\",1,\"\",\"Main St\",\"r1\",21\r\n"
                                  "\"\",\"\",\"\",\"\",\"Main St\",\"r2\",22\r\n"
                                  "\"W1\",\"w2\",2,\"\",\"Main St\",\"r2\",22\r\n";
    EXPECT_EQ(Export(), structure);
    // Selecting the second row selects the wall and its first segment.
    s->Sheet().SelectBlock(0, s->HeadingRowCount() + 2, -1, s->HeadingRowCount() + 2);
    EXPECT_EQ(PlanView()->selected.back(), wall->ObjectId());

    auto* r = OpenByCommand<FReflectorBarrierTable>(271);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Cell(*r, 1, 5).substr(0, 44), " INPUT: BARRIER NOISE REDUCTION COEFFICIENTS");
    // Here the name W1 is not repeated for w2, unlike in the structure table. The last points w3
    // and x2 have no row, nor has the berm with its single point.
    EXPECT_EQ(DataRows(*r), (Rows{" W1\t w1\t1 \t0.50 \t0.00 \t\t ---\t ---\t--- \r",
                                  "\t w2\t2 \t0.00 \t0.00 \t\t ---\t ---\t--- \r",
                                  " X\t x1\t5 \t0.00 \t0.00 \t\t ---\t ---\t--- \r"}));
    const std::string reflection = "\"W1\",\"w1\",1,0.50,0.00,\"\",\"---\",\"---\",\"---\"\r\n"
                                   "\"\",\"w2\",2,0.00,0.00,\"\",\"---\",\"---\",\"---\"\r\n"
                                   "\"X\",\"x1\",5,0.00,0.00,\"\",\"---\",\"---\",\"---\"\r\n";
    EXPECT_EQ(Export(), reflection);
    // Nothing of either table is converted.
    SetUnits(1, true);
    EXPECT_EQ(Export(), reflection);
    // Export takes the table of the active window, which is the one opened last, so the structure
    // table has to be brought forward first.
    Activate(*s);
    EXPECT_EQ(Export(), structure);

    // The wall selected elsewhere selects its first row.
    Notify(vnObjectSelected, wall);
    int c1, r1, c2, r2;
    ASSERT_TRUE(r->Sheet().GetSelection(c1, r1, c2, r2));
    EXPECT_EQ(r1, r->HeadingRowCount() + 1);
}

TEST_F(InputTableTest, TerrainLinesAndBuildingRowsShowTheirPointsAndExportInBothUnits) {
    FElevationLine* line = Prefs()->NewTerrainLine();
    line->SetName("Ridge");
    line->notes = "survey 1998";
    Store(line, {{"t", 1, 10, 20, 30.5f}, {"t", 2, 11, 21, 31}, {"t", 3, 12, 22, 32}});
    // A line without points and notes, to show that it adds no row to the table.
    FElevationLine* bare = Store(Prefs()->NewTerrainLine(), {});
    auto* terrain = OpenByCommand<FElevationLineInputTable>(158);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(Cell(*terrain, 1, 5).substr(0, 21), " INPUT: TERRAIN LINES");
    EXPECT_EQ(DataRows(*terrain),
              (Rows{" Ridge\t\t1 \t10.0 \t20.0 \t30.50 \r", "\t\t2 \t11.0 \t21.0 \t31.00 \r",
                    "\t\t3 \t12.0 \t22.0 \t32.00 \r", "Ridge  survey 1998\t\t\t\t\t\r"}));
    EXPECT_EQ(Export(), "\"Ridge\",\"\",1,10.0,20.0,30.50\r\n"
                        "\"\",\"\",2,11.0,21.0,31.00\r\n"
                        "\"\",\"\",3,12.0,22.0,32.00\r\n");

    FBuilding* row = Prefs()->NewBuilding();
    row->SetName("Homes");
    row->averageHeight.value = 25;
    row->buildingPercentage = 40;
    Store(row, {{"b", 7, 0, 100, 1}, {"b", 8, 50, 100, 2}});
    auto* buildings = OpenByCommand<FBuildingLineInputTable>(157);
    ASSERT_NE(buildings, nullptr);
    EXPECT_EQ(Cell(*buildings, 1, 5).substr(0, 21), " INPUT: BUILDING ROWS");
    EXPECT_EQ(Cell(*buildings, 3, 12), "  %");
    EXPECT_EQ(DataRows(*buildings), (Rows{" Homes\t25.00 \t40 \t\t7 \t0.0 \t100.0 \t1.00 \r",
                                          "\t\t\t\t8 \t50.0 \t100.0 \t2.00 \r"}));
    EXPECT_EQ(Export(), "\"Homes\",25.00,40,\"\",7,0.0,100.0,1.00\r\n"
                        "\"\",\"\",\"\",\"\",8,50.0,100.0,2.00\r\n");
    // The height of 25 ft becomes 7.62 m, while the 40 percent is left as it is. The building
    // table was opened last and is the one exported.
    SetUnits(1, true);
    EXPECT_EQ(Export(), "\"Homes\",7.62,40,\"\",7,0.0,30.5,0.30\r\n"
                        "\"\",\"\",\"\",\"\",8,15.2,30.5,0.61\r\n");
    Activate(*terrain);
    // The terrain table was not active when the units changed, yet its values have to be in metres
    // as well: 30.5 ft x 0.3048 = 9.2964, written 9.30.
    EXPECT_EQ(Export(), "\"Ridge\",\"\",1,3.0,6.1,9.30\r\n"
                        "\"\",\"\",2,3.4,6.4,9.45\r\n"
                        "\"\",\"\",3,3.7,6.7,9.75\r\n");
    for (FPolylineObject* o : std::initializer_list<FPolylineObject*>{line, bare, row})
        o->Release();
}

TEST_F(InputTableTest, GroundZonesShowTheDefaultGroundZoneFirstAndFollowThePreferences) {
    // The run's default ground type is Lawn.
    auto* t = OpenByCommand<FGroundZoneInputTable>(159);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 20), " INPUT: GROUND ZONES");
    EXPECT_EQ(DataRows(*t), (Rows{" Default Ground Zone\t Lawn\t300 \t\t\t\t\r"}));
    // The model counts rows from 0 and the sheet from 1, so HeadingRowCount() without the + 1 is
    // the first row after the headings.
    EXPECT_TRUE(t->Sheet().model()->index(t->HeadingRowCount(), 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(Export(), "");

    FGroundZone* custom = Prefs()->NewGroundZone();
    custom->SetName("Pond");
    // Type 8 is Custom and shows the zone's own resistivity of 1234. Type 9, used below, has no
    // name and shows <unknown> with 20000.
    custom->groundType = 8;
    custom->flowResistivity = 1234;
    Store(custom, {{"g", 1, 0, 0, 0}, {"g", 2, 10, 0, 0}, {"g", 3, 10, 10, 0}});
    FGroundZone* odd = Prefs()->NewGroundZone();
    odd->SetName("Odd");
    odd->groundType = 9;
    odd->notes = "check";
    Store(odd, {{"g", 4, 1, 2, 3}});
    Notify(vnObjectAdded, custom);
    Notify(vnObjectAdded, odd);
    EXPECT_EQ(
        DataRows(*t),
        (Rows{" Default Ground Zone\t Lawn\t300 \t\t\t\t\r", " Pond\t Custom\t1234 \t\t1 \t0.0 \t0.0 \r",
              "\t\t\t\t2 \t10.0 \t0.0 \r", "\t\t\t\t3 \t10.0 \t10.0 \r",
              " Odd\t <unknown>\t20000 \t\t4 \t1.0 \t2.0 \r", "Odd  check\t\t\t\t\t\t\r"}));
    // A changed zone stays after the default row.
    custom->SetName("Pond 2");
    ASSERT_EQ(custom->Store(3), PtOK);
    Notify(vnObjectChanged, custom);
    EXPECT_EQ(DataRows(*t)[1], " Pond 2\t Custom\t1234 \t\t1 \t0.0 \t0.0 \r");
    // The default row has the same kind as the point rows: one default, three of Pond 2 and one of
    // Odd make five, followed by Odd's note.
    EXPECT_EQ(Kinds(*t), (std::vector<int>{1, 1, 1, 1, 1, 2}));

    FPreferences* p = Prefs();
    // Changes the default from Lawn, 300, to Hard Soil, 5000. The first row must follow when the
    // views are told that the preferences changed, without the table being opened again.
    p->groundTypeDefault = 2;
    ASSERT_EQ(p->Store(3), PtOK);
    doc->NotifyViews(vnPreferencesChanged, 0);
    EXPECT_EQ(DataRows(*t)[0], " Default Ground Zone\t Hard Soil\t5000 \t\t\t\t\r");
    // The default row is never exported; x and y keep one decimal in metres.
    EXPECT_EQ(Export(), "\"Pond 2\",\"Custom\",1234,\"\",1,0.0,0.0\r\n"
                        "\"\",\"\",\"\",\"\",2,10.0,0.0\r\n"
                        "\"\",\"\",\"\",\"\",3,10.0,10.0\r\n"
                        "\"Odd\",\"<unknown>\",20000,\"\",4,1.0,2.0\r\n");
    SetUnits(1, true);
    EXPECT_EQ(Export(), "\"Pond 2\",\"Custom\",1234,\"\",1,0.0,0.0\r\n"
                        "\"\",\"\",\"\",\"\",2,3.0,0.0\r\n"
                        "\"\",\"\",\"\",\"\",3,3.0,3.0\r\n"
                        "\"Odd\",\"<unknown>\",20000,\"\",4,0.3,0.6\r\n");
    custom->Release();
    odd->Release();
}

TEST_F(InputTableTest, TreeAndContourZonesShowTheirValuesOnTheFirstPointsRow) {
    FTreeZone* trees = Prefs()->NewTreeZone();
    trees->SetName("Woods");
    trees->averageHeight.value = 30;
    Store(trees, {{"t", 1, 0, 0, 1.25f}, {"t", 2, 10, 0, 2}});
    auto* t = OpenByCommand<FTreeZoneInputTable>(160);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 18), " INPUT: TREE ZONES");
    EXPECT_EQ(DataRows(*t),
              (Rows{" Woods\t30.00 \t\t1 \t0.0 \t0.0 \t1.25 \r", "\t\t\t2 \t10.0 \t0.0 \t2.00 \r"}));
    EXPECT_EQ(Export(), "\"Woods\",30.00,\"\",1,0.0,0.0,1.25\r\n"
                        "\"\",\"\",\"\",2,10.0,0.0,2.00\r\n");
    FContourZone* zone = Prefs()->NewContourZone();
    zone->SetName("Grid");
    Store(zone, {{"c", 3, 0, 0, 0}, {"c", 4, 100, 0, 0}, {"c", 5, 100, 100, 0}});
    auto* c = OpenByCommand<FContourZoneInputTable>(285);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Cell(*c, 1, 5).substr(0, 21), " INPUT: CONTOUR ZONES");
    EXPECT_EQ(Cell(*c, 4, 13), " dB");
    // The test sets only the zone's name, so 5.00, 200.00 and 1 come from the run's preferences.
    EXPECT_EQ(DataRows(*c), (Rows{" Grid\t5.00 \t200.00 \t1 \t\t3 \t0.0 \t0.0 \r",
                                  "\t\t\t\t\t4 \t100.0 \t0.0 \r", "\t\t\t\t\t5 \t100.0 \t100.0 \r"}));
    EXPECT_EQ(Export(), "\"Grid\",5.00,200.00,1,\"\",3,0.0,0.0\r\n"
                        "\"\",\"\",\"\",\"\",\"\",4,100.0,0.0\r\n"
                        "\"\",\"\",\"\",\"\",\"\",5,100.0,100.0\r\n");
    SetUnits(1, true);
    // 5 ft and 200 ft become 1.52 and 60.96 m, while the value in dB stays 1.
    EXPECT_EQ(Export(), "\"Grid\",1.52,60.96,1,\"\",3,0.0,0.0\r\n"
                        "\"\",\"\",\"\",\"\",\"\",4,30.5,0.0\r\n"
                        "\"\",\"\",\"\",\"\",\"\",5,30.5,30.5\r\n");
    Activate(*t);
    EXPECT_EQ(Export(), "\"Woods\",9.14,\"\",1,0.0,0.0,0.38\r\n"
                        "\"\",\"\",\"\",2,3.0,0.0,0.61\r\n");
    trees->Release();
    zone->Release();
}

TEST_F(InputTableTest, AnEditAppliedInTheObjectsDialogIsStoredAndShowsInTheTable) {
    FBuilding* row = Prefs()->NewBuilding();
    row->SetName("Homes");
    row->averageHeight.value = 25;
    Store(row, {{"b", 7, 0, 100, 1}, {"b", 8, 50, 100, 2}});
    auto* t = OpenByCommand<FBuildingLineInputTable>(157);
    ASSERT_NE(t, nullptr);
    // Fixes the starting value, so that the 33.00 seen later can be put down to the edit.
    ASSERT_EQ(Cell(*t, 2, t->HeadingRowCount() + 1), "25.00 ");
    // Input > Building Rows, the row picked in the table, a new height typed and applied.
    auto* dialog = OpenByCommand<FBuildingDialog>(68);
    ASSERT_NE(dialog, nullptr);
    t->Sheet().SelectBlock(0, t->HeadingRowCount() + 1, -1, t->HeadingRowCount() + 1);
    // The selection made in the table has to reach the open dialog, otherwise the typing below
    // would change some other object.
    ASSERT_EQ(dialog->GetCurrentObject(), row);
    auto* height = dialog->CurrentPage()->ControlAs<QLineEdit>(201);
    ASSERT_NE(height, nullptr);
    height->setFocus();
    // Selects the old text so that the typed digits replace it and are not added to it.
    height->selectAll();
    QTest::keyClicks(height, "33");
    auto* apply = dialog->ControlAs<QPushButton>(IDC_APPLY);
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_FLOAT_EQ(row->averageHeight.value, 33.0f);
    // The test sends no notification itself: applying the dialog has to bring the new height to
    // the table.
    EXPECT_EQ(Cell(*t, 2, t->HeadingRowCount() + 1), "33.00 ");
    // The dialog was opened after the table, so the table's window is made active again before the
    // export. The 20 in the expected line is the percentage from the preferences, as the test sets
    // none.
    Activate(*t);
    EXPECT_EQ(Export(), "\"Homes\",33.00,20,\"\",7,0.0,100.0,1.00\r\n"
                        "\"\",\"\",\"\",\"\",8,50.0,100.0,2.00\r\n");
    row->Release();
}
