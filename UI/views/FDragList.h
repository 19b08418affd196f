#pragma once
// What a point drag moves: per object touched, the moving points and their fixed neighbours in point
// order, so the displaced segments can be drawn while the mouse moves and the moving points shifted when
// the button is released; and the identities of the selected segments, to select them again once the
// drawing has been rebuilt.

#include "NOBJECT/FPoint.h"
#include "SCRNENTY/FScreenEntity.h"

#include <list>
#include <memory>
#include <vector>

class FDragPoint {
public:
    // Reads the point's world x and y once; owns marks a reference the drag point deletes.
    FDragPoint(FPointOnDemand* point, int16 index, bool owns);
    ~FDragPoint();
    FDragPoint(const FDragPoint&) = delete;
    FDragPoint& operator=(const FDragPoint&) = delete;

    // A neighbour across the closing segment keeps its unwrapped index (-1, or the point count).
    int16 index;
    FPointOnDemand* point;
    int16 ownsReference;
    int16 fixed = 1;
    double x = 0, y = 0, z = 0;
};

class FDragItem {
public:
    explicit FDragItem(const FPolylineObjectOnDemand& object);

    FDragPoint* FindPointByRef(const FPointOnDemand& point) const;
    FDragPoint* FindPointByIndex(int16 index) const;
    int16 WrapIndex(int16 index) const;
    bool IsIndexMoving(int16 index) const;
    void MarkMoving(const FPointOnDemand& point);
    // A new reference to the point at index; null outside the set or when it cannot be fetched.
    FPointOnDemand* NewPointReference(int16 index);
    // The point's position in the object's set; -1 when it is not there.
    int16 IndexOfPoint(const FPointOnDemand& point);
    void AddDraggedPoint(FPointOnDemand* point, int16 index);
    void AddNeighbour(int16 index);
    // The first failure to store a moved point, or 0; the points after it are not moved.
    int16 MovePoints(double dx, double dy);

    // In ascending index order; a new point goes before the first of equal or greater index.
    std::list<std::unique_ptr<FDragPoint>> points;
    FPolylineObjectOnDemand object;
    int16 pointCount = 0;
    int16 closed = 0;

private:
    void Insert(std::unique_ptr<FDragPoint> point);
};

class FDragList {
public:
    FDragItem* FindItem(const FPolylineObjectOnDemand& object) const;
    void AddSegmentEnd(FScreenEntity* entity, FPointOnDemand* point);
    void AddSelection(const std::list<FScreenEntity*>& selection);
    int16 MovePoints(double dx, double dy);
    void Clear() { items.clear(); }
    bool IsEmpty() const { return items.empty(); }

    std::vector<std::unique_ptr<FDragItem>> items;
};

struct FSegStoreElement {
    PtObjectId object;
    PtObjectId startPoint;
};

class FQZData;

class FScreenSegStore {
public:
    // The selected segments that have both an object and a start point.
    explicit FScreenSegStore(const std::list<FScreenEntity*>& selection);
    // Empties the selection (its entities stay) and appends the entities with the recorded identities.
    void Reselect(const FQZData& data, std::list<FScreenEntity*>& selection) const;

    std::vector<FSegStoreElement> elements;
};
