/*
 * Turns the arguments and the configuration file of the contouring program into plain structures.
 * Both readers first reset their result, then return false with a message at the first problem, so
 * a result is complete only after true. The configuration is first gathered into entries by
 * number, and the drawing's path and the levels are then picked from them, so the order of entries
 * in the file does not matter.
 */
#include "tools/contour/ContourConfig.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

bool ParseContourCommandLine(const std::vector<std::string>& arguments, ContourCommandLine& line,
                             std::string& error) {
    line = ContourCommandLine{};
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& a = arguments[k];
        if (a == "/bat") {
            line.batch = true;
        } else if (a == "/anylevel") {
            line.anyLevel = true;
        } else if (a == "/config") {
            if (k + 1 >= arguments.size()) {
                error = "/config needs the configuration file";
                return false;
            }
            // Stepping k consumes the file name, so the next round does not take it for the grid
            // file.
            line.configPath = arguments[++k];
        } else if (line.gridPath.empty()) {
            // Whatever is not one of the three switches counts as the grid file, and a second such
            // argument is an error.
            line.gridPath = a;
        } else {
            error = "more than one grid file given: " + line.gridPath + " and " + a;
            return false;
        }
    }
    if (line.configPath.empty() || line.gridPath.empty()) {
        error = "usage: qarcontour /bat /anylevel /config <configuration file> <grid file>";
        return false;
    }
    return true;
}

namespace {
// Accepts a text only if all of it is one finite number, apart from blanks around it: "65 " gives
// 65, while "65x" and an empty text fail.
bool Number(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would reject a
    // good number.
    errno = 0;
    value = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(value))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == 0;
}
} // namespace

bool ReadContourConfig(const std::string& path, ContourConfig& config, std::string& error) {
    config = ContourConfig{};
    std::ifstream in(path);
    if (!in) {
        error = "cannot open the configuration file " + path;
        return false;
    }
    std::map<std::string, std::vector<std::string>> entries;
    std::vector<std::string>* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF file on the line, where it would become
        // part of the key or the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '>') {
            // The pointer stays valid while further entries are added, since a map does not move
            // its elements. A repeated entry is cleared, so its last occurrence counts; lines
            // before the first entry are dropped.
            current = &entries[line.substr(1)];
            current->clear();
        } else if (current) {
            current->push_back(line);
        }
    }
    auto output = entries.find("8");
    if (output == entries.end() || output->second.empty() || output->second[0].empty()) {
        error = "the configuration names no drawing file (entry 8)";
        return false;
    }
    config.outputPath = output->second[0];
    auto levels = entries.find("13");
    if (levels == entries.end()) {
        error = "the configuration holds no contour levels (entry 13)";
        return false;
    }
    const std::vector<std::string>& v = levels->second;
    // Two leading lines, then triples whose middle line is the level, ended by -9999.
    std::size_t k = 2;
    for (;;) {
        if (k >= v.size()) {
            error = "the contour levels (entry 13) do not end with -9999";
            return false;
        }
        double end;
        // The end mark must be written as a whole number: "-9999.0" has the right value but is
        // read as the start of another triple. A level of -9999 does not end the list, as only
        // first lines are tested.
        if (Number(v[k], end) && end == -9999.0 && v[k].find('.') == std::string::npos &&
            v[k].find('e') == std::string::npos)
            break;
        double level;
        // The whole triple must be present before its middle line is read.
        if (k + 2 >= v.size()) {
            error = "the contour levels (entry 13) do not end with -9999";
            return false;
        }
        if (!Number(v[k + 1], level)) {
            error = "malformed contour level in entry 13: \"" +
                    (k + 1 < v.size() ? v[k + 1] : std::string()) + "\"";
            return false;
        }
        config.levels.push_back(level);
        k += 3;
    }
    return true;
}
