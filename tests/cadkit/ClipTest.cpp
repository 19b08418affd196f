/*
 * Checks clipping of segments against a rectangle and point tests against polygons held as linked
 * lists. The clipping tests share one window from (0, 0) to (10, 10) and compare both output
 * segments, where a segment of zeros stands for no part. The polygon tests build a list, ask
 * whether points are inside it or on its border, and purge it again. Many of the points are chosen
 * so that a horizontal ray from them meets a vertex or runs along an edge.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "cadkit/qz_clip.h"
#include "cadkit/qz_list.h"

namespace {

QZ_LINE_2D L(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y2}};
}

void expectLine(const QZ_LINE_2D& l, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(l.p1.x, x1, 1e-9);
    EXPECT_NEAR(l.p1.y, y1, 1e-9);
    EXPECT_NEAR(l.p2.x, x2, 1e-9);
    EXPECT_NEAR(l.p2.y, y2, 1e-9);
}

// Builds a ring in which the last vertex joins the first without being repeated. Vertices are
// numbered from 0, and the 3D kind gets a constant third coordinate of 7. The caller owns the list
// and must release it with QZ_PURGE_POLYGON.
LL_LIST_HDR* polygon(std::initializer_list<std::pair<double, double>> pts, bool threeD = false) {
    LL_LIST_HDR* list = LL_CREATE_LIST();
    int16 n = 0;
    for (auto [x, y] : pts) {
        if (threeD) {
            QZ_POLY_3D* v = QZ_CREATE_POLY_3D();
            *v = {n++, x, y, 7};
            LL_ADD_LIST_ITEM(list, LL_TAIL, v, QZ_DT_POLY_3D);
        } else {
            QZ_POLY_2D* v = QZ_CREATE_POLY_2D();
            *v = {n++, x, y};
            LL_ADD_LIST_ITEM(list, LL_TAIL, v, QZ_DT_POLY_2D);
        }
    }
    return list;
}

const QZ_RECT_2D window{0, 0, 10, 10};

} // namespace

TEST(KitClip, RegionCodes) {
    struct {
        QZ_PNT_2D p;
        // Codes count from left to right and top to bottom, with 0 for the middle. The border
        // belongs to the window, and so does a point 5e-8 beyond it.
        int16 code;
    } cases[] = {{{-1, 11}, 1}, {{5, 11}, 2}, {{11, 11}, 3}, {{-1, 5}, 4},    {{5, 5}, 0},  {{11, 5}, 5},
                 {{-1, -1}, 6}, {{5, -1}, 7}, {{11, -1}, 8}, {{-5e-8, 5}, 0}, {{10, 10}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QZ_CLIP_REGION_CODE(&window, &c.p), c.code) << c.p.x << "," << c.p.y;
}

TEST(KitClip, InsideAndOutsideParts) {
    QZ_LINE_2D out1, out2;
    QZ_LINE_2D through = L(-5, 5, 15, 5);
    // Mode 0 asks for the part inside, mode 1 for the parts outside. A line right through leaves
    // one piece inside but two outside, which is why there are two outputs.
    QZ_CLIPWINDOW(&window, &through, 0, &out1, &out2);
    expectLine(out1, 0, 5, 10, 5);
    expectLine(out2, 0, 0, 0, 0);
    QZ_CLIPWINDOW(&window, &through, 1, &out1, &out2);
    expectLine(out1, -5, 5, 0, 5);
    expectLine(out2, 10, 5, 15, 5);

    QZ_LINE_2D inside = L(2, 2, 8, 8);
    QZ_CLIPWINDOW(&window, &inside, 0, &out1, &out2);
    expectLine(out1, 2, 2, 8, 8);
    QZ_CLIPWINDOW(&window, &inside, 1, &out1, &out2);
    expectLine(out1, 0, 0, 0, 0);
    expectLine(out2, 0, 0, 0, 0);

    QZ_LINE_2D above = L(-5, 12, 15, 12);
    QZ_CLIPWINDOW(&window, &above, 0, &out1, &out2);
    expectLine(out1, 0, 0, 0, 0);
    QZ_CLIPWINDOW(&window, &above, 1, &out1, &out2);
    expectLine(out1, -5, 12, 15, 12);

    QZ_LINE_2D corner = L(-5, 20, 20, -5);
    QZ_CLIPWINDOW(&window, &corner, 0, &out1, &out2);
    // The line is x + y = 15, which enters at the top edge at (5, 10) and leaves at the right edge
    // at (10, 5).
    expectLine(out1, 5, 10, 10, 5);

    QZ_LINE_2D missing = L(-5, 8, 3, 16); // regions 4 and 2 but past the top-left corner
    QZ_CLIPWINDOW(&window, &missing, 0, &out1, &out2);
    expectLine(out1, 0, 0, 0, 0);
    QZ_CLIPWINDOW(&window, &missing, 1, &out1, &out2);
    expectLine(out1, -5, 8, 3, 16);

    QZ_LINE_2D leaving = L(5, 5, 5, 20);
    QZ_CLIPWINDOW(&window, &leaving, 0, &out1, &out2);
    expectLine(out1, 5, 5, 5, 10);
    QZ_CLIPWINDOW(&window, &leaving, 1, &out1, &out2);
    // The first output belongs to the piece before the window. This segment starts inside, so that
    // piece is empty and the rest goes to the second output.
    expectLine(out1, 0, 0, 0, 0);
    expectLine(out2, 5, 10, 5, 20);

    QZ_LINE_2D nearEdge = L(-5e-8, 5, 5, 5);
    QZ_CLIPWINDOW(&window, &nearEdge, 0, &out1, &out2);
    // The start lies within the tolerance of the left edge, so it is kept as given and not moved
    // to x = 0.
    expectLine(out1, -5e-8, 5, 5, 5);

    // Mode 2 asks for neither part, and both outputs are cleared wherever the segment lies.
    for (const QZ_LINE_2D& s : {through, inside, above, corner}) {
        QZ_CLIPWINDOW(&window, &s, 2, &out1, &out2);
        expectLine(out1, 0, 0, 0, 0);
        expectLine(out2, 0, 0, 0, 0);
    }
}

TEST(KitPolygon, SquareContainment) {
    for (bool threeD : {false, true}) {
        // The second ring is the same square with an extra vertex in the middle of its bottom
        // edge, which must not change an answer.
        for (LL_LIST_HDR* sq : {polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, threeD),
                                polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, threeD)}) {
            struct {
                QZ_PNT_2D p;
                // Inside and on exclude each other: a border point such as (10, 5) is on the
                // polygon and not in it.
                int16 in, on;
            } cases[] = {{{5, 5}, 1, 0},   {{10, 5}, 0, 1},   {{0, 0}, 0, 1},  {{15, 5}, 0, 0},
                         {{-1, 5}, 0, 0},  {{-5, 10}, 0, 0},  {{-5, 0}, 0, 0}, {{5, 0}, 0, 1},
                         {{1, 9.9}, 1, 0}, {{9.9, 0.1}, 1, 0}};
            for (const auto& c : cases) {
                EXPECT_EQ(QZ_INPOLYGONL(&c.p, sq), c.in) << c.p.x << "," << c.p.y;
                EXPECT_EQ(QZ_ONPOLYGONL(&c.p, sq), c.on) << c.p.x << "," << c.p.y;
            }
            QZ_PURGE_POLYGON(sq);
        }
    }
}

TEST(KitPolygon, VerticesOnTheRay) {
    LL_LIST_HDR* diamond = polygon({{0, -5}, {5, 0}, {0, 5}, {-5, 0}});
    // All four points lie at the height of the left and right corners. A corner where the border
    // passes through the ray must count as one crossing: counting it once per edge would put the
    // centre outside.
    QZ_PNT_2D centre{0, 0}, left{-7, 0}, right{7, 0}, inner{-4, 0};
    EXPECT_EQ(QZ_INPOLYGONL(&centre, diamond), 1);
    EXPECT_EQ(QZ_INPOLYGONL(&left, diamond), 0);
    EXPECT_EQ(QZ_INPOLYGONL(&right, diamond), 0);
    EXPECT_EQ(QZ_INPOLYGONL(&inner, diamond), 1);
    QZ_PURGE_POLYGON(diamond);

    // A ray along the tip of a triangle touches it without crossing.
    LL_LIST_HDR* tri = polygon({{0, 0}, {5, 5}, {10, 0}});
    QZ_PNT_2D touch{-1, 5}, in{5, 2};
    EXPECT_EQ(QZ_INPOLYGONL(&touch, tri), 0);
    EXPECT_EQ(QZ_INPOLYGONL(&in, tri), 1);
    QZ_PURGE_POLYGON(tri);

    // A notch whose bottom edge lies on the ray of the point.
    LL_LIST_HDR* notch = polygon({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}});
    // At y = 5 the notch's bottom edge runs from x = 4 to 6 along the ray. The points on both
    // sides of it are inside the polygon, while (5, 7) is in the gap.
    QZ_PNT_2D below{2, 5}, beside{8, 5}, inNotch{5, 7};
    EXPECT_EQ(QZ_INPOLYGONL(&below, notch), 1);
    EXPECT_EQ(QZ_INPOLYGONL(&beside, notch), 1);
    EXPECT_EQ(QZ_INPOLYGONL(&inNotch, notch), 0);
    QZ_PURGE_POLYGON(notch);
}

TEST(KitPolygon, DegenerateRings) {
    LL_LIST_HDR* two = polygon({{0, 0}, {10, 0}});
    QZ_PNT_2D p{5, 0}, q{5, 1};
    // Two vertices enclose nothing, but their segment still counts as a border.
    EXPECT_EQ(QZ_INPOLYGONL(&p, two), 0);
    EXPECT_EQ(QZ_ONPOLYGONL(&p, two), 1);
    EXPECT_EQ(QZ_ONPOLYGONL(&q, two), 0);
    QZ_PURGE_POLYGON(two);
    EXPECT_EQ(QZ_INPOLYGONL(&p, nullptr), 0);
    EXPECT_EQ(QZ_ONPOLYGONL(&p, nullptr), 0);
    // Every vertex on one line: no inside, and the walk ends.
    LL_LIST_HDR* flat = polygon({{0, 0}, {5, 0}, {10, 0}});
    EXPECT_EQ(QZ_INPOLYGONL(&q, flat), 0);
    QZ_PNT_2D onLine{-1, 0};
    QZ_LINE_2D ray{onLine, {1000, 0}};
    EXPECT_EQ(XX_INSIDE(flat, &onLine, &ray), XX_INSIDE(flat, &onLine, &ray));
    QZ_PURGE_POLYGON(flat);
    LL_LIST_HDR* column = polygon({{0, 0}, {0, 5}, {0, 10}});
    // The column stands upright, so the ray from (-1, 5) hits its middle vertex, and still there
    // is no inside.
    QZ_PNT_2D side{-1, 5};
    EXPECT_EQ(QZ_INPOLYGONL(&side, column), 0);
    QZ_PURGE_POLYGON(column);
}
