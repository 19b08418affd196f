#pragma once
// The program's input and traffic tables on a run built in the test: objects stored as the views store
// them, tables opened through the Tables menu, notifications sent as the views send them.

#include "TableFixture.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "TABLES/openers/FTableOpeners.h"
#include "UI/dialogs/input/FInputDialogClasses.h"

#include <array>
#include <fstream>
#include <functional>
#include <sstream>

// A point of a test object: name (named points), number and coordinates in feet.
struct FTestPoint {
    const char* name;
    int16 number;
    float x, y, z;
};

class InputTableTest : public TableTest {
protected:
    void SetUp() override {
        // Before the program starts, so that its templates make the dialogs.
        InstallObjectInputDialogs();
        TableTest::SetUp();
        InstallTableOpeners(*app->GetDocManager());
    }

    // Stores object with its points (each set up further by point when given); held for the caller.
    template <class T>
    T* Store(T* object, std::initializer_list<FTestPoint> points,
             const std::function<void(FPoint&, int)>& point = {}) {
        FPreferences* p = doc->GetPreferences();
        PtBase* db = doc->GetDatabase();
        int i = 0;
        for (const FTestPoint& tp : points) {
            FPoint* pt = object->CreatePoint(p, nullptr);
            if (auto* named = dynamic_cast<FNamedPoint*>(pt))
                named->name = tp.name;
            pt->pointNumber = tp.number;
            pt->x.value = tp.x;
            pt->y.value = tp.y;
            pt->z.value = tp.z;
            if (point)
                point(*pt, i);
            EXPECT_EQ(pt->AssignToDatabase(db), PtOK);
            EXPECT_EQ(pt->Store(3), PtOK);
            object->GetPointSet()->Append(pt);
            pt->Release();
            ++i;
        }
        EXPECT_EQ(object->AssignToDatabase(db), PtOK);
        EXPECT_EQ(object->Store(3), PtOK);
        p->Release();
        return object;
    }

    FPreferences* Prefs() {
        FPreferences* p = doc->GetPreferences();
        EXPECT_NE(p, nullptr);
        // Held by the run for the test's duration.
        p->Release();
        return p;
    }

    // The newest table of type T of the run, after the command that opens it.
    template <class T> T* OpenByCommand(int command) {
        Choose(command);
        QApplication::processEvents();
        T* table = nullptr;
        for (TView* v : doc->GetViews())
            if (auto* t = dynamic_cast<T*>(v))
                table = t;
        return table;
    }

    // The table's rows as the sheet holds them, from the first row after the heading.
    std::vector<std::string> DataRows(FTableView& t) {
        // Every row asked for, as printing asks for them, so that rows out of view are held too.
        QApplication::processEvents();
        t.Sheet().HoldRows(1, t.Sheet().GetMaxRows());
        std::vector<std::string> out;
        for (int r = t.HeadingRowCount() + 1; r <= t.Sheet().GetMaxRows(); ++r)
            out.push_back(t.Sheet().GetBlockText(1, r, -1, r));
        return out;
    }

    // Makes the table's window the active one, as a click on it does.
    void Activate(FTableView& t) {
        app->Frame()->GetClientWindow()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(static_cast<QWidget*>(t.GetWindow())->parentWidget()));
    }

    // Tables > Export into a file; its bytes.
    std::string Export() {
        const std::string path = runs / "table.csv";
        saveAs.Answer(path);
        Choose(CM_TABLE_EXPORT);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // The row kinds after the heading.
    std::vector<int> Kinds(FTableView& t) {
        std::vector<int> out;
        for (int i = t.HeadingRowCount(); i < t.Rows().Count(); ++i)
            out.push_back(t.Rows()[i]->GetRowKind());
        return out;
    }

    FTrafficChoice* NewTraffic(std::initializer_list<FVehicleFlowStruct> flows) {
        PtBase* db = doc->GetDatabase();
        auto* traffic = new FTrafficChoice;
        EXPECT_EQ(traffic->AssignToDatabase(db), PtOK);
        for (const FVehicleFlowStruct& f : flows) {
            auto* flow = new FVehicleFlowStruct(f);
            EXPECT_EQ(flow->AssignToDatabase(db), PtOK);
            EXPECT_EQ(flow->Store(3), PtOK);
            traffic->vehicles.Append(flow);
            flow->Release();
        }
        EXPECT_EQ(traffic->Store(3), PtOK);
        return traffic;
    }
};
