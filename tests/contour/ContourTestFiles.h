/*
 * Samples a function of x and y into a grid file, and reads or writes whole files byte for byte.
 * GridFileBuilder emits the prologue, the top grid's values, the nested subgrids and the end
 * record strictly in that order. A Refinement decides which blocks get a subgrid; the default one
 * gives none.
 */
#pragma once
// Grid files of analytic fields for the contouring tests, and small file helpers.

#include "CALCSND/contourfiles/FGridWriter.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace contourtest {

using Field = std::function<float(double x, double y)>;

inline std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps a '\r' at the end of a line, so callers can check for it; a last line without
// '\n' is still returned.
inline std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Refines blocks of 2 x 2 cells, depth first, while refine(x0, y0, spacing, level) says so.
struct Refinement {
    int maxLevel = 0;
    std::function<bool(double x0, double y0, double spacing, int level)> refine;
};

class GridFileBuilder {
public:
    // ni and nj count nodes, not cells: 41 nodes at spacing 5 span 200.
    GridFileBuilder(std::string path, Field f, double x0, double y0, double spacing, int ni, int nj)
        : path(std::move(path)), f(std::move(f)), x0(x0), y0(y0), s(spacing), ni(ni), nj(nj) {}

    void Write(const Refinement& r = {}) {
        FGridWriter w(path);
        WriteContourGridPrologue(
            w, 0, {{x0, y0}, {x0 + s * (ni - 1), y0}, {x0 + s * (ni - 1), y0 + s * (nj - 1)}},
            static_cast<float>(s), static_cast<int16>(ni), static_cast<int16>(nj), x0, y0);
        for (int i = 0; i < ni; ++i)
            for (int j = 0; j < nj; ++j)
                w.WriteValue(f(x0 + s * i, y0 + s * j));
        counter = 0;
        Subdivide(w, r, "GRID", x0, y0, s, ni, nj, 0);
        w.WriteEnd();
    }

private:
    void Subdivide(FGridWriter& w, const Refinement& r, const std::string& parent, double gx, double gy,
                   double gs, int gni, int gnj, int level) {
        if (level >= r.maxLevel || !r.refine)
            return;
        // Neighbouring blocks share their edge nodes: 5 nodes a side give blocks starting at 0 and
        // 2. With an even node count the last row of cells stays unrefined.
        for (int i = 0; i + 2 < gni; i += 2)
            for (int j = 0; j + 2 < gnj; j += 2) {
                double bx = gx + gs * i, by = gy + gs * j;
                if (!r.refine(bx, by, gs, level))
                    continue;
                char name[8];
                std::snprintf(name, sizeof name, "%04d", counter++);
                double cs = gs / 2;
                // The header counts parent nodes from 1. Its 5 x 5 nodes at half the spacing span
                // the block's 2 x 2 cells.
                w.WriteSubgridHeader(name, parent.c_str(), static_cast<int16>(i + 1),
                                     static_cast<int16>(j + 1), 5, 5);
                // Nodes with both indices even coincide with parent nodes and are left out, so 25
                // - 9 = 16 values follow the header.
                for (int a = 0; a < 5; ++a)
                    for (int b = 0; b < 5; ++b)
                        if (a % 2 == 1 || b % 2 == 1)
                            w.WriteValue(f(bx + cs * a, by + cs * b));
                Subdivide(w, r, name, bx, by, cs, 5, 5, level + 1);
            }
    }

    std::string path;
    Field f;
    double x0, y0, s;
    int ni, nj;
    int counter = 0;
};

} // namespace contourtest
