/*
 * Checks how a point is classified against the triangle formed by a receiver R and a base B0-B1,
 * and how a segment is classified from its two end points. A position is two ratios: alongBase
 * runs from 0 at B0 to 1 at B1, and fromBase from 0 on the base to 1 at the receiver's distance.
 * The setters turn the ratios into flags, ClassifySegment combines two flagged positions into a
 * class word, and MaskSegmentClass reduces one word by another. The tests are tables of exact
 * words, so a changed bit shows up as a failed row.
 */
#include "CALCSND/geometry/PointPosition.h"

#include <gtest/gtest.h>

namespace {

PointPosition At(float alongBase, float fromBase) {
    PointPosition p;
    SetPointPosition(p, alongBase, fromBase);
    return p;
}

struct PositionCase {
    float alongBase;
    float fromBase;
    uint16 flags;
};

} // namespace

TEST(PointPosition, StartsUnclassified) {
    PointPosition p;
    // A new position carries a mark of its own, so it cannot be mistaken for a point inside, whose
    // flags are 0.
    EXPECT_EQ(p.flags, 0x8000);
    EXPECT_EQ(p.alongBase, 0.0f);
    EXPECT_EQ(p.fromBase, 0.0f);
}

TEST(PointPosition, RegionsAndLineBits) {
    // The legs cross at the receiver, so the side bits swap behind it: alongBase 1.5 gives 0x002
    // at fromBase 0.5 but 0x001 at fromBase 1.5. Line bits come in pairs, one for each half-line.
    // On R-B0, 0x040 is set above the base and 0x080 short of the receiver, so the open leg has
    // both: 0x040 + 0x080 + 0x001 = 0x0C1. The last rows pin the tolerance: 1.0000001 still counts
    // as 1, while 1.0000004 is already behind the receiver.
    const PositionCase cases[] = {
        {0.5f, 0.5f, 0x000},   // inside
        {0.5f, -0.5f, 0x004},  // beyond the base
        {0.5f, 1.5f, 0x003},   // behind the receiver
        {0.0f, 0.0f, 0x015},   // at B0
        {1.0f, 0.0f, 0x026},   // at B1
        {-0.5f, 0.5f, 0x001},  // B0 side in front
        {1.5f, 0.5f, 0x002},   // B1 side in front
        {1.5f, 1.5f, 0x001},   // behind the receiver, B0 side
        {-0.5f, 1.5f, 0x002},  // behind the receiver, B1 side
        {-0.5f, -0.5f, 0x005}, // beyond the base, B0 side
        {1.5f, -0.5f, 0x006},  // beyond the base, B1 side
        {0.0f, 0.5f, 0x0C1},   // on the open leg R-B0
        {0.0f, 1.5f, 0x043},   // on R-B0 behind the receiver
        {0.0f, -0.5f, 0x085},  // on R-B0 beyond B0
        {1.0f, 0.5f, 0x302},   // on the open leg R-B1
        {1.0f, 1.5f, 0x103},   // on R-B1 behind the receiver
        {1.0f, -0.5f, 0x206},  // on R-B1 beyond B1
        {-0.5f, 0.0f, 0x405},  // base line before B0
        {1.5f, 0.0f, 0x806},   // base line after B1
        {0.5f, 0.0f, 0xC04},   // on the base segment
        {0.5f, 1.0f, 0x000},   // at the receiver's distance, inside
        {5e-8f, 0.5f, 0x0C1},  // within the tolerance of the leg R-B0
        {0.9999999f, 0.5f, 0x302}, {0.5f, 1.0000001f, 0x000}, {0.5f, 1.0000004f, 0x003},
    };
    for (const auto& c : cases) {
        PointPosition p = At(c.alongBase, c.fromBase);
        EXPECT_EQ(p.flags, c.flags) << "alongBase " << c.alongBase << " fromBase " << c.fromBase;
        // The tolerance affects the flags only. A ratio of 5e-8 is judged as 0 but stored
        // unchanged.
        EXPECT_EQ(p.alongBase, c.alongBase);
        EXPECT_EQ(p.fromBase, c.fromBase);
    }
}

TEST(PointPosition, RangeVariantJudgesAgainstTheRange) {
    // The limits 0.25 and 0.75 take the place of 0 and 1. So 0.1 falls on the B0 side, although it
    // would be inside for the full base.
    const struct {
        float alongBase, fromBase;
        uint16 flags;
    } cases[] = {
        {0.25f, 0.5f, 0x0C1}, {0.75f, 0.5f, 0x302}, {0.5f, 0.5f, 0x000},
        {0.1f, 0.5f, 0x001},  {0.9f, 0.5f, 0x002},  {0.5f, 0.0f, 0xC04},
        {0.1f, 0.0f, 0x405},  {0.9f, 0.0f, 0x806},  {0.25f, 0.0f, 0x015},
    };
    for (const auto& c : cases) {
        PointPosition p;
        SetPointPositionInRange(p, c.alongBase, c.fromBase, 0.25f, 0.75f);
        EXPECT_EQ(p.flags, c.flags) << "alongBase " << c.alongBase << " fromBase " << c.fromBase;
    }
}

TEST(PointPosition, ParallelCases) {
    PointPosition p;
    // For a parallel line only the sign of the first ratio picks the side, and fromBase is fixed
    // at 1. Values within the tolerance, such as -1e-8, give the same word as 0.
    SetParallelPosition(p, 3.0f);
    EXPECT_EQ(p.flags, 0x1002);
    EXPECT_EQ(p.alongBase, 3.0f);
    EXPECT_EQ(p.fromBase, 1.0f);
    SetParallelPosition(p, 0.0f);
    EXPECT_EQ(p.flags, 0x100B);
    SetParallelPosition(p, -1e-8f);
    EXPECT_EQ(p.flags, 0x100B);
    SetParallelPosition(p, -3.0f);
    EXPECT_EQ(p.flags, 0x1001);
}

TEST(ClassifySegment, ClassWords) {
    PointPosition receiver;
    SetParallelPosition(receiver, 0.0f);
    // Direction matters: inside to the B1 side is 0x003, and the reverse is 0x005. Ends with equal
    // alongBase lie on one ray through the receiver and take a separate path, so inside to beyond
    // the base is 0x100 there instead of 0x00B.
    const struct {
        PointPosition a, b;
        uint16 word;
        const char* what;
    } cases[] = {
        {At(0.2f, 0.5f), At(0.7f, 0.4f), 0x007, "both ends inside, different rays"},
        {At(0.5f, 0.3f), At(0.5f, 0.6f), 0x000, "both ends inside on one ray"},
        {At(0.5f, 0.5f), At(0.5f, -0.5f), 0x100, "inside to beyond the base on one ray"},
        {At(0.5f, 0.5f), At(0.7f, -0.5f), 0x00B, "inside to beyond the base"},
        {At(0.5f, 0.5f), At(1.5f, 0.5f), 0x003, "inside to the B1 side"},
        {At(0.7f, -0.5f), At(0.5f, 0.5f), 0x00D, "beyond the base to inside"},
        {At(1.5f, 0.5f), At(0.5f, 0.5f), 0x005, "B1 side to inside"},
        {At(-0.5f, 0.5f), At(1.5f, 0.5f), 0x018, "B0 side to B1 side"},
        {At(-0.5f, 0.0f), At(1.5f, 0.0f), 0x081, "base line from before B0 to after B1"},
        {At(0.2f, 0.0f), At(0.6f, 0.0f), 0x0E1, "on the base segment"},
        {At(0.2f, 0.0f), At(1.5f, 0.0f), 0x0A1, "from the base segment to after B1"},
        {At(-0.5f, -0.5f), At(-0.7f, -0.8f), 0x000, "wholly outside, B0 side"},
        {receiver, At(0.5f, -0.5f), 0x100, "from the receiver out through the base"},
        {receiver, At(0.5f, 0.0f), 0x100, "from the receiver to the base"},
        {At(0.5f, 0.5f), receiver, 0x000, "from inside to the receiver"},
        {At(0.5f, 1.5f), At(0.5f, -0.5f), 0x100, "radial through the whole triangle"},
    };
    for (const auto& c : cases) {
        // Starting with all bits set proves that the call writes the whole word. If it only added
        // bits, the rows expecting 0x000 would fail.
        uint16 word = 0xFFFF;
        ClassifySegment(word, c.a, c.b);
        EXPECT_EQ(word, c.word) << c.what;
    }
}

TEST(MaskSegmentClass, Reductions) {
    // Bits 0x02 and 0x04 are cleared where the other word has them too: 0x0B against 0x03 leaves
    // 0x09. If only 0x01 would remain, the result is 0, as for 0x07 against 0x07.
    const struct {
        uint16 word, other, result;
    } cases[] = {
        {0x07, 0x00, 0x07}, {0x00, 0x07, 0x00}, {0x100, 0x07, 0x100}, {0x81, 0x07, 0x81}, {0x07, 0x81, 0x00},
        {0x07, 0x07, 0x00}, {0x0B, 0x18, 0x0B}, {0x0B, 0x03, 0x09},   {0x07, 0x0B, 0x05},
    };
    for (const auto& c : cases) {
        uint16 word = c.word;
        MaskSegmentClass(word, c.other);
        EXPECT_EQ(word, c.result) << std::hex << c.word << " against " << c.other;
    }
}

TEST(OneMinusBaseRayRatio, RayParameterComplement) {
    // The expected values fit 1 - 1 / (1 - fromBase): 0.5 gives 1 - 2 = -1, and -1 gives 1 - 1/2 =
    // 0.5. At fromBase 1 the quotient has no value, and the result must be exactly 0.
    EXPECT_FLOAT_EQ(OneMinusBaseRayRatio(At(0.5f, 0.5f)), -1.0f);
    EXPECT_FLOAT_EQ(OneMinusBaseRayRatio(At(0.5f, -1.0f)), 0.5f);
    EXPECT_EQ(OneMinusBaseRayRatio(At(0.5f, 1.0f)), 0.0f);
}
