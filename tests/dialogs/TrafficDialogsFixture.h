#pragma once
// The roadway, traffic-choice and emission dialogs opened through the Input menu of the program, beside
// the run's real plan view.

#include "planview/PlanViewFixture.h"

#include "NOBJECT/FTrafficChoice.h"
#include "UI/dialogs/input/FDialogText.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/dialogs/input/FRoadwayDialog.h"
#include "UI/dialogs/input/FTrafficInputDialogs.h"
#include "UI/dialogs/input/FTrafficRows.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

class TrafficDialogsTest : public PlanViewTest {
protected:
    void SetUp() override {
        InstallObjectInputDialogs();
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
        doc->SetUnitSystem(0);
    }

    // A command through the router: its menu item when it has one, else as a window would send it.
    void Send(int id) {
        if (Actions().Find(id))
            return Choose(id);
        ASSERT_TRUE(app->Frame()->Router().QueryEnable(id).enabled) << id;
        app->Frame()->Router().Execute(id);
    }
    template <class D> D* OpenDialog(int command) {
        Send(command);
        QApplication::processEvents();
        for (TView* view : doc->GetViews())
            if (auto* d = dynamic_cast<D*>(view))
                return d;
        return nullptr;
    }
    using PlanViewTest::Click;
    static void Tab(FSegContDialog& dialog, int tab) { dialog.TabControl()->onTabClicked(tab); }
    static void Click(TDialog& dialog, int id) {
        auto* b = dialog.ControlAs<QPushButton>(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A cell typed as the user types it.
    static void Type(TSpreadSheet& sheet, int col, int row, const std::string& text) {
        sheet.model()->setData(sheet.model()->index(row - 1, col - 1), QString::fromStdString(text),
                               Qt::EditRole);
    }
    // The plan view's window becomes the active one, as a click on it makes it.
    void ActivatePlan() {
        if (auto* child = qobject_cast<QMdiSubWindow*>(plan->parentWidget()))
            app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        QApplication::processEvents();
    }
    // Rows pasted at the sheet's first cell through Edit > Paste.
    void Paste(TSpreadSheet& sheet, const std::string& rows) {
        QApplication::clipboard()->setText(QString::fromStdString(rows));
        sheet.SelectBlock(1, 1, 1, 1);
        Choose(24324);
    }
    void SetDescriptor(int16 type) {
        FPreferences* p = doc->GetPreferences();
        p->trafficEntryType = type;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }
    // A stored roadway named name with points along y = 0 at the xs; the caller releases it.
    FRoadway* AddRoadway(const char* name, std::vector<float> xs) {
        FRoadway* road = Make(&FPreferences::NewRoadway);
        road->SetName(name);
        std::vector<XY> at;
        for (float x : xs)
            at.push_back({x, 0});
        AddStored(road, at);
        return doc->FindRoadwayByName(name);
    }
    static std::vector<FRoadPoint*> RoadPoints(FRoadway& road) {
        std::vector<FRoadPoint*> out;
        for (int32 i = 0; i < road.points.Count(); ++i) {
            FPoint* p = nullptr;
            EXPECT_EQ(road.points.Get(p, i, PtFromStart), PtOK);
            out.push_back(dynamic_cast<FRoadPoint*>(p));
            road.points.PutBack(p);
        }
        return out;
    }
    static FTrafficChoice* TrafficOf(FRoadPoint* point) {
        FTrafficChoice* t = nullptr;
        if (point->trafficChoice.LoadTarget(t) != PtOK)
            return nullptr;
        point->trafficChoice.UnloadTarget();
        return t;
    }
    static std::vector<FVehicleFlowStruct*> Flows(FTrafficChoice* t) {
        std::vector<FVehicleFlowStruct*> out;
        for (int32 i = 0; t && i < t->vehicles.Count(); ++i) {
            FVehicleFlowStruct* f = nullptr;
            EXPECT_EQ(t->vehicles.Get(f, i, PtFromStart), PtOK);
            out.push_back(f);
            t->vehicles.PutBack(f);
        }
        return out;
    }
    bool Asked(unsigned id) const {
        const std::string head = DialogText(id).substr(0, 30);
        for (const FRecordedMessageBox& b : boxes.boxes)
            if (b.text.rfind(head, 0) == 0)
                return true;
        return false;
    }
};
