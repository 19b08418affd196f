/*
 * Saves contour entities as a small DXF text file and reads them back, and supplies the file
 * extension and dialog filter for a contour type. Both directions work on DXF groups, a code line
 * followed by a value line: DxfOut formats them and DxfIn takes them apart. Writing keeps one
 * layer and builds the whole text in memory before the file is touched. Reading takes entities of
 * every layer and holds one group of lookahead, since an entity ends only where the next group
 * with code 0 begins.
 */
#include "CALCSND/contourfiles/ContourSetFile.h"

#include "platform/base/FreshFile.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

// The extension comes without its dot. A type outside 0 to 2, such as -1, gives an empty string.
std::string ContourSetExtension(int16 contourType) {
    switch (contourType) {
    case 0:
        return "slc";
    case 1:
        return "nrc";
    case 2:
        return "ldc";
    default:
        return {};
    }
}

// Description and pattern pairs, each part closed by a bar, so further pairs can be appended
// directly.
std::string ContourSetFilter(int16 contourType) {
    switch (contourType) {
    case 0:
        return "Sound Level (*.slc)|*.slc|";
    case 1:
        return "Noise Reduction (*.nrc)|*.nrc|";
    case 2:
        return "Level Difference (*.ldc)|*.ldc|";
    default:
        return {};
    }
}

std::string FormatContourSetReal(double v) {
    // Shortest round-trip form: 150, 12.5, 1234567.8; projected coordinates keep every digit.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    // to_chars writes no terminating zero, so the string's end has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

namespace {
class DxfOut {
public:
    explicit DxfOut(std::ostream& out) : out(out) {}
    void Line(const std::string& s) { out << s << "\r\n"; }
    void Group(int code, const std::string& value) {
        char c[8];
        // Codes are right-aligned to three places, so 0 becomes two spaces and a 0; atoi skips the
        // spaces on reading.
        std::snprintf(c, sizeof c, "%3d", code);
        Line(c);
        Line(value);
    }
    void Real(int code, double v) { Group(code, FormatContourSetReal(v)); }

private:
    std::ostream& out;
};
} // namespace

bool WriteContourSetDXF(const std::vector<ContourSetEntity>* entities, const std::string& layer,
                        const std::string& path) {
    // Made afresh and renamed over the file chosen: a failed save leaves that file as it was, and a link at
    // its name is replaced, never written through.
    if (!entities)
        return WriteFileAfresh(path, {});
    std::ostringstream out;
    DxfOut d(out);
    d.Group(0, "SECTION");
    d.Group(2, "ENTITIES");
    for (const ContourSetEntity& e : *entities) {
        if (e.layer != layer)
            continue;
        switch (e.type) {
        case ContourSetPolyline:
            d.Group(0, "POLYLINE");
            d.Group(8, layer);
            // In DXF this flag announces that VERTEX entities follow, up to SEQEND.
            d.Group(66, "1");
            for (const ContourSetVertex& v : e.vertices) {
                d.Group(0, "VERTEX");
                d.Group(8, layer);
                d.Real(10, v.x);
                d.Real(20, v.y);
                d.Real(30, v.z);
            }
            d.Group(0, "SEQEND");
            break;
        case ContourSetText:
            d.Group(0, "TEXT");
            d.Group(8, layer);
            // No z is written for a text, so its height above ground does not survive a save and
            // reload.
            d.Real(10, e.position.x);
            d.Real(20, e.position.y);
            d.Real(40, e.height);
            d.Group(1, e.text);
            d.Group(72, std::to_string(e.justification));
            d.Real(11, e.alignX);
            d.Real(21, e.alignY);
            break;
        case ContourSetPoint:
            d.Group(0, "POINT");
            d.Group(8, layer);
            d.Real(10, e.position.x);
            d.Real(20, e.position.y);
            d.Real(30, e.position.z);
            break;
        default:
            break;
        }
    }
    d.Group(0, "ENDSEC");
    d.Group(0, "EOF");
    // The buffer is tested first, so a text that failed to build does not reach the file.
    return out.good() && WriteFileAfresh(path, out.str());
}

namespace {
class DxfIn {
public:
    explicit DxfIn(std::ifstream& in) : in(in) {}
    // Reads the next group; false at the end of the file.
    bool Next() {
        std::string c;
        // A code line without its value line counts as the end of the file.
        if (!ReadLine(c) || !ReadLine(value))
            return false;
        code = std::atoi(c.c_str());
        ++groups;
        return true;
    }
    int code = 0;
    std::string value;
    long groups = 0;

private:
    bool ReadLine(std::string& s) {
        if (!std::getline(in, s))
            return false;
        // The file is opened in binary, so the carriage return of each CRLF is still there and
        // would spoil the comparisons with names such as ENDSEC.
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
        return true;
    }
    std::ifstream& in;
};

double Real(const std::string& s) {
    return std::strtod(s.c_str(), nullptr);
}
} // namespace

// Returns true only on reaching ENDSEC. On a file cut off after that section began, it returns
// false with the entities read so far still in the list, so a caller must go by the result and not
// by the list. The error text is not cleared on success.
bool ReadContourSetDXF(const std::string& path, std::vector<ContourSetEntity>& entities, std::string& error) {
    entities.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    DxfIn g(in);
    // Find the ENTITIES section.
    for (;;) {
        if (!g.Next()) {
            error = "no ENTITIES section in " + path;
            return false;
        }
        if (g.code == 2 && g.value == "ENTITIES")
            break;
    }
    // Moves off the section name, so that the loop below starts with a group not yet dealt with.
    if (!g.Next()) {
        error = "the ENTITIES section is cut off";
        return false;
    }
    for (;;) {
        // Skips what is left over before the next entity, such as a layer group following SEQEND.
        if (g.code != 0) {
            if (!g.Next())
                break;
            continue;
        }
        if (g.value == "ENDSEC")
            return true;
        ContourSetEntity e;
        std::string name = g.value;
        // Type 0 marks a kind that is not kept. Its groups are still read, to get past them, and
        // it is dropped at the end.
        e.type = name == "POINT"      ? ContourSetPoint
                 : name == "TEXT"     ? ContourSetText
                 : name == "POLYLINE" ? ContourSetPolyline
                                      : 0;
        // Coordinates go wherever this points: the entity's own position at first, then the newest
        // vertex. It is set again for each VERTEX because emplace_back can move the earlier ones.
        ContourSetVertex* target = &e.position;
        bool inVertex = false;
        bool ok = false;
        // After the loop, ok tells whether g holds a group still to be handled; false means that
        // the file ran out.
        while ((ok = g.Next())) {
            if (g.code == 0) {
                if (e.type == ContourSetPolyline && g.value == "VERTEX") {
                    e.vertices.emplace_back();
                    target = &e.vertices.back();
                    inVertex = true;
                    continue;
                }
                if (e.type == ContourSetPolyline && g.value == "SEQEND") {
                    // SEQEND belongs to this polyline, so it is consumed here; another code 0
                    // group is left for the outer loop to open the next entity.
                    ok = g.Next();
                    break;
                }
                break;
            }
            switch (g.code) {
            case 8:
                // Vertices carry a layer too, and the polyline keeps the one from its own header.
                if (!inVertex)
                    e.layer = g.value;
                break;
            case 10:
                target->x = Real(g.value);
                break;
            case 20:
                target->y = Real(g.value);
                break;
            case 30:
                target->z = Real(g.value);
                break;
            case 40:
                if (e.type == ContourSetText)
                    e.height = Real(g.value);
                break;
            case 1:
                e.text = g.value;
                break;
            case 72:
                e.justification = static_cast<int16>(std::atoi(g.value.c_str()));
                break;
            case 11:
                e.alignX = Real(g.value);
                break;
            case 21:
                e.alignY = Real(g.value);
                break;
            default:
                break;
            }
        }
        // Comes before the end-of-file test, so an entity cut short by the end of the file is
        // still added.
        if (e.type != 0)
            entities.push_back(std::move(e));
        if (!ok)
            break;
    }
    error = "the ENTITIES section of " + path + " ends without ENDSEC";
    return false;
}
