/*
 * Gives the table tests a running application with one run document, tables to check cell by cell,
 * and helpers that act on them as a user or another view would. A test stores objects in the run's
 * database, opens a table through its registered template, then chooses commands or sends
 * notifications and reads the sheet's cells back. Receiver rows hold on-demand references and load
 * their receiver when they are written, so rows, notifications and tests meet in the database.
 * Answers for the scripted dialogs have to be set before the command that asks for them.
 */
#pragma once
// A small receiver table of the tests' own, built from design-time cells as the program's tables are, and
// the program's application object on a temporary installation so that commands reach the table through
// the menus' router.

#include "ModalWatchdog.h"
#include "TempDir.h"

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/FTableView.h"
#include "TABLES/tablestream.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/shell/newproApp.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/docview/TDocManager.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Help.h"
#include "platform/gui/Timers.h"
#include "platform/objdb/PtCodes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstring>
#include <string>
#include <vector>

// QApplication keeps references to argc and argv for its whole life, so these are static. The
// object is made on the first call, shared by later tests and not deleted.
inline QApplication& TablesTestApp() {
    static int argc = 1;
    static char name[] = "test_tables";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    WatchModalWindows();
    return *app;
}

// The design: four columns; rows 1 to 6 the standard heading templates, 7 a line, 8 and 9 column titles,
// 10 the units, 11 a line.
inline FTableDesign TestTableDesign() {
    // The rows and the borders are zero-based lists with one entry for each of the 11 heading
    // rows. The table puts a blank line on top, so entry i shows in sheet row i + 2: the titles in
    // entry 7 stand in sheet row 9.
    FTableDesign d;
    d.columns = 4;
    d.headingRows = 11;
    d.columnWidths = {10, 8, 8, 12};
    d.rows = {" %O\t\t\t %D", " %A\t\t\t %V", "", " %T",
              " %P\t %p",     " %R\t %r",     "", " Flow\t Name\t Ctl\t Height",
              " %c\t\t\t",    " \t\t\t %uL",  ""};
    d.borders.resize(11);
    d.borders[7] = {1 | 4, 4, 4, 2 | 4};
    d.borders[8] = {1, 0, 0, 2};
    d.borders[9] = {1 | 8, 8, 8, 2 | 8};
    d.width = 420;
    d.height = 360;
    return d;
}

// A receiver's row: flow-control name of its dwelling units (0: an empty cell), its name, the flow-control
// name of its adjustment factor (0: an empty cell) and its height with two decimals.
class FTestReceiverRow : public FSpreadRow {
public:
    explicit FTestReceiverRow(FReceiver* r, PtObject* point = nullptr) {
        ref.SetTarget(r);
        // Without a point the second reference stays without a target, which makes this a plain
        // row of the receiver.
        if (point)
            second.SetTarget(point);
    }
    const PtOnDemandBase* GetObjectRef() const override { return &ref; }
    const PtOnDemandBase* GetSecondRef() const override { return &second; }
    int GetRowKind() const override { return kRowData; }
    // Loads the receiver anew for each write, so the row keeps no copies of its values. When it
    // can't be loaded nothing is written, not even the row end, though the attempt is counted.
    void WriteCells(tablestream& s) override {
        ++writes;
        FReceiver* r = nullptr;
        if (ref.LoadTarget(r) || !r)
            return;
        // The leading blank shows in the sheet and is dropped by the export stream; a flow control
        // of 0 then leaves one blank in the sheet and an empty cell in the export.
        PutBlank(s);
        PutFlowControl(s, r->dwellingUnits);
        NextCell(s);
        PutBlank(s);
        PutString(s, r->name);
        NextCell(s);
        PutBlank(s);
        PutFlowControl(s, r->adjustmentFactor);
        NextCell(s);
        PutBlank(s);
        s.precision(2);
        PutConverted(s, r->heightAboveGround);
        s.precision(1);
        EndRow(s);
        ref.UnloadTarget();
    }
    // Hands the caller a retained receiver to release, or null when it can't be loaded. It is
    // retained before the reference is unloaded, so the pointer outlives the unload.
    void GetObjects(FObject*& object, PtObject*& second) override {
        second = nullptr;
        FReceiver* r = nullptr;
        object = ref.LoadTarget(r) == PtOK ? r : nullptr;
        if (object)
            object->Retain();
        ref.UnloadTarget();
    }
    PtOnDemand<FReceiver> ref;
    PtOnDemand<PtObject> second;
    static inline int writes = 0;
};

inline constexpr char kTestTableName[] = "Receiver Test Table";

class FTestTable : public FTableView {
public:
    explicit FTestTable(FVEPDocument& doc, const FTableDesign& design = TestTableDesign())
        : FTableView(doc, nullptr, 11100, design) {}
    const char* GetTableName() override { return kTestTableName; }
    std::string GetHeadingPrefix() override { return "RECEIVERS:"; }
    std::string GetHeadingTitle() override { return "Test Table"; }
    // One past the last data row as an index into Rows(), which is also where the next data row
    // goes. With 12 heading rows it is 12 while there is no data, even with the empty-table line
    // at index 12, and 14 with receivers at 12 and 13; notes behind them don't count.
    int GetDataRowEnd() override {
        int end = HeadingRowCount();
        for (int i = 0; i < Rows().Count(); ++i)
            if (Rows()[i]->GetRowKind() == kRowData)
                end = i + 1;
        return end;
    }
    bool AcceptsObject(ViewNotificationStruct* record) override { return record->viewType == kViewReceiver; }
    void AddObjectRows(FObject* object, bool) override {
        auto* r = dynamic_cast<FReceiver*>(object);
        if (!r)
            return;
        // Inserted before the notes of earlier receivers, so a second receiver lands above the
        // first one's note.
        Rows().AddAt(std::make_unique<FTestReceiverRow>(r), GetDataRowEnd());
        if (r->notes.Length())
            AddNoteRow(r, nullptr);
    }
    void LoadAllRows() override {
        FVEPDocument* doc = GetVEPDocument();
        PtAllSetBase* set = doc ? doc->Receivers() : nullptr;
        if (!set)
            return;
        // Steps one object at a time until a seek fails; an object that can't be fetched is passed
        // over and the walk goes on.
        for (int16 code = set->Seek(0, PtFromStart); code == PtOK; code = set->Seek(1, PtFromCurrent)) {
            PtObject* object = nullptr;
            if (set->GetObject(object, 0, PtFromCurrent))
                continue;
            AddObjectRows(dynamic_cast<FObject*>(object), false);
            // Given back once its rows exist, so a row has to reach the receiver through its
            // reference and not through this pointer.
            set->PutBack(object);
        }
    }
};

// Two extra heading rows as the result tables have them: the barrier design and the atmospherics.
inline FTableDesign ExtraHeadingDesign() {
    FTableDesign d = TestTableDesign();
    d.headingRows = 13;
    // Both lists grow by two at entry 6, right after the six templates, so the borders stay with
    // their titles, which move from entry 7 to 9. headingRows and GetExtraHeadingRows have to
    // agree with these two rows.
    d.rows.insert(d.rows.begin() + 6, {" %B\t %b\t\t", " %M\t %m\t%x\t %v2"});
    d.borders.insert(d.borders.begin() + 6, 2, std::vector<int>{});
    return d;
}

inline constexpr char kExtraTableName[] = "Barrier Test Table";

class FExtraHeadingTable : public FTestTable {
public:
    explicit FExtraHeadingTable(FVEPDocument& doc) : FTestTable(doc, ExtraHeadingDesign()) {}
    const char* GetTableName() override { return kExtraTableName; }
    int GetExtraHeadingRows() override { return 2; }
    std::string GetDesignName() override { return "North wall"; }
    int VehicleFromDigit(char digit) override { return digit - '0'; }
};

// Rows that are counted, not loaded: a table of many lines.
class FCountedRow : public FSpreadRow {
public:
    explicit FCountedRow(int n) : n(n) {}
    int GetRowKind() const override { return kRowData; }
    void WriteCells(tablestream& s) override {
        ++writes;
        PutBlank(s);
        s << "line " << n;
        EndRow(s);
    }
    int n;
    // Shared by the rows of this class, so a test sets it to 0 before it opens the table.
    static inline int writes = 0;
};

inline constexpr char kBigTableName[] = "Big Test Table";

class FBigTable : public FTableView {
public:
    explicit FBigTable(FVEPDocument& doc) : FTableView(doc, nullptr, 11200, TestTableDesign()) {}
    const char* GetTableName() override { return kBigTableName; }
    int GetDataRowEnd() override { return Rows().Count(); }
    void LoadAllRows() override {
        for (int n = 1; n <= rows; ++n)
            Rows().Add(std::make_unique<FCountedRow>(n));
    }
    static inline int rows = 10000;
};

// A view of the run that records the object notifications it is sent.
class FRecordingView : public FVEPView {
public:
    explicit FRecordingView(FVEPDocument& doc) : FVEPView(doc) {}
    const char* GetViewName() override { return "Plan View"; }
    const char* GetViewTypeName() override { return "Object View"; }
    bool VnIsDirty() override { return false; }
    bool VnRevert(bool) override { return true; }
    bool VnCommit(bool) override { return true; }
    bool VnObjectSelected(ViewNotificationStruct* record) override {
        // Ids are kept, not objects, so nothing stays retained after the notification.
        selected.push_back(record->object.TargetId());
        return true;
    }
    std::vector<PtObjectId> selected;
};

class TableTest : public ::testing::Test {
protected:
    // Order matters: the ini entries and the dictionary they name are there before the application
    // is made, and the templates before it starts.
    void SetUp() override {
        TablesTestApp();
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        const std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        WritePrivateProfileString("Diagnostics", "skipInputCheck", "1", "qar.ini");
        app = std::make_unique<newproApp>(false);
        RegisterViewTemplates(*app->GetDocManager(), {{"Plan View", ViewClassOf<FRecordingView>()}});
        for (auto [name, cls] : {std::pair{kTestTableName, ViewClassOf<FTestTable>()},
                                 std::pair{kExtraTableName, ViewClassOf<FExtraHeadingTable>()},
                                 std::pair{kBigTableName, ViewClassOf<FBigTable>()}})
            app->GetDocManager()->AddTemplate(
                std::make_unique<FVEPViewTemplate>(name, "*", "RUN", kHiddenTemplate, cls));
        app->Start();
        // The answer waits for the file dialog of the command below. An assert that fails in
        // Choose leaves Choose alone, so doc is checked here.
        files.Answer(runs / "site");
        Choose(24331);
        doc = app->CurrentRun();
        ASSERT_NE(doc, nullptr);
        // Runs start metric; these tests start in English units.
        SetUnits(0);
    }
    // Ends the application while the scripted services, the folders and a derived fixture's
    // members still exist.
    void TearDown() override { app.reset(); }

    TCommandActions& Actions() { return app->Frame()->Actions(); }

    // The states are refreshed first, and a disabled action is a failure, because trigger() would
    // do nothing on it. A failed assert returns from this helper alone; the calling test runs on.
    void Choose(int id) {
        QAction* a = Actions().Find(id);
        ASSERT_NE(a, nullptr) << id;
        Actions().UpdateAll();
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }

    FRecordingView* PlanView() {
        for (TView* v : doc->GetViews())
            if (auto* plan = dynamic_cast<FRecordingView*>(v))
                return plan;
        return nullptr;
    }

    // Opens the table through its template, as the Tables menu does, and makes it the active window.
    template <class T> T* Open(const char* description) {
        EXPECT_TRUE(OpenTableFromTemplate(*doc, description));
        T* table = nullptr;
        for (TView* v : doc->GetViews())
            if (auto* t = dynamic_cast<T*>(v))
                table = t;
        if (!table)
            return nullptr;
        auto* child = qobject_cast<QMdiSubWindow*>(static_cast<QWidget*>(table->GetWindow())->parentWidget());
        EXPECT_NE(child, nullptr);
        // The menus' router serves the active window, so without this a command could miss the
        // table.
        if (child)
            app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        QApplication::processEvents();
        return table;
    }
    FTestTable* OpenTestTable() { return Open<FTestTable>(kTestTableName); }

    // A stored receiver, held for the caller.
    FReceiver* AddReceiver(const char* name, int16 dwellingUnits = 0, int32 control = 0,
                           const char* notes = "", float height = 4.92f) {
        FPreferences* p = doc->GetPreferences();
        FReceiver* r = p->NewReceiver();
        r->SetName(name);
        r->dwellingUnits = dwellingUnits;
        r->adjustmentFactor = control;
        r->notes = notes;
        r->heightAboveGround.value = height;
        EXPECT_EQ(r->AssignToDatabase(doc->GetDatabase()), PtOK);
        EXPECT_EQ(r->Store(3), PtOK);
        // The preferences are given back here; the receiver's reference passes to the caller, who
        // releases it.
        p->Release();
        return r;
    }

    // Sends an object notification as the views do.
    void Notify(int code, FObject* object, PtObject* second = nullptr) {
        // The record lives on this stack frame and is passed by address, so views have to be done
        // with it when NotifyViews returns.
        ViewNotificationStruct record;
        record.viewType = object ? object->GetKind() : int16(kViewOther);
        record.object.SetTarget(object);
        record.second.SetTarget(second);
        doc->NotifyViews(code, reinterpret_cast<std::intptr_t>(&record));
    }

    // The run's unit system changed as Setup > General changes it: stored, taken over by the run, announced.
    void SetUnits(int16 units, bool announce = false) {
        FPreferences* p = doc->GetPreferences();
        ASSERT_NE(p, nullptr);
        p->unitSystem = units;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        // The run takes the unit system over from its preferences when it is read again; with the clear
        // flag the views keep what they show, so only the announcement below can change the table.
        doc->Commit(true);
        doc->Revert(true);
        // Shows that the run itself switched, whether or not the tables are told.
        ASSERT_EQ(doc->GetUnitSystem(), units);
        if (announce) {
            doc->NotifyViews(vnUnitsChanged, 0);
            doc->NotifyViews(vnPreferencesChanged, 0);
        }
    }

    // Columns and rows count from 1 here, while Rows() counts from 0: sheet row 13 is Rows()[12].
    std::string Cell(FTableView& t, int col, int row) { return t.Sheet().GetCellText(col, row); }

    // The folders and the scripted services are declared before app, so that they are destroyed
    // after it.
    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedWaitCursor cursors;
    ScriptedFileDialog files;
    ScriptedCommonFileDialog saveAs;
    ScriptedGauges gauges;
    RecordingHelpService help;
    ManualTimerService clock;
    std::unique_ptr<newproApp> app;
    FVEPDocument* doc = nullptr;
};
