/*
 * Checks the screen entities that stand for the segments of drawn objects. A test adds an object
 * through the fixture, fetches its entities with EntitiesOf, and asks them for labels, pixel
 * distances, rectangle hits, section crossings or equality. Distances and rectangles are measured
 * in window pixels, so those tests first set a one-to-one view and convert plan points with
 * Screen. Crossings and midpoints are asked for with a null window and come out in plan
 * coordinates. Each test releases the objects it added once it has finished with their entities.
 */
#include "EntityFixture.h"

#include "CALCSND/geometry/PolyWrapLL.h"

namespace {
class ScreenEntity : public EntityFixture {};

// An entity of the base class alone.
class BareEntity : public FScreenEntity {
public:
    // The overrides give a fixed answer or do nothing, so DistanceToStart and DistanceToEnd, which
    // are not overridden, are answered by the base class itself.
    BareEntity() : FScreenEntity(kEntityTerrainLine) {}
    bool IsEqual(const FScreenEntity&) const override { return false; }
    FScreenEntity& Assign(const FScreenEntity&) override { return *this; }
    double DistanceToSegment(const FEntityWindow*, int16, int16) const override { return 0; }
    double DistanceToNearestEnd(const FEntityWindow*, int16, int16) const override { return 0; }
    bool IsInRect(const FEntityWindow*, int16, int16, int16, int16, bool) const override { return false; }
    void UpdateDrawing(FEntityWindow*, QZ_DATA_AREA*, int16, bool) override {}
    void GrowExtents(FPoint&, FPoint&) const override {}
    void InitExtents(FPoint&, FPoint&) const override {}
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}
    void Midpoint(const FEntityWindow*, float&, float&) const override {}
    bool IsSameObject(const FScreenEntity&) const override { return false; }
    FSkewSelectObject* IntersectLine(const FEntityWindow*, QZ_LINE_2D) const override { return nullptr; }
};
} // namespace

TEST_F(ScreenEntity, LabelsSitBesideTheStartPointOnlyNamedPointsGetANameText) {
    FElevationLine* line = Add(Prefs()->NewTerrainLine(), {{100, 50, 7}, {200, 50, 7}}, "Ridge");
    FContourZone* zone = Add(Prefs()->NewContourZone(), {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}});
    auto named = EntitiesOf(line);
    ASSERT_EQ(named.size(), 1u);
    ASSERT_NE(named[0]->NameText(), nullptr);
    // Labels are offset from the start point in plan units: from (100, 50, 7) the name goes 1
    // right and 2 up, the number 1 right and 12 down, and both keep the point's z of 7.
    EXPECT_PNT(TextAt(named[0]->NameText()), 101, 52, 7);
    EXPECT_EQ(TextOf(named[0]->NameText()).rfind("point", 0), 0u);
    ASSERT_NE(named[0]->NumberText(), nullptr);
    EXPECT_PNT(TextAt(named[0]->NumberText()), 101, 38, 7);
    EXPECT_EQ(static_cast<QZ_TEXT_ENT*>(named[0]->NumberText()->data)->height, 10.0);
    EXPECT_STREQ(named[0]->NameText()->layer, "EL T");
    EXPECT_STREQ(named[0]->NumberText()->layer, "EL N");
    EXPECT_EQ(named[0]->LineEntity()->color, 3);
    // Plain points of a contour zone: a number, no name; removal copes.
    auto plain = EntitiesOf(zone);
    // Three points give three entities because a zone is closed by a segment from its last point
    // back to its first; the terrain line of two points gave only one.
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0]->NameText(), nullptr);
    EXPECT_NE(plain[0]->NumberText(), nullptr);
    drawing->UpdateObject(zone, QZ_DELETE, true, false);
    line->Release();
    zone->Release();
}

TEST_F(ScreenEntity, ScreenDistancesAndRectangles) {
    FElevationLine* line = Add(Prefs()->NewTerrainLine(), {{100, 100, 0}, {200, 100, 0}});
    // The ends are 0.2 apart in x and y, so at one-to-one they fall on a single pixel and the
    // segment has no length on the screen.
    FElevationLine* dot = Add(Prefs()->NewTerrainLine(), {{300, 300, 0}, {300.2f, 300.2f, 0}});
    OneToOne();
    auto e = EntitiesOf(line)[0];
    auto d = EntitiesOf(dot)[0];
    const TPoint s = Screen(100, 100), end = Screen(200, 100);
    EXPECT_NEAR(e->DistanceToSegment(window.get(), int16(s.x + 50), int16(s.y - 7)), 7.0, 1e-9);
    // Beyond the end: the distance to the nearer end, not to the extension.
    EXPECT_NEAR(e->DistanceToSegment(window.get(), int16(end.x + 3), int16(end.y + 4)), 5.0, 1e-9);
    // The position is 40 pixels from the start and 60 from the other end, and the smaller of the
    // two is the answer.
    EXPECT_NEAR(e->DistanceToNearestEnd(window.get(), int16(s.x + 40), int16(s.y)), 40.0, 1e-9);
    EXPECT_NEAR(e->DistanceToStart(window.get(), int16(s.x), int16(s.y + 6)), 6.0, 1e-9);
    EXPECT_NEAR(e->DistanceToEnd(window.get(), int16(end.x - 8), int16(end.y)), 8.0, 1e-9);
    // Both ends on one pixel.
    const TPoint p = Screen(300, 300);
    // A segment without length has no direction to project on, so the distance must fall back to
    // that of a point: offsets 3 and 4 give 5.
    EXPECT_NEAR(d->DistanceToSegment(window.get(), int16(p.x + 3), int16(p.y + 4)), 5.0, 1e-9);

    auto in = [&](int l, int t, int r, int b, bool inside) {
        return e->IsInRect(window.get(), int16(l), int16(t), int16(r), int16(b), inside);
    };
    EXPECT_TRUE(in(s.x - 1, s.y - 1, end.x + 1, end.y + 1, true));
    EXPECT_TRUE(in(s.x, s.y, end.x, end.y, true)); // the edge counts as inside
    EXPECT_FALSE(in(s.x + 1, s.y - 1, end.x, end.y + 1, true));
    // With false as the last argument only a crossing with both ends outside counts. The right end
    // lies on the edge, which is inside, so neither mode accepts this rectangle.
    EXPECT_FALSE(in(s.x + 1, s.y - 1, end.x, end.y + 1, false));        // one end inside
    EXPECT_TRUE(in(s.x + 10, s.y - 10, end.x - 10, end.y + 10, false)); // crossing, both ends outside
    // Outside refers to the two ends only: this is the rectangle that the segment has just been
    // found to cross.
    EXPECT_TRUE(e->IsOutsideRect(window.get(), int16(s.x + 10), int16(s.y - 10), int16(end.x - 10),
                                 int16(end.y + 10)));
    line->Release();
    dot->Release();
}

TEST_F(ScreenEntity, SectionLineCrossings) {
    FElevationLine* line = Add(Prefs()->NewTerrainLine(), {{0, 0, 0}, {100, 0, 0}});
    auto e = EntitiesOf(line)[0];
    // The caller owns the returned object, hence the unique_ptr; a null result means no crossing.
    std::unique_ptr<FSkewSelectObject> hit(e->IntersectLine(nullptr, {{40, -10}, {40, 10}}));
    ASSERT_NE(hit, nullptr);
    EXPECT_FLOAT_EQ(hit->point.x.value, 40);
    EXPECT_FLOAT_EQ(hit->point.y.value, 0);
    EXPECT_TRUE(hit->object.SameTarget(*e->ObjectRef()));
    std::unique_ptr<FSkewSelectObject> again(e->IntersectLine(nullptr, {{40, -10}, {40, 10}}));
    EXPECT_TRUE(*hit == *again);
    EXPECT_EQ(e->IntersectLine(nullptr, {{0, 5}, {100, 5}}), nullptr);      // parallel
    // The infinite lines would meet at x = 150, but the segment stops at 100, so the crossing must
    // also be checked against the segment's ends.
    EXPECT_EQ(e->IntersectLine(nullptr, {{150, -10}, {150, 10}}), nullptr); // the extension only
    line->Release();
}

TEST_F(ScreenEntity, EqualityAssignmentAndSameObject) {
    FElevationLine* line = Add(Prefs()->NewTerrainLine(), {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
    auto e = EntitiesOf(line);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FALSE(e[0]->IsEqual(*e[1]));
    EXPECT_TRUE(e[0]->IsSameObject(*e[1]));
    // The same segment of another kind is no equal.
    FGroundZoneScreenEntity other(*e[0]->StartPointRef(), *e[0]->EndPointRef(), line);
    EXPECT_FALSE(e[0]->IsEqual(other));
    // An entity can be built from empty point references and no owner; Assign then supplies what
    // makes it equal to its source.
    FElevationLineScreenEntity copy(FPointOnDemand(), FPointOnDemand(), nullptr);
    EXPECT_FALSE(copy.IsEqual(*e[0]));
    copy.Assign(*e[0]);
    EXPECT_TRUE(copy.IsEqual(*e[0]));
    BareEntity bare;
    EXPECT_FALSE(e[0]->IsSameObject(bare));
    EXPECT_EQ(bare.DistanceToStart(nullptr, 1, 1), 0.0);
    EXPECT_EQ(bare.DistanceToEnd(nullptr, 1, 1), 0.0);
    float mx = 0, my = 0;
    e[1]->Midpoint(nullptr, mx, my);
    EXPECT_FLOAT_EQ(mx, 100);
    EXPECT_FLOAT_EQ(my, 50);
    // Predicates of the views' searches.
    EXPECT_FALSE(SegmentsConnect(e[0], e[0]));
    // Connection works in both directions, since the end of the first segment is the start of the
    // second, but a segment is not connected to itself.
    EXPECT_TRUE(SegmentsConnect(e[0], e[1]));
    EXPECT_TRUE(SegmentsConnect(e[1], e[0]));
    EXPECT_TRUE(SharesEndPoint(e[0], e[1]));
    EXPECT_TRUE(IsSameObjectEntity(e[0], e[1]));
    EXPECT_FALSE(IsOtherObjectEntity(e[0], e[1]));
    EXPECT_TRUE(IsOtherTypeEntity(e[0], &other));
    line->Release();
}

// The slack is not one fixed amount: 1e-6 is too far out at the bound 0 but is accepted at the
// bound 10, where 1e-5 is refused.
TEST(IsPointInRect, ToleranceAtTheBounds) {
    EXPECT_TRUE(IsPointInRect({-1e-8, 5}, 0, 0, 10, 10));
    EXPECT_FALSE(IsPointInRect({-1e-6, 5}, 0, 0, 10, 10));
    EXPECT_TRUE(IsPointInRect({10 + 1e-6, 10}, 0, 0, 10, 10));
    EXPECT_FALSE(IsPointInRect({10.00001, 10}, 0, 0, 10, 10));
}
