#pragma once
// The whole content of a grid file, for the contouring program: the primary grid and its subgrids,
// checked record by record so that a damaged file gives a clear error instead of a wrong drawing.

#include <cstdint>
#include <string>
#include <vector>

struct GridFileSubgrid {
    std::string name;
    std::string parent;
    int32_t i = 0; // 1-based index of the parent node at the subgrid's lower-left corner
    int32_t j = 0;
    int32_t ni = 0;
    int32_t nj = 0;
    // The nodes that are not parent nodes (i odd or j odd), i outer, j inner.
    std::vector<double> values;
};

struct GridFileData {
    std::string caseText;
    std::vector<std::string> texts;
    bool floating = true;
    int32_t precision = 0;
    std::string metric;
    double di = 0, dj = 0;
    int32_t ni = 0, nj = 0;
    double ir = 1, jr = 1;
    double xr = 0, yr = 0;
    std::vector<double> grid; // ni * nj values, i outer, j inner
    std::vector<GridFileSubgrid> subgrids;
};

// Reads and checks the file; false with a message naming the fault (and the record's offset).
bool ReadGridFile(const std::string& path, GridFileData& data, std::string& error);
