#pragma once
// The program with a site and one barrier design built in code, shown in a barrier-elevation view made
// the way the Barrier Analysis commands make it; a view of the tests' own counts the notifications.

#include "views/ViewsFixture.h"

#include "CALCSND/LOS.h"
#include "NOBJECT/FBarrierDesign.h"
#include "SCRNENTY/FBarrierDesignScreenEntities.h"
#include "UI/views/FBarrierElevationView.h"
#include "UI/views/FQZDataBarrierDesign.h"
#include "cadkit/qz_entity.h"

#include <algorithm>
#include <map>

class NotificationCounter : public TView {
public:
    explicit NotificationCounter(TDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Counter"; }
    bool HandleNotification(int code, std::intptr_t) override {
        ++counts[code];
        return code == vnCommit || code == vnRevert;
    }
    std::map<int, int> counts;
};

class ElevationTest : public ViewsTest {
protected:
    void TearDown() override {
        if (design)
            design->Release();
        if (wall)
            wall->Release();
        ViewsTest::TearDown();
    }

    // The site, with a three-point wall of 10-ft posts (step 2 ft, 2 up, 2 down) along y = 40 and a design
    // "unsaved" of that wall, both receivers and the roadway, subsource height 2 ft.
    FVEPDocument* NewDesignSite(const char* name = "unsaved") {
        doc = NewSite();
        if (!doc)
            return nullptr;
        FPreferences* p = doc->GetPreferences();
        PtBase* db = doc->GetDatabase();
        wall = p->NewBarrier();
        wall->SetName("Design Wall");
        for (float x : {40.0f, 200.0f, 360.0f}) {
            auto* point = dynamic_cast<FBarrierPoint*>(wall->CreatePoint(p, nullptr));
            point->x.value = x;
            point->y.value = 40.0f;
            point->z.value = 1.0f;
            point->height.value = 10.0f;
            point->perturbationIncrement.value = 2.0f;
            point->perturbationsUp = 2;
            point->perturbationsDown = 2;
            EXPECT_EQ(point->AssignToDatabase(db), PtOK);
            EXPECT_EQ(point->Store(3), PtOK);
            wall->GetPointSet()->Append(point);
            point->Release();
        }
        EXPECT_EQ(wall->AssignToDatabase(db), PtOK);
        EXPECT_EQ(wall->Store(3), PtOK);
        p->Release();
        design = new FBarrierDesign;
        design->name = name;
        design->losSubsourceHeight = 2.0f;
        EXPECT_EQ(design->AssignToDatabase(db), PtOK);
        auto* wrapper = new FBarrierWrapper(wall);
        EXPECT_EQ(design->wrappers.Append(wrapper), PtOK);
        wrapper->Release();
        for (const char* r : {"R0", "R1"}) {
            FReceiver* receiver = doc->FindReceiverByName(r);
            EXPECT_EQ(design->receivers.Append(receiver), PtOK);
            receiver->Release();
        }
        auto* road = dynamic_cast<FRoadway*>(doc->GetObjectAt(doc->Roadways(), 0));
        EXPECT_EQ(design->roadways.Append(road), PtOK);
        road->Release();
        EXPECT_EQ(design->Store(3), PtOK);
        return doc;
    }

    // A new elevation view on the design, active, 400 x 300 pixels, painted.
    FBarrierElevationView* OpenView(FBarrierDesign* shown) {
        auto* view = dynamic_cast<FBarrierElevationView*>(CreateBarrierElevationView(*doc));
        if (!view)
            return nullptr;
        view->SetDesign(shown);
        Paint(*view);
        Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
        view->setFocus();
        return view;
    }

    // The designed segments of the view's drawing in barrier order.
    static std::vector<FBDBarrierScreenEntity*> Segments(FBarrierElevationView& view) {
        std::vector<FBDBarrierScreenEntity*> out;
        for (FScreenEntity* e : *view.DesignDrawing()->Entities())
            if (auto* s = dynamic_cast<FBDBarrierScreenEntity*>(e))
                out.push_back(s);
        std::sort(out.begin(), out.end(),
                  [](auto* a, auto* b) { return a->StartPoint().x < b->StartPoint().x; });
        return out;
    }
    static std::string TextOf(const QZ_ENTITY* text) {
        const char* v = text ? static_cast<QZ_TEXT_ENT*>(text->data)->value : nullptr;
        return v ? v : "";
    }
    static QZ_PNT_3D TextAt(const QZ_ENTITY* text) { return static_cast<QZ_TEXT_ENT*>(text->data)->insert; }
    static QZ_LINE_ENT& LineOf(const QZ_ENTITY* line) { return *static_cast<QZ_LINE_ENT*>(line->data); }

    // The stored perturbation numbers of the design's wall, segment by segment.
    std::vector<int16> Choices(FBarrierDesign* of) {
        std::vector<int16> out;
        FBarrierWrapper* w = nullptr;
        EXPECT_EQ(of->wrappers.Get(w, 0, PtFromStart), PtOK);
        if (!w)
            return out;
        for (int32 i = 0; i < w->perturbations.Count(); ++i) {
            FPerturb* p = nullptr;
            EXPECT_EQ(w->perturbations.Get(p, i, PtFromStart), PtOK);
            out.push_back(p->choice);
            w->perturbations.PutBack(p);
        }
        of->wrappers.PutBack(w);
        return out;
    }
    void Select(FBarrierElevationView& view, std::initializer_list<FScreenEntity*> entities) {
        view.SelectionList().assign(entities.begin(), entities.end());
    }

    FVEPDocument* doc = nullptr;
    FBarrier* wall = nullptr;
    FBarrierDesign* design = nullptr;
};
