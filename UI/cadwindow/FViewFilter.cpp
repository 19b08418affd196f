/*
 * Copies, bulk-sets and looks up show flags that are stored from index 0 but numbered from 1, so
 * the bulk ranges 1 to 8, 13 to 20 and 22 to 29 each stop just before a DXF flag: 9, 21 and 30.
 */
#include "UI/cadwindow/FViewFilter.h"

FViewFilter& FViewFilter::CopyFrom(const FViewFilter& other) {
    for (int i = 0; i < 30; ++i)
        flags[i] = other.flags[i];
    return *this;
}

void FViewFilter::SetAllObjects(int16 value) {
    for (int i = 1; i <= 8; ++i)
        SetFlag(i, value);
}

void FViewFilter::SetAllTexts(int16 value) {
    for (int i = 13; i <= 20; ++i)
        SetFlag(i, value);
}

void FViewFilter::SetAllNumbers(int16 value) {
    for (int i = 22; i <= 29; ++i)
        SetFlag(i, value);
}

int16 FViewFilter::IsTypeShown(int16 code) const {
    // Type codes are not flag numbers: code 0 reads flag 3 and code 3 reads flag 7. Unlisted codes
    // count as hidden.
    switch (code) {
    case 0:
    case 10:
        return ShowReceivers();
    case 1:
    case 11:
        return ShowRoadways();
    case 2:
    case 12:
    case 13:
        return ShowBarriers();
    case 3:
        return ShowBuildingRows();
    case 4:
    case -1:
        return ShowTerrainLines();
    case 5:
        return ShowGroundZones();
    case 6:
        return ShowTreeZones();
    case 7:
        return ShowContourZones();
    case 8:
        return ShowDxfObjects();
    default:
        return 0;
    }
}
