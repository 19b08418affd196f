/*
 * Runs the contouring program from its arguments to a finished DXF drawing. The grid is traced
 * into lines level by level, the lines get labels inside the grid's zone, and the result is
 * composed as text in memory before the file is written. A line and its labels travel together,
 * because the writer cuts the line where the labels stand. Each stage needs the one before it, and
 * the first failure ends the run with that stage's exit code.
 */
#include "tools/contour/ContourDrawing.h"

#include "CALCSND/contourfiles/ContourSetFile.h"
#include "CALCSND/contourfiles/GridReader.h"
#include "platform/base/FreshFile.h"
#include "tools/contour/ContourConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

// The layer table and the entities both take their names from here, so an entity always refers to
// a layer that the table declares.
std::string ContourLayerName(double level) {
    return "Contour_" + FormatContourSetReal(level);
}

namespace {
// Writes DXF groups, each a code on one line and its value on the next. It keeps only a reference,
// so the stream must outlive it.
class Out {
public:
    explicit Out(std::ostream& out) : out(out) {}
    void Group(int code, const std::string& value) {
        char c[8];
        // The code is padded to three places, so 0 is written as two blanks and "0".
        std::snprintf(c, sizeof c, "%3d", code);
        out << c << '\n' << value << '\n';
    }
    void Real(int code, double v) { Group(code, FormatContourSetReal(v)); }

private:
    std::ostream& out;
};
} // namespace

bool WriteContourDrawing(const std::string& path, const ContourExtents& e,
                         const std::vector<LabelledContourLine>& lines, int* error) {
    std::ostringstream file;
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

    // The vector keeps the order of first appearance and the set rejects repeats. Lines at 65, 60
    // and 65 give the layers 0, Contour_65 and Contour_60. Layer 0 is there even without lines.
    std::vector<std::string> layers{"0"};
    std::set<std::string> seen{"0"};
    for (const LabelledContourLine& labelled : lines) {
        std::string name = ContourLayerName(labelled.line.level);
        if (seen.insert(name).second)
            layers.push_back(name);
    }
    d.Group(0, "SECTION");
    d.Group(2, "TABLES");
    d.Group(0, "TABLE");
    d.Group(2, "LAYER");
    // The table states its size ahead of its entries, which is why the layers are collected
    // beforehand.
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
    for (const LabelledContourLine& labelled : lines) {
        const ContourLine& line = labelled.line;
        std::string layer = ContourLayerName(line.level);
        // The line is broken where its labels stand, a little clear of their text.
        std::vector<ContourLabelBox> boxes;
        // The gap is a fifth of the tallest label's height, so a height of 10 leaves 2 on each
        // side. A line without labels has no boxes and a margin of 0.
        double margin = 0.0;
        for (const ContourLabel& label : labelled.labels) {
            boxes.push_back(BoxOfContourLabel(label));
            margin = std::max(margin, 0.2 * label.height);
        }
        // One contour line can fall into several pieces, and each becomes a polyline of its own on
        // the line's layer, with its own closed flag.
        for (const ContourLine& piece : ContourLineOutside(line, boxes, margin)) {
            d.Group(0, "POLYLINE");
            d.Group(8, layer);
            // This flag announces that vertices follow; the reader then takes them up to the
            // SEQEND below.
            d.Group(66, "1");
            // The header's point carries the elevation only.
            d.Real(10, 0.0);
            d.Real(20, 0.0);
            d.Real(30, line.level);
            d.Group(70, piece.closed ? "1" : "0");
            for (const ContourPoint& p : piece.points) {
                d.Group(0, "VERTEX");
                d.Group(8, layer);
                d.Real(10, p.x);
                d.Real(20, p.y);
                d.Real(30, line.level);
            }
            d.Group(0, "SEQEND");
            d.Group(8, layer);
        }
        // The labels are written once per line, after its pieces, so a line cut several times does
        // not repeat them.
        for (const ContourLabel& label : labelled.labels) {
            d.Group(0, "TEXT");
            d.Group(8, layer);
            d.Real(10, label.x);
            d.Real(20, label.y);
            d.Real(30, line.level);
            d.Real(40, label.height);
            d.Group(1, label.text);
            // Centred labels name the line's point as their alignment point.
            d.Group(72, label.centred ? "1" : "0");
            d.Real(11, label.alignX);
            d.Real(21, label.alignY);
            d.Real(31, line.level);
        }
    }
    d.Group(0, "ENDSEC");
    d.Group(0, "EOF");
    // Made afresh and renamed into place: the program waiting for the drawing never reads half of one,
    // and nothing is written through a link found in the run's folder.
    return file.good() && WriteFileAfresh(path, file.str(), error);
}

bool PublishContourDrawing(const std::string& path, const ContourExtents& extents,
                           const std::vector<LabelledContourLine>& lines, std::string& error) {
    // A failure still at 0 means no system error was reported, and the message then ends after the
    // path.
    int failure = 0;
    if (!WriteContourDrawing(path, extents, lines, &failure)) {
        error =
            "cannot write the drawing " + path + (failure ? std::string(": ") + std::strerror(failure) : "");
        return false;
    }
    return true;
}

std::vector<LabelledContourLine> LabelledContourLines(const ContourTracer& tracer,
                                                      const std::vector<double>& levels,
                                                      const std::vector<ContourPoint>& zone, int contourType,
                                                      double spacing) {
    std::vector<LabelledContourLine> out;
    const double height = ContourLabelHeight(spacing);
    // Neighbouring levels put their labels at different places along their lines, so that the labels of
    // lines close together do not cover each other.
    static constexpr double kAlong[] = {0.5, 0.3, 0.7};
    // Runs parallel to the lines and keeps the index of each one's level, which both the label's
    // text and its place depend on.
    std::vector<std::size_t> levelOf;
    for (std::size_t n = 0; n < levels.size(); ++n)
        for (ContourLine& line : tracer.Trace(levels[n])) {
            out.push_back({std::move(line), {}});
            levelOf.push_back(n);
        }
    // The lines shortest inside the zone first: they have the fewest places for a label, and the longer
    // ones make room.
    std::vector<std::size_t> order(out.size());
    // Only the indices are sorted, so the result stays in the order of the levels. Lengths of 50,
    // 20 and 20 give the order 1, 2, 0; the stable sort keeps equal lines in sequence, which makes
    // the labels repeatable.
    std::vector<double> lengths(out.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        order[k] = k;
        lengths[k] = LengthInsideZone(out[k].line, zone);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
    // The same list is handed to the placing of every line, so that it can take account of labels
    // put down for earlier lines.
    std::vector<ContourLabelBox> taken;
    for (std::size_t k : order) {
        // The place cycles with the level's index: levels 0, 1, 2 and 3 start from 0.5, 0.3, 0.7
        // and 0.5 of the way along.
        const std::size_t n = levelOf[k];
        out[k].labels = PlaceContourLabels(out[k].line, zone, ContourLabelText(levels[n], contourType),
                                           height, kAlong[n % 3], &taken);
    }
    return out;
}

int RunContourProgram(const std::vector<std::string>& arguments, std::string& message) {
    ContourCommandLine line;
    if (!ParseContourCommandLine(arguments, line, message))
        return 1;
    ContourConfig config;
    if (!ReadContourConfig(line.configPath, config, message))
        return 2;
    GridFileData grid;
    // The grid's readers report into a separate text, so that the message can put the file's path
    // in front of it.
    std::string error;
    if (!ReadGridFile(line.gridPath, grid, error)) {
        message = line.gridPath + ": " + error;
        return 3;
    }
    ContourTracer tracer;
    // The tracer must be built before its extents are read or any level is traced.
    if (!tracer.Build(grid, error)) {
        message = line.gridPath + ": " + error;
        return 3;
    }
    // The zone and the kind of contour, as this system's grid files carry them in their text records.
    QARGridReader header(line.gridPath);
    // The same file is read a second time by another reader, because the zone and the contour type
    // are taken from its header and not from the grid data.
    header.ReadHeader();
    std::vector<ContourPoint> zone;
    for (int16 k = 0; k < header.zonePoints; ++k)
        zone.push_back({header.zoneX[std::size_t(k)], header.zoneY[std::size_t(k)]});
    const std::vector<LabelledContourLine> lines =
        LabelledContourLines(tracer, config.levels, zone, header.contourType, grid.di);
    // A grid without any values has no lowest or highest one, so the elevations of the extents are
    // then 0.
    ContourExtents extents{tracer.minX, tracer.minY, tracer.hasValues ? tracer.minValue : 0.0,
                           tracer.maxX, tracer.maxY, tracer.hasValues ? tracer.maxValue : 0.0};
    if (!PublishContourDrawing(config.outputPath, extents, lines, message))
        return 4;
    // The count is of traced lines, not of the polylines left after cutting for labels. With no
    // levels configured, the run still writes a drawing and reports 0 lines as success.
    message = std::to_string(lines.size()) + " contour lines written to " + config.outputPath;
    return 0;
}
