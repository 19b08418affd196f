/*
 * Prepares the application, the registered data classes and the run for each test, then gives the
 * test a window and drawing data that point at each other. Show makes both and paints before it
 * returns, so their state can be queried at once. The builders put reference-counted objects into
 * the database of the same document that the drawing is made from. Gestures end in the window's
 * overrides, which append to public vectors, and the manual timer service decides when timers
 * fire.
 */
#pragma once
// A run in a temporary folder, a CAD window of 640 x 480 on a drawing of it, and builders for one object
// of each input type. The window records the gestures it hands on.

#include "ModalWatchdog.h"
#include "RunFixture.h"
#include "cadkitdraw/DrawFixture.h"

#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDXFPolyline.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FImageRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/RunDataClasses.h"
#include "UI/cadwindow/FQZCADWindow.h"
#include "UI/cadwindow/FQZData.h"
#include "platform/gui/Timers.h"

#include <QApplication>

#include <array>
#include <memory>
#include <string>
#include <vector>

// The arguments are static because QApplication keeps referring to them for as long as it lives.
// The first call makes the application and nothing here deletes it, so later calls return the same
// one.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "test_cadwindow";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    WatchModalWindows();
    return *app;
}

class TestCadWindow : public FQZCADWindow {
public:
    explicit TestCadWindow(double dx = 0, double dy = 0, double dz = 1)
        : FQZCADWindow(nullptr, dx, dy, dz, 50) {}
    void SelectWindow(const FPoint& min, const FPoint& max) override {
        selections.push_back({min.x.value, min.y.value, max.x.value, max.y.value});
    }
    bool Pick(const FPoint& point, unsigned) override {
        picks.push_back({point.x.value, point.y.value});
        return false;
    }
    bool DoubleClick(const FPoint& point, unsigned) override {
        doubleClicks.push_back({point.x.value, point.y.value});
        return false;
    }
    void AfterDraw() override { ++afterDraws; }

    std::vector<std::array<float, 4>> selections;
    std::vector<std::array<float, 2>> picks;
    std::vector<std::array<float, 2>> doubleClicks;
    int afterDraws = 0;
};

struct P3 {
    float x, y, z;
};

class CadFixture : public RunFixture {
protected:
    void SetUp() override {
        // Qt needs the application object before any widget is made.
        TestApplication();
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        ASSERT_NO_FATAL_FAILURE(RunFixture::SetUp());
    }
    void TearDown() override {
        // The window was given a plain pointer to the drawing, so it goes while the drawing still
        // exists.
        window.reset();
        drawing.reset();
    }

    // A window on a new drawing of the run, painted once.
    void Show(const FViewFilter& filter, P3 direction = {0, 0, 1}) {
        window = std::make_unique<TestCadWindow>(direction.x, direction.y, direction.z);
        // The filter and the drawing have to be in place before the window is shown, as the first
        // paint already uses them.
        window->ShownFilter().CopyFrom(filter);
        drawing = std::make_unique<FQZData>(doc, window.get());
        window->SetDrawingData(drawing.get());
        // Sized before it is shown, so that the first paint has the pixel size the tests calculate
        // with.
        window->resize(640, 480);
        window->show();
        window->UpdateWindow();
    }
    void ShowAll() { Show(Everything()); }
    // The attitude indicator's X axis has the kit's by-block colour 0, which takes whatever colour was drawn
    // last; pictures that are compared leave it out.
    static FViewFilter WithoutAttitude() {
        FViewFilter f = Everything();
        f.SetShowAttitudeIndicator(0);
        return f;
    }
    static FViewFilter Everything() {
        FViewFilter f;
        // Flags count from 1, and 30 is included.
        for (int i = 1; i <= 30; ++i)
            f.SetFlag(i, 1);
        return f;
    }

    // Stores the object with its points (named points get their names) and hands it back held.
    template <class T> T* Add(T* object, std::vector<P3> points, const char* name = nullptr) {
        FPreferences* p = doc->GetPreferences();
        if (name)
            object->SetName(name);
        for (const P3& at : points) {
            // CreatePoint may return null, and a plain FPoint then takes its place.
            FPoint* point = object->CreatePoint(p, nullptr);
            if (!point)
                point = new FPoint;
            point->x.value = at.x;
            point->y.value = at.y;
            point->z.value = at.z;
            // The point is stored before the object whose set lists it. After the append this
            // function gives up its own reference.
            EXPECT_EQ(point->AssignToDatabase(db), PtOK);
            EXPECT_EQ(point->Store(3), PtOK);
            object->GetPointSet()->Append(point);
            point->Release();
        }
        EXPECT_EQ(object->AssignToDatabase(db), PtOK);
        EXPECT_EQ(object->Store(3), PtOK);
        p->Release();
        return object;
    }
    // Returns a borrowed pointer: its reference is already given back, so it is good only while
    // something else holds the preferences, and callers must not release it.
    FPreferences* Prefs() {
        FPreferences* p = doc->GetPreferences();
        p->Release();
        return p;
    }
    // Gives up the reference that Add hands back, so the caller must not use its pointer
    // afterwards unless it holds another reference.
    template <class T> void AddAndRelease(T* object, std::vector<P3> points, const char* name = nullptr) {
        Add(object, std::move(points), name)->Release();
    }

    // One object of each input type that has screen entities, spread over (0, 0) - (600, 400).
    void AddOneOfEach() {
        FPreferences* p = Prefs();
        FReceiver* r = p->NewReceiver();
        r->heightAboveGround.value = 5.0f;
        AddAndRelease(r, {{60, 340, 0}}, "R1");
        FRoadway* road = p->NewRoadway();
        road->controlDevice = 1;
        AddAndRelease(road, {{40, 40, 0}, {300, 60, 0}, {560, 40, 0}}, "Main St");
        FBarrier* wall = p->NewBarrier();
        FBarrier* held = Add(wall, {{60, 120, 0}, {540, 120, 0}}, "Wall");
        held->Release();
        AddAndRelease(p->NewBuilding(), {{100, 200, 0}, {260, 200, 0}}, "Homes");
        AddAndRelease(p->NewTerrainLine(), {{300, 180, 0}, {560, 240, 0}}, "Ridge");
        // The zone outlines below list each corner once; the first is not repeated at the end.
        AddAndRelease(p->NewGroundZone(), {{320, 280, 0}, {440, 280, 0}, {440, 380, 0}, {320, 380, 0}},
                      "Field");
        AddAndRelease(p->NewTreeZone(), {{460, 280, 0}, {560, 280, 0}, {560, 380, 0}}, "Woods");
        AddAndRelease(p->NewContourZone(), {{140, 260, 0}, {280, 260, 0}, {280, 380, 0}, {140, 380, 0}},
                      "Grid");
        AddAndRelease(new FDXFPolyline, {{20, 420, 0}, {600, 420, 0}});
    }

    // Kit entities of the drawing's data area per layer.
    int KitEntitiesOn(const char* layer) const {
        int n = 0;
        QZ_DATA_AREA* da = drawing->DataArea();
        for (LL_LIST_ITEM* it = da->entity_list->first; it; it = it->next) {
            // Entities without a layer match no name, so the counts per layer can add up to less
            // than KitEntityCount.
            auto* e = static_cast<QZ_ENTITY*>(it->data);
            if (e && e->layer && std::string(e->layer) == layer)
                ++n;
        }
        return n;
    }
    int KitEntityCount() const { return drawing->DataArea()->entity_list->count; }

    KitCopy kit;
    // The order of these members matters: kitDir is built from the path of kit, and members are
    // destroyed in reverse, so the timers and the kit folder outlast the window and the drawing.
    ScopedKitDir kitDir{kit.path()};
    ManualTimerService timers;
    std::unique_ptr<TestCadWindow> window;
    std::unique_ptr<FQZData> drawing;
};
