/*
 * Text and shape entities are turned into pen strokes here. For a viewport to be drawn, the two
 * entity drawers place the insertion point with beginText, build slant, mirror and rotation with
 * buildPlane, and run shapes through QZ_DRAW_SHAPE. runShape interprets a shape's steps, moving a
 * current point in drawing units, and its strokes leave through penTo. Pen, scale, position stack
 * and skip flag live in the screen globals and carry over from character to character.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_shape.h"

namespace {

// Subshapes deeper than this are taken for a shape that calls itself.
constexpr int kMaxSubshapes = 16;

// Directions run counter-clockwise from the x axis, in half units. The longer component equals the
// stated length: direction 1 with length 3 gives L = 1.5 and a step of (3, 1.5) before scaling.
const signed char kVector[16][2] = {{2, 0},  {2, 1},  {2, 2},  {1, 2},   {0, 2},   {-1, 2},
                                    {-2, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2},
                                    {0, -2}, {1, -2}, {2, -2}, {2, -1}};

const QZ_VPORT_TBL* currentVport(const QZ_SCRN_GLB* sg) {
    if (sg->curr_vport < 0 || sg->curr_vport >= QZ_MAX_VPORTS)
        return nullptr;
    return sg->vports[sg->curr_vport];
}

// Draws to (or moves to) P at the current z level in the current viewport.
void penTo(QZ_SCRN_GLB* sg, const QZ_PNT_2D& p) {
    const QZ_VPORT_TBL* vp = currentVport(sg);
    if (!vp)
        return;
    QZ_PNT_2D u;
    // Upright text skips the projection. With text_screen (100, 50), text_pixels 20 and a point 2
    // units right of the origin, the pen goes to (140, 50).
    if (sg->text_upright == 1) {
        u = {sg->text_screen.x + (p.x - sg->text_origin.x) * sg->text_pixels,
             sg->text_screen.y + (p.y - sg->text_origin.y) * sg->text_pixels};
    } else {
        QZ_PNT_3D w{p.x, p.y, sg->z_level};
        u = qz_project(sg, vp, &w);
    }
    if (sg->pen_down == 1)
        QZ_LINE_TO(sg, u.x, u.y);
    else
        QZ_MOVE_TO(sg, u.x, u.y);
}

// An arc from P about centre c of radius r, from angle a0 to a1 (degrees) in the given direction, as 8
// chords; returns its end point.
QZ_PNT_2D drawArc(QZ_SCRN_GLB* sg, const QZ_PNT_2D& c, double r, double a0, double a1, bool clockwise) {
    // The arc record runs counter-clockwise, so a clockwise arc is generated with its angles
    // swapped and its points are reversed afterwards.
    QZ_ARC_2D arc{c.x, c.y, r, 1, clockwise ? a1 : a0, clockwise ? a0 : a1};
    LL_LIST_HDR* list = LL_CREATE_LIST();
    QZ_PNT_2D end{c.x + r * std::cos(a1 * 0.01745329252), c.y + r * std::sin(a1 * 0.01745329252)};
    if (!list)
        return end;
    int16 n = 0;
    QZ_ARCPNTS(&arc, 8, list, &n);
    std::vector<QZ_PNT_2D> pts;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next)
        if (auto* v = static_cast<QZ_POLY_2D*>(it->data))
            pts.push_back({v->x, v->y});
    QZ_PURGE_POLYGON(list);
    if (clockwise)
        std::reverse(pts.begin(), pts.end());
    if (pts.empty())
        return end;
    // The pen already stands at the first point, so drawing begins with the second; with the pen
    // up, one move to the end is enough.
    if (sg->pen_down == 1) {
        for (size_t i = 1; i < pts.size(); ++i)
            penTo(sg, pts[i]);
    } else {
        penTo(sg, pts.back());
    }
    return pts.back();
}

// Arc through P, a bulge point and E: drawn from P to E whichever way the arc's angles run.
QZ_PNT_2D drawArc3(QZ_SCRN_GLB* sg, const QZ_PNT_2D& p, const QZ_PNT_2D& m, const QZ_PNT_2D& e) {
    QZ_ARC_2D arc{};
    if (QZ_ARC_3PNTS(&p, &m, &e, &arc) != 0) {
        penTo(sg, e);
        return e;
    }
    QZ_PNT_2D c{arc.cx, arc.cy};
    double a0 = QZ_ARCANGLE(1, &c, &p), a1 = QZ_ARCANGLE(1, &c, &e), am = QZ_ARCANGLE(1, &c, &m);
    // Counter-clockwise when the middle point lies on the counter-clockwise way from P to E.
    double sweep = std::fmod(a1 - a0 + 720, 360), mid = std::fmod(am - a0 + 720, 360);
    // With P at 0, E at 90 and the middle point at 200 degrees, mid exceeds sweep and the arc runs
    // clockwise; with the middle point at 45 it runs counter-clockwise.
    drawArc(sg, c, arc.radius, a0, a1, mid > sweep);
    return e;
}

// Leaves cur at the point reached, where the next character starts. A number outside the table, an
// empty slot or too deep a nesting draws nothing.
void runShape(QZ_SCRN_GLB* sg, LL_LIST_HDR** table, int16 number, QZ_PNT_3D* cur, int depth) {
    if (number < 0 || number >= QZ_MAX_SHAPES || !table[number] || depth > kMaxSubshapes)
        return;
    for (LL_LIST_ITEM* it = table[number]->first; it; it = it->next) {
        if (sg->skip_next == 1) {
            sg->skip_next = 0;
            continue;
        }
        const auto* b = static_cast<const unsigned char*>(it->data);
        const double sk = sg->shape_size * sg->shape_scale;
        QZ_PNT_2D P{cur->x, cur->y};
        switch (it->data_type) {
        case 1: // octant arc
            if (b) {
                double r = b[0] * sk, a0 = b[1] * 45.0, sweep = b[2] * 45.0;
                bool cw = b[3] != 0;
                double a1 = cw ? a0 - sweep : a0 + sweep;
                QZ_PNT_2D c{P.x - r * std::cos(a0 * 0.01745329252), P.y - r * std::sin(a0 * 0.01745329252)};
                P = drawArc(sg, c, r, a0, a1, cw);
            }
            break;
        case 2: // vector
            if (b) {
                int d = b[0] & 15;
                double L = b[1] * 0.5;
                P.x += kVector[d][0] * L * sk;
                P.y += kVector[d][1] * L * sk;
                penTo(sg, P);
            }
            break;
        case 3:
        case 8: // displacement
            if (b) {
                P.x += static_cast<signed char>(b[0]) * sk;
                P.y += static_cast<signed char>(b[1]) * sk;
                penTo(sg, P);
            }
            break;
        case 4: // position stack
            // A 5 pushes P and drops the oldest of four saved points; otherwise the newest is
            // popped. Pushing copies from the far end and popping from the near end, so no entry
            // is overwritten before it is moved.
            if (b && b[0] == 5) {
                for (int i = 3; i > 0; --i)
                    sg->stack[i] = sg->stack[i - 1];
                sg->stack[0] = P;
            } else {
                P = sg->stack[0];
                for (int i = 0; i < 3; ++i)
                    sg->stack[i] = sg->stack[i + 1];
                sg->stack[3] = {0, 0};
            }
            break;
        case 5: // pen
            sg->pen_down = b && b[0] == 1 ? 1 : 0;
            break;
        case 6: // scale
            if (b) {
                // A 3 divides, other values multiply. The new scale outlasts the shape: it holds
                // for the following characters until a drawer sets shape_scale again.
                if (b[0] == 3) {
                    if (b[1] != 0)
                        sg->shape_scale /= b[1];
                } else {
                    sg->shape_scale *= b[1];
                }
            }
            break;
        case 9:
        case 14: // bulge arc
            if (b) {
                QZ_PNT_2D E{P.x + static_cast<signed char>(b[0]) * sk,
                            P.y + static_cast<signed char>(b[1]) * sk};
                double h = static_cast<signed char>(b[2]) * sk;
                double chord = QZ_DISTANCE(&P, &E);
                if (h == 0 || chord <= QZ_TOL) {
                    penTo(sg, E);
                } else {
                    QZ_PNT_2D mid{(P.x + E.x) * 0.5, (P.y + E.y) * 0.5};
                    double dir = QZ_ARCANGLE(1, &P, &E);
                    // A bulge as high as half the chord is a half circle about the chord's
                    // midpoint. Positive heights bulge to the right of travel: from (0, 0) to (2,
                    // 0) with h = 1, a0 is 180 and the arc passes counter-clockwise through (1,
                    // -1).
                    if (std::fabs(std::fabs(h) - chord * 0.5) <= qz_tol(std::fabs(h))) {
                        double a0 = QZ_ARCANGLE(1, &mid, &P);
                        drawArc(sg, mid, chord * 0.5, a0, h > 0 ? a0 + 180 : a0 - 180, h < 0);
                    } else {
                        QZ_PNT_2D m;
                        QZ_PNTANGLEDIST(0, &mid, std::fabs(h), h > 0 ? dir - 90 : dir + 90, &m);
                        drawArc3(sg, P, m, E);
                    }
                    P = E;
                }
                P = E;
            }
            break;
        case 11: // subshape
            if (b) {
                runShape(sg, table, b[0], cur, depth + 1);
                // The subshape has moved cur itself; without this reload the assignment after the
                // switch would put the old point back.
                P = {cur->x, cur->y};
            }
            break;
        case 13: // fractional arc
            if (b) {
                // The radius comes in two bytes, the high one first: 1 and 44 give 300. The
                // offsets b[0] and b[1] are 256ths of an octant, so 128 adds 22.5 degrees.
                double r = (b[2] * 256 + b[3]) * sk;
                int so = b[4], count = b[5];
                bool cw = b[6] != 0;
                double a0 = so * 45.0 + b[0] * 45.0 / 256;
                // From octant 6 counter-clockwise over 3, with zero offsets, eo wraps to 1; a1 is
                // then 45 and gains a full turn to 405, a sweep of 135 from 270.
                int eo = ((cw ? so - count : so + count) % 8 + 8) % 8;
                double a1 = eo * 45.0 + b[1] * 45.0 / 256;
                if (cw && a1 > a0)
                    a1 -= 360;
                if (!cw && a1 < a0)
                    a1 += 360;
                QZ_PNT_2D c{P.x - r * std::cos(a0 * 0.01745329252), P.y - r * std::sin(a0 * 0.01745329252)};
                P = drawArc(sg, c, r, a0, a1, cw);
            }
            break;
        case 15: // vertical text only
            // The step after this one is dropped unless font_modes is 2 and vertical_text is 1;
            // the first test in the loop does the dropping.
            if (!(sg->font_modes == 2 && sg->vertical_text == 1))
                sg->skip_next = 1;
            break;
        default:
            break;
        }
        cur->x = P.x;
        cur->y = P.y;
    }
}

// Loads the font once and keeps it in the screen globals. After a failure font_loaded stays clear,
// so the next text tries again.
bool loadFont(QZ_SCRN_GLB* sg) {
    if (sg->font_loaded)
        return true;
    std::string path = qz_kit_path("", "txt.dsc");
    if (QZ_GET_SHAPE_TABLE(path.c_str(), sg->font, sg->font_names, 1) != 0)
        return false;
    const QZ_SHAPE_HDR* hdr = nullptr;
    if (sg->font[0] && sg->font[0]->first && sg->font[0]->first->data_type == 0)
        hdr = static_cast<const QZ_SHAPE_HDR*>(sg->font[0]->first->data);
    // A font without its header shape, or with no height above the base line, cannot be scaled.
    if (!hdr || hdr->above == 0) {
        QZ_PURGE_SHAPE_TABLES(sg->font, sg->font_names);
        return false;
    }
    // The text drawer divides the text height by this, hence the refusal of zero: height 3 with
    // above 6 makes one shape unit 0.5 drawing units.
    sg->font_above = hdr->above;
    sg->font_below = hdr->below;
    sg->font_modes = hdr->modes;
    sg->vertical_text = 0;
    std::memset(sg->text_style, 0, sizeof sg->text_style);
    std::strcpy(sg->text_style, "STANDARD");
    sg->font_loaded = 1;
    return true;
}

// Text lies in the x-y plane, which only a viewport looking straight down shows undistorted; any other
// viewport (a perspective) gets the text upright on the screen, at the size its height has at the depth of
// its insertion point, so it stays as readable as in a plan. Returns the projected insertion point.
QZ_PNT_2D beginText(QZ_SCRN_GLB* sg, const QZ_VPORT_TBL* vp, const QZ_PNT_3D& ins) {
    const QZ_PNT_2D p0 = qz_project(sg, vp, &ins);
    sg->text_upright = 0;
    QZ_PNT_3D spherical{0, 0, 0};
    QZ_RECTTOSPHER(&vp->direction, &spherical);
    // The z of the spherical form is the angle from the vertical; at zero the view is straight
    // down and the ordinary projection in penTo serves.
    if (std::fabs(spherical.z) <= QZ_TOL)
        return p0;
    QZ_PNT_3D q = ins, r{0, 0, 0};
    // Inside a block the insertion point is in block coordinates and is moved to its place before
    // its depth is measured. text_origin keeps the untransformed point, because penTo subtracts it
    // from untransformed points.
    if (sg->block_matrix_on == 1)
        QZ_TRANSFORMPNT3D(sg->block_matrix, &ins, &q);
    QZ_PERSPECTIVE(&q, &vp->view_origin, vp->view_matrix, &r);
    const double pixels = vp->scale / r.z;
    // A point behind the eye, or a degenerate viewport, keeps the plain projection.
    if (!(r.z > 0) || !std::isfinite(pixels))
        return p0;
    sg->text_upright = 1;
    sg->text_origin = {ins.x, ins.y};
    sg->text_screen = p0;
    sg->text_pixels = pixels;
    return p0;
}

// The plane transform of a text or shape about its projected insertion point (x0, y0).
void buildPlane(QZ_SCRN_GLB* sg, double x0, double y0, int16 gen_flags) {
    // Starting from the identity keeps the last text's transform out. Rotation is added last, so
    // it turns text that is already slanted and mirrored. transform_2d is set here but never
    // cleared, so the callers clear it first.
    QZ_GETIDMATRIX2D(sg->plane_matrix);
    QZ_PNT_2D pivot{x0, y0};
    if (std::fabs(sg->oblique) > QZ_TOL) {
        double A = sg->oblique >= -QZ_TOL ? sg->oblique : std::fabs(sg->oblique) + 90;
        // The slant is about the insertion point, so the text still starts there.
        QZ_TRANSLATEMATRIX2D(-x0, -y0, sg->plane_matrix);
        QZ_SHEARMATRIX2D(0, std::tan(A * 0.01745329252), sg->plane_matrix);
        QZ_TRANSLATEMATRIX2D(x0, y0, sg->plane_matrix);
        sg->transform_2d = 1;
    }
    if (gen_flags & 4) {
        // The insertion point is shifted to the origin and back around the mirroring; without that
        // the text would land elsewhere on the screen.
        QZ_TRANSLATEMATRIX2D(-x0, -y0, sg->plane_matrix);
        QZ_REFLECTMATRIX2D(0, sg->plane_matrix);
        QZ_TRANSLATEMATRIX2D(x0, y0, sg->plane_matrix);
        sg->transform_2d = 1;
    }
    if (gen_flags & 2) {
        QZ_TRANSLATEMATRIX2D(-x0, -y0, sg->plane_matrix);
        QZ_REFLECTMATRIX2D(1, sg->plane_matrix);
        QZ_TRANSLATEMATRIX2D(x0, y0, sg->plane_matrix);
        sg->transform_2d = 1;
    }
    if (sg->rotation > QZ_TOL) {
        QZ_ROTATIONMATRIX2D(sg->rotation, &pivot, sg->plane_matrix);
        sg->transform_2d = 1;
    }
}

} // namespace

int16 QZ_DRAW_SHAPE(QZ_SCRN_GLB* sg, LL_LIST_HDR** table, int16 number, QZ_PNT_3D* current) {
    if (!sg || !table || !current)
        return 0;
    runShape(sg, table, number, current, 0);
    return 0;
}

// Returns 0 when done or when the layer is not thawed, 2 for a null argument, 3 without entity
// data and 4 without a font. The layer is tested first, so hidden text does not load the font.
int16 QZ_DRAW_TEXT_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 2;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    auto* rec = static_cast<QZ_TEXT_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!rec)
        return 3;
    QZ_SET_CURRENT_LAYER(sg, e->layer);
    QZ_SET_CURRENT_COLOR(sg, e->color);
    QZ_SET_CURRENT_LINESTYLE(sg, e->ltype);
    if (!loadFont(sg))
        return 4;
    QZ_PNT_3D ins;
    qz_entity_point(e, &rec->insert, &ins);
    sg->z_level = ins.z;
    sg->rotation = rec->rotation;
    sg->oblique = rec->oblique;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(rec->value ? rec->value : "");
    const size_t len = std::strlen(reinterpret_cast<const char*>(text));
    for (int16 i = 0; i < sg->vport_count && i < QZ_MAX_VPORTS; ++i) {
        if (!qz_slot_drawn(sg, i))
            continue;
        QZ_SET_VIEWPORT(sg, i);
        // Every viewport draws the text afresh from its insertion point.
        sg->shape_size = rec->height / sg->font_above;
        sg->shape_scale = rec->width_factor;
        sg->pen_down = 1;
        sg->transform_2d = 0;
        QZ_PNT_3D cur = ins;
        QZ_PNT_2D p0 = beginText(sg, sg->vports[i], cur);
        QZ_MOVE_TO(sg, p0.x, p0.y);
        buildPlane(sg, p0.x, p0.y, rec->gen_flags);
        for (size_t k = 0; k < len; ++k) {
            int code = text[k];
            // The sequences %%c, %%p and %%d select shapes 258, 257 and 256. The length test makes
            // sure the third character exists, and k skips two characters while the loop steps
            // over the last. Before another letter, the percent sign is drawn as itself.
            if (code == '%' && k + 2 < len && text[k + 1] == '%') {
                int c = text[k + 2];
                int special = c == 'c' ? 258 : c == 'p' ? 257 : c == 'd' ? 256 : 0;
                if (special) {
                    code = special;
                    k += 2;
                }
            }
            if (sg->font[code])
                QZ_DRAW_SHAPE(sg, sg->font, static_cast<int16>(code), &cur);
        }
    }
    // Both flags are cleared so that entities drawn later are not transformed or placed as upright
    // text.
    sg->transform_2d = 0;
    sg->text_upright = 0;
    return 0;
}

int16 QZ_DRAW_SHAPE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!e)
        return 2;
    if (!sg)
        return 3;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 5;
    auto* rec = static_cast<QZ_SHAPE_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!rec || !rec->name)
        return 3;
    QZ_SET_CURRENT_LAYER(sg, e->layer);
    QZ_SET_CURRENT_COLOR(sg, e->color);
    QZ_SET_CURRENT_LINESTYLE(sg, e->ltype);
    QZ_PNT_3D ins;
    qz_entity_point(e, &rec->insert, &ins);
    sg->z_level = ins.z;
    sg->rotation = rec->rotation;
    sg->oblique = rec->oblique;
    bool drawn = false;
    for (int16 i = 0; i < sg->vport_count && i < QZ_MAX_VPORTS; ++i) {
        if (!qz_slot_drawn(sg, i))
            continue;
        QZ_SET_VIEWPORT(sg, i);
        sg->transform_2d = 0;
        QZ_PNT_2D p0 = beginText(sg, sg->vports[i], ins);
        buildPlane(sg, p0.x, p0.y, 0);
        // The name is looked up in font_names and the outline taken from shape_ents under the same
        // number, so a slot needs both. The search goes on after a match, and each match starts
        // again from the insertion point.
        for (int16 n = 0; n < QZ_MAX_SHAPES; ++n) {
            if (!sg->font_names[n] || std::strcmp(sg->font_names[n], rec->name) != 0 || !sg->shape_ents[n])
                continue;
            sg->shape_size = rec->size;
            sg->shape_scale = rec->x_scale;
            sg->pen_down = 1;
            QZ_PNT_3D cur = ins;
            QZ_MOVE_TO(sg, p0.x, p0.y);
            QZ_DRAW_SHAPE(sg, sg->shape_ents, n, &cur);
            drawn = true;
        }
    }
    sg->transform_2d = 0;
    sg->text_upright = 0;
    return drawn ? 0 : 5;
}

// Estimates a width without the font: each character adds a factor times DIMTXT, 1 if it is not
// listed. With DIMTXT 0.2, the text A1. gives (1 + 0.65 + 0.35) * 0.2 = 0.4. Without a header the
// result is 0.
double QZ_TEXT_ULEN(QZ_SCRN_GLB* sg, const char* text) {
    if (!sg || !text)
        return 0;
    double h = sg->data_area && sg->data_area->header ? sg->data_area->header->DIMTXT : 0;
    double sum = 0;
    for (const char* c = text; *c; ++c) {
        double f = 1;
        switch (*c) {
        case ' ':
            f = 1.45;
            break;
        case '!':
        case ',':
        case '.':
            f = 0.35;
            break;
        case '"':
        case '(':
        case '1':
        case '<':
        case 'I':
        case '[':
        case ']':
        case '{':
        case '|':
        case '}':
            f = 0.65;
            break;
        case '\'':
            f = 0.5;
            break;
        case ')':
            f = 0.7;
            break;
        case '0':
        case '>':
        case 'j':
            f = 0.85;
            break;
        case ':':
        case ';':
        case 'i':
            f = 0.33;
            break;
        case '?':
            f = 0.8;
            break;
        case 'V':
            f = 1.35;
            break;
        case 'W':
            f = 1.3;
            break;
        default:
            break;
        }
        sum += f * h;
    }
    return sum;
}
