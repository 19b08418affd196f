#pragma once
// Contour lines of a grid file's level surface: marching squares over the primary grid and its
// refined subgrids, with the crossings of neighbouring cells shared exactly so that the segments join
// into polylines.

#include "CALCSND/contourfiles/GridFile.h"

#include <string>
#include <vector>

struct ContourPoint {
    double x = 0, y = 0;
};

struct ContourLine {
    double level = 0;
    bool closed = false; // a closed ring repeats its first point at the end
    std::vector<ContourPoint> points;
};

class ContourTracer {
public:
    // Lays out the nodes and leaf cells of the grid; false with a message for a grid whose subgrids
    // do not fit their parents.
    bool Build(const GridFileData& grid, std::string& error);
    // The contour lines at one level, in a fixed order.
    std::vector<ContourLine> Trace(double level) const;

    // Plan extent of the grid and the range of its values (no-value nodes left out).
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double minValue = 0, maxValue = 0;
    bool hasValues = false;
    std::size_t LeafCells() const { return cells.size(); }

    // A node value that is no level: the grid's no-value marker, or not a number.
    static bool IsNoValue(double v);

private:
    struct Cell {
        std::vector<unsigned long long> nodes; // boundary nodes, anticlockwise from the lower-left corner
        std::vector<double> values;
        double centre = 0; // mean of the four corners: decides saddles
        double low = 0, high = 0;
    };
    ContourPoint Position(unsigned long long node) const;

    std::vector<Cell> cells;
    double x0 = 0, y0 = 0, dx = 0, dy = 0; // world position of lattice (0, 0) and one lattice step
};
