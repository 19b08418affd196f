#pragma once
// The contour set file: the contour layer's polylines, texts and points as an ASCII DXF drawing of one
// ENTITIES section. Its extension tells the contour type: "slc", "nrc" or "ldc".

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

struct ContourSetVertex {
    double x = 0, y = 0, z = 0;
};

// One entity of a drawing's entity list, as far as a contour set needs it.
struct ContourSetEntity {
    int16 type = 0; // drawing-kit entity type: 1 point, 7 text, 13 polyline; others are not written
    std::string layer;
    std::vector<ContourSetVertex> vertices; // polyline
    ContourSetVertex position;              // point position, text insertion point
    double height = 0;                      // text
    std::string text;
    int16 justification = 0; // text, horizontal
    double alignX = 0, alignY = 0;
};

inline constexpr int16 ContourSetPoint = 1;
inline constexpr int16 ContourSetText = 7;
inline constexpr int16 ContourSetPolyline = 13;

// "slc", "nrc" or "ldc" for the contour types 0, 1 and 2; empty for another type.
std::string ContourSetExtension(int16 contourType);
// The file dialog filter of the type ("Sound Level (*.slc)|*.slc|" ...).
std::string ContourSetFilter(int16 contourType);

// Writes the entities on layer (names compared exactly) to path. A null entity list gives an empty
// file. False when the file cannot be created or written.
bool WriteContourSetDXF(const std::vector<ContourSetEntity>* entities, const std::string& layer,
                        const std::string& path);

// A real number as the contour set writes it: the shortest text that reads back as the same double.
std::string FormatContourSetReal(double v);

// Reads the POINT, TEXT and POLYLINE entities of a DXF file's ENTITIES section (other entities and
// sections are passed over). False with a message when the file cannot be read or is malformed.
bool ReadContourSetDXF(const std::string& path, std::vector<ContourSetEntity>& entities, std::string& error);
