// Every text the program's sources load from the string table by number is in the table: the named
// message ids, the literal ids handed to the loaders, and those in the tables of messages.
#include "platform/base/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The source without its comments and the contents of its string and character literals, line by line.
std::string CodeOf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    enum { Code, Line, Block, String, Char } state = Code;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/') {
                state = Line;
            } else if (c == '/' && next == '*') {
                state = Block;
                ++i;
            } else {
                out += c;
                if (c == '"')
                    state = String;
                else if (c == '\'')
                    state = Char;
            }
            break;
        case Line:
            if (c == '\n') {
                out += c;
                state = Code;
            }
            break;
        case Block:
            if (c == '\n')
                out += c;
            else if (c == '*' && next == '/') {
                state = Code;
                ++i;
            }
            break;
        case String:
        case Char:
            if (c == '\\') {
                ++i;
            } else if (c == (state == String ? '"' : '\'')) {
                out += c;
                state = Code;
            } else if (c == '\n') {
                out += c;
            }
            break;
        }
    }
    return out;
}

// Where the sources name a string-table id: a named message constant, a literal id handed to one of the
// loaders (the string reader, the message-box text helpers, the gauges, the applied-edit and exclusive
// questions, the calculation's break boxes, the validators), or a pair of ids closing a table row.
const std::regex& IdPatterns() {
    static const std::regex patterns(
        R"(\bIDS_\w+\s*=\s*(\d+))"
        R"(|\b(?:Load|Text|DialogText|SegmentError|CheckAppliedEdits|SetMessageTextId|SetDetailTextId)\(\s*(\d+)\s*[,)])"
        R"(|\b(?:SayId|TellParallelError|ReportDBWarning|GeometryBreak|FindUnappliedEdit)\([^,()]*,\s*(\d+)\s*[,)])"
        R"(|\bBreak\(\s*(\d+)\s*,)"
        R"(|\b(?:Transactor\s+\w+|BeginExclusive)\((?:[^,()]*,\s*)?(\d+)\s*,\s*(\d+))"
        R"(|\b(?:SetSavePrompt|savePromptId)\(\s*(\d+))"
        R"(|\bCanCloseMessageId\(\)\s*(?:override\s*)?\{\s*return\s+(\d+))"
        R"(|\bmessageId\s*=\s*(\d+))"
        R"(|\bFPictureValidator>?\([^,()]*,\s*(\d+))"
        R"(|\}\s*,\s*(\d{5})\s*,\s*(\d{5})\s*\})");
    return patterns;
}

// Ids have three digits at least; most lines have none, and the patterns need not look at them.
bool HasNumber(const std::string& line) {
    int run = 0;
    for (char c : line)
        if ((run = (c >= '0' && c <= '9') ? run + 1 : 0) == 3)
            return true;
    return false;
}

// Each id the sources load, with the first place that names it (0 says "no message" and is left out).
std::map<unsigned, std::string> LoadedIds() {
    std::map<unsigned, std::string> ids;
    const fs::path root = QAR_SOURCE_DIR;
    for (const char* dir : {"platform", "cadkit", "NOBJECT", "ACOUSTIC", "CALCSND", "SCRNENTY", "UI", "TABLES",
                            "tools", "app"}) {
        if (!fs::exists(root / dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::istringstream code(CodeOf(text.str()));
            int number = 0;
            for (std::string line; std::getline(code, line);) {
                ++number;
                if (!HasNumber(line))
                    continue;
                for (std::sregex_iterator m(line.begin(), line.end(), IdPatterns()), end; m != end; ++m)
                    for (std::size_t g = 1; g < m->size(); ++g)
                        if ((*m)[g].matched && std::stoul((*m)[g].str()) != 0)
                            ids.emplace(unsigned(std::stoul((*m)[g].str())),
                                        fs::relative(entry.path(), root).string() + ":" +
                                            std::to_string(number));
            }
        }
    }
    return ids;
}

} // namespace

TEST(StringIds, EveryIdTheSourcesLoadIsInTheStringTable) {
    const std::map<unsigned, std::string> ids = LoadedIds();
    // The scan finds the ids it should: named ones, literal ones and those of tables.
    for (unsigned id : {25606u, 26004u, 26030u, 25617u, 25654u, 32508u, 25032u, 25639u, 25088u, 25093u})
        EXPECT_EQ(ids.count(id), 1u) << id << " not found by the scan";
    ASSERT_GT(ids.size(), 150u);
    std::string missing;
    for (const auto& [id, where] : ids)
        if (!ApplicationModule()->Find(id))
            missing += "\n  " + std::to_string(id) + " (" + where + ")";
    EXPECT_TRUE(missing.empty()) << "ids without a text in resources/strings.tsv:" << missing;
}

TEST(StringIds, TheContourGaugeNamesEveryStepOfANode) {
    for (const auto& [id, text] : std::map<unsigned, std::string>{
             {26004, "Building energy list"}, {26005, "Building elemental triangles"},
             {26007, "Subdividing elementals"}}) {
        const std::string* found = ApplicationModule()->Find(id);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(*found, text);
    }
}
