// Every text the program's sources load from the string table by number is in the table: the named
// message ids, the literal ids handed to the loaders, and those in the tables of messages.
#include "platform/base/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// Every source file of the program, its code without comments and literals.
std::vector<std::pair<std::string, std::string>> ProgramCode() {
    std::vector<std::pair<std::string, std::string>> out;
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
            out.emplace_back(fs::relative(entry.path(), root).string(), CodeOf(text.str()));
        }
    }
    return out;
}

// Each id the sources load, with the first place that names it (0 says "no message" and is left out).
std::map<unsigned, std::string> LoadedIds() {
    std::map<unsigned, std::string> ids;
    for (const auto& [file, text] : ProgramCode()) {
        std::istringstream code(text);
        int number = 0;
        for (std::string line; std::getline(code, line);) {
            ++number;
            if (!HasNumber(line))
                continue;
            for (std::sregex_iterator m(line.begin(), line.end(), IdPatterns()), end; m != end; ++m)
                for (std::size_t g = 1; g < m->size(); ++g)
                    if ((*m)[g].matched && std::stoul((*m)[g].str()) != 0)
                        ids.emplace(unsigned(std::stoul((*m)[g].str())), file + ":" + std::to_string(number));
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

namespace {

// A text loaded into a buffer: where, the id and how many characters the buffer holds.
struct BufferedLoad {
    std::string where;
    unsigned id;
    int holds;
};

// The loads through a sized string loader (FResourceString name(module, size), or the dialogs' DialogText
// and its buffer), their ids found as literals, named constants, or the arguments of the calls of the
// function or lambda whose parameter the load takes.
std::vector<BufferedLoad> BufferedLoads() {
    const auto code = ProgramCode();
    std::map<std::string, long> named;
    const std::regex constant(R"(\b(\w+)\s*=\s*(\d+)\s*[;,}])");
    for (const auto& [file, text] : code)
        for (std::sregex_iterator m(text.begin(), text.end(), constant), end; m != end; ++m)
            named.emplace((*m)[1].str(), std::stol((*m)[2].str()));
    // A literal, or a constant's name (IDS_..., kName); a variable's name is no id.
    const auto value = [&](const std::string& token, long& out) {
        if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0]))) {
            out = std::stol(token);
            return true;
        }
        const bool constantName = token.size() > 1 && (std::isupper(static_cast<unsigned char>(token[0])) ||
                                                        (token[0] == 'k' && std::isupper(static_cast<unsigned char>(token[1]))));
        auto it = constantName ? named.find(token) : named.end();
        return it != named.end() && (out = it->second, true);
    };
    // The ids a function or lambda called name is called with in text.
    const auto idsOfCalls = [&](const std::string& text, const std::string& name) {
        std::vector<unsigned> ids;
        const std::regex call("\\b" + name + R"(\(\s*(\w+)\s*[,)])");
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m)
            if (long id = 0; value((*m)[1].str(), id) && id > 0)
                ids.push_back(unsigned(id));
        return ids;
    };
    std::vector<BufferedLoad> loads;
    const std::regex declaration(R"(\bFResourceString\s+(\w+)\s*\((?:[^,()]|\(\))*,\s*(\w+)\s*\))");
    const std::regex definition(R"(\b(\w+)\s*(?:\(([^()]*)\)\s*(?:const\s*)?\{|=\s*\[[^\]]*\]\s*\(([^()]*)\)))");
    for (const auto& [file, text] : code) {
        for (std::sregex_iterator d(text.begin(), text.end(), declaration), end; d != end; ++d) {
            long size = 0;
            if (!value((*d)[2].str(), size))
                continue;
            // The loader's scope: up to the brace that closes the block it is declared in.
            std::size_t stop = std::size_t(d->position() + d->length());
            for (int depth = 0; stop < text.size() && depth >= 0; ++stop)
                depth += text[stop] == '{' ? 1 : text[stop] == '}' ? -1 : 0;
            const std::string scope = text.substr(std::size_t(d->position()), stop - std::size_t(d->position()));
            const std::regex load("\\b" + (*d)[1].str() + R"(\.Load\(\s*(\w+)\s*\))");
            for (std::sregex_iterator l(scope.begin(), scope.end(), load); l != end; ++l) {
                const std::size_t at = std::size_t(d->position() + l->position());
                const std::string where =
                    file + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + long(at), '\n'));
                const std::string arg = (*l)[1].str();
                if (long id = 0; value(arg, id)) {
                    loads.push_back({where, unsigned(id), int(size)});
                    continue;
                }
                // A parameter: of the nearest function or lambda before the load that takes it.
                std::string function;
                const std::string before = text.substr(0, at);
                for (std::sregex_iterator f(before.begin(), before.end(), definition); f != end; ++f) {
                    const std::string params = (*f)[2].matched ? (*f)[2].str() : (*f)[3].str();
                    if (std::regex_search(params, std::regex("\\b" + arg + "\\b")))
                        function = (*f)[1].str();
                }
                for (unsigned id : function.empty() ? std::vector<unsigned>{} : idsOfCalls(text, function))
                    loads.push_back({where + " (" + function + ")", id, int(size)});
            }
        }
        // The dialogs' texts are loaded into a buffer of 200 characters with its terminator.
        for (unsigned id : idsOfCalls(text, "DialogText"))
            loads.push_back({file + " (DialogText)", id, 199});
    }
    return loads;
}

} // namespace

// No text of the string table is cut by the buffer the program loads it into.
TEST(StringIds, EveryTextFitsTheBufferItIsLoadedInto) {
    const std::vector<BufferedLoad> loads = BufferedLoads();
    // The scan finds the loads it should: literal ids, named ones, and those handed to a helper.
    const auto found = [&](unsigned id, const std::string& file) {
        for (const BufferedLoad& l : loads)
            if (l.id == id && l.where.rfind(file, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(found(25145, "UI/cadwindow/FQZData.cpp"));
    EXPECT_TRUE(found(25104, "UI/imports/FDXFInput.cpp"));
    EXPECT_TRUE(found(25039, "UI/imports/FDXFInput.cpp"));
    EXPECT_TRUE(found(25602, "UI/views/FArcView.cpp"));
    EXPECT_TRUE(found(31127, "TABLES/FTableView.cpp"));
    EXPECT_TRUE(found(25698, "UI/dialogs/input/FSpreadDialog.cpp"));
    ASSERT_GT(loads.size(), 120u);
    std::string cut;
    for (const BufferedLoad& l : loads)
        if (const std::string* text = ApplicationModule()->Find(l.id); text && int(text->size()) > l.holds)
            cut += "\n  " + std::to_string(l.id) + " (" + std::to_string(text->size()) + " characters) in " +
                   std::to_string(l.holds) + " at " + l.where;
    EXPECT_TRUE(cut.empty()) << "texts longer than their buffers:" << cut;
}
