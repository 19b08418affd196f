#pragma once
// The drawing database: table records, block definitions, the screen globals and the data area.

#include <string>

#include "cadkit/qz_entity.h"
#include "cadkit/qz_header.h"
#include "cadkit/qz_types.h"

// Table type codes; also the list data type of each table record.
inline constexpr int16 QZ_VPORT_TABLE = 3;
inline constexpr int16 QZ_LTYPE_TABLE = 4;
inline constexpr int16 QZ_LAYER_TABLE = 5;
inline constexpr int16 QZ_STYLE_TABLE = 6;
inline constexpr int16 QZ_VIEW_TABLE = 7;
inline constexpr int16 QZ_UCS_TABLE = 8;
inline constexpr int16 QZ_DWGMGR_TABLE = 9;
inline constexpr int16 QZ_APPID_TABLE = 11;
inline constexpr int16 QZ_DIMSTYLE_TABLE = 12;

// Update flags.
inline constexpr int16 QZ_ADD = 0;
inline constexpr int16 QZ_MODIFY = 1;
inline constexpr int16 QZ_DELETE = 2;

inline constexpr int QZ_MAX_VPORTS = 16;
inline constexpr int QZ_MAX_LAYERS = 256;
inline constexpr int QZ_MAX_LTYPES = 48;
inline constexpr int QZ_MAX_SHAPES = 260;

struct QZ_LAYER_TBL {
    char* name;
    int16 flags;
    int16 color;
    char* ltype;
};

struct QZ_LTYPE_TBL {
    char* name;
    int16 flags;
    char* description;
    int16 alignment;
    int16 dash_count;
    double pattern_length;
    LL_LIST_HDR* dashes; // QZ_RNUMBER items, data type 81
};

struct QZ_STYLE_TBL {
    char* name;
    int16 flags;
    double fixed_height;
    double width_factor;
    double oblique;
    int16 gen_flags;
    double last_height;
    char* font;
    char* big_font;
};

struct QZ_VIEW_TBL {
    char* name;
    int16 flags;
    double height;
    double width;
    QZ_PNT_2D center;
    QZ_PNT_3D direction;
    QZ_PNT_3D target;
    double lens_length;
    double front_clip;
    double back_clip;
    double twist;
    int16 view_mode;
};

struct QZ_UCS_TBL {
    char* name;
    int16 flags;
    QZ_PNT_3D origin;
    QZ_PNT_3D x_axis;
    QZ_PNT_3D y_axis;
};

struct QZ_APPID_TBL {
    char* name;
    int16 flags;
};

struct QZ_DIMSTYLE_TBL {
    char* name;
    int16 flags;
    char *dimpost, *dimapost, *dimblk, *dimblk1, *dimblk2;
    double dimscale, dimasz, dimexo, dimdli, dimexe, dimrnd, dimdle, dimtp, dimtm, dimtxt, dimcen, dimtsz,
        dimaltf, dimlfac, dimtvp, dimtfac, dimgap;
    int16 dimtol, dimlim, dimtih, dimtoh, dimse1, dimse2, dimtad, dimzin, dimalt, dimaltd, dimtofl, dimsaxt,
        dimtix, dimsoxd, dimclrd, dimclre, dimclrt;
};

struct QZ_VPORT_TBL {
    char* name;
    int16 flags;
    QZ_PNT_2D lower_left;
    QZ_PNT_2D upper_right;
    QZ_PNT_2D center;
    QZ_PNT_2D snap_base;
    QZ_PNT_2D snap_spacing;
    QZ_PNT_2D grid_spacing;
    QZ_PNT_3D direction;
    QZ_PNT_3D target;
    double height;
    double aspect;
    double lens_length;
    double front_clip;
    double back_clip;
    double snap_angle;
    double twist;
    int16 status;
    int16 id;
    int16 view_mode;
    int16 circle_zoom;
    int16 fast_zoom;
    int16 ucs_icon;
    int16 snap_on;
    int16 grid_on;
    int16 snap_style;
    int16 snap_isopair;
    // The computed view, filled by the viewport set-up.
    QZ_MATRIX3D view_matrix;
    QZ_PNT_3D view_origin;
    QZ_PNT_3D proj_origin;
    QZ_PNT_3D proj_window[2];
    double x_offset;
    double y_offset;
    double scale;
    double wxmin, wymin, wxmax, wymax;
    double x_scale;
    double y_scale;
    int16 pix_left, pix_bottom, pix_right, pix_top, pix_width, pix_height;
};

struct QZ_BLOCK_ENT {
    char* xref_path;
    char* name;
    char* name2;
    char* layer;
    int16 flags;
    QZ_PNT_3D base;
    LL_LIST_HDR* entities;
};

struct QZ_DATA_AREA;
struct QZ_DXF_REPORT;

// Device handles are opaque here; the device layer gives them meaning.
using QZ_HDC = void*;
using QZ_HWND = void*;
using QZ_HPEN = void*;

struct QZ_SCRN_GLB {
    QZ_HDC hdc;
    QZ_HWND hwnd;
    unsigned char paint[32];
    int32 colors[256];
    QZ_HPEN pen;
    QZ_HPEN prev_pen;
    QZ_DATA_AREA* data_area;
    int16 font_above, font_below, font_modes;
    int16 block_color, block_layer, block_ltype;
    int16 pen_down;
    int16 vertical_text;
    int16 curr_layer;
    int16 layer_count;
    int16 ltype_count;
    int16 override_color;
    int16 fill_mode;
    int16 fill_style, fill_color;
    int16 conic_chords;
    int16 curr_color;
    int16 curr_ltype;
    int16 curr_vport;
    int16 dev_max_x, dev_max_y;
    int16 dev_left, dev_top, dev_right, dev_bottom;
    int16 dash_pen[13];
    int16 dash_count;
    int16 graphics_init;
    int16 vport_count;
    int16 background;
    int16 vport_select;
    int16 screen_set_up;
    double pixel_aspect;
    double z_level;
    double oblique;
    QZ_RECT_3D dwg_box;
    double rotation;
    double world_scale;
    double shape_scale;
    double shape_size;
    double dash_length;
    double dashes[13];
    double wx1, wy1, wx2, wy2;
    double wx_scale, wy_scale;
    char text_style[30];
    char* font_names[QZ_MAX_SHAPES];
    QZ_VPORT_TBL* vports[QZ_MAX_VPORTS];
    QZ_LAYER_TBL* layers[QZ_MAX_LAYERS];
    QZ_LTYPE_TBL* ltypes[QZ_MAX_LTYPES];
    LL_LIST_HDR* font[QZ_MAX_SHAPES];
    LL_LIST_HDR* shape_ents[QZ_MAX_SHAPES];
    QZ_MATRIX2D plane_matrix;
    QZ_PNT_2D stack[4];
    int16 pline_closed;
    int16 transform_2d;
    int16 skip_next;
    int16 font_loaded;
    int16 block_color_set, block_layer_set, block_ltype_set;
    int16 block_matrix_on;
    int16 nested_block;
    QZ_MATRIX3D block_matrix;
    QZ_PNT_3D block_base;
    QZ_PNT_3D block_insert;
    QZ_PNT_3D ext_min;
    QZ_PNT_3D ext_max;
    int16 pl_closed, pl_closed_n, pl_polyface, pl_continuous, pl_curve_fit, pl_spline_fit, pl_mesh, pl_3d;
    // The layer of the insert being drawn, which the block's entities on layer 0 take.
    int16 insert_layer, insert_layer_set;
    // A text in a viewport that does not look straight down stands upright on the screen: its font
    // points are offsets from the insertion point (text_origin, drawing units) scaled by text_pixels into
    // viewport coordinates about the projected insertion point (text_screen).
    int16 text_upright;
    QZ_PNT_2D text_origin;
    QZ_PNT_2D text_screen;
    double text_pixels;
};

struct QZ_DATA_AREA {
    QZ_HEADER* header;
    LL_LIST_HDR* appid_list;
    LL_LIST_HDR* dimstyle_list;
    LL_LIST_HDR* style_list;
    LL_LIST_HDR* ltype_list;
    LL_LIST_HDR* layer_list;
    LL_LIST_HDR* view_list;
    LL_LIST_HDR* ucs_list;
    LL_LIST_HDR* vport_list;
    LL_LIST_HDR* block_list;
    LL_LIST_HDR* spare_list;
    LL_LIST_HDR* entity_list;
    QZ_SCRN_GLB* scrn_glb;
    QZ_DXF_REPORT* dxf_report; // what the DXF reader left out; null until it has something to say
    int16 code_page;           // the drawing's code page ($DWGCODEPAGE ANSI_n), 0 when not given
};

// Table records and blocks.
QZ_LAYER_TBL* QZ_CREATE_LAYER_TBL();
QZ_LTYPE_TBL* QZ_CREATE_LTYPE_TBL();
QZ_STYLE_TBL* QZ_CREATE_STYLE_TBL();
QZ_VIEW_TBL* QZ_CREATE_VIEW_TBL();
QZ_UCS_TBL* QZ_CREATE_UCS_TBL();
QZ_APPID_TBL* QZ_CREATE_APPID_TBL();
QZ_DIMSTYLE_TBL* QZ_CREATE_DIMSTYLE_TBL();
QZ_VPORT_TBL* QZ_CREATE_VPORT_TBL();
QZ_BLOCK_ENT* QZ_CREATE_BLOCK_ENT();
void QZ_SET_LAYER_TBL(const char* name, int16 flags, int16 color, const char* ltype, QZ_LAYER_TBL* layer);
void QZ_SET_LTYPE_TBL(const char* name, int16 flags, const char* description, int16 alignment,
                      int16 dash_count, double pattern_length, LL_LIST_HDR* dashes, QZ_LTYPE_TBL* ltype);
void QZ_SET_BLOCK_ENT(const char* path, const char* name, const char* name2, const char* layer, int16 flags,
                      const QZ_PNT_3D* base, LL_LIST_HDR* entities, QZ_BLOCK_ENT* block);
int16 QZ_PURGE_TABLES(LL_LIST_HDR* list);
int16 QZ_PURGE_BLOCK(QZ_BLOCK_ENT* block);
int16 QZ_PURGE_BLOCK_LIST(LL_LIST_HDR* list);
int16 QZ_UPDATE_LAYER_TABLE(QZ_DATA_AREA* da, int16 uflag, int16 slot, QZ_LAYER_TBL* layer);
int16 QZ_UPDATE_LTYPE_TABLE(QZ_DATA_AREA* da, int16 uflag, int16 slot, QZ_LTYPE_TBL* ltype);
int16 QZ_UPDATE_VPORT_TABLE(QZ_DATA_AREA* da, int16 uflag, int16 slot, QZ_VPORT_TBL* vport);
int16 QZ_UPDATE_BLOCK_LIST(QZ_DATA_AREA* da, int16 uflag, int16 n, QZ_BLOCK_ENT* block);
int16 QZ_UPDATE_ENTITY_LIST(QZ_DATA_AREA* da, int16 uflag, int16 n, QZ_ENTITY* entity);
// Frees one table record by its type (the strings, a line type's dashes, the record).
void qz_free_table_record(int16 type, void* record);
// 1 when the two layer names are one layer's: DXF names its layers without regard to case, of every
// letter and not only of ASCII ones, and names that differ in more than case stay apart. A name is read as
// UTF-8 where its bytes are UTF-8, else in the drawing's code page (1250 to 1258, 932, 936, 949, 950; 1252
// for 0); its characters are then folded by Unicode's simple case folding. An empty name and a null one
// are the same name.
int16 qz_same_layer_name(const char* a, const char* b, int16 code_page = 0);
// The name decoded as qz_same_layer_name reads it, each character case-folded; a byte the page cannot
// decode stands for itself.
std::u32string qz_folded_name(const char* name, int16 code_page);

// Screen globals and the default line types.
QZ_SCRN_GLB* QZ_CREATE_SCRN_GLB();
int16 QZ_PURGE_SCRN_GLB(QZ_SCRN_GLB* sg);
void QZ_CREATE_DEFAULT_LTYPES(QZ_DATA_AREA* da);
void QZ_ADD_DEFAULT_LTYPE(QZ_DATA_AREA* da, const char* name, const char* description, const double* dashes,
                          int16 dash_count);
// The device layer installs this to select the previous pen back and delete the kit's pen.
using QZ_PEN_RELEASE = void (*)(QZ_HDC hdc, QZ_HPEN pen, QZ_HPEN prev_pen);
void qz_set_pen_release(QZ_PEN_RELEASE release);

// Data areas.
QZ_DATA_AREA* QZ_CREATE_DATA_AREA();
int16 QZ_PURGE_DATA_AREA(QZ_DATA_AREA* da);
