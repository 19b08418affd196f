/*
 * Loads shape fonts from binary files and checks the lists of pen commands that come out. The
 * record helper builds 71-byte records, the tests write them to a temporary folder, and
 * QZ_GET_SHAPE_TABLE files each shape in the slot of its number. A shape's list starts with its
 * header item, followed by its commands in file order. The last test replays the installed font
 * stroke by stroke to check its drawing limits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KitTestUtil.h"
#include "cadkit/qz_database.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_shape.h"

namespace {

// Code 0 starts a shape: the number is in bytes 2 and 3, the name starts at byte 4, and three
// 16-bit values fill bytes 65 to 70, low byte first. Other codes are commands with their operands
// from byte 2. The name is copied without its terminator and relies on the zero fill, so it must
// stay short of byte 65.
std::string record(unsigned code, unsigned number, const char* name, const unsigned char* ops = nullptr,
                   int nops = 0, int16 h1 = 0, int16 h2 = 0, int16 h3 = 0) {
    std::string r(71, '\0');
    r[0] = char(code & 0xff);
    r[1] = char(code >> 8);
    if (code == 0) {
        r[2] = char(number & 0xff);
        r[3] = char(number >> 8);
        std::memcpy(&r[4], name, std::strlen(name));
        r[65] = char(h1 & 0xff);
        r[66] = char((h1 >> 8) & 0xff);
        r[67] = char(h2 & 0xff);
        r[68] = char((h2 >> 8) & 0xff);
        r[69] = char(h3 & 0xff);
        r[70] = char((h3 >> 8) & 0xff);
    } else {
        for (int i = 0; i < nops; ++i)
            r[2 + i] = char(ops[i]);
    }
    return r;
}

// Owns what a load puts into the arrays. The slots must start out null so that unused ones can be
// told apart, and the destructor also runs when an ASSERT leaves the test early.
struct Tables {
    LL_LIST_HDR* shapes[QZ_MAX_SHAPES] = {};
    char* names[QZ_MAX_SHAPES] = {};
    ~Tables() { QZ_PURGE_SHAPE_TABLES(shapes, names); }
};

} // namespace

TEST(KitShapes, AShapeGetsItsHeaderAndCommands) {
    ScopedKitDir kit;
    const unsigned char two[] = {4, 10};
    const unsigned char thirteen[] = {1, 2, 3, 4, 5, 6, 7};
    kit.write("txt.dsc", record(0, 0, "FONT", nullptr, 0, 21, 7, 2) + record(0, 65, "A") +
                             record(2, 0, "", two, 2) + record(7, 0, "") + record(12, 0, "") +
                             record(13, 0, "", thirteen, 7) + record(99, 0, "") + record(0, 97, "a"));
    Tables t;
    EXPECT_EQ(QZ_GET_SHAPE_TABLE((kit.path() + "/txt.dsc").c_str(), t.shapes, t.names, 1), 0);
    ASSERT_NE(t.shapes[0], nullptr);
    auto* font = static_cast<QZ_SHAPE_HDR*>(t.shapes[0]->first->data);
    EXPECT_EQ(font->above, 21);
    EXPECT_EQ(font->below, 7);
    EXPECT_EQ(font->modes, 2);
    ASSERT_NE(t.shapes[65], nullptr);
    LL_LIST_HDR* a = t.shapes[65];
    // Records 7 and 99 leave no item behind, and the second shape header ends this list and starts
    // the one for 97.
    ASSERT_EQ(a->count, 4); // header, 2, 12, 13
    EXPECT_EQ(a->first->data_type, 0);
    EXPECT_EQ(static_cast<QZ_SHAPE_HDR*>(a->first->data)->number, 65);
    LL_LIST_ITEM* cmd = a->first->next;
    EXPECT_EQ(cmd->data_type, 2);
    EXPECT_EQ(static_cast<unsigned char*>(cmd->data)[0], 4);
    EXPECT_EQ(static_cast<unsigned char*>(cmd->data)[1], 10);
    EXPECT_EQ(cmd->next->data_type, 12);
    // Command 12 has no operands but still takes a place in the list, so code walking a shape must
    // expect null data.
    EXPECT_EQ(cmd->next->data, nullptr);
    EXPECT_EQ(cmd->next->next->data_type, 13);
    EXPECT_EQ(static_cast<unsigned char*>(cmd->next->next->data)[6], 7);
    EXPECT_STREQ(t.names[65], "A");
    EXPECT_STREQ(t.names[0], "FONT");
    EXPECT_NE(t.shapes[97], nullptr);
    EXPECT_EQ(t.names[97], nullptr); // a lower-case name is not kept
}

TEST(KitShapes, WithoutTheNameFlagNoNamesAreKept) {
    ScopedKitDir kit;
    kit.write("f.dsc", record(0, 65, "A"));
    Tables t;
    EXPECT_EQ(QZ_GET_SHAPE_TABLE((kit.path() + "/f.dsc").c_str(), t.shapes, t.names, 0), 0);
    EXPECT_NE(t.shapes[65], nullptr);
    EXPECT_EQ(t.names[65], nullptr);
}

TEST(KitShapes, ShortMissingAndStrayRecords) {
    ScopedKitDir kit;
    Tables t;
    EXPECT_EQ(QZ_GET_SHAPE_TABLE((kit.path() + "/none.dsc").c_str(), t.shapes, t.names, 1), 1);
    // One byte less than a record is not read as one. The load still gives 0, so success does not
    // mean that any shape was found; 1 is for a file that cannot be opened.
    kit.write("short.dsc", std::string(70, '\0'));
    EXPECT_EQ(QZ_GET_SHAPE_TABLE((kit.path() + "/short.dsc").c_str(), t.shapes, t.names, 1), 0);
    for (auto* s : t.shapes)
        EXPECT_EQ(s, nullptr);
    // Commands before any shape and shapes past the table are passed over.
    const unsigned char two[] = {1, 1};
    // The command behind shape 300 has to be dropped along with it. Otherwise it would be added to
    // whichever shape came before.
    kit.write("stray.dsc", record(2, 0, "", two, 2) + record(0, 300, "BIG") + record(2, 0, "", two, 2) +
                               record(0, 66, "B") + record(0, 66, "B"));
    EXPECT_EQ(QZ_GET_SHAPE_TABLE((kit.path() + "/stray.dsc").c_str(), t.shapes, t.names, 1), 0);
    ASSERT_NE(t.shapes[66], nullptr);
    EXPECT_EQ(t.shapes[66]->count, 1); // replaced by the second B
}

TEST(KitShapes, ShapeTypeSizes) {
    for (int16 k : {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 13, 14, 15, 16}) {
        void* p = QZ_CREATE_SHAPE_TYPE(k);
        EXPECT_NE(p, nullptr) << k;
        free(p);
    }
    // Null here is not a failed allocation: neither 7 nor 12 has operand storage.
    EXPECT_EQ(QZ_CREATE_SHAPE_TYPE(7), nullptr);
    EXPECT_EQ(QZ_CREATE_SHAPE_TYPE(12), nullptr);
}

TEST(KitShapes, ADataAreaPurgeFreesItsFont) {
    ScopedKitDir kit;
    kit.write("txt.dsc", record(0, 0, "FONT") + record(0, 65, "A"));
    // The font is loaded straight into the data area's own arrays, so its purge is the one
    // release. Purging the tables separately as well would free them twice.
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    EXPECT_EQ(QZ_GET_SHAPE_TABLE((kit.path() + "/txt.dsc").c_str(), da->scrn_glb->font,
                                 da->scrn_glb->font_names, 1),
              0);
    EXPECT_EQ(QZ_PURGE_DATA_AREA(da), 0); // the sanitizer checks nothing is left
}

// The installed font: every printable character and the three special symbols, each a program of pen
// moves that stays in its cell and leaves the pen up at the start of the next character.
TEST(KitShapes, TheInstalledFontHasEveryCharacter) {
    Tables t;
    std::string path = std::string(QAR_SOURCE_DIR) + "/resources/cadkit/txt.dsc";
    ASSERT_EQ(QZ_GET_SHAPE_TABLE(path.c_str(), t.shapes, t.names, 1), 0);
    ASSERT_NE(t.shapes[0], nullptr);
    auto* font = static_cast<QZ_SHAPE_HDR*>(t.shapes[0]->first->data);
    EXPECT_EQ(font->above, 12);
    EXPECT_EQ(font->below, 4);
    EXPECT_EQ(font->modes, 0);
    std::vector<int> wanted;
    for (int c = 32; c <= 126; ++c)
        wanted.push_back(c);
    for (int c : {256, 257, 258})
        wanted.push_back(c);
    for (int c : wanted) {
        ASSERT_NE(t.shapes[c], nullptr) << c;
        // The position is relative to the character's start on the baseline, with the pen up.
        int x = 0, y = 0, strokes = 0;
        bool down = false;
        for (LL_LIST_ITEM* it = t.shapes[c]->first->next; it; it = it->next) {
            auto* op = static_cast<unsigned char*>(it->data);
            if (it->data_type == 5) {
                down = op[0] == 1;
            } else if (it->data_type == 3) {
                // Offsets are signed bytes: 254 has to be read as -2, or a move to the left would
                // jump far to the right.
                x += static_cast<signed char>(op[0]);
                y += static_cast<signed char>(op[1]);
                strokes += down ? 1 : 0;
                // The cell is 0 to 8 wide and -4 to 12 high, matching the header's below and
                // above. Moves with the pen up are exempt, since the closing advance to x = 12
                // goes past the cell.
                if (down) {
                    EXPECT_GE(x, 0) << c;
                    EXPECT_LE(x, 8) << c;
                    EXPECT_GE(y, -4) << c;
                    EXPECT_LE(y, 12) << c;
                }
            } else {
                ADD_FAILURE() << "command " << it->data_type << " in shape " << c;
            }
        }
        EXPECT_EQ(x, 12) << c;
        EXPECT_EQ(y, 0) << c;
        EXPECT_FALSE(down) << c;
        // A blank must draw nothing, and every other character at least one stroke, so an empty
        // program in the font file is caught.
        EXPECT_EQ(strokes > 0, c != ' ') << c;
    }
}
