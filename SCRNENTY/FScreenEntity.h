#pragma once
// Screen entities: one drawable item of a run in a view's drawing (a segment of an input object, or one
// receiver point) that puts its kit entities on the view's layers, takes them out again and answers the
// views' questions in screen terms.

#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "SCRNENTY/FEntityWindow.h"
#include "cadkit/qz_database.h"

#include <string>

using FPolylineObjectOnDemand = PtOnDemand<FPolylineObject>;

// Entity type codes.
enum : int16 {
    kEntitySkewLine = -1,
    kEntityReceiver = 0,
    kEntityRoadway = 1,
    kEntityBarrier = 2,
    kEntityBuilding = 3,
    kEntityTerrainLine = 4,
    kEntityGroundZone = 5,
    kEntityTreeZone = 6,
    kEntityContourZone = 7,
    kEntityDXF = 8,
    kEntityLineOfSight = 9,
    kEntityPBReceiver = 10,
    kEntityPBSource = 11,
    kEntityPBSurface = 12,
    kEntityPBDesign = 13
};

// Kit colour numbers the entities use.
inline constexpr int16 kColorBlack = 0;
inline constexpr int16 kColorRed = 1;
inline constexpr int16 kColorGreen = 3;
inline constexpr int16 kColorBlue = 5;
inline constexpr int16 kColorMagenta = 6;
inline constexpr int16 kColorWhite = 7;
inline constexpr int16 kColorByLayer = 256;

// t(v) = 1e-7 |v| + 1e-7, the tolerance of the drawing code's comparisons.
double DrawingTolerance(double v);
// x within [xmin - t(xmin), xmax + t(xmax)] and y likewise.
bool IsPointInRect(const QZ_PNT_2D& point, double xmin, double ymin, double xmax, double ymax);
// Widens min and max, axis by axis, by the point.
void ExtendExtentsByPoint(FPoint& min, FPoint& max, const QZ_PNT_3D& point);

class FScreenEntity;

// One crossing of a skew-section line with an object segment.
class FSkewSelectObject {
public:
    FSkewSelectObject() = default;
    FSkewSelectObject(PtObject* start, PtObject* end, PtObject* object, const FPoint& crossing);
    FSkewSelectObject(const FScreenEntity& entity, const FPoint& crossing);
    void Set(PtObject* start, PtObject* end, PtObject* object, const FPoint& crossing);
    bool operator==(const FSkewSelectObject& other) const;

    FPointOnDemand startPoint;
    FPointOnDemand endPoint;
    FPolylineObjectOnDemand object;
    FPoint point;
};

class FScreenEntity {
public:
    explicit FScreenEntity(int16 entityType) : entityType(entityType) {}
    virtual ~FScreenEntity() = default;
    FScreenEntity(const FScreenEntity&) = delete;
    FScreenEntity& operator=(const FScreenEntity&) = delete;

    int16 GetEntityType() const { return entityType; }
    // The references; null in an entity that has none.
    FPointOnDemand* StartPointRef() const { return startPoint; }
    FPointOnDemand* EndPointRef() const { return endPoint; }
    FPolylineObjectOnDemand* ObjectRef() const { return object; }

    virtual bool IsEqual(const FScreenEntity& other) const = 0;
    virtual FScreenEntity& Assign(const FScreenEntity& other) = 0;
    // Distances in client pixels.
    virtual double DistanceToSegment(const FEntityWindow* window, int16 x, int16 y) const = 0;
    virtual double DistanceToNearestEnd(const FEntityWindow* window, int16 x, int16 y) const = 0;
    // inside: both end points in the rectangle; otherwise neither.
    virtual bool IsInRect(const FEntityWindow* window, int16 left, int16 top, int16 right, int16 bottom,
                          bool inside) const = 0;
    virtual bool IsOutsideRect(const FEntityWindow* window, int16 left, int16 top, int16 right,
                               int16 bottom) const {
        return IsInRect(window, left, top, right, bottom, false);
    }
    // Adds (QZ_ADD) or removes (QZ_DELETE) the kit entities; draw puts them on or off the screen at once.
    virtual void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) = 0;
    virtual void GrowExtents(FPoint& min, FPoint& max) const = 0;
    virtual void InitExtents(FPoint& min, FPoint& max) const = 0;
    virtual void DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const = 0;
    virtual void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const = 0;
    virtual void Midpoint(const FEntityWindow* window, float& x, float& y) const = 0;
    virtual bool IsSameObject(const FScreenEntity& other) const = 0;
    // The crossing with a section line (new, the caller's), or null.
    virtual FSkewSelectObject* IntersectLine(const FEntityWindow* window, QZ_LINE_2D line) const = 0;
    // False when the drawing's full entity list could not take what the entity draws.
    virtual bool InDrawing() const { return true; }
    virtual double DistanceToStart(const FEntityWindow*, int16, int16) const { return 0.0; }
    virtual double DistanceToEnd(const FEntityWindow*, int16, int16) const { return 0.0; }

    // Free for the views' own use (the DXF chaining marks segments with it).
    int16 flags = 0;

protected:
    const int16 entityType;
    FPointOnDemand* startPoint = nullptr;
    FPointOnDemand* endPoint = nullptr;
    FPolylineObjectOnDemand* object = nullptr;
};

// One segment of an input object: its base line, the start point's name and its number.
class FVEPObjectScreenEntity : public FScreenEntity {
public:
    explicit FVEPObjectScreenEntity(int16 entityType);
    FVEPObjectScreenEntity(int16 entityType, const FPointOnDemand& start, const FPointOnDemand& end,
                           FPolylineObject* owner);
    ~FVEPObjectScreenEntity() override;

    bool IsEqual(const FScreenEntity& other) const override;
    FScreenEntity& Assign(const FScreenEntity& other) override;
    double DistanceToSegment(const FEntityWindow* window, int16 x, int16 y) const override;
    double DistanceToNearestEnd(const FEntityWindow* window, int16 x, int16 y) const override;
    bool IsInRect(const FEntityWindow* window, int16 left, int16 top, int16 right, int16 bottom,
                  bool inside) const override;
    // A world point that is not finite takes no part in the extents; with neither end finite, InitExtents
    // leaves the box empty for the next entity to fill.
    void GrowExtents(FPoint& min, FPoint& max) const override;
    void InitExtents(FPoint& min, FPoint& max) const override;
    bool InDrawing() const override { return line != nullptr; }
    void DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;
    void Midpoint(const FEntityWindow* window, float& x, float& y) const override;
    bool IsSameObject(const FScreenEntity& other) const override;
    FSkewSelectObject* IntersectLine(const FEntityWindow* window, QZ_LINE_2D line) const override;
    double DistanceToStart(const FEntityWindow* window, int16 x, int16 y) const override;
    double DistanceToEnd(const FEntityWindow* window, int16 x, int16 y) const override;
    virtual QZ_PNT_3D StartPoint() const { return startWorld; }
    virtual QZ_PNT_3D EndPoint() const { return endWorld; }

    // The kit entities while drawn (null otherwise), for the views and the tests.
    QZ_ENTITY* LineEntity() const { return line; }
    QZ_ENTITY* NameText() const { return nameText; }
    QZ_ENTITY* NumberText() const { return numberText; }

    // Kit entities at FPoints; not yet in any list.
    static QZ_ENTITY* CreateLineEntity(const FPoint& p1, const FPoint& p2, int16 color, const char* layer,
                                       const char* lineType);
    static QZ_ENTITY* CreateTextEntity(const FPoint& point, const char* text, int16 color, const char* layer,
                                       const char* lineType, double height, double oblique, double rotation);
    static QZ_ENTITY* CreateSolidEntity(const FPoint& corner1, const FPoint& corner2, int16 color,
                                        const char* layer, const char* lineType);
    static QZ_ENTITY* CreateCircleEntity(const FPoint& centre, int16 radius, int16 color, const char* layer,
                                         const char* lineType);

protected:
    // The base line and the two texts of a segment.
    void UpdateSegmentEntities(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 color, const char* layer,
                               const char* nameLayer, const char* numberLayer, const char* lineType,
                               int16 uflag, bool draw);
    // The name and number texts of the start point, 1.0 right of it, 2.0 above and 12.0 below.
    void MakeLabels(const FPoint& start, int16 color, const char* nameLayer, const char* numberLayer,
                    const char* lineType);
    void SetWorldPoints(const FPoint& start, const FPoint& end);
    // The screen pixels of the two world points; false without graphics.
    bool ScreenEnds(const FEntityWindow* window, TPoint& s, TPoint& e) const;

    int16 nameTextPos = 0;
    int16 numberTextPos = 0;
    int16 linePos = 0;
    QZ_ENTITY* nameText = nullptr;
    QZ_ENTITY* numberText = nullptr;
    QZ_ENTITY* line = nullptr;
    QZ_PNT_3D startWorld{0, 0, 0};
    QZ_PNT_3D endWorld{0, 0, 0};
};

// Putting kit entities into a data area's entity list and taking them out again. An entity the list
// cannot take is freed and its field cleared, so nothing is lost or kept twice.
namespace screen_entity {
void Add(QZ_DATA_AREA* dataArea, QZ_ENTITY*& entity, int16& position);
void Remove(QZ_DATA_AREA* dataArea, QZ_ENTITY*& entity, int16& position);
// Draws the entities that exist on a client-area context of the window.
void Draw(FEntityWindow* window, QZ_DATA_AREA* dataArea, std::initializer_list<QZ_ENTITY*> entities);
// Draws the entities that exist on a context the caller keeps (a selection's line context).
void DrawOn(const FEntityWindow* window, TDC& dc, std::initializer_list<QZ_ENTITY*> entities);
// Sets the entities' colour to 7 and draws them, which paints them over on the white screen.
void PaintOver(FEntityWindow* window, QZ_DATA_AREA* dataArea, std::initializer_list<QZ_ENTITY*> entities);
// A load failure reported through the database reporter; true when the load succeeded.
bool Loaded(int16 code, const FEntityWindow* window, const char* source, int line);
// A copy of a point raised by dz.
FPoint Raised(const FPoint& point, float dz);
// The kit point of an FPoint.
QZ_PNT_3D KitPoint(const FPoint& point);
// An FPoint at x, y, z, each rounded to single precision.
FPoint PointAt(double x, double y, double z);
// Entities of these kinds are only ever added and deleted, never modified in place.
void AssertNotModify(int16 uflag, const char* source, int line);
} // namespace screen_entity

// Source names of the reports and assertions.
inline constexpr const char* kScrnEntySource = "SCRNENTY/SCRNENTY";
inline constexpr const char* kRoadEntySource = "SCRNENTY/ROADENTY";
inline constexpr const char* kBarrEntySource = "SCRNENTY/BARRENTY";
inline constexpr const char* kBldgEntySource = "SCRNENTY/BLDGENTY";
inline constexpr const char* kTreeEntySource = "SCRNENTY/TREEENTY";
inline constexpr const char* kRecvEntySource = "SCRNENTY/RECVENTY";
