#pragma once
// The drawing data: one drawing of a run in a kit data area (kit entities, layer table, line types, the
// attitude indicator) with the list of screen entities that put them there and the drawing's extents.
// The run document owns one built from all its objects; the plan and perspective views show it through a
// parasite, which shares its entities but has a data area, and so layers and a viewport, of its own.

#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FScreenEntity.h"
#include "UI/cadwindow/FViewFilter.h"

#include <functional>
#include <string>
#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

using FScreenEntityList = std::list<FScreenEntity*>;

// The "QZCAD Error" box, owned by the window when one is given.
void ShowQZCADError(HWND window, int code, const char* sourceFile, int line);

class FQZData : public FDrawingData {
public:
    // A drawing shown in a window (which must outlive it).
    FQZData(FVEPDocument* document, FEntityWindow* window);
    // A drawing that no window shows: the document's own, whose messages the owner window owns.
    FQZData(FVEPDocument* document, HWND owner);
    ~FQZData() override;
    FQZData(const FQZData&) = delete;
    FQZData& operator=(const FQZData&) = delete;

    // Fills the drawing from the run and gives its extents.
    virtual void BuildDrawing(FPoint& min, FPoint& max);
    // Adds (QZ_ADD), replaces (QZ_MODIFY) or removes (QZ_DELETE) the screen entities of one object.
    virtual void UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw);
    // The layer table of a drawing no view filter governs: every layer frozen.
    virtual void InitTables();
    virtual void CreateLineTypes();

    void AddObjectSet(PtAllSetBase* set);
    // Puts the entity at the front of the list unless the check finds an equal one there.
    bool AddEntity(FScreenEntityList& list, FScreenEntity* entity, bool duplicateCheck);
    // Removes the listed entities' kit entities, takes them out of both lists and destroys them.
    void DeleteEntities(FScreenEntityList& list, bool draw);
    // The same for every entity of the stored objects named, in one walk of each list, without drawing.
    void DeleteEntitiesOfObjects(const std::unordered_set<PtObjectId>& objects);
    // The shown entity of the type (-1: any) nearest the client point (pixels), within the tolerance unless
    // nearestEnd asks for the nearest end point however far.
    FScreenEntity* FindNearestEntity(const FEntityWindow* window, const FPoint& point,
                                     const FViewFilter& filter, float tolerance, bool nearestEnd,
                                     int16 type) const;
    void SelectEntitiesInRect(const FEntityWindow* window, FScreenEntityList& out, const FPoint& corner1,
                              const FPoint& corner2, const FViewFilter& filter, bool inside,
                              int16 type) const;
    static void ClearEntityList(FScreenEntityList& list) { list.clear(); }
    void SelectEntitiesOfType(FScreenEntityList& list, int16 type) const;
    void RemoveEntitiesOfType(FScreenEntityList& list, int16 type) const;
    void FindEntitiesOfObject(FScreenEntityList& list, const PtOnDemandBase& object) const;
    void FindEntityOfSegment(FScreenEntityList& list, const PtOnDemandBase& object,
                             const PtOnDemandBase& point) const;
    void FindEntityByIds(FScreenEntityList& list, PtObjectId objectId, PtObjectId pointId) const;
    // For every entity of the object: the view's selection-mark operation, then the entity leaves the list.
    void DeselectEntitiesOfObject(const std::function<void(FScreenEntity*)>& unmark, FScreenEntityList& list,
                                  const PtOnDemandBase& object) const;
    void RecomputeExtents();
    // Widens the extents by the plan extent of the kit entities on the layer (a background drawing's).
    void WidenExtentsByLayer(const char* layer);
    // Segments whose lines the drawing's full entity list could not take.
    int32 SegmentsNotDrawn() const;
    // The message that tells how many segments are not drawn.
    static std::string NotDrawnText(int32 segments);

    // Creates (QZ_ADD) or replaces (QZ_MODIFY) the 30 layers, frozen where the filter's flag is off.
    void UpdateLayerTable(const FViewFilter& filter, FEntityWindow* window, int16 uflag);
    int16 CreateLayer(int16 slot, int16 uflag, const char* name, int16 flags, int16 color,
                      const char* lineType);
    void CreateLineType(double dash, double gap, const char* name);
    void CreateAttitudeIndicator();
    void MoveAttitudeIndicator(const FPoint& point);
    QZ_ENTITY* CreateLineEntity(const FPoint& from, const FPoint& to, int16 color, const char* layer,
                                const char* lineType);
    QZ_ENTITY* CreateTextEntity(const FPoint& point, const char* text, int16 color, const char* layer,
                                const char* lineType, double height, double oblique, double rotation);
    QZ_ENTITY* CreateInsertEntity(const FPoint& point, const char* block, int16 color, const char* layer,
                                  const char* lineType);
    QZ_BLOCK_ENT* CreateBlock(const FPoint& base, const char* name, const char* layer, LL_LIST_HDR* list);
    void ResetHook() {}

    QZ_DATA_AREA* DataArea() const { return dataArea; }
    FScreenEntityList* Entities() const { return entities; }
    FPoint* ExtentsMinimum() const { return extentsMin; }
    FPoint* ExtentsMaximum() const { return extentsMax; }
    FEntityWindow* Window() const { return window; }
    FVEPDocument* Document() const { return document; }
    QZ_INSERT_ENT* AttitudeInsert() const { return attitudeInsert; }
    // The slot of a layer of the table in the data area's layer index (0 before the table is made).
    int16 LayerSlot(const char* name) const;

    static constexpr int kLayerCount = 30;

protected:
    FEntityWindow* window;
    FVEPDocument* document;
    QZ_INSERT_ENT* attitudeInsert = nullptr;
    int16 layerSlots[kLayerCount] = {};
    bool layersMade = false;
    QZ_DATA_AREA* dataArea = nullptr;
    FPoint* extentsMin = nullptr;
    FPoint* extentsMax = nullptr;
    FScreenEntityList* entities = nullptr;

private:
    friend class FQZDataParasite;
    void Construct();
    std::unique_ptr<FOwnerWindow> ownerWindow;
    // The parasites on this drawing, told when it goes so that none reaches it afterwards.
    std::vector<class FQZDataParasite*> parasites;
};

// The drawing of a plan or perspective view over the document's drawing: the host's screen entities, kit
// entities, blocks and extents in a data area of its own. The host must outlive it.
class FQZDataParasite : public FQZData {
public:
    FQZDataParasite(FEntityWindow* window, FQZData* host);
    ~FQZDataParasite() override;
    // Takes the host's lists and extents; builds nothing.
    void BuildDrawing(FPoint& min, FPoint& max) override;
    FQZData* Host() const { return host; }

private:
    friend class FQZData;
    // The host is going: the shared lists and extents are given up and the parasite shows nothing.
    void HostGone();
    FQZData* host;
};

// The list predicates of the views' searches.
bool IsEqualEntity(const FScreenEntity* entity, const FScreenEntity* argument);
bool IsSameObjectEntity(const FScreenEntity* entity, const FScreenEntity* argument);
bool IsOtherObjectEntity(const FScreenEntity* entity, const FScreenEntity* argument);
bool IsOtherTypeEntity(const FScreenEntity* entity, const FScreenEntity* argument);
bool SegmentsConnect(const FScreenEntity* entity, const FScreenEntity* argument);
bool SharesEndPoint(const FScreenEntity* entity, const FScreenEntity* argument);

void CopyMatrix44(const double source[4][4], double destination[4][4]);
// Row vector times matrix; the output's point number is left alone.
void TransformPoint(const double matrix[4][4], const FPoint& in, FPoint& out);

// Makes the program's run documents build real drawing data.
void InstallDrawingDataFactory();
