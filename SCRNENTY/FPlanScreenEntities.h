#pragma once
// The plan-view screen entities: one class per input object type, each drawing its segment (a receiver its
// point) at world coordinates on the layers of its kind.

#include "SCRNENTY/FScreenEntity.h"

class FReceiver;
class FRoadway;
class FBarrier;
class FBuilding;
class FTreeZone;
class FElevationLine;
class FGroundZone;
class FContourZone;
class FDXFPolyline;

// A receiver point: a filled 4 x 4 square at the receiver's height, the height line, its name and number.
class FReceiverScreenEntity : public FVEPObjectScreenEntity {
public:
    FReceiverScreenEntity(FPolylineObject* receiver, const FPointOnDemand& point);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;
    FSkewSelectObject* IntersectLine(const FEntityWindow* window, QZ_LINE_2D line) const override;

    QZ_ENTITY* HeightLine() const { return heightLine; }

protected:
    int16 heightLinePos = 0;
    QZ_ENTITY* heightLine = nullptr;
    FPoint firstCorner;
    FPoint secondCorner;
};

// A roadway segment: base line, texts, the direction arrow and, on the first segment, the mark of the
// roadway's control device.
class FRoadwayScreenEntity : public FVEPObjectScreenEntity {
public:
    FRoadwayScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* roadway,
                         int16 firstSegment);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    // The arrow and the device mark too: the end marks cover them.
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;

    int16 IsFirstSegment() const { return firstSegment; }
    QZ_ENTITY* LeftArrow() const { return leftArrow; }
    QZ_ENTITY* RightArrow() const { return rightArrow; }
    QZ_ENTITY* DeviceMark() const { return deviceMark; }

protected:
    // The arrow at the end and, on the first segment, the control-device mark, from the world end points.
    void AddDirectionMarks(FEntityWindow* window, QZ_DATA_AREA* dataArea, bool draw);

    int16 leftArrowPos = 0;
    int16 rightArrowPos = 0;
    int16 deviceMarkPos = 0;
    int16 firstSegment = 0;
    QZ_ENTITY* leftArrow = nullptr;
    QZ_ENTITY* rightArrow = nullptr;
    QZ_ENTITY* deviceMark = nullptr;
};

// The posts at both ends of a segment and the top line between them: barriers, building rows, tree zones.
class FRaisedSegmentScreenEntity : public FVEPObjectScreenEntity {
public:
    using FVEPObjectScreenEntity::FVEPObjectScreenEntity;
    // The posts and the top line too: in a plan they lie under the marks of the base line.
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;

    QZ_ENTITY* TopLine() const { return topLine; }
    QZ_ENTITY* StartPost() const { return startPost; }
    QZ_ENTITY* EndPost() const { return endPost; }
    const FPoint& StartTop() const { return startTop; }
    const FPoint& EndTop() const { return endTop; }

protected:
    struct Style {
        int16 color;
        const char* layer;
        const char* nameLayer;
        const char* numberLayer;
        const char* lineType;
        const char* source;
    };
    // Adds the base line, the texts, the posts and the top line with the tops raised by the two heights;
    // false when a point could not be loaded (reported).
    bool AddRaised(FEntityWindow* window, QZ_DATA_AREA* dataArea, const Style& style, const FPoint& start,
                   const FPoint& end, float startHeight, float endHeight, bool draw);
    void RemoveRaised(FEntityWindow* window, QZ_DATA_AREA* dataArea, bool draw);

    int16 topLinePos = 0;
    int16 startPostPos = 0;
    int16 endPostPos = 0;
    QZ_ENTITY* topLine = nullptr;
    QZ_ENTITY* startPost = nullptr;
    QZ_ENTITY* endPost = nullptr;
    FPoint startTop;
    FPoint endTop;
};

// A barrier segment: raised by each point's barrier height, with the direction arrow and the start bar.
class FBarrierScreenEntity : public FRaisedSegmentScreenEntity {
public:
    FBarrierScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* barrier);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;

    QZ_ENTITY* LeftArrow() const { return leftArrow; }
    QZ_ENTITY* RightArrow() const { return rightArrow; }
    QZ_ENTITY* StartBar() const { return startBar; }

protected:
    // The arrow at the end and the bar across the start, from the world end points.
    void AddDirectionMarks(FEntityWindow* window, QZ_DATA_AREA* dataArea, bool draw);
    void RemoveDirectionMarks(FEntityWindow* window, QZ_DATA_AREA* dataArea, bool draw);

    int16 leftArrowPos = 0;
    int16 rightArrowPos = 0;
    int16 startBarPos = 0;
    QZ_ENTITY* leftArrow = nullptr;
    QZ_ENTITY* rightArrow = nullptr;
    QZ_ENTITY* startBar = nullptr;
};

// A building-row segment, dashed, raised by the row's height.
class FBuildingScreenEntity : public FRaisedSegmentScreenEntity {
public:
    FBuildingScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* building);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
};

// A tree-zone edge, dashed, raised by the zone's height.
class FTreeZoneScreenEntity : public FRaisedSegmentScreenEntity {
public:
    FTreeZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* zone);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
};

// The segments drawn as a base line and texts only.
class FElevationLineScreenEntity : public FVEPObjectScreenEntity {
public:
    FElevationLineScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* line);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
};

class FGroundZoneScreenEntity : public FVEPObjectScreenEntity {
public:
    FGroundZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* zone);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
};

class FContourZoneScreenEntity : public FVEPObjectScreenEntity {
public:
    FContourZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* zone);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
};

class FDXFScreenEntity : public FVEPObjectScreenEntity {
public:
    FDXFScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* dxfObject);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
};
