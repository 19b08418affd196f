#pragma once
// Checks on contours as the plan drawing holds them: every contour line carries a label with its level,
// on the line and inside the contour zone.

#include "CALCSND/contour/ContourSetDrawing.h"
#include "CALCSND/geometry/PolyWrapLL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The plan distance from (x, y) to the polyline.
inline double DistanceToLine(const std::vector<ContourSetVertex>& line, double x, double y) {
    double best = 1e300;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const ContourSetVertex& a = line[k];
        const ContourSetVertex& b = line[k + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / l2 : 0.0;
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
    }
    return best;
}

// Every polyline of the entities has a text on it whose level is the line's (its z) followed by the unit,
// its insertion point inside the zone. Gives the number of lines.
inline std::size_t ExpectEveryLineLabelled(const std::vector<ContourSetEntity>& entities,
                                           const PolyWrapLL& zone, const std::string& unit) {
    std::size_t lines = 0;
    for (const ContourSetEntity& line : entities) {
        if (line.type != ContourSetPolyline || line.vertices.empty())
            continue;
        ++lines;
        bool labelled = false;
        for (const ContourSetEntity& text : entities) {
            if (text.type != ContourSetText)
                continue;
            // The line is broken where its label stands: the label's point lies on the line, or one of the
            // line's ends stands beside the label.
            const double reach = 1.5 * std::hypot(text.height * double(text.text.size()), text.height);
            const auto near = [&](const ContourSetVertex& end) {
                return std::hypot(end.x - text.alignX, end.y - text.alignY) <= reach;
            };
            if (DistanceToLine(line.vertices, text.alignX, text.alignY) > 1e-3 &&
                !near(line.vertices.front()) && !near(line.vertices.back()))
                continue;
            const std::size_t blank = text.text.find(' ');
            if (blank == std::string::npos || text.text.substr(blank + 1) != unit)
                continue;
            const double level = std::stod(text.text);
            if (std::fabs(level - line.vertices.front().z) > 1e-9)
                continue;
            EXPECT_TRUE(zone.Contains(text.position.x, text.position.y))
                << text.text << " at " << text.position.x << ", " << text.position.y;
            labelled = true;
        }
        EXPECT_TRUE(labelled) << "a line of level " << line.vertices.front().z << " from "
                              << line.vertices.front().x << ", " << line.vertices.front().y
                              << " has no label";
    }
    return lines;
}
