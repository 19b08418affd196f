/*
 * Checks legs and crossings when the source is a mirror image seen through a reflecting barrier.
 * Build places road, barrier, image and receiver, Run computes the legs for the image segment, and
 * CalcIntersects then turns the current pair of legs into packages of crossings. On each line,
 * fractions run from the image at 0 to the receiver at 1. Crossings on the way from the source to
 * the reflection come before the reflector's own, and those on the receiver's side after it.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/CalcIntersects.h"
#include "CALCSND/geometry/CalcLegs.h"
#include "NOBJECT/FImageRoadway.h"
#include "platform/base/FResourceString.h"

#include <cmath>

// A roadway along y = 0 mirrored in a barrier along y = 50; the receiver between them.
class ImageLegsTest : public GeomFixture {
protected:
    // The image always lies at y = 100, which mirrors the road exactly only for a barrier along y
    // = 50. Other barriers serve to test how the reflector cuts the view.
    void Build(XY barrierFrom, XY barrierTo) {
        road = Roadway({{0, 0}, {100, 0}});
        reflectorBarrier = Barrier({barrierFrom, barrierTo});
        auto* image = new FImageRoadway();
        EXPECT_EQ(image->AssignToDatabase(&db), PtOK);
        image->roadway.SetTarget(road);
        image->barrier.SetTarget(reflectorBarrier);
        for (int i = 0; i < 2; ++i) {
            auto* ip = new FImageRoadPoint();
            ip->x.value = float(100 * i);
            ip->y.value = 100.0f;
            // Each image point is tied to the road point and the barrier point of the same index,
            // so the barrier needs at least two points.
            ip->roadPoint.SetTarget(PointOf(road, i));
            ip->barrierPoint.SetTarget(PointOf(reflectorBarrier, i));
            EXPECT_EQ(ip->AssignToDatabase(&db), PtOK);
            EXPECT_EQ(ip->Store(), PtOK);
            EXPECT_EQ(image->points.Append(ip), PtOK);
            ip->Release();
        }
        EXPECT_EQ(image->Store(), PtOK);
        held.push_back(image);
        imageRoad = image;
        receiver = Receiver({50, 20});
    }
    void Run() {
        // The segment belongs to the image roadway, and through that owner the calculation can
        // find the reflecting barrier.
        imageSegment = new FSegment(imageRoad, PointOf(imageRoad, 0), PointOf(imageRoad, 1));
        EXPECT_EQ(imageSegment->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(imageSegment->Store(), PtOK);
        held.push_back(imageSegment);
        legs.Run(receiver, imageSegment, nullptr, 0, nullptr, 0);
    }
    // Returns the first crossing on a segment of the given owner, or null. Crossings without a
    // segment are passed over, and the package keeps the hold.
    static FIntersect* CrossingOf(FIntersectPackage* p, PtObject* owner) {
        for (int i = 0; i < p->crossings.Count(); ++i)
            if (FIntersect* c = p->crossings.At(i); c->segment && c->segment->owner.Get() == owner)
                return c;
        return nullptr;
    }

    FResourceString strings{ApplicationModule(), 256};
    // Both calculators take the address of strings, so it is declared ahead of them.
    CalcLegs legs{&db, &strings};
    CalcIntersects calc{&db, &strings};
    FRoadway* road = nullptr;
    FBarrier* reflectorBarrier = nullptr;
    FImageRoadway* imageRoad = nullptr;
    FReceiver* receiver = nullptr;
    FSegment* imageSegment = nullptr;
};

TEST_F(ImageLegsTest, ReflectorCrossingOfAnImagePair) {
    Build({-50, 50}, {150, 50});
    // It lies behind the receiver at y = 20, so the reflected path from y = 50 down to the
    // receiver misses it, while the path from the road up to the reflector crosses it. That puts
    // it in farSegments.
    FBarrier* nearRoad = Barrier({{-20, 10}, {120, 10}}); // on the source side of the reflection
    Run();
    ASSERT_EQ(legs.status, PtOK);
    ASSERT_NE(legs.reflector, nullptr);
    EXPECT_EQ(legs.reflector->owner.Get(), reflectorBarrier);
    ASSERT_EQ(legs.legs.Count(), 2); // the whole image is seen through the reflector
    EXPECT_EQ(legs.legs.At(0)->alongBase, 0.0f);
    EXPECT_EQ(legs.legs.At(1)->alongBase, 1.0f);
    EXPECT_EQ(legs.nearSegments.Count(), 0);
    ASSERT_EQ(legs.farSegments.Count(), 1);
    EXPECT_EQ(legs.farSegments.At(0)->owner.Get(), nearRoad);

    calc.Run(receiver, imageSegment, &legs);
    ASSERT_EQ(calc.status, PtOK);
    // The image ends lie 50 to each side at a distance of 80, and atan(50 / 80) is 32 degrees for
    // each half.
    ASSERT_EQ(calc.packages.Count(), 8); // 64 degrees seen from the receiver
    for (int i = 0; i < calc.packages.Count(); ++i) {
        FIntersectPackage* p = calc.packages.At(i);
        EXPECT_EQ(p->reflector.Get(), legs.reflector);
        ASSERT_EQ(p->crossings.Count(), 4) << "package " << i;
        EXPECT_EQ(p->crossings.At(0)->segment.Get(), imageSegment);
        EXPECT_EQ(p->crossings.At(0)->fromBase, 0.0f);
        FIntersect* source = CrossingOf(p, nearRoad);
        FIntersect* reflection = CrossingOf(p, reflectorBarrier);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(reflection, nullptr);
        // The receiver is 80 away from the image line. The barrier at y = 10 mirrors to y = 90, 10
        // of those 80 units from the image; the reflector at y = 50 is 50 of 80 away.
        EXPECT_NEAR(source->fromBase, 0.125, 1e-6);
        EXPECT_NEAR(reflection->fromBase, 0.625, 1e-6);
        EXPECT_LE(source->fromBase, reflection->fromBase);
        EXPECT_EQ(p->crossings.At(3)->fromBase, 1.0f);
        EXPECT_FLOAT_EQ(p->length, float(std::hypot(50.0 - 100.0 * p->crossings.At(0)->alongSegment, 80.0)));
    }
    // The first line runs from (0, 100) to (50, 20) and meets the reflector at x = 0.625 * 50 =
    // 31.25. On a barrier from -50 to 150 that is 81.25 / 200 = 0.40625. The last line is its
    // mirror image at x = 68.75.
    EXPECT_FLOAT_EQ(CrossingOf(calc.packages.At(0), reflectorBarrier)->alongSegment, 0.40625f);
    EXPECT_FLOAT_EQ(CrossingOf(calc.packages.At(7), reflectorBarrier)->alongSegment, 0.59375f);
    EXPECT_FLOAT_EQ(calc.packages.At(0)->length, float(std::hypot(50.0, 80.0)));
}

TEST_F(ImageLegsTest, ShortReflectorGivesLegsAtItsEnds) {
    Build({40, 50}, {60, 50});
    Run();
    ASSERT_EQ(legs.legs.Count(), 2);
    // The sight lines through the reflector's ends reach the image at 50 -+ 10 * 80 / 30.
    EXPECT_NEAR(legs.legs.At(0)->alongBase, (50.0 - 80.0 / 3.0) / 100.0, 1e-6);
    EXPECT_NEAR(legs.legs.At(1)->alongBase, (50.0 + 80.0 / 3.0) / 100.0, 1e-6);
    // This leg comes from the reflector's end and not from the end of the image, so it carries the
    // reflector as its segment.
    EXPECT_EQ(legs.legs.At(0)->segment.Get(), legs.reflector);
    calc.Run(receiver, imageSegment, &legs);
    ASSERT_GE(calc.packages.Count(), 2);
    FIntersect* first = CrossingOf(calc.packages.At(0), reflectorBarrier);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->alongSegment, 0.0, 1e-6);
    EXPECT_NEAR(first->fromBase, 0.625, 1e-6);
}

TEST_F(ImageLegsTest, SegmentCrossingTheReflectorNearTheReceiver) {
    Build({-50, 50}, {150, 50});
    // It meets the reflector at (50, 50), its own midpoint and straight above the receiver, so the
    // leg there has alongBase 0.5, fromBase 50 / 80 and alongSegment 0.5 on both segments.
    FBarrier* crossing = Barrier({{45, 40}, {55, 60}});
    Run();
    int atMiddle = 0, onSegment = 0, onReflector = 0;
    for (int i = 0; i < legs.legs.Count(); ++i) {
        FLeg* l = legs.legs.At(i);
        if (std::fabs(l->alongBase - 0.5f) > 1e-6f)
            continue;
        ++atMiddle;
        EXPECT_NEAR(l->fromBase, 0.625, 1e-6);
        EXPECT_NEAR(l->alongSegment, 0.5, 1e-6);
        onSegment += l->segment && l->segment->owner.Get() == crossing;
        onReflector += l->segment.Get() == legs.reflector;
    }
    EXPECT_EQ(atMiddle, 2); // once, not again from the source side
    EXPECT_EQ(onSegment, 1);
    EXPECT_EQ(onReflector, 1);
    for (int i = 1; i < legs.legs.Count(); ++i)
        EXPECT_LE(legs.legs.At(i - 1)->alongBase, legs.legs.At(i)->alongBase);
    ASSERT_EQ(legs.nearSegments.Count(), 1);
    EXPECT_EQ(legs.nearSegments.At(0)->owner.Get(), crossing);

    // Every pair's packages keep the reflection between the source-side and receiver-side crossings.
    int pairs = 0;
    // Each NextPair changes the pair of legs that calc.Run reads, so the packages must be computed
    // anew for every pair.
    for (; legs.status == PtOK; legs.NextPair()) {
        ++pairs;
        calc.Run(receiver, imageSegment, &legs);
        ASSERT_GE(calc.packages.Count(), 2);
        for (int i = 0; i < calc.packages.Count(); ++i) {
            FIntersectPackage* p = calc.packages.At(i);
            FIntersect* reflection = CrossingOf(p, reflectorBarrier);
            ASSERT_NE(reflection, nullptr);
            for (int k = 1; k < p->crossings.Count(); ++k)
                EXPECT_LE(p->crossings.At(k - 1)->fromBase, p->crossings.At(k)->fromBase);
        }
    }
    // Besides 0, 0.5 and 1 there is a leg through the barrier's end (45, 40), seen at x = 30 of
    // the image. These four positions alone make three pairs.
    EXPECT_GE(pairs, 3);
    // The packages are built from the legs' segments, so they are cleared first.
    calc.Clear();
    legs.Clear();
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ImageLegsTest, ReceiverSideCrossingsBeforeTheReflectionAreLeftOut) {
    Build({-50, 50}, {150, 50});
    // At y = 80 it is met at 20 / 80 = 0.25 of each line, before the reflection at 0.625.
    FBarrier* imageSide = Barrier({{-100, 80}, {200, 80}}); // behind the reflector as seen from the receiver
    Run();
    // Offered as a receiver-side obstacle, it still meets every line N only before the reflection point.
    auto* wall = new FSegment(imageSide, PointOf(imageSide, 0), PointOf(imageSide, 1));
    ASSERT_EQ(wall->AssignToDatabase(&db), PtOK);
    ASSERT_EQ(wall->Store(), PtOK);
    // Added after Run, which fills this set itself.
    ASSERT_EQ(legs.nearSegments.Append(wall), PtOK);
    wall->Release();
    calc.Run(receiver, imageSegment, &legs);
    ASSERT_GE(calc.packages.Count(), 2);
    for (int i = 0; i < calc.packages.Count(); ++i)
        EXPECT_EQ(CrossingOf(calc.packages.At(i), imageSide), nullptr);
}

TEST_F(ImageLegsTest, ReflectorMissingTheLeftLegIsABreak) {
    Build({-50, 50}, {150, 50});
    FBarrier* elsewhere = Barrier({{500, 50}, {600, 50}});
    Run();
    ASSERT_EQ(legs.status, PtOK);
    // A reflector that no leg line reaches.
    legs.reflector->Release();
    // legs takes over the creation hold of the new segment in place of the one just released. The
    // left leg's line meets y = 50 at x = 31.25, far from a barrier that starts at x = 500.
    legs.reflector = new FSegment(elsewhere, PointOf(elsewhere, 0), PointOf(elsewhere, 1));
    calc.Run(receiver, imageSegment, &legs);
    EXPECT_EQ(calc.packages.Count(), 0);
    EXPECT_EQ(calc.status, PtEndOfSet);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Reflector missed left leg\nline 928 of ..\\CALCSND\\INTERSCT");
    // Needed because TearDown fails the test for any message still in the record.
    boxes.ClearRecord();
}

TEST_F(ImageLegsTest, ReflectorCrossingTheImageLine) {
    // The reflector's line meets the image segment at x = 90: one leg there, one at the visible end.
    Build({-50, 30}, {150, 130});
    Run();
    ASSERT_EQ(legs.legs.Count(), 2);
    EXPECT_EQ(legs.legs.At(0)->alongBase, 0.0f);
    EXPECT_EQ(legs.legs.At(0)->segment.Get(), nullptr);
    EXPECT_FLOAT_EQ(legs.legs.At(1)->alongBase, 0.9f);
    EXPECT_EQ(legs.legs.At(1)->fromBase, 0.0f);
    EXPECT_EQ(legs.legs.At(1)->segment.Get(), legs.reflector);
    // From x = -50 to 90 is 140 of the barrier's 200 units in x.
    EXPECT_FLOAT_EQ(legs.legs.At(1)->alongSegment, 0.7f);
    calc.Run(receiver, imageSegment, &legs);
    EXPECT_GE(calc.packages.Count(), 2);
    EXPECT_EQ(boxes.Count(), 0u);
}
