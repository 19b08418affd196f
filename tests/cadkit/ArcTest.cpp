/*
 * Checks the plane geometry kit: building arcs, measuring them, splitting them into chords, boxing
 * them, crossing them with segments, and 2D matrices. Arcs run counterclockwise from start to end,
 * and their unit field tells how the angles are given: 0 for radians, 1 for degrees, 2 for a scale
 * on which 1 is the top of the circle and 3 the bottom. Results come back through output pointers,
 * so several tests reuse the same variables from call to call. Expected values follow from circles
 * and points simple enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"

namespace {

QZ_PNT_2D P(double x, double y) {
    return {x, y};
}
QZ_LINE_2D L(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y2}};
}

} // namespace

TEST(KitArcs, ThroughThreePoints) {
    QZ_PNT_2D a = P(1, 0), b = P(0, 1), c = P(-1, 0), d = P(0, -1);
    QZ_ARC_2D arc{};
    ASSERT_EQ(QZ_ARC_3PNTS(&a, &b, &c, &arc), 0);
    EXPECT_NEAR(arc.cx, 0, 1e-15);
    EXPECT_NEAR(arc.cy, 0, 1e-15);
    EXPECT_EQ(arc.radius, 1.0);
    EXPECT_EQ(arc.start, 0.0);
    // The exact comparison works because the expected angle is pi as rounded to ten decimals, not
    // the nearest double to pi.
    EXPECT_EQ(arc.end, 3.1415926536);
    EXPECT_EQ(arc.unit, 0);
    // The same end points by way of (0, -1) give the lower half, so start and end change places.
    ASSERT_EQ(QZ_ARC_3PNTS(&a, &d, &c, &arc), 0);
    EXPECT_EQ(arc.start, 3.1415926536);
    EXPECT_EQ(arc.end, 0.0);
    QZ_PNT_2D e = P(2, 0);
    QZ_ARC_2D untouched{9, 9, 9, 9, 9, 9};
    // Three points on one line have no circle: the call returns 5 and leaves the output as it was.
    EXPECT_EQ(QZ_ARC_3PNTS(&a, &e, &c, &untouched), 5);
    EXPECT_EQ(untouched.cx, 9.0);
}

TEST(KitArcs, FromStartEndAndBulge) {
    QZ_PNT_2D s = P(0, 0), e = P(2, 0);
    QZ_ARC_2D arc;
    // The bulge is the tangent of a quarter of the sweep, so 1 is a half circle. From (0, 0) to
    // (2, 0) it runs through the bottom, from 180 to 0 degrees.
    QZ_ARC_SEB(&s, &e, 1, &arc);
    EXPECT_NEAR(arc.cx, 1, 1e-9);
    EXPECT_NEAR(arc.cy, 0, 1e-9);
    EXPECT_NEAR(arc.radius, 1, 1e-9);
    EXPECT_NEAR(arc.start, 180, 1e-7);
    EXPECT_NEAR(arc.end, 0, 1e-7);
    EXPECT_EQ(arc.unit, 1);
    // A negative bulge runs clockwise. Since a stored arc is counterclockwise, its ends are
    // swapped and it goes from 0 to 180 over the top.
    QZ_ARC_SEB(&s, &e, -1, &arc);
    EXPECT_NEAR(arc.start, 0, 1e-7);
    EXPECT_NEAR(arc.end, 180, 1e-7);
    // 0.41421356 is tan(22.5 degrees), so the sweep is 90 degrees. A chord of 2 then needs a
    // radius of sqrt(2), with the centre 1 above the chord.
    QZ_ARC_SEB(&s, &e, 0.41421356, &arc);
    EXPECT_NEAR(arc.cx, 1, 1e-7);
    EXPECT_NEAR(arc.cy, 1, 1e-7);
    EXPECT_NEAR(arc.radius, std::sqrt(2.0), 1e-7);
    EXPECT_NEAR(arc.start, 225, 1e-5);
    EXPECT_NEAR(arc.end, 315, 1e-5);
}

TEST(KitArcs, TangentToASegment) {
    // A segment along +x ending at (2, 0), then a quarter circle up to (3, 1): centre (2, 1).
    QZ_LINE_2D seg = L(0, 0, 2, 0);
    QZ_PNT_2D s = P(2, 0), e = P(3, 1);
    QZ_ARC_2D arc;
    QZ_ARC_LSEB(&seg, &s, &e, 0.41421356, &arc);
    EXPECT_NEAR(arc.cx, 2, 1e-9);
    EXPECT_NEAR(arc.cy, 1, 1e-9);
    EXPECT_NEAR(arc.radius, 1, 1e-9);
    EXPECT_NEAR(arc.start, 270, 1e-7);
    EXPECT_NEAR(arc.end, 0, 1e-7);
    // A bulge that does not match the tangent sweep falls back to the plain arc.
    QZ_ARC_2D plain, fallback;
    QZ_ARC_SEB(&s, &e, 1, &plain);
    QZ_ARC_LSEB(&seg, &s, &e, 1, &fallback);
    EXPECT_EQ(fallback.cx, plain.cx);
    EXPECT_EQ(fallback.start, plain.start);
}

TEST(KitArcs, LengthsAndEndPoints) {
    QZ_ARC_2D a{0, 0, 2, 1, 350, 10};
    // The arc passes through zero: from 350 to 10 degrees is a sweep of 20, not -340.
    EXPECT_NEAR(QZ_ARCLENGTH(&a), 2 * (20 * 3.14159265358979 / 180), 1e-9);
    QZ_ARC_2D pseudo{0, 0, 2, 2, 0, 1};
    EXPECT_EQ(QZ_ARCLENGTH(&pseudo), 0.0);
    // Equal angles measure as zero length, although the crossing test below treats such an arc as
    // a whole circle.
    QZ_ARC_2D empty{0, 0, 2, 1, 30, 30};
    EXPECT_EQ(QZ_ARCLENGTH(&empty), 0.0);
    QZ_ARC_2D deg{1, 1, 2, 1, 90, 180};
    QZ_PNT_2D s, e;
    QZ_ARC_END_PNTS(&deg, &s, &e);
    EXPECT_NEAR(s.x, 1.0, 1e-9);
    EXPECT_EQ(s.y, 3.0);
    EXPECT_EQ(e.x, -1.0);
    EXPECT_NEAR(e.y, 1.0, 1e-9);
    QZ_ARC_2D ps{0, 0, 1, 2, 1, 3};
    QZ_ARC_END_PNTS(&ps, &s, &e);
    EXPECT_EQ(s.y, 1.0);
    EXPECT_EQ(e.y, -1.0);
}

TEST(KitArcs, ChordPoints) {
    QZ_ARC_2D a{0, 0, 1, 1, 0, 90};
    LL_LIST_HDR* list = LL_CREATE_LIST();
    int16 count = -1;
    // Two chords need three points. The return value is the number of items in the list, as is
    // count.
    EXPECT_EQ(QZ_ARCPNTS(&a, 2, list, &count), 3);
    EXPECT_EQ(count, 3);
    std::vector<QZ_POLY_2D> pts;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next)
        pts.push_back(*static_cast<QZ_POLY_2D*>(it->data));
    EXPECT_EQ(pts[0].x, 1.0);
    EXPECT_EQ(pts[0].y, 0.0);
    EXPECT_NEAR(pts[1].x, 0.70711, 1e-5);
    EXPECT_NEAR(pts[1].y, 0.70711, 1e-5);
    EXPECT_EQ(pts[2].x, 0.0);
    EXPECT_EQ(pts[2].y, 1.0);
    EXPECT_EQ(pts[2].flag, 2);
    EXPECT_EQ(list->first->data_type, QZ_DT_POLY_2D);
    // Calls append to the list: one chord adds 2 points to the 3 already there, the next call adds
    // 3 more to make 8, and a negative n adds none.
    EXPECT_EQ(QZ_ARCPNTS(&a, 0, list, &count), 5); // n = 0 counts as 1
    EXPECT_EQ(QZ_ARCPNTS(&a, 2, list, &count), 8);
    EXPECT_EQ(QZ_ARCPNTS(&a, -1, list, &count), 8);
    EXPECT_EQ(QZ_ARCPNTS(&a, 2, nullptr, &count), 0);
    EXPECT_EQ(count, 0);
    QZ_PURGE_POLYGON(list);
}

TEST(KitArcs, ArcRectangles) {
    QZ_CIRCLE_2D unit{0, 0, 1};
    struct {
        QZ_PNT_2D s, e;
        QZ_RECT_2D r;
    } cases[] = {{P(1, 0), P(0, 1), {0, 0, 1, 1}},
                 {P(0, 1), P(1, 0), {-1, -1, 1, 1}},
                 {P(0.8, 0.6), P(0.6, 0.8), {0.6, 0.6, 0.8, 0.8}},
                 {P(0.6, 0.8), P(0.8, 0.6), {-1, -1, 1, 1}},
                 {P(0.8, 0.6), P(-0.8, -0.6), {-1, -0.6, 0.8, 1}},
                 {P(0.6, -0.8), P(-0.6, -0.8), {-1, -0.8, 1, 1}}};
    for (const auto& c : cases) {
        QZ_RECT_2D r;
        QZ_ARC_RECT(&unit, &c.s, &c.e, &r);
        EXPECT_EQ(r.x1, c.r.x1);
        EXPECT_EQ(r.y1, c.r.y1);
        EXPECT_EQ(r.x2, c.r.x2);
        EXPECT_EQ(r.y2, c.r.y2);
    }
}

TEST(KitArcs, CircleAndSegmentCrossings) {
    QZ_CIRCLE_2D unit{0, 0, 1};
    QZ_PNT_2D p1, p2;
    int16 n = -1;
    QZ_LINE_2D half = L(-2, 0, 0, 0), tangent = L(-2, 1, 2, 1), miss = L(-2, 2, 2, 2);
    EXPECT_EQ(QZ_INTCIRCLELN_LS(&unit, &half, &p1, &p2, &n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p1.x, -1.0);
    EXPECT_EQ(p1.y, 0.0);
    // The line meets the circle at -1 and 1, but the segment stops at 0. Callers must go by n, as
    // p2 is filled in even when it does not count.
    EXPECT_EQ(p2.x, 1.0); // the second candidate stays
    EXPECT_EQ(QZ_INTCIRCLELN_LS(&unit, &tangent, &p1, &p2, &n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_NEAR(p1.x, 0, 1e-15);
    EXPECT_EQ(p1.y, 1.0);
    EXPECT_EQ(QZ_INTCIRCLELN_LS(&unit, &miss, &p1, &p2, &n), 0);
    EXPECT_EQ(n, 0);
    QZ_LINE_2D from = L(0.5, 0, 3, 0); // only the second candidate is on the segment
    EXPECT_EQ(QZ_INTCIRCLELN_LS(&unit, &from, &p1, &p2, &n), 1);
    // When the first candidate is off the segment, the second moves into p1, so the counted points
    // come first.
    EXPECT_EQ(p1.x, 1.0);
}

TEST(KitArcs, ArcAndSegmentCrossings) {
    QZ_PNT_2D p1, p2;
    int16 n = -1;
    // The upper and lower halves share the circle, so the same segment at y = 0.5 must hit one
    // twice and miss the other. The third has equal angles and is crossed on both sides.
    QZ_ARC_2D upper{0, 0, 1, 1, 0, 180}, lower{0, 0, 1, 1, 180, 360}, whole{0, 0, 1, 1, 45, 45};
    QZ_LINE_2D seg = L(-2, 0.5, 2, 0.5), axis = L(-2, 0, 2, 0);
    EXPECT_EQ(QZ_INTARCLINE_LS(&upper, &seg, &p1, &p2, &n), 1);
    EXPECT_EQ(n, 2);
    EXPECT_NEAR(p1.x, -0.8660254, 1e-7);
    EXPECT_NEAR(p1.y, 0.5, 1e-12);
    EXPECT_NEAR(p2.x, 0.8660254, 1e-7);
    EXPECT_EQ(QZ_INTARCLINE_LS(&lower, &seg, &p1, &p2, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(QZ_INTARCLINE_LS(&whole, &axis, &p1, &p2, &n), 1);
    EXPECT_EQ(n, 2);
    QZ_ARC_2D quarter{0, 0, 1, 0, 0, 1.5707963268};
    EXPECT_EQ(QZ_INTARCLINE_LS(&quarter, &seg, &p1, &p2, &n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_NEAR(p1.x, 0.8660254, 1e-7);
}

TEST(KitMatrix2D, TransformsActInTheOrderMultipliedIn) {
    QZ_MATRIX2D m;
    QZ_GETIDMATRIX2D(m);
    QZ_PNT_2D o{0, 0}, out;
    QZ_TRANSLATEMATRIX2D(1, 2, m);
    QZ_ROTATIONMATRIX2D(90, &o, m);
    // The origin moves to (1, 2) and then turns by 90 degrees to (-2, 1); in the other order it
    // would end at (1, 2).
    QZ_TRANSFORMPNT2D(m, &o, &out);
    EXPECT_NEAR(out.x, -2, 1e-9);
    EXPECT_NEAR(out.y, 1, 1e-9);
    struct {
        int16 type;
        double x, y;
    } reflections[] = {{3, 2, 1},  {4, -2, -1}, {7, 1, -2},   {0, 1, -2},
                       {1, -1, 2}, {2, -1, -2}, {0x103, 2, 1}};
    QZ_PNT_2D p{1, 2};
    for (auto r : reflections) {
        QZ_GETIDMATRIX2D(m);
        QZ_REFLECTMATRIX2D(r.type, m);
        QZ_TRANSFORMPNT2D(m, &p, &out);
        EXPECT_EQ(out.x, r.x) << r.type;
        EXPECT_EQ(out.y, r.y) << r.type;
    }
    QZ_GETIDMATRIX2D(m);
    // A first argument of 1 adds twice x to y, so (1, 2) becomes (1, 4); with 0 it is twice y
    // added to x, giving (5, 2).
    QZ_SHEARMATRIX2D(1, 2, m);
    QZ_TRANSFORMPNT2D(m, &p, &out);
    EXPECT_EQ(out.x, 1.0);
    EXPECT_EQ(out.y, 4.0);
    QZ_GETIDMATRIX2D(m);
    QZ_SHEARMATRIX2D(0, 2, m);
    QZ_TRANSFORMPNT2D(m, &p, &out);
    EXPECT_EQ(out.x, 5.0);
    QZ_MATRIX2D copy;
    QZ_MOVEMATRIX2D(m, copy);
    // The factor from y to x sits in row 1, column 0, so points multiply the matrix from the left
    // as rows.
    EXPECT_EQ(copy[1][0], 2.0);
}

TEST(KitMatrix2D, PointRotationsAndSquaring) {
    QZ_PNT_2D pivot{1, 1}, p{2, 1}, out;
    // So small an angle counts as no turn: a real one would shift y by about 9e-10, which the
    // exact comparison would catch.
    QZ_ROTATEPNT2D(5e-8, &pivot, &p, &out);
    EXPECT_EQ(out.x, 2.0);
    EXPECT_EQ(out.y, 1.0);
    QZ_ROTATEPNT2D(90, &pivot, &p, &out);
    EXPECT_NEAR(out.x, 1, 1e-9);
    EXPECT_NEAR(out.y, 2, 1e-9);
    QZ_MATRIX2D m;
    QZ_GETIDMATRIX2D(m);
    QZ_ROTATIONMATRIX2D(90, &pivot, m);
    // Source and destination are the same matrix, so the product must not overwrite entries that
    // it still has to read.
    QZ_MAT33MULT(m, m); // a half turn about the pivot
    QZ_TRANSFORMPNT2D(m, &p, &out);
    EXPECT_NEAR(out.x, 0, 1e-9);
    EXPECT_NEAR(out.y, 1, 1e-9);
}
