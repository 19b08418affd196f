/*
 * Maps drawing coordinates to viewport pixels. QZ_SET_UP_SCREEN puts the active viewport records
 * into the slots of the screen globals, and QZ_SETUP_VPORT derives from a record its view matrix,
 * window, pixel edges, scale and offsets, which the conversion functions then use. The setters for
 * zoom, view and boundary store values in the record; these take effect when QZ_RESET_VPORT or
 * QZ_INIT_VPORT runs on the slot. Pixel conversions add the edges of the viewport that curr_vport
 * selects.
 */
#include <cmath>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_list.h"
#include "platform/gdi/DeviceCoordinates.h"

namespace {

// Replaces the length of the direction vector, so that length has no effect on the view. At this
// distance the perspective of an ordinary drawing is nearly parallel.
constexpr double kEyeDistance = 1000000.0;

bool zero(double v) {
    return std::fabs(v) <= QZ_TOL;
}

const QZ_VPORT_TBL* current(const QZ_SCRN_GLB* sg) {
    if (!sg || sg->curr_vport < 0 || sg->curr_vport >= QZ_MAX_VPORTS)
        return nullptr;
    return sg->vports[sg->curr_vport];
}

QZ_VPORT_TBL* slot(QZ_SCRN_GLB* sg, int16 n) {
    if (!sg || n < 0 || n >= QZ_MAX_VPORTS)
        return nullptr;
    return sg->vports[n];
}

// Rounds to nearest with halves going down for positive values; truncates negative ones.
double kitRound(double x) {
    double i = std::trunc(x), f = x - i;
    // 2.5 gives 2 and 2.6 gives 3; a negative value has a negative f, so -2.7 gives -2.
    return f > 0.5 + qz_tol(0.5) ? i + 1 : i;
}

} // namespace

// The result is multiplied into m, so the caller starts from the identity.
void QZ_SET_VIEW_MATRIX(const QZ_PNT_3D* sph, QZ_MATRIX3D m) {
    double rho = sph->x, theta = sph->y, phi = sph->z;
    QZ_PNT_3D eye;
    QZ_SPHERTORECT(sph, &eye);
    QZ_MATRIX3D local;
    QZ_GETIDMATRIX3D(local);
    // Looking straight down has its own form: the general matrix at zero angles would turn the
    // picture by a quarter, sending x to -y. Here x and y stay as they are and depth becomes rho -
    // z.
    if (zero(theta) && zero(phi)) {
        QZ_TRANSLATEMATRIX3D(-eye.x, -eye.y, -eye.z, local);
        QZ_REFLECTMATRIX3D(2, local);
    } else {
        double s1 = std::sin(theta), c1 = std::cos(theta), s2 = std::sin(phi), c2 = std::cos(phi);
        local[0][0] = -s1;
        local[0][1] = -c2 * c1;
        local[0][2] = -c1 * s2;
        local[1][0] = c1;
        local[1][1] = -s1 * c2;
        local[1][2] = -s1 * s2;
        local[2][0] = 0;
        local[2][1] = s2;
        local[2][2] = -c2;
        local[3][0] = 0;
        local[3][1] = 0;
        local[3][2] = rho;
        local[0][3] = local[1][3] = local[2][3] = 0;
        local[3][3] = 1;
    }
    QZ_MAT44MULT(local, m);
}

void QZ_PROJECT_VPORT_WINDOW(QZ_SCRN_GLB* sg, QZ_VPORT_TBL* vp) {
    if (!sg || !vp)
        return;
    double zlo = sg->dwg_box.min.z, zhi = sg->dwg_box.max.z;
    double z1 = 0, z2 = 0;
    // A height range of 0 to 1 stands for a flat drawing, and both corners are then taken at
    // height 0. Otherwise the first corner takes the box's low height and the second its high one.
    if (std::fabs(zhi - 1) > qz_tol(1) || !zero(zlo)) {
        z1 = zlo;
        z2 = zhi;
    }
    QZ_LINE_3D seg{{vp->wxmin, vp->wymin, z1}, {vp->wxmax, vp->wymax, z2}}, box;
    QZ_BOX_LINE3D(&seg, &box);
    QZ_PERSPECTIVE(&box.p1, &vp->view_origin, vp->view_matrix, &vp->proj_window[0]);
    QZ_PERSPECTIVE(&box.p2, &vp->view_origin, vp->view_matrix, &vp->proj_window[1]);
}

void QZ_SETUP_VPORT(QZ_SCRN_GLB* sg, int16 n, int16 clear) {
    QZ_VPORT_TBL* v = slot(sg, n);
    if (!v)
        return;
    // The target's height is set aside here and put back at the end, so the window is fitted as if
    // the target lay at height 0.
    double tz = v->target.z;
    v->target.z = 0;
    v->view_origin = {v->target.x, v->target.y, 0};
    QZ_PNT_3D sph;
    QZ_RECTTOSPHER(&v->direction, &sph);
    while (sph.y > QZ_2PI + qz_tol(QZ_2PI))
        sph.y -= QZ_2PI;
    sph.x = kEyeDistance;
    QZ_GETIDMATRIX3D(v->view_matrix);
    QZ_SET_VIEW_MATRIX(&sph, v->view_matrix);
    double hh = v->height * 0.5, hw = v->height * v->aspect * 0.5;
    v->wxmin = v->center.x - hw;
    v->wymin = v->center.y - hh;
    v->wxmax = v->center.x + hw;
    v->wymax = v->center.y + hh;
    QZ_PROJECT_VPORT_WINDOW(sg, v);
    // The twist comes after the window is projected, so turning the view does not change the
    // scale.
    if (v->twist != 0)
        QZ_ROTATIONMATRIX3D(2, v->twist, nullptr, v->view_matrix);
    QZ_PERSPECTIVE(&v->view_origin, &v->view_origin, v->view_matrix, &v->proj_origin);
    const double W = sg->dev_max_x, H = sg->dev_max_y;
    // Boundaries are fractions measured from the lower left, while pixel rows count downward: with
    // dev_max_y 480, lower_left.y 0 gives pix_bottom 480 and upper_right.y 1 gives pix_top 0.
    v->pix_left = SaturateToInt16(std::trunc(v->lower_left.x * W));
    v->pix_bottom = SaturateToInt16(std::trunc((1 - v->lower_left.y) * H));
    v->pix_right = SaturateToInt16(std::trunc(v->upper_right.x * W));
    v->pix_top = SaturateToInt16(std::trunc((1 - v->upper_right.y) * H));
    v->pix_width = static_cast<int16>(std::abs(v->pix_right - v->pix_left));
    v->pix_height = static_cast<int16>(std::abs(v->pix_top - v->pix_bottom));
    // The pixel edges above must be ready by now, since clearing fills between them.
    if (clear == 1)
        QZ_CLEAR_VIEWPORT(sg, n);
    double wx = std::fabs(v->proj_window[1].x - v->proj_window[0].x);
    double wy = std::fabs(v->proj_window[1].y - v->proj_window[0].y);
    // A window without width or height gives no scale along that axis; the other axis decides.
    v->x_scale = wx > 0 ? v->pix_width / wx : HUGE_VAL;
    v->y_scale = wy > 0 ? v->pix_height / wy : HUGE_VAL;
    // The smaller scale fits the whole window: 400 by 300 pixels for a projected window of 4 by 2
    // give 100 and 150, so 100 is used and the offsets centre the result.
    v->scale = v->x_scale < v->y_scale ? v->x_scale : v->y_scale;
    if (!std::isfinite(v->scale))
        v->scale = 1;
    double cx = (v->proj_window[0].x + v->proj_window[1].x) * 0.5;
    double cy = (v->proj_window[0].y + v->proj_window[1].y) * 0.5;
    v->x_offset = std::abs(v->pix_right - v->pix_left) * 0.5 - v->scale * cx;
    v->y_offset = std::abs(v->pix_top - v->pix_bottom) * 0.5 - v->scale * cy;
    v->target.z = tz;
    v->view_origin.z = tz;
}

void QZ_INIT_VPORT(QZ_SCRN_GLB* sg, int16 n) {
    QZ_SETUP_VPORT(sg, n, 1);
}

// Recalculates without erasing what is already drawn, unlike QZ_INIT_VPORT.
void QZ_RESET_VPORT(QZ_SCRN_GLB* sg, int16 n) {
    QZ_SETUP_VPORT(sg, n, 0);
}

int16 QZ_SET_UP_SCREEN(QZ_DATA_AREA* da) {
    if (!da || !da->scrn_glb)
        return 0;
    QZ_SCRN_GLB* sg = da->scrn_glb;
    if (sg->screen_set_up == 1)
        return 1;
    sg->screen_set_up = 0;
    QZ_SET_BKCOLOR(sg, sg->background);
    G_FILL_RECTANGLE(sg, sg->dev_left, sg->dev_top, sg->dev_right, sg->dev_bottom);
    if (da->header) {
        sg->ext_min = da->header->EXTMIN;
        sg->ext_max = da->header->EXTMAX;
        QZ_SET_WORLD_COORDINATES(sg, da->header->LIMMIN.x, da->header->LIMMIN.y, da->header->LIMMAX.x,
                                 da->header->LIMMAX.y);
    }
    // Without a viewport list the screen stays marked as not set up, so a later call runs the
    // setup again.
    if (!da->vport_list)
        return sg->screen_set_up;
    sg->vport_count = 0;
    for (LL_LIST_ITEM* it = da->vport_list->first; it; it = it->next) {
        auto* v = static_cast<QZ_VPORT_TBL*>(it->data);
        if (!v)
            continue;
        if (sg->vport_count >= QZ_MAX_VPORTS)
            break;
        // Records with status 1 take slots in list order. The slots hold the list's own records,
        // not copies, so the records must outlive their use through the slots.
        if (v->status == 1) {
            int16 n = sg->vport_count++;
            sg->vports[n] = v;
            QZ_INIT_VPORT(sg, n);
        } else {
            v->status = 0;
        }
    }
    for (int16 i = sg->vport_count; i < QZ_MAX_VPORTS; ++i)
        sg->vports[i] = nullptr;
    sg->screen_set_up = 1;
    return 1;
}

void QZ_SET_WORLD_COORDINATES(QZ_SCRN_GLB* sg, double x1, double y1, double x2, double y2) {
    if (!sg)
        return;
    double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    // A window without width or height has no scale: it is refused and nothing changes.
    if (w == 0 || h == 0)
        return;
    sg->wx1 = x1;
    sg->wy1 = y1;
    sg->wx2 = x2;
    sg->wy2 = y2;
    sg->wx_scale = (sg->dev_right - sg->dev_left) / w;
    sg->wy_scale = (sg->dev_bottom - sg->dev_top) / h;
    sg->world_scale = sg->wx_scale < sg->wy_scale ? sg->wx_scale : sg->wy_scale;
    if (QZ_VPORT_TBL* v = sg->vports[0]) {
        v->height = h;
        v->aspect = w / h;
        v->center = {(x1 + x2) * 0.5, (y1 + y2) * 0.5};
    }
}

int16 QZ_ZOOM_VPORT(QZ_SCRN_GLB* sg, int16 n, const QZ_RECT_2D* r) {
    QZ_VPORT_TBL* v = slot(sg, n);
    if (!v || !r)
        return 0;
    // The corners may come in either order. A 12 by 9 rectangle gives height 9 and aspect 1.333.
    double h = std::fabs(r->y2 - r->y1), w = std::fabs(r->x2 - r->x1);
    if (h == 0 || w == 0)
        return 0;
    v->height = h;
    v->aspect = w / h;
    v->center = {(r->x1 + r->x2) * 0.5, (r->y1 + r->y2) * 0.5};
    return n;
}

int16 QZ_SET_VIEWPORT(QZ_SCRN_GLB* sg, int16 n) {
    QZ_VPORT_TBL* v = slot(sg, n);
    if (!v || !current(sg))
        return 0;
    if (auto* w = static_cast<QzWindow*>(sg->hwnd))
        w->ValidateClient();
    sg->curr_vport = n;
    const double W = sg->dev_max_x, H = sg->dev_max_y;
    G_SETVIEWPORT(sg, SaturateToInt16(std::trunc(v->lower_left.x * W)),
                  SaturateToInt16(std::trunc((1 - v->upper_right.y) * H)),
                  SaturateToInt16(std::trunc(v->upper_right.x * W)),
                  SaturateToInt16(std::trunc((1 - v->lower_left.y) * H)));
    return 1;
}

void QZ_SET_VPORT_VIEW(double dx, double dy, double dz, double tx, double ty, double tz, double lens,
                       QZ_VPORT_TBL* vp) {
    if (!vp)
        return;
    vp->direction = {dx, dy, dz};
    vp->target = {tx, ty, tz};
    vp->lens_length = lens;
}

void QZ_SET_VPORT_LOC(QZ_SCRN_GLB* sg, int16 n, const QZ_PNT_2D* ll, const QZ_PNT_2D* ur) {
    QZ_VPORT_TBL* v = slot(sg, n);
    if (!v || !ll || !ur)
        return;
    v->lower_left = *ll;
    v->upper_right = *ur;
}

// Changes the header alone; the copies ext_min and ext_max are taken from it in QZ_SET_UP_SCREEN.
void QZ_SET_DWG_EXTENTS(QZ_SCRN_GLB* sg, const QZ_PNT_3D* min, const QZ_PNT_3D* max) {
    if (!sg || !sg->data_area || !sg->data_area->header || !min || !max)
        return;
    sg->data_area->header->EXTMIN = *min;
    sg->data_area->header->EXTMAX = *max;
}

void QZ_SET_DWG_LIMITS(QZ_SCRN_GLB* sg, const QZ_PNT_2D* min, const QZ_PNT_2D* max) {
    if (!sg || !sg->data_area || !sg->data_area->header || !min || !max)
        return;
    sg->data_area->header->LIMMIN = *min;
    sg->data_area->header->LIMMAX = *max;
}

double qz_vport_x_wide(const QZ_SCRN_GLB* sg, double x) {
    const QZ_VPORT_TBL* v = current(sg);
    return std::trunc((v ? v->pix_left : 0) + kitRound(x));
}

double qz_vport_y_wide(const QZ_SCRN_GLB* sg, double y) {
    const QZ_VPORT_TBL* v = current(sg);
    // Turns y, which grows upward, into a row, which grows downward: with pix_top 0 and pix_bottom
    // 480, y 100 gives row 380.
    double row = (v ? v->pix_top + v->pix_bottom : 0) - kitRound(y);
    if (sg && sg->pixel_aspect != 1)
        row = std::trunc(std::trunc(row) * sg->pixel_aspect);
    return row;
}

int16 QZ_GET_VPORT_X(QZ_SCRN_GLB* sg, double x) {
    if (!sg)
        return 0;
    return SaturateToInt16(qz_vport_x_wide(sg, x));
}

int16 QZ_GET_VPORT_Y(QZ_SCRN_GLB* sg, double y) {
    if (!sg)
        return 0;
    return SaturateToInt16(qz_vport_y_wide(sg, y));
}

// Truncates where QZ_GET_VPORT_X rounds: with pix_left 0, 10.7 gives column 10 here and 11 there.
int16 QZ_GET_SCREEN_X(QZ_SCRN_GLB* sg, double x) {
    if (!sg)
        return 0;
    const QZ_VPORT_TBL* v = current(sg);
    return SaturateToInt16(std::trunc((v ? v->pix_left : 0) + x));
}

int16 QZ_GET_SCREEN_Y(QZ_SCRN_GLB* sg, double y) {
    if (!sg)
        return 0;
    const QZ_VPORT_TBL* v = current(sg);
    double row = std::trunc((v ? v->pix_top + v->pix_bottom : 0) - y);
    if (sg->pixel_aspect != 1)
        row = std::trunc(row * sg->pixel_aspect);
    return SaturateToInt16(row);
}

int16 QZ_GET_DEVICE_WINDOW(QZ_SCRN_GLB* sg, QZ_VPORT_TBL* vp, const QZ_RECT_3D* box, int16* left, int16* top,
                           int16* right, int16* bottom) {
    if (!sg || !vp || !box)
        return 0;
    QZ_PNT_3D a, b;
    // The left and top results come from the box's min corner, right and bottom from its max. A
    // null output pointer is skipped.
    QZ_PERSPECTIVE(&box->min, &vp->view_origin, vp->view_matrix, &a);
    QZ_PERSPECTIVE(&box->max, &vp->view_origin, vp->view_matrix, &b);
    double ax = vp->scale * a.x + vp->x_offset, ay = vp->scale * a.y + vp->y_offset;
    double bx = vp->scale * b.x + vp->x_offset, by = vp->scale * b.y + vp->y_offset;
    if (left)
        *left = QZ_GET_SCREEN_X(sg, ax);
    if (top)
        *top = QZ_GET_SCREEN_Y(sg, ay);
    if (right)
        *right = QZ_GET_SCREEN_X(sg, bx);
    if (bottom)
        *bottom = QZ_GET_SCREEN_Y(sg, by);
    return 0;
}

int16 QZ_GET_WORLD_PNT(QZ_SCRN_GLB* sg, int16 column, int16 row, double* x, double* y) {
    const QZ_VPORT_TBL* v = current(sg);
    if (!sg || !v)
        return 1;
    // Undoes the projection for points at the height of the view origin in a plan view, where
    // their depth is rho. With rho 1000000 and scale 50000000, a column 100 pixels from x_offset
    // lies 2 units from view_origin.x.
    double rho = v->view_matrix[3][2];
    if (x)
        *x = rho * (column - v->x_offset) / v->scale + v->view_origin.x;
    if (y)
        *y = rho * ((v->pix_top + v->pix_bottom - row) - v->y_offset) / v->scale + v->view_origin.y;
    return 0;
}

// Numbers the quadrant of q around p counter-clockwise, with equal coordinates counting as left or
// below: for p (5, 5), q (8, 9) gives 0, (2, 9) gives 1, (2, 2) gives 2 and (8, 2) gives 3.
int16 QZ_GET_VIEWPORT_AXIS(const QZ_PNT_2D* p, const QZ_PNT_2D* q) {
    bool xc = q->x <= p->x + qz_tol(p->x);
    bool yc = q->y <= p->y + qz_tol(p->y);
    if (xc && yc)
        return 2;
    if (xc)
        return 1;
    if (yc)
        return 3;
    return 0;
}

void QZ_SET_VPORT_BDRY(double llx, double lly, double urx, double ury, QZ_VPORT_TBL* vp) {
    if (!vp)
        return;
    vp->lower_left = {llx, lly};
    vp->upper_right = {urx, ury};
}

// Returns the former status so that a caller can put it back, or -1 for a null record. The slots
// are not reassigned.
int16 QZ_SET_VPORT_STATUS(int16 status, QZ_VPORT_TBL* vp) {
    if (!vp)
        return -1;
    int16 old = vp->status;
    vp->status = status;
    return old;
}

// Fills between the edges last calculated by QZ_SETUP_VPORT, so a boundary changed since then is
// not yet seen.
int16 QZ_CLEAR_VIEWPORT(QZ_SCRN_GLB* sg, int16 n) {
    QZ_VPORT_TBL* v = slot(sg, n);
    if (!v)
        return 0;
    QZ_SETFILLSTYLE(sg, 1, sg->background);
    return QZ_FILL_RECTANGLE(sg, v->pix_left, v->pix_bottom, v->pix_right, v->pix_top);
}

int16 QZ_FILL_RECTANGLE(QZ_SCRN_GLB* sg, int16 x1, int16 y1, int16 x2, int16 y2) {
    return G_FILL_RECTANGLE(sg, x1, y1, x2, y2);
}
