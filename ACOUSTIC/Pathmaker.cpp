/*
 * Finds chains of links from point 0 to the last point. Build starts one path for each link of
 * point 0, then visits the other points in index order, where ExtendAt lengthens the paths that
 * end there and branches copies of them into free slots. RejectsTurn drops a path as soon as its
 * newest turn costs too long a detour, and KeepComplete finally invalidates the paths that stopped
 * short of the receiver. The paths sit in a table of fixed capacity and write their indices into
 * one block that Pathmaker owns.
 */
#include "ACOUSTIC/Pathmaker.h"

#include "ACOUSTIC/AcousticKernels.h"

#include <algorithm>
#include <cmath>

namespace {

// The longest detour a turn may cost (m): the one whose split frequency is 250 Hz.
float TurnDetourLimit() {
    // With the start-up split number of 0.3 this is 0.3 * 345 / 500 = 0.207 m.
    return FresnelSplitNumber * 345.0f / (2.0f * 250.0f);
}

} // namespace

Path::Path(int16* storage, int16 n) : indices(storage), capacity(std::max<int16>(n, 1)) {}

void Path::Reset() {
    count = 0;
    length = 0.0f;
    valid = 0;
}

bool Path::Append(int16 index, float linkLength) {
    if (count >= capacity)
        return false;
    indices[count++] = index;
    length += linkLength;
    return true;
}

// An invalid source leaves this path untouched, which is why ExtendAt resets the slot first.
void Path::CopyFrom(const Path& other) {
    if (!other.valid)
        return;
    const int16 n = std::min(other.count, capacity);
    std::copy(other.indices, other.indices + n, indices);
    count = n;
    length = other.length;
    valid = 1;
}

Pathmaker::Pathmaker(int16 n) {
    Reshape(n);
}

void Pathmaker::Reshape(int16 n) {
    pointCount = n;
    used = 0;
    overflowed = 0;
    // Every chain is a subset of the inner points, so 2^(n-2) slots hold them all; beyond 16 points the
    // count no longer fits and the table stays at 2^14, refusing chains it cannot hold.
    const int16 bits = static_cast<int16>(std::clamp<int>(n - 2, 0, LargestPointCount - 2));
    capacity = static_cast<int16>(static_cast<long>(1) << bits);
    const std::size_t room = static_cast<std::size_t>(std::max<int16>(n, 1));
    // This may move the block, and each Path holds a raw pointer into it, so the paths are made
    // anew afterwards.
    indexStore.assign(room * static_cast<std::size_t>(capacity), 0);
    paths.clear();
    paths.reserve(static_cast<std::size_t>(capacity));
    for (int16 i = 0; i < capacity; ++i)
        paths.emplace_back(indexStore.data() + room * static_cast<std::size_t>(i), n);
}

void Pathmaker::ResetAll() {
    for (Path& p : paths)
        p.Reset();
    overflowed = 0;
}

void Pathmaker::Build(const std::vector<Deflection>& d) {
    ResetAll();
    used = 0;
    if (d.empty())
        return;
    const Deflection& origin = d[0];
    for (int16 l = 0; l < origin.LinkCount(); ++l) {
        if (used >= capacity) {
            overflowed = 1;
            break;
        }
        Path& p = paths[static_cast<std::size_t>(used)];
        p.Validate();
        p.Append(0, 0.0f);
        p.Append(origin.Link(l).target, origin.Link(l).length);
        ++used;
    }
    const int16 n = static_cast<int16>(d.size());
    // Links lead to higher indices, so once a is reached no later step can add a path that ends at
    // it.
    for (int16 a = 1; a < n; ++a)
        if (d[static_cast<std::size_t>(a)].LinkCount() > 0)
            ExtendAt(d, a);
    KeepComplete(n);
}

void Pathmaker::ExtendAt(const std::vector<Deflection>& d, int16 a) {
    const Deflection& point = d[static_cast<std::size_t>(a)];
    int16 added = 0;
    const int16 atEntry = used;
    for (int16 i = 0; i < atEntry; ++i) {
        Path& p = paths[static_cast<std::size_t>(i)];
        if (!p.IsValid() || p.Last() != a)
            continue;
        // The branches are copied while p still ends at a; link 0 is appended to p itself after
        // the loop.
        for (int16 l = 1; l < point.LinkCount(); ++l) {
            if (used + added >= capacity) {
                overflowed = 1;
                break;
            }
            Path& copy = paths[static_cast<std::size_t>(used + added)];
            copy.Reset();
            copy.CopyFrom(p);
            copy.Append(point.Link(l).target, point.Link(l).length);
            // A rejected copy does not raise added, so the next branch reuses its slot.
            if (RejectsTurn(copy, d))
                copy.Invalidate();
            else
                ++added;
        }
        p.Append(point.Link(0).target, point.Link(0).length);
        if (RejectsTurn(p, d))
            p.Invalidate();
    }
    used = static_cast<int16>(used + added);
}

// Invalidated paths keep their slots and still count in Used, so a reader has to check IsValid on
// each.
void Pathmaker::KeepComplete(int16 n) {
    for (int16 i = 0; i < used; ++i) {
        Path& p = paths[static_cast<std::size_t>(i)];
        if (p.Last() != n - 1)
            p.Invalidate();
    }
}

int16 Pathmaker::RejectsTurn(const Path& p, const std::vector<Deflection>& d) const {
    if (p.Count() <= 2)
        return 0;
    const int16 a = p.Index(static_cast<int16>(p.Count() - 3));
    const int16 b = p.Index(static_cast<int16>(p.Count() - 2));
    const int16 c = p.Index(static_cast<int16>(p.Count() - 1));
    const Deflection& A = d[static_cast<std::size_t>(a)];
    const Deflection& B = d[static_cast<std::size_t>(b)];
    const int16 ac = A.LinkTo(c);
    // Without a direct link from a to c there is no shorter way to compare with, and the turn
    // stands.
    if (ac < 0)
        return 0;
    const int16 ab = A.LinkTo(b);
    const int16 bc = B.LinkTo(c);
    if (ab < 0 || bc < 0)
        return 1;
    const float lab = A.Link(ab).length;
    const float lbc = B.Link(bc).length;
    const float lac = A.Link(ac).length;
    float f = PathFrequencyLimit;
    if (lac > 0.0f) {
        float detour = lab + lbc - lac;
        // Within the rounding of the three lengths of the limit or of zero (a turn the rounding makes
        // shorter than its chord), the turn is judged on its detour worked out from its points, when its
        // links run between them.
        const float reach = (lab + lbc + lac) * 1e-6f;
        // For lengths of 100, 100 and 199.9 m the margin is 0.0004 m; the detour of 0.1 m is far
        // from both bounds and needs no recalculation.
        if (std::fabs(detour) <= reach || std::fabs(detour - TurnDetourLimit()) <= reach) {
            const Deflection& C = d[static_cast<std::size_t>(c)];
            if (static_cast<float>(A.Distance(B)) == lab && static_cast<float>(B.Distance(C)) == lbc &&
                static_cast<float>(A.Distance(C)) == lac)
                detour =
                    static_cast<float>(PathDetour<long double>(B.x - A.x, B.y - A.y, C.x - B.x, C.y - B.y));
        }
        f = SplitFrequencyOfDetour(detour);
    }
    if (f >= 250.0f || (f > -0.00001f && f < 0.00001f))
        return 0;
    return 1;
}
