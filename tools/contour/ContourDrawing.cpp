#include "tools/contour/ContourDrawing.h"

#include "CALCSND/contourfiles/ContourSetFile.h"
#include "tools/contour/ContourConfig.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

std::string ContourLayerName(double level) {
    return "Contour_" + FormatContourSetReal(level);
}

namespace {
class Out {
public:
    explicit Out(std::ofstream& out) : out(out) {}
    void Group(int code, const std::string& value) {
        char c[8];
        std::snprintf(c, sizeof c, "%3d", code);
        out << c << '\n' << value << '\n';
    }
    void Real(int code, double v) { Group(code, FormatContourSetReal(v)); }

private:
    std::ofstream& out;
};
} // namespace

bool WriteContourDrawing(const std::string& path, const ContourExtents& e,
                         const std::vector<ContourLine>& lines) {
    std::ofstream file(path, std::ios::trunc);
    if (!file)
        return false;
    Out d(file);
    d.Group(0, "SECTION");
    d.Group(2, "HEADER");
    d.Group(9, "$ACADVER");
    d.Group(1, "AC1009");
    d.Group(9, "$EXTMIN");
    d.Real(10, e.minX);
    d.Real(20, e.minY);
    d.Real(30, e.minZ);
    d.Group(9, "$EXTMAX");
    d.Real(10, e.maxX);
    d.Real(20, e.maxY);
    d.Real(30, e.maxZ);
    d.Group(0, "ENDSEC");

    std::vector<std::string> layers{"0"};
    std::set<std::string> seen{"0"};
    for (const ContourLine& line : lines) {
        std::string name = ContourLayerName(line.level);
        if (seen.insert(name).second)
            layers.push_back(name);
    }
    d.Group(0, "SECTION");
    d.Group(2, "TABLES");
    d.Group(0, "TABLE");
    d.Group(2, "LAYER");
    d.Group(70, std::to_string(layers.size()));
    for (const std::string& name : layers) {
        d.Group(0, "LAYER");
        d.Group(2, name);
        d.Group(70, "0");
        d.Group(62, "7");
        d.Group(6, "CONTINUOUS");
    }
    d.Group(0, "ENDTAB");
    d.Group(0, "ENDSEC");

    d.Group(0, "SECTION");
    d.Group(2, "ENTITIES");
    for (const ContourLine& line : lines) {
        std::string layer = ContourLayerName(line.level);
        d.Group(0, "POLYLINE");
        d.Group(8, layer);
        d.Group(66, "1");
        // The header's point carries the elevation only.
        d.Real(10, 0.0);
        d.Real(20, 0.0);
        d.Real(30, line.level);
        d.Group(70, line.closed ? "1" : "0");
        for (const ContourPoint& p : line.points) {
            d.Group(0, "VERTEX");
            d.Group(8, layer);
            d.Real(10, p.x);
            d.Real(20, p.y);
            d.Real(30, line.level);
        }
        d.Group(0, "SEQEND");
        d.Group(8, layer);
    }
    d.Group(0, "ENDSEC");
    d.Group(0, "EOF");
    file.flush();
    bool good = file.good();
    file.close();
    return good && !file.fail();
}

bool PublishContourDrawing(const std::string& path, const ContourExtents& extents,
                           const std::vector<ContourLine>& lines, std::string& error) {
    std::string part = path + ".part";
    if (!WriteContourDrawing(part, extents, lines)) {
        std::remove(part.c_str());
        error = "cannot write the drawing " + part;
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + part + " to " + path + ": " + std::strerror(errno);
        std::remove(part.c_str());
        return false;
    }
    return true;
}

int RunContourProgram(const std::vector<std::string>& arguments, std::string& message) {
    ContourCommandLine line;
    if (!ParseContourCommandLine(arguments, line, message))
        return 1;
    ContourConfig config;
    if (!ReadContourConfig(line.configPath, config, message))
        return 2;
    GridFileData grid;
    std::string error;
    if (!ReadGridFile(line.gridPath, grid, error)) {
        message = line.gridPath + ": " + error;
        return 3;
    }
    ContourTracer tracer;
    if (!tracer.Build(grid, error)) {
        message = line.gridPath + ": " + error;
        return 3;
    }
    std::vector<ContourLine> lines;
    for (double level : config.levels) {
        std::vector<ContourLine> at = tracer.Trace(level);
        for (ContourLine& l : at)
            lines.push_back(std::move(l));
    }
    ContourExtents extents{tracer.minX, tracer.minY, tracer.hasValues ? tracer.minValue : 0.0,
                           tracer.maxX, tracer.maxY, tracer.hasValues ? tracer.maxValue : 0.0};
    if (!PublishContourDrawing(config.outputPath, extents, lines, message))
        return 4;
    message = std::to_string(lines.size()) + " contour lines written to " + config.outputPath;
    return 0;
}
