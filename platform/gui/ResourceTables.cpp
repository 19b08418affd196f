/*
 * Turns tab-separated text into menu trees, accelerator lists and tool-bar entries, and hands out
 * the built-in texts by id or name. The three parsers share one path: ForEachLine strips the
 * indentation and passes on each line that has content, SplitTabs cuts it into fields, and ParseId
 * checks the command number. A line that fits no known form throws with its line number, so a
 * caller never gets a partial table. Lookups that find nothing give an empty view, which the
 * parsers turn into an empty table.
 */
#include "platform/gui/ResourceTables.h"

#include <stdexcept>
#include <string>

#include "qar_gui_resources.inc"

namespace {

// Empty fields are kept and the result has at least one field, so callers may read f[0] unchecked.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.emplace_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

// Runs after the split, so a text can hold a tab: Open\tCtrl+O, written with backslash and t,
// stays one field until here. A backslash before any other character, or at the end, is kept.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 't' || s[i + 1] == '\\')) {
            out += s[i + 1] == 't' ? '\t' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

int ParseId(const std::string& s, int lineNo) {
    std::size_t used = 0;
    int id = 0;
    try {
        id = std::stoi(s, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi stops at the first non-digit, so 12x gives used 2 against size 3 and is refused. Zero
    // is refused too, as FirstCommandOf returns it for no command.
    if (used != s.size() || s.empty() || id <= 0)
        throw std::runtime_error("bad command id on line " + std::to_string(lineNo));
    return id;
}

// Depth is the number of leading tabs. Blank lines and # lines are skipped but still counted, so
// reported numbers match the text.
template <class F> void ForEachLine(std::string_view text, F f) {
    int lineNo = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t depth = 0;
        while (depth < line.size() && line[depth] == '\t')
            ++depth;
        const std::string_view body = line.substr(depth);
        if (!body.empty() && body[0] != '#')
            f(static_cast<int>(depth), body, lineNo);
        if (end == text.size())
            break;
        start = end + 1;
    }
}

} // namespace

std::vector<TMenuEntry> ParseMenuTable(std::string_view text) {
    std::vector<TMenuEntry> top;
    // stack[d] is the list that takes entries of depth d.
    std::vector<std::vector<TMenuEntry>*> stack{&top};
    ForEachLine(text, [&](int depth, std::string_view body, int lineNo) {
        if (depth + 1 > static_cast<int>(stack.size()))
            throw std::runtime_error("entry nested below no popup on line " + std::to_string(lineNo));
        // Drops the lists of deeper popups before anything is added here, since growing this list
        // can move its entries and leave those pointers dangling. After a popup at depth 0 the
        // stack holds 2 lists, so depth 1 is accepted and depth 2 throws.
        stack.resize(static_cast<std::size_t>(depth) + 1);
        const std::vector<std::string> f = SplitTabs(body);
        TMenuEntry e;
        if (f[0] == "POPUP" && f.size() == 2) {
            e.kind = TMenuEntry::Popup;
            e.text = Unescape(f[1]);
            stack.back()->push_back(std::move(e));
            // The address must come from the stored entry, as e is a local that has been moved
            // from.
            stack.push_back(&stack.back()->back().children);
        } else if (f[0] == "ITEM" && (f.size() == 3 || (f.size() == 4 && f[3] == "GRAYED"))) {
            e.kind = TMenuEntry::Item;
            e.id = ParseId(f[1], lineNo);
            e.text = Unescape(f[2]);
            e.grayed = f.size() == 4;
            stack.back()->push_back(std::move(e));
        } else if (f[0] == "SEPARATOR" && f.size() == 1) {
            e.kind = TMenuEntry::Separator;
            stack.back()->push_back(std::move(e));
        } else {
            throw std::runtime_error("malformed menu entry on line " + std::to_string(lineNo));
        }
    });
    return top;
}

std::vector<TAccelerator> ParseAcceleratorTable(std::string_view text) {
    std::vector<TAccelerator> out;
    ForEachLine(text, [&](int depth, std::string_view body, int lineNo) {
        const std::vector<std::string> f = SplitTabs(body);
        // Accelerators have no nesting, so an indented line is an error.
        if (depth != 0 || f.size() != 2 || f[0].empty())
            throw std::runtime_error("malformed accelerator on line " + std::to_string(lineNo));
        out.push_back({f[0], ParseId(f[1], lineNo)});
    });
    return out;
}

std::vector<TToolEntry> ParseToolBarTable(std::string_view text) {
    std::vector<TToolEntry> out;
    ForEachLine(text, [&](int depth, std::string_view body, int lineNo) {
        const std::vector<std::string> f = SplitTabs(body);
        TToolEntry e;
        if (depth == 0 && f[0] == "SEPARATOR" && f.size() == 1) {
            e.kind = TToolEntry::Separator;
        } else if (depth == 0 && (f[0] == "BUTTON" || f[0] == "TOGGLE") && f.size() == 3) {
            e.kind = f[0] == "BUTTON" ? TToolEntry::Button : TToolEntry::Toggle;
            e.id = ParseId(f[1], lineNo);
            e.name = f[2];
        } else if (depth == 0 && f[0] == "GROUP" && f.size() == 4 && f[1].size() == 1) {
            e.kind = TToolEntry::Group;
            e.group = f[1][0];
            e.id = ParseId(f[2], lineNo);
            e.name = f[3];
        } else {
            throw std::runtime_error("malformed tool-bar entry on line " + std::to_string(lineNo));
        }
        out.push_back(std::move(e));
    });
    return out;
}

std::string_view MenuResource(int id) {
    return id == 100 ? std::string_view(kQarMenu100) : std::string_view();
}
std::string_view AcceleratorResource(int id) {
    return id == 100 ? std::string_view(kQarAccel100) : std::string_view();
}
std::string_view ToolBarResource() {
    return kQarToolBar;
}

std::string_view HelpResource(std::string_view name) {
    for (const auto& page : kQarHelpPages)
        if (name == page.name)
            return page.text;
    return {};
}

int FirstCommandOf(const TMenuEntry& popup) {
    for (const TMenuEntry& e : popup.children) {
        if (e.kind == TMenuEntry::Item)
            return e.id;
        // An empty submenu yields 0 and the search goes on with the next entry. Grayed items count
        // as commands.
        if (e.kind == TMenuEntry::Popup)
            if (int id = FirstCommandOf(e))
                return id;
    }
    return 0;
}
