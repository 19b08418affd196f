/*
 * Turns the entity groups of a DXF stream into typed records, for the ENTITIES section and for
 * block definitions, and widens the drawing box by them. The section readers call
 * QZ_DXFI_GETNXT_ENTITY, which picks a reader by name, lets field tables steer groups into the
 * record and brings the result into world coordinates. Then admit lists the entity, or frees it
 * and notes why. File-level counters carry a reader's losses to admit, so admit must run before
 * the next entity is read. Inserts widen the box last, once blocks and entities are both loaded.
 */
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "cadkit/qz_dxf.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_space.h"

namespace {

// The kind tells storeField which C type lies at the offset: int16 for kInt, double for kReal,
// char* for kText and kStyle. It must match the member, since the address is cast without a check.
// kStyle differs from kText in one way: an empty value becomes STANDARD instead of keeping the
// default.
enum FieldKind { kInt, kReal, kText, kStyle };

// One row ties a group code to a member of a record. The same table serves the reading
// (storeField) and the range check (recordFault), so a number added here is both read and checked.
struct Field {
    // Codes are looked up from the top and the first match wins, so a code must stand once in a
    // table. The codes of isCommonGroup never reach a table, because the readers test for those
    // first.
    int16 code;
    FieldKind kind;
    // Byte offset from the start of the record, which lets one loop fill records of different
    // types through a void pointer.
    size_t offset;
};

// The record type is spelled out in each row because offsetof needs it; a row naming another type
// than its neighbours would write at a wrong place in the record.
#define F(T, code, kind, member)                                                                             \
    { code, kind, offsetof(T, member) }
// A point takes three codes ten apart: P(..., 11, end) gives 11 for x, 21 for y and 31 for z.
#define P(T, code, member)                                                                                   \
    F(T, code, kReal, member.x), F(T, code + 10, kReal, member.y), F(T, code + 20, kReal, member.z)

const Field pointFields[] = {P(QZ_PNT_ENT, 10, pnt), F(QZ_PNT_ENT, 50, kReal, angle)};
// Shared by LINE and 3DLINE, so the records of both must have the layout of QZ_LINE_ENT.
const Field lineFields[] = {P(QZ_LINE_ENT, 10, start), P(QZ_LINE_ENT, 11, end)};
const Field circleFields[] = {P(QZ_CIRCLE_ENT, 10, center), F(QZ_CIRCLE_ENT, 40, kReal, radius)};
const Field arcFields[] = {P(QZ_ARC_ENT, 10, center), F(QZ_ARC_ENT, 40, kReal, radius),
                           F(QZ_ARC_ENT, 50, kReal, start_angle), F(QZ_ARC_ENT, 51, kReal, end_angle)};
// Shared by TRACE and SOLID, so the records of both must have the layout of QZ_SOLID_ENT. Corner n
// takes the codes 10 + n, 20 + n and 30 + n.
const Field solidFields[] = {P(QZ_SOLID_ENT, 10, corner[0]), P(QZ_SOLID_ENT, 11, corner[1]),
                             P(QZ_SOLID_ENT, 12, corner[2]), P(QZ_SOLID_ENT, 13, corner[3])};
const Field faceFields[] = {P(QZ_3DFACE_ENT, 10, corner[0]), P(QZ_3DFACE_ENT, 11, corner[1]),
                            P(QZ_3DFACE_ENT, 12, corner[2]), P(QZ_3DFACE_ENT, 13, corner[3]),
                            F(QZ_3DFACE_ENT, 70, kInt, flags)};
// In a TEXT the vertical justification comes as group 73; in the attribute tables below 73 is the
// field length and the justification comes as 74, so these rows cannot be shared.
const Field textFields[] = {P(QZ_TEXT_ENT, 10, insert),
                            F(QZ_TEXT_ENT, 40, kReal, height),
                            F(QZ_TEXT_ENT, 1, kText, value),
                            F(QZ_TEXT_ENT, 50, kReal, rotation),
                            F(QZ_TEXT_ENT, 41, kReal, width_factor),
                            F(QZ_TEXT_ENT, 51, kReal, oblique),
                            F(QZ_TEXT_ENT, 7, kStyle, style),
                            F(QZ_TEXT_ENT, 71, kInt, gen_flags),
                            F(QZ_TEXT_ENT, 72, kInt, h_just),
                            F(QZ_TEXT_ENT, 73, kInt, v_just),
                            P(QZ_TEXT_ENT, 11, align)};
const Field shapeFields[] = {P(QZ_SHAPE_ENT, 10, insert),         F(QZ_SHAPE_ENT, 40, kReal, size),
                             F(QZ_SHAPE_ENT, 2, kText, name),     F(QZ_SHAPE_ENT, 50, kReal, rotation),
                             F(QZ_SHAPE_ENT, 41, kReal, x_scale), F(QZ_SHAPE_ENT, 51, kReal, oblique)};
const Field attdefFields[] = {P(QZ_ATTDEF_ENT, 10, insert),
                              F(QZ_ATTDEF_ENT, 40, kReal, height),
                              F(QZ_ATTDEF_ENT, 1, kText, value),
                              F(QZ_ATTDEF_ENT, 3, kText, prompt),
                              F(QZ_ATTDEF_ENT, 2, kText, tag),
                              F(QZ_ATTDEF_ENT, 70, kInt, flags),
                              F(QZ_ATTDEF_ENT, 73, kInt, field_length),
                              F(QZ_ATTDEF_ENT, 50, kReal, rotation),
                              F(QZ_ATTDEF_ENT, 41, kReal, width_factor),
                              F(QZ_ATTDEF_ENT, 51, kReal, oblique),
                              F(QZ_ATTDEF_ENT, 7, kStyle, style),
                              F(QZ_ATTDEF_ENT, 71, kInt, gen_flags),
                              F(QZ_ATTDEF_ENT, 72, kInt, h_just),
                              F(QZ_ATTDEF_ENT, 74, kInt, v_just),
                              P(QZ_ATTDEF_ENT, 11, align)};
const Field attribFields[] = {
    P(QZ_ATTRIB_ENT, 10, insert),          F(QZ_ATTRIB_ENT, 40, kReal, height),
    F(QZ_ATTRIB_ENT, 1, kText, value),     F(QZ_ATTRIB_ENT, 2, kText, tag),
    F(QZ_ATTRIB_ENT, 70, kInt, flags),     F(QZ_ATTRIB_ENT, 73, kInt, field_length),
    F(QZ_ATTRIB_ENT, 50, kReal, rotation), F(QZ_ATTRIB_ENT, 41, kReal, width_factor),
    F(QZ_ATTRIB_ENT, 51, kReal, oblique),  F(QZ_ATTRIB_ENT, 7, kStyle, style),
    F(QZ_ATTRIB_ENT, 71, kInt, gen_flags), F(QZ_ATTRIB_ENT, 72, kInt, h_just),
    F(QZ_ATTRIB_ENT, 74, kInt, v_just),    P(QZ_ATTRIB_ENT, 11, align)};
// The style is plain text here, not kStyle: an empty group 3 keeps the default of the record and
// does not become STANDARD.
const Field dimFields[] = {F(QZ_DIM_ENT, 2, kText, block),
                           F(QZ_DIM_ENT, 3, kText, style),
                           F(QZ_DIM_ENT, 1, kText, text),
                           P(QZ_DIM_ENT, 10, def_pnt),
                           P(QZ_DIM_ENT, 11, text_mid),
                           P(QZ_DIM_ENT, 12, clone_ins),
                           P(QZ_DIM_ENT, 13, def_pnt2),
                           P(QZ_DIM_ENT, 14, def_pnt3),
                           P(QZ_DIM_ENT, 15, def_pnt4),
                           P(QZ_DIM_ENT, 16, arc_pnt),
                           F(QZ_DIM_ENT, 40, kReal, leader_length),
                           F(QZ_DIM_ENT, 50, kReal, rotation),
                           F(QZ_DIM_ENT, 51, kReal, horizontal),
                           F(QZ_DIM_ENT, 52, kReal, oblique),
                           F(QZ_DIM_ENT, 53, kReal, text_angle),
                           F(QZ_DIM_ENT, 70, kInt, dim_type)};
const Field vertexFields[] = {
    P(QZ_VERTEX_ENT, 10, location),         F(QZ_VERTEX_ENT, 40, kReal, start_width),
    F(QZ_VERTEX_ENT, 41, kReal, end_width), F(QZ_VERTEX_ENT, 42, kReal, bulge),
    F(QZ_VERTEX_ENT, 70, kInt, flags),      F(QZ_VERTEX_ENT, 50, kReal, tangent),
    F(QZ_VERTEX_ENT, 71, kInt, index[0]),   F(QZ_VERTEX_ENT, 72, kInt, index[1]),
    F(QZ_VERTEX_ENT, 73, kInt, index[2]),   F(QZ_VERTEX_ENT, 74, kInt, index[3])};
// Groups 10, 20 and 30 are no vertex but the elevation point, whose z places a 2-D polyline in its
// plane. The two widths are also what vertices without widths of their own start from.
const Field polylineFields[] = {
    F(QZ_POLYLINE_ENT, 66, kInt, vertices_follow), P(QZ_POLYLINE_ENT, 10, elevation),
    F(QZ_POLYLINE_ENT, 70, kInt, flags),           F(QZ_POLYLINE_ENT, 40, kReal, start_width),
    F(QZ_POLYLINE_ENT, 41, kReal, end_width),      F(QZ_POLYLINE_ENT, 71, kInt, m_count),
    F(QZ_POLYLINE_ENT, 72, kInt, n_count),         F(QZ_POLYLINE_ENT, 73, kInt, m_density),
    F(QZ_POLYLINE_ENT, 74, kInt, n_density),       F(QZ_POLYLINE_ENT, 75, kInt, surface_type)};
const Field insertFields[] = {F(QZ_INSERT_ENT, 66, kInt, attribs_follow),
                              F(QZ_INSERT_ENT, 2, kText, block),
                              P(QZ_INSERT_ENT, 10, insert),
                              F(QZ_INSERT_ENT, 41, kReal, x_scale),
                              F(QZ_INSERT_ENT, 42, kReal, y_scale),
                              F(QZ_INSERT_ENT, 43, kReal, z_scale),
                              F(QZ_INSERT_ENT, 50, kReal, rotation),
                              F(QZ_INSERT_ENT, 70, kInt, columns),
                              F(QZ_INSERT_ENT, 71, kInt, rows),
                              F(QZ_INSERT_ENT, 44, kReal, column_spacing),
                              F(QZ_INSERT_ENT, 45, kReal, row_spacing)};
// Just the plain groups of a VIEWPORT. Its view settings come as repeated codes from 1001 upwards,
// which a table of single codes cannot tell apart, so QZ_DXFI_GET_VIEWPORT handles them by their
// order.
const Field viewportFields[] = {P(QZ_VIEWPORT_ENT, 10, center), F(QZ_VIEWPORT_ENT, 40, kReal, width),
                                F(QZ_VIEWPORT_ENT, 41, kReal, height), F(QZ_VIEWPORT_ENT, 68, kInt, status),
                                F(QZ_VIEWPORT_ENT, 69, kInt, id)};
#undef P
#undef F

// Takes the length from the array's type, so a table can gain rows without a count to keep in
// step.
template <size_t N> constexpr size_t countOf(const Field (&)[N]) {
    return N;
}

struct FieldList {
    const Field* fields;
    size_t count;
};

// Gives the range check the table by which a record was read. A type missing here gets an empty
// table, and then just the numbers of its header are checked, so a new kind with numbers needs its
// case.
FieldList fieldsOf(int16 type) {
    switch (type) {
    case QZ_POINT:
        return {pointFields, countOf(pointFields)};
    case QZ_LINE:
    case QZ_3DLINE:
        return {lineFields, countOf(lineFields)};
    case QZ_CIRCLE:
        return {circleFields, countOf(circleFields)};
    case QZ_ARC:
        return {arcFields, countOf(arcFields)};
    case QZ_TRACE:
    case QZ_SOLID:
        return {solidFields, countOf(solidFields)};
    case QZ_3DFACE:
        return {faceFields, countOf(faceFields)};
    case QZ_TEXT:
        return {textFields, countOf(textFields)};
    case QZ_SHAPE:
        return {shapeFields, countOf(shapeFields)};
    case QZ_ATTDEF:
        return {attdefFields, countOf(attdefFields)};
    case QZ_ATTRIB:
        return {attribFields, countOf(attribFields)};
    case QZ_DIMENSION:
        return {dimFields, countOf(dimFields)};
    case QZ_VERTEX:
        return {vertexFields, countOf(vertexFields)};
    case QZ_POLYLINE:
        return {polylineFields, countOf(polylineFields)};
    case QZ_INSERT:
        return {insertFields, countOf(insertFields)};
    case QZ_VIEWPORT:
        return {viewportFields, countOf(viewportFields)};
    default:
        return {nullptr, 0};
    }
}

// Why an entity cannot be kept as read: a number that is not finite, or one beyond single precision, in
// which the program keeps coordinates.
enum RangeFault { kInRange = 0, kNotFinite = 1, kBeyondSingle = 2, kNotANumber = 3 };

// A number that is not finite outranks one beyond single precision, although its enum value is the
// lower, so the two must not be compared by value. kNotANumber is not weighed here; admit sets it
// directly and does not combine it.
RangeFault worse(RangeFault a, RangeFault b) {
    return a == kNotFinite || b == kNotFinite ? kNotFinite : a == kBeyondSingle ? a : b;
}

// The finite test comes first: NaN compares false with FLT_MAX and would pass as in range, and
// infinity would be reported as merely too large.
RangeFault singleRange(double v) {
    return !std::isfinite(v) ? kNotFinite : std::fabs(v) > FLT_MAX ? kBeyondSingle : kInRange;
}

// For angles, directions and the like, where size does no harm: a rotation of 1e300 passes here,
// while a radius of 1e300 fails singleRange.
RangeFault finiteFault(double v) {
    return std::isfinite(v) ? kInRange : kNotFinite;
}

// Points and lengths (groups 10 to 48) must fit single precision; angles and the rest need only be finite.
RangeFault recordFault(const QZ_ENTITY* e) {
    // The header's own numbers come first, because an entity without a record still has an
    // elevation, a thickness and an extrusion.
    RangeFault fault = worse(
        worse(singleRange(e->elevation), singleRange(e->thickness)),
        worse(worse(finiteFault(e->extrusion.x), finiteFault(e->extrusion.y)), finiteFault(e->extrusion.z)));
    // Nothing outranks kNotFinite, so the record need not be looked at once it is found.
    if (!e->data || fault == kNotFinite)
        return fault;
    const FieldList list = fieldsOf(e->type);
    for (size_t i = 0; i < list.count; ++i) {
        const Field& field = list.fields[i];
        if (field.kind != kReal)
            continue;
        double v = 0;
        // The record's type is unknown here, so the double is copied out by its offset instead of
        // being read through a typed pointer.
        std::memcpy(&v, static_cast<const char*>(e->data) + field.offset, sizeof v);
        // The group code decides the test. Group 40 of a circle, its radius, must fit single
        // precision; group 50 of an arc, its start angle, need only be finite.
        fault = worse(fault, field.code >= 10 && field.code <= 48 ? singleRange(v) : finiteFault(v));
    }
    return fault;
}

// Goes through the headers of a sub-list, each with its own record. A null list, as in a polyline
// without vertices, counts as in range.
RangeFault subListFault(const LL_LIST_HDR* list) {
    RangeFault fault = kInRange;
    for (const LL_LIST_ITEM* it = list ? list->first : nullptr; it; it = it->next) {
        const auto* sub = static_cast<const QZ_ENTITY*>(it->data);
        if (sub)
            fault = worse(fault, recordFault(sub));
    }
    return fault;
}

// A polyline answers for its vertices and an insert for its attributes: one bad vertex makes the
// whole polyline unfit, since leaving out the vertex alone would change its shape.
RangeFault entityFault(const QZ_ENTITY* e) {
    RangeFault fault = recordFault(e);
    if (e->type == QZ_POLYLINE && e->data)
        fault = worse(fault, subListFault(static_cast<const QZ_POLYLINE_ENT*>(e->data)->vertices));
    if (e->type == QZ_INSERT && e->data)
        fault = worse(fault, subListFault(static_cast<const QZ_INSERT_ENT*>(e->data)->attribs));
    return fault;
}

// This list and the switch in QZ_DXFI_GET_B_GROUPS must name the same codes. A code listed here
// but missing there would be lost, because the readers then no longer offer it to the record's
// table.
bool isCommonGroup(int16 code) {
    return code == 5 || code == 6 || code == 8 || code == 38 || code == 39 || code == 62 || code == 67 ||
           code == 210 || code == 220 || code == 230;
}

bool startsWith(const char* value, const char* prefix) {
    return std::strncmp(value, prefix, std::strlen(prefix)) == 0;
}

// Entity names are matched whole: ARC_DIMENSION is not an ARC.
bool isName(const char* value, const char* name) {
    return std::strcmp(value, name) == 0;
}

// What the last entity read lost to full lists: its vertices and attributes beyond a list's count.
int32 droppedVertices = 0;
// Vertices the list did take; together with droppedVertices it gives the number in the file, which
// the report shows for a cut polyline.
int32 keptVertices = 0;
// Bulges of the entity just read that became chords when its tilted plane was laid out.
int32 chordedBulges = 0;
// Like the other counters, it is set to zero when the next entity is begun and read by admit.
// Attributes lost this way are added to list_full, although their insert is kept.
int32 droppedAttribs = 0;
// Values of the entity just read that are not numbers ("2,5"): their fields kept their defaults.
int32 notNumbers = 0;

// Reads a number field's value; a value that is not a number is counted and leaves the field as it was.
void storeInt(int16& field, const char* value) {
    // Emptiness is tested first, because qz_dxf_int_value gives 0 for an empty value as well, and
    // that would count it as malformed. So "" changes nothing, while "2,5" adds one to the count
    // and makes admit leave the entity out.
    if (!qz_dxf_empty_value(value) && !qz_dxf_int_value(value, &field))
        ++notNumbers;
}

void storeReal(double& field, const char* value) {
    if (qz_dxf_empty_value(value))
        return; // as an empty value, it keeps the default
    // The form is tested apart from the size. "2,5" has not the form of a number and is counted;
    // "1e309" has it, so the NaN that qz_dxf_real gives is stored and the range check later
    // reports it as not finite.
    if (qz_dxf_is_number(value))
        field = qz_dxf_real(value);
    else
        ++notNumbers;
}

// Stores one group into a record by the field table; false when the code is not the record's.
bool storeField(void* record, const Field* fields, size_t count, int16 code, const char* value) {
    // The result says that the code belongs to the record, not that something was stored: an empty
    // or malformed value gives true too. Callers that must know whether a width was given
    // therefore look at value[0] as well.
    for (size_t i = 0; i < count; ++i) {
        const Field& f = fields[i];
        if (f.code != code)
            continue;
        char* base = static_cast<char*>(record) + f.offset;
        // The one kind for which an empty value is stored; this test has to come before the
        // general one for empty values, which would keep the default.
        if (f.kind == kStyle && !value[0])
            qz_replace_text(reinterpret_cast<char**>(base), "STANDARD");
        else if (!value[0])
            return true; // an empty value keeps the default
        else if (f.kind == kInt)
            storeInt(*reinterpret_cast<int16*>(base), value);
        else if (f.kind == kReal)
            storeReal(*reinterpret_cast<double*>(base), value);
        else
            qz_replace_text(reinterpret_cast<char**>(base), value);
        return true;
    }
    return false;
}

// Frees a record that was never attached to its header.
void dropRecord(int16 type, void* record) {
    if (!record)
        return;
    // A temporary header lets QZ_PURGE_ENTITY_DATA free the record by its type, with what it owns.
    // The header itself is on the stack and must not be purged. Use this for a record not yet
    // attached, otherwise it would be freed twice.
    QZ_ENTITY holder{};
    holder.type = type;
    holder.data = record;
    QZ_PURGE_ENTITY_DATA(&holder);
}

// Reads an entity's own groups up to the next group with code 0; the common groups go to the header.
// 0 at that group, -2 at end of file.
int16 readGroups(FILE* stream, QZ_ENTITY* header, void* record, const Field* fields, size_t count,
                 int16* code, char* value, bool readFirst = true) {
    // Pass false for readFirst when the first group is already in code and value, or that group
    // would be lost.
    if (readFirst && QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
        return -2;
    // A code that is neither common nor in the table is passed over. At the end, code and value
    // hold the next entity's name, which the caller must use and not read again.
    while (*code != 0) {
        if (isCommonGroup(*code))
            QZ_DXFI_GET_B_GROUPS(header, code, value);
        else
            storeField(record, fields, count, *code, value);
        if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
            return -2;
    }
    return 0;
}

template <typename T>
int16 readSimple(FILE* stream, QZ_ENTITY* entity, int16* code, char* value, int16 type, T* (*create)(),
                 const Field* fields, size_t count) {
    if (!entity)
        return -1;
    // Reads before it creates, so a stream that ends here leaves nothing to free. Results: 0 for a
    // record read, -1 for a null entity or a failed allocation, -2 for the end of the file.
    if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
        return -2;
    T* record = create();
    if (!record)
        return -1;
    entity->type = type;
    // Until the last group is read the record is not attached to the entity. On failure it is
    // dropped here and the entity keeps no pointer to it, so the caller can purge the header as
    // usual.
    if (readGroups(stream, entity, record, fields, count, code, value, false) != 0) {
        dropRecord(type, record);
        return -2;
    }
    entity->data = record;
    return 0;
}

} // namespace

// Gives 1 when the code is a header group and 0 when it is not, or when the value is empty and the
// default stays. A malformed number still gives 1; it shows in the counter of storeReal or
// storeInt.
int16 QZ_DXFI_GET_B_GROUPS(QZ_ENTITY* entity, const int16* code, const char* value) {
    if (!entity || !code || !value || !value[0])
        return 0;
    switch (*code) {
    case 5:
        qz_replace_text(&entity->handle, value);
        break;
    case 6:
        qz_replace_text(&entity->ltype, value);
        break;
    case 8:
        qz_replace_text(&entity->layer, value);
        break;
    case 38:
        storeReal(entity->elevation, value);
        break;
    case 39:
        storeReal(entity->thickness, value);
        break;
    case 62:
        storeInt(entity->color, value);
        break;
    case 67:
        storeInt(entity->space, value);
        break;
    // Each part of the extrusion is stored as read. The vector is judged when the whole entity is
    // there, because its three groups come one by one and a missing one keeps its default.
    case 210:
        storeReal(entity->extrusion.x, value);
        break;
    case 220:
        storeReal(entity->extrusion.y, value);
        break;
    case 230:
        storeReal(entity->extrusion.z, value);
        break;
    default:
        return 0;
    }
    return 1;
}

// The kinds without a list of their own differ just in the function that makes the record and in
// the table, and readSimple does the rest. A new kind of this sort needs a table, a case in
// fieldsOf, a line here and a row in kReaders.
int16 QZ_DXFI_GET_POINT(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_POINT, QZ_CREATE_PNT_ENT, pointFields, countOf(pointFields));
}
int16 QZ_DXFI_GET_LINE(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_LINE, QZ_CREATE_LINE_ENT, lineFields, countOf(lineFields));
}
int16 QZ_DXFI_GET_3DLINE(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_3DLINE, QZ_CREATE_3DLINE_ENT, lineFields, countOf(lineFields));
}
int16 QZ_DXFI_GET_CIRCLE(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_CIRCLE, QZ_CREATE_CIRCLE_ENT, circleFields, countOf(circleFields));
}
int16 QZ_DXFI_GET_ARC(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_ARC, QZ_CREATE_ARC_ENT, arcFields, countOf(arcFields));
}
int16 QZ_DXFI_GET_TRACE(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_TRACE, QZ_CREATE_TRACE_ENT, solidFields, countOf(solidFields));
}
int16 QZ_DXFI_GET_SOLID(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_SOLID, QZ_CREATE_SOLID_ENT, solidFields, countOf(solidFields));
}
int16 QZ_DXFI_GET_3DFACE(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_3DFACE, QZ_CREATE_3DFACE_ENT, faceFields, countOf(faceFields));
}
int16 QZ_DXFI_GET_TEXT(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_TEXT, QZ_CREATE_TEXT_ENT, textFields, countOf(textFields));
}
int16 QZ_DXFI_GET_SHAPE(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_SHAPE, QZ_CREATE_SHAPE_ENT, shapeFields, countOf(shapeFields));
}
int16 QZ_DXFI_GET_ATTDEF(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_ATTDEF, QZ_CREATE_ATTDEF_ENT, attdefFields, countOf(attdefFields));
}
// Serves an ATTRIB that stands on its own. Those that directly follow an INSERT are taken by
// QZ_DXFI_GET_INSERT_ATTRIBS and do not reach the dispatcher.
int16 QZ_DXFI_GET_ATTRIB(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_ATTRIB, QZ_CREATE_ATTRIB_ENT, attribFields, countOf(attribFields));
}
// Serves a VERTEX outside a polyline; it has no widths to take over, unlike those that
// QZ_DXFI_GET_POLYLINE_VERTICES reads.
int16 QZ_DXFI_GET_VERTEX(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_VERTEX, QZ_CREATE_VERTEX_ENT, vertexFields, countOf(vertexFields));
}
int16 QZ_DXFI_GET_DIM(FILE* s, QZ_ENTITY* e, int16* c, char* v) {
    return readSimple(s, e, c, v, QZ_DIMENSION, QZ_CREATE_DIM_ENT, dimFields, countOf(dimFields));
}

int16 QZ_DXFI_GET_POLYLINE_VERTICES(FILE* stream, QZ_POLYLINE_ENT* polyline, int16* code, char* value) {
    // The caller makes the list and keeps it on failure too: vertices already appended are freed
    // together with the polyline record.
    if (!polyline || !polyline->vertices)
        return -1;
    // The widths that a vertex without its own takes over. With a polyline width of 2, a vertex
    // with just group 40 = 5 gets 5 and 5, the next one without widths also 5 and 5, and one with
    // just group 41 = 1 gets 5 and 1, after which the run is 1 and 1.
    double runStart = polyline->start_width;
    double runEnd = polyline->end_width;
    for (;;) { // the current group is VERTEX
        if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
            return -2;
        QZ_VERTEX_ENT* vertex = QZ_CREATE_VERTEX_ENT();
        QZ_ENTITY* header = QZ_CREATE_ENTITY();
        // Both parts are made before either is used, and a failure of one frees the other, so
        // neither is left behind.
        if (!vertex || !header) {
            std::free(vertex);
            QZ_PURGE_ENTITY(header);
            return -1;
        }
        header->type = QZ_VERTEX;
        // Set before the groups are read, so that a width in the file overwrites the one taken
        // over.
        vertex->start_width = runStart;
        vertex->end_width = runEnd;
        bool gaveStart = false, gaveEnd = false;
        bool more = false;
        for (;;) {
            bool seqend = isName(value, "SEQEND");
            if (*code != 0 || seqend) {
                if (isCommonGroup(*code))
                    QZ_DXFI_GET_B_GROUPS(header, code, value);
                else if (storeField(vertex, vertexFields, countOf(vertexFields), *code, value) && value[0]) {
                    // Reached for a value that is not empty: an empty width group counts as not
                    // given, and the vertex then keeps the width it took over.
                    gaveStart = gaveStart || *code == 40;
                    gaveEnd = gaveEnd || *code == 41;
                }
            }
            // A vertex ends at the next VERTEX, at SEQEND, or at any other entity (a list without its
            // SEQEND).
            if (seqend || *code == 0) {
                // Another VERTEX keeps the outer loop going. Any other name ends the list and
                // stays in value as the current group, for the caller to go on with.
                more = *code == 0 && isName(value, "VERTEX");
                break;
            }
            // Record and header are freed apart, since the header does not point to the record
            // yet.
            if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0) {
                std::free(vertex);
                QZ_PURGE_ENTITY(header);
                return -2;
            }
        }
        // A start width alone holds for the whole segment, so it also replaces the end width taken
        // over from the run.
        if (gaveStart && !gaveEnd)
            vertex->end_width = vertex->start_width;
        if (gaveStart) {
            runStart = vertex->start_width;
            runEnd = vertex->end_width;
        } else if (gaveEnd) {
            runStart = runEnd = vertex->end_width;
        }
        // Attached before the list is tried, so that one purge of the header frees both when the
        // list is full.
        header->data = vertex;
        if (LL_ADD_LIST_ITEM(polyline->vertices, LL_TAIL, header, QZ_DT_VERTEX)) {
            ++keptVertices;
        } else {
            // A full list does not stop the reading: the remaining vertices are still read and
            // counted, so the stream stands at the right group afterwards and the report can give
            // both numbers.
            QZ_PURGE_ENTITY(header);
            ++droppedVertices;
        }
        if (!more)
            return 0;
    }
}

int16 QZ_DXFI_GET_POLYLINE(FILE* stream, QZ_ENTITY* entity, int16* code, char* value) {
    if (!entity)
        return -1;
    if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
        return -2;
    QZ_POLYLINE_ENT* record = QZ_CREATE_POLYLINE_ENT();
    if (!record)
        return -1;
    entity->type = QZ_POLYLINE;
    // Has its own loop instead of readGroups because it must know which of the two widths the file
    // gave, which the record alone cannot tell.
    bool gaveStart = false, gaveEnd = false;
    while (*code != 0) {
        if (isCommonGroup(*code))
            QZ_DXFI_GET_B_GROUPS(entity, code, value);
        else if (storeField(record, polylineFields, countOf(polylineFields), *code, value) && value[0]) {
            gaveStart = gaveStart || *code == 40;
            gaveEnd = gaveEnd || *code == 41;
        }
        if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0) {
            dropRecord(QZ_POLYLINE, record);
            return -2;
        }
    }
    // The name that follows decides whether there are vertices; group 66 is stored but not asked.
    // A polyline with no VERTEX after it is kept with the list its record was created with.
    if (isName(value, "VERTEX")) {
        // Must come before the vertices are read, because they take their first widths from the
        // record.
        if (gaveStart && !gaveEnd)
            record->end_width = record->start_width;
        record->vertices = LL_CREATE_LIST();
        // A failure covers a list that could not be made as well, since the vertex reader refuses
        // a null one. The record is then dropped with the vertices read so far.
        int16 status = QZ_DXFI_GET_POLYLINE_VERTICES(stream, record, code, value);
        if (status != 0) {
            dropRecord(QZ_POLYLINE, record);
            return status;
        }
    }
    entity->data = record;
    return 0;
}

int16 QZ_DXFI_GET_INSERT_ATTRIBS(FILE* stream, QZ_INSERT_ENT* insert, int16* code, char* value) {
    // As for vertices, the list must exist, and on failure it stays with the insert record, which
    // the caller drops.
    if (!insert || !insert->attribs)
        return -1;
    for (;;) { // the current group is ATTRIB
        if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
            return -2;
        QZ_ATTRIB_ENT* attrib = QZ_CREATE_ATTRIB_ENT();
        QZ_ENTITY* header = QZ_CREATE_ENTITY();
        if (!attrib || !header) {
            std::free(attrib);
            QZ_PURGE_ENTITY(header);
            return -1;
        }
        header->type = QZ_ATTRIB;
        if (readGroups(stream, header, attrib, attribFields, countOf(attribFields), code, value, false) !=
            0) {
            // The record is not attached yet, so it needs its own release beside the header's.
            // After the assignment below, purging the header is enough.
            dropRecord(QZ_ATTRIB, attrib);
            QZ_PURGE_ENTITY(header);
            return -2;
        }
        header->data = attrib;
        // A full list costs the attribute but not the insert: it is freed and counted, and the
        // reading goes on so that the stream stays in step.
        if (!LL_ADD_LIST_ITEM(insert->attribs, LL_TAIL, header, QZ_DT_ATTRIB)) {
            QZ_PURGE_ENTITY(header);
            ++droppedAttribs;
        }
        // The group read last is the next name. Another ATTRIB starts a new round; SEQEND or a new
        // entity is left in value for the caller.
        if (*code != 0 || !isName(value, "ATTRIB"))
            return 0;
    }
}

int16 QZ_DXFI_GET_INSERT(FILE* stream, QZ_ENTITY* entity, int16* code, char* value) {
    if (!entity)
        return -1;
    if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
        return -2;
    QZ_INSERT_ENT* record = QZ_CREATE_INSERT_ENT();
    if (!record)
        return -1;
    entity->type = QZ_INSERT;
    if (readGroups(stream, entity, record, insertFields, countOf(insertFields), code, value, false) != 0) {
        dropRecord(QZ_INSERT, record);
        return -2;
    }
    // As with polylines, the following name decides, not group 66. The attributes are read here so
    // that they belong to their insert and do not enter the entity list as entities of their own.
    if (isName(value, "ATTRIB")) {
        record->attribs = LL_CREATE_LIST();
        int16 status = QZ_DXFI_GET_INSERT_ATTRIBS(stream, record, code, value);
        if (status != 0) {
            dropRecord(QZ_INSERT, record);
            return status;
        }
    }
    entity->data = record;
    return 0;
}

int16 QZ_DXFI_GET_VIEWPORT_LAYERS(FILE* stream, LL_LIST_HDR* layers, int16* code, char* value) {
    if (!layers)
        return -1;
    // Takes a run of 1003 groups, of which the first must be current. The first group with another
    // code is left in code and value, not yet handled.
    while (*code == 1003) {
        if (value[0]) {
            // A copy is needed because value is overwritten by the next read. The list owns the
            // copy once it is added; otherwise it is freed here.
            char* name = qz_copy_text(value);
            if (name && !LL_ADD_LIST_ITEM(layers, LL_TAIL, name, QZ_DT_STRING))
                std::free(name);
        }
        if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
            return -2;
    }
    return 0;
}

int16 QZ_DXFI_GET_VIEWPORT(FILE* stream, QZ_ENTITY* entity, int16* code, char* value) {
    if (!entity)
        return -1;
    if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
        return -2;
    QZ_VIEWPORT_ENT* r = QZ_CREATE_VIEWPORT_ENT();
    if (!r)
        return -1;
    entity->type = QZ_VIEWPORT;
    // The view settings repeat the same codes, so their place in the sequence tells them apart:
    // the first 1010 is the x of the target, the second the x of the direction. One counter per
    // code keeps the place.
    int n1010 = 0, n1020 = 0, n1030 = 0, n1040 = 0, n1070 = 0;
    // The order is that of the groups in the file and must stay so: the first 1040 gives the
    // twist, the third view_center_x. The 14 in the case below is the length of this array.
    double* reals1040[] = {&r->twist,          &r->view_height,   &r->view_center_x,  &r->view_center_y,
                           &r->lens_length,    &r->front_clip,    &r->back_clip,      &r->snap_angle,
                           &r->snap_base_x,    &r->snap_base_y,   &r->snap_spacing_x, &r->snap_spacing_y,
                           &r->grid_spacing_x, &r->grid_spacing_y};
    // The same scheme for the integers: the first 1070 is the version, the second the view mode.
    // The 10 in the case below is the length of this array.
    int16* ints1070[] = {&r->xdata_version, &r->view_mode,     &r->circle_zoom, &r->fast_zoom,
                         &r->ucs_icon,      &r->snap_on,       &r->grid_on,     &r->snap_style,
                         &r->snap_isopair,  &r->hidden_in_plot};
    while (*code != 0) {
        bool readNext = true;
        if (isCommonGroup(*code)) {
            QZ_DXFI_GET_B_GROUPS(entity, code, value);
        } else if (*code == 1003) {
            // Made at the first name, so a viewport without frozen layers gets no list here; a
            // later run of names is added to the same list.
            if (!r->frozen_layers)
                r->frozen_layers = LL_CREATE_LIST();
            if (QZ_DXFI_GET_VIEWPORT_LAYERS(stream, r->frozen_layers, code, value) != 0) {
                dropRecord(QZ_VIEWPORT, r);
                return -2;
            }
            readNext = false; // the group after the names is handled here as usual
        } else if (value[0]) {
            switch (*code) {
            case 1001:
                // strncpy writes no terminator when the value has four characters or more, so the
                // next line sets it. The control string below is cut at five in the same way.
                std::strncpy(r->app_name, value, 4);
                r->app_name[4] = 0;
                break;
            case 1002:
                std::strncpy(r->control, value, 5);
                r->control[5] = 0;
                break;
            case 1010:
                // A third 1010 is counted but not stored, so surplus groups cannot overwrite the
                // direction.
                if (n1010 < 2)
                    (n1010 == 0 ? r->view_target : r->view_direction).x = qz_dxf_real(value);
                ++n1010;
                break;
            case 1020:
                if (n1020 < 2)
                    (n1020 == 0 ? r->view_target : r->view_direction).y = qz_dxf_real(value);
                ++n1020;
                break;
            case 1030:
                if (n1030 < 2)
                    (n1030 == 0 ? r->view_target : r->view_direction).z = qz_dxf_real(value);
                ++n1030;
                break;
            case 1040:
                if (n1040 < 14)
                    *reals1040[n1040] = qz_dxf_real(value);
                ++n1040;
                break;
            case 1070:
                if (n1070 < 10)
                    storeInt(*ints1070[n1070], value);
                ++n1070;
                break;
            default:
                // The plain groups such as centre and size still go through the table; a code
                // found nowhere is passed over.
                storeField(r, viewportFields, countOf(viewportFields), *code, value);
                break;
            }
        }
        if (readNext && QZ_DXFI_READ_GRPVAL(stream, code, value) != 0) {
            dropRecord(QZ_VIEWPORT, r);
            return -2;
        }
    }
    entity->data = r;
    return 0;
}

namespace {

// For the extrusion (0, 0, -1) the arbitrary-axis rule gives the x axis (-1, 0, 0) and the y axis
// (0, 1, 0). A point (3, 4, 5) of the entity is therefore (-3, 4, -5) in the world.
void mirror(QZ_PNT_3D& p) {
    p.x = -p.x;
    p.z = -p.z;
}

// Shared by an ATTRIB on its own and by those inside an insert, so both are turned in the same
// way.
void mirrorAttrib(QZ_ATTRIB_ENT* a) {
    mirror(a->insert);
    mirror(a->align);
    a->rotation = -a->rotation;
}

} // namespace

namespace {

// A 2-D polyline of a tilted plane, laid out in world coordinates by the arbitrary-axis rule: a vertex
// (x, y) of the plane at the polyline's elevation z lies at x Ax + y Ay + z N.
void layOutTiltedPolyline(QZ_ENTITY* e) {
    // The caller has made sure that this is a polyline with a record, that its extrusion is finite
    // and that it is not already a 3-D polyline or a mesh.
    auto* p = static_cast<QZ_POLYLINE_ENT*>(e->data);
    QZ_ENTITY_COORDSYS cs{};
    // The axes are taken at the world origin, because entity coordinates are measured from there
    // and not from a point of the entity.
    const QZ_PNT_3D origin{0, 0, 0};
    QZ_DEF_ENTITY_COORDSYS(&origin, &e->extrusion, &cs);
    const double elevation = p->elevation.z;
    // With the extrusion (1, 0, 0) the rule gives Ax = (0, 1, 0) and Ay = (0, 0, 1), so the point
    // (2, 3) at elevation 5 comes out at (5, 2, 3).
    const auto world = [&](double x, double y, double z) {
        return QZ_PNT_3D{x * cs.x_axis.x + y * cs.y_axis.x + z * cs.z_axis.x,
                         x * cs.x_axis.y + y * cs.y_axis.y + z * cs.z_axis.y,
                         x * cs.x_axis.z + y * cs.y_axis.z + z * cs.z_axis.z};
    };
    for (LL_LIST_ITEM* it = p->vertices ? p->vertices->first : nullptr; it; it = it->next) {
        auto* v = static_cast<QZ_ENTITY*>(it->data);
        auto* vx = v ? static_cast<QZ_VERTEX_ENT*>(v->data) : nullptr;
        if (!vx)
            continue;
        // The vertex's own z is not used: in a 2-D polyline the elevation holds for all vertices.
        vx->location = world(vx->location.x, vx->location.y, elevation);
        // A 3-D polyline has no arcs: a bulge would be drawn in plan, out of the entity's plane.
        if (std::fabs(vx->bulge) > QZ_TOL && (it->next || (p->flags & 1)))
            ++chordedBulges;
        vx->bulge = 0;
    }
    // The vertices now carry the elevation themselves.
    p->elevation = {0, 0, 0};
    // Marks the polyline as one in world coordinates, which keeps a second pass through
    // qz_dxf_world_coordinates from laying it out again.
    p->flags = int16(p->flags | 8);
}

} // namespace

int16 qz_dxf_in_single_range(const QZ_ENTITY* e) {
    // Looks at the stored numbers and not at what the entity draws; admit tests the drawn extent
    // apart from this. A null entity counts as in range.
    return !e || entityFault(e) == kInRange ? 1 : 0;
}

int16 qz_dxf_tilted(const QZ_ENTITY* e) {
    // A part within QZ_TOL of zero counts as rounding, so a nearly vertical extrusion is treated
    // as a level plane.
    return e && (std::fabs(e->extrusion.x) > QZ_TOL || std::fabs(e->extrusion.y) > QZ_TOL) ? 1 : 0;
}

void qz_dxf_world_coordinates(QZ_ENTITY* e) {
    // An extrusion that is not finite names no plane: the entity is left as read, for the range check.
    if (!e || !e->data || !std::isfinite(e->extrusion.x) || !std::isfinite(e->extrusion.y) ||
        !std::isfinite(e->extrusion.z))
        return;
    // Tilted planes are dealt with before the sign of z is looked at. Other tilted entities keep
    // their own coordinates and their extrusion, which widenByTiltedArc needs for circles and
    // arcs.
    if (qz_dxf_tilted(e)) {
        if (e->type == QZ_POLYLINE && !(static_cast<QZ_POLYLINE_ENT*>(e->data)->flags & (8 | 16 | 64))) {
            layOutTiltedPolyline(e);
            e->extrusion = {0, 0, 1};
        }
        return;
    }
    // Seen from above, entity and world coordinates agree. The extrusion (0, 0, 0) ends here as
    // well and is taken as level.
    if (e->extrusion.z >= 0)
        return;
    switch (e->type) {
    case QZ_CIRCLE:
        mirror(static_cast<QZ_CIRCLE_ENT*>(e->data)->center);
        break;
    case QZ_ARC: {
        // Counter-clockwise from start to end seen from below is counter-clockwise from 180 - end to
        // 180 - start seen from above.
        auto* a = static_cast<QZ_ARC_ENT*>(e->data);
        mirror(a->center);
        // Both angles change places, so the old start is kept before it is overwritten. An arc
        // from 30 to 60 becomes one from 120 to 150, with the same sweep of 30 degrees.
        const double start = a->start_angle;
        a->start_angle = 180.0 - a->end_angle;
        a->end_angle = 180.0 - start;
        break;
    }
    case QZ_TRACE:
    case QZ_SOLID:
        for (QZ_PNT_3D& c : static_cast<QZ_SOLID_ENT*>(e->data)->corner)
            mirror(c);
        break;
    case QZ_TEXT: {
        // Text keeps reading from left to right along its mirrored base line.
        auto* t = static_cast<QZ_TEXT_ENT*>(e->data);
        mirror(t->insert);
        mirror(t->align);
        t->rotation = -t->rotation;
        break;
    }
    case QZ_SHAPE: {
        auto* t = static_cast<QZ_SHAPE_ENT*>(e->data);
        mirror(t->insert);
        t->rotation = -t->rotation;
        break;
    }
    case QZ_ATTDEF: {
        auto* t = static_cast<QZ_ATTDEF_ENT*>(e->data);
        mirror(t->insert);
        mirror(t->align);
        t->rotation = -t->rotation;
        break;
    }
    case QZ_ATTRIB:
        mirrorAttrib(static_cast<QZ_ATTRIB_ENT*>(e->data));
        break;
    case QZ_INSERT: {
        // Seen from above, the block is mirrored in x and turned the other way.
        auto* ins = static_cast<QZ_INSERT_ENT*>(e->data);
        mirror(ins->insert);
        // Mirroring a rotated block equals rotating the mirrored block by the opposite angle. So
        // the mirror goes into the sign of the x scale, and the rotation changes sign.
        ins->x_scale = -ins->x_scale;
        ins->rotation = -ins->rotation;
        // The attributes have coordinates of their own and do not pass through the dispatcher, so
        // they are turned together with their insert, by its extrusion. Setting theirs to (0, 0,
        // 1) marks them as done.
        for (LL_LIST_ITEM* it = ins->attribs ? ins->attribs->first : nullptr; it; it = it->next) {
            auto* a = static_cast<QZ_ENTITY*>(it->data);
            if (a && a->data) {
                mirrorAttrib(static_cast<QZ_ATTRIB_ENT*>(a->data));
                a->extrusion = {0, 0, 1};
            }
        }
        break;
    }
    case QZ_POLYLINE: {
        auto* p = static_cast<QZ_POLYLINE_ENT*>(e->data);
        if (p->flags & (8 | 16 | 64))
            return; // 3-D polylines and meshes are in world coordinates
        mirror(p->elevation);
        for (LL_LIST_ITEM* it = p->vertices ? p->vertices->first : nullptr; it; it = it->next) {
            auto* v = static_cast<QZ_ENTITY*>(it->data);
            auto* vx = v ? static_cast<QZ_VERTEX_ENT*>(v->data) : nullptr;
            if (!vx)
                continue;
            mirror(vx->location);
            // The mirror turns a counter-clockwise arc into a clockwise one, and the sign of the
            // bulge holds that direction. Its size stays, since the arc keeps its shape.
            vx->bulge = -vx->bulge;
        }
        break;
    }
    // A kind without a case above returns with its coordinates and its extrusion as read, so the
    // reset below holds just for what was mirrored.
    default:
        return;
    }
    // With z now positive, a second call changes nothing; without this the entity would be
    // mirrored back.
    e->extrusion = {0, 0, 1};
}

namespace {

using Reader = int16 (*)(FILE*, QZ_ENTITY*, int16*, char*);
// The one place that ties a DXF name to its reader and type. The dispatcher searches it by name
// and qz_dxf_entity_name by type, so each name and each type should stand here once.
const struct {
    const char* name;
    Reader reader;
    int16 type;
} kReaders[] = {
    {"LINE", QZ_DXFI_GET_LINE, QZ_LINE},
    {"POINT", QZ_DXFI_GET_POINT, QZ_POINT},
    {"CIRCLE", QZ_DXFI_GET_CIRCLE, QZ_CIRCLE},
    {"ARC", QZ_DXFI_GET_ARC, QZ_ARC},
    {"TRACE", QZ_DXFI_GET_TRACE, QZ_TRACE},
    {"SOLID", QZ_DXFI_GET_SOLID, QZ_SOLID},
    {"TEXT", QZ_DXFI_GET_TEXT, QZ_TEXT},
    {"SHAPE", QZ_DXFI_GET_SHAPE, QZ_SHAPE},
    {"INSERT", QZ_DXFI_GET_INSERT, QZ_INSERT},
    {"ATTDEF", QZ_DXFI_GET_ATTDEF, QZ_ATTDEF},
    {"ATTRIB", QZ_DXFI_GET_ATTRIB, QZ_ATTRIB},
    {"POLYLINE", QZ_DXFI_GET_POLYLINE, QZ_POLYLINE},
    {"VERTEX", QZ_DXFI_GET_VERTEX, QZ_VERTEX},
    {"3DLINE", QZ_DXFI_GET_3DLINE, QZ_3DLINE},
    {"3DFACE", QZ_DXFI_GET_3DFACE, QZ_3DFACE},
    {"DIMENSION", QZ_DXFI_GET_DIM, QZ_DIMENSION},
    {"VIEWPORT", QZ_DXFI_GET_VIEWPORT, QZ_VIEWPORT},
};

} // namespace

const char* qz_dxf_entity_name(int16 type) {
    for (const auto& r : kReaders)
        if (r.type == type)
            return r.name;
    return "?";
}

// Gives the type when an entity was read, 0 for a kind passed over, -1 without a stream, -2 when
// the first group cannot be read and -3 for other failures. Except for a failure, code and value
// then hold the next name.
int16 QZ_DXFI_GETNXT_ENTITY(FILE* stream, QZ_ENTITY* entity, int16* code, char* value) {
    if (!stream)
        return -1;
    if (!code || !value)
        return -3;
    // A negative code asks for the first group to be read here. Otherwise value must already hold
    // the name of the entity.
    if (*code < 0 && QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
        return -2;
    // The counters cover one entity with its vertices and attributes; left standing, they would
    // charge its losses to the next one.
    droppedVertices = keptVertices = droppedAttribs = chordedBulges = notNumbers = 0;
    for (const auto& r : kReaders) {
        if (!isName(value, r.name))
            continue;
        if (r.reader(stream, entity, code, value) != 0)
            return -3;
        // Done before the caller checks ranges and widens boxes, so that both work on world
        // coordinates.
        qz_dxf_world_coordinates(entity);
        return r.type;
    }
    // A type the kit does not read: passed over up to the next entity.
    do {
        // At least one group is read, which moves on from the name that was not recognised. A
        // stream that ends meanwhile gives -3, not 0.
        if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
            return -3;
    } while (*code != 0);
    return 0;
}

namespace {

// Works in plan: the z values of the box are left as they are.
void widen(QZ_RECT_3D& box, double x, double y) {
    box.min.x = QZ_RMIN(box.min.x, x);
    box.min.y = QZ_RMIN(box.min.y, y);
    box.max.x = QZ_RMAX(box.max.x, x);
    box.max.y = QZ_RMAX(box.max.y, y);
}

// The counter-clockwise sweep of an arc from startAngle to endAngle (degrees): its ends brought to
// [0, 360) and the sweep to (0, 360], coinciding ends a whole turn. False for an angle that is no number.
bool sweepOf(double startAngle, double endAngle, double& start, double& end, double& sweep) {
    start = std::fmod(startAngle, 360.0);
    end = std::fmod(endAngle, 360.0);
    // fmod gives NaN for an infinite angle as well, so this one test catches both.
    if (!std::isfinite(start) || !std::isfinite(end))
        return false;
    if (start < 0)
        start += 360.0;
    if (end < 0)
        end += 360.0;
    // From 350 to 10 the difference is -340 and the sweep becomes 20. Equal ends give 0 and so
    // 360, a full circle, where a sweep of 0 would lose the arc.
    sweep = end - start;
    if (sweep <= 0)
        sweep += 360.0;
    return true;
}

// An arc widens the box by its end points and by the points of its circle at the quarter turns that its
// counter-clockwise sweep from start to end (degrees) passes.
void widenByArcAngles(QZ_RECT_3D& box, double cx, double cy, double r, double startAngle, double endAngle) {
    double start = 0, end = 0, sweep = 0;
    if (!std::isfinite(r) || !sweepOf(startAngle, endAngle, start, end, sweep))
        return;
    const double s = start * 0.01745329252, e = end * 0.01745329252;
    widen(box, cx + r * std::cos(s), cy + r * std::sin(s));
    widen(box, cx + r * std::cos(e), cy + r * std::sin(e));
    // The points of the circle farthest right, up, left and down, at 0, 90, 180 and 270 degrees; k
    // counts the quarters.
    static const double dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
    for (int k = 0; k < 4; ++k) {
        // How far the quarter point lies past the start, going counter-clockwise. For an arc from
        // 45 to 135 the sweep is 90: the top at 90 lies 45 past the start and counts, while the
        // right side at 0 lies 315 past it and does not.
        double past = 90.0 * k - start;
        if (past < 0)
            past += 360.0;
        if (past <= sweep)
            widen(box, cx + r * dx[k], cy + r * dy[k]);
    }
}

void widenByArc(QZ_RECT_3D& box, const QZ_ARC_ENT* a) {
    widenByArcAngles(box, a->center.x, a->center.y, a->radius, a->start_angle, a->end_angle);
}

// An arc (a whole circle when whole) of a tilted plane, placed by the arbitrary-axis rule: its point at
// angle t is C + r cos t Ax + r sin t Ay. Each plan coordinate is largest where t = atan2(Ay, Ax) of that
// coordinate and smallest half a turn on; those that the counter-clockwise sweep passes widen the box,
// beside the end points.
void widenByTiltedArc(QZ_RECT_3D& box, const QZ_ENTITY* e, const QZ_PNT_3D& centre, double r,
                      double startAngle, double endAngle, bool whole) {
    QZ_ENTITY_COORDSYS cs{};
    const QZ_PNT_3D origin{0, 0, 0};
    QZ_DEF_ENTITY_COORDSYS(&origin, &e->extrusion, &cs);
    const QZ_PNT_3D& ax = cs.x_axis;
    const QZ_PNT_3D& ay = cs.y_axis;
    const QZ_PNT_3D& n = cs.z_axis;
    // The height of the centre shifts the plan position too, because the normal of a tilted plane
    // has an x or y part.
    const double cx = centre.x * ax.x + centre.y * ay.x + centre.z * n.x;
    const double cy = centre.x * ax.y + centre.y * ay.y + centre.z * n.y;
    // Places the point at an angle of the entity's plane and widens the box by its plan position.
    const auto at = [&](double degrees) {
        const double t = degrees * 0.01745329252, c = std::cos(t), s = std::sin(t);
        widen(box, cx + r * (c * ax.x + s * ay.x), cy + r * (c * ax.y + s * ay.y));
    };
    double start = 0, end = 0, sweep = 0;
    // A whole circle goes in as an arc from 0 to 0, which sweepOf turns into 360 degrees, so that
    // all four extremes below are passed.
    if (!std::isfinite(r) || !sweepOf(whole ? 0.0 : startAngle, whole ? 0.0 : endAngle, start, end, sweep))
        return;
    at(start);
    at(start + sweep);
    // The first pair gives the extremes of plan x, the second those of plan y. In a tilted plane
    // these no longer lie at the quarter turns, so the loop of widenByArcAngles would not find
    // them.
    for (const auto& [u, v] : {std::pair{ax.x, ay.x}, std::pair{ax.y, ay.y}}) {
        const double peak = std::atan2(v, u) * 57.2957795131;
        for (double extreme : {peak, peak + 180.0}) {
            // Measured from the start as for level arcs, so that it can be compared with the sweep
            // directly.
            double past = std::fmod(extreme - start, 360.0);
            if (past < 0)
                past += 360.0;
            if (past <= sweep)
                at(start + past);
        }
    }
}

// A polyline widens the box by its vertices and by the arcs of its bulged segments (the last vertex's
// bulge bends the closing segment of a closed polyline). Meshes have no arcs.
void widenByPolyline(QZ_RECT_3D& box, const QZ_POLYLINE_ENT* p) {
    if (!p->vertices)
        return;
    const bool arcs = (p->flags & (16 | 64)) == 0;
    const QZ_VERTEX_ENT* first = nullptr;
    const QZ_VERTEX_ENT* previous = nullptr;
    // Adds the arc that bulges between two neighbouring vertices; the vertices themselves are
    // already in the box. The arc from QZ_ARC_SEB is taken as counter-clockwise in degrees, as
    // widenByArcAngles expects.
    auto bend = [&box](const QZ_VERTEX_ENT* a, const QZ_VERTEX_ENT* b) {
        if (std::fabs(a->bulge) <= QZ_TOL || !std::isfinite(a->bulge))
            return;
        const QZ_PNT_2D from{a->location.x, a->location.y}, to{b->location.x, b->location.y};
        // Between coinciding points a bulge defines no circle.
        if (QZ_SAMEPNT(&from, &to))
            return;
        QZ_ARC_2D arc{};
        QZ_ARC_SEB(&from, &to, a->bulge, &arc);
        widenByArcAngles(box, arc.cx, arc.cy, arc.radius, arc.start, arc.end);
    };
    for (LL_LIST_ITEM* it = p->vertices->first; it; it = it->next) {
        auto* v = static_cast<QZ_ENTITY*>(it->data);
        auto* vx = v ? static_cast<const QZ_VERTEX_ENT*>(v->data) : nullptr;
        if (!vx)
            continue;
        widen(box, vx->location.x, vx->location.y);
        if (arcs && previous)
            bend(previous, vx);
        if (!first)
            first = vx;
        // The bulge belongs to the vertex where a segment begins, so the arc is added one vertex
        // later, when its end is known.
        previous = vx;
    }
    // The closing segment runs from the last vertex to the first. With a single vertex both are
    // the same record and there is no segment.
    if (arcs && (p->flags & 1) && previous && previous != first)
        bend(previous, first);
}

// Widens the box by what the entity draws at its own coordinates; inserts are taken when the blocks are
// known (widenByInserts).
void widenByEntity(QZ_RECT_3D& box, QZ_ENTITY* e) {
    if (!e->data)
        return;
    switch (e->type) {
    case QZ_POINT: {
        auto* p = static_cast<QZ_PNT_ENT*>(e->data);
        widen(box, p->pnt.x, p->pnt.y);
        break;
    }
    case QZ_TEXT: {
        auto* t = static_cast<QZ_TEXT_ENT*>(e->data);
        // Text counts by its insertion point alone: its drawn length depends on the font, which is
        // not known here.
        widen(box, t->insert.x, t->insert.y);
        break;
    }
    case QZ_SHAPE: {
        auto* t = static_cast<QZ_SHAPE_ENT*>(e->data);
        widen(box, t->insert.x, t->insert.y);
        break;
    }
    case QZ_LINE:
    case QZ_3DLINE: {
        auto* l = static_cast<QZ_LINE_ENT*>(e->data);
        widen(box, l->start.x, l->start.y);
        widen(box, l->end.x, l->end.y);
        break;
    }
    case QZ_CIRCLE: {
        auto* c = static_cast<QZ_CIRCLE_ENT*>(e->data);
        if (qz_dxf_tilted(e)) {
            widenByTiltedArc(box, e, c->center, c->radius, 0, 360, true);
            break;
        }
        // A level circle needs just two opposite corners. In a tilted plane it is drawn as an
        // ellipse, hence the branch above.
        widen(box, c->center.x - c->radius, c->center.y - c->radius);
        widen(box, c->center.x + c->radius, c->center.y + c->radius);
        break;
    }
    case QZ_ARC: {
        auto* a = static_cast<QZ_ARC_ENT*>(e->data);
        if (qz_dxf_tilted(e))
            widenByTiltedArc(box, e, a->center, a->radius, a->start_angle, a->end_angle, false);
        else
            widenByArc(box, a);
        break;
    }
    case QZ_TRACE:
    case QZ_SOLID: {
        auto* q = static_cast<QZ_SOLID_ENT*>(e->data);
        for (const QZ_PNT_3D& c : q->corner)
            widen(box, c.x, c.y);
        break;
    }
    case QZ_3DFACE: {
        auto* q = static_cast<QZ_3DFACE_ENT*>(e->data);
        for (const QZ_PNT_3D& c : q->corner)
            widen(box, c.x, c.y);
        break;
    }
    case QZ_DIMENSION: {
        auto* d = static_cast<QZ_DIM_ENT*>(e->data);
        // The points the dimension itself gives; the lines and text of its block are added later
        // by widenByDimensionBlock.
        widen(box, d->def_pnt.x, d->def_pnt.y);
        widen(box, d->text_mid.x, d->text_mid.y);
        break;
    }
    case QZ_POLYLINE:
        widenByPolyline(box, static_cast<QZ_POLYLINE_ENT*>(e->data));
        break;
    default:
        break;
    }
}

// The corners are the wrong way round, so the first point that widens the box sets both of them.
// The values are finite but far beyond single precision, which is why boxFault must ask for
// emptiness before it compares with FLT_MAX.
constexpr QZ_RECT_3D kEmptyBox = {{1.7e200, 1.7e200, 1.7e200}, {-1.7e200, -1.7e200, -1.7e200}};

bool boxEmpty(const QZ_RECT_3D& b) {
    return b.min.x > b.max.x || b.min.y > b.max.y;
}

// The first definition of a name wins, compared with case. A definition without entities is passed
// over, so callers may use the entity list of the result without a test.
QZ_BLOCK_ENT* firstBlockNamed(LL_LIST_HDR* blocks, const char* name) {
    for (LL_LIST_ITEM* it = blocks && name ? blocks->first : nullptr; it; it = it->next) {
        auto* b = static_cast<QZ_BLOCK_ENT*>(it->data);
        if (b && b->name && b->entities && std::strcmp(b->name, name) == 0)
            return b;
    }
    return nullptr;
}

// A box whose corners or span leave single precision would take the plan's view with it.
RangeFault boxFault(const QZ_RECT_3D& b) {
    // Comes before the test for an empty box, because comparisons with NaN are false and would let
    // it look like a box with content.
    for (double v : {b.min.x, b.min.y, b.max.x, b.max.y})
        if (!std::isfinite(v))
            return kNotFinite;
    if (boxEmpty(b))
        return kInRange;
    for (double v : {b.min.x, b.min.y, b.max.x, b.max.y})
        if (std::fabs(v) > FLT_MAX)
            return kBeyondSingle;
    // The span of corners of opposite signs is taken apart, so that it cannot overflow before the test.
    const double w = b.max.x / 2 - b.min.x / 2, h = b.max.y / 2 - b.min.y / 2;
    // Both corners can fit while the box does not: from -3e38 to 3e38 the half span is 3e38, more
    // than half of FLT_MAX, about 1.7e38.
    return std::hypot(w, h) > FLT_MAX / 2 ? kBeyondSingle : kInRange;
}

// Holds the results of one pass over the lists, so that a block inserted a thousand times is
// measured once. The keys are block addresses: make a new walk for each pass and do not keep it
// while the block list changes.
struct BoxWalk {
    LL_LIST_HDR* blocks;
    // Finished boxes, in the block's own coordinates before any insert places them.
    std::map<const QZ_BLOCK_ENT*, QZ_RECT_3D> known;
    std::map<const QZ_BLOCK_ENT*, RangeFault> faults; // of the inserts inside each block
    std::set<const QZ_BLOCK_ENT*> open; // blocks whose box is being made: an insert of one is a loop
};

QZ_RECT_3D blockBox(BoxWalk& walk, const QZ_BLOCK_ENT* b);

// The box of an insert: its block's box carried by the insert's scales, rotation and position. The box
// widens only when the insert, its block's base and what it places all lie within single precision;
// otherwise the fault is given.
RangeFault widenByInsert(BoxWalk& walk, QZ_RECT_3D& box, QZ_ENTITY* e) {
    auto* ins = static_cast<QZ_INSERT_ENT*>(e->data);
    // An insert without a record, or of a block that is not defined, widens nothing and counts as
    // no fault, so it stays in the list.
    const QZ_BLOCK_ENT* b = ins ? firstBlockNamed(walk.blocks, ins->block) : nullptr;
    if (!b)
        return kInRange;
    RangeFault fault = worse(worse(singleRange(b->base.x), singleRange(b->base.y)), singleRange(b->base.z));
    if (fault != kInRange)
        return fault;
    // Must run before the fault is looked up, since it fills that entry. For a block still open
    // there is none yet, and the map then creates one with the value 0, which is kInRange.
    QZ_RECT_3D inner = blockBox(walk, b);
    if ((fault = walk.faults[b]) != kInRange)
        return fault;
    if (boxEmpty(inner))
        return kInRange;
    // A scale of zero is taken as 1 on its axis, so the block keeps its size there instead of
    // collapsing to a line.
    auto scale = [](double s) { return std::fabs(s) <= QZ_TOL ? 1.0 : s; };
    const double sx = scale(ins->x_scale), sy = scale(ins->y_scale);
    const double r = ins->rotation * 0.01745329252, c = std::cos(r), s = std::sin(r);
    QZ_RECT_3D placed = kEmptyBox;
    // All four corners are placed, because a rotation can make any of them the outermost. A box of
    // 10 by 5 from a base at its corner, x scale 2, turned by 90 degrees and inserted at (100,
    // 100), covers x from 95 to 100 and y from 100 to 120.
    for (double x : {inner.min.x, inner.max.x})
        for (double y : {inner.min.y, inner.max.y}) {
            double u = sx * (x - b->base.x), v = sy * (y - b->base.y);
            widen(placed, ins->insert.x + c * u - s * v, ins->insert.y + s * u + c * v);
        }
    // The placed box is tested on its own before it touches the caller's, so a faulty insert
    // leaves the drawing box as it was.
    if ((fault = boxFault(placed)) != kInRange)
        return fault;
    widen(box, placed.min.x, placed.min.y);
    widen(box, placed.max.x, placed.max.y);
    return kInRange;
}

// The block of a dimension already stands at its place in the drawing: no position, scale or
// rotation is applied, and its box is taken as it is.
RangeFault widenByDimensionBlock(BoxWalk& walk, QZ_RECT_3D& box, QZ_ENTITY* e) {
    auto* d = static_cast<QZ_DIM_ENT*>(e->data);
    const QZ_BLOCK_ENT* b = d ? firstBlockNamed(walk.blocks, d->block) : nullptr;
    if (!b)
        return kInRange;
    QZ_RECT_3D inner = blockBox(walk, b);
    RangeFault fault = worse(walk.faults[b], boxFault(inner));
    if (fault == kInRange && !boxEmpty(inner)) {
        widen(box, inner.min.x, inner.min.y);
        widen(box, inner.max.x, inner.max.y);
    }
    return fault;
}

QZ_RECT_3D blockBox(BoxWalk& walk, const QZ_BLOCK_ENT* b) {
    auto found = walk.known.find(b);
    if (found != walk.known.end())
        return found->second;
    // The block is being measured further up the call chain, so it inserts itself. An empty box
    // ends the recursion; it is not stored, because the real one is still in the making.
    if (!walk.open.insert(b).second)
        return kEmptyBox;
    QZ_RECT_3D box = kEmptyBox;
    RangeFault fault = kInRange;
    for (LL_LIST_ITEM* it = b->entities->first; it; it = it->next) {
        auto* e = static_cast<QZ_ENTITY*>(it->data);
        if (!e)
            continue;
        // An insert inside calls back into this function for its own block, so nesting of any
        // depth is followed, and a fault found deep inside reaches every block that contains it.
        if (e->type == QZ_INSERT)
            fault = worse(fault, widenByInsert(walk, box, e));
        else
            widenByEntity(box, e);
    }
    walk.open.erase(b);
    walk.known[b] = box;
    // Stored beside the box, so that later inserts of the same block see the fault without
    // measuring again. It covers the block's own extent as well as that of its inserts.
    walk.faults[b] = worse(fault, boxFault(box));
    return box;
}

// A vector searched from the front keeps the kinds in the order in which they were met.
void noteKind(std::vector<QZ_DXF_REPORT::Kind>& kinds, const char* name) {
    for (QZ_DXF_REPORT::Kind& k : kinds)
        if (k.name == name) {
            ++k.count;
            return;
        }
    kinds.push_back({name, 1});
}

// Counts an entity left out for a number it holds or places, by its kind and the reason.
void noteOutOfRange(QZ_DATA_AREA* da, const QZ_ENTITY* e, RangeFault fault) {
    if (!da)
        return;
    QZ_DXF_REPORT* report = qz_dxf_report(da);
    // The total and one of the three lists grow together, so the counts of the lists add up to
    // out_of_range.
    ++report->out_of_range;
    noteKind(fault == kNotFinite    ? report->not_finite
             : fault == kNotANumber ? report->not_numbers
                                    : report->beyond_single,
             qz_dxf_entity_name(e->type));
}

// Inserts and the blocks of dimensions widen the drawing box once both the entities and the blocks are
// read, whichever section comes last. One that places its block beyond single precision is left out.
void widenByInserts(QZ_DATA_AREA* da) {
    // Called at the end of both sections. The call that comes first finds one of the two lists
    // still empty and does nothing of effect. The screen globals are used without a test, so the
    // caller must have checked them.
    if (!da->block_list || !da->block_list->first || !da->entity_list)
        return;
    BoxWalk walk{da->block_list, {}, {}, {}};
    QZ_RECT_3D& box = da->scrn_glb->dwg_box;
    LL_LIST_HDR* list = da->entity_list;
    for (LL_LIST_ITEM* it = list->first; it;) {
        // Taken before the entity may be removed, because its list item does not outlive the
        // removal.
        LL_LIST_ITEM* next = it->next;
        auto* e = static_cast<QZ_ENTITY*>(it->data);
        RangeFault fault = kInRange;
        if (e && e->type == QZ_INSERT)
            fault = widenByInsert(walk, box, e);
        else if (e && e->type == QZ_DIMENSION)
            fault = widenByDimensionBlock(walk, box, e);
        if (fault != kInRange) {
            noteOutOfRange(da, e, fault);
            // The list removes at its current item, so that is set first. The removal hands back
            // the entity, which the list no longer owns and which is purged here.
            list->current = it;
            QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_CURRENT)));
        }
        it = next;
    }
}

} // namespace

int16 qz_dxf_box_in_single_range(const QZ_RECT_3D* box) {
    // A null box gives 0, unlike a null entity in qz_dxf_in_single_range, which gives 1.
    return box && boxFault(*box) == kInRange ? 1 : 0;
}

void qz_dxf_layer_box(QZ_DATA_AREA* da, const char* layer, QZ_RECT_3D* box) {
    if (!da || !da->entity_list || !layer || !box)
        return;
    // The box is widened and not reset, so the caller sets its starting value. Faults are not
    // passed on: an insert out of range simply leaves the box as it was.
    BoxWalk walk{da->block_list, {}, {}, {}};
    for (LL_LIST_ITEM* it = da->entity_list->first; it; it = it->next) {
        auto* e = static_cast<QZ_ENTITY*>(it->data);
        if (!e || !e->layer || std::strcmp(e->layer, layer) != 0)
            continue;
        if (e->type == QZ_INSERT)
            widenByInsert(walk, *box, e);
        else if (e->type == QZ_DIMENSION)
            widenByDimensionBlock(walk, *box, e);
        else
            widenByEntity(*box, e);
    }
}

namespace {

bool endsSection(const char* value) {
    return startsWith(value, "ENDSEC") || startsWith(value, "ENDEOF");
}

// After a failed entity reader, the reading goes on at the next group with code 0; false at end of file.
bool skipToNextEntity(FILE* stream, int16* code, char* value) {
    // Reads before it tests, so a name that is already current is left behind.
    do {
        if (QZ_DXFI_READ_GRPVAL(stream, code, value) != 0)
            return false;
    } while (*code != 0);
    return true;
}

// Notes an entity of a kind that is not read, by the name the file gives it.
void noteUnread(QZ_DATA_AREA* da, const char* name) {
    // SEQEND is what remains current after a list of vertices or attributes. It passes through the
    // dispatcher as an unknown kind but is no loss to report.
    if (!da || !name[0] || isName(name, "SEQEND"))
        return;
    QZ_DXF_REPORT* report = qz_dxf_report(da);
    for (QZ_DXF_REPORT::Kind& k : report->unread)
        if (k.name == name) {
            ++k.count;
            return;
        }
    report->unread.push_back({name, 1});
}

// Puts an entity just read into the list: paper space, numbers beyond single precision and what a full
// list cannot take are left out and noted, a layer that the LAYER table lacks is made. False when the
// entity was freed.
bool admit(QZ_DATA_AREA* da, LL_LIST_HDR* list, QZ_ENTITY* entity, int16 type) {
    // Tested first, so an entity of paper space counts there alone, whatever its numbers hold.
    if (entity->space == 1) {
        if (da)
            ++qz_dxf_report(da)->paper_space;
        QZ_PURGE_ENTITY(entity);
        return false;
    }
    // The program keeps coordinates in single precision: a number beyond it would become infinite and
    // take the whole drawing's box with it.
    // What the entity draws is checked as well as what it holds: an arc can reach beyond single precision
    // from a centre and radius within it.
    RangeFault fault = notNumbers > 0 ? kNotANumber : entityFault(entity);
    if (fault == kInRange) {
        // A box of its own, so that nothing reaches the drawing box before the entity is accepted.
        // An insert leaves it empty here and is tested in widenByInserts, when its block is known.
        QZ_RECT_3D own = kEmptyBox;
        widenByEntity(own, entity);
        fault = boxFault(own);
    }
    if (fault != kInRange) {
        noteOutOfRange(da, entity, fault);
        QZ_PURGE_ENTITY(entity);
        return false;
    }
    // Noted after the range check: an entity left out has already been reported once and should
    // not add its chords or lost vertices.
    if (da && chordedBulges > 0)
        qz_dxf_report(da)->tilted_chords += chordedBulges;
    if (da && type == QZ_POLYLINE && droppedVertices > 0)
        qz_dxf_report(da)->cut.push_back({entity->handle ? entity->handle : "",
                                          entity->layer ? entity->layer : "", keptVertices + droppedVertices,
                                          keptVertices});
    if (da && droppedAttribs > 0)
        qz_dxf_report(da)->list_full += droppedAttribs;
    // From here on the list owns the entity. If it cannot take it, or could not be made, the
    // entity is freed and counted, and the caller must not use it again.
    if (!list || !LL_ADD_LIST_ITEM(list, LL_TAIL, entity, type)) {
        if (da)
            ++qz_dxf_report(da)->list_full;
        QZ_PURGE_ENTITY(entity);
        return false;
    }
    // Done last, so that an entity left out does not bring its layer into being.
    qz_dxf_declare_layer(da, entity->layer);
    return true;
}

} // namespace

int16 QZ_DXFI_READ_ENTITIES_SECTION(FILE* stream, QZ_DATA_AREA* da) {
    if (!da || !da->scrn_glb)
        return 0;
    QZ_RECT_3D& box = da->scrn_glb->dwg_box;
    // Emptied before anything can fail, so an unreadable file leaves no box of an earlier drawing.
    box = kEmptyBox;
    // Tested before the other searches, which read text groups and would find nothing usable in a
    // binary file.
    if (qz_dxf_binary(stream)) {
        qz_dxf_report(da)->binary = 1;
        QZ_DISPLAY_MSG("BINARY", 0, "qz_dxfi_read_entities_section");
        return 0;
    }
    da->code_page = qz_dxf_code_page(stream);
    if (QZ_DXFI_FIND_ENTITY_SECTION(stream, 0) != 0) {
        qz_dxf_report(da)->no_entities = 1;
        QZ_DISPLAY_MSG("NOENTITIES", 0, "qz_dxfi_read_entities_section");
        return 0;
    }
    int16 code = 0;
    char value[QZ_DXF_VALUE_SIZE];
    char name[QZ_DXF_VALUE_SIZE];
    if (QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0)
        return 0;
    for (;;) {
        if (code == 0 && endsSection(value))
            break;
        // The name is kept aside, because reading the entity replaces value with the name of the
        // next one, and noteUnread needs the old one.
        std::strcpy(name, value);
        QZ_ENTITY* entity = QZ_CREATE_ENTITY();
        int16 type = QZ_DXFI_GETNXT_ENTITY(stream, entity, &code, value);
        if (type > 0) {
            // An entity left out leaves the box as it was.
            if (admit(da, da->entity_list, entity, type))
                widenByEntity(box, entity);
            continue;
        }
        QZ_PURGE_ENTITY(entity);
        if (type == 0) {
            noteUnread(da, name);
            continue;
        }
        QZ_DISPLAY_MSG("UNKENTITY", 0, "qz_dxfi_read_entities_section");
        // A reader that failed in the middle leaves a code other than 0, and the reading resumes
        // at the next name. At the end of the file there is nothing to resume.
        if (std::feof(stream) || (code != 0 && !skipToNextEntity(stream, &code, value)))
            break;
        // Without an entity the reader returns before it reads, so the same name is still current.
        // Unless it is passed over here, the loop would meet it forever.
        if (!entity && !skipToNextEntity(stream, &code, value))
            break;
    }
    widenByInserts(da);
    return 0;
}

namespace {

// Reads one definition whose BLOCK group is current. 0 when it was appended and ended by ENDBLK, 2 when
// appended and ended by ENDSEC or ENDEOF, 1 when it was dropped. With a data area, what its entities
// leave out is noted there and their layers are made as for the ENTITIES section.
int16 getBlock(FILE* stream, LL_LIST_HDR* blocks, QZ_DATA_AREA* da = nullptr) {
    QZ_BLOCK_ENT* block = QZ_CREATE_BLOCK_ENT();
    int16 code = 0;
    char value[QZ_DXF_VALUE_SIZE];
    char name[QZ_DXF_VALUE_SIZE];
    if (!block || QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0) {
        QZ_PURGE_BLOCK(block);
        return 1;
    }
    for (;;) {
        // A group with code 0 ends the block or begins an entity; the others belong to the block's
        // own header.
        if (code == 0) {
            bool endsec = endsSection(value);
            if (endsec || startsWith(value, "ENDBLK")) {
                if (!LL_ADD_LIST_ITEM(blocks, LL_TAIL, block, QZ_DT_BLOCK))
                    QZ_PURGE_BLOCK(block);
                return endsec ? 2 : 0;
            }
            std::strcpy(name, value);
            QZ_ENTITY* entity = QZ_CREATE_ENTITY();
            int16 type = QZ_DXFI_GETNXT_ENTITY(stream, entity, &code, value);
            if (type > 0) {
                // Made at the first entity read, so a block without entities keeps none, and
                // firstBlockNamed then passes it over.
                if (!block->entities)
                    block->entities = LL_CREATE_LIST();
                admit(da, block->entities, entity, type);
                continue;
            }
            QZ_PURGE_ENTITY(entity);
            if (type == 0) {
                noteUnread(da, name);
                continue;
            }
            // A failed entity drops the whole definition, unlike in the ENTITIES section: an
            // incomplete block would be drawn wrongly at each of its inserts.
            QZ_PURGE_BLOCK(block);
            return 1;
        }
        if (value[0]) {
            switch (code) {
            case 1:
                qz_replace_text(&block->xref_path, value);
                break;
            case 2:
                qz_replace_text(&block->name, value);
                break;
            case 3:
                qz_replace_text(&block->name2, value);
                break;
            case 8:
                qz_replace_text(&block->layer, value);
                break;
            case 10:
                // A malformed number gives NaN here and no report of its own. It shows when the
                // block is inserted: widenByInsert finds the base not finite, and the insert is
                // left out.
                block->base.x = qz_dxf_real(value);
                break;
            case 20:
                block->base.y = qz_dxf_real(value);
                break;
            case 30:
                block->base.z = qz_dxf_real(value);
                break;
            case 70: // a value that is not a number keeps the flags
                qz_dxf_int_value(value, &block->flags);
                break;
            default:
                break;
            }
        }
        if (QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0) {
            QZ_PURGE_BLOCK(block);
            return 1;
        }
    }
}

} // namespace

int16 QZ_DXFI_GET_BLOCK(FILE* stream, LL_LIST_HDR* blocks) {
    if (!stream || !blocks)
        return 1;
    // Both ways for a definition to end, by ENDBLK or with the section, count as success;
    // loadAllBlocks alone needs to tell them apart.
    return getBlock(stream, blocks) == 1 ? 1 : 0;
}

int16 QZ_DXFI_FIND_BLOCK_INDEX(FILE* stream, const char* name) {
    if (!stream || !name)
        return 0;
    int16 code = 0;
    char value[QZ_DXF_VALUE_SIZE];
    int16 count = 0;
    const size_t n = std::strlen(name);
    while (QZ_DXFI_READ_GRPVAL(stream, &code, value) == 0) {
        if (code == 0 && startsWith(value, "ENDSEC"))
            return 0;
        if (code != 0 || !isName(value, "BLOCK"))
            continue;
        // Counts from 1, since 0 means not found. The stream must already stand in the BLOCKS
        // section, because the first ENDSEC ends the search.
        ++count;
        for (;;) {
            if (QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0)
                return 0;
            if (startsWith(value, "ENDBLK"))
                break;
            if (code == 2 && std::strncmp(value, name, n) == 0)
                return count;
        }
    }
    return 0;
}

namespace {

// Every definition from where the stream stands up to ENDSEC; 0 when at least one was read, else 1.
int16 loadAllBlocks(FILE* stream, LL_LIST_HDR* blocks, QZ_DATA_AREA* da) {
    int16 code = 0;
    char value[QZ_DXF_VALUE_SIZE];
    int16 count = 0;
    for (;;) {
        // A file that ends before ENDSEC gives 1, but the definitions read until then stay in the
        // list.
        if (QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0)
            return 1;
        if (code == 0 && isName(value, "BLOCK")) {
            // Counted before it is read, so a definition that is dropped counts too.
            ++count;
            // A definition closed by ENDSEC ends the section as well.
            if (getBlock(stream, blocks, da) == 2)
                return 0;
            continue;
        }
        if (code == 0 && startsWith(value, "ENDSEC"))
            return count > 0 ? 0 : 1;
    }
}

} // namespace

int16 QZ_DXFI_LOAD_BLOCKS(FILE* stream, LL_LIST_HDR* blocks, const char* name) {
    if (!stream || !blocks)
        return 1;
    if (!name)
        return loadAllBlocks(stream, blocks, nullptr);
    int16 code = 0;
    char value[QZ_DXF_VALUE_SIZE];
    int16 index = QZ_DXFI_FIND_BLOCK_INDEX(stream, name);
    // The search for the name has read past the definition, so the section is sought anew and its
    // BLOCK groups are counted up to the one found.
    if (index == 0 || QZ_DXFI_FIND_BLOCKS_SECTION(stream, 0) != 0)
        return 1;
    int16 passed = 0;
    while (passed < index) {
        if (QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0)
            return 1;
        if (code == 0 && isName(value, "BLOCK"))
            ++passed;
    }
    QZ_DXFI_GET_BLOCK(stream, blocks);
    return 0;
}

int16 QZ_DXFI_READ_BLOCKS_SECTION(FILE* stream, QZ_DATA_AREA* da) {
    if (!da)
        return 1;
    int16 found = QZ_DXFI_FIND_BLOCKS_SECTION(stream, 0);
    if (found != 0)
        return found;
    int16 result = loadAllBlocks(stream, da->block_list, da);
    std::vector<std::string> loops = qz_self_inserting_blocks(da->block_list);
    // The report is made at its first use, so it is not asked for when there is nothing to note.
    if (!loops.empty())
        qz_dxf_report(da)->self_inserts = loops;
    if (da->scrn_glb)
        widenByInserts(da);
    return result;
}

std::vector<std::string> qz_self_inserting_blocks(LL_LIST_HDR* blocks) {
    // Which blocks each block inserts, by the first definition of each name (the one that is drawn).
    std::map<std::string, std::set<std::string>> inserts;
    for (LL_LIST_ITEM* it = blocks ? blocks->first : nullptr; it; it = it->next) {
        auto* b = static_cast<QZ_BLOCK_ENT*>(it->data);
        // A later definition of a known name is skipped here just as firstBlockNamed skips it, so
        // the loops found are those the drawing would run into.
        if (!b || !b->name || !b->entities || inserts.count(b->name))
            continue;
        std::set<std::string>& named = inserts[b->name];
        for (LL_LIST_ITEM* e = b->entities->first; e; e = e->next) {
            auto* entity = static_cast<QZ_ENTITY*>(e->data);
            auto* ins =
                entity && entity->type == QZ_INSERT ? static_cast<QZ_INSERT_ENT*>(entity->data) : nullptr;
            if (ins && ins->block)
                named.insert(ins->block);
        }
    }
    std::vector<std::string> loops;
    // Walks the names reachable from each block, with a stack instead of recursion, and looks for
    // the way back to the start. The map is sorted, so the names come out in alphabetical order.
    for (const auto& [name, children] : inserts) {
        std::set<std::string> seen;
        std::vector<std::string> stack(children.begin(), children.end());
        bool loop = false;
        while (!stack.empty() && !loop) {
            std::string next = std::move(stack.back());
            stack.pop_back();
            if (next == name) {
                loop = true;
                break;
            }
            // Needed for loops that do not contain the start. If A inserts B, and B and C insert
            // each other, the walk from A meets B twice and must stop there: B and C are named, A
            // is not.
            if (!seen.insert(next).second)
                continue;
            // A name without a definition leads nowhere and is left aside.
            auto found = inserts.find(next);
            if (found != inserts.end())
                stack.insert(stack.end(), found->second.begin(), found->second.end());
        }
        if (loop)
            loops.push_back(name);
    }
    return loops;
}
