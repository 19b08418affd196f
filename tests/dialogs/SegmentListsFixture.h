#pragma once
// The program with its plan view and the object input dialogs on a small site: a roadway of four named
// points (three segments), a wall and a berm, and two receivers. Plan-view selections are made the way the
// dialogs' Show makes them, and modal dialogs are answered from a timer.

#include "planview/PlanViewFixture.h"

#include "SCRNENTY/FPlanScreenEntities.h"
#include "UI/dialogs/input/FDialogText.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/dialogs/input/FRoadwaySegmentDialog.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

class SegmentListsTest : public PlanViewTest {
protected:
    void SetUp() override {
        InstallObjectInputDialogs();
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
        doc->SetUnitSystem(0);
        road =
            AddNamed(Make(&FPreferences::NewRoadway), "Main St", {{0, 0}, {100, 0}, {200, 0}, {300, 0}}, "P");
        FBarrier* w = Make(&FPreferences::NewBarrier);
        wall = AddNamed(w, "Wall", {{0, 60}, {150, 60}, {300, 60}}, "W");
        FBarrier* b = Make(&FPreferences::NewBarrier);
        b->barrierType = 1;
        berm = AddNamed(b, "Berm", {{0, -60}, {300, -60}}, "B");
        receivers[0] = AddNamed(Make(&FPreferences::NewReceiver), "R0", {{50, 100}}, "Q");
        receivers[1] = AddNamed(Make(&FPreferences::NewReceiver), "R1", {{250, 100}}, "Q");
    }
    void TearDown() override {
        selection.clear();
        for (PtObject* object : pinned)
            object->Forget();
        PlanViewTest::TearDown();
    }

    // Stores an object with points named prefix + number and keeps it in memory for the test.
    template <class T> T* AddNamed(T* object, const char* name, std::vector<XY> at, const char* prefix) {
        object->SetName(name);
        object->Remember();
        pinned.push_back(object);
        AddStored(object, at);
        FPointOnDemandLSet* points = object->GetPointSet();
        for (int32 i = 0; i < points->Count(); ++i) {
            FPoint* p = nullptr;
            EXPECT_EQ(points->Get(p, i, PtFromStart), PtOK);
            if (auto* named = dynamic_cast<FNamedPoint*>(p)) {
                named->name = PtString(prefix + std::to_string(p->pointNumber));
                EXPECT_EQ(named->Store(3), PtOK);
            }
            points->PutBack(p);
        }
        return object;
    }
    // The point of an object at index, left in memory (the object holds it).
    FPoint* PointOf(FPolylineObject* object, int index) {
        FPoint* p = nullptr;
        EXPECT_EQ(object->GetPointSet()->Get(p, index, PtFromStart), PtOK);
        object->GetPointSet()->PutBack(p);
        return p;
    }

    // Screen entities of segments (object, index of the start point) and of receivers.
    void Pick(FPolylineObject* object, int index) {
        FPointOnDemand start, end;
        start.SetTarget(PointOf(object, index));
        if (object->GetKind() == kViewReceiver)
            selection.push_back(std::make_unique<FReceiverScreenEntity>(object, start));
        else if (object->GetKind() == kViewBarrier)
            selection.push_back(std::make_unique<FBarrierScreenEntity>(start, end, object));
        else
            selection.push_back(std::make_unique<FRoadwayScreenEntity>(start, end, object, 0));
    }
    std::list<FScreenEntity*> Picked() {
        std::list<FScreenEntity*> out;
        for (auto& e : selection)
            out.push_back(e.get());
        return out;
    }
    // Makes the picked entities the plan view's selection, as a dialog's Show does.
    void SelectPickedInPlan() {
        std::list<FScreenEntity*> entities = Picked();
        FSelectionListRecord record;
        record.entities = &entities;
        record.repaint = 0;
        doc->NotifyViews(vnSelectSegments, reinterpret_cast<std::intptr_t>(&record));
        selection.clear();
    }

    // The start-point numbers of a list's entries, with their adjustments in hundredths.
    std::vector<std::pair<int, int32>> Entries(PtSetBase& list) {
        std::vector<std::pair<int, int32>> out;
        for (int32 i = 0; i < list.Count(); ++i) {
            PtObject* member = nullptr;
            EXPECT_EQ(list.GetObject(member, i, PtFromStart), PtOK);
            auto* entry = dynamic_cast<FRoadPortion*>(member);
            auto* adjustment = dynamic_cast<FRoadAdjustment*>(member);
            out.emplace_back(entry && entry->Point() ? entry->Point()->pointNumber : -1,
                             adjustment ? adjustment->adjustment : 0);
            list.PutBack(member);
        }
        return out;
    }
    static std::vector<std::pair<int, int32>> Sorted(std::vector<std::pair<int, int32>> entries) {
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    int Number(FPolylineObject* object, int index) { return PointOf(object, index)->pointNumber; }

    // Runs the action once the next modal dialog is up (the action gets it) and gives its result.
    template <class D> static void WhenModal(std::function<void(D&)> action) {
        QTimer::singleShot(0, [action] {
            auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            action(*dialog);
        });
    }
    static void Press(TDialog& dialog, int id) {
        auto* b = dialog.ControlAs<QPushButton>(id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void SelectLines(TDialog& dialog, int listId, std::vector<int> rows) {
        auto* list = dialog.ControlAs<QListWidget>(listId);
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
    }
    static std::vector<std::string> Lines(TDialog& dialog, int listId) {
        std::vector<std::string> out;
        auto* list = dialog.ControlAs<QListWidget>(listId);
        for (int i = 0; list && i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    int16 Depth() { return doc->GetDatabase()->TransactionDepth(); }
    bool Asked(unsigned id) {
        const std::string head = DialogText(id).substr(0, 25);
        for (const auto& b : boxes.boxes)
            if (b.text.rfind(head, 0) == 0)
                return true;
        return false;
    }
    void SetResultsValid() {
        FPreferences* p = doc->GetPreferences();
        p->resultsState = 1;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }
    int16 ResultsState() {
        FPreferences* p = doc->GetPreferences();
        const int16 state = p->resultsState;
        p->Release();
        return state;
    }
    template <class D> D* OpenDialog(int command) {
        Choose(command);
        QApplication::processEvents();
        for (TView* view : doc->GetViews())
            if (auto* d = dynamic_cast<D*>(view))
                return d;
        return nullptr;
    }

    FRoadway* road = nullptr;
    FBarrier* wall = nullptr;
    FBarrier* berm = nullptr;
    FReceiver* receivers[2] = {};
    std::vector<std::unique_ptr<FScreenEntity>> selection;
    std::vector<PtObject*> pinned;
};
