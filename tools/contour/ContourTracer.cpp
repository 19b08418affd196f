/*
 * Turns a grid with nested, finer subgrids into contour polylines. Build puts all nodes on one
 * integer lattice, fine enough for the deepest subgrid, and keeps the unrefined cells with the
 * values around their boundaries. Trace reads those cells for one level, makes segments across
 * them and joins the segments end to end. Build must succeed first; Trace changes nothing, so it
 * can then run for many levels. Points are matched by integer keys rather than coordinates, which
 * is what lets cells of different sizes join without gaps.
 */
#include "tools/contour/ContourTracer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {
using Key = unsigned long long;
// Packs i into the upper 32 bits and j into the lower ones, so both must be non-negative and below
// 2^32; Build's size check keeps them there. Node (1, 2) becomes 4294967298.
Key NodeKey(long long i, long long j) {
    return static_cast<Key>(i) << 32 | static_cast<Key>(j);
}
long long KeyI(Key k) {
    return static_cast<long long>(k >> 32);
}
long long KeyJ(Key k) {
    return static_cast<long long>(k & 0xffffffffULL);
}
// Different cells may share a hash, since CellId equality still compares the three numbers.
long long CellKeyHash(long long i, long long j, long long s) {
    return (i * 1000003LL + j) * 64 + s;
}

// The size belongs to the identity: a refined cell and its lower-left quarter start at the same i
// and j.
struct CellId {
    long long i, j, size;
    bool operator==(const CellId& o) const { return i == o.i && j == o.j && size == o.size; }
};
struct CellIdHash {
    std::size_t operator()(const CellId& c) const {
        return std::hash<long long>()(CellKeyHash(c.i, c.j, c.size));
    }
};

// Where a subgrid lies on the lattice.
struct Placement {
    long long i0 = 0, j0 = 0; // lattice position of node (0, 0)
    long long step = 0;       // lattice units between nodes
    long long ni = 0, nj = 0;
};
} // namespace

bool ContourTracer::IsNoValue(double v) {
    return !std::isfinite(v) || v == -10000.0;
}

bool ContourTracer::Build(const GridFileData& grid, std::string& error) {
    // Cleared before any check, so after a failed Build there are no cells and Trace returns no
    // lines.
    cells.clear();
    hasValues = false;
    if (grid.ni < 2 || grid.nj < 2 || grid.grid.size() != static_cast<std::size_t>(grid.ni) * grid.nj) {
        error = "the grid has no nodes";
        return false;
    }
    // Depth of every subgrid: one more than its parent's.
    std::map<std::string, int> depth{{"GRID", 0}};
    int maxDepth = 0;
    // A parent must be listed before its subgrids, as its depth is looked up here and its
    // placement below.
    for (const GridFileSubgrid& s : grid.subgrids) {
        auto p = depth.find(s.parent);
        if (p == depth.end()) {
            error = "subgrid " + s.name + " names an unknown parent " + s.parent;
            return false;
        }
        depth[s.name] = p->second + 1;
        maxDepth = std::max(maxDepth, p->second + 1);
    }
    // Each nesting level halves the step, so depth 2 needs a unit of 4, giving steps 4, 2 and 1.
    // Capping the shift at 30 keeps it defined until the next check turns down deep nesting.
    const long long unit = 1LL << std::min(maxDepth, 30);
    if (maxDepth > 20 || (grid.ni - 1) * unit >= (1LL << 31) || (grid.nj - 1) * unit >= (1LL << 31)) {
        error = "the subgrids are nested too deep for the grid's size";
        return false;
    }
    // The reference indices count nodes from 1 and may be fractional. With xr = 100, di = 10 and
    // ir = 3, the first node lies at 100 + 10 * (1 - 3) = 80.
    x0 = grid.xr + grid.di * (1.0 - grid.ir);
    y0 = grid.yr + grid.dj * (1.0 - grid.jr);
    dx = grid.di / static_cast<double>(unit);
    dy = grid.dj / static_cast<double>(unit);

    std::unordered_map<Key, double> values;
    values.reserve(grid.grid.size() * 2);
    // The primary grid is stored with j running fastest, and its nodes lie unit lattice steps
    // apart.
    for (long long i = 0; i < grid.ni; ++i)
        for (long long j = 0; j < grid.nj; ++j)
            values[NodeKey(i * unit, j * unit)] = grid.grid[static_cast<std::size_t>(i * grid.nj + j)];

    std::map<std::string, Placement> placed;
    placed["GRID"] = Placement{0, 0, unit, grid.ni, grid.nj};
    // Holds the parent cells that a subgrid replaces with four halves; the leaf search below
    // splits them.
    std::unordered_set<CellId, CellIdHash> refined;
    for (const GridFileSubgrid& s : grid.subgrids) {
        const Placement& p = placed[s.parent];
        // Two subgrid cells span one parent cell, so 5 nodes cover (5 - 1) / 2 = 2 parent cells.
        long long cellsI = (s.ni - 1) / 2, cellsJ = (s.nj - 1) / 2;
        // s.i and s.j count the parent's nodes from 1. A subgrid starting at node 3 and covering 2
        // cells ends at index 4 from zero, so the parent needs at least 5 nodes that way. A step
        // below 2 could not be halved.
        if (p.step < 2 || s.i < 1 || s.j < 1 || s.i - 1 + cellsI > p.ni - 1 || s.j - 1 + cellsJ > p.nj - 1) {
            error = "subgrid " + s.name + " does not lie inside its parent " + s.parent;
            return false;
        }
        Placement c{p.i0 + (s.i - 1) * p.step, p.j0 + (s.j - 1) * p.step, p.step / 2, s.ni, s.nj};
        std::size_t k = 0;
        for (long long a = 0; a < s.ni; ++a)
            for (long long b = 0; b < s.nj; ++b) {
                // Nodes even in both directions coincide with the parent's and are not in
                // s.values, which is why k advances just for the new ones. A 3 by 3 subgrid reads
                // 9 - 4 = 5 values.
                if (a % 2 == 0 && b % 2 == 0) {
                    if (!values.count(NodeKey(c.i0 + a * c.step, c.j0 + b * c.step))) {
                        error = "subgrid " + s.name + " does not match its parent's nodes";
                        return false;
                    }
                    continue;
                }
                values[NodeKey(c.i0 + a * c.step, c.j0 + b * c.step)] = s.values[k++];
            }
        // Marked with the parent's step as size, since it is the parent's cells that are given up.
        for (long long a = 0; a < cellsI; ++a)
            for (long long b = 0; b < cellsJ; ++b)
                refined.insert(CellId{c.i0 + a * p.step, c.j0 + b * p.step, p.step});
        placed[s.name] = c;
    }

    // Extents and value range.
    minX = x0;
    minY = y0;
    maxX = x0 + grid.di * (grid.ni - 1);
    maxY = y0 + grid.dj * (grid.nj - 1);
    for (const auto& [key, v] : values) {
        if (IsNoValue(v))
            continue;
        if (!hasValues) {
            minValue = maxValue = v;
            hasValues = true;
        }
        minValue = std::min(minValue, v);
        maxValue = std::max(maxValue, v);
    }

    // Leaf cells, each with the nodes on its boundary: corners and the nodes of finer neighbours.
    auto edge = [&](auto&& self, long long ai, long long aj, long long bi, long long bj, Cell& cell) -> void {
        // Splits an edge at its midpoint for as long as a node exists there. If a cell of size 4
        // borders one refined to 2, its edge from (0, 0) to (4, 0) yields (0, 0) and (2, 0).
        // Without the extra node the two sides would place their crossings differently and the
        // lines would not meet.
        long long len = std::max(std::llabs(bi - ai), std::llabs(bj - aj));
        if (len >= 2) {
            long long mi = (ai + bi) / 2, mj = (aj + bj) / 2;
            if (values.count(NodeKey(mi, mj))) {
                self(self, ai, aj, mi, mj, cell);
                self(self, mi, mj, bi, bj, cell);
                return;
            }
        }
        // Just the start is stored; the end is the start of the next edge, so the four edges form
        // a ring without repeats.
        cell.nodes.push_back(NodeKey(ai, aj));
    };
    std::vector<CellId> stack;
    for (long long i = 0; i + 1 < grid.ni; ++i)
        for (long long j = 0; j + 1 < grid.nj; ++j) {
            stack.push_back(CellId{i * unit, j * unit, unit});
            while (!stack.empty()) {
                CellId id = stack.back();
                stack.pop_back();
                if (refined.count(id)) {
                    long long h = id.size / 2;
                    // Pushed in reverse, so the lower-left quarter is taken first. Cell order sets
                    // the order of the lines that Trace returns.
                    stack.push_back(CellId{id.i + h, id.j + h, h});
                    stack.push_back(CellId{id.i, id.j + h, h});
                    stack.push_back(CellId{id.i + h, id.j, h});
                    stack.push_back(CellId{id.i, id.j, h});
                    continue;
                }
                Cell cell;
                long long a = id.i, b = id.j, s = id.size;
                edge(edge, a, b, a + s, b, cell);
                edge(edge, a + s, b, a + s, b + s, cell);
                edge(edge, a + s, b + s, a, b + s, cell);
                edge(edge, a, b + s, a, b, cell);
                bool usable = true;
                for (Key n : cell.nodes) {
                    auto v = values.find(n);
                    if (v == values.end() || IsNoValue(v->second)) {
                        usable = false;
                        break;
                    }
                    cell.values.push_back(v->second);
                }
                if (!usable)
                    continue; // a cell touching a node without a level draws nothing
                // Uses the four corners alone, so extra nodes from a finer neighbour do not weight
                // the mean to one side. The corners were found in values above, so these lookups
                // insert nothing.
                double corners = values[NodeKey(a, b)] + values[NodeKey(a + s, b)] +
                                 values[NodeKey(a + s, b + s)] + values[NodeKey(a, b + s)];
                cell.centre = corners / 4.0;
                // The range covers the extra nodes as well, so Trace can skip a cell without
                // missing a crossing on a split edge.
                auto [lo, hi] = std::minmax_element(cell.values.begin(), cell.values.end());
                cell.low = *lo;
                cell.high = *hi;
                cells.push_back(std::move(cell));
            }
        }
    return true;
}

ContourPoint ContourTracer::Position(Key node) const {
    return ContourPoint{x0 + dx * static_cast<double>(KeyI(node)), y0 + dy * static_cast<double>(KeyJ(node))};
}

namespace {
// A crossing is identified by where it lies: on a node, or inside the edge between two nodes.
struct CrossKey {
    Key a, b; // b == a for a crossing on node a
    bool operator==(const CrossKey& o) const { return a == o.a && b == o.b; }
};
struct CrossKeyHash {
    std::size_t operator()(const CrossKey& k) const {
        // Collisions cost time, not correctness, because equality compares both keys.
        return std::hash<Key>()(k.a * 0x9E3779B97F4A7C15ULL ^ k.b);
    }
};
struct Crossing {
    CrossKey key;
    ContourPoint point;
    bool down; // from a node at or above the level to one below, going anticlockwise
};
struct Segment {
    CrossKey from, to;
};
} // namespace

// Collects one or more segments per crossed cell, then chains them. The hash maps are looked up
// but not iterated, so their internal order does not affect the result.
std::vector<ContourLine> ContourTracer::Trace(double level) const {
    std::vector<Segment> segments;
    std::unordered_map<CrossKey, ContourPoint, CrossKeyHash> points;
    std::vector<Crossing> crossings;
    for (const Cell& cell : cells) {
        if (level < cell.low || level > cell.high)
            continue;
        crossings.clear();
        std::size_t n = cell.nodes.size();
        for (std::size_t k = 0; k < n; ++k) {
            std::size_t m = (k + 1) % n;
            // A node exactly at the level counts as high. Each node thus has one side, and going
            // round the cell the crossings alternate between down and up and come in even number.
            bool hk = cell.values[k] >= level, hm = cell.values[m] >= level;
            if (hk == hm)
                continue;
            // Computed from the edge's lower key so that both cells of an edge get the same point.
            Key ka = cell.nodes[k], kb = cell.nodes[m];
            double va = cell.values[k], vb = cell.values[m];
            if (kb < ka) {
                std::swap(ka, kb);
                std::swap(va, vb);
            }
            // One value is at or above the level and the other below, so they differ and the
            // division is defined. Level 60 between 58 and 62 gives 0.5.
            double t = (level - va) / (vb - va);
            Crossing c;
            c.down = hk;
            // At the level itself the crossing is the node, keyed by it alone, so crossings from
            // other edges meeting there get the same key and join.
            if (t <= 0.0) {
                c.key = CrossKey{ka, ka};
                c.point = Position(ka);
            } else if (t >= 1.0) {
                c.key = CrossKey{kb, kb};
                c.point = Position(kb);
            } else {
                ContourPoint pa = Position(ka), pb = Position(kb);
                c.key = CrossKey{ka, kb};
                c.point = ContourPoint{pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y)};
            }
            crossings.push_back(c);
        }
        if (crossings.size() < 2)
            continue;
        // Pair each crossing with the next one around the cell. A high centre joins the high corners
        // through the cell, so the lines cut off the low runs (a down crossing pairs with the next up
        // one); a low centre joins the low corners.
        bool startDown = cell.centre >= level;
        std::size_t first = 0;
        while (first < crossings.size() && crossings[first].down != startDown)
            ++first;
        if (first == crossings.size())
            continue;
        for (std::size_t p = 0; p + 1 < crossings.size(); p += 2) {
            const Crossing& a = crossings[(first + p) % crossings.size()];
            const Crossing& b = crossings[(first + p + 1) % crossings.size()];
            // Happens when a node equals the level and both its neighbours are lower; the segment
            // would have no length.
            if (a.key == b.key)
                continue; // the level runs through one node only
            points.emplace(a.key, a.point);
            points.emplace(b.key, b.point);
            segments.push_back(Segment{a.key, b.key});
        }
    }

    // Join the segments at their shared crossings.
    std::unordered_map<CrossKey, std::vector<std::size_t>, CrossKeyHash> at;
    // Listed under both ends, because segments have no common direction and a walk may enter from
    // either.
    for (std::size_t s = 0; s < segments.size(); ++s) {
        at[segments[s].from].push_back(s);
        at[segments[s].to].push_back(s);
    }
    std::vector<bool> used(segments.size(), false);
    std::vector<ContourLine> lines;
    // Follows unused segments from start until none is left at the current crossing or the walk is
    // back at start. Marking them used puts each segment in one line; where several meet, the
    // earliest unused one is taken.
    auto walk = [&](CrossKey start) {
        ContourLine line;
        line.level = level;
        line.points.push_back(points[start]);
        CrossKey current = start;
        for (;;) {
            std::size_t next = segments.size();
            for (std::size_t s : at[current])
                if (!used[s]) {
                    next = s;
                    break;
                }
            if (next == segments.size())
                break;
            used[next] = true;
            // Moves to the segment's other end, whichever way round it was stored.
            current = segments[next].from == current ? segments[next].to : segments[next].from;
            line.points.push_back(points[current]);
            if (current == start)
                break;
        }
        line.closed = line.points.size() > 2 && current == start;
        if (line.points.size() >= 2)
            lines.push_back(std::move(line));
    };
    // Open lines start at their ends (a crossing met by an odd number of segments), then the rings.
    for (std::size_t s = 0; s < segments.size(); ++s)
        for (const CrossKey& end : {segments[s].from, segments[s].to})
            if (!used[s] && at[end].size() % 2 == 1)
                walk(end);
    // Runs after the open lines, since starting in the middle of one would leave it in two parts.
    for (std::size_t s = 0; s < segments.size(); ++s)
        if (!used[s])
            walk(segments[s].from);
    return lines;
}
