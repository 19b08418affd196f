/*
 * Cuts contour lines to a zone polygon, sets at most one text label on each stretch found inside,
 * and breaks lines where label boxes stand. StretchesInside splits a line at the zone's edges;
 * LengthInsideZone adds up the resulting pieces, and PlaceContourLabels tries points along them
 * through PointAlong and InsideZone. The boxes in the caller's taken list carry over from call to
 * call, so lines placed earlier win the free space. ContourLineOutside works on finished boxes, so
 * labels have to be placed before the lines are broken.
 */
#include "tools/contour/ContourLabels.h"

#include "CALCSND/contourfiles/ContourSetFile.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The program's text font advances about one text height per character.
constexpr double kAdvancePerHeight = 1.0;

// How far inside the zone a label's points must lie: the zone reaches the program with two decimals.
double Margin(double height) {
    // Rounding to two decimals moves a coordinate by up to 0.005, well within the fixed 0.05; the
    // second part grows with the text, so height 5 gives 0.05 + 0.05 = 0.10.
    return 0.05 + 0.01 * height;
}

double DistanceToSegment(const ContourPoint& p, const ContourPoint& a, const ContourPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Projects p onto the segment's line. A segment of no length would divide by zero, so it takes
    // t = 0 and the distance to a.
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    // Clamping makes a point beyond an end measure to that end: for p (5, 3) and the segment (0,
    // 0)-(4, 0), t = 20 / 16 = 1.25 becomes 1 and the distance is hypot(1, 3).
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Even-odd test: counts the edges that a ray from p towards larger x crosses, an odd count meaning
// inside. The corners may run either way round, and m trails k so that the last corner joins the
// first.
bool Inside(const std::vector<ContourPoint>& zone, const ContourPoint& p) {
    bool in = false;
    for (std::size_t k = 0, m = zone.size() - 1; k < zone.size(); m = k++) {
        const ContourPoint& a = zone[k];
        const ContourPoint& b = zone[m];
        // One strict and one non-strict side make a corner at p's height count for one of two
        // edges passing through it, not both. Horizontal edges fail this test first, so the
        // division is never by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Where segment p-q crosses the zone's edges, as fractions of p-q strictly between 0 and 1.
std::vector<double> Crossings(const std::vector<ContourPoint>& zone, const ContourPoint& p,
                              const ContourPoint& q) {
    std::vector<double> out;
    const double rx = q.x - p.x, ry = q.y - p.y;
    for (std::size_t k = 0, m = zone.size() - 1; k < zone.size(); m = k++) {
        const ContourPoint& a = zone[m];
        const ContourPoint& b = zone[k];
        const double sx = b.x - a.x, sy = b.y - a.y;
        const double denominator = rx * sy - ry * sx;
        // Parallel edges have no single crossing. Where the segment runs along an edge, the
        // neighbouring edges still report the corners, because u includes 0 and 1.
        if (denominator == 0.0)
            continue;
        const double t = ((a.x - p.x) * sy - (a.y - p.y) * sx) / denominator;
        const double u = ((a.x - p.x) * ry - (a.y - p.y) * rx) / denominator;
        if (t > 0.0 && t < 1.0 && u >= 0.0 && u <= 1.0)
            out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A stretch of a line inside the zone: its pieces in order along the line.
struct Piece {
    ContourPoint a, b;
    double Length() const { return std::hypot(b.x - a.x, b.y - a.y); }
};
using Stretch = std::vector<Piece>;

std::vector<Stretch> StretchesInside(const ContourLine& line, const std::vector<ContourPoint>& zone) {
    std::vector<Stretch> stretches;
    // Stays true from one segment to the next, so a stretch can run over many of the line's points
    // and ends where a piece falls outside.
    bool open = false;
    for (std::size_t k = 0; k + 1 < line.points.size(); ++k) {
        const ContourPoint& p = line.points[k];
        const ContourPoint& q = line.points[k + 1];
        std::vector<double> cuts{0.0};
        if (!zone.empty())
            for (double t : Crossings(zone, p, q))
                cuts.push_back(t);
        cuts.push_back(1.0);
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const ContourPoint a{p.x + cuts[c] * (q.x - p.x), p.y + cuts[c] * (q.y - p.y)};
            const ContourPoint b{p.x + cuts[c + 1] * (q.x - p.x), p.y + cuts[c + 1] * (q.y - p.y)};
            // No edge is crossed between two neighbouring cuts, so the middle decides for the
            // whole piece. For a segment from x = 0 to 10 through a zone from 2 to 6, the cuts are
            // 0, 0.2, 0.6 and 1, and of the middles 1, 4 and 8 the second is kept.
            const ContourPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
            if (!zone.empty() && !Inside(zone, middle)) {
                open = false;
                continue;
            }
            if (!open)
                stretches.emplace_back();
            open = true;
            stretches.back().push_back({a, b});
        }
    }
    return stretches;
}

// Walks the pieces, using up the wanted length. With pieces 3 and 5 long and fraction 0.5, 4 is
// wanted: the first piece takes 3, and the remaining 1 gives t = 0.2 on the second. The stretch
// must hold at least one piece, which StretchesInside ensures by adding one as it opens a stretch.
ContourPoint PointAlong(const Stretch& stretch, double fraction) {
    double total = 0.0;
    for (const Piece& piece : stretch)
        total += piece.Length();
    double left = fraction * total;
    for (const Piece& piece : stretch) {
        const double length = piece.Length();
        if (left <= length && length > 0.0) {
            const double t = left / length;
            return {piece.a.x + t * (piece.b.x - piece.a.x), piece.a.y + t * (piece.b.y - piece.a.y)};
        }
        left -= length;
    }
    // Reached when rounding leaves a remainder past the last piece, or when no piece has any
    // length.
    return stretch.back().b;
}

} // namespace

double LengthInsideZone(const ContourLine& line, const std::vector<ContourPoint>& zone) {
    double sum = 0.0;
    for (const Stretch& stretch :
         StretchesInside(line, zone.size() >= 3 ? zone : std::vector<ContourPoint>{}))
        for (const Piece& piece : stretch)
            sum += piece.Length();
    return sum;
}

bool InsideZone(const std::vector<ContourPoint>& zone, const ContourPoint& p, double margin) {
    if (zone.size() < 3)
        return true;
    // The distances below do not tell which side of an edge p is on, so the side is settled first.
    // A point exactly margin away from an edge passes.
    if (!Inside(zone, p))
        return false;
    for (std::size_t k = 0, m = zone.size() - 1; k < zone.size(); m = k++)
        if (DistanceToSegment(p, zone[m], zone[k]) < margin)
            return false;
    return true;
}

ContourLabelBox BoxOfContourLabel(const ContourLabel& label) {
    // Counts one advance per char of the text: "62.5 dBA" at height 2 is 8 * 2 = 16 wide.
    // PlaceContourLabels computes the same width itself, so the two formulas must change together.
    const double width = kAdvancePerHeight * label.height * static_cast<double>(label.text.size());
    return {label.x, label.y, label.x + width, label.y + label.height};
}

namespace {
// The part [t0, t1] of the segment from a to b inside the box; false when none of it is.
bool InsideOfBox(const ContourPoint& a, const ContourPoint& b, const ContourLabelBox& box, double& t0,
                 double& t1) {
    // Starts with the whole segment and narrows it by the box's x range, then its y range. From
    // (0, 0) to (10, 0) with a box from x = 4 to 6 around y = 0, x leaves 0.4 to 0.6 and y changes
    // nothing.
    t0 = 0.0;
    t1 = 1.0;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double from[2] = {a.x, a.y};
    const double low[2] = {box.x0, box.y0}, high[2] = {box.x1, box.y1};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (from[k] < low[k] || from[k] > high[k])
                return false;
            continue;
        }
        double enter = (low[k] - from[k]) / d[k], leave = (high[k] - from[k]) / d[k];
        // A segment running towards smaller values meets the high side first.
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    // A miss leaves t0 above t1, and a mere touch at one point leaves them equal; neither breaks
    // the line.
    return t0 < t1;
}
} // namespace

std::vector<ContourLine> ContourLineOutside(const ContourLine& line,
                                            const std::vector<ContourLabelBox>& boxes, double margin) {
    std::vector<ContourLine> pieces;
    ContourLine piece{line.level, false, {}};
    bool cut = false;
    // The ends are returned as they are, not interpolated, because the ring test further down
    // compares coordinates exactly.
    const auto at = [](const ContourPoint& a, const ContourPoint& b, double t) {
        return t <= 0.0 ? a : t >= 1.0 ? b : ContourPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    // Ends the current piece. A lone point is dropped, as happens when the line starts within a
    // box.
    const auto flush = [&] {
        if (piece.points.size() >= 2)
            pieces.push_back(piece);
        piece.points.clear();
    };
    if (!line.points.empty())
        piece.points.push_back(line.points.front());
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
        const ContourPoint& a = line.points[i];
        const ContourPoint& b = line.points[i + 1];
        std::vector<std::pair<double, double>> inside;
        for (const ContourLabelBox& box : boxes) {
            double t0 = 0, t1 = 0;
            if (InsideOfBox(a, b, {box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin}, t0,
                            t1))
                inside.push_back({t0, t1});
        }
        // Sorted by entry, the intervals can be swept once even where boxes overlap: 0.2-0.5 and
        // 0.4-0.7 leave 0-0.2 and 0.7-1. Here t marks how far the segment has been dealt with.
        std::sort(inside.begin(), inside.end());
        double t = 0.0;
        for (const auto& [t0, t1] : inside) {
            if (t1 <= t)
                continue;
            if (t0 > t) {
                if (piece.points.empty())
                    piece.points.push_back(at(a, b, t));
                piece.points.push_back(at(a, b, t0));
            }
            flush();
            cut = true;
            t = t1;
        }
        if (t < 1.0) {
            if (piece.points.empty())
                piece.points.push_back(at(a, b, t));
            piece.points.push_back(b);
        }
    }
    flush();
    // An untouched line goes back whole and keeps its closed flag; broken pieces are marked open.
    if (!cut)
        return {line};
    // A ring broken somewhere: its last piece runs on into its first.
    if (line.closed && pieces.size() >= 2 && !line.points.empty()) {
        const ContourPoint& start = line.points.front();
        ContourLine& first = pieces.front();
        ContourLine& last = pieces.back();
        if (first.points.front().x == start.x && first.points.front().y == start.y &&
            last.points.back().x == start.x && last.points.back().y == start.y) {
            // Skips the first piece's first point, which the last piece already ends with. The
            // joined piece then takes the front place.
            last.points.insert(last.points.end(), first.points.begin() + 1, first.points.end());
            pieces.front() = std::move(last);
            pieces.pop_back();
        }
    }
    return pieces;
}

std::string ContourLabelText(double level, int contourType) {
    return FormatContourSetReal(level) + (contourType == 1 || contourType == 2 ? " dB" : " dBA");
}

double ContourLabelHeight(double spacing) {
    // The absolute value keeps the height positive for a grid with a negative spacing: -10 gives
    // 5.
    return 0.5 * std::fabs(spacing);
}

std::vector<ContourLabel> PlaceContourLabels(const ContourLine& line, const std::vector<ContourPoint>& zone,
                                             const std::string& text, double height, double along,
                                             std::vector<ContourLabelBox>* taken) {
    // InsideZone ignores a zone of one or two corners but StretchesInside ignores just an empty
    // one, so such a zone is emptied here to make both agree.
    const std::vector<ContourPoint> polygon = zone.size() >= 3 ? zone : std::vector<ContourPoint>{};
    const double width = kAdvancePerHeight * height * static_cast<double>(text.size());
    const double margin = Margin(height);
    const auto boxOf = [&](const ContourLabel& label) {
        return ContourLabelBox{label.x, label.y, label.x + width, label.y + height};
    };
    // Labels most of their height apart at least, so that each reads on its own.
    const auto clear = [&](const ContourLabelBox& box) {
        if (!taken)
            return true;
        // Boxes count as clear when the gap is kept in x or in y. At height 2 the gap is 1.6, so
        // labels side by side 1 apart clash.
        const double gap = 0.8 * height;
        for (const ContourLabelBox& other : *taken)
            if (box.x0 < other.x1 + gap && other.x0 < box.x1 + gap && box.y0 < other.y1 + gap &&
                other.y0 < box.y1 + gap)
                return false;
        return true;
    };
    std::vector<ContourLabel> labels;
    for (const Stretch& stretch : StretchesInside(line, polygon)) {
        // Candidates from the wanted place outwards, in twentieths of the stretch.
        std::vector<double> fractions{along};
        // For along = 0.5 the order is 0.5, 0.45, 0.55, 0.4 and so on. Twenty steps reach both
        // ends from any starting fraction; the middle is added last because steps from a value
        // such as 0.33 miss it.
        for (int k = 1; k <= 20; ++k)
            for (double f : {along - 0.05 * k, along + 0.05 * k})
                if (f > 0.0 && f < 1.0)
                    fractions.push_back(f);
        fractions.push_back(0.5);
        // Best a centred label clear of the others, then one starting at the line clear of them, then
        // either of them where the others are.
        std::optional<ContourLabel> clearCentred, clearAtPoint, centred, atPoint;
        for (double f : fractions) {
            const ContourPoint p = PointAlong(stretch, f);
            if (!InsideZone(polygon, p, margin))
                continue;
            const ContourLabel label{p.x - width / 2, p.y - height / 2, p.x, p.y, height, true, text};
            bool fits = true;
            for (ContourPoint corner :
                 {ContourPoint{label.x, label.y}, ContourPoint{label.x + width, label.y},
                  ContourPoint{label.x + width, label.y + height}, ContourPoint{label.x, label.y + height}})
                fits = fits && InsideZone(polygon, corner, margin);
            // Nothing ranks higher than a centred label that fits and is clear, and candidates
            // come nearest first, so the search ends here. The lesser choices keep their first
            // find for the same reason.
            if (fits && clear(boxOf(label))) {
                clearCentred = label;
                break;
            }
            if (fits && !centred)
                centred = label;
            // The lower-left corner sits on the line's point, so this form needs just that point
            // inside the zone, not the whole box.
            const ContourLabel starting{p.x, p.y, p.x, p.y, height, false, text};
            if (!atPoint)
                atPoint = starting;
            if (!clearAtPoint && clear(boxOf(starting)))
                clearAtPoint = starting;
        }
        const std::optional<ContourLabel>& chosen = clearCentred   ? clearCentred
                                                    : clearAtPoint ? clearAtPoint
                                                    : centred      ? centred
                                                                   : atPoint;
        if (!chosen)
            continue;
        labels.push_back(*chosen);
        // Added at once, so the line's next stretches keep clear of this label too.
        if (taken)
            taken->push_back(boxOf(*chosen));
    }
    return labels;
}
