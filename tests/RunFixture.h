#pragma once
// A run made in a temporary folder through the run document, with builders for the small sites the
// calculation tests use: a straight roadway, receivers on its axis and a wall between them.

#include "TempDir.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// The view a run opens into: it records the notifications and accepts commit and revert.
// Gives a new area or line object its points (ft), stores it and lets it go.
inline void PlaceAndRelease(FPolylineObject* object, FPreferences* p, PtBase* db,
                            std::initializer_list<std::array<float, 3>> points) {
    ASSERT_NE(object, nullptr);
    for (const auto& xyz : points) {
        FPoint* point = object->CreatePoint(p, nullptr);
        ASSERT_NE(point, nullptr);
        point->x.value = xyz[0];
        point->y.value = xyz[1];
        point->z.value = xyz[2];
        ASSERT_EQ(point->AssignToDatabase(db), PtOK);
        ASSERT_EQ(point->Store(3), PtOK);
        object->GetPointSet()->Append(point);
        point->Release();
    }
    ASSERT_EQ(object->AssignToDatabase(db), PtOK);
    ASSERT_EQ(object->Store(3), PtOK);
    object->Release();
}

// Deletes the object's second point from the database behind the object's back, as damage would, and lets
// the object go.
inline void DeleteSecondPointAndRelease(FPolylineObject* object) {
    FPoint* first = nullptr;
    ASSERT_EQ(object->GetFirstPoint(first), PtOK);
    FPoint* point = first;
    ASSERT_EQ(object->GetNextPoint(point), PtOK);
    object->ReleasePoint(first);
    ASSERT_EQ(point->Delete(), PtOK);
    object->ReleasePoint(point);
    object->Release();
}

class RunFixtureView : public TView {
public:
    explicit RunFixtureView(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Plan View"; }
    bool HandleNotification(int code, std::intptr_t) override {
        codes.push_back(code);
        return code == vnCommit || code == vnRevert;
    }
    std::vector<int> codes;
};

class RunFixture : public ::testing::Test {
protected:
    // A new run with the input check switched off and no disk-space timer.
    void SetUp() override {
        std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        WritePrivateProfileString("Diagnostics", "skipInputCheck", "1", "qar.ini");
        manager.AddTemplate(
            std::make_unique<TDocTemplateT<FVEPDocument, RunFixtureView>>("Plan View", "Runs", "", "", 0));
        files.Answer(runs / "site");
        manager.CmFileNew();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        db = doc->GetDatabase();
    }

    RunFixtureView* View() { return static_cast<RunFixtureView*>(doc->GetViews().at(0)); }

    struct Flow {
        int16 type;
        int32 volume;
        float speed; // mph
    };
    struct BarrierVertex {
        float x, y, z, height;
        float step = 0.0f; // perturbation increment
        int16 up = 0, down = 0;
    };

    // A straight roadway along y = 0 from x = -2000 to 2000 ft with autos at 60 mph and heavy trucks at
    // 55 mph.
    void AddStraightRoad(int32 autos, int32 trucks) {
        AddRoad({{-2000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {2000.0f, 0.0f, 0.0f}},
                {{kAutos, autos, 60.0f}, {kHeavyTrucks, trucks, 55.0f}});
    }

    // A stored roadway through the points (ft), every segment with the same traffic.
    void AddRoad(std::initializer_list<std::array<float, 3>> points, std::initializer_list<Flow> flows) {
        AddRoad(std::vector<std::array<float, 3>>(points), flows);
    }
    void AddRoad(const std::vector<std::array<float, 3>>& points, std::initializer_list<Flow> flows) {
        FPreferences* p = doc->GetPreferences();
        auto* traffic = new FTrafficChoice;
        ASSERT_EQ(traffic->AssignToDatabase(db), PtOK);
        for (const Flow& f : flows) {
            auto* flow = new FVehicleFlowStruct;
            flow->vehicleType = f.type;
            flow->volume = f.volume;
            flow->volumeSpeed.value = f.speed;
            ASSERT_EQ(flow->AssignToDatabase(db), PtOK);
            ASSERT_EQ(flow->Store(3), PtOK);
            traffic->vehicles.Append(flow);
            flow->Release();
        }
        ASSERT_EQ(traffic->Store(3), PtOK);
        FRoadway* road = p->NewRoadway();
        ASSERT_NE(road, nullptr);
        for (const auto& xyz : points) {
            auto* point = dynamic_cast<FRoadPoint*>(road->CreatePoint(p, nullptr));
            ASSERT_NE(point, nullptr);
            point->x.value = xyz[0];
            point->y.value = xyz[1];
            point->z.value = xyz[2];
            point->trafficChoice.SetTarget(traffic);
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            road->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(road->AssignToDatabase(db), PtOK);
        ASSERT_EQ(road->Store(3), PtOK);
        road->Release();
        traffic->Release();
        p->Release();
    }

    // A stored barrier through the vertices (ft); a berm of that top width (ft) when one is given.
    void AddBarrier(std::initializer_list<BarrierVertex> vertices, float bermTopWidth = 0.0f) {
        AddBarrier(std::vector<BarrierVertex>(vertices), bermTopWidth);
    }
    void AddBarrier(const std::vector<BarrierVertex>& vertices, float bermTopWidth = 0.0f) {
        FPreferences* p = doc->GetPreferences();
        FBarrier* wall = p->NewBarrier();
        if (bermTopWidth > 0.0f) {
            wall->barrierType = 1;
            wall->topWidth.value = bermTopWidth;
        }
        for (const BarrierVertex& v : vertices) {
            auto* point = dynamic_cast<FBarrierPoint*>(wall->CreatePoint(p, nullptr));
            ASSERT_NE(point, nullptr);
            point->x.value = v.x;
            point->y.value = v.y;
            point->z.value = v.z;
            point->height.value = v.height;
            point->perturbationIncrement.value = v.step;
            point->perturbationsUp = v.up;
            point->perturbationsDown = v.down;
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            wall->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(wall->AssignToDatabase(db), PtOK);
        ASSERT_EQ(wall->Store(3), PtOK);
        wall->Release();
        p->Release();
    }

    // Gives a new area or line object its points (ft), stores it and lets it go.
    void Place(FPolylineObject* object, std::initializer_list<std::array<float, 3>> points) {
        FPreferences* p = doc->GetPreferences();
        PlaceAndRelease(object, p, db, points);
        p->Release();
    }

    // A receiver at (x, y, z) ft.
    void AddReceiverAt(const std::string& name, float x, float y, float z) {
        FPreferences* p = doc->GetPreferences();
        FReceiver* r = p->NewReceiver();
        r->SetName(name.c_str());
        FPoint* point = r->CreatePoint(p, nullptr);
        point->x.value = x;
        point->y.value = y;
        point->z.value = z;
        ASSERT_EQ(point->AssignToDatabase(db), PtOK);
        ASSERT_EQ(point->Store(3), PtOK);
        r->GetPointSet()->Append(point);
        point->Release();
        ASSERT_EQ(r->AssignToDatabase(db), PtOK);
        ASSERT_EQ(r->Store(3), PtOK);
        r->Release();
        p->Release();
    }

    // A receiver on the ground at (0, y).
    void AddReceiver(const char* name, float y) { AddReceiverAt(name, 0.0f, y, 0.0f); }

    // A stored 12-ft wall along y = 25 ft, wider than the roadway, with the given perturbation steps; held
    // for the caller, who releases it (nullptr after a failure).
    FBarrier* AddWall(float step, int16 up, int16 down) {
        FPreferences* p = doc->GetPreferences();
        FBarrier* wall = p->NewBarrier();
        for (float x : {-2500.0f, 2500.0f}) {
            auto* point = dynamic_cast<FBarrierPoint*>(wall->CreatePoint(p, nullptr));
            if (!point) {
                ADD_FAILURE() << "no barrier point";
                p->Release();
                return nullptr;
            }
            point->x.value = x;
            point->y.value = 25.0f;
            point->z.value = 0.0f;
            point->height.value = 12.0f;
            point->perturbationIncrement.value = step;
            point->perturbationsUp = up;
            point->perturbationsDown = down;
            EXPECT_EQ(point->AssignToDatabase(db), PtOK);
            EXPECT_EQ(point->Store(3), PtOK);
            wall->GetPointSet()->Append(point);
            point->Release();
        }
        EXPECT_EQ(wall->AssignToDatabase(db), PtOK);
        EXPECT_EQ(wall->Store(3), PtOK);
        p->Release();
        return wall;
    }

    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedFileDialog files;
    ScriptedGauges gauges;
    FPoetDocManager manager{dmMDI};
    FVEPDocument* doc = nullptr;
    PtBase* db = nullptr;
};
