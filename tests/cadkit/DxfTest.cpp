/*
 * Checks the DXF reader from single groups up to whole drawings: group reading, number conversion,
 * section search, header, tables, entities, blocks, the drawing box and the report of what was
 * left out. A text comes from a fixture or is put together from pairs of code and value, written
 * to the kit folder and read by Drawing, whose constructor runs the section readers in a fixed
 * order. The results are then looked up in the lists of the data area, in its dxf_report and in
 * the messages collected by the kit folder. Later sections of a text build on earlier ones: layers
 * come from the tables, and blocks add to the box of the inserts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KitTestUtil.h"
#include "cadkit/qz_dxf.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"

namespace {

using Groups = std::vector<std::pair<int, std::string>>;

// Writes two lines for a group, so {0, "LINE"} becomes "0" and "LINE". A line break inside a value
// would shift the pairs after it.
std::string dxf(const Groups& groups) {
    std::string out;
    for (const auto& [code, value] : groups)
        out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// Adds the opening and closing groups but no EOF group, so the readers have to cope with a file
// that simply stops after ENDSEC.
Groups section(const char* name, const Groups& body) {
    Groups g = {{0, "SECTION"}, {2, name}};
    g.insert(g.end(), body.begin(), body.end());
    g.push_back({0, "ENDSEC"});
    return g;
}

// The left side is taken by value and extended, so shared pieces such as a common extrusion can be
// reused in several sums. Groups is a standard type, so the operator is found by ordinary name
// lookup and has to be declared before its users.
Groups operator+(Groups a, const Groups& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string fixture(const char* name) {
    return std::string(QAR_TEST_DATA_DIR) + "/cadkit/" + name;
}

// Binary mode keeps carriage returns and byte positions as they are in the file, which the tests
// that cut the text rely on. A missing file gives an empty string, so a wrong fixture name shows
// up as failed expectations.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A DXF text in a file of the kit folder, read into a fresh data area by the import's sequence.
struct Drawing {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    // The value -1 means that the reader did not run; the readers tested here answer 0, 1 or 2.
    int16 header = -1, tables = -1, entities = -1, blocks = -1;
    Drawing(const ScopedKitDir& kit, const std::string& text, bool all = true) {
        kit.write("in.dxf", text);
        // If the file cannot be opened, the results stay at -1 and the data area keeps its
        // built-in records.
        FILE* f = QZ_DXF_OPEN((kit.path() + "/in.dxf").c_str(), 0);
        if (!f)
            return;
        if (all) {
            header = QZ_DXFI_READ_HEADER_SECTION(f, da->header);
            tables = QZ_DXFI_READ_TABLES_SECTION(f, da);
        }
        // Entities are read before blocks, so an insert's block is still unknown at this moment,
        // and its share of the box can come only once the blocks are loaded. With all set to
        // false, inserts therefore add no block contents.
        entities = QZ_DXFI_READ_ENTITIES_SECTION(f, da);
        // The search for a section starts again from the beginning of the file, so BLOCKS may
        // stand before ENTITIES in the text although it is read after it.
        if (all)
            blocks = QZ_DXFI_READ_BLOCKS_SECTION(f, da);
        QZ_CLOSE_FILE(f);
    }
    // The purge takes the records along, so pointers got from entity() or item() end with the
    // Drawing. A copy of a Drawing would purge the same data area twice; keep it in one place or
    // pass it by reference.
    ~Drawing() { QZ_PURGE_DATA_AREA(da); }
    // Gives null for an index past the end. Callers compare types() with ASSERT first, so that a
    // missing entity stops the test instead of being dereferenced.
    QZ_ENTITY* entity(int i) const {
        LL_LIST_ITEM* it = da->entity_list->first;
        while (it && i-- > 0)
            it = it->next;
        return it ? static_cast<QZ_ENTITY*>(it->data) : nullptr;
    }
    // Takes the kinds from the list items, not from the entities, so it also checks what the
    // reader stored when appending.
    std::vector<int> types() const {
        std::vector<int> t;
        for (LL_LIST_ITEM* it = da->entity_list->first; it; it = it->next)
            t.push_back(it->data_type);
        return t;
    }
};

// Returns null for a missing list or an index past its end. T is not checked against the item's
// data_type: the caller has to name the right record, which for entity lists is QZ_ENTITY and not
// the geometry inside it.
template <typename T> T* item(LL_LIST_HDR* list, int i) {
    LL_LIST_ITEM* it = list ? list->first : nullptr;
    while (it && i-- > 0)
        it = it->next;
    return it ? static_cast<T*>(it->data) : nullptr;
}

// Coordinates pass through to_string and so have six decimals; values such as 0.5 survive, finer
// ones do not. The group 0 stays first, because other tests insert a group right behind it.
Groups line(double x1, double y1, double x2, double y2, const char* layer = "0") {
    return {{0, "LINE"},
            {8, layer},
            {10, std::to_string(x1)},
            {20, std::to_string(y1)},
            {30, "0"},
            {11, std::to_string(x2)},
            {21, std::to_string(y2)},
            {31, "0"}};
}

} // namespace

TEST(KitDxfGroups, GroupsAreTrimmedAndConverted) {
    ScopedKitDir kit;
    // The text holds four groups: code 8 with WALLS and a carriage return, code 0 with nothing but
    // a carriage return, the line "abc" with x, and code 5 between blanks with an empty value.
    kit.write("g.dxf", "  8\nWALLS\r\n0\n\r\nabc\nx\n  5  \n\n");
    FILE* f = QZ_DXF_OPEN((kit.path() + "/g.dxf").c_str(), 0);
    ASSERT_NE(f, nullptr);
    int16 code = -1;
    char value[QZ_DXF_VALUE_SIZE];
    EXPECT_EQ(QZ_DXFI_READ_GRPVAL(f, &code, value), 0);
    EXPECT_EQ(code, 8);
    EXPECT_STREQ(value, "WALLS");
    EXPECT_EQ(QZ_DXFI_READ_GRPVAL(f, &code, value), 0);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(value, ""); // a value of only a carriage return is empty
    EXPECT_EQ(QZ_DXFI_READ_GRPVAL(f, &code, value), 0);
    EXPECT_EQ(code, 0); // a code line that is no number
    EXPECT_STREQ(value, "x");
    EXPECT_EQ(QZ_DXFI_READ_GRPVAL(f, &code, value), 0);
    EXPECT_EQ(code, 5);
    EXPECT_STREQ(value, "");
    // The end of the file gives 1 and is not an error. After QZ_DXF_BOF the first group must come
    // again, so the rewind has to clear the end-of-file state too.
    EXPECT_EQ(QZ_DXFI_READ_GRPVAL(f, &code, value), 1);
    EXPECT_EQ(QZ_DXF_BOF(f), 0);
    EXPECT_EQ(QZ_DXFI_READ_GRPVAL(f, &code, value), 0);
    EXPECT_STREQ(value, "WALLS");
    QZ_CLOSE_FILE(f);
}

TEST(KitDxfGroups, ALongValueKeepsItsFirst255CharactersAndTheGroupsStayInStep) {
    ScopedKitDir kit(kKitMessages);
    // The part beyond 255 characters consists of digits. If the rest of a long line were left
    // unread, it would be taken for the next group code and the following pairs would be out of
    // step.
    std::string longValue(255, 'a');
    longValue += std::string(45, '7');
    // Lines of 255, 256 and 300 characters, with either line end.
    for (const std::string& value : {std::string(255, 'b'), std::string(256, 'c'), longValue})
        for (const char* end : {"\n", "\r\n"}) {
            // The group 8 with L behind the long value is the real check: it arrives whole only if
            // the reader has passed the line end, including the carriage return.
            kit.write("g.dxf", std::string("1") + end + value + end + "8" + end + "L" + end);
            FILE* f = QZ_DXF_OPEN((kit.path() + "/g.dxf").c_str(), 0);
            int16 code = 0;
            char text[QZ_DXF_VALUE_SIZE];
            EXPECT_EQ(QZ_DXFI_READ_GRPVAL(f, &code, text), 0);
            EXPECT_EQ(std::string(text), value.substr(0, 255));
            EXPECT_EQ(QZ_DXFI_READ_GRPVAL(f, &code, text), 0);
            EXPECT_EQ(code, 8);
            EXPECT_STREQ(text, "L");
            QZ_CLOSE_FILE(f);
        }
    // A long text value of a TEXT entity no longer costs the entity after it.
    std::string text =
        "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + longValue + "\n10\n3\n0\nPOINT\n10\n4\n0\nENDSEC\n";
    // The insertion point stands after the long value in the text, so x = 3 shows that the same
    // entity went on reading in step.
    Drawing d(kit, text, false);
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_TEXT, QZ_POINT}));
    EXPECT_EQ(std::strlen(static_cast<QZ_TEXT_ENT*>(d.entity(0)->data)->value), 255u);
    EXPECT_EQ(static_cast<QZ_TEXT_ENT*>(d.entity(0)->data)->insert.x, 3.0);
}

TEST(KitDxfGroups, NumberConversions) {
    // Group codes: digits up to the first other character, saturated.
    EXPECT_EQ(qz_dxf_int("  -12abc"), -12);
    EXPECT_EQ(qz_dxf_int("70000"), INT16_MAX);
    EXPECT_EQ(qz_dxf_int("-99999999999"), INT16_MIN);
    EXPECT_EQ(qz_dxf_int("x"), 0);
    // Values: a number only when the whole value, blanks aside, is one.
    const struct {
        const char* text;
        double real;
        int16 integer;
    } numbers[] = {{"+2", 2, 2},
                   {".5", 0.5, 0},
                   {" 0", 0, 0},
                   {"5.", 5, 5},
                   {"1.5E+00", 1.5, 1},
                   {"-.5", -0.5, 0},
                   {"\t7 ", 7, 7},
                   {"70000", 70000, INT16_MAX},
                   {"-1e9", -1e9, INT16_MIN},
                   {"1e308", 1e308, INT16_MAX},
                   {"1e-400", 0, 0},
                   {"-1e-6000", 0, 0}};
    // An integer value drops its fraction, so 1.5E+00 gives 1 and -.5 gives 0, and stops at the
    // 16-bit limits, so 70000 gives 32767. A number too small for a double, such as 1e-400, still
    // counts as a number and reads as 0.
    for (const auto& n : numbers) {
        EXPECT_EQ(qz_dxf_is_number(n.text), 1) << n.text;
        EXPECT_EQ(qz_dxf_real(n.text), n.real) << n.text;
        // Starts with -7 so that a conversion that reports success without writing the result is
        // noticed.
        int16 v = -7;
        EXPECT_EQ(qz_dxf_int_value(n.text, &v), 1) << n.text;
        EXPECT_EQ(v, n.integer) << n.text;
    }
    // The whole text has to be a decimal number. strtod alone would take the hexadecimal 0x1p3 as
    // 8 and stop after 1.2 in 1.2.3. A refusal gives NaN as a real, and as an integer leaves the
    // target alone, so a default held by the caller survives.
    for (const char* text :
         {"2,5", "--1", "0x1p3", "1.5e", "+-1", "abc", "1.2.3", " 1.5e2xyz", "1 2", "-", "e5"}) {
        EXPECT_EQ(qz_dxf_is_number(text), 0) << text;
        EXPECT_TRUE(std::isnan(qz_dxf_real(text))) << text;
        int16 v = -7;
        EXPECT_EQ(qz_dxf_int_value(text, &v), 0) << text;
        EXPECT_EQ(v, -7) << text;
    }
    // An empty value holds no number; it reads as 0 where a reader converts it at all.
    for (const char* empty : {"", "  \t"}) {
        EXPECT_EQ(qz_dxf_empty_value(empty), 1);
        EXPECT_EQ(qz_dxf_real(empty), 0.0);
        EXPECT_EQ(qz_dxf_is_number(empty), 0);
    }
    EXPECT_EQ(qz_dxf_empty_value(" 0"), 0);
    // A number that is not finite is a number, but never taken for 0, nor for an integer.
    for (const char* text :
         {"nan", "inf", "-infinity", " +INF", "1e309", "-1e999", "1e6000", "1.#INF", "-1.#IND", "1.#QNAN"}) {
        EXPECT_TRUE(std::isnan(qz_dxf_real(text))) << text;
        int16 v = -7;
        EXPECT_EQ(qz_dxf_int_value(text, &v), 0) << text;
        EXPECT_EQ(v, -7) << text;
    }
}

TEST(KitDxfGroups, SectionFinders) {
    ScopedKitDir kit(kKitMessages);
    // A section is named by the group 2 right after a group 0 SECTION, and by its whole value.
    kit.write("s.dxf", dxf({{2, "HEADER"},
                            {0, "SECTION"},
                            {2, "HEADERS"},
                            {0, "SECTION"},
                            {2, "BLOCKSX"},
                            {0, "SECTION"},
                            {8, "x"},
                            {2, "TABLES"},
                            {0, "SECTION"},
                            {2, "ENTITIES"}}));
    FILE* f = QZ_DXF_OPEN((kit.path() + "/s.dxf").c_str(), 0);
    ASSERT_NE(f, nullptr);
    // The finders answer 0 when the section is found, 2 when it is not and 1 without a file. With
    // 0 as second argument they start from the top of the file.
    EXPECT_EQ(QZ_DXFI_FIND_HEADER_SECTION(f, 0), 2); // HEADER outside a SECTION group, HEADERS longer
    EXPECT_EQ(QZ_DXFI_FIND_BLOCKS_SECTION(f, 0), 2); // BLOCKSX is not BLOCKS
    EXPECT_EQ(QZ_DXFI_FIND_TABLE_SECTION(f, 0), 2);  // a group between SECTION and the name
    EXPECT_EQ(QZ_DXFI_FIND_ENTITY_SECTION(f, 0), 0); // the rewind works after a miss
    // The search before has left the file behind the name ENTITIES, the last group. Going on from
    // there meets no other section of that name, so the same finder that just succeeded now
    // misses.
    EXPECT_EQ(QZ_DXFI_FIND_ENTITY_SECTION(f, 1), 2); // goes on from where it stands
    EXPECT_EQ(QZ_DXFI_FIND_HEADER_SECTION(nullptr, 0), 1);
    QZ_CLOSE_FILE(f);
}

TEST(KitDxfRealWorld, LayersNamedLikeSectionsStartNoSection) {
    ScopedKitDir kit(kKitMessages);
    Drawing d(kit, readAll(fixture("section_names.dxf")));
    // The LAYER table names BLOCKS and ENTITIES_OLD before the sections come.
    ASSERT_EQ(d.types(), (std::vector<int>{QZ_INSERT, QZ_LINE}));
    EXPECT_STREQ(d.entity(1)->layer, "ENTITIES_OLD");
    EXPECT_EQ(d.blocks, 0);
    ASSERT_EQ(LL_GET_LIST_COUNT(d.da->block_list), 1);
    EXPECT_STREQ(item<QZ_BLOCK_ENT>(d.da->block_list, 0)->name, "MARK");
    // The report is null as long as there is nothing to note, so the pointer is tested before its
    // contents.
    EXPECT_TRUE(!d.da->dxf_report || d.da->dxf_report->Empty()) << "the table's layers are known";
    // The insert's block widens the box: its line reaches (55, 55).
    EXPECT_EQ(d.da->scrn_glb->dwg_box.max.x, 55.0);
    EXPECT_EQ(d.da->scrn_glb->dwg_box.max.y, 55.0);
}

TEST(KitDxfRealWorld, ADrawingWithoutEntitiesIsNoted) {
    ScopedKitDir kit(kKitMessages);
    // The header alone is a valid section, so the note comes from the missing ENTITIES section and
    // not from an unreadable text. It goes to both places, the report for the caller and the
    // message log.
    Drawing d(kit, dxf(section("HEADER", {{9, "$ACADVER"}, {1, "AC1009"}})));
    ASSERT_NE(d.da->dxf_report, nullptr);
    EXPECT_EQ(d.da->dxf_report->no_entities, 1);
    EXPECT_FALSE(d.da->dxf_report->Empty());
    EXPECT_EQ(countOf(kit.errors(), "NOENTITIES"), 1);
    // The counter-check: one line is enough for no note.
    Drawing some(kit, dxf(section("ENTITIES", line(0, 0, 1, 1))));
    EXPECT_TRUE(!some.da->dxf_report || some.da->dxf_report->no_entities == 0);
}

TEST(KitDxfRealWorld, TheBoxTakesTheArcsOfBulgedSegments) {
    ScopedKitDir kit(kKitMessages);
    Drawing d(kit, readAll(fixture("bulges.dxf")), false);
    const QZ_RECT_3D& box = d.da->scrn_glb->dwg_box;
    // The half circle from (0, 0) to (10, 0) with bulge 1 runs counter-clockwise through (5, -5).
    EXPECT_NEAR(box.min.y, -5.0, 1e-9);
    EXPECT_NEAR(box.min.x, 0.0, 1e-9);
    EXPECT_NEAR(box.max.x, 30.0, 1e-9);
    // The closed polyline's last vertex bends its closing segment from (30, 1) back to (20, 0) upwards,
    // over the top of its circle.
    const double c = std::sqrt(101.0), b = 0.5;
    // Half the chord times the bulge is the height of the arc over the chord, here about 2.51. The
    // radius is c * 1.25 / 2, about 6.28.
    const double r = c * (1 + b * b) / (4 * b), sagitta = b * c / 2;
    // The chord's middle is at y = 0.5. The centre lies below it by radius less height, 0.375 * c,
    // measured square to the chord; the vertical share of that direction is 10 / c. This gives 0.5
    // - 3.75 = -3.25, and the top of the circle is at about 3.03.
    const double centreY = 0.5 - (r - sagitta) * 10.0 / c;
    EXPECT_NEAR(box.max.y, centreY + r, 1e-9);
}

TEST(KitDxfGroups, OpenFailuresAreReported) {
    ScopedKitDir kit(kKitMessages);
    kit.write("a.dxf", "0\nEOF\n");
    EXPECT_EQ(QZ_DXF_OPEN((kit.path() + "/missing.dxf").c_str(), 0), nullptr);
    // The file exists here and the mode 6 is what fails, yet the message is the same as for a
    // missing file. That is why two are counted.
    EXPECT_EQ(QZ_DXF_OPEN((kit.path() + "/a.dxf").c_str(), 6), nullptr);
    EXPECT_EQ(countOf(kit.errors(), "NOFILE cannot open the file\nLocation: qz_dxf_open Error Nr: 1"), 2);
}

TEST(KitDxfFixture, ASmallDrawingReadsWhole) {
    ScopedKitDir kit(kKitMessages);
    Drawing d(kit, readAll(fixture("simple.dxf")));
    EXPECT_EQ(d.header, 0);
    EXPECT_EQ(d.tables, 0);
    EXPECT_EQ(d.entities, 0);
    EXPECT_EQ(d.blocks, 0);
    // An empty log matters as much as the four zeros: the entity kinds passed over in this fixture
    // must not produce messages.
    EXPECT_EQ(kit.errors(), "");

    const QZ_HEADER* h = d.da->header;
    EXPECT_STREQ(h->ACADVER, "AC1009");
    EXPECT_EQ(h->EXTMIN.x, -2.0);
    EXPECT_EQ(h->EXTMIN.y, -3.0);
    EXPECT_EQ(h->EXTMAX.x, 22.0);
    EXPECT_EQ(h->EXTMAX.z, 1.5);
    EXPECT_EQ(h->LIMMAX.x, 420.0);
    EXPECT_EQ(h->LIMMAX.y, 297.0);
    EXPECT_STREQ(h->CLAYER, "WALLS");
    EXPECT_EQ(h->LTSCALE, 2.5);
    EXPECT_EQ(h->DWGCODEPAGE, 3);
    EXPECT_EQ(h->TEXTSIZE, 0.35);

    // Tables come after the data area's own records.
    EXPECT_EQ(d.da->vport_list->count, 2);
    // The fifteen built-in line types come first, so the file's two are items 15 and 16. Names may
    // then appear twice: DASHED is among the built-in ones as well.
    EXPECT_EQ(d.da->ltype_list->count, 15 + 2);
    EXPECT_EQ(d.da->layer_list->count, 1 + 3);
    EXPECT_EQ(d.da->style_list->count, 1);
    EXPECT_EQ(d.da->view_list->count, 0);
    auto* vp = item<QZ_VPORT_TBL>(d.da->vport_list, 1);
    EXPECT_EQ(vp->center.y, 9.5);
    EXPECT_EQ(vp->height, 25.0);
    EXPECT_EQ(vp->circle_zoom, 100); // not in the file: the default
    auto* dashed = item<QZ_LTYPE_TBL>(d.da->ltype_list, 16);
    EXPECT_STREQ(dashed->name, "DASHED");
    EXPECT_EQ(dashed->description, nullptr);
    ASSERT_NE(dashed->dashes, nullptr);
    ASSERT_EQ(dashed->dashes->count, 2); // the empty group 49 adds nothing
    EXPECT_EQ(item<QZ_RNUMBER>(dashed->dashes, 0)->value, 0.5);
    EXPECT_EQ(item<QZ_RNUMBER>(dashed->dashes, 1)->value, -0.25);
    auto* textLayer = item<QZ_LAYER_TBL>(d.da->layer_list, 3);
    EXPECT_STREQ(textLayer->name, "TEXT");
    // An empty colour of a layer is converted and gives 0, whereas an empty colour of an entity
    // leaves the default 256.
    EXPECT_EQ(textLayer->color, 0); // an empty colour converts to 0
    EXPECT_EQ(textLayer->ltype, nullptr);
    // The layers read are in the list but in no slot, so sg->layers does not lead to them. A
    // lookup of a layer of the drawing has to walk layer_list.
    EXPECT_EQ(d.da->scrn_glb->layer_count, 1); // reading leaves the slot indexes alone
    auto* style = item<QZ_STYLE_TBL>(d.da->style_list, 0);
    EXPECT_STREQ(style->font, "txt");
    EXPECT_EQ(style->big_font, nullptr);

    // Entities in file order; LWPOLYLINE passed over.
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_LINE, QZ_CIRCLE, QZ_ARC, QZ_TEXT, QZ_POLYLINE, QZ_INSERT,
                                           QZ_POINT, QZ_3DFACE, QZ_LINE}));
    // The box covers the arc at (50, 50) with radius 5 from 0 to 180 degrees as well.
    const QZ_RECT_3D& box = d.da->scrn_glb->dwg_box;
    EXPECT_EQ(box.min.x, -2.0);
    EXPECT_EQ(box.min.y, -3.0);
    EXPECT_EQ(box.max.x, 55.0);
    EXPECT_EQ(box.max.y, 55.0);
    // The height is not gathered: z stays at the inside-out start values even for a drawing with
    // content. Emptiness has to be judged by x and y, and max.z - min.z must not be used.
    EXPECT_EQ(box.min.z, 1.7e200);
    EXPECT_EQ(box.max.z, -1.7e200);

    QZ_ENTITY* first = d.entity(0);
    EXPECT_STREQ(first->handle, "1A");
    EXPECT_STREQ(first->layer, "WALLS");
    EXPECT_EQ(first->color, 256);
    EXPECT_EQ(static_cast<QZ_LINE_ENT*>(first->data)->end.y, 5.0);
    EXPECT_EQ(d.entity(1)->color, 3);
    auto* text = static_cast<QZ_TEXT_ENT*>(d.entity(3)->data);
    EXPECT_STREQ(text->value, "Receiver 1");
    EXPECT_STREQ(text->style, "STANDARD");
    EXPECT_EQ(text->height, 0.0);
    EXPECT_STREQ(d.entity(8)->layer, "TEXT");

    auto* pl = static_cast<QZ_POLYLINE_ENT*>(d.entity(4)->data);
    EXPECT_EQ(pl->flags, 1);
    EXPECT_EQ(pl->end_width, 2.0); // the start width stands for a missing end width
    ASSERT_EQ(pl->vertices->count, 4);
    // The first vertex takes the polyline's 2 and 2. The second starts at 3, and from there on a
    // vertex starts with the width at which the one before it ended: 3 to 3, 3 to 5, 5 to 5.
    const double widths[4][2] = {{2, 2}, {3, 3}, {3, 5}, {5, 5}};
    for (int i = 0; i < 4; ++i) {
        auto* v = static_cast<QZ_VERTEX_ENT*>(item<QZ_ENTITY>(pl->vertices, i)->data);
        EXPECT_EQ(v->start_width, widths[i][0]) << i;
        EXPECT_EQ(v->end_width, widths[i][1]) << i;
    }
    EXPECT_STREQ(item<QZ_ENTITY>(pl->vertices, 0)->layer, "WALLS");

    QZ_ENTITY* ins = d.entity(5);
    EXPECT_STREQ(ins->handle, "2B");
    auto* insert = static_cast<QZ_INSERT_ENT*>(ins->data);
    EXPECT_STREQ(insert->block, "DOOR");
    EXPECT_EQ(insert->x_scale, 2.0);
    EXPECT_EQ(insert->y_scale, 1.0);
    // Attributes are full entities in the insert's own list, with layer and handle of their own.
    // They do not appear in the drawing's entity list, as types() above shows.
    ASSERT_EQ(insert->attribs->count, 2);
    EXPECT_STREQ(item<QZ_ENTITY>(insert->attribs, 0)->layer, "ATT1");
    EXPECT_STREQ(item<QZ_ENTITY>(insert->attribs, 1)->handle, "2D");
    EXPECT_STREQ(static_cast<QZ_ATTRIB_ENT*>(item<QZ_ENTITY>(insert->attribs, 1)->data)->value, "D2");

    // Blocks.
    ASSERT_EQ(d.da->block_list->count, 2);
    auto* door = item<QZ_BLOCK_ENT>(d.da->block_list, 0);
    EXPECT_STREQ(door->name, "DOOR");
    EXPECT_STREQ(door->name2, "DOOR");
    EXPECT_EQ(door->base.y, 2.0);
    EXPECT_EQ(door->entities->count, 2);
    auto* window = item<QZ_BLOCK_ENT>(d.da->block_list, 1);
    EXPECT_EQ(window->flags, 2);
    EXPECT_EQ(window->entities->first->data_type, QZ_CIRCLE);
}

TEST(KitDxfFixture, AContourStyleReadTakesOnlyTheEntities) {
    ScopedKitDir kit(kKitMessages);
    Drawing d(kit, readAll(fixture("entities_only.dxf")), false);
    // The header, tables and blocks are skipped here, so layers and extents of the file play no
    // part; the box comes from the two entities alone.
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_LINE, QZ_CIRCLE}));
    const QZ_RECT_3D& box = d.da->scrn_glb->dwg_box;
    EXPECT_EQ(box.min.x, 0.0);
    EXPECT_EQ(box.max.x, 22.0);
    EXPECT_EQ(box.max.y, 22.0);
}

TEST(KitDxfHeader, VariablesByKindAndShape) {
    ScopedKitDir kit(kKitMessages);
    // The length of a variable is found from its groups: $SNAPUNIT has two coordinates and is
    // followed at once by the next group 9, which must not be lost while looking for a third.
    // $UCSORG, a point with three coordinates, breaks off after two in the same way.
    Drawing d(
        kit, dxf(section("HEADER", {{9, "$INSBASE"},  {10, "1"},           {20, "2"},         {30, "3"},
                                    {9, "$SNAPUNIT"}, {10, "0.5"},         {20, "0.25"},      {9, "$PUCSORG"},
                                    {10, "4"},        {20, "5"},           {30, "6"},         {9, "$CLAYER"},
                                    {8, ""},          {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"},  {9, "$UCSORG"},
                                    {10, "7"},        {20, "8"},           {9, "$ORTHOMODE"}, {70, "1"}})));
    const QZ_HEADER* h = d.da->header;
    EXPECT_EQ(d.header, 0);
    EXPECT_EQ(h->INSBASE.z, 3.0);
    EXPECT_EQ(h->SNAPUNIT.y, 0.25);
    EXPECT_EQ(h->PUCSORG.x, 4.0);
    EXPECT_STREQ(h->CLAYER, "0"); // an empty value leaves it
    EXPECT_EQ(h->DWGCODEPAGE, 0);
    EXPECT_EQ(h->UCSORG.x, 7.0);
    EXPECT_EQ(h->UCSORG.z, 0.0); // a missing coordinate keeps what the header had
    EXPECT_EQ(h->ORTHOMODE, 1);
}

TEST(KitDxfHeader, CountsAndEndings) {
    ScopedKitDir kit(kKitMessages);
    kit.write("h.dxf", dxf(section("HEADER", {{9, "$CMLSTYLE"},
                                              {2, "X"},
                                              {9, "$LUNITS"},
                                              {70, "4"},
                                              {9, "$TEXTSIZE"},
                                              {9, "$LUPREC"},
                                              {70, "8"}})));
    FILE* f = QZ_DXF_OPEN((kit.path() + "/h.dxf").c_str(), 0);
    QZ_HEADER* h = QZ_CREATE_HEADER();
    // The unknown variable counts; $TEXTSIZE followed directly by the next name ends the header there.
    EXPECT_EQ(QZ_DXFI_GET_HEADER(f, h), 2);
    EXPECT_EQ(h->LUNITS, 4);
    // The file says 8, but $LUPREC comes after the variable without a value and is not reached; 4
    // is what the new header held.
    EXPECT_EQ(h->LUPREC, 4);
    QZ_CLOSE_FILE(f);

    kit.write("h4.dxf", dxf(section("HEADER", {{9, "$EXTMIN"}, {10, "1"}, {20, "2"}, {30, "3"}, {40, "4"}})));
    f = QZ_DXF_OPEN((kit.path() + "/h4.dxf").c_str(), 0);
    // A group 40 inside a point makes the read fail with 1. The three coordinates before it were
    // already read, yet EXTMIN keeps 1e20, so a point is stored only when its variable has been
    // read without error.
    EXPECT_EQ(QZ_DXFI_READ_HEADER_SECTION(f, h), 1);
    EXPECT_EQ(h->EXTMIN.x, 1e20);
    EXPECT_EQ(QZ_DXFI_READ_HEADER_SECTION(f, nullptr), 1);
    EXPECT_EQ(QZ_DXFI_READ_HEADER_SECTION(nullptr, h), 1);
    // The header was passed to the readers three times and still belongs to the test, unlike the
    // one of a data area.
    QZ_CLOSE_FILE(f);
    QZ_PURGE_HEADER(h);
}

TEST(KitDxfTables, MissingTablesGetOneDefaultRecord) {
    ScopedKitDir kit(kKitMessages);
    // VPORT is present but has no record, APPID has one, and the others are missing. Layers, line
    // types and styles get a default record behind the built-in ones: 1 + 1, 15 + 1 and 0 + 1.
    // Views get none.
    Drawing d(kit, dxf(section("TABLES", {{0, "TABLE"},
                                          {2, "VPORT"},
                                          {70, "0"},
                                          {0, "ENDTAB"},
                                          {0, "TABLE"},
                                          {2, "APPID"},
                                          {70, "1"},
                                          {0, "APPID"},
                                          {2, "ACAD"},
                                          {70, "0"},
                                          {0, "ENDTAB"}})));
    EXPECT_EQ(d.tables, 0);
    EXPECT_EQ(d.da->vport_list->count, 1); // an empty VPORT table counts as loaded
    ASSERT_EQ(d.da->layer_list->count, 2);
    // The added layer is named "0" like the built-in one, so two records of that name are normal
    // after such a read. Code that removes layers must not identify them by name alone.
    EXPECT_STREQ(item<QZ_LAYER_TBL>(d.da->layer_list, 1)->name, "0");
    EXPECT_EQ(d.da->layer_list->last->data_type, QZ_LAYER_TABLE);
    EXPECT_EQ(d.da->ltype_list->count, 16);
    EXPECT_EQ(d.da->style_list->count, 1);
    EXPECT_EQ(d.da->view_list->count, 0);
    ASSERT_EQ(d.da->appid_list->count, 1);
    EXPECT_STREQ(item<QZ_APPID_TBL>(d.da->appid_list, 0)->name, "ACAD");
    EXPECT_EQ(kit.errors().find("UNK"), std::string::npos);
    EXPECT_EQ(kit.errors().find("ABEND"), std::string::npos);
}

TEST(KitDxfTables, UnknownTableNames) {
    // Makes a table with a single record named after the table, so LAYER holds LAYER1 and a lost
    // or misplaced record can be told by its name.
    auto table = [](const char* name, const char* record) {
        return Groups{{0, "TABLE"}, {2, name},    {70, "1"}, {0, record}, {2, std::string(record) + "1"},
                      {70, "0"},    {0, "ENDTAB"}};
    };
    Groups all;
    for (const char* t : {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE"})
        all = all + table(t, t);
    // A table of an unknown name, last or first, is passed over: every table loads.
    for (bool first : {false, true}) {
        ScopedKitDir kit(kKitMessages);
        Groups unknown = table("BLOCK_RECORD", "BLOCK_RECORD");
        Drawing d(kit, dxf(section("TABLES", first ? unknown + all : all + unknown)));
        EXPECT_EQ(countOf(kit.errors(), "UNKTABLE"), 0) << first;
        for (LL_LIST_HDR* l : {d.da->view_list, d.da->ucs_list, d.da->appid_list, d.da->dimstyle_list})
            EXPECT_EQ(l->count, 1) << first;
        EXPECT_EQ(d.da->layer_list->count, 2) << first;
        EXPECT_STREQ(item<QZ_DIMSTYLE_TBL>(d.da->dimstyle_list, 0)->name, "DIMSTYLE1");
    }
    // When it is the only table, the tables it stands for are reported and get no default record.
    {
        ScopedKitDir kit(kKitMessages);
        Drawing d(kit, dxf(section("TABLES", table("BLOCK_RECORD", "BLOCK_RECORD"))));
        // One message for each of the eight known tables, none of which was found. The layer list
        // stays at the built-in record, in contrast to a section that lacks just some tables.
        EXPECT_EQ(countOf(kit.errors(), "UNKTABLE unknown table\nLocation: qz_dxfi_read_tables_section"), 8);
        EXPECT_EQ(d.da->layer_list->count, 1);
        EXPECT_EQ(d.da->view_list->count, 0);
    }
}

TEST(KitDxfTables, NoSectionAndTruncatedTable) {
    ScopedKitDir kit(kKitMessages);
    {
        Drawing d(kit, dxf(section("ENTITIES", {})));
        // A missing section and a section cut off both answer 1. They differ in the log: ABEND is
        // written only for the text that ends in the middle, as the next block shows.
        EXPECT_EQ(d.tables, 1);
        EXPECT_EQ(d.da->layer_list->count, 1);
        EXPECT_EQ(kit.errors().find("ABEND"), std::string::npos);
    }
    {
        // VPORT is closed properly, then the text ends inside the first record of LTYPE.
        Drawing d(kit, dxf({{0, "SECTION"},
                            {2, "TABLES"},
                            {0, "TABLE"},
                            {2, "VPORT"},
                            {70, "1"},
                            {0, "ENDTAB"},
                            {0, "TABLE"},
                            {2, "LTYPE"},
                            {0, "LTYPE"},
                            {2, "DASHED"}}));
        EXPECT_EQ(d.tables, 1);
        EXPECT_EQ(countOf(kit.errors(), "ABEND"), 1);
        EXPECT_EQ(d.da->ltype_list->count, 15); // the record cut off is not appended
    }
}

TEST(KitDxfEntities, SkippedTypesAndNamesInValues) {
    ScopedKitDir kit(kKitMessages);
    // Kinds that are not read are skipped up to the next group 0. Their values include LINE as a
    // layer and TEXT as a text, and the second line lies on a layer named TEXT; only the value of
    // a group 0 may start an entity. The last one has an empty colour, which must not disturb the
    // skipping.
    Drawing d(kit,
              dxf(section("ENTITIES", line(0, 0, 1, 1) +
                                          Groups{{0, "LWPOLYLINE"}, {8, "LINE"}, {1, "TEXT"}, {10, "1"}} +
                                          Groups{{0, "MTEXT"}, {8, "0"}} + line(2, 2, 3, 3, "TEXT") +
                                          Groups{{0, "ELLIPSE"}, {62, ""}})),
              false);
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_LINE, QZ_LINE}));
    EXPECT_STREQ(d.entity(1)->layer, "TEXT");
    EXPECT_EQ(kit.errors(), "");
}

TEST(KitDxfEntities, EmptySectionsLeaveTheBoxEmpty) {
    ScopedKitDir kit(kKitMessages);
    {
        // The line stands after ENDSEC, so it belongs to no section. The box keeps its inside-out
        // start values, which is how a caller recognises a drawing without extent.
        Drawing d(kit, dxf(section("ENTITIES", {}) + line(0, 0, 5, 5)), false);
        EXPECT_EQ(d.da->entity_list->count, 0);
        EXPECT_EQ(d.da->scrn_glb->dwg_box.min.x, 1.7e200);
        EXPECT_EQ(d.da->scrn_glb->dwg_box.max.y, -1.7e200);
    }
    {
        // The colour group is present but empty, so the entity keeps 256, the value it was created
        // with.
        Drawing d(kit, dxf(section("ENTITIES", {{0, "ARC"}, {10, "5"}, {20, "5"}, {40, "1"}, {62, ""}})),
                  false);
        EXPECT_EQ(d.da->entity_list->count, 1);
        EXPECT_EQ(d.entity(0)->color, 256);
    }
    {
        Drawing d(kit, dxf(section("TABLES", {})), false);
        EXPECT_EQ(countOf(kit.errors(), "NOENTITIES no entities section\n"
                                        "Location: qz_dxfi_read_entities_section Error Nr: 0"),
                  1);
    }
}

TEST(KitDxfEntities, PolylineBoxInsertsAndViewports) {
    ScopedKitDir kit(kKitMessages);
    // The middle vertex at (100, 50) is the far corner, so the box is right only if it takes the
    // vertices in between and not just the first and last. The last polyline has no VERTEX at all
    // and is followed by the end of the section; it must neither fail nor get an empty list.
    Groups body = {{0, "POLYLINE"},  {66, "1"},         {0, "VERTEX"}, {10, "0"},     {20, "0"},
                   {0, "VERTEX"},    {10, "100"},       {20, "50"},    {0, "VERTEX"}, {10, "30"},
                   {20, "10"},       {0, "SEQEND"},     {0, "INSERT"}, {2, "DOOR"},   {10, "1"},
                   {20, "1"},        {0, "VIEWPORT"},   {10, "5"},     {40, "10"},    {69, "2"},
                   {1001, "ACADXX"}, {1002, "{abcdef"}, {1070, "16"},  {1010, "1"},   {1020, "2"},
                   {1030, "3"},      {1010, "4"},       {1020, "5"},   {1030, "6"},   {1040, "30"},
                   {1040, "12"},     {1070, "1"},       {1003, "A"},   {1003, ""},    {1003, "B"},
                   {1002, "}"},      {0, "POLYLINE"},   {8, "NOV"}};
    Drawing d(kit, dxf(section("ENTITIES", body)), false);
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_POLYLINE, QZ_INSERT, QZ_VIEWPORT, QZ_POLYLINE}));
    const QZ_RECT_3D& box = d.da->scrn_glb->dwg_box;
    EXPECT_EQ(box.min.x, 0.0);
    EXPECT_EQ(box.min.y, 0.0);
    EXPECT_EQ(box.max.x, 100.0);
    EXPECT_EQ(box.max.y, 50.0);
    EXPECT_EQ(static_cast<QZ_INSERT_ENT*>(d.entity(1)->data)->attribs, nullptr);
    // The extended data of a viewport is read by order, since codes repeat: the first 1070 is the
    // version and the second the view mode, the first point is the target and the second the
    // direction, the first 1040 is the twist and the second the height. Changing the order in the
    // body changes the meaning.
    auto* vp = static_cast<QZ_VIEWPORT_ENT*>(d.entity(2)->data);
    // The name ACADXX is cut to four characters. The control field holds the last of the 1002
    // groups, the closing brace.
    EXPECT_STREQ(vp->app_name, "ACAD");
    EXPECT_STREQ(vp->control, "}");
    EXPECT_EQ(vp->xdata_version, 16);
    EXPECT_EQ(vp->view_target.z, 3.0);
    EXPECT_EQ(vp->view_direction.x, 4.0);
    EXPECT_EQ(vp->twist, 30.0);
    EXPECT_EQ(vp->view_height, 12.0);
    EXPECT_EQ(vp->view_mode, 1);
    EXPECT_EQ(vp->id, 2);
    ASSERT_NE(vp->frozen_layers, nullptr);
    // Three groups 1003 were given, but the empty one between A and B names no layer and is left
    // out.
    ASSERT_EQ(vp->frozen_layers->count, 2);
    EXPECT_STREQ(item<char>(vp->frozen_layers, 0), "A");
    EXPECT_STREQ(item<char>(vp->frozen_layers, 1), "B");
    EXPECT_EQ(static_cast<QZ_POLYLINE_ENT*>(d.entity(3)->data)->vertices, nullptr);
}

TEST(KitDxfEntities, ACommonGroupCanBeSetFromOutside) {
    QZ_ENTITY* e = QZ_CREATE_ENTITY();
    int16 code = 8;
    // The groups common to all kinds of entity can be set without a file. The code is passed by
    // address, as the reader does with its current group. The empty colour in the third call
    // leaves the 5 set before it.
    QZ_DXFI_GET_B_GROUPS(e, &code, "ROADS");
    code = 62;
    QZ_DXFI_GET_B_GROUPS(e, &code, "5");
    QZ_DXFI_GET_B_GROUPS(e, &code, "");
    code = 6;
    QZ_DXFI_GET_B_GROUPS(e, &code, "DASHED");
    code = 230;
    QZ_DXFI_GET_B_GROUPS(e, &code, "-1");
    EXPECT_STREQ(e->layer, "ROADS");
    EXPECT_EQ(e->color, 5);
    EXPECT_STREQ(e->ltype, "DASHED");
    EXPECT_EQ(e->extrusion.z, -1.0);
    QZ_PURGE_ENTITY(e);
}

TEST(KitDxfEntities, TheDispatcherReportsItsFailures) {
    ScopedKitDir kit;
    kit.write("e.dxf", dxf({{0, "LINE"}, {10, "1"}}));
    FILE* f = QZ_DXF_OPEN((kit.path() + "/e.dxf").c_str(), 0);
    int16 code = -1;
    char value[QZ_DXF_VALUE_SIZE];
    EXPECT_EQ(QZ_DXFI_GETNXT_ENTITY(nullptr, nullptr, &code, value), -1);
    // A missing file gives -1. A missing entity and a text that ends inside an entity both give
    // -3, so that number alone does not tell a wrong call from a cut file.
    EXPECT_EQ(QZ_DXFI_GETNXT_ENTITY(f, nullptr, &code, value), -3);
    QZ_ENTITY* e = QZ_CREATE_ENTITY();
    EXPECT_EQ(QZ_DXFI_GETNXT_ENTITY(f, e, &code, value), -3); // the file ends inside the line
    // The half-read line is freed and not attached, so the caller can purge or reuse the entity
    // without looking for leftovers.
    EXPECT_EQ(e->data, nullptr);
    // Code and value are carried from one call to the next. With -1 the call has to fetch a new
    // group, and at the end of the file there is none, which gives -2.
    code = -1;
    EXPECT_EQ(QZ_DXFI_GETNXT_ENTITY(f, e, &code, value), -2);
    QZ_PURGE_ENTITY(e);
    QZ_CLOSE_FILE(f);
}

TEST(KitDxfBlocks, DefinitionsAndLookups) {
    ScopedKitDir kit(kKitMessages);
    // DOORS stands before DOOR on purpose, and the INSERT inside DOOR names X. The named lookups
    // below depend on both.
    Groups blocks = {{0, "BLOCK"}, {2, "DOORS"}, {10, "1"}};
    blocks = blocks + line(0, 0, 1, 1) + Groups{{0, "ENDBLK"}, {0, "BLOCK"}, {2, "DOOR"},  {70, "1"},
                                                {0, "INSERT"}, {2, "X"},     {0, "ENDBLK"}};
    std::string text = dxf(section("BLOCKS", blocks));
    Drawing d(kit, text);
    EXPECT_EQ(d.blocks, 0);
    ASSERT_EQ(d.da->block_list->count, 2);
    EXPECT_STREQ(item<QZ_BLOCK_ENT>(d.da->block_list, 1)->name, "DOOR");
    EXPECT_EQ(item<QZ_BLOCK_ENT>(d.da->block_list, 1)->entities->first->data_type, QZ_INSERT);

    kit.write("b.dxf", text);
    FILE* f = QZ_DXF_OPEN((kit.path() + "/b.dxf").c_str(), 0);
    LL_LIST_HDR* list = LL_CREATE_LIST();
    // The loader reads on from the current position, so each lookup goes back to the start of the
    // section first. Without this the search for X would begin behind DOORS, where the lookup
    // before it stopped.
    ASSERT_EQ(QZ_DXFI_FIND_BLOCKS_SECTION(f, 0), 0);
    EXPECT_EQ(QZ_DXFI_LOAD_BLOCKS(f, list, "DOOR"), 0); // DOORS comes first and begins with DOOR
    // A lookup by name takes the first match and stops, so DOOR itself is not loaded here. The
    // comparison looks at the beginning of the name, unlike that of sections, tables and entity
    // kinds, which compare the whole.
    ASSERT_EQ(list->count, 1);
    EXPECT_STREQ(item<QZ_BLOCK_ENT>(list, 0)->name, "DOORS");
    ASSERT_EQ(QZ_DXFI_FIND_BLOCKS_SECTION(f, 0), 0);
    EXPECT_EQ(QZ_DXFI_LOAD_BLOCKS(f, list, "X"), 0); // the INSERT inside DOOR names X
    EXPECT_STREQ(item<QZ_BLOCK_ENT>(list, 1)->name, "DOOR");
    ASSERT_EQ(QZ_DXFI_FIND_BLOCKS_SECTION(f, 0), 0);
    // A name that matches nothing gives 1 after the whole section has been read; the two blocks
    // loaded before stay in the list.
    EXPECT_EQ(QZ_DXFI_LOAD_BLOCKS(f, list, "WINDOW"), 1);
    QZ_PURGE_BLOCK_LIST(list);
    QZ_CLOSE_FILE(f);
}

TEST(KitDxfBlocks, EmptyMissingAndCutSections) {
    ScopedKitDir kit(kKitMessages);
    {
        Drawing d(kit, dxf(section("BLOCKS", {})));
        // An empty section and one cut off in the middle give 1, a text without the section gives
        // 2. Callers for whom blocks are optional have to accept more than 0.
        EXPECT_EQ(d.blocks, 1);
    }
    {
        Drawing d(kit, dxf(section("ENTITIES", {})));
        EXPECT_EQ(d.blocks, 2);
    }
    {
        Groups g = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "A"},
                    {0, "ENDBLK"},  {0, "BLOCK"},  {2, "B"}};
        Drawing d(kit, dxf(g + line(0, 0, 1, 1)));
        EXPECT_EQ(d.blocks, 1);
        ASSERT_EQ(d.da->block_list->count, 1); // the definition cut off is dropped
        EXPECT_STREQ(item<QZ_BLOCK_ENT>(d.da->block_list, 0)->name, "A");
    }
    {
        // A has no ENDBLK and is closed by ENDSEC. It is kept, but the section counts as finished
        // there, so C is not read although it is complete.
        Groups g = {{0, "BLOCK"}, {2, "A"},      {0, "ENDSEC"}, {0, "BLOCK"},
                    {2, "C"},     {0, "ENDBLK"}, {0, "ENDSEC"}};
        Drawing d(kit, dxf(Groups{{0, "SECTION"}, {2, "BLOCKS"}} + g));
        EXPECT_EQ(d.blocks, 0);
        EXPECT_EQ(d.da->block_list->count, 1); // a definition closed by ENDSEC ends the section
    }
}

TEST(KitDxfMalformed, ACutOffLastEntityIsDroppedWithOneReport) {
    ScopedKitDir kit(kKitMessages);
    Groups g = {{0, "SECTION"}, {2, "ENTITIES"}};
    g = g + line(0, 0, 1, 1) + line(1, 1, 2, 2);
    // The third line breaks off at its x value, without a line end. The two whole lines stay, the
    // started one is dropped, and a single message is written rather than one for each unfinished
    // group.
    std::string text = dxf(g) + "0\nLINE\n8\n0\n10\n5";
    Drawing d(kit, text, false);
    EXPECT_EQ(d.da->entity_list->count, 2);
    EXPECT_EQ(
        countOf(kit.errors(), "UNKENTITY bad entity\nLocation: qz_dxfi_read_entities_section Error Nr: 0"),
        1);
}

TEST(KitDxfMalformed, GarbageValuesLeaveTheirEntityOutAndBadCodesArePassedOver) {
    ScopedKitDir kit(kKitMessages);
    // Values that are no numbers, codes that are no numbers or out of range, a stray code line.
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALLS\n10\n1.2.3\n20\nabc\n11\n-\n21\ne5\n"
                       "99999\nfoo\n-5\nbar\n31\n4\n0\nCIRCLE\n40\n\n10\n\t7\nxx\nLINE\n11\n3\n0\nENDSEC\n";
    // The first LINE has four values that are no numbers, and its codes 99999 and -5 belong to
    // nothing known. The circle's radius is empty and its x has a tab in front. The pair "xx" and
    // LINE is read as code 0 and so opens another line.
    Drawing d(kit, text, false);
    ASSERT_EQ(d.types(), (std::vector<int>{QZ_CIRCLE, QZ_LINE}));
    ASSERT_NE(d.da->dxf_report, nullptr);
    ASSERT_EQ(d.da->dxf_report->not_numbers.size(), 1u);
    EXPECT_EQ(d.da->dxf_report->not_numbers[0].name, "LINE");
    // The report counts entities, not values: four bad coordinates in one line make a count of 1.
    // The line is left out as a whole, since a point with a made-up coordinate would be drawn in
    // the wrong place. The circle stays because an empty radius reads as 0.
    EXPECT_EQ(d.da->dxf_report->not_numbers[0].count, 1);
    auto* c = static_cast<QZ_CIRCLE_ENT*>(d.entity(0)->data);
    EXPECT_EQ(c->radius, 0.0);
    EXPECT_EQ(c->center.x, 7.0);
    // A code line that is no number reads as code 0: here it starts a LINE.
    EXPECT_EQ(static_cast<QZ_LINE_ENT*>(d.entity(1)->data)->end.x, 3.0);
    EXPECT_EQ(kit.errors(), "");
}

// Every prefix of the fixture, and every prefix cut in the middle of a line, reads without fault.
TEST(KitDxfMalformed, EveryTruncationOfTheFixtureReadsSafely) {
    ScopedKitDir kit(kKitMessages);
    std::string text = readAll(fixture("simple.dxf"));
    std::vector<size_t> cuts;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            // Two cuts for a line end: right behind it, which leaves whole lines, and two
            // characters into the next line, which leaves a broken code or value.
            cuts.push_back(i + 1);
            if (i + 3 < text.size())
                cuts.push_back(i + 3);
        }
    int errors = 0;
    for (size_t cut : cuts) {
        Drawing d(kit, text.substr(0, cut));
        // The whole fixture has 9 entities and 2 blocks, so a cut text may give fewer but not
        // more.
        EXPECT_LE(d.da->entity_list->count, 9);
        EXPECT_LE(d.da->block_list->count, 2);
        // Counts the cuts that reached into the tables or blocks. The check after the loop makes
        // sure that the cutting really met such places and did not pass for lack of them.
        if (d.tables != 0 || d.blocks != 0)
            ++errors;
    }
    EXPECT_GT(errors, 0);
    // Cut inside the ENTITIES section: the entities read so far, a report, and the BLOCKS read fine.
    size_t at = text.find("POINT");
    // POINT and its line end are six characters, so adding 8 cuts two characters into the line
    // after it. The six entities before it are complete and the point is not. Both blocks are
    // there because they stand earlier in the text.
    Drawing cutEntities(kit, text.substr(0, at + 8));
    EXPECT_EQ(cutEntities.da->entity_list->count, 6);
    EXPECT_EQ(cutEntities.da->block_list->count, 2);
}

TEST(KitDxfMalformed, BinaryNoiseReadsSafely) {
    ScopedKitDir kit(kKitMessages);
    std::string noise;
    // A fixed start value makes the same bytes in every run, so a failure can be repeated. The
    // arithmetic is unsigned, where wrapping round is defined.
    unsigned x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes the byte from the upper half, because the low bits of such a generator repeat
        // after a short period.
        noise += char((x >> 16) & 0xff);
    }
    // The beginnings lead the reader into a different section before the noise starts; noise alone
    // would be rejected by the section search and not reach the readers behind it. There is little
    // to compare, so the test passes by coming to an end.
    for (const std::string& text :
         {noise, "0\nSECTION\n2\nENTITIES\n" + noise, "0\nSECTION\n2\nTABLES\n" + noise,
          "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n" + noise, "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n" + noise}) {
        Drawing d(kit, text);
        EXPECT_NE(d.da, nullptr);
    }
}

TEST(KitDxfMalformed, MoreEntitiesThanAListCountsAreDroppedWithoutLeaks) {
    ScopedKitDir kit(kKitMessages);
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    // The list counts in 16 bits, up to 32767. The loop makes 32777 points and one more follows at
    // -50, so 32778 less 32767 leaves 11 that find no room. The values run from 0 to 99, which
    // makes the last point the only one that would move the lower edge of the box.
    for (int i = 0; i < INT16_MAX + 10; ++i)
        text += "0\nPOINT\n10\n" + std::to_string(i % 100) + "\n";
    text += "0\nPOINT\n10\n-50\n0\nENDSEC\n";
    Drawing d(kit, text, false);
    EXPECT_EQ(d.da->entity_list->count, INT16_MAX);
    EXPECT_EQ(d.da->scrn_glb->dwg_box.min.x, 0.0); // the dropped point at -50 does not widen the box
    EXPECT_EQ(d.da->scrn_glb->dwg_box.max.x, 99.0);
    ASSERT_NE(d.da->dxf_report, nullptr);
    EXPECT_EQ(d.da->dxf_report->list_full, 11); // and is noted
}

// Drawings as other programs write them: what the reader makes of them and what it notes in the report.

TEST(KitDxfRealWorld, LayersMissingFromTheTableAreMadeAndNoted) {
    ScopedKitDir kit(kKitMessages);
    Groups tables = section("TABLES", {{0, "TABLE"},
                                       {2, "LAYER"},
                                       {0, "LAYER"},
                                       {2, "A"},
                                       {70, "0"},
                                       {62, "3"},
                                       {6, "DASHED"},
                                       {0, "ENDTAB"}});
    Groups entities =
        section("ENTITIES", line(0, 0, 1, 1, "A") + line(0, 0, 1, 1, "B") + line(1, 1, 2, 2, "B"));
    Groups blocks =
        section("BLOCKS", Groups{{0, "BLOCK"}, {2, "X"}} + line(0, 0, 1, 0, "C") + Groups{{0, "ENDBLK"}});
    // B is used by two entities but made once, and C is used only inside a block, so the blocks
    // have to be searched as well. Entities are read before blocks, which puts B ahead of C. The
    // built-in layer, A and the two new ones make four.
    Drawing d(kit, dxf(tables + entities + blocks));
    ASSERT_EQ(d.da->layer_list->count, 1 + 1 + 2);
    for (int i : {2, 3}) {
        auto* made = item<QZ_LAYER_TBL>(d.da->layer_list, i);
        EXPECT_STREQ(made->name, i == 2 ? "B" : "C");
        EXPECT_EQ(made->color, 7);
        EXPECT_EQ(made->flags, 0);
        EXPECT_STREQ(made->ltype, "CONTINUOUS");
    }
    EXPECT_EQ(item<QZ_LAYER_TBL>(d.da->layer_list, 1)->color, 3); // a declared layer is kept as it is
    ASSERT_NE(d.da->dxf_report, nullptr);
    EXPECT_EQ(d.da->dxf_report->layers_made, (std::vector<std::string>{"B", "C"}));
}

TEST(KitDxfRealWorld, EntityAndTableNamesAreMatchedWhole) {
    ScopedKitDir kit(kKitMessages);
    Groups tables = section("TABLES", {{0, "TABLE"},
                                       {2, "LAYER"},
                                       {0, "LAYER"},
                                       {2, "A"},
                                       {0, "ENDTAB"},
                                       {0, "TABLE"},
                                       {2, "LAYER_FILTER"},
                                       {0, "LAYER"},
                                       {2, "B"},
                                       {0, "ENDTAB"}});
    // The names begin with those of known kinds: ARC_DIMENSION with ARC, POINTCLOUD with POINT,
    // and the table LAYER_FILTER with LAYER. Comparing only the beginning would draw an arc and a
    // point that are not in the drawing and add a layer B.
    Groups entities = section("ENTITIES", Groups{{0, "ARC_DIMENSION"}, {10, "5"}, {20, "5"}, {40, "1"}} +
                                              Groups{{0, "POINTCLOUD"}, {10, "1"}} + line(0, 0, 1, 1, "A"));
    Drawing d(kit, dxf(tables + entities));
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_LINE}));
    EXPECT_EQ(d.da->layer_list->count, 2); // "0" and A: no layer is read from LAYER_FILTER
    ASSERT_NE(d.da->dxf_report, nullptr);
    ASSERT_EQ(d.da->dxf_report->unread.size(), 2u);
    EXPECT_EQ(d.da->dxf_report->unread[0].name, "ARC_DIMENSION");
}

TEST(KitDxfRealWorld, ABinaryFileIsRecognisedAndNothingIsRead) {
    ScopedKitDir kit(kKitMessages + std::string("BINARY binary file\n"));
    // The lengths are given because the text contains null characters; without them the strings
    // would end at the first one.
    std::string binary = std::string("Program Binary DXF\r\n\x1a", 21) + std::string(1, '\0') +
                         std::string("\x00\x00SECTION\x00\x02ENTITIES\x00", 20);
    kit.write("b.dxf", binary);
    kit.write("a.dxf", dxf(section("ENTITIES", line(0, 0, 1, 1))));
    // A file shorter than the signature must be answered with 0 and not be compared past its end.
    kit.write("s.dxf", "0\n");
    for (const char* name : {"b.dxf", "a.dxf", "s.dxf"}) {
        FILE* f = QZ_DXF_OPEN((kit.path() + "/" + name).c_str(), 0);
        EXPECT_EQ(qz_dxf_binary(f), std::string(name) == "b.dxf" ? 1 : 0) << name;
        // The test for a binary file reads the beginning and has to go back, otherwise a text file
        // would lose its first groups.
        EXPECT_EQ(std::ftell(f), 0L);
        QZ_CLOSE_FILE(f);
    }
    Drawing d(kit, binary);
    EXPECT_EQ(d.da->entity_list->count, 0);
    ASSERT_NE(d.da->dxf_report, nullptr);
    EXPECT_EQ(d.da->dxf_report->binary, 1);
    // Four readers run over the file and may each notice that it is binary, but the message is
    // written once.
    EXPECT_EQ(countOf(kit.errors(), "BINARY binary file"), 1);
}

TEST(KitDxfRealWorld, KindsThatAreNotReadArCountedByKind) {
    ScopedKitDir kit(kKitMessages);
    Groups body;
    for (const char* kind : {"LWPOLYLINE", "ELLIPSE", "LWPOLYLINE", "MTEXT", "SPLINE", "HATCH", "3DSOLID"})
        body = body + Groups{{0, kind}, {8, "0"}, {10, "1"}};
    // VERTEX and SEQEND are parts of the polyline. They must not be counted as unread kinds, or
    // each polyline would fill the report.
    body = body + Groups{{0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}, {0, "SEQEND"}};
    Groups blocks = section("BLOCKS", {{0, "BLOCK"}, {2, "X"}, {0, "LWPOLYLINE"}, {10, "2"}, {0, "ENDBLK"}});
    Drawing d(kit, dxf(section("ENTITIES", body) + blocks));
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_POLYLINE}));
    ASSERT_NE(d.da->dxf_report, nullptr);
    std::map<std::string, int32> counts;
    for (const auto& k : d.da->dxf_report->unread)
        counts[k.name] = k.count;
    EXPECT_EQ(
        counts,
        (std::map<std::string, int32>{
            {"LWPOLYLINE", 3}, {"ELLIPSE", 1}, {"MTEXT", 1}, {"SPLINE", 1}, {"HATCH", 1}, {"3DSOLID", 1}}));
    // Two LWPOLYLINE in the entities and one in a block make 3, and with five other kinds of one
    // each the sum is 8. The counts are compared as a map because their order does not matter
    // there; the check below looks at the order.
    EXPECT_EQ(d.da->dxf_report->UnreadCount(), 8);
    EXPECT_EQ(d.da->dxf_report->unread[0].name, "LWPOLYLINE"); // in the order met
}

TEST(KitDxfRealWorld, PaperSpaceEntitiesAreLeftOut) {
    ScopedKitDir kit(kKitMessages);
    Groups paper = line(100, 100, 200, 200);
    // The group goes behind the group 0, since in front of it it would belong to the entity
    // before. The value 1 marks paper space; the model line states 0 outright, so it is the value
    // that decides and not the presence of the group.
    paper.insert(paper.begin() + 1, {67, "1"});
    Groups model = line(0, 0, 1, 1);
    model.insert(model.begin() + 1, {67, "0"});
    Groups blocks =
        section("BLOCKS", Groups{{0, "BLOCK"}, {2, "*PAPER_SPACE"}} + paper + Groups{{0, "ENDBLK"}});
    Drawing d(kit, dxf(section("ENTITIES", paper + model + paper) + blocks));
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_LINE}));
    EXPECT_EQ(d.da->scrn_glb->dwg_box.max.x, 1.0);
    auto* block = item<QZ_BLOCK_ENT>(d.da->block_list, 0);
    ASSERT_NE(block, nullptr);
    // The block itself is kept, only its paper-space line is left out. The count of 3 below is
    // made of two lines from the entities and this one.
    EXPECT_EQ(LL_GET_LIST_COUNT(block->entities), 0);
    ASSERT_NE(d.da->dxf_report, nullptr);
    EXPECT_EQ(d.da->dxf_report->paper_space, 3);
}

TEST(KitDxfRealWorld, EntitiesExtrudedDownwardsComeInWorldCoordinates) {
    ScopedKitDir kit(kKitMessages);
    // With the extrusion (0, 0, -1) the plane's x axis points to world -x and its y axis stays, so
    // the plane is mirrored: (5, 2, 1) becomes (-5, 2, -1).
    const Groups down = {{210, "0"}, {220, "0"}, {230, "-1"}};
    Groups body = Groups{{0, "CIRCLE"}, {10, "5"}, {20, "2"}, {30, "1"}, {40, "1"}} + down +
                  Groups{{0, "ARC"}, {10, "5"}, {20, "2"}, {40, "1"}, {50, "0"}, {51, "90"}} + down +
                  Groups{{0, "POLYLINE"}} + down +
                  Groups{{0, "VERTEX"}, {10, "1"}, {20, "2"}, {42, "0.5"},
                         {0, "VERTEX"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}} +
                  Groups{{0, "INSERT"}, {2, "B"}, {10, "10"}, {20, "0"}, {50, "30"}} + down +
                  Groups{{0, "LINE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "2"}} + down;
    Drawing d(kit, dxf(section("ENTITIES", body)), false);
    ASSERT_EQ(d.types(), (std::vector<int>{QZ_CIRCLE, QZ_ARC, QZ_POLYLINE, QZ_INSERT, QZ_LINE}));
    auto* circle = static_cast<QZ_CIRCLE_ENT*>(d.entity(0)->data);
    EXPECT_EQ(circle->center.x, -5.0);
    EXPECT_EQ(circle->center.y, 2.0);
    EXPECT_EQ(circle->center.z, -1.0);
    auto* arc = static_cast<QZ_ARC_ENT*>(d.entity(1)->data);
    // Mirroring turns an angle a into 180 - a and reverses the direction. To stay
    // counter-clockwise the ends change places: 0 to 90 becomes 180 - 90 = 90 to 180 - 0 = 180.
    EXPECT_EQ(arc->start_angle, 90.0);
    EXPECT_EQ(arc->end_angle, 180.0);
    auto* pl = static_cast<QZ_POLYLINE_ENT*>(d.entity(2)->data);
    auto* v0 = static_cast<QZ_VERTEX_ENT*>(item<QZ_ENTITY>(pl->vertices, 0)->data);
    EXPECT_EQ(v0->location.x, -1.0);
    // The reversed direction also turns the sign of the bulge; with the old sign the segment would
    // bend to the other side.
    EXPECT_EQ(v0->bulge, -0.5);
    auto* ins = static_cast<QZ_INSERT_ENT*>(d.entity(3)->data);
    EXPECT_EQ(ins->insert.x, -10.0);
    // Mirroring after a turn by 30 degrees equals a turn by -30 after mirroring, so the insert
    // gets the x scale -1 and the rotation -30.
    EXPECT_EQ(ins->x_scale, -1.0);
    EXPECT_EQ(ins->rotation, -30.0);
    // The converted entities get the normal upward extrusion. If -1 were kept, a later user of the
    // extrusion would mirror them a second time.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.entity(i)->extrusion.z, 1.0) << i;
    // A line is given in world coordinates already.
    EXPECT_EQ(static_cast<QZ_LINE_ENT*>(d.entity(4)->data)->start.x, 1.0);
    // The box is that of the world coordinates: the circle at x = -5 with radius 1.
    EXPECT_EQ(d.da->scrn_glb->dwg_box.min.x, -6.0);
}

// An arc or circle of a tilted plane widens the box where the arbitrary-axis rule places it: with the
// extrusion (1, 0, 0) the plane's axes are world y and z, and its normal world x.
TEST(KitDxfRealWorld, TheBoxTakesTiltedCirclesAndArcsWhereTheyAreDrawn) {
    ScopedKitDir kit(kKitMessages);
    const Groups east = {{210, "1"}, {220, "0"}, {230, "0"}};
    struct Case {
        Groups entity;
        double minX, minY, maxX, maxY;
    };
    // The first centre (3, 4, 5) has x along world y, y along world z and height along world x, so
    // it lies at world (5, 3, 4). Radius 10 gives y from -7 to 13, while x stays at 5 because the
    // circle is seen from its edge. The normal (1, 0, 1) of the last case is not of length 1 and
    // has to be scaled first; x then reaches 2 * cos 45, about 1.41.
    const Case cases[] = {
        {Groups{{0, "CIRCLE"}, {10, "3"}, {20, "4"}, {30, "5"}, {40, "10"}} + east, 5, -7, 5, 13},
        // The quarter from the plane's x axis to its y axis: from (5, 13) in plan to (5, 3).
        {Groups{{0, "ARC"}, {10, "3"}, {20, "4"}, {30, "5"}, {40, "10"}, {50, "0"}, {51, "90"}} + east, 5, 3,
         5, 13},
        // Half a turn about a normal of 45 degrees between x and z: x reaches C.x +- r cos 45.
        {Groups{
             {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2"}, {210, "1"}, {220, "0"}, {230, "1"}},
         -std::sqrt(2.0), -2, std::sqrt(2.0), 2},
    };
    for (const Case& c : cases) {
        Drawing d(kit, dxf(section("ENTITIES", c.entity)), false);
        ASSERT_EQ(d.types().size(), 1u);
        const QZ_RECT_3D& box = d.da->scrn_glb->dwg_box;
        EXPECT_NEAR(box.min.x, c.minX, 1e-9);
        EXPECT_NEAR(box.min.y, c.minY, 1e-9);
        EXPECT_NEAR(box.max.x, c.maxX, 1e-9);
        EXPECT_NEAR(box.max.y, c.maxY, 1e-9);
    }
}

// Layer names are one layer's whatever the case of their letters, as the drawing's code page or UTF-8
// reads them.
TEST(KitDxfTables, LayerNamesAreComparedWithoutCaseInTheDrawingsCodePage) {
    struct Case {
        const char *a, *b;
        // The value 0 stands for a drawing that names no code page.
        int16 codePage;
        int16 same;
    };
    // The same bytes can be one letter in one page and two signs in another, as D7 and F7 show for
    // 1251 and 1252, so names must be decoded before their case is folded. Folding byte by byte
    // would also change the second half of double-byte characters. Text that is valid UTF-8 is
    // read as such even when a code page is given. A null name equals an empty one.
    const Case cases[] = {
        {"Walls", "wALLS", 0, 1},
        {"", nullptr, 0, 1},
        {"Wall", "Walls", 0, 0},
        {"\xC4USSERE", "\xE4ussere", 1252, 1},      // the ANSI code page of Western drawings
        {"\xC4USSERE", "\xE4ussere", 0, 1},         // and the one taken when the drawing gives none
        {"\x8A", "\x9A", 1252, 1},                  // S caron
        {"\xD7", "\xF7", 1252, 0},                  // multiplication and division signs
        {"\xD7", "\xF7", 1251, 1},                  // CHE
        {"\xA8", "\xB8", 1251, 1},                  // IO
        {"\xA8", "\xB8", 1252, 0},                  // diaeresis and cedilla
        {"\xC3\x84USSERE", "\xC3\xA4ussere", 0, 1}, // UTF-8
        {"\xD0\x94\xD0\x9E\xD0\xA0\xD0\x9E\xD0\x93\xD0\x90",
         "\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", 1252, 1},
        // Both ends of each range of Cyrillic capitals, in code page 1251 and in UTF-8.
        {"\xC0", "\xE0", 1251, 1},      // A
        {"\xDF", "\xFF", 1251, 1},      // YA
        {"\xDF", "\xE0", 1251, 0},      // YA and a
        {"\x80", "\x90", 1251, 1},      // DJE
        {"\x8F", "\x9F", 1251, 1},      // DZHE
        {"\xD0\x90", "\xD0\xB0", 0, 1}, // A
        {"\xD0\xAF", "\xD1\x8F", 0, 1}, // YA
        {"\xD0\xAF", "\xD0\xB0", 0, 0}, // YA and a
        {"\xD0\x80", "\xD1\x90", 0, 1}, // IE with grave
        {"\xD0\x8F", "\xD1\x9F", 0, 1}, // DZHE
        // Other pages fold in their own letters, and only in case.
        {"\xC1", "\xE1", 1253, 1}, // ALPHA
        {"\xD9", "\xF9", 1253, 1}, // OMEGA
        {"\xD3", "\xF2", 1253, 1}, // SIGMA and final sigma
        {"\xFC", "\xDC", 1253, 0}, // omicron and alpha with tonos
        {"\xA3", "\xB3", 1250, 1}, // L with stroke
        {"\xDD", "\xFD", 1254, 0}, // dotted capital I and dotless small i
        {"\xDD", "i", 1254, 0},
        {"\xC4\xB0L", "il", 0, 0},        // UTF-8 dotted capital I
        {"\x83\x41", "\x83\x61", 932, 0}, // two katakana whose second bytes are A and a
        {"\x82\x60", "\x82\x81", 932, 1}, // full-width A and a
        {"\xA3\xC1", "\xA3\xE1", 936, 1}, // full-width A and a
        {"\xA3\xC1", "\xA3\xE1", 949, 1},
        {"\xA2\xCF", "\xA2\xE9", 950, 1},
        {"\xFF\xFF", "\xFF\xFF", 932, 1}, // undecodable bytes are themselves
        {"\xFF\xFE", "\xFF\xFF", 932, 0},
    };
    // The message replaces a null name by a word, since writing a null char pointer to a stream is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(qz_same_layer_name(c.a, c.b, c.codePage), c.same)
            << (c.a ? c.a : "null") << " " << c.codePage;
}

TEST(KitDxfRealWorld, TheBoxCoversEveryEntityDrawn) {
    ScopedKitDir kit(kKitMessages);
    // The arc must stay first and keep its six groups: the second drawing further down is cut from
    // the start of this list.
    Groups body = Groups{{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "350"}, {51, "10"}} +
                  Groups{{0, "SOLID"}, {10, "-10"}, {20, "0"},  {11, "-9"}, {21, "0"},
                         {12, "-10"},  {22, "1"},   {13, "-9"}, {23, "1"}} +
                  Groups{{0, "3DFACE"}, {10, "0"},   {20, "-20"}, {11, "1"},  {21, "-20"},
                         {12, "1"},     {22, "-19"}, {13, "0"},   {23, "-19"}} +
                  Groups{{0, "DIMENSION"}, {2, "*D1"}, {10, "0"}, {20, "30"}, {11, "1"}, {21, "29"}} +
                  Groups{{0, "INSERT"}, {2, "B"}, {10, "100"}, {20, "0"}, {41, "2"}, {42, "2"}, {50, "90"}};
    Groups blocks = section("BLOCKS", Groups{{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}} +
                                          line(0, 0, 3, 0) + Groups{{0, "ENDBLK"}, {0, "BLOCK"}, {2, "*D1"}} +
                                          line(5, 31, 6, 31) + Groups{{0, "ENDBLK"}});
    Drawing d(kit, dxf(section("ENTITIES", body) + blocks));
    const QZ_RECT_3D& box = d.da->scrn_glb->dwg_box;
    EXPECT_EQ(box.min.x, -10.0);         // the solid
    EXPECT_EQ(box.min.y, -20.0);         // the face
    // The dimension's own points reach only y = 30. The 31 comes from the line in the block *D1
    // that the dimension names, so dimensions have to be followed into their blocks like inserts.
    EXPECT_EQ(box.max.y, 31.0);          // the dimension's block
    EXPECT_NEAR(box.max.x, 100.0, 1e-9); // the insert: its line runs from (100, 0) to (100, 6)
    // The arc from 350 to 10 degrees passes 0 degrees: x reaches 1 only there.
    Drawing arcOnly(kit, dxf(section("ENTITIES", Groups(body.begin(), body.begin() + 6))), false);
    EXPECT_EQ(arcOnly.da->scrn_glb->dwg_box.max.x, 1.0);
    // The ends of the arc lie at sin 350, about -0.17, and sin 10, about 0.17; the arc does not
    // pass 90 degrees, so the higher end is the upper edge. The factor turns degrees into radians.
    EXPECT_NEAR(arcOnly.da->scrn_glb->dwg_box.max.y, std::sin(10 * 0.01745329252), 1e-9);
}

TEST(KitDxfRealWorld, FullListsCutPolylinesWithANoteAndBlocksThatInsertThemselvesAreNoted) {
    ScopedKitDir kit(kKitMessages);
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n5\n7F\n8\nROAD\n";
    // Five vertices more than the list can count. The reader has to go on to SEQEND after the list
    // is full; otherwise the remaining VERTEX groups would be taken for entities and the point
    // after them could be lost.
    for (int i = 0; i < INT16_MAX + 5; ++i)
        text += "0\nVERTEX\n10\n" + std::to_string(i % 100) + "\n";
    text += "0\nSEQEND\n0\nPOINT\n10\n1\n0\nENDSEC\n";
    // A inserts B and B inserts A, while C leads into that loop from outside. Following the
    // inserts without remembering the blocks already entered would not come to an end.
    text += dxf(section("BLOCKS", {{0, "BLOCK"},
                                   {2, "A"},
                                   {0, "INSERT"},
                                   {2, "B"},
                                   {0, "ENDBLK"},
                                   {0, "BLOCK"},
                                   {2, "B"},
                                   {0, "INSERT"},
                                   {2, "A"},
                                   {0, "ENDBLK"},
                                   {0, "BLOCK"},
                                   {2, "C"},
                                   {0, "INSERT"},
                                   {2, "A"},
                                   {0, "ENDBLK"}}));
    Drawing d(kit, text);
    EXPECT_EQ(d.types(), (std::vector<int>{QZ_POLYLINE, QZ_POINT}));
    ASSERT_NE(d.da->dxf_report, nullptr);
    ASSERT_EQ(d.da->dxf_report->cut.size(), 1u);
    const QZ_DXF_REPORT::CutPolyline& cut = d.da->dxf_report->cut[0];
    EXPECT_EQ(cut.handle, "7F");
    EXPECT_EQ(cut.layer, "ROAD");
    // The report gives both numbers, 32772 met and 32767 kept, together with handle and layer, so
    // the polyline that lost its end can be found in the drawing.
    EXPECT_EQ(cut.vertices, INT16_MAX + 5);
    EXPECT_EQ(cut.kept, INT16_MAX);
    // C inserts a loop but is not in one.
    EXPECT_EQ(d.da->dxf_report->self_inserts, (std::vector<std::string>{"A", "B"}));
}
