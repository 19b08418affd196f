/*
 * Draws circles and arcs as chains of straight chords, solid or broken up by the current dash
 * pattern. The entity functions check the layer, set layer, colour and linetype in that order, and
 * then choose between the two ways. A dashed curve is cut into short arcs that go back through the
 * solid arc drawing, and a pattern that does not suit the curve falls back to solid. Curves with a
 * tilted extrusion are generated about the origin and then moved into place.
 */
#include <cmath>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"

namespace {

// True only when the extrusion leans away from the z axis; a null extrusion counts as untilted.
bool offAxis(const QZ_PNT_3D* ex) {
    return ex && (std::fabs(ex->x) > QZ_TOL || std::fabs(ex->y) > QZ_TOL);
}

// Replaces the points generated about the origin by points of the entity coordinate system about c.
void placeInCoordsys(LL_LIST_HDR* list, const QZ_PNT_3D* centre, const QZ_PNT_3D* ex) {
    QZ_ENTITY_COORDSYS cs;
    QZ_PNT_3D origin{0, 0, 0}, c;
    QZ_DEF_ENTITY_COORDSYS(&origin, ex, &cs);
    // The centre is converted once by the reduce matrix and added to each point after the restore
    // matrix has turned it.
    QZ_TRANSFORMPNT3D(cs.reduce, centre, &c);
    for (LL_LIST_ITEM* it = list->first; it; it = it->next) {
        auto* v = static_cast<QZ_POLY_3D*>(it->data);
        if (!v)
            continue;
        QZ_PNT_3D p{v->x, v->y, v->z}, q;
        QZ_TRANSFORMPNT3D(cs.restore, &p, &q);
        v->x = q.x + c.x;
        v->y = q.y + c.y;
        v->z = q.z + c.z;
    }
}

// Draws at most count points in each active viewport. A closed chain gets one more line back to
// its first point, so 8 points give 7 lines and a closing eighth; a single point gives no line.
void drawChain(QZ_SCRN_GLB* sg, LL_LIST_HDR* list, int16 count, bool closed) {
    for (int16 i = 0; i < sg->vport_count && i < QZ_MAX_VPORTS; ++i) {
        if (!qz_slot_drawn(sg, i))
            continue;
        QZ_SET_VIEWPORT(sg, i);
        const QZ_VPORT_TBL* vp = sg->vports[i];
        QZ_PNT_2D first{}, prev{};
        int16 k = 0;
        for (LL_LIST_ITEM* it = list->first; it && k < count; it = it->next, ++k) {
            auto* v = static_cast<QZ_POLY_3D*>(it->data);
            QZ_PNT_3D p{v->x, v->y, v->z};
            QZ_PNT_2D u = qz_project(sg, vp, &p);
            if (k == 0) {
                QZ_MOVE_TO(sg, u.x, u.y);
                first = u;
            } else {
                QZ_DRAW_LINE(sg, prev.x, prev.y, u.x, u.y, sg->curr_color, 1);
            }
            prev = u;
        }
        if (closed && k > 1)
            QZ_DRAW_LINE(sg, prev.x, prev.y, first.x, first.y, sg->curr_color, 1);
    }
}

// Angles are in degrees, gaps included, and 13 is the cap that dashAngles puts on the count.
struct Pattern {
    double angles[13];
    int16 count;
    long repeats;
};

// The dash angles of the current pattern along a curve of length L and radius r; false draws solid.
bool dashAngles(const QZ_SCRN_GLB* sg, double L, double radius, Pattern& out) {
    double P = sg->dash_length;
    int16 n = sg->dash_count > 13 ? 13 : sg->dash_count;
    // A curve shorter than one pattern, like an empty pattern or a radius of zero, is left to
    // solid drawing.
    if (P <= 0 || n <= 0 || radius <= 0 || P > L)
        return false;
    // Dashes far below a pixel would only cost time: so many repeats are drawn solid.
    if (std::floor(L / P) > 10000)
        return false;
    long k = static_cast<long>(std::floor(L / P));
    if (k <= 0)
        return false;
    // A remainder of up to 0.5 is shared evenly among all dashes. With L 10.3, P 5 and 3 dashes
    // there are 2 repeats, and each dash grows by 0.3 / 2 / 3 = 0.05, so a repeat is 5.15 long and
    // two fill the curve.
    double r = std::fmod(L, P), t;
    if (std::fabs(r) <= QZ_TOL)
        t = 0; // an exact fit keeps the pattern as defined
    else if (r <= 0.5 + qz_tol(0.5))
        t = r / k / n;
    else {
        ++k;
        t = -(1 - r) / k / n;
    }
    // Length over radius is an angle in radians, and 57.296 turns it into degrees: a dash of 1 on
    // radius 10 spans about 5.73 degrees.
    for (int16 i = 0; i < n; ++i)
        out.angles[i] = (sg->dashes[i] + t) * 57.296 / radius;
    out.count = n;
    out.repeats = k;
    return true;
}

// The arc is passed by value, so moving its angles along leaves the caller's entity alone.
void drawDashes(QZ_SCRN_GLB* sg, QZ_ARC_ENT arc, const QZ_PNT_3D* ex, const Pattern& pat) {
    // Each dash is a short arc, so a chord setting of 4 is used for it; the caller's setting comes
    // back at the end.
    int16 saved = QZ_SET_CONIC_CHORDS(sg, 4);
    double a = arc.start_angle;
    for (long rep = 0; rep < pat.repeats; ++rep) {
        for (int16 i = 0; i < pat.count; ++i) {
            arc.end_angle = a + pat.angles[i];
            // A gap draws nothing but still moves the start angle on, so the next dash begins
            // after it.
            if (sg->dash_pen[i] == 1)
                QZ_DRAW_ARC_SOLID(sg, &arc, ex);
            a += pat.angles[i];
            arc.start_angle = arc.end_angle;
        }
    }
    QZ_SET_CONIC_CHORDS(sg, saved);
}

} // namespace

void QZ_DRAW_CIRCLE_SOLID(QZ_SCRN_GLB* sg, const QZ_CIRCLE_ENT* c, const QZ_PNT_3D* ex) {
    if (!sg || !c)
        return;
    LL_LIST_HDR* list = LL_CREATE_LIST();
    if (!list)
        return;
    int16 count = 0;
    if (offAxis(ex)) {
        QZ_CIRCLEPNTS_3D(0, 0, 0, c->radius, sg->conic_chords, &count, list);
        placeInCoordsys(list, &c->center, ex);
    } else {
        QZ_CIRCLEPNTS_3D(c->center.x, c->center.y, c->center.z, c->radius, sg->conic_chords, &count, list);
    }
    // The walk must not expect more points than the list holds, so the smaller number is used.
    if (count > LL_GET_LIST_COUNT(list))
        count = LL_GET_LIST_COUNT(list);
    drawChain(sg, list, count, true);
    QZ_PURGE_POLYGON(list); // frees the list too
}

void QZ_DRAW_ARC_SOLID(QZ_SCRN_GLB* sg, const QZ_ARC_ENT* a, const QZ_PNT_3D* ex) {
    if (!sg || !a)
        return;
    LL_LIST_HDR* list = LL_CREATE_LIST();
    if (!list)
        return;
    // Entity angles are in degrees and the point generator takes radians.
    double s = a->start_angle * 0.01745329252, e = a->end_angle * 0.01745329252;
    if (offAxis(ex)) {
        QZ_ARCPNTS_3D(0, 0, 0, a->radius, s, e, sg->conic_chords, list);
        placeInCoordsys(list, &a->center, ex);
    } else {
        QZ_ARCPNTS_3D(a->center.x, a->center.y, a->center.z, a->radius, s, e, sg->conic_chords, list);
    }
    drawChain(sg, list, LL_GET_LIST_COUNT(list), false);
    // An arc leaves viewport 0 current, whichever viewport was drawn last.
    QZ_SET_VIEWPORT(sg, 0);
    QZ_PURGE_POLYGON(list); // frees the list too
}

void QZ_DRAW_CIRCLE_PAT(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    auto* c = e ? static_cast<QZ_CIRCLE_ENT*>(QZ_GET_ENTITY_DATA(e)) : nullptr;
    if (!sg || !c)
        return;
    Pattern pat;
    // The curve length is the circumference, 2 pi times the radius.
    if (!dashAngles(sg, c->radius * 6.2831853072, c->radius, pat)) {
        QZ_DRAW_CIRCLE_SOLID(sg, c, &e->extrusion);
        return;
    }
    QZ_ARC_ENT arc;
    // The dashes run along a full arc from 0 to 360 degrees, so the pattern starts at angle 0.
    QZ_SET_ARC_ENT(c->center.x, c->center.y, c->center.z, c->radius, 0, 360, &arc);
    drawDashes(sg, arc, &e->extrusion, pat);
}

void QZ_DRAW_ARC_PAT(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    auto* a = e ? static_cast<QZ_ARC_ENT*>(QZ_GET_ENTITY_DATA(e)) : nullptr;
    if (!sg || !a)
        return;
    // The length is measured on a copy with its angles in radians; the dashes themselves start
    // from the entity's own angles in degrees.
    QZ_ARC_2D arc2{
        a->center.x, a->center.y, a->radius, 0, a->start_angle * 0.01745329252, a->end_angle * 0.01745329252};
    Pattern pat;
    if (!dashAngles(sg, QZ_ARCLENGTH(&arc2), a->radius, pat)) {
        QZ_DRAW_ARC_SOLID(sg, a, &e->extrusion);
        return;
    }
    drawDashes(sg, *a, &e->extrusion, pat);
}

// Returns 2 when an argument or the circle data is missing, and 0 both after drawing and when the
// layer is frozen, off or unknown.
int16 QZ_DRAW_CIRCLE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 2;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    auto* c = static_cast<QZ_CIRCLE_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!c)
        return 2;
    QZ_SET_CURRENT_LAYER(sg, e->layer);
    QZ_SET_CURRENT_COLOR(sg, e->color);
    QZ_SET_CURRENT_LINESTYLE(sg, e->ltype);
    // Slot 0 means solid, so the dash arrays are used only when another linetype was found.
    if (sg->curr_ltype != 0) {
        QZ_DRAW_CIRCLE_PAT(sg, e);
    } else {
        QZ_CIRCLE_ENT copy = *c;
        QZ_DRAW_CIRCLE_SOLID(sg, &copy, &e->extrusion);
    }
    return 0;
}

int16 QZ_DRAW_ARC_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 2;
    // The layer is tested before the current state is touched, so an arc that is not drawn leaves
    // layer, colour and linetype as they were.
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    auto* a = static_cast<QZ_ARC_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!a)
        return 2;
    QZ_SET_CURRENT_LAYER(sg, e->layer);
    QZ_SET_CURRENT_COLOR(sg, e->color);
    QZ_SET_CURRENT_LINESTYLE(sg, e->ltype);
    if (sg->curr_ltype != 0) {
        QZ_DRAW_ARC_PAT(sg, e);
    } else {
        QZ_ARC_ENT copy = *a;
        QZ_DRAW_ARC_SOLID(sg, &copy, &e->extrusion);
    }
    return 0;
}
