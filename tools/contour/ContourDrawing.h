#pragma once
// The contouring program's drawing: an ASCII DXF file with a header (extents), a layer table and the
// contour lines as polylines with their level labels as texts, one layer "Contour_<level>" per level.

#include "tools/contour/ContourLabels.h"
#include "tools/contour/ContourTracer.h"

#include <string>
#include <vector>

// "Contour_" and the level: 65, -30, 52.5 (shortest form that reads back as the level).
std::string ContourLayerName(double level);

struct ContourExtents {
    double minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
};

// A line and the labels that name its level.
struct LabelledContourLine {
    ContourLine line;
    std::vector<ContourLabel> labels;
};

// Writes the drawing afresh under a temporary name beside path and then renames it to path, so that path
// holds a drawing only once it is complete; false (with *error the system's error) when it cannot be
// written completely.
bool WriteContourDrawing(const std::string& path, const ContourExtents& extents,
                         const std::vector<LabelledContourLine>& lines, int* error = nullptr);

// WriteContourDrawing, with the message of a failure.
bool PublishContourDrawing(const std::string& path, const ContourExtents& extents,
                           const std::vector<LabelledContourLine>& lines, std::string& error);

// The lines at the levels, each with its labels inside the grid file's contour zone.
std::vector<LabelledContourLine> LabelledContourLines(const ContourTracer& tracer,
                                                      const std::vector<double>& levels,
                                                      const std::vector<ContourPoint>& zone, int contourType,
                                                      double spacing);

// The whole program: command-line arguments after the program's name; gives the exit code (0 done,
// 1 bad command line, 2 bad configuration, 3 bad grid, 4 drawing not written) and the message.
int RunContourProgram(const std::vector<std::string>& arguments, std::string& message);
