#pragma once
// What a graphical view shows: for each object kind its segments, names and point numbers, the attitude
// indicator, the sound-level contours, the DXF background, and whether the view is a parallel-barrier view.

#include "platform/base/WinTypes.h"

class FViewFilter {
public:
    // Every flag off: a new filter shows nothing.
    FViewFilter() = default;

    // Flags 1 to 30; the parallel-barrier mode stays.
    FViewFilter& CopyFrom(const FViewFilter& other);
    // Barriers to contour zones; DXF objects are left alone. Likewise for the names and the numbers.
    void SetAllObjects(int16 value);
    void SetAllTexts(int16 value);
    void SetAllNumbers(int16 value);
    // The show flag of the object kind of an entity type code.
    int16 IsTypeShown(int16 code) const;

    // Flag by its place, 1 to 31 (the order of the layers they thaw).
    int16 Flag(int order) const { return order >= 1 && order <= kFlagCount ? flags[order - 1] : 0; }
    void SetFlag(int order, int16 value) {
        if (order >= 1 && order <= kFlagCount)
            flags[order - 1] = value;
    }

#define QAR_FILTER_FLAG(n, Name)                                                                             \
    int16 Show##Name() const {                                                                               \
        return flags[n - 1];                                                                                 \
    }                                                                                                        \
    void SetShow##Name(int16 value) {                                                                        \
        flags[n - 1] = value;                                                                                \
    }
    QAR_FILTER_FLAG(1, Barriers)
    QAR_FILTER_FLAG(2, Roadways)
    QAR_FILTER_FLAG(3, Receivers)
    QAR_FILTER_FLAG(4, TerrainLines)
    QAR_FILTER_FLAG(5, GroundZones)
    QAR_FILTER_FLAG(6, TreeZones)
    QAR_FILTER_FLAG(7, BuildingRows)
    QAR_FILTER_FLAG(8, ContourZones)
    QAR_FILTER_FLAG(9, DxfObjects)
    QAR_FILTER_FLAG(10, AttitudeIndicator)
    QAR_FILTER_FLAG(11, Contours)
    QAR_FILTER_FLAG(12, DxfBackground)
    QAR_FILTER_FLAG(13, BarrierText)
    QAR_FILTER_FLAG(14, RoadwayText)
    QAR_FILTER_FLAG(15, ReceiverText)
    QAR_FILTER_FLAG(16, TerrainLineText)
    QAR_FILTER_FLAG(17, GroundZoneText)
    QAR_FILTER_FLAG(18, TreeZoneText)
    QAR_FILTER_FLAG(19, BuildingRowText)
    QAR_FILTER_FLAG(20, ContourZoneText)
    QAR_FILTER_FLAG(21, DxfText)
    QAR_FILTER_FLAG(22, BarrierNumbers)
    QAR_FILTER_FLAG(23, RoadwayNumbers)
    QAR_FILTER_FLAG(24, ReceiverNumbers)
    QAR_FILTER_FLAG(25, TerrainLineNumbers)
    QAR_FILTER_FLAG(26, GroundZoneNumbers)
    QAR_FILTER_FLAG(27, TreeZoneNumbers)
    QAR_FILTER_FLAG(28, BuildingRowNumbers)
    QAR_FILTER_FLAG(29, ContourZoneNumbers)
    QAR_FILTER_FLAG(30, DxfNumbers)
#undef QAR_FILTER_FLAG
    int16 IsParallelMode() const {
        return flags[30];
    }
    void SetParallelMode(int16 value) {
        flags[30] = value;
    }

    static constexpr int kFlagCount = 31;

private:
    int16 flags[kFlagCount] = {};
};
