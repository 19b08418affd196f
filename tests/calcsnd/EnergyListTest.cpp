#include "CALCSND/geometry/CalcBreak.h"
#include "CALCSND/ENERGY.h"

#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <map>

namespace {

FEnergyListWalk BuiltList(const std::map<int32, float>& energies) {
    FEnergyListWalk list;
    for (const auto& [segment, energy] : energies)
        list.Append(segment);
    list.Build([&](int32 segment) { return energies.at(segment); });
    return list;
}

} // namespace

TEST(EnergyList, SortsFromTheLargestEnergyAndEndsTheWalkEarly) {
    // Segments 1, 2, 3 with 1, 100 and 10.
    FEnergyListWalk list = BuiltList({{1, 1.0f}, {2, 100.0f}, {3, 10.0f}});
    EXPECT_EQ(111.0f, list.totalEnergy);
    ASSERT_EQ(0, list.status);
    EXPECT_EQ(2, list.Current()->segment);
    EXPECT_EQ(11.0f, list.remainingEnergy);

    // 11 x 10 = 110 is not less than 95: on to the second entry.
    list.Next(95.0f);
    ASSERT_EQ(0, list.status);
    EXPECT_EQ(3, list.Current()->segment);
    EXPECT_EQ(1.0f, list.remainingEnergy);

    // 1 x 10 = 10 < 104: the walk ends before the last entry.
    list.Next(9.0f);
    EXPECT_EQ(104.0f, list.accumulatedEnergy);
    EXPECT_EQ(kEnergyListEnd, list.status);
    EXPECT_EQ(nullptr, list.Current());

    // First stands on the first entry again without changing energies.
    list.First();
    EXPECT_EQ(0, list.status);
    EXPECT_EQ(0.0f, list.accumulatedEnergy);
    EXPECT_EQ(11.0f, list.remainingEnergy);
}

TEST(EnergyList, ZeroValuesStillAdvanceToTheEnd) {
    FEnergyListWalk list = BuiltList({{1, 3.0f}, {2, 2.0f}});
    list.Next(0.0f);
    ASSERT_EQ(0, list.status);
    EXPECT_EQ(2, list.Current()->segment);
    EXPECT_EQ(0.0f, list.remainingEnergy);
    list.Next(0.0f); // 0 < 0 is false: advances past the last entry
    EXPECT_EQ(kEnergyListEnd, list.status);

    // Remaining 0 with a positive accumulation ends at once.
    list.First();
    list.Next(1.0f);
    list.Next(1.0f);
    EXPECT_EQ(kEnergyListEnd, list.status);
    EXPECT_EQ(2.0f, list.accumulatedEnergy);
}

TEST(EnergyList, AnEmptyListEndsAtOnce) {
    FEnergyListWalk list;
    list.Build([](int32) { return 1.0f; });
    EXPECT_EQ(kEnergyListEnd, list.status);
    EXPECT_EQ(0.0f, list.totalEnergy);
    list.First();
    EXPECT_EQ(kEnergyListEnd, list.status);
}

TEST(EnergyList, AnEntryWithoutSegmentRaisesTheCalcBreak) {
    struct Case {
        int answer;
        int16 status;
    };
    for (const Case& c : {Case{IDOK, 0}, Case{IDCANCEL, kCalcBreakStop}}) {
        ScriptedMessageBox boxes;
        boxes.Answer(c.answer);
        FEnergyListWalk list({{-1, 0.0f}, {4, 0.0f}});
        list.Build([](int32) { return 2.0f; });
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("Calc break", boxes.Last().caption);
        EXPECT_EQ("invalid segment in energy list\nline 639 of ..\\CALCSND\\ENERGY", boxes.Last().text);
        EXPECT_EQ(c.status, list.status);
        if (c.answer == IDOK) {
            // OK goes on: the entry without segment keeps its energy 0 and sorts last.
            EXPECT_EQ(4, list.Current()->segment);
            EXPECT_EQ(2.0f, list.totalEnergy);
        }
    }
}
