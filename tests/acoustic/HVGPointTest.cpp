/*
 * Pins down how the points of a vertical cut answer by kind, take their hull flags, copy, sort,
 * change their tops and print themselves. Points come from two small helpers or straight from the
 * constructors, and the barrier kinds refer to a fake crossing that supplies the top elevation in
 * feet and the crossing angle. The crossing is declared ahead of the points because they keep its
 * address, and some tests set its values before a top is restored. The expected numbers show the
 * unit rules: resistivity goes in as thousands of mks rayls, and elevations on points are in
 * metres.
 */
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "FakeLegCrossing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Sigma is in thousands: 300 is stored in the impedance as 300000 mks rayls and read back by
// FlowResistivity as 300. The 2 that follows is the starting value of canBeIgnored, then come the
// structure and road values.
HVGGroundPoint Ground(float x, float y, float sigma = 300.0f) {
    return HVGGroundPoint(HPoint(x, y), sigma, 2, 0, 0);
}

// The top is an elevation, while the height handed on is measured from the ground, so Barrier(5,
// 1, 4, ...) is 3 m high. The impedances go in right side first: NRC 0 comes back as 20000000 mks
// rayls on the right and NRC 0.5 as 102000 on the left.
HVGBarrierPoint Barrier(float x, float y, float top, float increment, HLegCrossing* crossing,
                        int16 index = 1) {
    return HVGBarrierPoint(HVGGroundPoint(HPoint(x, y), 300.0f, 1, 0, 0), HPoint(x, top), top - y, increment,
                           2, 1, HBarrierSurfaceImpedance::FromNRC(0.0f),
                           HBarrierSurfaceImpedance::FromNRC(0.5f), crossing, index);
}

TEST(HVGPoint, KindsAndAnswersByKind) {
    const HVGGroundPoint g = Ground(1, 2);
    const HVGReceiverPoint r(g, HPoint(1, 3.5f));
    const HVGSourcePoint s(HVGGroundPoint(HPoint(0, 0), 20000.0f, 1, 1, 0), HPoint(0, 0.1f), HPoint(0, 1.5f),
                           HPoint(0, 3.66f), 1);
    FakeLegCrossing crossing;
    const HVGBarrierPoint b = Barrier(5, 1, 4, 0.3f, &crossing);
    const HVGReflectiveBarrierPoint rb(HVGGroundPoint(HPoint(6, 1), 300.0f, 1, 1, 0), HPoint(6, 3), 2.0f,
                                       0.0f, 0, 0, HBarrierSurfaceImpedance(), HBarrierSurfaceImpedance(),
                                       &crossing, 2);
    const HVGBuildingPoint bu(g, HPoint(1, 9), 0.25f);
    const HVGBermBarrierPoint berm(b, 2.0f, 1.0f, 2.0f);
    const HVGPoint plain;
    EXPECT_EQ(plain.Kind(), 0);
    EXPECT_EQ(g.Kind(), 1);
    EXPECT_EQ(r.Kind(), 2);
    EXPECT_EQ(s.Kind(), 3);
    EXPECT_EQ(b.Kind(), 4);
    EXPECT_EQ(rb.Kind(), 5);
    EXPECT_EQ(bu.Kind(), 6);
    EXPECT_EQ(berm.Kind(), 7);
    // A berm is made from a barrier point but answers with its own kind, 7, so code that looks for
    // barriers with IsBarrierPoint passes over it.
    EXPECT_TRUE(IsBermPoint(berm));
    EXPECT_FALSE(IsBarrierPoint(berm));

    // The receiver is made from g, whose value is 2, and still answers 1: it does not take this
    // value over from its ground.
    EXPECT_EQ(g.CanBeIgnored(), 2);
    EXPECT_EQ(r.CanBeIgnored(), 1);
    EXPECT_EQ(s.OnStructure(), 1);
    EXPECT_EQ(rb.OnStructure(), 1);
    EXPECT_EQ(bu.OnStructure(), 0);
    // The selector means something different for each kind. A receiver and a barrier give their
    // raised point for 0, but a building gives its ground for 0 and its roof for -2. A source
    // takes 1 for the engine and 2 for the stack.
    EXPECT_EQ(r.Position(0), HPoint(1, 3.5f));
    EXPECT_EQ(s.Position(1), HPoint(0, 1.5f));
    EXPECT_EQ(s.Position(2), HPoint(0, 3.66f));
    EXPECT_EQ(s.Position(3), HPoint(0, 0.1f)) << "any other selector is the tire";
    EXPECT_EQ(b.Position(0), HPoint(5, 4));
    EXPECT_EQ(bu.Position(-2), HPoint(1, 9));
    EXPECT_EQ(bu.Position(0), HPoint(1, 2));
    // The ground handed to this source has a road value of 0, yet the source reports 1.
    EXPECT_EQ(s.IsPartOfRoad(), 1);
    EXPECT_EQ(r.PartOfRoad(), 0);
    EXPECT_EQ(b.Intersection(), &crossing);
    // The berm gets its crossing from the barrier it was made from. A plain ground point has none
    // and answers null with index 0.
    EXPECT_EQ(berm.Intersection(), &crossing);
    EXPECT_EQ(g.Intersection(), nullptr);
    EXPECT_EQ(b.IntersectionIndex(), 1);
    EXPECT_EQ(g.IntersectionIndex(), 0);
    EXPECT_EQ(b.rightImpedance.flowResistivity, 20000000.0f);
    EXPECT_EQ(b.leftImpedance.flowResistivity, 102000.0f);
}

// With an argument of 0 the value is worked out from the hull flags: 1 when the point's top is on
// a hull, 2 when it is not. A nonzero argument is stored as it stands.
TEST(HVGGroundPoint, ClassificationFollowsTheHullFlags) {
    HVGGroundPoint g = Ground(1, 2);
    g.canBeIgnored = 0;
    g.Classify(0);
    EXPECT_EQ(g.canBeIgnored, 2);
    g.SetTopIsHPP(1);
    EXPECT_EQ(g.canBeIgnored, 1);
    // The order of the setters matters. NHPP is still 1 when HPP is cleared, but the value falls
    // to 2, and NHPP has to be set once more to bring it back to 1.
    g.SetTopIsNHPP(1);
    g.SetTopIsHPP(0);
    EXPECT_EQ(g.canBeIgnored, 2) << "the HPP setter looks at HPP alone";
    g.SetTopIsNHPP(1);
    EXPECT_EQ(g.canBeIgnored, 1);
    // The flags would give 1 here, so the 7 shows that the argument wins over them.
    g.Classify(7);
    EXPECT_EQ(g.canBeIgnored, 7);
    // A road point keeps its value when no flag is set.
    HVGGroundPoint road(HPoint(0, 0), 20000.0f, 1, 0, 1);
    road.Classify(0);
    EXPECT_EQ(road.canBeIgnored, 1);
}

TEST(HVGGroundPoint, FlowResistivityAndCopies) {
    HVGGroundPoint g = Ground(1, 2, 300.0f);
    EXPECT_EQ(g.FlowResistivity(), 300.0f);
    // The setter changes the working value alone: 40 becomes 40000, while flowResistivityCopy
    // keeps the 300000 from construction.
    g.SetFlowResistivity(40.0f);
    EXPECT_EQ(g.impedance.flowResistivity, 40000.0f);
    EXPECT_EQ(g.impedance.flowResistivityCopy, 300000.0f);
    // A resistivity of 0 is raised to 1, so a point built with no value still has a nonzero one.
    HVGGroundPoint zero(HPoint(0, 0), 0.0f, 1, 0, 0);
    EXPECT_EQ(zero.FlowResistivity(), 1.0f);
    g.SetTopIsHPP(1);
    g.SetZeroBarrierGP(1);
    g.MakeRegressionSegment();
    // The second argument becomes the copy's road value. Position, impedance and canBeIgnored
    // carry over, but the hull flags, the zero barrier mark and the regression segment start out
    // empty. The copy can therefore hold canBeIgnored 1 with topIsHPP 0.
    const HVGGroundPoint copy(g, 2);
    EXPECT_EQ(copy.x, 1.0f);
    EXPECT_EQ(copy.canBeIgnored, g.canBeIgnored);
    EXPECT_EQ(copy.partOfRoad, 2);
    EXPECT_EQ(copy.topIsHPP, 0);
    EXPECT_EQ(copy.zeroBarrierGP, 0);
    EXPECT_EQ(copy.RegressionSegment(), nullptr);
    EXPECT_EQ(copy.impedance.flowResistivity, 40000.0f);
    // The original still has its segment after the copy was made, and it is released explicitly
    // here, which also clears the pointer.
    ASSERT_NE(g.RegressionSegment(), nullptr);
    g.FreeRegressionSegment();
    EXPECT_EQ(g.RegressionSegment(), nullptr);
}

TEST(HVGPoint, EqualityAndOrdering) {
    FakeLegCrossing crossing;
    const HVGBarrierPoint b1 = Barrier(5, 1, 4, 0, &crossing, 1);
    const HVGBarrierPoint b2 = Barrier(5, 1, 4, 0, &crossing, 2);
    const HVGGroundPoint g = Ground(5, 1);
    // These two barriers share a position, so the crossing index decides. Equality takes the index
    // into account as well, or two walls at one spot would count as the same point.
    EXPECT_TRUE(b1 < b2);
    EXPECT_FALSE(b2 < b1);
    EXPECT_FALSE(b1 == b2);
    EXPECT_TRUE(g < b1) << "same position: ground first";
    EXPECT_FALSE(b1 < g);
    // Without a special case x comes first, whatever the elevations, and y breaks a tie.
    EXPECT_TRUE(Ground(1, 5) < Ground(2, 0));
    EXPECT_TRUE(Ground(1, 0) < Ground(1, 5));
    EXPECT_TRUE(g == Ground(5, 1));
    // Two barriers compare by index even when the first lies further along.
    const HVGBarrierPoint far = Barrier(9, 1, 4, 0, &crossing, 1);
    EXPECT_TRUE(far < b2);
    // As far along the cut as its source or its receiver, a point lies between them whatever its
    // elevation and kind: a terrain point or a barrier's ground where the leg starts, a wall at the receiver.
    const HVGSourcePoint source(Ground(0, 2), HPoint(0, 2.1f), HPoint(0, 3.5f), HPoint(0, 5.7f), 1);
    const HVGReceiverPoint receiver(Ground(9, 1), HPoint(9, 2.5f));
    const HVGGroundPoint same = Ground(0, 2), below = Ground(0, 0.5f);
    const HVGBarrierPoint wall = Barrier(0, 2, 6, 0, &crossing, 3);
    // Both directions are checked because a comparison that held both ways could not be used for
    // sorting.
    for (const HVGPoint* p : {static_cast<const HVGPoint*>(&same), static_cast<const HVGPoint*>(&below),
                              static_cast<const HVGPoint*>(&wall)}) {
        EXPECT_TRUE(source < *p) << p->Kind() << " at " << p->y;
        EXPECT_FALSE(*p < source) << p->Kind() << " at " << p->y;
    }
    EXPECT_TRUE(Ground(9, 1) < receiver);
    EXPECT_TRUE(far < receiver) << "a barrier at the receiver";
    EXPECT_FALSE(receiver < far);
    EXPECT_TRUE(Ground(9, 7) < receiver) << "above the receiver's ground";
    EXPECT_TRUE(source < receiver);
}

TEST(HVGBarrierPoint, OnlyPerturbableBarriersTakeANewTop) {
    FakeLegCrossing crossing;
    crossing.ztop = 20.0f;
    HVGBarrierPoint fixed = Barrier(5, 1, 4, 0.0f, &crossing);
    // An increment of 0 marks a barrier as fixed. The three calls that change a top then return 0
    // and leave it where it was, so callers can tell a refusal from a change.
    EXPECT_EQ(fixed.IsPerturbable(), 0);
    EXPECT_EQ(fixed.SetTop(HPoint(5, 9)), 0);
    EXPECT_EQ(fixed.SetTopHeight(9), 0);
    EXPECT_EQ(fixed.RestoreTop(), 0);
    EXPECT_EQ(fixed.top, HPoint(5, 4));
    HVGBarrierPoint moving = Barrier(5, 1, 4, 0.3f, &crossing);
    // SetTopHeight takes an elevation, not a height above ground: 6 puts the top at y = 6 although
    // the foot is at 1. SetTop can also shift x.
    EXPECT_EQ(moving.SetTopHeight(6), 1);
    EXPECT_EQ(moving.top, HPoint(5, 6));
    EXPECT_EQ(moving.SetTop(HPoint(5.5f, 7)), 1);
    EXPECT_EQ(moving.top, HPoint(5.5f, 7));
    // Restoring reads the crossing again instead of going back to the top given at construction:
    // 20 ft times 0.305 is 6.1 m, not the 4 the barrier began with.
    EXPECT_EQ(moving.RestoreTop(), 1);
    EXPECT_EQ(moving.top.y, 20.0f * 0.305f) << "feet to metres with 0.305";
    const HVGBarrierPoint copy(moving);
    EXPECT_EQ(copy.top, moving.top);
    EXPECT_EQ(copy.IntersectionIndex(), 1);
    EXPECT_EQ(copy.perturbationsUp, 2);
}

TEST(HVGBermBarrierPoint, ReshapeBuildsTheOutline) {
    FakeLegCrossing crossing;
    // Chosen so that the restored top comes out at 10 m, which puts the feet below at a distance
    // of 10 / 1 * 2 / 0.2 = 100 m from the corners, at x = -85 and x = 125.
    crossing.ztop = 10.0f / 0.305f;
    crossing.angle = 5.0f * 3.14159265f / 180.0f;
    HVGBarrierPoint base = Barrier(20, 0, 1, 0.3f, &crossing);
    HVGBermBarrierPoint berm(base, 2.0f, 1.0f, 2.0f);
    // The outline stays at default points until a top is set or restored, so it must not be read
    // straight after construction.
    EXPECT_EQ(berm.BermPoints()[0], HVGGroundPoint()) << "not shaped before the first top change";
    ASSERT_EQ(berm.RestoreTop(), 1);
    const HVGGroundPoint* p = berm.BermPoints();
    const float top = berm.top.y;
    // 5 degrees: s = 0.2, corners at +-2.5 x top width.
    EXPECT_FLOAT_EQ(p[1].x, 20.0f - 5.0f);
    EXPECT_FLOAT_EQ(p[2].x, 20.0f + 5.0f);
    EXPECT_EQ(p[1].y, top);
    // Feet: rise 1, run 2 over the berm's height, divided by s.
    const float d = (top - 0.0f) / 1.0f * 2.0f / 0.2f;
    EXPECT_FLOAT_EQ(p[0].x, p[1].x - d);
    EXPECT_FLOAT_EQ(p[3].x, p[2].x + d);
    EXPECT_EQ(p[0].y, 0.0f);
    // The outline points take the resistivity of the barrier's ground but not its canBeIgnored,
    // which was 1 there and is 2 here.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].canBeIgnored, 2) << i;
        EXPECT_EQ(p[i].FlowResistivity(), 300.0f);
    }
    // No side-slope rise: feet 1e-4 / s beyond the corners.
    HVGBermBarrierPoint flat(base, 2.0f, 0.0f, 2.0f);
    // The height cannot be divided by a rise of 0, so the feet are set 0.0005 m outside the
    // corners, which leaves almost vertical sides with x still increasing.
    flat.SetTopHeight(3.0f);
    EXPECT_FLOAT_EQ(flat.BermPoints()[0].x, flat.BermPoints()[1].x - 1.0e-4f / 0.2f);
    // A fixed berm takes no new top and keeps its outline.
    HVGBermBarrierPoint fixed(Barrier(20, 0, 1, 0.0f, &crossing), 2.0f, 1.0f, 2.0f);
    EXPECT_EQ(fixed.SetTopHeight(3.0f), 0);
    EXPECT_EQ(fixed.BermPoints()[1], HVGGroundPoint());
}

TEST(HVGPoint, PrintTexts) {
    std::ostringstream os;
    os << HVGPoint(HPoint(1, 2), 0);
    EXPECT_EQ(os.str(), "Null object at point (1,2)");
    os.str("");
    HVGGroundPoint g = Ground(1.5f, 2);
    g.SetTopIsHPP(1);
    os << g;
    EXPECT_EQ(os.str(),
              "Ground point at (1.5,2)\n  Impedance = 300000 mks rayls  Top is HPP = 1  Top is NHPP = 0"
              "  On Struct = 0  Can be ignored = 1  Zero Barrier GP = 0  Part of Road = 0");
    os.str("");
    // The ground handed in has its HPP flag set, but the receiver prints 0, as its ground part
    // does not keep the hull flags.
    os << HVGReceiverPoint(g, HPoint(1.5f, 4));
    EXPECT_EQ(os.str(),
              "Receiver at point (1.5,4)\n  With a Ground point at (1.5,2)\n  Impedance = 300000 mks rayls"
              "  Top is HPP = 0  Top is NHPP = 0  On Struct = 0  Can be ignored = 1  Zero Barrier GP = 0"
              "  Part of Road = 0");
    os.str("");
    FakeLegCrossing crossing;
    const HVGBarrierPoint b = Barrier(5, 1, 4, 0.5f, &crossing);
    os << HVGReflectiveBarrierPoint(HVGGroundPoint(b, 0), b.top, 3.0f, 0.5f, 2, 1, b.rightImpedance,
                                    b.leftImpedance, &crossing, 1);
    EXPECT_EQ(os.str(),
              "Reflective Barrier Ground point at (5,1)\n  Impedance = 300000 mks rayls  Top is HPP = 0"
              "  Top is NHPP = 0  On Struct = 0  Can be ignored = 1  Zero Barrier GP = 0  Part of Road = 0\n"
              "  Input height at point (5,4)\n  Barrier Left Side impedance = 102000 mks rayls\n"
              "  Barrier Right Side impedance = 2e+07 mks rayls\n  Preturbation resolution = 0.5\n"
              "  Perturbations up = 2\n  Perturbations down = 1\n  Perturbable : YES");
    os.str("");
    os << HVGBuildingPoint(Ground(3, 1), HPoint(3, 8), 0.25f);
    EXPECT_NE(os.str().find("Building at point Ground point at (3,1)"), std::string::npos);
    EXPECT_NE(os.str().find("\n  with its top at (3,8)\n  and a gap fraction of 0.25"), std::string::npos);
    os.str("");
    os << HVGBermBarrierPoint(Barrier(5, 1, 4, 0.0f, &crossing), 2, 1, 3);
    // Searching backwards from position 0 can match at the very start alone, so this checks the
    // prefix of the text.
    EXPECT_EQ(os.str().rfind("Berm Barrier ", 0), 0u);
    EXPECT_NE(os.str().find("Perturbable : NO\n  with a top width of 2\n  and a side slope rise of 1\n"
                            "  and a side slope run or 3"),
              std::string::npos);
    os.str("");
    os << HVGSourcePoint(Ground(0, 0), HPoint(0, 0.1f), HPoint(0, 1.525f), HPoint(0, 3.66f), 1);
    EXPECT_NE(os.str().find("\n  Tire Source at point (0,0.1)\n  Engine Source at point (0,1.525)\n"
                            "  Stack Source at point (0,3.66)"),
              std::string::npos);
}

} // namespace
