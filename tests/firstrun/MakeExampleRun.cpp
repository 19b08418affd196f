// The example run: what its input file holds (three roadways with autos, medium and heavy trucks, a noise
// wall, twenty receivers) comes in through File > Import; the rest (buses and motorcycles on every roadway,
// terrain lines, ground and tree zones, a building row and a contour zone) is added through the run's own
// objects, as the input dialogs would add them, and its barrier design through the plan view's commands.
#include "FirstRunFixture.h"
#include "RunFixture.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/views/FPlanView.h"
#include "platform/gui/FileDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <initializer_list>

namespace {

using XYZ = std::array<float, 3>;

// Buses and motorcycles join the autos and trucks of every roadway's traffic.
void AddBusesAndMotorcycles(FVEPDocument& run, PtBase* db) {
    PtAllSetBase* choices = run.TrafficChoices();
    ASSERT_NE(choices, nullptr);
    const int32 count = choices->Count();
    ASSERT_GT(count, 0);
    for (int32 i = 0; i < count; ++i) {
        auto* traffic = dynamic_cast<FTrafficChoice*>(run.GetObjectAt(choices, i));
        ASSERT_NE(traffic, nullptr);
        for (auto [type, volume, speed] :
             {std::tuple<int16, int32, float>{kBuses, 20, 50.0f}, {kMotorcycles, 10, 60.0f}}) {
            auto* flow = new FVehicleFlowStruct;
            flow->vehicleType = type;
            flow->volume = volume;
            flow->volumeSpeed.value = speed;
            ASSERT_EQ(flow->AssignToDatabase(db), PtOK);
            ASSERT_EQ(flow->Store(3), PtOK);
            ASSERT_EQ(traffic->vehicles.Append(flow), PtOK);
            flow->Release();
        }
        ASSERT_EQ(traffic->Store(3), PtOK);
        traffic->Release();
    }
}

void AddTheRest(FVEPDocument& run) {
    PtBase* db = run.GetDatabase();
    FPreferences* p = run.GetPreferences();
    ASSERT_NE(p, nullptr);
    ASSERT_NO_FATAL_FAILURE(AddBusesAndMotorcycles(run, db));

    FElevationLine* north = p->NewTerrainLine();
    north->SetName("North Verge");
    ASSERT_NO_FATAL_FAILURE(PlaceAndRelease(north, p, db, {{-2000, 60, 0}, {0, 60, 0}, {2000, 60, 0}}));
    FElevationLine* south = p->NewTerrainLine();
    south->SetName("South Verge");
    ASSERT_NO_FATAL_FAILURE(PlaceAndRelease(south, p, db, {{-200, -60, 0}, {900, -60, 0}, {2000, -60, 0}}));

    FGroundZone* grass = p->NewGroundZone();
    grass->SetName("Park");
    grass->groundType = 5; // field grass
    grass->flowResistivity = 150;
    ASSERT_NO_FATAL_FAILURE(
        PlaceAndRelease(grass, p, db, {{-1100, 100, 0}, {1100, 100, 0}, {1100, 600, 0}, {-1100, 600, 0}}));

    FTreeZone* trees = p->NewTreeZone();
    trees->SetName("Woods");
    trees->averageHeight.value = 30.0f;
    ASSERT_NO_FATAL_FAILURE(
        PlaceAndRelease(trees, p, db, {{1200, -120, 0}, {1900, -120, 0}, {1900, -600, 0}, {1200, -600, 0}}));

    FBuilding* row = p->NewBuilding();
    row->SetName("South Terrace");
    row->averageHeight.value = 25.0f;
    row->buildingPercentage = 40;
    ASSERT_NO_FATAL_FAILURE(PlaceAndRelease(row, p, db, {{-1000, -180, 0}, {0, -180, 0}, {1000, -180, 0}}));

    FContourZone* zone = p->NewContourZone();
    zone->SetName("North Side");
    zone->minimumGridSpacing.value = 100.0f;
    ASSERT_NO_FATAL_FAILURE(
        PlaceAndRelease(zone, p, db, {{-1000, 90, 0}, {1000, 90, 0}, {1000, 600, 0}, {-1000, 600, 0}}));

    // What Setup > Run Identification and Contours > Define Contour Levels would enter.
    p->runTitle = "Example Site";
    p->organization = "KOLM QAR";
    p->projectContract = "Highway, On-ramp and Neighbourhood";
    p->analysisBy = "The Example";
    p->soundLevelContours = {60.0f, 80.0f, 2.5f};
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
}

} // namespace

// A design on the wall for the receivers right behind it, made as the user makes one: the wall and the
// receivers R01 to R07 picked in the plan view, Barrier Analysis > New, then Remember As "Wall Heights".
void FirstRunTest::MakeExampleDesign(FVEPDocument& run) {
    FPlanView* plan = PlanOf(&run);
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);
    const auto pick = [&](float x, float y, Qt::KeyboardModifiers keys) {
        int16 sx = 0, sy = 0;
        ASSERT_TRUE(plan->WorldPointToScreen(MakeViewPoint(x, y), sx, sy));
        QTest::mouseClick(plan, Qt::LeftButton, keys, QPoint(sx, sy));
        clock.Advance(300);
    };
    ASSERT_NO_FATAL_FAILURE(pick(-1150.0f, 80.0f, {})); // the wall, west of the park
    // The design takes the picks from the newest back: R07 first, so that R01 leads its list.
    for (float x : {900.0f, 600.0f, 300.0f, 0.0f, -300.0f, -600.0f, -900.0f})
        ASSERT_NO_FATAL_FAILURE(pick(x, 120.0f, Qt::ShiftModifier));
    Choose(226);
    ASSERT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    QApplication::processEvents();
    WithModal<TDialog>(229, [](TDialog& dialog) {
        dialog.ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText("Wall Heights");
        QTest::mouseClick(dialog.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}

void FirstRunTest::MakeExampleRun(const std::string& folder) {
    files.Answer(folder);
    Choose(24331);
    FVEPDocument* run = app->CurrentRun();
    ASSERT_NE(run, nullptr);
    {
        ScriptedCommonFileDialog dialogs;
        dialogs.Answer(ExamplesDir() + "/example-site-input.dat", false);
        Choose(52);
    }
    ASSERT_EQ(run->Roadways()->Count(), 3);
    ASSERT_EQ(run->Receivers()->Count(), 20);
    ASSERT_NO_FATAL_FAILURE(AddTheRest(*run));
    run->MarkChanged(true, true);
    Choose(24333);
    EXPECT_FALSE(run->IsDirty());
    Choose(24339);
    EXPECT_EQ(app->CurrentRun(), nullptr);
    // File > Open: the run in its plan view, the whole site shown, for the design.
    files.Answer(folder + "/" + kRunDataFile);
    Choose(24332);
    QApplication::processEvents();
    run = app->CurrentRun();
    ASSERT_NE(run, nullptr);
    ASSERT_NO_FATAL_FAILURE(MakeExampleDesign(*run));
    Choose(24333);
    EXPECT_FALSE(run->IsDirty());
    Choose(24339);
    EXPECT_EQ(app->CurrentRun(), nullptr);
}
