// Skew sections: section coordinates and widths, the skew entity of each crossed kind, the terrain profile
// that joins the crossings, and the extents of the drawing.
#include "EntityFixture.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "SCRNENTY/FSkewScreenEntities.h"
#include "UI/views/FQZDataSkew.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

using Segment = std::pair<double, double>;

// A test fills the crossings through Object and Cross or Terrain, calls Build, and then reads the
// entities and kit lines out of the drawing and the extents out of min and max. Clearing the
// crossings and building again starts a new drawing within the same test.
class SkewSection : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        // Set after the base class has done its own set-up, so that this window is the one the
        // drawings are built with.
        window = std::make_unique<TestCadWindow>();
    }
    void TearDown() override {
        // The drawing was given the window, the document and the crossings, so it goes first,
        // while the objects behind them are still held and the base class has not yet taken
        // anything down.
        skew.reset();
        for (FPolylineObject* o : held)
            o->Release();
        EntityFixture::TearDown();
    }

    // A stored object whose points the setter completes; kept held until the end of the test.
    template <class T>
    T* Object(T* object, std::vector<P3> at, std::function<void(FPoint&)> set = {},
              const char* name = nullptr) {
        // This reference belongs to the function and is given back at the end, after the last
        // point has been created.
        FPreferences* p = doc->GetPreferences();
        if (name)
            object->SetName(name);
        for (const P3& w : at) {
            FPoint* point = object->CreatePoint(p, nullptr);
            point->x.value = w.x;
            point->y.value = w.y;
            point->z.value = w.z;
            // The setter runs after the coordinates are in place and before the point is stored,
            // so the heights it sets are saved with the point.
            if (set)
                set(*point);
            EXPECT_EQ(point->AssignToDatabase(db), PtOK);
            EXPECT_EQ(point->Store(3), PtOK);
            // The points are stored before they join the set, and the object is stored only when
            // its set is complete. The release that follows gives up this function's own hold on
            // the point.
            object->GetPointSet()->Append(point);
            point->Release();
        }
        EXPECT_EQ(object->AssignToDatabase(db), PtOK);
        EXPECT_EQ(object->Store(3), PtOK);
        p->Release();
        held.push_back(object);
        return object;
    }
    static std::function<void(FPoint&)> Heights(float height, float step = 0, int16 up = 0, int16 down = 0) {
        // The values are captured by copy, because the function is called after Heights has
        // returned. The cast is to a reference, so using it on a point that is no barrier point
        // throws instead of passing unnoticed.
        return [=](FPoint& p) {
            auto& b = dynamic_cast<FBarrierPoint&>(p);
            b.height.value = height;
            b.perturbationIncrement.value = step;
            b.perturbationsUp = up;
            b.perturbationsDown = down;
        };
    }
    // The crossing of the object's first segment (or its receiver point) at the plan point.
    void Cross(FPolylineObject* object, float x, float y) {
        FPointOnDemandLSet* set = object->GetPointSet();
        FPoint* a = nullptr;
        FPoint* b = nullptr;
        ASSERT_EQ(set->Get(a, 0, PtFromStart), PtOK);
        // A receiver has a single point, which then serves as both ends of the crossing. It is
        // fetched twice and therefore put back twice.
        ASSERT_EQ(set->Get(b, set->Count() > 1 ? 1 : 0, PtFromStart), PtOK);
        crossings.push_back(std::make_unique<FSkewSelectObject>(a, b, object, Pt(x, y)));
        set->PutBack(a);
        set->PutBack(b);
    }
    // A terrain line across the section line (along y = 0) at x, at elevation z.
    void Terrain(float x, float z = 0) {
        // The line runs from y = -20 to y = 20, so it meets the section line at right angles in
        // its middle, exactly at x.
        Cross(Object(Prefs()->NewTerrainLine(), {{x, -20, z}, {x, 20, z}}), x, 0);
    }
    void Build(P3 start = {0, 0, 0}, P3 end = {300, 0, 0}) {
        skew = std::make_unique<FQZDataSkew>(window.get(), doc, &crossings, Pt(start.x, start.y),
                                             Pt(end.x, end.y));
        // The extents start inverted, with max below min, so a build that leaves them alone can be
        // told from one that sets them.
        min = Pt(-1, -1);
        max = Pt(-2, -2);
        skew->BuildDrawing(min, max);
    }
    // The kit lines of a layer in the drawing's data area, as (x1, x2) for the sloped or level ones.
    std::vector<Segment> ProfileLines() const {
        std::vector<Segment> out;
        for (LL_LIST_ITEM* i = skew->DataArea()->entity_list->first; i; i = i->next) {
            auto* e = static_cast<QZ_ENTITY*>(i->data);
            if (e->type != QZ_LINE || std::string(e->layer) != "EL")
                continue;
            const QZ_LINE_ENT& l = LineOf(e);
            // Upright lines on the same layer are no part of the profile. The ends are put in
            // order and the list is sorted, so neither drawing direction nor drawing order matters
            // to a test.
            if (l.start.x != l.end.x)
                out.emplace_back(std::min(l.start.x, l.end.x), std::max(l.start.x, l.end.x));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Gives the first entity of the kind, or null if there is none. The pointer is borrowed from
    // the current drawing and does not survive the next Build.
    template <class E> E* EntityOf() const {
        for (FScreenEntity* e : *skew->Entities())
            if (auto* s = dynamic_cast<E*>(e))
                return s;
        return nullptr;
    }
    // The kit lines of a layer, whatever their direction.
    std::vector<QZ_LINE_ENT> Lines(const char* layer) const {
        std::vector<QZ_LINE_ENT> out;
        for (LL_LIST_ITEM* i = skew->DataArea()->entity_list->first; i; i = i->next) {
            auto* e = static_cast<QZ_ENTITY*>(i->data);
            if (e->type == QZ_LINE && std::string(e->layer) == layer)
                out.push_back(LineOf(e));
        }
        return out;
    }

    // Declared before the drawing, which is given its address, and so destroyed after it.
    FSkewCrossingList crossings;
    std::unique_ptr<FQZDataSkew> skew;
    std::vector<FPolylineObject*> held;
    FPoint min, max;
};

void ExpectSegments(const std::vector<Segment>& got, const std::vector<Segment>& want) {
    // A failed assertion leaves only this helper, which is enough to keep the loop from indexing
    // past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-4) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-4) << i;
    }
}

TEST_F(SkewSection, SectionPointsAndWidths) {
    FPoint p = Pt(30, 40);
    // The section is 100 long and (30, 40) lies halfway along it, so x becomes 50. The same point
    // is halfway between segment ends at heights 100 and 110, so y becomes 105, and z is cleared.
    SkewSectionPoint(window.get(), Pt(0, 0), Pt(60, 80), p, Pt(0, 80, 100), Pt(60, 0, 110));
    EXPECT_NEAR(p.x.value, 50.0, 1e-4);
    EXPECT_NEAR(p.y.value, 105.0, 1e-4);
    EXPECT_EQ(p.z.value, 0.0f);

    const FPoint at = Pt(3, 4, 7.5f);
    FPoint receiver = at;
    // Both segment ends are the same point, so there is nothing to interpolate: x is the distance
    // from the section's start, the root of 9 + 16, and y is the point's own height.
    SkewSectionPoint(window.get(), Pt(0, 0), Pt(100, 0), receiver, at, at);
    EXPECT_NEAR(receiver.x.value, 5.0, 1e-6);
    EXPECT_EQ(receiver.y.value, 7.5f);
    EXPECT_EQ(boxes.Count(), 0u) << "one point: no warning";

    // A segment lying in the section plane.
    FPoint along = Pt(20, 0);
    SkewSectionPoint(window.get(), Pt(0, 0), Pt(100, 0), along, Pt(10, 0, 3), Pt(50, 0, 9));
    // Interpolating would give 4.5 a quarter of the way from 3 to 9. For a segment in the section
    // plane the start height is used instead, and the user is told once.
    EXPECT_EQ(along.y.value, 3.0f);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Taking Start Segment Z Coordinate as Y Coordinate in Skew.");
    EXPECT_EQ(boxes.Last().caption, "Warning");

    const float across = SectionWidth(Pt(0, 0), Pt(100, 0), Pt(50, -10), Pt(50, 10), 24.0f);
    EXPECT_NEAR(across, 24.0, 1e-4);
    const double a = 30.0 * 3.14159265358979 / 180.0;
    const float slanted = SectionWidth(Pt(0, 0), Pt(100, 0), Pt(50, 0),
                                       Pt(float(50 + 10 * std::cos(a)), float(10 * std::sin(a))), 24.0f);
    // The width seen in the section is the true width divided by the sine of the crossing angle:
    // 24 / sin 30° = 48. At a right angle it stays 24, and a parallel segment, whose sine is zero,
    // keeps its width undivided.
    EXPECT_NEAR(slanted, 48.0, 1e-3);
    EXPECT_EQ(SectionWidth(Pt(0, 0), Pt(100, 0), Pt(0, 5), Pt(100, 5), 24.0f), 24.0f) << "parallel";
}

TEST_F(SkewSection, TheTerrainProfileJoinsTheCrossingsAndLeavesGapsAtRoadwaysAndFlatMarks) {
    struct Case {
        const char* what;
        std::function<void()> add;
        std::vector<Segment> lines;
    };
    // The lines are those expected once the case's object has joined terrain lines at 10, 50 and
    // 90, which the loop adds for each case.
    const Case cases[] = {
        {"terrain only", [] {}, {{10, 50}, {50, 90}}},
        {"a 10 ft barrier",
         [this] {
             Cross(Object(Prefs()->NewBarrier(), {{30, -20, 0}, {30, 20, 0}}, Heights(10)), 30, 0);
         },
         {{10, 30}, {30, 50}, {50, 90}}},
        {"a barrier without height",
         [this] {
             // Without height the barrier is drawn as a flat mark 5 wide, and the profile stops
             // 2.5 short of it on each side, at 27.5 and 32.5.
             Cross(Object(Prefs()->NewBarrier(), {{30, -20, 0}, {30, 20, 0}}, Heights(0)), 30, 0);
         },
         {{10, 27.5}, {32.5, 50}, {50, 90}}},
        {"a 24 ft roadway at 150",
         [this] {
             FRoadway* road = Prefs()->NewRoadway();
             road->width.value = 24.0f;
             Cross(Object(road, {{150, -20, 0}, {150, 20, 0}}), 150, 0);
             // Half the width of 24 lies on each side of 150, so the gap runs from 138 to 162.
             // This further terrain line gives the right edge something to be joined to.
             Terrain(200);
         },
         {{10, 50}, {50, 90}, {90, 138}, {162, 200}}},
    };
    for (const Case& c : cases) {
        // Only the crossings are dropped; the objects of earlier cases stay held until the end of
        // the test.
        crossings.clear();
        for (float x : {10.0f, 50.0f, 90.0f})
            Terrain(x);
        c.add();
        Build();
        auto want = c.lines;
        for (auto& s : want)
            if (s.first > s.second)
                std::swap(s.first, s.second);
        std::sort(want.begin(), want.end());
        SCOPED_TRACE(c.what);
        ExpectSegments(ProfileLines(), want);
    }
}

TEST_F(SkewSection, ProfilePointsOfEqualXKeepTheLatestFirstAndShortListsDrawNothing) {
    FSkewProfile profile;
    profile.Add(Pt(10, 1), 5);
    // As a float this is the next value above 10, about 1e-6 away. It still counts as the same x
    // and is put before the earlier point, where a strict sort would put it after.
    profile.Add(Pt(float(10 + 5e-7), 2), 5);
    profile.Add(Pt(5, 3), 5);
    std::vector<float> ys;
    for (const auto& p : profile.Points())
        ys.push_back(p->y.value);
    EXPECT_EQ(ys, (std::vector<float>{3, 2, 1}));

    // One receiver alone: two profile points, of which the first is skipped and the second has no partner.
    FReceiver* r = Object(Prefs()->NewReceiver(), {{3, 4, 2}});
    r->heightAboveGround.value = 0.0f;
    // Its x in the section is the distance from the section's start, 5 for (3, 4), not the 3 of
    // its foot on the section line.
    Cross(r, 3, 4);
    Build();
    EXPECT_TRUE(ProfileLines().empty());
    // All of its box at one point: extents 10 wide and 10 high from there.
    EXPECT_NEAR(min.x.value, 5.0, 1e-5);
    EXPECT_NEAR(min.y.value, 2.0, 1e-5);
    EXPECT_NEAR(max.x.value, 15.0, 1e-5);
    EXPECT_NEAR(max.y.value, 12.0, 1e-5);
    EXPECT_EQ(skew->AddTerrainProfile(FSkewProfile()), 0);

    crossings.clear();
    Build();
    EXPECT_EQ(min.x.value, -1.0f) << "no crossings: the extents are left alone";
    EXPECT_EQ(max.x.value, -2.0f);
}

TEST_F(SkewSection, WallTicksCapAndBermOutlines) {
    // Wall 10 ft high, steps of 1 ft, 2 up and 1 down, on ground at 5.
    const auto unnamed = [](FPoint& p) {
        // The object keeps its name W while its points have none, which is why no name text is
        // expected at the end of this part.
        Heights(10, 1, 2, 1)(p);
        dynamic_cast<FNamedPoint&>(p).name = "";
    };
    FBarrier* wall = Object(Prefs()->NewBarrier(), {{50, -20, 5}, {50, 20, 5}}, unnamed, "W");
    wall->barrierType = 0;
    Cross(wall, 50, 0);
    Build();
    auto* w = EntityOf<FSkewBarrierScreenEntity>();
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->groundPoint.y.value, 5.0, 1e-5);
    EXPECT_NEAR(w->topPoint.y.value, 15.0, 1e-5);
    std::vector<double> ticks;
    double capWidth = 0;
    // Both the ticks and the cap are level lines on this layer, told apart by width: 6 is a tick,
    // and the other width found is the cap's.
    for (const QZ_LINE_ENT& l : Lines("Brrr")) {
        if (l.start.y != l.end.y)
            continue;
        const double width = std::fabs(l.end.x - l.start.x);
        if (std::fabs(width - 6.0) < 1e-6)
            ticks.push_back(l.start.y);
        else
            capWidth = width;
    }
    std::sort(ticks.begin(), ticks.end());
    // The top is at 5 + 10 = 15. Steps of 1 put two ticks above it, one below and one at the top
    // itself, and the box reaches up to the highest, 17.
    EXPECT_EQ(ticks, (std::vector<double>{14, 15, 16, 17}));
    EXPECT_NEAR(capWidth, 10.0, 1e-6);
    ASSERT_NE(w->LineEntity(), nullptr);
    EXPECT_PNT(LineOf(w->LineEntity()).start, 50, 5, 0);
    EXPECT_PNT(LineOf(w->LineEntity()).end, 50, 15, 0);
    EXPECT_EQ(w->BoxMax().y.value, 17.0f);
    EXPECT_EQ(w->NameText(), nullptr) << "a barrier point has no name";

    struct Berm {
        float height, topWidth;
        double top, feet;
    } berms[] = {{8, 10, 10, 42}, {0, 0, 5, 5}};
    // At height 8 with run 2 and rise 1 each side spreads 16 beyond half the top width, so the
    // feet are 2 * (5 + 16) = 42 apart. The second berm has neither height nor top width and still
    // gets a mark 5 wide, as wide as the profile's gap at a barrier without height.
    for (const Berm& c : berms) {
        crossings.clear();
        FBarrier* berm = Object(Prefs()->NewBarrier(), {{50, -20, 0}, {50, 20, 0}}, Heights(c.height));
        berm->barrierType = 1;
        berm->topWidth.value = c.topWidth;
        berm->run = 2.0f;
        berm->rise = 1.0f;
        Cross(berm, 50, 0);
        Build();
        double top = 0, feet = 0;
        std::vector<QZ_LINE_ENT> sides;
        for (const QZ_LINE_ENT& l : Lines("Brrr"))
            if (l.start.y == l.end.y && std::fabs(l.start.y - c.height) < 1e-6)
                top = std::max(top, std::fabs(l.end.x - l.start.x));
            else if (l.start.x != l.end.x || l.start.y != l.end.y)
                sides.push_back(l);
        // The sides are symmetric about x = 50, so twice the farthest reach of a side is the
        // distance between the feet.
        for (const QZ_LINE_ENT& s : sides)
            feet = std::max(feet, 2 * std::fabs(s.end.x - 50));
        EXPECT_NEAR(top, c.top, 1e-5) << c.height;
        if (c.height > 0) {
            EXPECT_NEAR(feet, c.feet, 1e-4);
        }
    }
}

TEST_F(SkewSection, RoadwaysReceiversAndZeroHeightRowsAndZones) {
    const double a = 30.0 * 3.14159265358979 / 180.0;
    FRoadway* road = Prefs()->NewRoadway();
    road->width.value = 12.0f;
    // The road leaves the section line at 30 degrees, so its width of 12 shows as 12 / sin 30° =
    // 24.
    Object(road, {{100, 0, 0}, {float(100 + 40 * std::cos(a)), float(40 * std::sin(a)), 0}});
    Cross(road, 100, 0);
    FReceiver* r = Object(Prefs()->NewReceiver(), {{200, 0, 3}});
    r->SetName("");
    r->heightAboveGround.value = 5.0f;
    Cross(r, 200, 0);
    FBuilding* homes = Object(Prefs()->NewBuilding(), {{150, -10, 1}, {150, 10, 1}});
    homes->averageHeight.value = 0.0f;
    Cross(homes, 150, 0);
    Build();
    auto* s = EntityOf<FSkewRoadwayScreenEntity>();
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->BoxMax().x.value - s->BoxMin().x.value, 24.0, 1e-3);
    auto* rs = EntityOf<FSkewReceiverScreenEntity>();
    ASSERT_NE(rs, nullptr);
    ASSERT_NE(rs->NameText(), nullptr) << "a receiver always has its name text";
    // The receiver stands 5 above ground at 3, so its height line ends at 8, and the name goes 3
    // to the right of that end and 2 above it.
    EXPECT_PNT(TextAt(rs->NameText()), 203, 10, 0);
    EXPECT_PNT(LineOf(rs->HeightLine()).end, 200, 8, 0);
    auto* b = EntityOf<FSkewBuildingScreenEntity>();
    ASSERT_NE(b, nullptr);
    // A row of buildings without height gets the same width of 5 as a flat barrier mark.
    EXPECT_NEAR(std::fabs(b->BoxMax().x.value - b->BoxMin().x.value), 5.0, 1e-5);
    EXPECT_EQ(std::string(b->LineEntity()->ltype), "QARDASH");
}

TEST_F(SkewSection, ExtentsIgnoreWhatCouldNotBeLoadedAndGroundZonesSpanTheirHeight) {
    // A crossing whose object has gone from the run is skipped without a word and widens nothing.
    FElevationLine* gone = Object(Prefs()->NewTerrainLine(), {{10, -20, 0}, {10, 20, 0}});
    Cross(gone, 10, 0);
    Terrain(100, 50);
    Terrain(200, 70);
    // Deleted only after the crossing has been made, so the build meets a crossing whose object
    // can no longer be loaded.
    ASSERT_EQ(gone->Delete(), PtOK);
    FGroundZone* zone = Object(Prefs()->NewGroundZone(), {{150, -20, 0}, {150, 20, 0}, {160, 20, 0}});
    Cross(zone, 150, 0);
    Build();
    EXPECT_EQ(boxes.Count(), 0u);
    // Neither the lost line at x = 10 nor the ground zone adds to the extents. In x they run from
    // one remaining terrain line to the other, without the margin that y gets.
    EXPECT_NEAR(min.x.value, 100.0, 1e-4);
    EXPECT_NEAR(max.x.value, 200.0, 1e-4);
    // y: 47 to 73, widened by a tenth of the height on each side.
    EXPECT_NEAR(min.y.value, 47 - 2.6, 1e-4);
    EXPECT_NEAR(max.y.value, 73 + 2.6, 1e-4);
    auto* g = EntityOf<FSkewGroundZoneScreenEntity>();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->LineEntity(), nullptr);
    // The zone's line runs from the bottom to the top of the finished extents, margin included, so
    // it can only be placed once the other crossings have settled them.
    EXPECT_PNT(LineOf(g->LineEntity()).start, 150, min.y.value, 0);
    EXPECT_PNT(LineOf(g->LineEntity()).end, 150, max.y.value, 0);

    // Nothing but ground zones: the default extents.
    crossings.clear();
    Cross(zone, 150, 0);
    Build();
    EXPECT_PNT(screen_entity::KitPoint(min), 0, 0, 0);
    EXPECT_PNT(screen_entity::KitPoint(max), 640, 480, 0);
    // Fetched anew, because the second Build replaced the drawing that owned the earlier entity.
    g = EntityOf<FSkewGroundZoneScreenEntity>();
    EXPECT_PNT(LineOf(g->LineEntity()).start, 150, 0, 0);
    EXPECT_PNT(LineOf(g->LineEntity()).end, 150, 480, 0);
}

} // namespace
