/*
 * Reads DXF text as pairs of lines, a group code and its value, and turns the values into numbers
 * so that an unreadable one can be told from a real one. The functions share one file position:
 * finding a section moves it just past the section's name, and the header reader goes on from
 * there, handing the code it has read ahead from one call to the next. Header values reach their
 * fields through a table of names, kinds and offsets. The rest keeps the report of a reading,
 * which the data area owns, and adds layers that are asked for but not yet listed.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "cadkit/qz_dxf.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"

namespace {

// Reads one line and keeps its first 255 characters; the line ends are not part of it. The rest of a
// longer line is read over, so that the groups after it stay in step. False at end of file.
bool readLine(FILE* stream, char* buf) {
    // fgets stores one character less than the size it is given and then a closing zero, so buf
    // must have room for QZ_DXF_VALUE_SIZE characters.
    if (!std::fgets(buf, QZ_DXF_VALUE_SIZE, stream))
        return false;
    size_t n = std::strlen(buf);
    // A full buffer without a line feed means that the line goes on. A line of exactly 255
    // characters comes here too: its line feed is still in the stream and would otherwise be read
    // as an empty line, which would put codes and values out of step.
    if (n + 1 == size_t(QZ_DXF_VALUE_SIZE) && buf[n - 1] != '\n') {
        int c;
        while ((c = std::getc(stream)) != EOF && c != '\n')
            ;
    }
    // Taking off both characters makes a file with CR LF line ends give the same text as one with
    // LF, which the whole-name comparisons need.
    while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n'))
        buf[--n] = 0;
    return true;
}

// A section begins where a group 0 SECTION is followed by a group 2 whose whole value is its name: a
// layer, block or table named BLOCKS or ENTITIES_OLD elsewhere in the file starts nothing.
int16 findSection(FILE* stream, int16 go_on, const char* name) {
    if (!stream)
        return 1;
    // With go_on 0 the search starts at the top of the file, otherwise at the present position, so
    // a section already passed is not found. The result is 0 when found, 1 for no stream or a
    // failed seek, and 2 at the end of the file.
    if (go_on == 0 && QZ_DXF_BOF(stream) != 0)
        return 1;
    int16 code = 0;
    char value[QZ_DXF_VALUE_SIZE];
    bool afterSection = false;
    while (QZ_DXFI_READ_GRPVAL(stream, &code, value) == 0) {
        if (afterSection && code == 2 && std::strcmp(value, name) == 0)
            return 0;
        // Set anew by each group, so that it holds for just the one group that follows SECTION.
        afterSection = code == 0 && std::strcmp(value, "SECTION") == 0;
    }
    return 2;
}

// Asking for QZ_HV_REAL finds points as well, because a caller with an array of doubles need not
// know which of the three kinds a name has. It must look at the kind of the result before it
// writes.
const QZ_HEADER_VAR* findVar(const char* name, QZ_HEADER_KIND kind) {
    for (int i = 0; i < qz_header_var_count; ++i) {
        const QZ_HEADER_VAR& v = qz_header_vars[i];
        bool kindMatches = kind == QZ_HV_REAL
                               ? (v.kind == QZ_HV_REAL || v.kind == QZ_HV_PNT2 || v.kind == QZ_HV_PNT3)
                               : v.kind == kind;
        if (kindMatches && std::strcmp(v.name, name) == 0)
            return &v;
    }
    return nullptr;
}

// T must be the type that v->kind stands for, since nothing here checks it: char* for a string,
// int16 for an integer, double or a point type for the rest. A wider type would write over the
// neighbouring fields.
template <typename T> T* field(QZ_HEADER* header, const QZ_HEADER_VAR* v) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(header) + v->offset);
}

// Value kinds of the header's value groups.
constexpr int16 kString = 0, kReal = 1, kInt = 2;

// Goes by the group code alone: 70 gives kInt, 40 gives kReal, and 290 gives -1, for which the
// header reader reads the value over but still counts it.
int16 groupKind(int16 code) {
    if (code < 10 || code == 999)
        return kString;
    if ((code >= 10 && code <= 59) || (code >= 210 && code <= 239))
        return kReal;
    if (code >= 60 && code <= 79)
        return kInt;
    return -1;
}

} // namespace

// Stops at the first character that is not a digit, so "12abc" gives 12 and a text without digits
// gives 0. Group codes are read with it; values that must be told from garbage go through
// qz_dxf_int_value.
int16 qz_dxf_int(const char* text) {
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Capping at each step keeps the product within long however many digits follow, while
        // 100000 is still beyond int16, so the limits below catch it: "40000" gives 32767 and
        // "-40000" gives -32768.
        value = value * 10 + (*p - '0');
        if (value > 100000)
            value = 100000; // saturates below
    }
    if (negative)
        value = -value;
    if (value > INT16_MAX)
        return INT16_MAX;
    if (value < INT16_MIN)
        return INT16_MIN;
    return static_cast<int16>(value);
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The number a value text holds, read wider than double so that a number beyond double's range is told
// from one that underflows; false when the text, blanks aside, is not one number.
bool readNumber(const char* text, long double& value) {
    const char* p = text;
    while (isBlank(*p))
        ++p;
    const char* last = p + std::strlen(p);
    while (last > p && isBlank(last[-1]))
        --last;
    // from_chars takes no leading plus, so the sign is read here and applied at the end. A second
    // sign is refused because from_chars accepts a minus of its own, and "--5" would pass for a
    // number.
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (p == last || *p == '+' || *p == '-')
        return false;
    value = 0;
    // from_chars ignores the locale, so "2,5" stops at the comma and is refused whatever the
    // program has set. It also accepts "inf" and "nan", so a true result does not promise a finite
    // value.
    auto [end, ec] = std::from_chars(p, last, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Beyond long double too: the exponent's sign tells overflow from underflow.
        const char* e = std::find_if(p, end, [](char c) { return c == 'e' || c == 'E'; });
        // from_chars leaves value untouched when the number is out of range, so it is set here:
        // "1e99999" gives infinity and "1e-99999" gives 0.
        value = e != end && e[1] == '-' ? 0.0L : std::numeric_limits<long double>::infinity();
    } else if (end != last) {
        // The "1.#INF" and "-1.#IND" that some writers give for numbers that are not finite.
        if (*end != '#' || !std::all_of(end + 1, last, [](char c) { return std::isalpha((unsigned char)c); }))
            return false;
        value = std::numeric_limits<long double>::quiet_NaN();
    }
    if (negative)
        value = -value;
    return true;
}

} // namespace

int16 qz_dxf_empty_value(const char* text) {
    if (!text)
        return 1;
    while (isBlank(*text))
        ++text;
    return *text ? 0 : 1;
}

// Tells whether the text has the form of a number, not whether it can be stored: "nan" and "1e999"
// give 1, though qz_dxf_real gives NaN for both.
int16 qz_dxf_is_number(const char* text) {
    long double value;
    return text && readNumber(text, value) ? 1 : 0;
}

// NaN is the mark of a value that cannot be used, so callers must test for it before they store
// the result. A null or blank text is not such a case and gives 0.
double qz_dxf_real(const char* text) {
    if (qz_dxf_empty_value(text))
        return 0;
    long double value = 0;
    // A value that is not a number ("2,5", "0x1p3") is no more readable than "nan".
    if (!readNumber(text, value) || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<double>::max())
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value);
}

// On 0, *out is left alone, so a default put there beforehand survives; an empty text counts as no
// number here. "-1.9" gives -1 and "70000" gives 32767. The limits are applied before the cast,
// since converting a floating value that does not fit is undefined.
int16 qz_dxf_int_value(const char* text, int16* out) {
    long double value = 0;
    if (!text || !out || !readNumber(text, value) || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<double>::max())
        return 0;
    // Some writers give integers with a fraction ("1.0"): they are cut to their whole part.
    value = std::trunc(value);
    *out = value > INT16_MAX ? INT16_MAX : value < INT16_MIN ? INT16_MIN : static_cast<int16>(value);
    return 1;
}

int32 QZ_DXF_REPORT::UnreadCount() const {
    int32 n = 0;
    for (const Kind& k : unread)
        n += k.count;
    return n;
}

// A new kind of finding must be added to this test too, or a report that holds nothing else would
// pass for empty.
bool QZ_DXF_REPORT::Empty() const {
    return !binary && !no_entities && unread.empty() && !paper_space && !list_full && cut.empty() &&
           layers_made.empty() && self_inserts.empty() && !out_of_range && !tilted_chords;
}

// The report is made on the first call and belongs to the data area. Callers must not delete it or
// keep the pointer past qz_free_dxf_report.
QZ_DXF_REPORT* qz_dxf_report(QZ_DATA_AREA* da) {
    if (!da)
        return nullptr;
    if (!da->dxf_report)
        da->dxf_report = new QZ_DXF_REPORT();
    return da->dxf_report;
}

void qz_free_dxf_report(QZ_DATA_AREA* da) {
    if (!da)
        return;
    delete da->dxf_report;
    // With the pointer cleared, a second call deletes null, which does nothing, and the next
    // qz_dxf_report starts a new report.
    da->dxf_report = nullptr;
}

int16 qz_dxf_binary(FILE* stream) {
    if (!stream || QZ_DXF_BOF(stream) != 0)
        return 0;
    // The sentinel: a program's name, a blank, "Binary DXF", CR, LF, SUB and NUL, 22 bytes in all.
    char head[22] = {};
    size_t n = std::fread(head, 1, sizeof head, stream);
    // Goes back to the start, so that whoever reads next does not begin after the bytes tested
    // here.
    QZ_DXF_BOF(stream);
    static const char tail[] = "Binary DXF\r\n\x1a";
    // The first 8 bytes are not compared. The other 14 are the 13 characters written in tail and
    // the closing zero that sizeof counts, which stands for the sentinel's NUL.
    return n == sizeof head && std::memcmp(head + 8, tail, sizeof tail) == 0 ? 1 : 0;
}

// Finds the layer or makes it, so asking twice for a name gives the same record. Names are
// compared under da->code_page, which must be set before the first call.
QZ_LAYER_TBL* qz_dxf_declare_layer(QZ_DATA_AREA* da, const char* name) {
    // The kit keeps no empty names: an entity without a layer name names no layer.
    if (!da || !da->layer_list || !name || !name[0])
        return nullptr;
    const char* wanted = name;
    for (LL_LIST_ITEM* it = da->layer_list->first; it; it = it->next) {
        auto* layer = static_cast<QZ_LAYER_TBL*>(it->data);
        if (layer && qz_same_layer_name(layer->name, wanted, da->code_page))
            return layer;
    }
    QZ_LAYER_TBL* layer = QZ_CREATE_LAYER_TBL();
    if (!layer)
        return nullptr;
    qz_replace_text(&layer->name, wanted);
    // Once added, the layer belongs to the list; after a failed add it is still ours to free. The
    // report is written last, so it names just those layers that did get into the list.
    if (!LL_ADD_LIST_ITEM(da->layer_list, LL_TAIL, layer, QZ_LAYER_TABLE)) {
        qz_free_table_record(QZ_LAYER_TABLE, layer);
        return nullptr;
    }
    qz_dxf_report(da)->layers_made.push_back(wanted);
    return layer;
}

FILE* QZ_DXF_OPEN(const char* path, int16 open_type) {
    static const char* const modes[] = {"rt", "wt", "at", "r+t", "w+t", "a+t"};
    const char* mode = open_type >= 0 && open_type <= 5 ? modes[open_type] : "";
    FILE* f = QZ_OPEN_FILE(path, mode);
    if (!f)
        QZ_DISPLAY_MSG("NOFILE", 1, "qz_dxf_open");
    return f;
}

int16 QZ_DXF_BOF(FILE* stream) {
    return static_cast<int16>(QZ_SEEK_FILE(stream, 0, 0));
}

// The value buffer serves for both lines: the code is converted before the value overwrites it. It
// must therefore hold QZ_DXF_VALUE_SIZE characters. A code with no value line after it gives 1 and
// an empty value.
int16 QZ_DXFI_READ_GRPVAL(FILE* stream, int16* code, char* value) {
    if (!stream || !code || !value)
        return 1;
    if (!readLine(stream, value))
        return 1;
    *code = qz_dxf_int(value);
    if (!readLine(stream, value)) {
        value[0] = 0;
        return 1;
    }
    return 0;
}

int16 QZ_DXFI_FIND_HEADER_SECTION(FILE* stream, int16 go_on) {
    return findSection(stream, go_on, "HEADER");
}
int16 QZ_DXFI_FIND_TABLE_SECTION(FILE* stream, int16 go_on) {
    return findSection(stream, go_on, "TABLES");
}
int16 QZ_DXFI_FIND_BLOCKS_SECTION(FILE* stream, int16 go_on) {
    return findSection(stream, go_on, "BLOCKS");
}
int16 QZ_DXFI_FIND_ENTITY_SECTION(FILE* stream, int16 go_on) {
    return findSection(stream, go_on, "ENTITIES");
}

void QZ_DXFI_SET_HEADER_STRING(const char* name, const char* value, QZ_HEADER* header) {
    // An empty value leaves the present text in place, and a name that is unknown or of another
    // kind is passed over without notice.
    if (!name || !header || !value || !value[0])
        return;
    if (const QZ_HEADER_VAR* v = findVar(name, QZ_HV_STRING))
        qz_replace_text(field<char*>(header, v), value);
}

void QZ_DXFI_SET_HEADER_INT(const char* name, int16 value, QZ_HEADER* header) {
    if (!name || !header)
        return;
    if (const QZ_HEADER_VAR* v = findVar(name, QZ_HV_INT))
        *field<int16>(header, v) = value;
}

void QZ_DXFI_SET_HEADER_REAL(const char* name, const double* values, QZ_HEADER* header) {
    if (!name || !header || !values)
        return;
    const QZ_HEADER_VAR* v = findVar(name, QZ_HV_REAL);
    if (!v)
        return;
    // The kind found by name decides how many entries are read, so values must hold three unless
    // the caller knows the variable is smaller.
    if (v->kind == QZ_HV_REAL)
        *field<double>(header, v) = values[0];
    else if (v->kind == QZ_HV_PNT2)
        *field<QZ_PNT_2D>(header, v) = {values[0], values[1]};
    else
        *field<QZ_PNT_3D>(header, v) = {values[0], values[1], values[2]};
}

// A variable ends where the next code 9 or 0 begins, so that code is already read on return and
// stays in *code. Start with *code negative and pass it back unchanged, or code and name lines get
// mixed up. The result is the number of value groups, and 0 ends the caller's loop. name and
// string_value must each hold QZ_DXF_VALUE_SIZE characters.
int16 QZ_DXFI_GETNXT_HEADER_VAR(FILE* stream, char* name, char* string_value, int16* int_value, double* reals,
                                int16* kind, int16* code) {
    if (!stream || !name || !string_value || !int_value || !reals || !kind || !code)
        return 0;
    char line[QZ_DXF_VALUE_SIZE];
    if (*code < 0) {
        if (!readLine(stream, line))
            return 0;
        *code = qz_dxf_int(line);
    }
    if (!readLine(stream, line))
        return 0;
    std::strcpy(name, line);
    if (*code != 9)
        return 0;
    *kind = -1;
    int16 count = 0;
    for (;;) {
        if (!readLine(stream, line))
            return count;
        int16 c = qz_dxf_int(line);
        *code = c;
        if (c == 9 || c == 0)
            return count;
        if (!readLine(stream, line))
            return 0;
        int16 k = groupKind(c);
        if (k == kString) {
            std::strcpy(string_value, line);
            *kind = k;
        } else if (k == kInt) {
            // A value that is not a number leaves the variable as it is.
            const bool empty = qz_dxf_empty_value(line);
            if (empty || qz_dxf_int_value(line, int_value)) {
                if (empty)
                    *int_value = 0;
                *kind = k;
            }
        } else if (k == kReal) {
            // count runs over the variable's value groups, so codes 10, 20 and 30 land in reals[0]
            // to reals[2]. The test keeps further values out of an array of three.
            if (count < 3)
                reals[count] = qz_dxf_real(line);
            *kind = k;
        }
        if (count < INT16_MAX)
            ++count;
    }
}

namespace {

// A point variable given with fewer values than it has keeps its other coordinates.
void fillMissingCoordinates(const char* name, double* reals, QZ_HEADER* header) {
    const QZ_HEADER_VAR* v = findVar(name, QZ_HV_REAL);
    if (!v)
        return;
    // Given 1 and 2 for a point whose stored z is 5, reals comes in as 1, 2, NaN and leaves as 1,
    // 2, 5.
    double current[3] = {0, 0, 0};
    if (v->kind == QZ_HV_REAL) {
        current[0] = *field<double>(header, v);
    } else if (v->kind == QZ_HV_PNT2) {
        current[0] = field<QZ_PNT_2D>(header, v)->x;
        current[1] = field<QZ_PNT_2D>(header, v)->y;
    } else {
        current[0] = field<QZ_PNT_3D>(header, v)->x;
        current[1] = field<QZ_PNT_3D>(header, v)->y;
        current[2] = field<QZ_PNT_3D>(header, v)->z;
    }
    for (int i = 0; i < 3; ++i)
        if (std::isnan(reals[i]))
            reals[i] = current[i];
}

} // namespace

int16 QZ_DXFI_GET_HEADER(FILE* stream, QZ_HEADER* header) {
    if (!stream || !header)
        return 0;
    char name[QZ_DXF_VALUE_SIZE] = "";
    char text[QZ_DXF_VALUE_SIZE] = "";
    int16 code = -1;
    if (QZ_DXFI_FIND_HEADER_SECTION(stream, 0) != 0)
        return 0;
    int16 variables = 0;
    for (;;) {
        int16 ivalue = 0;
        int16 kind = -1;
        // NaN stands for a coordinate that was not given. qz_dxf_real gives the same for an
        // unreadable one, so both keep what the header holds.
        double reals[3] = {NAN, NAN, NAN};
        text[0] = 0;
        int16 n = QZ_DXFI_GETNXT_HEADER_VAR(stream, name, text, &ivalue, reals, &kind, &code);
        if (n == 0)
            break;
        if (n == 1) {
            if (kind == kString)
                QZ_DXFI_SET_HEADER_STRING(name, text, header);
            else if (kind == kReal) {
                fillMissingCoordinates(name, reals, header);
                QZ_DXFI_SET_HEADER_REAL(name, reals, header);
            } else if (kind == kInt)
                QZ_DXFI_SET_HEADER_INT(name, ivalue, header);
            ++variables;
        } else if (n == 2 || n == 3) {
            // Several groups are taken as the coordinates of a point, so those of another kind are
            // neither stored nor counted.
            if (kind == kReal) {
                fillMissingCoordinates(name, reals, header);
                QZ_DXFI_SET_HEADER_REAL(name, reals, header);
                ++variables;
            }
        }
    }
    return variables;
}

int16 QZ_DXFI_READ_HEADER_SECTION(FILE* stream, QZ_HEADER* header) {
    // A header section without variables gives 1, just as a missing one does.
    return QZ_DXFI_GET_HEADER(stream, header) > 0 ? 0 : 1;
}

// Goes through the header on its own from the start of the file, so it can run before the header
// is loaded. It leaves the stream inside the header, and callers must seek again. "ANSI_1251"
// gives 1251, read from behind the five characters of the prefix; 0 means that no such code page
// is given.
int16 qz_dxf_code_page(FILE* stream) {
    if (QZ_DXFI_FIND_HEADER_SECTION(stream, 0) != 0)
        return 0;
    char name[QZ_DXF_VALUE_SIZE] = "";
    char text[QZ_DXF_VALUE_SIZE] = "";
    int16 code = -1;
    for (;;) {
        int16 integer = 0, kind = -1;
        double reals[3] = {0, 0, 0};
        text[0] = 0;
        if (QZ_DXFI_GETNXT_HEADER_VAR(stream, name, text, &integer, reals, &kind, &code) == 0)
            return 0;
        if (std::strcmp(name, "$DWGCODEPAGE") != 0 || kind != kString)
            continue;
        // "ANSI_1251", in any case.
        if (std::strlen(text) > 5 && qz_same_layer_name(std::string(text, 5).c_str(), "ANSI_"))
            return qz_dxf_int(text + 5);
        return 0;
    }
}
