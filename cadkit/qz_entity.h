/*
 * Lays out a drawing entity as a common QZ_ENTITY header whose untyped pointer leads to a separate
 * record, with an int16 code telling which struct that is. Polylines and inserts hang lists of
 * further entities off their records, so one entity can be a small tree. A create function makes a
 * zeroed record, a set function or the caller fills it, QZ_SET_ENTITY hands it to a header, and
 * QZ_PURGE_ENTITY releases the whole tree.
 */
#pragma once
// The entity header that every entity of a drawing has, and the type-specific entity records.

#include "cadkit/qz_types.h"

// Entity type codes; also the list data type of an entity's item.
inline constexpr int16 QZ_POINT = 1;
// A new code whose record is allocated also needs a case in QZ_PURGE_ENTITY_DATA, or the record is
// never freed. The values have gaps, and 0 is not used, so a freshly created entity has no type
// yet.
inline constexpr int16 QZ_LINE = 2;
inline constexpr int16 QZ_CIRCLE = 3;
inline constexpr int16 QZ_ARC = 4;
inline constexpr int16 QZ_TRACE = 5;
inline constexpr int16 QZ_SOLID = 6;
inline constexpr int16 QZ_TEXT = 7;
inline constexpr int16 QZ_SHAPE = 8;
inline constexpr int16 QZ_ATTDEF = 11;
inline constexpr int16 QZ_ATTRIB = 12;
inline constexpr int16 QZ_POLYLINE = 13;
inline constexpr int16 QZ_VERTEX = 14;
inline constexpr int16 QZ_3DLINE = 16;
inline constexpr int16 QZ_3DFACE = 17;
inline constexpr int16 QZ_DIMENSION = 18;
inline constexpr int16 QZ_INSERT = 23;
inline constexpr int16 QZ_VIEWPORT = 26;
inline constexpr int16 QZ_IMAGE = 27;

// Comes from calloc and goes back through free, as the records below do, so members must stay
// plain data: a std::string here would never be constructed or destroyed.
struct QZ_ENTITY {
    int16 type;
    // The three strings are owned by the entity and released with free, so they must come from the
    // C heap.
    char* handle;
    char* layer;
    char* ltype;
    // Starts inside out, with bounds of plus and minus 1.7e200, until real extents are set.
    QZ_RECT_3D extents;
    double elevation;
    double thickness;
    int16 color;
    int16 tag;
    QZ_PNT_3D extrusion;
    // Owned record whose struct is given by type. Change both together through QZ_SET_ENTITY,
    // because a mismatch makes the purge free the wrong members.
    void* data;
    // Owned list of extended data, or null when there is none.
    LL_LIST_HDR* xdata;
    int16 space; // group 67: 1 for an entity of paper space
};

struct QZ_PNT_ENT {
    QZ_PNT_3D pnt;
    double angle;
};

struct QZ_LINE_ENT {
    QZ_PNT_3D start, end;
};
using QZ_3DLINE_ENT = QZ_LINE_ENT;

struct QZ_CIRCLE_ENT {
    QZ_PNT_3D center;
    double radius;
};

struct QZ_ARC_ENT {
    QZ_PNT_3D center;
    double radius;
    double start_angle, end_angle;
};

struct QZ_SOLID_ENT {
    QZ_PNT_3D corner[4];
};
using QZ_TRACE_ENT = QZ_SOLID_ENT;

// A struct of its own because of flags, so unlike a trace it cannot be passed to QZ_SET_SOLID_ENT.
struct QZ_3DFACE_ENT {
    QZ_PNT_3D corner[4];
    int16 flags;
};

struct QZ_TEXT_ENT {
    QZ_PNT_3D insert;
    double height;
    char* value;
    double rotation;
    double width_factor;
    double oblique;
    char* style;
    int16 gen_flags;
    int16 h_just;
    int16 v_just;
    QZ_PNT_3D align;
};

struct QZ_SHAPE_ENT {
    QZ_PNT_3D insert;
    double size;
    char* name;
    double rotation;
    double x_scale;
    double oblique;
};

// Owns four strings, one more than QZ_ATTRIB_ENT, which has no prompt. The layouts differ from
// there on, so the two cannot be cast to each other.
struct QZ_ATTDEF_ENT {
    QZ_PNT_3D insert;
    double height;
    char* value;
    char* prompt;
    char* tag;
    int16 flags;
    int16 field_length;
    double rotation;
    double width_factor;
    double oblique;
    char* style;
    int16 gen_flags;
    int16 h_just;
    int16 v_just;
    QZ_PNT_3D align;
};

struct QZ_ATTRIB_ENT {
    QZ_PNT_3D insert;
    double height;
    char* value;
    char* tag;
    int16 flags;
    int16 field_length;
    double rotation;
    double width_factor;
    double oblique;
    char* style;
    int16 gen_flags;
    int16 h_just;
    int16 v_just;
    QZ_PNT_3D align;
};

struct QZ_POLYLINE_ENT {
    int16 vertices_follow;
    QZ_PNT_3D elevation;
    int16 flags;
    double start_width;
    double end_width;
    int16 m_count;
    int16 n_count;
    int16 m_density;
    int16 n_density;
    int16 surface_type;
    // Owned list of QZ_ENTITY items, not of bare QZ_VERTEX_ENT records; the purge casts each item
    // to an entity.
    LL_LIST_HDR* vertices;
};

struct QZ_VERTEX_ENT {
    QZ_PNT_3D location;
    double start_width;
    double end_width;
    // Tangent of a quarter of the arc's angle: 0 gives a straight segment, and a half circle gives
    // tan(180 / 4) = 1.
    double bulge;
    int16 flags;
    double tangent;
    int16 index[4];
};

struct QZ_DIM_ENT {
    char* text;
    char* block;
    char* style;
    QZ_PNT_3D def_pnt;    // 10
    QZ_PNT_3D text_mid;   // 11
    QZ_PNT_3D clone_ins;  // 12
    QZ_PNT_3D def_pnt2;   // 13
    QZ_PNT_3D def_pnt3;   // 14
    QZ_PNT_3D def_pnt4;   // 15
    QZ_PNT_3D arc_pnt;    // 16
    double leader_length; // 40
    double rotation;      // 50
    double horizontal;    // 51
    double oblique;       // 52
    double text_angle;    // 53
    int16 dim_type;       // 70
};

struct QZ_INSERT_ENT {
    int16 attribs_follow;
    char* block;
    QZ_PNT_3D insert;
    double x_scale, y_scale, z_scale;
    double rotation;
    // Array size of the insert: 3 columns by 2 rows stand for 6 copies of the block. The create
    // function starts both at 1.
    int16 columns;
    int16 rows;
    double column_spacing;
    double row_spacing;
    // Owned list of QZ_ENTITY items, purged with the insert. QZ_SET_INSERT_ENT reads it but does
    // not set it.
    LL_LIST_HDR* attribs;
};

struct QZ_VIEWPORT_ENT {
    QZ_PNT_3D center;
    double width;
    double height;
    int16 status;
    int16 id;
    char app_name[5];
    char control[6];
    int16 xdata_version;
    QZ_PNT_3D view_target;
    QZ_PNT_3D view_direction;
    double twist, view_height, view_center_x, view_center_y, lens_length, front_clip, back_clip;
    int16 view_mode, circle_zoom, fast_zoom, ucs_icon, snap_on, grid_on, snap_style, snap_isopair;
    double snap_angle, snap_base_x, snap_base_y, snap_spacing_x, snap_spacing_y, grid_spacing_x,
        grid_spacing_y;
    int16 hidden_in_plot;
    // Owned list of plain heap strings, freed one by one, so entities must not be put in it.
    LL_LIST_HDR* frozen_layers;
};

#pragma pack(push, 1)
// Byte image of a PCX file header, packed so that the members sit at their file offsets with no
// padding between them.
struct QZ_PCX_HEADER {
    unsigned char manufacturer, version, encoding, bits_per_pixel;
    int16 xmin, ymin, xmax, ymax, hres, vres;
    unsigned char palette[48];
    unsigned char reserved;
    unsigned char planes;
    int16 bytes_per_line, palette_type;
    unsigned char filler[58];
};
#pragma pack(pop)
// The sum is 4 single bytes, 12 for the six int16 values, 48 of palette, 2 more bytes, 4 for two
// int16 values and 58 of filler: 128. A changed member must be balanced in filler.
static_assert(sizeof(QZ_PCX_HEADER) == 128);

// Holds 800 pointers and the palette inline, which makes it large; get it from QZ_CREATE_PCX_AREA.
struct QZ_PCX_AREA {
    int16 word1, word2;
    int16 table1[8], table2[8], table3[8];
    unsigned char palette[768];
    // Null until an image is loaded. Both the array and its rows are released by
    // QZ_PURGE_PCX_IMAGE, so each needs its own heap block.
    unsigned char** rows; // 800 row buffers
    void* second;
    void* row_ptrs[800];
    int16 row_count;
    int16 words[4];
    QZ_PCX_HEADER header;
};

struct QZ_IMAGE_ENT {
    int16 kind;
    // Blank-filled on creation, with no terminating zero until a name that carries one is stored.
    char file_name[128];
    double scale;
    double angle;
    QZ_RECT_3D box;
    // Owned by the record when kind is 100 to 103; null is allowed.
    QZ_PCX_AREA* pcx;
};

QZ_ENTITY* QZ_CREATE_ENTITY();
void QZ_SET_ENTITY(int16 type, const char* handle, const char* layer, const char* ltype, double elevation,
                   double thickness, int16 color, int16 tag, double ex, double ey, double ez,
                   const QZ_RECT_3D* extents, LL_LIST_HDR* xdata, void* data, QZ_ENTITY* entity);
void* QZ_GET_ENTITY_DATA(QZ_ENTITY* entity);
int16 QZ_GET_ENTITY_TYPE(QZ_ENTITY* entity);
void QZ_PURGE_ENTITY(QZ_ENTITY* entity);
int16 QZ_PURGE_ENTITY_DATA(QZ_ENTITY* entity);
int16 QZ_PURGE_ENTITY_LIST(LL_LIST_HDR* list);
// Also purges the list itself, so the pointer must not be used after the call.
int16 QZ_PURGE_EXTENDED_DATA(LL_LIST_HDR* list);

// The create functions return null when memory runs out, and the set functions ignore a null
// record, so the two can be chained without a check between them.
QZ_PNT_ENT* QZ_CREATE_PNT_ENT();
QZ_LINE_ENT* QZ_CREATE_LINE_ENT();
QZ_3DLINE_ENT* QZ_CREATE_3DLINE_ENT();
QZ_CIRCLE_ENT* QZ_CREATE_CIRCLE_ENT();
QZ_ARC_ENT* QZ_CREATE_ARC_ENT();
QZ_TRACE_ENT* QZ_CREATE_TRACE_ENT();
QZ_SOLID_ENT* QZ_CREATE_SOLID_ENT();
QZ_3DFACE_ENT* QZ_CREATE_3DFACE_ENT();
QZ_TEXT_ENT* QZ_CREATE_TEXT_ENT();
QZ_SHAPE_ENT* QZ_CREATE_SHAPE_ENT();
QZ_ATTDEF_ENT* QZ_CREATE_ATTDEF_ENT();
QZ_ATTRIB_ENT* QZ_CREATE_ATTRIB_ENT();
QZ_POLYLINE_ENT* QZ_CREATE_POLYLINE_ENT();
QZ_VERTEX_ENT* QZ_CREATE_VERTEX_ENT();
QZ_DIM_ENT* QZ_CREATE_DIM_ENT();
QZ_INSERT_ENT* QZ_CREATE_INSERT_ENT();
QZ_VIEWPORT_ENT* QZ_CREATE_VIEWPORT_ENT();
QZ_IMAGE_ENT* QZ_CREATE_IMAGE_ENT();
QZ_PCX_AREA* QZ_CREATE_PCX_AREA();

void QZ_SET_PNT_ENT(double x, double y, double z, double angle, QZ_PNT_ENT* rec);
void QZ_SET_LINE_ENT(double x1, double y1, double z1, double x2, double y2, double z2, QZ_LINE_ENT* rec);
void QZ_SET_CIRCLE_ENT(double x, double y, double z, double radius, QZ_CIRCLE_ENT* rec);
void QZ_SET_ARC_ENT(double x, double y, double z, double radius, double start, double end, QZ_ARC_ENT* rec);
void QZ_SET_SOLID_ENT(const QZ_PNT_3D* c1, const QZ_PNT_3D* c2, const QZ_PNT_3D* c3, const QZ_PNT_3D* c4,
                      QZ_SOLID_ENT* rec);
void QZ_SET_TEXT_ENT(const QZ_PNT_3D* insert, double height, const char* value, double rotation,
                     double width_factor, double oblique, const char* style, int16 gen_flags, int16 h_just,
                     int16 v_just, const QZ_PNT_3D* align, QZ_TEXT_ENT* rec);
void QZ_SET_INSERT_ENT(int16 attribs_follow, int16 columns, int16 rows, const char* block,
                       const QZ_PNT_3D* insert, double x_scale, double y_scale, double z_scale,
                       double rotation, double column_spacing, double row_spacing, LL_LIST_HDR* header_out,
                       QZ_INSERT_ENT* rec);
void QZ_PURGE_PCX_IMAGE(QZ_PCX_AREA* pcx);
