#pragma once
// Stored objects with points at given world positions, put into the run's drawing as the run's own are.

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/views/FVEPView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

struct P3 {
    float x, y, z;
};

// A stored traffic choice of one vehicle type at a volume and speed (mph), held by the caller.
inline FTrafficChoice* NewStoredTraffic(FVEPDocument& doc, int16 vehicleType, int32 volume, float speed) {
    PtBase* db = doc.GetDatabase();
    auto* traffic = new FTrafficChoice;
    EXPECT_EQ(traffic->AssignToDatabase(db), PtOK);
    auto* flow = new FVehicleFlowStruct;
    flow->vehicleType = vehicleType;
    flow->volume = volume;
    flow->volumeSpeed.value = speed;
    EXPECT_EQ(flow->AssignToDatabase(db), PtOK);
    EXPECT_EQ(flow->Store(3), PtOK);
    traffic->vehicles.Append(flow);
    flow->Release();
    EXPECT_EQ(traffic->Store(3), PtOK);
    return traffic;
}

// The object's id; setter completes each point before it is stored.
template <class T>
PtObjectId AddRunObject(FVEPDocument& doc, T* object, const std::vector<P3>& at, const char* name = nullptr,
                        const std::function<void(FPoint&)>& setter = {}) {
    PtBase* db = doc.GetDatabase();
    FPreferences* p = doc.GetPreferences();
    for (P3 w : at) {
        FPoint* point = object->CreatePoint(p, nullptr);
        point->x.value = w.x;
        point->y.value = w.y;
        point->z.value = w.z;
        if (setter)
            setter(*point);
        EXPECT_EQ(point->AssignToDatabase(db), PtOK);
        EXPECT_EQ(point->Store(3), PtOK);
        object->GetPointSet()->Append(point);
        point->Release();
    }
    if (name)
        object->SetName(name);
    EXPECT_EQ(object->AssignToDatabase(db), PtOK);
    EXPECT_EQ(object->Store(3), PtOK);
    if (auto* data = dynamic_cast<FQZData*>(doc.GetDrawingData()))
        data->UpdateObject(object, QZ_ADD, true, false);
    const PtObjectId id = object->ObjectId();
    object->Release();
    p->Release();
    return id;
}

// The object's points in set order.
inline std::vector<P3> ObjectPoints(FPolylineObject& object) {
    std::vector<P3> out;
    FPointOnDemandLSet* set = object.GetPointSet();
    for (int32 i = 0; i < set->Count(); ++i) {
        FPoint* p = nullptr;
        EXPECT_EQ(set->Get(p, i, PtFromStart), PtOK);
        out.push_back({p->x.value, p->y.value, p->z.value});
        set->PutBack(p);
    }
    return out;
}

// A view of the run that records the notification codes it receives.
class NotificationRecorder : public TView {
public:
    explicit NotificationRecorder(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Recorder"; }
    bool HandleNotification(int code, std::intptr_t item) override {
        if (code >= vnObjectSelected && code <= vnAllObjectsChanged) {
            codes.push_back(code);
            auto* record = reinterpret_cast<ViewNotificationStruct*>(item);
            values.push_back(record ? record->value : -1);
            types.push_back(record ? record->viewType : -9);
        }
        return code == vnCommit || code == vnRevert;
    }
    int Count(int code) const { return int(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;
    std::vector<int> values;
    std::vector<int> types;
};
