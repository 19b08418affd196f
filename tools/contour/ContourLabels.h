#pragma once
// The level labels of the contour lines: each stretch of a line that lies inside the contour zone gets one
// label with the line's level and its unit, upright, centred on a point of the line, so that whatever part
// of a line the program keeps inside the zone still says which level it is.

#include "tools/contour/ContourTracer.h"

#include <string>
#include <vector>

struct ContourLabel {
    double x = 0, y = 0;           // insertion point: the lower-left corner of the text
    double alignX = 0, alignY = 0; // the point of the line the label names
    double height = 0;
    bool centred = false; // centred on the line's point, else starting at it
    std::string text;
};

// "62.5 dBA" for a sound level, "-3 dB" for the two relative kinds (contour type 1 and 2).
std::string ContourLabelText(double level, int contourType);

// The height of the labels of a grid of that spacing.
double ContourLabelHeight(double spacing);

// The space a label takes: its lower-left and upper-right corners.
struct ContourLabelBox {
    double x0, y0, x1, y1;
};
ContourLabelBox BoxOfContourLabel(const ContourLabel& label);

// The parts of the line that lie outside the boxes (each grown by margin on every side), in order along
// the line: the line broken where its labels stand. A line that no box touches is itself, closed or not.
std::vector<ContourLine> ContourLineOutside(const ContourLine& line,
                                            const std::vector<ContourLabelBox>& boxes, double margin);

// The labels of one line: one for each stretch inside the zone (a polygon; empty: the whole line is
// one stretch), at the fraction `along` (0 to 1) of the stretch's length or as near to it as the label
// fits inside the zone, clear of the labels already placed in taken (when given; the new ones join it).
// A stretch whose points all lie too near the zone's edge gets none.
std::vector<ContourLabel> PlaceContourLabels(const ContourLine& line, const std::vector<ContourPoint>& zone,
                                             const std::string& text, double height, double along = 0.5,
                                             std::vector<ContourLabelBox>* taken = nullptr);

// The length of the line's stretches inside the zone (the whole line's without a zone).
double LengthInsideZone(const ContourLine& line, const std::vector<ContourPoint>& zone);

// Whether p lies inside the polygon, at least margin away from its edges.
bool InsideZone(const std::vector<ContourPoint>& zone, const ContourPoint& p, double margin);
