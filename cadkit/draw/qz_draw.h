#pragma once
// Viewports and the viewing transform, the drawing attributes, and the drawers of every entity.

#include "cadkit/draw/qz_device.h"
#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_space.h"

// Viewports.
void QZ_INIT_VPORT(QZ_SCRN_GLB* sg, int16 n);
void QZ_RESET_VPORT(QZ_SCRN_GLB* sg, int16 n);
void QZ_SETUP_VPORT(QZ_SCRN_GLB* sg, int16 n, int16 clear);
void QZ_SET_VIEW_MATRIX(const QZ_PNT_3D* spherical, QZ_MATRIX3D m);
void QZ_PROJECT_VPORT_WINDOW(QZ_SCRN_GLB* sg, QZ_VPORT_TBL* vp);
int16 QZ_SET_UP_SCREEN(QZ_DATA_AREA* da);
void QZ_SET_WORLD_COORDINATES(QZ_SCRN_GLB* sg, double x1, double y1, double x2, double y2);
int16 QZ_ZOOM_VPORT(QZ_SCRN_GLB* sg, int16 n, const QZ_RECT_2D* rect);
int16 QZ_SET_VIEWPORT(QZ_SCRN_GLB* sg, int16 n);
void QZ_SET_VPORT_VIEW(double dx, double dy, double dz, double tx, double ty, double tz, double lens,
                       QZ_VPORT_TBL* vp);
void QZ_SET_VPORT_LOC(QZ_SCRN_GLB* sg, int16 n, const QZ_PNT_2D* lower_left, const QZ_PNT_2D* upper_right);
void QZ_SET_DWG_EXTENTS(QZ_SCRN_GLB* sg, const QZ_PNT_3D* min, const QZ_PNT_3D* max);
void QZ_SET_DWG_LIMITS(QZ_SCRN_GLB* sg, const QZ_PNT_2D* min, const QZ_PNT_2D* max);
int16 QZ_GET_VPORT_X(QZ_SCRN_GLB* sg, double x);
int16 QZ_GET_VPORT_Y(QZ_SCRN_GLB* sg, double y);
int16 QZ_GET_SCREEN_X(QZ_SCRN_GLB* sg, double x);
int16 QZ_GET_SCREEN_Y(QZ_SCRN_GLB* sg, double y);
int16 QZ_GET_DEVICE_WINDOW(QZ_SCRN_GLB* sg, QZ_VPORT_TBL* vp, const QZ_RECT_3D* box, int16* left, int16* top,
                           int16* right, int16* bottom);
int16 QZ_GET_WORLD_PNT(QZ_SCRN_GLB* sg, int16 column, int16 row, double* x, double* y);
int16 QZ_GET_VIEWPORT_AXIS(const QZ_PNT_2D* p, const QZ_PNT_2D* q);
// Wide forms of the pixel conversions: the device column and row before they are narrowed.
double qz_vport_x_wide(const QZ_SCRN_GLB* sg, double x);
double qz_vport_y_wide(const QZ_SCRN_GLB* sg, double y);

// Viewport boundary, status and clearing.
void QZ_SET_VPORT_BDRY(double llx, double lly, double urx, double ury, QZ_VPORT_TBL* vp);
int16 QZ_SET_VPORT_STATUS(int16 status, QZ_VPORT_TBL* vp);
int16 QZ_CLEAR_VIEWPORT(QZ_SCRN_GLB* sg, int16 n);
int16 QZ_FILL_RECTANGLE(QZ_SCRN_GLB* sg, int16 x1, int16 y1, int16 x2, int16 y2);

// Drawing attributes and 3-D lines.
int16 QZ_LAYER_THAWED(QZ_SCRN_GLB* sg, const QZ_ENTITY* entity);
void QZ_SET_CURRENT_LAYER(QZ_SCRN_GLB* sg, const char* name);
void QZ_SET_CURRENT_COLOR(QZ_SCRN_GLB* sg, int16 color);
const char* QZ_SET_CURRENT_LINESTYLE(QZ_SCRN_GLB* sg, const char* name);
int16 QZ_SET_CONIC_CHORDS(QZ_SCRN_GLB* sg, int16 n);
void QZ_DRAW_LINE_SOLID(QZ_SCRN_GLB* sg, const QZ_PNT_3D* p1, const QZ_PNT_3D* p2);
void QZ_DRAW_LINE_PAT(QZ_SCRN_GLB* sg, const QZ_PNT_3D* p1, const QZ_PNT_3D* p2);
// Whether slot i is drawn: selected, occupied and active.
bool qz_slot_drawn(const QZ_SCRN_GLB* sg, int16 i);
// A world point projected into viewport coordinates of vp, through the block matrix when it is on.
QZ_PNT_2D qz_project(const QZ_SCRN_GLB* sg, const QZ_VPORT_TBL* vp, const QZ_PNT_3D* p);

// Entity drawing.
int16 QZ_DRAW_IT(QZ_DATA_AREA* da);
int16 QZ_DRAW_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_PNT_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_LINE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_3DLINE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_TRACE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_SOLID_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_3DFACE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_PLINE(QZ_SCRN_GLB* sg, const QZ_PNT_3D* from, const QZ_PNT_3D* to);
void QZ_DRAW_THICK_PLINE(QZ_SCRN_GLB* sg, const QZ_PNT_3D* corners, int16 fill);
void QZ_DRAW_POLY(QZ_SCRN_GLB* sg, const QZ_PNT_2D* points, int16 count, int16 fill);
// Draws one entity by its type code; INSERT goes to the block drawer with da.
int16 qz_dispatch(QZ_SCRN_GLB* sg, QZ_DATA_AREA* da, int16 type, QZ_ENTITY* entity);
// Transforms p into the entity's coordinate system when its extrusion leaves the z axis.
void qz_entity_point(const QZ_ENTITY* entity, const QZ_PNT_3D* in, QZ_PNT_3D* out);

// Circles and arcs.
int16 QZ_DRAW_CIRCLE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_ARC_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_CIRCLE_SOLID(QZ_SCRN_GLB* sg, const QZ_CIRCLE_ENT* circle, const QZ_PNT_3D* extrusion);
void QZ_DRAW_ARC_SOLID(QZ_SCRN_GLB* sg, const QZ_ARC_ENT* arc, const QZ_PNT_3D* extrusion);
void QZ_DRAW_CIRCLE_PAT(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_ARC_PAT(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);

// Blocks and inserts.
int16 QZ_DRAW_BLOCK_ENTITY(QZ_DATA_AREA* da, QZ_ENTITY* insert);
// Around the drawing of a whole entity list: the block inserts of one drawing share one bound on their
// work and report a block that inserts itself once.
void qz_begin_drawing();
void qz_end_drawing();
// Sets the bound on the block entities one drawing draws (4,000,000 at start); gives the previous one.
long qz_block_work_limit(long limit);
int16 QZ_SET_BLOCK_MATRIX(QZ_SCRN_GLB* sg, QZ_ENTITY* insert);
int16 QZ_DRAW_PSUEDO_BLOCK(QZ_SCRN_GLB* sg, const char* name, QZ_ENTITY* entity);

// Polylines and meshes.
struct QZ_PLINE_PNT {
    double x, y, z;
    double start_width, end_width;
    int16 color;
};
int16 QZ_DRAW_POLYLINE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_POLYLINE_2D(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_POLYLINE_3D(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_NR_POLY_VERTICES(QZ_SCRN_GLB* sg, LL_LIST_HDR* vertices, int16* wide);
void QZ_GET_POLY_VERTICES(QZ_SCRN_GLB* sg, LL_LIST_HDR* vertices, QZ_PLINE_PNT* array, int16* count);
void QZ_GET_ARC_WIDTHS(QZ_SCRN_GLB* sg, LL_LIST_HDR* vertices, QZ_PLINE_PNT* array, int16* count);
void QZ_GET_LINE_WIDTHS(LL_LIST_HDR* vertices, QZ_PLINE_PNT* array, int16* count);
void QZ_DRAW_THIN_POLYLINE(QZ_SCRN_GLB* sg, const QZ_PLINE_PNT* array, int16 count);
void QZ_DRAW_WIDE_POLYLINE(QZ_SCRN_GLB* sg, const QZ_PLINE_PNT* array, int16 count);
void QZ_LINK_WIDE_VERTEX(const QZ_PLINE_PNT* array, int16 prev, int16 cur, int16 next, QZ_PNT_3D* left,
                         QZ_PNT_3D* right);
void QZ_DRAW_POLY_SEGMENT(QZ_SCRN_GLB* sg, int16 color, const QZ_PNT_3D* a, const QZ_PNT_3D* b,
                          const QZ_PNT_3D* c, const QZ_PNT_3D* d);
int16 QZ_DRAW_POLYMESH(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_POLYFACES(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);

// Text and shapes.
int16 QZ_DRAW_TEXT_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_SHAPE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
int16 QZ_DRAW_SHAPE(QZ_SCRN_GLB* sg, LL_LIST_HDR** table, int16 number, QZ_PNT_3D* current);
double QZ_TEXT_ULEN(QZ_SCRN_GLB* sg, const char* text);

// Dimensions.
int16 QZ_DRAW_DIM_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_LINEAR_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_DIAMETER_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_RADIUS_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_ANGULAR_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_ANGLE3P_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_DRAW_ORDINATE_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* entity);
void QZ_GET_ARROW_HEAD(double angle, double size, const QZ_PNT_3D* tip, QZ_PNT_3D* base1, QZ_PNT_3D* base2);
void QZ_BOX_TEXT(double length, double gap, double height, QZ_PNT_2D* box);
void QZ_POSITION_TEXT_BOX(const QZ_PNT_2D* point, double angle, QZ_MATRIX2D m);
void QZ_DRAW_DIM_TXT(QZ_SCRN_GLB* sg, QZ_ENTITY* entity, const QZ_PNT_3D* point, double angle, double height);
