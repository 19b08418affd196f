/*
 * Pins down the kit's plane geometry: angles and quadrants, points at a distance, line equations,
 * and crossings of lines and segments. The functions take points and lines by address and write
 * their answers through output pointers, returning a code or a flag. Many cases sit just inside or
 * just outside a tolerance, so they fix where values snap to an axis or an end point. Exact
 * comparisons are used where the kit is expected to give its own rounded constants, such as
 * 3.1415926536. Unit codes differ between functions and have to be read per function.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "cadkit/qz_plane.h"

namespace {

QZ_PNT_2D P(double x, double y) {
    return {x, y};
}
QZ_LINE_2D L(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y2}};
}

} // namespace

TEST(KitAngles, DirectionsInEveryUnit) {
    QZ_PNT_2D o = P(0, 0), d = P(1, 1), up = P(0, 5), left = P(-3, 0), down = P(0, -2);
    EXPECT_NEAR(QZ_ARCANGLE(1, &o, &d), 45.0, 1e-9);
    // Unit 0 is a pseudo-angle from 0 to 4: the number of full quadrants plus the tangent of half
    // the angle left over. For 45 degrees that is 0 + tan(22.5) = sqrt(2) - 1. Units 1 and 2 are
    // degrees and radians.
    EXPECT_NEAR(QZ_ARCANGLE(0, &o, &d), std::sqrt(2.0) - 1, 1e-15);
    EXPECT_EQ(QZ_ARCANGLE(0, &o, &up), 1.0);
    EXPECT_EQ(QZ_ARCANGLE(1, &o, &up), 90.0);
    EXPECT_EQ(QZ_ARCANGLE(0, &o, &left), 2.0);
    EXPECT_EQ(QZ_ARCANGLE(1, &o, &left), 180.0);
    EXPECT_EQ(QZ_ARCANGLE(0, &o, &down), 3.0);
    EXPECT_EQ(QZ_ARCANGLE(1, &o, &down), 270.0);
    EXPECT_EQ(QZ_ARCANGLE(2, &o, &left), 3.1415926536);
    for (int16 unit : {0, 1, 2})
        EXPECT_EQ(QZ_ARCANGLE(unit, &o, &o), 0.0);
    EXPECT_EQ(QZ_ARCANGLE(7, &o, &d), 0.0);
    // A direction 5e-8 below the positive x axis counts as lying on it. Otherwise the answer would
    // jump from 0 to nearly a full turn.
    QZ_PNT_2D east = P(1, 0), justBelow = P(1, -5e-8);
    EXPECT_EQ(QZ_ARCANGLE(2, &o, &east), 0.0);
    EXPECT_EQ(QZ_ARCANGLE(2, &o, &justBelow), 0.0);
    QZ_PNT_2D q3 = P(-1, -1), q4 = P(1, -1);
    EXPECT_NEAR(QZ_ARCANGLE(1, &o, &q3), 225.0, 1e-9);
    EXPECT_NEAR(QZ_ARCANGLE(1, &o, &q4), 315.0, 1e-9);
}

TEST(KitAngles, PseudoAnglesToDegreesAndRadians) {
    // Here 0 asks for degrees and 1 for radians. A full turn, 4.0, comes back as 0, and a value
    // within 1e-7 of a quadrant border snaps to it. Negative input gives 0 rather than being
    // wrapped.
    EXPECT_EQ(QZ_ANGLEPARMTAN(0, 4.0), 0.0);
    EXPECT_EQ(QZ_ANGLEPARMTAN(0, 0.9999999), 90.0);
    EXPECT_EQ(QZ_ANGLEPARMTAN(1, 2.0), 3.1415926536);
    EXPECT_EQ(QZ_ANGLEPARMTAN(0, -0.5), 0.0);
    EXPECT_EQ(QZ_ANGLEPARMTAN(1, 3.0), 4.7123889804);
    // 1.5 is one full quadrant plus a half-angle tangent of 0.5, so 90 + 53.13 = 143.13 degrees.
    // 5.5 is the same direction after taking off a turn of 4.
    EXPECT_NEAR(QZ_ANGLEPARMTAN(0, 1.5), 90 + 2 * std::atan(0.5) * 57.2957795131, 1e-12);
    EXPECT_NEAR(QZ_ANGLEPARMTAN(0, 5.5), 90 + 2 * std::atan(0.5) * 57.2957795131, 1e-9);
    double t = 1e-8;
    EXPECT_EQ(QZ_TANHALFANGLE(&t), 0.0);
    t = 1;
    // The argument is the tangent of the whole angle: 1 stands for 45 degrees, and the result is
    // tan(22.5).
    EXPECT_NEAR(QZ_TANHALFANGLE(&t), std::sqrt(2.0) - 1, 1e-15);
}

// Angles read from a file can be anything: a huge or infinite one must not hang the kit.
TEST(KitAngles, HugeAnglesComeRoundAtOnce) {
    const QZ_PNT_2D p = P(0, 0);
    QZ_PNT_2D out;
    for (int16 unit : {0, 1, 2})
        for (double angle : {1e300, -1e300, 3.0e7, HUGE_VAL, -HUGE_VAL}) {
            // In this function 0 means degrees, 1 radians and 2 the pseudo-angle, which is not the
            // numbering of QZ_ARCANGLE. For infinite angles the test asks just that the call
            // returns, since they have no direction to check.
            QZ_PNTANGLEDIST(unit, &p, 1, angle, &out);
            if (std::isfinite(angle)) {
                EXPECT_NEAR(std::hypot(out.x, out.y), 1.0, 1e-9) << unit << " " << angle;
            }
        }
    QZ_PNTANGLEDIST(0, &p, 1, 360.0 * 3000 + 90.0, &out); // below the cut, a turn at a time as before
    EXPECT_NEAR(out.x, 0.0, 1e-6);
    EXPECT_NEAR(out.y, 1.0, 1e-9);
}

TEST(KitAngles, PointsAtADistance) {
    QZ_PNT_2D p = P(1, 1), out;
    QZ_PNTANGLEDIST(2, &p, 2, 1.0000001, &out);
    EXPECT_EQ(out.x, 1.0);
    EXPECT_EQ(out.y, 3.0);
    QZ_PNTANGLEDIST(2, &p, 2, 0.9999999, &out);
    EXPECT_EQ(out.x, 1.0);
    EXPECT_EQ(out.y, 3.0);
    QZ_PNT_2D a, b;
    // With a pseudo-angle the sign of the distance is dropped, so -2 and 2 give the same point.
    QZ_PNTANGLEDIST(2, &p, -2, 0, &a);
    QZ_PNTANGLEDIST(2, &p, 2, 0, &b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    QZ_PNTANGLEDIST(0, &p, -2, 0, &a); // in degrees a negative distance points back
    EXPECT_EQ(a.x, -1.0);
    QZ_PNT_2D o = P(0, 0);
    QZ_PNTANGLEDIST(0, &o, 1, 450, &out);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 1.0);
    // The pseudo-angle 2 + (sqrt(2) - 1) is 180 + 45 degrees, and the distance sqrt(2) then makes
    // both offsets -1.
    QZ_PNTANGLEDIST(2, &o, std::sqrt(2.0), std::sqrt(2.0) - 1 + 2, &out); // 225 degrees
    EXPECT_NEAR(out.x, -1, 1e-12);
    EXPECT_NEAR(out.y, -1, 1e-12);
    QZ_PNTANGLEDIST(1, &o, 2, 3.1415926536 * 1.75, &out);
    EXPECT_NEAR(out.x, std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(out.y, -std::sqrt(2.0), 1e-9);
}

TEST(KitAngles, Quadrants) {
    // A border angle belongs to the quadrant below it: 90 is in 1 and 180 in 2. Angles are first
    // brought into one turn, so -90 becomes 270 and lands in 3, and 720 becomes 0 and lands in 1.
    struct {
        double deg;
        int16 q;
    } cases[] = {{-90, 3}, {90, 1}, {90.00001, 2}, {359.99999, 4}, {720, 1}, {0, 1}, {180, 2}, {181, 3}};
    for (auto c : cases)
        EXPECT_EQ(QZ_QUADRANT_DEG(c.deg), c.q) << c.deg;
    EXPECT_EQ(QZ_QUADRANT_RAD(3.1415926536), 2);
    // Borders fall differently for vectors than for angles: straight down is quadrant 4 here,
    // while 270 degrees gives 3. An x of -5e-8 counts as zero and so also gives 4, and the zero
    // vector gives 1.
    QZ_PNT_2D v[] = {P(0, 0), P(-1, 0), P(0, -1), P(-5e-8, -1), P(-1, -1)};
    int16 q[] = {1, 2, 4, 4, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QZ_QUADRANT_PNT(&v[i]), q[i]) << i;
    // The first argument selects the input: 0 takes the point and ignores the angle, while 1, 2
    // and 3 read the angle as pseudo-angle, degrees and radians. The point may be null for those
    // three.
    EXPECT_EQ(QZ_QUADRANT(0, 99, &v[1]), 2);
    EXPECT_EQ(QZ_QUADRANT(1, 2.5, nullptr), 3);
    EXPECT_EQ(QZ_QUADRANT(2, 100, nullptr), 2);
    EXPECT_EQ(QZ_QUADRANT(3, 5.0, nullptr), 4);
    // The difference runs counterclockwise from the first angle to the second, so swapping them
    // gives the rest of the turn: 20 and 340.
    EXPECT_EQ(QZ_ANGLE_DIFF(350, 10), 20.0);
    EXPECT_EQ(QZ_ANGLE_DIFF(10, 350), 340.0);
    EXPECT_EQ(QZ_ANGLE_DIFF(30, 30), 0.0);
}

TEST(KitAngles, PointTests) {
    QZ_PNT_2D a = P(1000000, 0), b = P(1000000.0000002, 0);
    EXPECT_EQ(QZ_SAMEPNT(&a, &b), 0);
    QZ_PNT_2D c = P(3, 4), o = P(0, 0);
    EXPECT_EQ(QZ_DISTANCE(&o, &c), 5.0);
    QZ_RECT_2D r{0, 0, 10, 10};
    QZ_PNT_2D in = P(10.0000005, 5), out = P(10.00001, 5);
    EXPECT_EQ(QZ_IN_RECTANGLE(&r, &in), 1);
    EXPECT_EQ(QZ_IN_RECTANGLE(&r, &out), 0);
    // A rectangle shrunk to a point is stricter: 2e-7 is already outside, whereas the full
    // rectangle above accepts 5e-7 past its edge.
    QZ_RECT_2D dot{2, 2, 2, 2};
    QZ_PNT_2D near = P(2.00000005, 2), far = P(2.0000002, 2);
    EXPECT_EQ(QZ_IN_RECTANGLE(&dot, &near), 1);
    EXPECT_EQ(QZ_IN_RECTANGLE(&dot, &far), 0);
}

TEST(KitLines, EquationsAndNormalForms) {
    QZ_PNT_2D p1 = P(1, 2), p2 = P(4, 6);
    QZ_ILE ile;
    // The coefficients are a = y1 - y2, b = x2 - x1 and c = x1*y2 - x2*y1, here -4, 3 and 6 - 8 =
    // -2. Swapping the points flips all three signs.
    ASSERT_EQ(QZ_LINEEQ_ILE(&p1, &p2, &ile), 0);
    EXPECT_EQ(ile.a, -4);
    EXPECT_EQ(ile.b, 3);
    EXPECT_EQ(ile.c, -2);
    EXPECT_EQ(QZ_NORMAL_ILE(&ile), 0);
    EXPECT_NEAR(ile.a, -0.8, 1e-15);
    EXPECT_NEAR(ile.b, 0.6, 1e-15);
    EXPECT_NEAR(ile.c, -0.4, 1e-15);
    QZ_LINEEQ_ILE(&p2, &p1, &ile);
    EXPECT_EQ(ile.a, 4);
    EXPECT_EQ(ile.b, -3);
    EXPECT_EQ(ile.c, 2);
    // The normal form divides by the length, 5, and also settles the sign, so both directions of
    // the line end up with the same coefficients.
    QZ_NORMAL_ILE(&ile);
    EXPECT_NEAR(ile.a, -0.8, 1e-15);
    EXPECT_NEAR(ile.c, -0.4, 1e-15);
    EXPECT_EQ(QZ_LINEEQ_ILE(&p1, &p1, &ile), 2);

    QZ_ILE xAxis{0, -2, 0};
    EXPECT_EQ(QZ_NORMAL_ILE(&xAxis), 0);
    EXPECT_EQ(xAxis.a, 0.0);
    EXPECT_EQ(xAxis.b, 1.0);
    QZ_ILE bad{0, 0, 5};
    // With a and b both zero there is no line. The record is left as it was, so c is still 5.
    EXPECT_EQ(QZ_NORMAL_ILE(&bad), 3);
    EXPECT_EQ(bad.c, 5.0);

    // These points are far enough apart for an equation but too close for its normal form, so a
    // caller has to check both results.
    QZ_PNT_2D q = P(1e-4, 1e-4), o = P(0, 0);
    QZ_PLE ple;
    EXPECT_EQ(QZ_LINEEQ_PLE(&o, &q, &ple), 0);
    EXPECT_EQ(QZ_NORMAL_PLE(&ple), 4);
    QZ_ILE bis;
    QZ_PNT_2D two = P(2, 0);
    EXPECT_EQ(QZ_LINEBISECTOR(&o, &two, &bis), 0);
    EXPECT_EQ(bis.a, -2);
    EXPECT_EQ(bis.c, 2); // -2x + 2 = 0: x = 1
}

TEST(KitLines, Distances) {
    // The distance is signed, positive to the left of the direction from p1 to p2. It is measured
    // to the endless line, so (10, 5) gives 5 although it lies well past the segment's end.
    QZ_LINE_2D s = L(-1, 0, 1, 0);
    QZ_PNT_2D up = P(0, 5), down = P(0, -5), far = P(10, 5);
    EXPECT_NEAR(QZ_DISTPNTLN_LS(&up, &s), 5, 1e-15);
    EXPECT_NEAR(QZ_DISTPNTLN_LS(&down, &s), -5, 1e-15);
    EXPECT_NEAR(QZ_DISTPNTLN_LS(&far, &s), 5, 1e-15);
    QZ_LINE_2D dot = L(1, 1, 1, 1);
    QZ_PNT_2D p = P(4, 5);
    EXPECT_EQ(QZ_DISTPNTLN_LS(&p, &dot), 5.0);
    QZ_LINE_2D tiny = L(0, 0, 2e-4, 0); // too short for the normal form
    EXPECT_NEAR(std::fabs(QZ_DISTPNTLN_LS(&up, &tiny)), 5, 1e-9);
    // The direction (2, 0) is not of unit length. The distance must still be 4, not 8.
    QZ_PLE ple{0, 0, 2, 0};
    QZ_PNT_2D p34 = P(3, 4);
    EXPECT_EQ(QZ_DISTPNTLN_PLE(&p34, &ple), 4.0);
    // The angle is between undirected lines: h and h2 have opposite normals yet give 0. A record
    // with no direction gives 0 as well, so 0 alone does not prove the lines parallel.
    QZ_ILE h{0, 1, -1}, v{1, 0, -3}, h2{0, -1, 5};
    EXPECT_EQ(QZ_ANGLE_LINES_RAD(&h, &v), 1.5707963268);
    EXPECT_EQ(QZ_ANGLE_LINES_RAD(&h, &h2), 0.0);
    QZ_ILE none{0, 0, 1};
    EXPECT_EQ(QZ_ANGLE_LINES_RAD(&h, &none), 0.0);
}

TEST(KitLines, SegmentCrossings) {
    QZ_LINE_2D a = L(0, 0, 2, 0), b = L(2, 0, 2, 5), c = L(2.000001, -1, 2.000001, 1);
    QZ_PNT_2D p;
    // Starts at a value no case expects, so a status that is not written would show. 0 is a
    // crossing, 1 parallel lines, and 2 lines that meet outside a segment. Touching at an end
    // counts as a crossing, but a gap of 1e-6 does not.
    unsigned char status = 9;
    EXPECT_EQ(QZ_INTERSECTLS(&a, &b, &p, &status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(QZ_INTERSECTLS(&a, &c, &p, &status), 0);
    EXPECT_EQ(status, 2);
    // Segments on one line report as parallel whether they are apart or overlap, so status 1 does
    // not mean they share no point.
    QZ_LINE_2D d = L(0, 0, 1, 0), e = L(2, 0, 3, 0), f = L(0.5, 0, 1.5, 0);
    EXPECT_EQ(QZ_INTERSECTLS(&d, &e, &p, &status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(QZ_INTERSECTLS(&d, &f, &p, &status), 0);
    EXPECT_EQ(status, 1);
    QZ_LINE_2D g = L(1e-8, 0, 1e-8, 10), h = L(-5, 5, 5, 5);
    EXPECT_EQ(QZ_INTERSECT_LS(&g, &h, &p), 1);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 5.0);
}

TEST(KitLines, LineIntersections) {
    QZ_ILE h{0, 1, -1}, v{1, 0, -3};
    QZ_PNT_2D p;
    EXPECT_EQ(QZ_INTERSECT_ILE(&h, &v, &p), 1);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.y, 1.0);
    EXPECT_EQ(QZ_INTERSECT_ILE(&h, &h, &p), 0);
    QZ_ILE h2{0, 2, 7};
    EXPECT_EQ(QZ_INTERSECT_ILE(&h, &h2, &p), 0);
    QZ_PLE l1{0, 0, 1, 1}, l2{4, 0, 0, 1}, l3{5, 5, 2, 2};
    EXPECT_EQ(QZ_INTERSECT_PLE(&l1, &l2, &p), 1);
    EXPECT_EQ(p.x, 4.0);
    EXPECT_EQ(p.y, 4.0);
    EXPECT_EQ(QZ_INTERSECT_PLE(&l1, &l3, &p), 0);
    QZ_LINE_2D seg = L(3, -1, 3, 0.5);
    EXPECT_EQ(QZ_INTERSECT_ILS(&h, &seg, &p), 0); // the crossing lies past the segment
    QZ_LINE_2D seg2 = L(3, -1, 3, 2);
    EXPECT_EQ(QZ_INTERSECT_ILS(&h, &seg2, &p), 1);
    EXPECT_EQ(p.y, 1.0);
    QZ_ILE l{1, 1, 1e-17}; // misses the point by 1e-17: no tolerance here
    QZ_LINE_2D point = L(0, 0, 0, 0);
    EXPECT_EQ(QZ_INTERSECT_ILS(&l, &point, &p), 0);
    QZ_ILE exact{1, 1, 0};
    EXPECT_EQ(QZ_INTERSECT_ILS(&exact, &point, &p), 1);
}

TEST(KitLines, PointsOnSegments) {
    QZ_LINE_2D diag = L(0, 0, 10, 10), vert = L(0, 0, 0, 10), dot = L(1, 1, 1, 1);
    // The points probe both conditions, being near the line and between the ends. (11, 11) is on
    // the line but past the end, and (0, 10.000001) is let through by the tolerance while (0,
    // 10.00001) is not.
    struct {
        const QZ_LINE_2D* s;
        QZ_PNT_2D p;
        int16 on;
    } cases[] = {{&diag, P(5, 5), 1},         {&diag, P(5, 5.00001), 0},   {&vert, P(0, 3), 1},
                 {&vert, P(0, 10.000001), 1}, {&vert, P(0, 10.00001), 0},  {&diag, P(10, 10), 1},
                 {&diag, P(11, 11), 0},       {&dot, P(1, 1.00000005), 1}, {&dot, P(1, 1.1), 0},
                 {&diag, P(0, 0.5), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QZ_POINTONLINE(c.s, &c.p), c.on) << c.p.x << "," << c.p.y;
    // (5, 6) is off the diagonal but inside its bounding box, which is all this function tests.
    QZ_PNT_2D box = P(5, 6);
    EXPECT_EQ(QZ_INBETWEEN(&diag, &box), 1);
    QZ_RECT_2D r;
    QZ_LINE_2D back = L(5, 7, 1, 2);
    QZ_LINE_RECT(&back, &r);
    EXPECT_EQ(r.x1, 1.0);
    EXPECT_EQ(r.y1, 2.0);
    EXPECT_EQ(r.x2, 5.0);
    EXPECT_EQ(r.y2, 7.0);
}

TEST(KitLines, LocationOfOneSegmentAgainstAnother) {
    QZ_LINE_2D r = L(0, 0, 10, 0);
    // Codes depend on the direction of the tested segment. Touching the reference with the start
    // gives 4 and with the end 5; when the touched spot is on the reference's line but past its
    // end, these become 7 and 10. Code 3 lies within it, 6 covers it, 1 crosses it and 2 is clear
    // of it.
    struct {
        QZ_LINE_2D s;
        int16 code;
    } cases[] = {{L(0, 1, 1, 2), 2},   {L(5, -1, 5, 1), 1},   {L(2, 0, 3, 0), 3},
                 {L(-5, 0, 15, 0), 6}, {L(20, 0, 20, 5), 7},  {L(5, 5, 5, 0), 5},
                 {L(5, 0, 5, 5), 4},   {L(20, 5, 20, 0), 10}, {L(-5, 0, 5, 0), 5}};
    for (const auto& c : cases)
        EXPECT_EQ(QZ_LINELOC(&c.s, &r), c.code) << c.s.p1.x << "," << c.s.p1.y;
}

// The calculation counts floating-point flags raised while a receiver is computed, so the plane geometry
// must raise none for ordinary input such as directions along the axes.
TEST(KitAngles, AxisDirectionsRaiseNoFloatingPointFlags) {
    QZ_PNT_2D o = P(0, 0);
    QZ_PNT_2D targets[] = {P(0, 5), P(0, -5), P(5, 0), P(-5, 0), P(3, 4), P(0, 1e-9)};
    // The flags are sticky, so any raised earlier would otherwise be counted. Inexact results are
    // left out of the final check because ordinary rounding raises that flag.
    std::feclearexcept(FE_ALL_EXCEPT);
    for (const QZ_PNT_2D& t : targets)
        for (int16 unit : {0, 1, 2})
            QZ_ARCANGLE(unit, &o, &t);
    QZ_LINE_2D v = L(0, 0, 0, 10), h = L(-5, 5, 5, 5);
    QZ_PNT_2D p = P(0, 3), x;
    QZ_POINTONLINE(&v, &p);
    QZ_INTERSECT_LS(&v, &h, &x);
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
}
