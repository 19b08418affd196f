#include "CALCSND/contour/FContourTracker.h"

#include "NOBJECT/FContourZone.h"

void FContourTracker::ClearGridFile() {
    gridUnsaved = 0;
    gridPath.clear();
    gridName.clear();
}

void FContourTracker::SetGridFile(const std::string& path) {
    gridUnsaved = 1;
    gridPath = path;
    // The name is only shown; file names keep their case here, so it is kept as it is.
    const std::size_t slash = path.find_last_of('/');
    gridName = slash == std::string::npos ? path : path.substr(slash + 1);
}

void FContourTracker::SetContourZone(FContourZone* zone) {
    zonePolygon = std::make_unique<PolyWrapLL>(zone);
}

void FContourTracker::SetZonePolygon(int16 count, const float* xs, const float* ys) {
    zonePolygon = std::make_unique<PolyWrapLL>(count, xs, ys);
}
