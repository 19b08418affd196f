/*
 * Calls the space geometry routines with small hand-checked inputs, from vectors and planes
 * through spherical coordinates and vertex lists to 4x4 matrices. Results come back through
 * pointer arguments and failures as return codes, so the tests check both, and often prefill an
 * output to show whether a call wrote to it. The matrix builders multiply into the matrix they are
 * given, so each chain starts from the identity and its order matters. Vertex lists are created,
 * filled and purged within one test.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "KitTestUtil.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_space.h"

namespace {

// Ten decimals put this about 1e-11 from the true value, well inside the 1e-9 tolerance used for
// angles.
const double pi = 3.1415926536;

void expectPoint(const QZ_PNT_3D& p, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

} // namespace

TEST(KitSpace, VectorsPointsAndPlanes) {
    // Two leading values come before x, y and z in the initialiser, so these vectors are (1,0,0)
    // and (0,1,0), and their product is (0,0,1).
    QZ_VECTOR_3D x{7, 8, 1, 0, 0}, y{0, 0, 0, 1, 0}, z{9, 9, 0, 0, 0};
    QZ_CROSSPRODUCT(&x, &y, &z);
    EXPECT_EQ(z.z, 1.0);
    EXPECT_EQ(z.u, 9.0); // the leading values are left alone
    // A length of 3e-4 already counts as zero: the result is the null vector, not a scaled-up
    // direction. The ones in out show that it is overwritten.
    QZ_VECTOR_3D small{0, 0, 3e-4, 0, 0}, out{0, 0, 1, 1, 1};
    QZ_UNITVECTOR(&small, &out);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_EQ(out.z, 0.0);
    // Length 5 from the 3-4-5 triangle, hence 3/5 and 4/5.
    QZ_VECTOR_3D v{0, 0, 3, 0, 4};
    QZ_UNITVECTOR(&v, &out);
    EXPECT_NEAR(out.x, 0.6, 1e-15);
    EXPECT_NEAR(out.z, 0.8, 1e-15);

    // b is sqrt(1 + 4 + 4) = 3 away. c is 1e-8 away, close enough for the distance to be exactly 0
    // and the points to count as the same.
    QZ_PNT_3D a{0, 0, 0}, b{1, 2, 2}, c{1e-8, 0, 0};
    EXPECT_EQ(QZ_DISTANCESPACE(&a, &b), 3.0);
    EXPECT_EQ(QZ_DISTANCESPACE(&a, &c), 0.0);
    EXPECT_EQ(QZ_SAMEPNT3D(&a, &c), 1);
    QZ_PLE_3D ple{};
    // Coincident points define no line and give 2. For a and b the direction is the plain
    // difference, not normalised, so dz is 2 - 0 = 2.
    EXPECT_EQ(QZ_LINEEQSPACE(&a, &c, &ple), 2);
    EXPECT_EQ(QZ_LINEEQSPACE(&a, &b, &ple), 0);
    EXPECT_EQ(ple.dz, 2.0);
    QZ_LINE_3D seg{{4, 0, 1}, {0, 2, 1}}, box;
    QZ_PNT_3D mid;
    QZ_MPLINESPACE(&seg, &mid);
    expectPoint(mid, 2, 1, 1);
    // The box sorts each coordinate on its own: x runs from 4 down to 0 and y from 0 up to 2, so
    // neither corner is an end of the segment.
    QZ_BOX_LINE3D(&seg, &box);
    expectPoint(box.p1, 0, 0, 1);
    expectPoint(box.p2, 4, 2, 1);

    QZ_PLANE plane;
    QZ_PNT_3D p1{0, 0, 1}, p2{1, 0, 1}, p3{0, 1, 1}, p4{2, 0, 1};
    // Three points at height 1 give the normal (0,0,1) and d = -1, since c*z + d must be 0 on the
    // plane. A repeated point gives 24, and three distinct points on one line give 25.
    EXPECT_EQ(QZ_PLANEEQ_3P(&p1, &p2, &p3, &plane), 0);
    EXPECT_EQ(plane.c, 1.0);
    EXPECT_EQ(plane.d, -1.0);
    EXPECT_EQ(QZ_PLANEEQ_3P(&p1, &p1, &p3, &plane), 24);
    EXPECT_EQ(QZ_PLANEEQ_3P(&p1, &p2, &p4, &plane), 25);
    QZ_PLANE z1{0, 0, 1, -1};
    // The first line falls from z = 10 by 2 per step and meets z = 1 at 4.5 steps, with x and y
    // still 5. The flat one runs parallel to the plane, so the call returns 0 and hit keeps the
    // earlier point.
    QZ_PLE_3D down{5, 5, 10, 0, 0, -2}, flat{0, 0, 0, 1, 0, 0};
    QZ_PNT_3D hit{9, 9, 9};
    EXPECT_EQ(QZ_INTLINEPLANE_PLE(&down, &z1, &hit), 1);
    expectPoint(hit, 5, 5, 1);
    EXPECT_EQ(QZ_INTLINEPLANE_PLE(&flat, &z1, &hit), 0);
    expectPoint(hit, 5, 5, 1);
}

// The result reuses the point's fields: x is the radius, y the azimuth from 0 up to 2 pi, and z
// the polar angle measured from the positive z axis.
TEST(KitSpace, SphericalCoordinates) {
    // The rows cover quadrants and axes. (1,-1,1) needs 7 pi/4 rather than -pi/4, a point on the z
    // axis has no azimuth of its own and gets 0, and the origin gives three zeros.
    struct {
        QZ_PNT_3D in;
        double rho, theta, phi;
    } cases[] = {{{1, -1, 1}, std::sqrt(3.0), 7 * pi / 4, std::acos(1 / std::sqrt(3.0))},
                 {{-1, 1, 1}, std::sqrt(3.0), 3 * pi / 4, std::acos(1 / std::sqrt(3.0))},
                 {{0, 0, -5}, 5, 0, pi},
                 {{0, -2, 0}, 2, 3 * pi / 2, pi / 2},
                 {{-3, 0, 0}, 3, pi, pi / 2},
                 {{0, 0, 0}, 0, 0, 0}};
    for (const auto& c : cases) {
        QZ_PNT_3D out;
        QZ_RECTTOSPHER(&c.in, &out);
        EXPECT_NEAR(out.x, c.rho, 1e-9);
        EXPECT_NEAR(out.y, c.theta, 1e-9);
        EXPECT_NEAR(out.z, c.phi, 1e-9);
        // Converting back must return the starting point, which also shows that the angles
        // produced lie in the range the reverse call accepts.
        QZ_PNT_3D back;
        EXPECT_EQ(QZ_SPHERTORECT(&out, &back), 0);
        expectPoint(back, c.in.x, c.in.y, c.in.z, 1e-9);
    }
}

TEST(KitSpace, SphericalFailuresAreReported) {
    ScopedKitDir kit(kKitMessages);
    QZ_PNT_3D out{7, 7, 7};
    // A negative azimuth and a polar angle above pi are refused, but an azimuth beyond a full turn
    // is accepted: 2 pi + pi/2 at radius 1 lands on (0,1,0). A negative radius gives the origin
    // with status 0, even though its polar angle of 5 would otherwise be refused.
    QZ_PNT_3D badTheta{1, -0.1, 1}, badPhi{1, 1, 4}, wrap{1, 2 * pi + pi / 2, pi / 2}, none{-1, 5, 5};
    EXPECT_EQ(QZ_SPHERTORECT(&badTheta, &out), 59);
    EXPECT_EQ(QZ_SPHERTORECT(&badPhi, &out), 60);
    // Neither refused call has touched the output.
    expectPoint(out, 7, 7, 7);
    EXPECT_EQ(kit.errors(), "SPHRTHETA azimuth out of range\nLocation: qz_sphertorect Error Nr: 59"
                            "SPHRPHI polar angle out of range\nLocation: qz_sphertorect Error Nr: 60");
    EXPECT_EQ(QZ_SPHERTORECT(&wrap, &out), 0);
    expectPoint(out, 0, 1, 0);
    EXPECT_EQ(QZ_SPHERTORECT(&none, &out), 0);
    expectPoint(out, 0, 0, 0);
}

TEST(KitSpace, VertexLists) {
    LL_LIST_HDR* list = LL_CREATE_LIST();
    QZ_PNT_3D c{1, 1, 2};
    int16 counter = 10;
    // The counter runs on across calls: from 10 it rises by the three vertices to 13, and the
    // first vertex is flagged 11. With a start angle of 90 degrees and radius 1, that vertex sits
    // straight above the centre, at y = 1 + 1 = 2.
    EXPECT_EQ(QZ_REGPOLYXYZPNTS(&c, 1, 2, &counter, 90, list), 3); // raised to a triangle
    EXPECT_EQ(counter, 13);
    auto* v0 = static_cast<QZ_POLY_3D*>(list->first->data);
    EXPECT_EQ(v0->flag, 11);
    EXPECT_NEAR(v0->x, 1, 1e-9);
    EXPECT_EQ(v0->y, 2.0);
    EXPECT_EQ(v0->z, 2.0);
    EXPECT_EQ(list->first->data_type, QZ_DT_POLY_3D);
    QZ_PURGE_POLYGON(list);

    list = LL_CREATE_LIST();
    int16 out = 0;
    // A radius of zero collapses the circle to one vertex in the list, while the count passed back
    // stays at 8.
    EXPECT_EQ(QZ_CIRCLEPNTS_3D(0, 0, 0, 0, 8, &out, list), 0);
    EXPECT_EQ(out, 8);
    EXPECT_EQ(list->count, 1);
    QZ_PURGE_POLYGON(list);

    list = LL_CREATE_LIST();
    // Equal start and end angles do not mean a full circle: the four steps give five vertices, all
    // at angle 1.
    EXPECT_EQ(QZ_ARCPNTS_3D(0, 0, 0, 1, 1, 1, 4, list), 5);
    for (LL_LIST_ITEM* it = list->first; it; it = it->next) {
        auto* v = static_cast<QZ_POLY_3D*>(it->data);
        EXPECT_NEAR(v->x, std::cos(1.0), 1e-12);
    }
    // From 3pi/2 to pi/2 the arc sweeps through 0.
    EXPECT_EQ(QZ_ARCPNTS_3D(0, 0, 5, 2, 4.7123889804, 1.5707963268, 2, list), 8);
    // The second arc is appended, so two steps add three vertices and the returned total is 5 + 3
    // = 8. Flags count from 0, which makes the last one 7. The exact comparisons with 0 hold only
    // if tiny residues are cleared, because the rounded angles alone would leave about 1e-11.
    auto* last = static_cast<QZ_POLY_3D*>(list->last->data);
    auto* middle = static_cast<QZ_POLY_3D*>(list->last->prev->data);
    EXPECT_EQ(middle->x, 2.0);
    EXPECT_EQ(middle->y, 0.0);
    EXPECT_EQ(last->x, 0.0);
    EXPECT_EQ(last->y, 2.0);
    EXPECT_EQ(last->z, 5.0);
    EXPECT_EQ(last->flag, 7);
    QZ_PURGE_POLYGON(list);
}

// Axis codes 0, 1 and 2 rotate about x, y and z, and 3 about a given line. The origin moves to
// (1,0,0) first and is then turned to (0,1,0); with the two steps swapped it would end at (1,0,0).
TEST(KitSpace, MatricesActInTheOrderMultipliedIn) {
    QZ_MATRIX3D m;
    QZ_GETIDMATRIX3D(m);
    QZ_TRANSLATEMATRIX3D(1, 0, 0, m);
    QZ_ROTATIONMATRIX3D(2, 90, nullptr, m);
    QZ_PNT_3D o{0, 0, 0}, out;
    QZ_TRANSFORMPNT3D(m, &o, &out);
    expectPoint(out, 0, 1, 0);

    QZ_GETIDMATRIX3D(m);
    QZ_PNT_3D pivot{1, 1, 1}, p{2, 2, 2};
    // Factors of zero or below act as 1, so x and y stay at 2. For z the distance of 1 from the
    // pivot is tripled: 1 + 3 = 4.
    EXPECT_EQ(QZ_SCALEMATRIX3D(-2, 0, 3, &pivot, m), 0);
    QZ_TRANSFORMPNT3D(m, &p, &out);
    expectPoint(out, 2, 2, 4);

    // Types 0, 1 and 2 negate x, y and z. The unknown type 9 behaves like 0.
    struct {
        int16 type;
        QZ_PNT_3D expected;
    } reflections[] = {{0, {-1, 2, 3}}, {1, {1, -2, 3}}, {2, {1, 2, -3}}, {9, {-1, 2, 3}}};
    QZ_PNT_3D q{1, 2, 3};
    for (const auto& r : reflections) {
        QZ_GETIDMATRIX3D(m);
        QZ_REFLECTMATRIX3D(r.type, m);
        QZ_TRANSFORMPNT3D(m, &q, &out);
        expectPoint(out, r.expected.x, r.expected.y, r.expected.z);
    }

    // Each rotation is counter-clockwise seen from its positive axis.
    QZ_PNT_3D ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
    QZ_GETIDMATRIX3D(m);
    QZ_ROTATIONMATRIX3D(0, 90, nullptr, m);
    QZ_TRANSFORMPNT3D(m, &ey, &out);
    expectPoint(out, 0, 0, 1);
    QZ_GETIDMATRIX3D(m);
    QZ_ROTATIONMATRIX3D(1, 90, nullptr, m);
    QZ_TRANSFORMPNT3D(m, &ez, &out);
    expectPoint(out, 1, 0, 0);
    QZ_GETIDMATRIX3D(m);
    QZ_LINE_3D axis{{0, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(QZ_ROTATIONMATRIX3D(3, 90, &axis, m), 0);
    QZ_TRANSFORMPNT3D(m, &ex, &out);
    expectPoint(out, 0, 1, 0);
    QZ_GETIDMATRIX3D(m);
    // The axis stands at (1,1), so half a turn carries the origin to (2,2). Its length of 5 must
    // not scale the result.
    QZ_LINE_3D shifted{{1, 1, 0}, {1, 1, 5}};
    QZ_ROTATIONMATRIX3D(3, 180, &shifted, m);
    QZ_TRANSFORMPNT3D(m, &o, &out);
    expectPoint(out, 2, 2, 0);
    QZ_GETIDMATRIX3D(m);
    // An axis along x has no y or z part, a degenerate direction for methods that first turn the
    // axis into a coordinate plane. The result must equal that of axis code 0.
    QZ_LINE_3D xAxis{{0, 0, 0}, {3, 0, 0}};
    QZ_ROTATIONMATRIX3D(3, 90, &xAxis, m);
    QZ_TRANSFORMPNT3D(m, &ey, &out);
    expectPoint(out, 0, 0, 1);
    // An axis of zero length has no direction and is reported as 57.
    QZ_LINE_3D zero{{1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(QZ_ROTATIONMATRIX3D(3, 90, &zero, m), 57);
}

TEST(KitSpace, DeterminantsAndInverses) {
    EXPECT_EQ(QZ_GET_DET22(1, 2, 3, 4), -2.0);
    EXPECT_EQ(QZ_GET_DET33(1, 0, 0, 0, 2, 0, 0, 0, 3), 6.0);
    // Worked by the first row: 1*(50-48) - 4*(20-24) + 7*(12-15) = 2 + 16 - 21 = -3.
    EXPECT_EQ(QZ_GET_DET33(1, 4, 7, 2, 5, 8, 3, 6, 10), -3.0);
    QZ_MATRIX3D m;
    QZ_GETIDMATRIX3D(m);
    QZ_ROTATIONMATRIX3D(2, 30, nullptr, m);
    QZ_TRANSLATEMATRIX3D(3, -4, 5, m);
    QZ_PNT_3D pivot{0, 0, 0};
    QZ_SCALEMATRIX3D(2, 3, 4, &pivot, m);
    // Rotation and translation leave the determinant at 1, so the scale factors alone give 2*3*4 =
    // 24.
    EXPECT_NEAR(QZ_GET_DET44(m), 24, 1e-9);
    QZ_MATRIX3D inv, prod;
    EXPECT_EQ(QZ_GETINVERSEMATRIX3D(m, inv), 0);
    QZ_MAT_MULT(m, inv, prod);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(prod[i][j], i == j ? 1 : 0, 1e-12);
    QZ_MATRIX3D tiny{{1e-2, 0, 0, 0}, {0, 1e-2, 0, 0}, {0, 0, 1e-2, 0}, {0, 0, 0, 1e-2}}; // det 1e-8
    QZ_MATRIX3D adj;
    // With a determinant as small as 1e-8 the call returns 1 and hands back the adjoint undivided.
    // Its first entry is (1e-2)^3 = 1e-6, whereas a true inverse would hold 100, so callers must
    // look at the status.
    EXPECT_EQ(QZ_GETINVERSEMATRIX3D(tiny, inv), 1);
    QZ_GET_ADJOINT_MATRIX3D(tiny, adj);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(inv[i][j], adj[i][j]);
    EXPECT_NEAR(inv[0][0], 1e-6, 1e-18);
    double v[4] = {1, 2, 3, 1}, r[4];
    QZ_GETIDMATRIX3D(m);
    QZ_TRANSLATEMATRIX3D(1, 1, 1, m);
    // The return value here is 4, not a zero status. The fourth component of 1 lets the
    // translation take effect: 1 + 1 = 2 and 3 + 1 = 4.
    EXPECT_EQ(QZ_MULT_VECTOR(m, v, r), 4);
    EXPECT_EQ(r[0], 2.0);
    EXPECT_EQ(r[2], 4.0);
    QZ_MATRIX3D copy;
    QZ_MOVEMATRIX3D(m, copy);
    // Translation lives in the fourth row, so points multiply as row vectors from the left.
    EXPECT_EQ(copy[3][1], 1.0);
}

TEST(KitSpace, Perspective) {
    QZ_MATRIX3D m;
    QZ_GETIDMATRIX3D(m);
    // Depth is measured from the origin's z: 12 - 10 = 2. It divides x and y, giving 2 and 3, and
    // is itself returned as z.
    QZ_PNT_3D p{4, 6, 12}, origin{0, 0, 10}, out;
    QZ_PERSPECTIVE(&p, &origin, m, &out);
    expectPoint(out, 2, 3, 2);
}

TEST(KitSpace, EntityCoordinateSystems) {
    QZ_PNT_3D origin{0, 0, 0};
    QZ_ENTITY_COORDSYS cs;
    QZ_PNT_3D nearZ{0.001, 0, 1};
    QZ_DEF_ENTITY_COORDSYS(&origin, &nearZ, &cs);
    // Wy x N for a direction near z: the x axis keeps close to world x.
    EXPECT_GT(cs.x_axis.x, 0.99);
    // A slope of 0.02 is already past the limit for "near z", so the other cross product applies
    // and x_axis jumps from world x to world y. The limit lies between 0.001 and 0.02.
    QZ_PNT_3D tilted{0.02, 0, 1};
    QZ_DEF_ENTITY_COORDSYS(&origin, &tilted, &cs);
    EXPECT_NEAR(cs.x_axis.x, 0, 1e-12); // Wz x N is perpendicular to world x here
    EXPECT_NEAR(cs.x_axis.y, 1, 1e-12);

    // Crossing world z with this direction gives (-0.4, 0.3, 0), normalised to (-0.8, 0.6, 0). The
    // three decimals of 0.866 leave n slightly off unit length, hence the looser tolerances
    // further down.
    QZ_PNT_3D n{0.3, 0.4, 0.866};
    EXPECT_EQ(QZ_DEF_ENTITY_COORDSYS(&origin, &n, &cs), 0);
    expectPoint(cs.x_axis, -0.8, 0.6, 0, 1e-12);
    QZ_PNT_3D out;
    QZ_TRANSFORMPNT3D(cs.reduce, &cs.x_axis, &out);
    expectPoint(out, 1, 0, 0, 1e-6);
    QZ_TRANSFORMPNT3D(cs.reduce, &cs.z_axis, &out);
    expectPoint(out, 0, -0.866, 0.5, 1e-3);
    QZ_PNT_3D ex{1, 0, 0}, ez{0, 0, 1};
    QZ_TRANSFORMPNT3D(cs.restore, &ex, &out);
    expectPoint(out, -0.8, 0.6, 0, 1e-6);
    QZ_TRANSFORMPNT3D(cs.restore, &ez, &out);
    expectPoint(out, -0.3, -0.4, 0.866, 1e-3);
    // The two matrices must undo each other, so a point can be taken into the entity's system and
    // back.
    QZ_MATRIX3D prod;
    QZ_MAT_MULT(cs.reduce, cs.restore, prod);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(prod[i][j], i == j ? 1 : 0, 1e-9);
}

TEST(KitSpace, SphericalConversionsRaiseNoFloatingPointFlags) {
    // The flags are sticky, so clearing them once and testing after the loop covers the whole set.
    // The points include x = 0 and the z axis, where a ratio such as y/x would divide by zero.
    // Inexact results are normal and left out of the mask.
    std::feclearexcept(FE_ALL_EXCEPT);
    QZ_PNT_3D pts[] = {{0, 0, 5}, {1e-3, 1e-3, 1e6}, {0, 3, 0}, {1, 1, 1}, {-2, 0, -2}};
    for (const QZ_PNT_3D& p : pts) {
        QZ_PNT_3D s, back;
        QZ_RECTTOSPHER(&p, &s);
        QZ_SPHERTORECT(&s, &back);
    }
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
}
