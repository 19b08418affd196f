// The object input dialogs, opened from the Input menu of the running program and driven as a user would.
#include "views/ViewsFixture.h"

#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FTreeZone.h"
#include "UI/dialogs/input/FDialogText.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/dialogs/input/FObjectInputDialogs.h"
#include "UI/dialogs/input/FReceiverDialog.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Records what the run's views hear.
class RecordingView : public TView {
public:
    explicit RecordingView(TDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Recorder"; }
    // Returns false for every code, so the recorder only listens and never claims a notification
    // as handled.
    bool HandleNotification(int code, std::intptr_t) override {
        codes.push_back(code);
        return false;
    }
    // Codes in the order of arrival. A test with several phases clears it between them, or an
    // earlier phase's code would satisfy a later check.
    std::vector<int> codes;
};

class ObjectInputDialogsTest : public ViewsTest {
protected:
    void SetUp() override {
        // Before the program starts, so that its templates make the dialogs.
        InstallObjectInputDialogs();
        ViewsTest::SetUp();
        doc = NewSite();
        ASSERT_NE(doc, nullptr);
        // The run starts in feet, which the expected texts such as "X (ft)" rely on. A test that
        // wants metres switches with SetUnitSystem(1) itself.
        doc->SetUnitSystem(0);
    }

    // Gives the menu command, then searches the document's views for the first one of type D. The
    // result is null when the command opened no such dialog, so callers assert on it before using
    // it.
    template <class D> D* OpenDialog(int command) {
        Choose(command);
        Flush();
        for (TView* view : doc->GetViews())
            if (auto* d = dynamic_cast<D*>(view))
                return d;
        return nullptr;
    }

    // Sends real key events instead of calling setText, so the dialog sees an edit as it would
    // from a user. Selecting everything first makes the keys replace the old text: "25" typed over
    // "0.00" gives "25", not a mixture of both.
    static void TypeInto(QLineEdit* edit, const std::string& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    // A mouse click on a disabled button would do nothing without any message, so the state is
    // asserted first and the id printed. The assertions leave only this helper; the calling test
    // runs on.
    static void Click(FSegContDialog& dialog, int id) {
        auto* b = dialog.ControlAs<QPushButton>(id);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Looks the control up on the page shown now, so a pointer from before a tab switch belongs to
    // the other page. Ids repeat between dialogs: 201 is the height in the building dialog and the
    // flow resistivity in the ground zone dialog.
    static QLineEdit* PageEdit(FSegContDialog& dialog, int id) {
        return dialog.CurrentPage() ? dialog.CurrentPage()->ControlAs<QLineEdit>(id) : nullptr;
    }
    // Reads the name as the page shows it, which can differ from GetObjectName() while a typed
    // name has not been taken over. A current page is required here, unlike in PageEdit.
    static std::string PageName(FSegContDialog& dialog) {
        auto* combo = dialog.CurrentPage()->ControlAs<QComboBox>(IDC_NAME);
        return combo ? combo->currentText().toStdString() : std::string();
    }
    // Puts the run in the state where an Apply has results to discard. The state is stored, not
    // just set in memory, and the reference from GetPreferences is given back with Release.
    void SetResultsValid() {
        FPreferences* p = doc->GetPreferences();
        p->resultsState = 1;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }
    // Tells whether a recorded message box begins with the first 30 characters of the given dialog
    // text. Comparing only the beginning leaves out whatever is filled in further on, such as an
    // object's name. Boxes from before the last ClearRecord do not count.
    bool Asked(unsigned id) {
        const std::string head = DialogText(id).substr(0, 30);
        for (const FRecordedMessageBox& b : boxes.boxes)
            if (b.text.rfind(head, 0) == 0)
                return true;
        return false;
    }
    // Gives -1 for a missing set, so that a comparison with 0 passes only for a set that exists
    // and is empty.
    int32 Count(PtAllSetBase* set) { return set ? set->Count() : -1; }

    FVEPDocument* doc = nullptr;
};

// Follows one dialog through opening, New and a second menu command. The name is compared with the
// counter in the preferences because the default name is built from it.
TEST_F(ObjectInputDialogsTest, InputMenuOpensTheDialogInAChildWindowOnANewCounterNamedObject) {
    auto* dialog = OpenDialog<FBuildingDialog>(68);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(dialog->parentWidget()), nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString().rfind("Building Row Input : ", 0), 0u);
    // A run without building rows: one new, unsaved row.
    ASSERT_NE(dialog->GetCurrentObject(), nullptr);
    // The row exists in the dialog but not yet in the run, which is what later tests rely on when
    // they count no buildings before an Apply.
    EXPECT_FALSE(dialog->GetCurrentObject()->IsStored());
    EXPECT_EQ(PageEdit(*dialog, 202)->text().toStdString(), "20");
    EXPECT_EQ(PageEdit(*dialog, 201)->text().toStdString(), "0.00");
    EXPECT_EQ(dialog->Sheet()->GetCellText(2, 0), "X (ft)");
    const std::string first = PageName(*dialog);
    Click(*dialog, IDC_NEW);
    FPreferences* p = doc->GetPreferences();
    // The counter is read after the click, so the name shown must carry the counter's present
    // value and not the one before New.
    EXPECT_EQ(PageName(*dialog), "Building" + std::to_string(p->buildingCounter));
    EXPECT_NE(PageName(*dialog), first);
    p->Release();
    // The same command brings the open dialog forward instead of a second one.
    Choose(68);
    // Each view that is a building dialog adds 1, so a second dialog opened by the repeated
    // command would give 2.
    int dialogs = 0;
    for (TView* view : doc->GetViews())
        dialogs += dynamic_cast<FBuildingDialog*>(view) != nullptr;
    EXPECT_EQ(dialogs, 1);
}

// Walks through the type list by position: 0, 3, 4 and 7 bring fixed values and lock the field,
// while position 8 unlocks it for typing.
TEST_F(ObjectInputDialogsTest, GroundTypesShowTheirTableValueAndOnlyCustomIsTyped) {
    auto* dialog = OpenDialog<FGroundZoneDialog>(70);
    ASSERT_NE(dialog, nullptr);
    auto* type = dialog->CurrentPage()->ControlAs<QComboBox>(202);
    QLineEdit* flow = PageEdit(*dialog, 201);
    ASSERT_TRUE(type && flow);
    EXPECT_EQ(type->currentText().toStdString(), "Pavement");
    EXPECT_EQ(flow->text().toStdString(), "20000");
    EXPECT_FALSE(flow->isEnabled());
    // Qt emits activated only when a user picks an item, not when code calls setCurrentIndex. Each
    // choice below therefore sets the index and then emits the signal by hand, or the dialog would
    // never react.
    const auto choose = [&](int position) { emit type->activated(position); };
    type->setCurrentIndex(3);
    choose(3);
    EXPECT_EQ(flow->text().toStdString(), "500");
    EXPECT_FALSE(flow->isEnabled());
    type->setCurrentIndex(8);
    choose(8);
    EXPECT_EQ(flow->text().toStdString(), "0");
    EXPECT_TRUE(flow->isEnabled());
    // The typed value is there to be overwritten: choosing position 4 afterwards must show 300 and
    // not leave 12345 standing.
    TypeInto(flow, "12345");
    type->setCurrentIndex(4);
    choose(4);
    EXPECT_EQ(flow->text().toStdString(), "300");
    // Powder Snow's 10 lies below what a typed value may be, and still applies.
    type->setCurrentIndex(7);
    choose(7);
    EXPECT_TRUE(dialog->IsDirty());
    // Clears the record so that the count of 0 after Apply speaks for this Apply alone.
    boxes.ClearRecord();
    Click(*dialog, IDC_APPLY);
    EXPECT_FALSE(dialog->IsDirty());
    EXPECT_EQ(boxes.Count(), 0u);
    auto* zone = dynamic_cast<FGroundZone*>(dialog->GetCurrentObject());
    ASSERT_TRUE(zone && zone->IsStored());
    EXPECT_EQ(zone->groundType, 7);
    EXPECT_EQ(zone->flowResistivity, 10);
    // A custom value out of range is refused and the edit stays open.
    type->setCurrentIndex(8);
    choose(8);
    Click(*dialog, IDC_APPLY);
    EXPECT_TRUE(dialog->IsDirty());
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Value not in range 20 to 30000");
}

// Compares two Applies on a run with valid results. Both must send vnObjectChanged, but only the
// building's may bring up question 25616; after the contour zone's the stored state must still be
// 1.
TEST_F(ObjectInputDialogsTest, ApplyTellsTheViewsAndDiscardsResultsButContourZonesKeepThem) {
    SetResultsValid();
    // Created before the dialog applies anything, since a view hears only what is sent while it is
    // attached to the document.
    auto recorder = std::make_unique<RecordingView>(*doc);
    auto* building = OpenDialog<FBuildingDialog>(68);
    ASSERT_NE(building, nullptr);
    TypeInto(PageEdit(*building, 201), "25");
    EXPECT_TRUE(building->IsDirty());
    Click(*building, IDC_APPLY);
    EXPECT_FALSE(building->IsDirty());
    EXPECT_TRUE(Asked(25616));
    EXPECT_NE(std::find(recorder->codes.begin(), recorder->codes.end(), vnObjectChanged),
              recorder->codes.end());
    auto* b = dynamic_cast<FBuilding*>(building->GetCurrentObject());
    ASSERT_TRUE(b && b->IsStored());
    EXPECT_FLOAT_EQ(b->averageHeight.value, 25.0f);
    EXPECT_EQ(Count(doc->Buildings()), 1);

    // The building's Apply touched the results state, the boxes and the codes. All three are
    // reset, otherwise the checks on the contour zone could pass or fail on what the building left
    // behind.
    SetResultsValid();
    boxes.ClearRecord();
    recorder->codes.clear();
    auto* contour = OpenDialog<FContourZoneDialog>(72);
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(PageEdit(*contour, 204)->text().toStdString(), "1");
    EXPECT_EQ(PageEdit(*contour, 205)->text().toStdString(), "200.00");
    EXPECT_EQ(PageEdit(*contour, 202)->text().toStdString(), "5.00");
    TypeInto(PageEdit(*contour, 205), "150");
    Click(*contour, IDC_APPLY);
    // No question about the results, yet the views are told of the change as before: skipping the
    // one must not skip the other.
    EXPECT_FALSE(Asked(25616));
    EXPECT_NE(std::find(recorder->codes.begin(), recorder->codes.end(), vnObjectChanged),
              recorder->codes.end());
    FPreferences* p = doc->GetPreferences();
    EXPECT_EQ(p->resultsState, 1);
    p->Release();
    // The recorder is detached while the document it was created on still exists.
    recorder.reset();
}

// Only one input dialog may hold unapplied changes. The test goes through the three answers in
// turn, each starting from the state the previous one left: the building is dirty after Cancel,
// the tree after No, and the building again after Yes.
TEST_F(ObjectInputDialogsTest, SecondDialogsFirstChangeAsksTheFirstOne) {
    auto* building = OpenDialog<FBuildingDialog>(68);
    auto* tree = OpenDialog<FTreeDialog>(71);
    ASSERT_TRUE(building && tree);

    // Cancel: the second dialog's change is undone, the first keeps its edit.
    TypeInto(PageEdit(*building, 201), "30");
    ASSERT_TRUE(building->IsDirty());
    boxes.ClearRecord();
    // The answer has to be ready before the typing, because the question comes up while the
    // keystroke is being handled and not at some later step.
    boxes.Answer(IDCANCEL);
    // One character is one change. After Cancel has undone it, a further character would again be
    // a first change and could ask a second time.
    TypeInto(PageEdit(*tree, 201), "1");
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_TRUE(Asked(25619));
    EXPECT_NE(boxes.boxes[0].text.find("Building Row Input"), std::string::npos);
    EXPECT_EQ(boxes.boxes[0].style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_TRUE(building->IsDirty());
    EXPECT_FALSE(tree->IsDirty());
    // The refused change must leave no transaction open in the second dialog; a clean flag alone
    // would not show that.
    EXPECT_EQ(tree->TransactionLevel(), -1);

    // No: the first dialog reverts, the second begins its edit.
    boxes.Answer(IDNO);
    TypeInto(PageEdit(*tree, 201), "1");
    EXPECT_FALSE(building->IsDirty());
    EXPECT_TRUE(tree->IsDirty());
    // Answering No dropped the typed height, and the building row it belonged to was never stored.
    EXPECT_EQ(Count(doc->Buildings()), 0);

    // Yes: the first applies.
    boxes.Answer(IDYES);
    // The roles are now reversed: the tree zone holds the edit and the building dialog asks for
    // it. Yes stores the tree zone, so the run has one although its Apply button was never
    // clicked.
    TypeInto(PageEdit(*building, 201), "4");
    EXPECT_FALSE(tree->IsDirty());
    EXPECT_TRUE(building->IsDirty());
    EXPECT_EQ(Count(doc->TreeZones()), 1);
}

// A unit change comes in three steps: vnUnitsChanging while the old units still hold, the switch
// itself, then vnUnitsChanged. The pending edit must be settled in the first step, because the
// typed 10 means feet only until the switch.
TEST_F(ObjectInputDialogsTest, UnitChangeWhileEditingAsksAndShowsTheNewUnits) {
    auto* dialog = OpenDialog<FTreeDialog>(71);
    ASSERT_NE(dialog, nullptr);
    TypeInto(PageEdit(*dialog, 201), "10");
    boxes.ClearRecord();
    boxes.Answer(IDYES);
    doc->NotifyViews(vnUnitsChanging);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(Asked(25613));
    EXPECT_EQ(boxes.Last().style, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(dialog->IsDirty());
    doc->SetUnitSystem(1);
    doc->NotifyViews(vnUnitsChanged);
    EXPECT_EQ(dialog->Sheet()->GetCellText(2, 0), "X (m)");
    EXPECT_EQ(dialog->Sheet()->GetCellText(4, 0), "Z (ground) (m)");
    // The 10 typed in feet was applied by the Yes: 10 x 0.3048 = 3.048, shown with two decimals. A
    // value read again in the new units would still show 10.
    EXPECT_EQ(PageEdit(*dialog, 201)->text().toStdString(), "3.05");
    // Clean: nothing is asked.
    boxes.ClearRecord();
    doc->NotifyViews(vnUnitsChanging);
    EXPECT_EQ(boxes.Count(), 0u);
}

// The dialog needs a current object at all times, so deleting the last one must put a new,
// unstored one in its place. That one has no entry in the name list and cannot be deleted.
TEST_F(ObjectInputDialogsTest, DeletingTheOnlyObjectLeavesAFreshOne) {
    auto* dialog = OpenDialog<FElevationLineDialog>(69);
    ASSERT_NE(dialog, nullptr);
    TypeInto(dialog->CurrentPage()->ControlAs<QComboBox>(IDC_NAME)->lineEdit(), "Ridge");
    // Applied first because Delete is disabled for an object that is not stored, as the end of
    // this test shows.
    Click(*dialog, IDC_APPLY);
    ASSERT_EQ(Count(doc->ElevationLines()), 1);
    // Applied, it is listed and can be deleted.
    EXPECT_EQ(dialog->NameList().Count(), 1);
    // Attached after the Apply, so it hears the deletion without the earlier change.
    auto recorder = std::make_unique<RecordingView>(*doc);
    boxes.ClearRecord();
    boxes.Answer(IDYES);
    Click(*dialog, IDC_DELETE);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Delete the ENTIRE input object named: Ridge ?");
    EXPECT_EQ(boxes.boxes[0].caption, "Delete QAR Input Object");
    EXPECT_EQ(Count(doc->ElevationLines()), 0);
    EXPECT_NE(std::find(recorder->codes.begin(), recorder->codes.end(), vnObjectDeleted),
              recorder->codes.end());
    ASSERT_NE(dialog->GetCurrentObject(), nullptr);
    EXPECT_FALSE(dialog->GetCurrentObject()->IsStored());
    EXPECT_TRUE(dialog->NameList().IsEmpty());
    EXPECT_FALSE(dialog->ControlAs<QPushButton>(IDC_DELETE)->isEnabled());
    recorder.reset();
}

// The sheet belongs to the general page. Going to the notes must hide it by setting its columns to
// width 0, and coming back must restore the former widths.
TEST_F(ObjectInputDialogsTest, NotesTabHidesTheSheetColumnsAndGeneralShowsThem) {
    auto* dialog = OpenDialog<FGroundZoneDialog>(70);
    ASSERT_NE(dialog, nullptr);
    TSpreadSheet* sheet = dialog->Sheet();
    const double width = sheet->GetColumnWidth(2);
    // With a width of 0 at the start, the final comparison would pass even if the columns stayed
    // hidden.
    ASSERT_GT(width, 0);
    emit dialog->TabControl()->tabBarClicked(1);
    dialog->TabControl()->onTabClicked(1);
    EXPECT_EQ(dialog->CurrentIndex(), 1);
    for (int c = 0; c <= 3; ++c)
        EXPECT_EQ(sheet->GetColumnWidth(c), 0) << c;
    EXPECT_NE(dialog->CurrentPage()->ControlAs<QPlainTextEdit>(203), nullptr);
    // Command 164 follows the page: enabled with the notes, disabled again on the general page.
    EXPECT_TRUE(Enabled(164));
    dialog->TabControl()->onTabClicked(0);
    EXPECT_EQ(dialog->CurrentIndex(), 0);
    EXPECT_EQ(sheet->GetColumnWidth(2), width);
    EXPECT_FALSE(Enabled(164));
    // 24337 is the command that opens the print dialog; it has nothing to act on while an input
    // dialog is active.
    EXPECT_FALSE(Enabled(24337));
}

// One row of text with the expected outcome. When readable is false the remaining members are not
// compared.
struct RowCase {
    const char* text;
    bool readable;
    long number;
    // How many coordinates are read after the number. Only that many entries of values are
    // compared; for "7\t100" it is 1.
    int taken;
    double values[3];
};

TEST(RowFieldsTest, ParsesEachFormatsFields) {
    // A comma counts as a thousands separator only when exactly three digits follow it: "1,234.5"
    // gives 1234.5 and "12,345,678" gives 12345678, while "62,5", "1,23" and "1,2345" make the
    // whole row unreadable. Letters are no such failure: "x\tabc\t5" is readable and gives number
    // 0 and values 0 and 5.
    const RowCase cases[] = {
        {"3\t10\t20\t5\r", true, 3, 3, {10, 20, 5}},
        {"7\t100", true, 7, 1, {100}},
        {"7", true, 7, 0, {}},
        {"4\t10\t20\t30", true, 4, 3, {10, 20, 30}},
        {"2\t1,234.5\t12,345,678\t-1,000", true, 2, 3, {1234.5, 12345678, -1000}},
        {"2\t62,5\t1\t1", false, 0, 0, {}},
        {"2\t1,23\t1\t1", false, 0, 0, {}},
        {"2\t1,2345\t1", false, 0, 0, {}},
        {"x\tabc\t5", true, 0, 2, {0, 5}},
    };
    for (const RowCase& c : cases) {
        // A new object for each case, so no value of the previous row can hide a field that was
        // not filled.
        FRowFields f;
        EXPECT_EQ(ParseRowFields(c.text, 3, f), c.readable) << c.text;
        if (!c.readable)
            continue;
        EXPECT_EQ(f.number, c.number) << c.text;
        EXPECT_EQ(f.taken, c.taken) << c.text;
        for (int i = 0; i < c.taken; ++i)
            EXPECT_DOUBLE_EQ(f.values[i], c.values[i]) << c.text << " " << i;
    }
    // The contour-zone format takes two coordinates; a fourth field is ignored.
    FRowFields f;
    // The second argument limits the coordinates: with 2 the values 10 and 20 are taken and 30 is
    // left out, where the same text with 3 takes them all.
    ASSERT_TRUE(ParseRowFields("4\t10\t20\t30", 2, f));
    EXPECT_EQ(f.taken, 2);
}

TEST_F(ObjectInputDialogsTest, RowTextsOfEachDialogInMetricUnits) {
    // Switched before the dialogs open, so they start out in metres and no unit notifications are
    // needed.
    doc->SetUnitSystem(1);
    auto* terrain = OpenDialog<FElevationLineDialog>(69);
    auto* contour = OpenDialog<FContourZoneDialog>(72);
    auto* ground = OpenDialog<FGroundZoneDialog>(70);
    ASSERT_TRUE(terrain && contour && ground);
    FNamedPoint point;
    // A preset height that must be replaced, because the terrain format includes z: 5.5 m / 0.3048
    // = 18.04 ft.
    point.z.value = 1.0f;
    ASSERT_TRUE(terrain->ParseRowText("3\t10\t20\t5.5\r", &point));
    EXPECT_EQ(point.pointNumber, 3);
    EXPECT_NEAR(point.x.value, 32.81, 0.01);
    EXPECT_NEAR(point.z.value, 18.04, 0.01);
    // The row begins with the point's own number 3, not with the 1 passed along. Its height must
    // come back from 18.04 ft as 5.500000, followed by the carriage return.
    EXPECT_EQ(terrain->GetRowText(&point, 1).substr(0, 2), "3\t");
    EXPECT_NE(terrain->GetRowText(&point, 1).find("\t5.500000\r"), std::string::npos);
    FPoint corner;
    // A preset height that must survive: the contour zone reads x and y only, so the 30 in the
    // fourth field does not reach z.
    corner.z.value = 7.0f;
    ASSERT_TRUE(contour->ParseRowText("4\t10\t20\t30\r", &corner));
    EXPECT_NEAR(corner.y.value, 65.62, 0.01);
    EXPECT_FLOAT_EQ(corner.z.value, 7.0f);
    const std::string cornerRow = contour->GetRowText(&corner, 1);
    // Two tabs separate three fields: number, x and y.
    EXPECT_EQ(std::count(cornerRow.begin(), cornerRow.end(), '\t'), 2);
    // Pasting the number alone changes only the number.
    FNamedPoint zonePoint;
    zonePoint.x.value = 9.0f;
    ASSERT_TRUE(ground->ParseRowText("7\r", &zonePoint));
    EXPECT_EQ(zonePoint.pointNumber, 7);
    // Still exactly 9, neither cleared nor converted, since no coordinate was in the text.
    EXPECT_FLOAT_EQ(zonePoint.x.value, 9.0f);
    // An unreadable row must fail before anything is written, or the point would be left half
    // changed.
    EXPECT_FALSE(ground->ParseRowText("7\t62,5\r", &zonePoint));
    EXPECT_FLOAT_EQ(zonePoint.x.value, 9.0f);
}

// Pastes a block as a spreadsheet program would supply it, with tabs between fields and a line end
// after each row, then reads the stored points back.
TEST_F(ObjectInputDialogsTest, PointsPastedFromTheClipboardBecomeTheObjectsPoints) {
    auto* dialog = OpenDialog<FBuildingDialog>(68);
    ASSERT_NE(dialog, nullptr);
    // Each command 293 appends a row. Three are needed because the paste fills existing rows only.
    for (int i = 0; i < 3; ++i)
        Choose(293);
    ASSERT_EQ(dialog->Sheet()->GetMaxRows(), 3);
    ASSERT_TRUE(dialog->IsDirty());
    // Ends the edit begun by the appended rows; the dirty flag checked after the paste is then the
    // paste's own doing.
    Click(*dialog, IDC_APPLY);
    // Four lines meet a sheet of three rows, and the fourth must be dropped without adding a
    // point. The "1,000" in the second line has to arrive as 1000.
    QApplication::clipboard()->setText("1\t10\t20\t5\r\n2\t1,000\t-20\t6\r\n3\t30\t40\t7\r\n4\t1\t1\t1\r\n");
    // One selected cell in the first row marks where the paste begins; the lines go downwards from
    // there.
    dialog->Sheet()->SelectBlock(1, 1, 1, 1);
    Choose(24324);
    EXPECT_TRUE(dialog->IsDirty());
    Click(*dialog, IDC_APPLY);
    FPointOnDemandLSet* points = dialog->GetPointList();
    ASSERT_EQ(points->Count(), 3);
    // The run is in feet, so the values are stored just as they were pasted.
    const float expected[3][3] = {{10, 20, 5}, {1000, -20, 6}, {30, 40, 7}};
    for (int i = 0; i < 3; ++i) {
        FPoint* p = nullptr;
        // Each point obtained with Get is handed back with PutBack after its values are read.
        ASSERT_EQ(points->Get(p, i, PtFromStart), PtOK);
        EXPECT_FLOAT_EQ(p->x.value, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(p->y.value, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(p->z.value, expected[i][2]) << i;
        points->PutBack(p);
    }
    // A decimal comma is refused with a message, and the point keeps its value.
    boxes.ClearRecord();
    QApplication::clipboard()->setText("1\t62,5\t20\t5\r\n");
    dialog->Sheet()->SelectBlock(1, 1, 1, 1);
    Choose(24324);
    Click(*dialog, IDC_APPLY);
    EXPECT_TRUE(Asked(25698));
    FPoint* p = nullptr;
    ASSERT_EQ(points->Get(p, 0, PtFromStart), PtOK);
    EXPECT_FLOAT_EQ(p->x.value, 10.0f);
    points->PutBack(p);
}

// Revert must bring back both the point list and the sheet, so each round checks the two counts.
// Both rounds start from the same two stored points.
TEST_F(ObjectInputDialogsTest, RevertUndoesInsertedAppendedAndDeletedRows) {
    auto* dialog = OpenDialog<FTreeDialog>(71);
    ASSERT_NE(dialog, nullptr);
    Choose(293);
    Choose(293);
    // Without this Apply the two rows would be part of the open edit, and Revert would remove them
    // as well.
    Click(*dialog, IDC_APPLY);
    ASSERT_EQ(dialog->GetPointList()->Count(), 2);
    ASSERT_FALSE(dialog->IsDirty());

    // The -1 as last column selects the whole row 1, the row command 153 works from. The count
    // goes from 2 to 3 and back to 2.
    dialog->Sheet()->SelectBlock(1, 1, -1, 1);
    Choose(153);
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(dialog->GetPointList()->Count(), 3);
    dialog->Revert();
    EXPECT_EQ(dialog->GetPointList()->Count(), 2);
    EXPECT_EQ(dialog->Sheet()->GetMaxRows(), 2);

    // The same for deletion: command 152 takes the second row, leaving 1 point until Revert
    // restores it.
    dialog->Sheet()->SelectBlock(1, 2, -1, 2);
    Choose(152);
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(dialog->GetPointList()->Count(), 1);
    dialog->Revert();
    EXPECT_EQ(dialog->GetPointList()->Count(), 2);
    EXPECT_EQ(dialog->Sheet()->GetMaxRows(), 2);
}

} // namespace

namespace {

// Records the objects and points announced as selected.
class SelectionRecorder : public TView {
public:
    explicit SelectionRecorder(TDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Selection Recorder"; }
    // The item is the address of a ViewNotificationStruct only with vnObjectSelected, so the code
    // is checked before the cast. The object's point is optional: an announcement without one adds
    // a null, which keeps one entry for each announcement.
    bool HandleNotification(int code, std::intptr_t item) override {
        if (code == vnObjectSelected) {
            auto* record = reinterpret_cast<ViewNotificationStruct*>(item);
            PtObject* point = nullptr;
            // Loaded() is read only after LoadTarget has succeeded.
            if (record->second.HasTarget() && record->second.LoadTarget() == PtOK)
                point = record->second.Loaded();
            points.push_back(point);
        }
        return false;
    }
    std::vector<PtObject*> points;
};

// Covers both directions: the dialog reacting to selections announced by others, then the sheet
// announcing its own.
TEST_F(ObjectInputDialogsTest, SelectionsOfOtherKindsAreIgnoredAndSheetRowsNameTheirSegment) {
    auto* dialog = OpenDialog<FBuildingDialog>(68);
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 3; ++i)
        Choose(293);
    TypeInto(dialog->CurrentPage()->ControlAs<QComboBox>(IDC_NAME)->lineEdit(), "Row A");
    Click(*dialog, IDC_APPLY);
    FPolylineObject* rowA = dialog->GetCurrentObject();
    // Moves the dialog away from Row A, otherwise the later selection of Row A would show nothing.
    Click(*dialog, IDC_NEW);
    ASSERT_NE(dialog->GetCurrentObject(), rowA);

    // A receiver selected elsewhere changes nothing; the building row becomes current.
    FReceiver* receiver = doc->FindReceiverByName("R0");
    ASSERT_NE(receiver, nullptr);
    ViewNotificationStruct other;
    // The kind of object is what the dialog judges by. With a receiver's kind the notification
    // must pass without effect.
    other.viewType = receiver->GetKind();
    other.object.SetTarget(receiver);
    doc->NotifyViews(vnObjectSelected, reinterpret_cast<std::intptr_t>(&other));
    EXPECT_NE(dialog->GetCurrentObject(), rowA);
    receiver->Release();
    ViewNotificationStruct mine;
    mine.viewType = kViewBuildingRow;
    mine.object.SetTarget(rowA);
    doc->NotifyViews(vnObjectSelected, reinterpret_cast<std::intptr_t>(&mine));
    EXPECT_EQ(dialog->GetCurrentObject(), rowA);
    EXPECT_EQ(PageName(*dialog), "Row A");

    // A whole row announces its segment's start; the last row the last segment.
    auto recorder = std::make_unique<SelectionRecorder>(*doc);
    FPointOnDemandLSet* points = dialog->GetPointList();
    // The points are held until the comparison is done, because the recorder's entries are
    // compared by address.
    std::vector<FPoint*> held(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(points->Get(held[std::size_t(i)], i, PtFromStart), PtOK);
    // With three points there are two segments. Row 1 announces the first point, and row 3, which
    // starts no segment, announces the second point. The last block covers columns 2 to 3 only, is
    // no whole row and announces nothing, hence two entries and not three.
    dialog->Sheet()->SelectBlock(1, 1, -1, 1);
    dialog->Sheet()->SelectBlock(1, 3, -1, 3);
    dialog->Sheet()->SelectBlock(2, 2, 3, 2);
    ASSERT_EQ(recorder->points.size(), 2u);
    EXPECT_EQ(recorder->points[0], held[0]);
    EXPECT_EQ(recorder->points[1], held[1]);
    for (FPoint* p : held)
        points->PutBack(p);
    recorder.reset();
}

TEST_F(ObjectInputDialogsTest, EscapeClosesEachInputDialogAsItsCloseButtonDoesAndEnterInAPageClosesNothing) {
    const std::pair<int, const char*> dialogs[] = {
        {65, "Roadway Input"},      {66, "Receiver Input"},     {67, "Barrier Input"},
        {68, "Building Row Input"}, {69, "Terrain Line Input"}, {70, "Ground Zone Input"},
        {71, "Tree Zone Input"},    {72, "Contour Zone Input"}, {77, "User-defined Vehicles"}};
    // Finds an open dialog by its title, since the nine dialogs are of different classes and share
    // only the base. Null means it is closed.
    const auto open = [this](const char* title) -> FSegContDialog* {
        for (TView* view : doc->GetViews())
            if (auto* d = dynamic_cast<FSegContDialog*>(view); d && std::string(d->GetViewName()) == title)
                return d;
        return nullptr;
    };
    for (const auto& [command, title] : dialogs) {
        SCOPED_TRACE(title);
        Choose(command);
        Flush();
        FSegContDialog* dialog = open(title);
        ASSERT_NE(dialog, nullptr);
        // A field of the page, clicked into.
        auto* field = dialog->CurrentPage() ? dialog->CurrentPage()->findChild<QLineEdit*>() : nullptr;
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Return);
        Flush();
        // The same pointer must be found, so a dialog that closed and opened again would not pass.
        ASSERT_EQ(open(title), dialog) << "Enter in a page closes nothing";
        EXPECT_TRUE(dialog->CurrentPage()->isVisible());
        QTest::keyClick(field, Qt::Key_Escape);
        Flush();
        // Looked up by title again; the pointer from before is not used once the dialog may be
        // gone.
        EXPECT_EQ(open(title), nullptr) << "Escape closes the dialog";
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    }

    // With an unapplied change Escape asks as Close does: Cancel keeps the dialog and its change, No
    // closes it and stores nothing.
    auto* dialog = OpenDialog<FTreeDialog>(71);
    ASSERT_NE(dialog, nullptr);
    TypeInto(PageEdit(*dialog, 201), "12");
    ASSERT_TRUE(dialog->IsDirty());
    boxes.Answer(IDCANCEL);
    // The field is fetched anew for each key, so the key goes to whatever page the dialog shows at
    // that moment.
    QTest::keyClick(PageEdit(*dialog, 201), Qt::Key_Escape);
    Flush();
    EXPECT_TRUE(Asked(IDS_APPLY_BEFORE_CLOSE));
    ASSERT_EQ(open("Tree Zone Input"), dialog);
    EXPECT_TRUE(dialog->IsDirty());
    boxes.Answer(IDNO);
    QTest::keyClick(PageEdit(*dialog, 201), Qt::Key_Escape);
    Flush();
    EXPECT_EQ(open("Tree Zone Input"), nullptr);
    EXPECT_EQ(Count(doc->TreeZones()), 0);
}

// The page is asked before it is left. If it refuses, three things must agree: the page shown, the
// dialog's index and the tab marked in the strip.
TEST_F(ObjectInputDialogsTest, APageThatRefusesToCloseKeepsItsTab) {
    auto* dialog = OpenDialog<FReceiverDialog>(66);
    ASSERT_NE(dialog, nullptr);
    FChildTabDialog* general = dialog->CurrentPage();
    TypeInto(PageEdit(*dialog, 230), "70000"); // dwelling units, 0 to 30000
    boxes.ClearRecord();
    // Clicks on the strip itself, not on its handler. The strip then moves its own mark as it
    // would for a user, and the dialog has to put that mark back when the page refuses.
    const auto clickTab = [dialog](int tab) {
        TTabStrip* strip = dialog->TabControl();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
        Flush();
    };
    clickTab(1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Value not in range 0 to 30000");
    EXPECT_EQ(dialog->CurrentPage(), general);
    EXPECT_EQ(dialog->CurrentIndex(), 0);
    EXPECT_EQ(dialog->TabControl()->currentIndex(), 0) << "the strip shows the tab of the page that stays";

    TypeInto(PageEdit(*dialog, 230), "7");
    boxes.ClearRecord();
    clickTab(1);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    EXPECT_EQ(dialog->CurrentIndex(), 1);
    EXPECT_EQ(dialog->TabControl()->currentIndex(), 1);
    EXPECT_NE(dialog->CurrentPage(), general);
}

// A name typed but not applied is settled when the page is left. The outcome depends on the name:
// one already taken is dropped, a free one renames the object at once, and the run learns of it
// only at Apply.
TEST_F(ObjectInputDialogsTest, ATabSwitchRenamesWithANewNameButNeverWithAnotherObjectsName) {
    auto* dialog = OpenDialog<FReceiverDialog>(66);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->NameList().Count(), 2);
    ASSERT_EQ(dialog->GetObjectName(), "R0");
    // Every page has its own name box, so it is looked up on the current page each time.
    const auto typeName = [dialog](const char* name) {
        TypeInto(dialog->CurrentPage()->ControlAs<QComboBox>(IDC_NAME)->lineEdit(), name);
    };
    // Goes to whichever of the first two tabs is not shown, so repeated calls alternate between
    // them.
    const auto switchTab = [dialog] {
        const int other = dialog->CurrentIndex() == 0 ? 1 : 0;
        TTabStrip* strip = dialog->TabControl();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(other).center());
        Flush();
        ASSERT_EQ(dialog->CurrentIndex(), other);
    };
    const auto names = [dialog] {
        std::vector<std::string> out;
        for (int i = 0; i < dialog->NameList().Count(); ++i)
            out.push_back(dialog->NameList().NameAt(i));
        return out;
    };

    // Another object's name: nothing is renamed.
    typeName("R1");
    switchTab();
    EXPECT_EQ(dialog->GetObjectName(), "R0");
    EXPECT_EQ(names(), (std::vector<std::string>{"R0", "R1"}));
    // A new name renames the object and its entry before any Apply; the run still holds the old one.
    typeName("North");
    switchTab();
    EXPECT_EQ(dialog->GetObjectName(), "North");
    EXPECT_EQ(names(), (std::vector<std::string>{"North", "R1"}));
    EXPECT_EQ(PageName(*dialog), "North");
    // The run still finds the receiver under R0, which shows that the rename has stayed in the
    // dialog. A receiver that is found comes with a reference to release.
    FReceiver* stored = doc->FindReceiverByName("R0");
    EXPECT_NE(stored, nullptr) << "not stored before Apply";
    if (stored)
        stored->Release();
    Click(*dialog, IDC_APPLY);
    // A new object that was never applied takes the name but gets no entry.
    Click(*dialog, IDC_NEW);
    ASSERT_FALSE(dialog->GetCurrentObject()->IsStored());
    typeName("Fresh");
    switchTab();
    EXPECT_EQ(dialog->GetObjectName(), "Fresh");
    // Fresh is missing from the list because only stored objects have entries there.
    EXPECT_EQ(names(), (std::vector<std::string>{"North", "R1"}));
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}
} // namespace

namespace {

// Starts with a value that Apply refuses, so the edit is still open when Close is clicked. Cancel
// then keeps it and No throws it away.
TEST_F(ObjectInputDialogsTest, CloseWithUnappliedChangesAsksAndCancelKeepsTheDialog) {
    auto* dialog = OpenDialog<FBuildingDialog>(68);
    ASSERT_NE(dialog, nullptr);
    // Out of range: refused with the validator's message, the edit stays open.
    TypeInto(PageEdit(*dialog, 202), "15");
    boxes.ClearRecord();
    Click(*dialog, IDC_APPLY);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Value not in range 20 to 80");
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(Count(doc->Buildings()), 0);

    boxes.ClearRecord();
    boxes.Answer(IDCANCEL);
    Click(*dialog, IDC_CLOSE);
    Flush();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(Asked(25657));
    bool open = false;
    // Compares addresses only. The dialog may be used again after the assertion below has shown
    // that it is still among the views.
    for (TView* view : doc->GetViews())
        open = open || view == dialog;
    ASSERT_TRUE(open);
    EXPECT_TRUE(dialog->IsDirty());

    boxes.Answer(IDNO);
    Click(*dialog, IDC_CLOSE);
    Flush();
    // Searches by type this time, because the old pointer may refer to a dialog that no longer
    // exists.
    for (TView* view : doc->GetViews())
        EXPECT_EQ(dynamic_cast<FBuildingDialog*>(view), nullptr);
    EXPECT_EQ(Count(doc->Buildings()), 0);
}

} // namespace
