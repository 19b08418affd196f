/*
 * Checks what roadways, barriers, building rows, tree zones, receivers and terrain lines look like
 * as plan entities. Most tests store an object with a few points, fetch its entities through the
 * fixture, one for each segment or one for a receiver, and compare lines, texts and solids with
 * coordinates worked out by hand. Objects are released at the end of their use, after the last
 * look at their entities. The last test builds an entity directly, to give it a point that cannot
 * be loaded.
 */
#include "EntityFixture.h"

#include <cmath>

namespace {
class PlanEntity : public EntityFixture {};
} // namespace

TEST_F(PlanEntity, ARoadwaysControlDeviceMarksItsFirstSegmentOnly) {
    struct Case {
        int16 device;
        int16 type; // 0: no mark
        int16 color;
    };
    // Devices 0 and 5 stand for the values without a mark; 1, 2 and 4 give a bar and 3 a text,
    // told apart by type and colour.
    for (Case c :
         {Case{0, 0, 0}, {1, QZ_LINE, 1}, {2, QZ_LINE, 3}, {3, QZ_TEXT, 0}, {4, QZ_LINE, 0}, {5, 0, 0}}) {
        FRoadway* road = Prefs()->NewRoadway();
        road->controlDevice = c.device;
        Add(road, {{100, 100, 2}, {200, 100, 2}, {300, 100, 2}});
        auto e = EntitiesOf<FRoadwayScreenEntity>(road);
        // Three points make two segments, so e[1] is the one that must stay without a mark.
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[1]->DeviceMark(), nullptr) << c.device;
        if (c.type == 0) {
            EXPECT_EQ(e[0]->DeviceMark(), nullptr) << c.device;
        } else {
            ASSERT_NE(e[0]->DeviceMark(), nullptr) << c.device;
            EXPECT_EQ(e[0]->DeviceMark()->type, c.type);
            EXPECT_EQ(e[0]->DeviceMark()->color, c.color);
            EXPECT_STREQ(e[0]->DeviceMark()->layer, "Road");
            if (c.type == QZ_TEXT) {
                EXPECT_EQ(TextOf(e[0]->DeviceMark()), "$");
                // The text starts 5 left of and 5 below the first point (100, 100), at that
                // point's height.
                EXPECT_PNT(TextAt(e[0]->DeviceMark()), 95, 95, 2);
            } else {
                // A bar 10 long across the roadway at its first point, from the left side to the right.
                EXPECT_PNT(LineOf(e[0]->DeviceMark()).start, 100, 105, 2);
                EXPECT_PNT(LineOf(e[0]->DeviceMark()).end, 100, 95, 2);
            }
        }
        // Takes this case's entities out before the next roadway is added; the count of 0 after
        // the loop then shows that the marks went with their segments.
        drawing->UpdateObject(road, QZ_DELETE, true, false);
        road->Release();
    }
    EXPECT_EQ(drawing->DataArea()->entity_list->count, 0);
}

TEST_F(PlanEntity, ArrowTipsLieBehindTheEndAtTheHeightFiveUnitsBack) {
    // Lengths are taken in plan: the second segment is 3 long although it climbs 30, which is what
    // makes it the short one.
    FRoadway* road = Add(Prefs()->NewRoadway(), {{0, 0, 0}, {10, 0, 10}, {13, 0, 40}});
    auto e = EntitiesOf<FRoadwayScreenEntity>(road);
    ASSERT_EQ(e.size(), 2u);
    // Long segment: 5.0 before the end the segment is 5 high; the tips point back along the roadway.
    const QZ_LINE_ENT& left = LineOf(e[0]->LeftArrow());
    const QZ_LINE_ENT& right = LineOf(e[0]->RightArrow());
    EXPECT_PNT(left.end, 10, 0, 10);
    EXPECT_NEAR(left.start.z, 5.0, 1e-5);
    // Each tip line is 5 long at 30 degrees to the roadway: 5 x cos 30 = 4.33 back, so x = 5.67,
    // and 5 x sin 30 = 2.5 to the side.
    EXPECT_NEAR(left.start.x, 10 - 5 * std::cos(M_PI / 6), 1e-5);
    // Which side is the left one is left open here; the next check only needs the right tip to
    // mirror it.
    EXPECT_NEAR(std::fabs(left.start.y), 2.5, 1e-5);
    EXPECT_NEAR(right.start.y, -left.start.y, 1e-5);
    EXPECT_NEAR(right.start.x, left.start.x, 1e-5);
    // Short segment (3.0): the tips take the start point's height.
    EXPECT_NEAR(LineOf(e[1]->LeftArrow()).start.z, 10.0, 1e-5);
    // The arrow is not shortened for a short segment: x = 13 - 4.33 = 8.67 lies behind the
    // segment's own start at 10.
    EXPECT_NEAR(LineOf(e[1]->LeftArrow()).start.x, 13 - 5 * std::cos(M_PI / 6), 1e-5);
    road->Release();
}

TEST_F(PlanEntity, BarrierPostsRiseByEachPointsHeight) {
    FBarrier* wall = Prefs()->NewBarrier();
    Add(wall, {{0, 0, 1}, {100, 0, 2}, {100, 50, 3}});
    FPoint* p = nullptr;
    float heights[] = {12, 0, 8};
    int i = 0;
    // Heights belong to the points, so each is set and stored before its point is released, and
    // all before the entities are made. The array needs one height for each point.
    for (int16 code = wall->GetFirstPoint(p); code == PtOK; code = wall->GetNextPoint(p)) {
        dynamic_cast<FBarrierPoint*>(p)->height.value = heights[i++];
        EXPECT_EQ(p->Store(3), PtOK);
        wall->ReleasePoint(p);
    }
    auto e = EntitiesOf<FBarrierScreenEntity>(wall);
    ASSERT_EQ(e.size(), 2u);
    // Ground height plus the point's own height: 1 + 12 = 13 here, and 3 + 8 = 11 at the last
    // point.
    EXPECT_PNT(LineOf(e[0]->StartPost()).end, 0, 0, 13);
    EXPECT_PNT(LineOf(e[0]->EndPost()).end, 100, 0, 2); // height 0: a post of no length
    // The top line joins the tops of the two posts, so it falls from 13 to 2 along this segment.
    EXPECT_PNT(LineOf(e[0]->TopLine()).start, 0, 0, 13);
    EXPECT_PNT(LineOf(e[0]->TopLine()).end, 100, 0, 2);
    EXPECT_PNT(LineOf(e[1]->EndPost()).end, 100, 50, 11);
    // The start bar: 5 long across the barrier at its start.
    EXPECT_PNT(LineOf(e[0]->StartBar()).start, 0, 2.5, 1);
    EXPECT_PNT(LineOf(e[0]->StartBar()).end, 0, -2.5, 1);
    for (QZ_ENTITY* k : {e[0]->LineEntity(), e[0]->StartPost(), e[0]->TopLine(), e[0]->LeftArrow()}) {
        EXPECT_EQ(k->color, 1);
        EXPECT_STREQ(k->layer, "Brrr");
        EXPECT_STREQ(k->ltype, "BYLAYER");
    }
    wall->Release();
}

TEST_F(PlanEntity, BuildingRowsAndTreeZonesRiseByTheObjectsHeightDashed) {
    FBuilding* row = Prefs()->NewBuilding();
    row->averageHeight.value = 20;
    Add(row, {{0, 0, 1}, {50, 0, 5}});
    FTreeZone* zone = Prefs()->NewTreeZone();
    zone->averageHeight.value = 30;
    Add(zone, {{0, 0, 0}, {50, 0, 2}, {50, 50, 4}});
    auto b = EntitiesOf<FBuildingScreenEntity>(row);
    ASSERT_EQ(b.size(), 1u);
    // One height serves the whole row, added to each point's ground: 1 + 20 = 21 and 5 + 20 = 25.
    EXPECT_PNT(LineOf(b[0]->StartPost()).end, 0, 0, 21);
    EXPECT_PNT(LineOf(b[0]->EndPost()).end, 50, 0, 25);
    for (QZ_ENTITY* k : {b[0]->LineEntity(), b[0]->NameText(), b[0]->NumberText(), b[0]->TopLine()}) {
        EXPECT_EQ(k->color, 1);
        EXPECT_STREQ(k->ltype, "QARDASH");
    }
    EXPECT_STREQ(b[0]->NameText()->layer, "Bldng T");
    auto t = EntitiesOf<FTreeZoneScreenEntity>(zone);
    ASSERT_EQ(t.size(), 3u); // closed: the last edge runs back to the first point
    EXPECT_PNT(LineOf(t[2]->LineEntity()).end, 0, 0, 0);
    // The zone's top follows the ground in the same way: 4 + 30 = 34 at the third point.
    EXPECT_PNT(LineOf(t[1]->TopLine()).end, 50, 50, 34);
    EXPECT_EQ(t[0]->LineEntity()->color, 3);
    EXPECT_STREQ(t[0]->LineEntity()->layer, "TZ");
    row->Release();
    zone->Release();
}

TEST_F(PlanEntity, AReceiverIsASquareAtItsHeightWithItsOwnNumber) {
    FReceiver* r = Prefs()->NewReceiver();
    r->heightAboveGround.value = 5;
    r->sequenceNumber = 77;
    r->SetName("");
    Add(r, {{100, 200, 3}});
    auto e = EntitiesOf<FReceiverScreenEntity>(r);
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(e[0]->LineEntity()->type, QZ_SOLID);
    const auto& solid = *static_cast<QZ_SOLID_ENT*>(e[0]->LineEntity()->data);
    // The square reaches 2 units each way from (100, 200) and lies at 3 + 5 = 8. Its corners run
    // lower left, lower right, upper left, upper right, row by row and not around the edge.
    EXPECT_PNT(solid.corner[0], 98, 198, 8);
    EXPECT_PNT(solid.corner[1], 102, 198, 8);
    EXPECT_PNT(solid.corner[2], 98, 202, 8);
    EXPECT_PNT(solid.corner[3], 102, 202, 8);
    EXPECT_PNT(LineOf(e[0]->HeightLine()).start, 100, 200, 3);
    EXPECT_PNT(LineOf(e[0]->HeightLine()).end, 100, 200, 8);
    // The name text is made even for an empty name; the number is the receiver's.
    ASSERT_NE(e[0]->NameText(), nullptr);
    // The name stands 3 right of and 4 above the point, the number 3 right and 10 below, both at
    // the raised height.
    EXPECT_PNT(TextAt(e[0]->NameText()), 103, 204, 8);
    EXPECT_EQ(TextOf(e[0]->NumberText()), "77");
    EXPECT_PNT(TextAt(e[0]->NumberText()), 103, 190, 8);
    EXPECT_STREQ(e[0]->NumberText()->layer, "Recv N");
    // A section line through the square crosses it and gives the centre; one wholly inside does not.
    std::unique_ptr<FSkewSelectObject> hit(e[0]->IntersectLine(nullptr, {{90, 201}, {110, 199}}));
    ASSERT_NE(hit, nullptr);
    EXPECT_FLOAT_EQ(hit->point.x.value, 100);
    EXPECT_FLOAT_EQ(hit->point.y.value, 200);
    EXPECT_EQ(e[0]->IntersectLine(nullptr, {{99, 199}, {101, 201}}), nullptr);
    // Extents grow by the point alone.
    FPoint min = Pt(0, 0), max = Pt(0, 0);
    e[0]->InitExtents(min, max);
    EXPECT_FLOAT_EQ(max.x.value, 100);
    // 3 is the ground height, not the square's 8, and the 100 above is the point, not the corner
    // at 102.
    EXPECT_FLOAT_EQ(max.z.value, 3);
    r->Release();
}

TEST_F(PlanEntity, AnUnloadablePointIsReportedAndNothingIsDrawn) {
    FElevationLine* line = Add(Prefs()->NewTerrainLine(), {{0, 0, 0}, {10, 0, 0}});
    FPointOnDemand start, missing;
    ASSERT_EQ(line->GetFirstPointRef(start), PtOK);
    // The second reference was never set to a point, so the entity has a start it can load and an
    // end it cannot.
    FElevationLineScreenEntity e(start, missing, line);
    drawing = std::make_unique<FQZData>(doc, HWND(nullptr));
    e.UpdateDrawing(drawing->Window(), drawing->DataArea(), QZ_ADD, false);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(boxes.Last().text.find("of SCRNENTY"), std::string::npos);
    EXPECT_EQ(e.LineEntity(), nullptr);
    EXPECT_EQ(drawing->DataArea()->entity_list->count, 0);
    // Deleting must also cope with an entity that never got its line.
    e.UpdateDrawing(drawing->Window(), drawing->DataArea(), QZ_DELETE, false);
    boxes.ClearRecord();
    // Gives back the reference taken by GetFirstPointRef, before the line itself is released.
    line->ReleasePointRef(start);
    line->Release();
}
