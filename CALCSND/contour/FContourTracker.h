#pragma once
// A plan view's contour state: the contours it shows, the grid file they came from and the outline of
// the contour zone that grid covers.

#include "CALCSND/geometry/PolyWrapLL.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

class FContourZone;
class IContourPlanView;

class FContourTracker {
public:
    explicit FContourTracker(IContourPlanView* view) : view(view) {}

    int16 HasContourSet() const { return unsavedContour; }
    int16 IsGridUnsaved() const { return gridUnsaved; }
    bool HasNoGridFile() const { return gridPath.empty(); }
    void ClearContourSet() {
        unsavedContour = 0;
        shownSetPath.clear();
    }
    void SetContourSet(int16 type) {
        unsavedContour = 1;
        contourType = type;
        shownSetPath.clear();
    }
    int16 GetContourType() const { return contourType; }
    // The kind of the grid attached and of the contours from it.
    void SetContourType(int16 type) { contourType = type; }
    const std::string& GetGridFilePath() const { return gridPath; }
    const std::string& GetGridFileName() const { return gridName; }
    void ClearGridFile();
    // Also the detaching of a grid file: the same effect.
    void DetachGridFile() { ClearGridFile(); }
    // Attaches a freshly calculated grid file: unsaved until the user saves it under a name of theirs.
    void SetGridFile(const std::string& path);
    PolyWrapLL* GetZonePolygon() const { return zonePolygon.get(); }
    void SetContourZone(FContourZone* zone);
    void SetZonePolygon(int16 count, const float* xs, const float* ys);
    void ClearZonePolygon() { zonePolygon.reset(); }
    // Hands the zone's outline over, and takes one back: a command that draws nothing keeps the one before.
    std::unique_ptr<PolyWrapLL> TakeZonePolygon() { return std::move(zonePolygon); }
    void PutZonePolygon(std::unique_ptr<PolyWrapLL> polygon) { zonePolygon = std::move(polygon); }
    IContourPlanView* GetView() const { return view; }

    // The Contours menu's file commands, on the view's window and the run's folder.
    void LoadContourSet();
    void SaveContourSet();
    void DeleteContourSet();
    void AttachGridFile();
    void SaveGridFile();
    void DeleteGridFile();

private:
    IContourPlanView* view;
    int16 unsavedContour = 0;
    int16 contourType = -1;
    int16 gridUnsaved = 0;
    std::string gridPath;
    std::string gridName;
    std::unique_ptr<PolyWrapLL> zonePolygon;
    // The contour set file the contours on screen were last saved to or loaded from, and their type.
    std::string shownSetPath;
    int16 shownSetType = -1;
};
