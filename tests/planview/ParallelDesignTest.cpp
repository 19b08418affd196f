// A parallel-barrier design made from a section line in the plan view: its receivers, sources and
// surface, the profile's trimmed ends, what it refuses, and the view it is handed to.
#include "PlanViewFixture.h"
#include "RunObjects.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBuilding.h"
#include "SCRNENTY/FSkewScreenEntities.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FPlanAnalysisViews.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct SP {
    float x, y;
};

// Stands in for the parallel-barrier view: it is made from the template and only keeps its dirty flag.
class StandInParallelView : public FVEPView {
public:
    explicit StandInParallelView(FVEPDocument& doc) : FVEPView(doc) {}
    const char* GetViewName() override { return "Parallel Barrier View"; }
    const char* GetViewTypeName() override { return "Stand-in"; }
    bool VnIsDirty() override { return dirty != 0; }
    bool VnRevert(bool) override { return true; }
    bool VnCommit(bool) override { return true; }
};

// An input dialog that holds unapplied changes.
class UnappliedDialog : public TView {
public:
    explicit UnappliedDialog(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Barrier Input"; }
    bool HandleNotification(int code, std::intptr_t) override { return code == 37; }
};

class ParallelDesign : public PlanViewTest {
protected:
    void SetUp() override {
        // The stand-in, whichever view an earlier test of the program installed for the description.
        const FViewClasses installed = ProgramViewClasses();
        if (auto it = installed.find(kParallelView); it != installed.end())
            previousView = it->second;
        InstallProgramViewClasses({{kParallelView, ViewClassOf<StandInParallelView>()}});
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
        centre = World({plan->width() / 2, plan->height() / 2});
    }
    void TearDown() override {
        PlanAnalysisViews().setParallelDesign = nullptr;
        PlanViewTest::TearDown();
        if (previousView)
            InstallProgramViewClasses({{kParallelView, *previousView}});
    }
    static constexpr const char* kParallelView = "Parallel Barrier View";
    std::optional<FViewClass> previousView;
    XY W(float dx, float dy) const { return {centre.x + dx, centre.y + dy}; }
    std::vector<P3> Across(float dx, float z) const {
        return {{centre.x + dx, centre.y - 30, z}, {centre.x + dx, centre.y + 30, z}};
    }
    void Terrain(float dx, float z) {
        AddRunObject(*doc, Make(&FPreferences::NewTerrainLine), Across(dx, z));
    }
    void Wall(float dx, float z, float height) {
        FBarrier* wall = Make(&FPreferences::NewBarrier);
        wall->barrierType = 0;
        AddRunObject(*doc, wall, Across(dx, z), "Wall",
                     [height](FPoint& p) { dynamic_cast<FBarrierPoint&>(p).height.value = height; });
    }
    // Run:rise 2:1.
    void Berm(float dx, float z, float height, float topWidth) {
        FBarrier* berm = Make(&FPreferences::NewBarrier);
        berm->barrierType = 1;
        berm->topWidth.value = topWidth;
        AddRunObject(*doc, berm, Across(dx, z), "Berm",
                     [height](FPoint& p) { dynamic_cast<FBarrierPoint&>(p).height.value = height; });
    }
    // With autos on it: a roadway without traffic is named when the design is made.
    void Road(float dx, float z) {
        FRoadway* road = Make(&FPreferences::NewRoadway);
        road->width.value = 24.0f;
        FTrafficChoice* traffic = NewStoredTraffic(*doc, 0, 1000, 60.0f);
        AddRunObject(*doc, road, Across(dx, z), "Road", [traffic](FPoint& p) {
            dynamic_cast<FRoadPoint&>(p).trafficChoice.SetTarget(traffic);
        });
        traffic->Release();
    }
    void Receiver(float dx, float z, float height) {
        FReceiver* receiver = Make(&FPreferences::NewReceiver);
        receiver->heightAboveGround.value = height;
        AddRunObject(*doc, receiver, {{centre.x + dx, centre.y, z}}, "R");
    }
    void Repaint() {
        plan->Invalidate(true);
        plan->UpdateWindow();
    }

    // The section line from dx0 to dx1 along the plan's middle row, drawn as the command's clicks give it.
    void Build(float dx0 = -130, float dx1 = 130) {
        Repaint();
        const TPoint a = Pixel(W(dx0, 0)), b = Pixel(W(dx1, 0));
        start = World(a);
        end = World(b);
        plan->BuildParallelDesign(a, b);
    }
    // Section x of a plan offset on the middle row.
    float X(float dx) const { return centre.x + dx - start.x; }

    int32 Designs() const { return doc->EMDesigns()->Count(); }
    EMDesign* TheDesign() {
        EMDesign* design = nullptr;
        PtObject* o = nullptr;
        if (doc->EMDesigns()->GetObject(o, 0, PtFromStart) == PtOK) {
            design = dynamic_cast<EMDesign*>(o);
            design->Retain();
            doc->EMDesigns()->PutBack(o);
        }
        return design;
    }
    static std::vector<P3> PointsOf(FPolylineObject& object) { return ObjectPoints(object); }
    // The one point of each part of a set, in x order.
    template <class T> static std::vector<P3> PartPoints(PtLSet<T>& set) {
        std::vector<P3> out;
        for (int32 i = 0; i < set.Count(); ++i) {
            T* part = nullptr;
            EXPECT_EQ(set.Get(part, i, PtFromStart), PtOK);
            const std::vector<P3> points = PointsOf(*part);
            EXPECT_EQ(points.size(), 1u);
            out.insert(out.end(), points.begin(), points.end());
            set.PutBack(part);
        }
        std::sort(out.begin(), out.end(), [](const P3& a, const P3& b) { return a.x < b.x; });
        return out;
    }
    std::vector<P3> SurfacePoints(EMDesign& design) {
        EXPECT_EQ(design.surfaces.Count(), 1);
        EMSurface* surface = nullptr;
        if (design.surfaces.Get(surface, 0, PtFromStart) != PtOK)
            return {};
        std::vector<P3> out = PointsOf(*surface);
        design.surfaces.PutBack(surface);
        return out;
    }
    static void ExpectPoints(const std::vector<P3>& got, const std::vector<SP>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 2e-3) << what << " " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << what << " " << i;
            EXPECT_EQ(got[i].z, 0.0f) << what << " " << i;
        }
    }

    XY centre{0, 0};
    XY start{0, 0};
    XY end{0, 0};
};

TEST_F(ParallelDesign, AWallARoadwayAReceiverAndABermBecomeOneDesign) {
    // Across the plan, west to east: ground, a wall 16 high, a roadway, a receiver, a second receiver on the
    // berm's near slope, a berm 10 high with a top 8 wide, ground.
    Terrain(-120, 0);
    Wall(-80, 1, 16);
    Road(-40, 2);
    Receiver(0, 3, 5);
    Receiver(35, 2, 5);
    Berm(50, 2, 10, 8);
    Terrain(110, 0);
    EMDesign* shown = nullptr;
    PlanAnalysisViews().setParallelDesign = [&shown](TView&, EMDesign* design) {
        shown = design;
        design->Retain();
    };
    doc->GetDocManager().AddTemplate(std::make_unique<FVEPViewTemplate>(
        "Parallel Barrier View", "*", "RUN", kHiddenTemplate, ViewClassOf<StandInParallelView>()));
    auto* recorder = new NotificationRecorder(*doc);
    boxes.ClearRecord();

    Build();
    EXPECT_TRUE(boxes.boxes.empty()) << (boxes.boxes.empty() ? "" : boxes.Last().text);
    ASSERT_EQ(Designs(), 1);
    EMDesign* design = TheDesign();
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->name.str().rfind("PB Design", 0), 0u) << design->name.str();

    // Handed to a new view of the parallel-barrier template, which is left changed, and announced.
    EXPECT_EQ(shown, design);
    StandInParallelView* view = nullptr;
    for (TView* v : doc->GetViews())
        if (auto* s = dynamic_cast<StandInParallelView*>(v))
            view = s;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->VnIsDirty());
    ASSERT_EQ(recorder->codes, std::vector<int>{vnObjectAdded});
    EXPECT_EQ(recorder->types[0], kViewPBDesign);
    EXPECT_EQ(recorder->values[0], 1);

    // The line's two ends in plan, at the heights where the profile begins (the wall's top) and ends
    // (the berm's near top corner).
    const std::vector<P3> ends = PointsOf(*design);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_FLOAT_EQ(ends[0].x, start.x);
    EXPECT_FLOAT_EQ(ends[0].y, start.y);
    EXPECT_FLOAT_EQ(ends[0].z, 17.0f);
    EXPECT_FLOAT_EQ(ends[1].x, end.x);
    EXPECT_FLOAT_EQ(ends[1].z, 12.0f);

    // The receivers at their height above the ground, the source 0.1 ft above it.
    ExpectPoints(PartPoints(design->receivers), {{X(0), 8.0f}, {X(35), 7.0f}}, "receivers");
    const std::vector<P3> sources = PartPoints(design->sources);
    ExpectPoints(sources, {{X(-40), 2.1f}}, "sources");
    EXPECT_EQ(sources[0].y, float(2.0f + 0.1));

    // The ground from the wall's top to the berm's near top: the ground outside the two is trimmed, and
    // the receiver on the berm's slope is no ground point. The berm's toe lies half its base (4 + 10 / 0.5)
    // before the crossing.
    ExpectPoints(SurfacePoints(*design),
                 {{X(-80), 17}, {X(-80), 1}, {X(-40), 2}, {X(0), 3}, {X(50) - 24, 2}, {X(50) - 4, 12}},
                 "surface");
    design->Release();
    shown->Release();
}

TEST_F(ParallelDesign, WithoutAParallelViewTheDesignIsStillMade) {
    Wall(-50, 0, 10);
    Road(0, 0);
    Wall(50, 0, 10);
    Build();
    ASSERT_EQ(Designs(), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EMDesign* design = TheDesign();
    EXPECT_EQ(design->receivers.Count(), 0);
    EXPECT_EQ(design->sources.Count(), 1);
    ExpectPoints(SurfacePoints(*design), {{X(-50), 10}, {X(-50), 0}, {X(0), 0}, {X(50), 0}, {X(50), 10}},
                 "surface");
    design->Release();
}

// One object across the line, and the surface the profile leaves of it.
TEST_F(ParallelDesign, TheProfileOfOneObjectIsTrimmedToItsHighEnd) {
    struct Case {
        const char* name;
        std::function<void()> add;
        std::function<std::vector<SP>()> surface;
        float firstZ, secondZ;
    };
    const Case cases[] = {
        // Toe, top and far toe at one x, by face; the toe goes.
        {"wall", [this] { Wall(0, 2, 16); },
         [this] {
             return std::vector<SP>{{X(0), 18}, {X(0), 2}};
         },
         18, 2},
        // A berm without a top is a triangle: its apex and far toe are left.
        {"berm without top", [this] { Berm(0, 2, 10, 0); },
         [this] {
             return std::vector<SP>{{X(0), 12}, {X(0) + 20, 2}};
         },
         12, 2},
        // A berm with upright sides is drawn as a wall.
        {"berm without side slope",
         [this] {
             FBarrier* berm = Make(&FPreferences::NewBarrier);
             berm->barrierType = 1;
             berm->topWidth.value = 8.0f;
             berm->rise = 0.0f;
             AddRunObject(*doc, berm, Across(0, 2), nullptr,
                          [](FPoint& p) { dynamic_cast<FBarrierPoint&>(p).height.value = 10.0f; });
         },
         [this] {
             return std::vector<SP>{{X(0), 12}, {X(0), 2}};
         },
         12, 2},
        // Crossed at 30 degrees a berm is twice as wide in the section: its top 16, its base 96.
        {"berm at an angle",
         [this] {
             FBarrier* berm = Make(&FPreferences::NewBarrier);
             berm->barrierType = 1;
             berm->topWidth.value = 8.0f;
             const float run = 30.0f / std::tan(float(M_PI) / 6.0f);
             AddRunObject(*doc, berm,
                          {{centre.x - run, centre.y - 30, 2}, {centre.x + run, centre.y + 30, 2}}, nullptr,
                          [](FPoint& p) { dynamic_cast<FBarrierPoint&>(p).height.value = 10.0f; });
         },
         [this] {
             return std::vector<SP>{{X(0) + 8, 12}, {X(0) + 48, 2}};
         },
         12, 2},
        // A building row is 1.0 wide; its near top corner is no higher than its far one.
        {"building row",
         [this] {
             FBuilding* b = Make(&FPreferences::NewBuilding);
             b->averageHeight.value = 20.0f;
             AddRunObject(*doc, b, Across(0, 3));
         },
         [this] {
             return std::vector<SP>{{X(0) + 1, 23}, {X(0) + 1, 3}};
         },
         23, 3},
        // One point: nothing to trim.
        {"terrain line", [this] { Terrain(0, 7); },
         [this] {
             return std::vector<SP>{{X(0), 7}};
         },
         7, 7},
        // No profile at all: a surface without points, the ends at 0.
        {"ground zone",
         [this] {
             AddRunObject(*doc, Make(&FPreferences::NewGroundZone),
                          {{centre.x - 20, centre.y - 20, 0},
                           {centre.x + 20, centre.y - 20, 0},
                           {centre.x + 20, centre.y + 20, 0},
                           {centre.x - 20, centre.y + 20, 0}});
         },
         [] { return std::vector<SP>{}; }, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(NewRun("one" + std::to_string(++n)), nullptr);
        centre = World({plan->width() / 2, plan->height() / 2});
        c.add();
        Build(-60, 60);
        ASSERT_EQ(Designs(), 1);
        EMDesign* design = TheDesign();
        ExpectPoints(SurfacePoints(*design), c.surface(), c.name);
        const std::vector<P3> ends = PointsOf(*design);
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_FLOAT_EQ(ends[0].z, c.firstZ);
        EXPECT_FLOAT_EQ(ends[1].z, c.secondZ);
        design->Release();
    }
}

TEST_F(ParallelDesign, RefusalsTellWhyAndLeaveNothingStored) {
    FPreferences* p = doc->GetPreferences();
    const int16 designs = p->emDesignCounter, surfaces = p->emSurfaceCounter;
    p->Release();
    const auto nothingStored = [&] {
        EXPECT_EQ(Designs(), 0);
        FPreferences* q = doc->GetPreferences();
        EXPECT_EQ(q->emDesignCounter, designs);
        EXPECT_EQ(q->emSurfaceCounter, surfaces);
        q->Release();
    };

    // An empty plan.
    Build();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "There are no QAR Objects in the Current View.");
    EXPECT_EQ(boxes.Last().caption, "Parallel Barrier Error");
    nothingStored();

    // A line that crosses none of the objects shown.
    Wall(0, 0, 10);
    boxes.ClearRecord();
    Build(20, 120);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              "There are no QAR Objects in the Current View which are in the desired Cross Section.");
    EXPECT_EQ(boxes.Last().caption, "Parallel Barrier Error");
    nothingStored();

    // An input dialog with changes not applied yet.
    auto* dialog = new UnappliedDialog(*doc);
    boxes.ClearRecord();
    Build();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You must First Apply Changes in Input Dialog \"Barrier Input : " +
                                     doc->GetTitle() + "\" before Creating a Parallel Barrier Design.");
    nothingStored();
    delete dialog;
}

TEST(SkewProfileTrim, ShortProfilesAreLeftAsTheyAre) {
    struct Case {
        std::vector<float> heights;
        std::vector<float> left;
    } cases[] = {
        {{}, {}},
        {{5}, {5}},
        {{1, 5}, {5}},
        {{5, 1}, {5, 1}},
        {{3, 3}, {3}},
        {{0, 9, 2, 4, 1}, {9, 2, 4}},
        {{9, 2, 2}, {9, 2}},
    };
    for (const Case& c : cases) {
        FSkewProfile profile;
        for (std::size_t i = 0; i < c.heights.size(); ++i)
            profile.Add(MakeViewPoint(double(i), c.heights[i]), 5);
        profile.TrimToHighEnds();
        std::vector<float> left;
        for (const auto& p : profile.Points())
            left.push_back(p->y.value);
        EXPECT_EQ(left, c.left) << ::testing::PrintToString(c.heights);
    }
}

} // namespace
