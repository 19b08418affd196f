#pragma once
// The document of one open run: its all-sets, the long transaction, edit and exclusive transactions, and
// the run's drawing data.

#include "NOBJECT/document/FPoetDocument.h"
#include "platform/objdb/PtSet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class FPreferences;
class FEmission;
class FReceiver;
class FRoadway;
class FBarrier;
class FBuilding;
class FElevationLine;
class FGroundZone;
class FTreeZone;
class FContourZone;
class FTrafficChoice;
class EMDesign;

// The run's drawing data; the drawing layer supplies the real one through SetDrawingDataFactory.
class FDrawingData {
public:
    virtual ~FDrawingData() = default;
};
class FVEPDocument;
using FDrawingDataFactory = std::function<std::unique_ptr<FDrawingData>(HWND mainWindow, FVEPDocument& doc)>;

// The record sent with notification 37, the query for an object being edited.
struct ObjectEditQueryStruct {
    int16 unused = 0;
    PtOnDemand<PtObject> object;
    std::uint32_t messageId = 0;
    int16 ask = 0;
};

// Receives the names FillNameList finds.
class FNameList {
public:
    virtual ~FNameList() = default;
    virtual void Clear() = 0;
    virtual void Add(const char* name) = 0;
};

inline constexpr int vnResultsDiscarded = 30;
inline constexpr int vnRunReverted = 31;
inline constexpr int vnObjectEditQuery = 37;
// Sent by the Setup dialogs once the run's preferences are stored: 52 before and 51 after a change of the
// unit system, then 50 in every case.
inline constexpr int vnPreferencesChanged = 50;
inline constexpr int vnUnitsChanged = 51;
inline constexpr int vnUnitsChanging = 52;

class FVEPDocument : public FPoetDocument {
public:
    FVEPDocument(TDocManager& manager, TDocument* parent = nullptr);
    ~FVEPDocument() override;

    bool Open(int mode, const char* path = nullptr) override;
    bool Close() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    bool UndoEdit(bool clear);

    void BeginEdit(const void* owner);
    void CommitEdit();
    int16 AbortEdit(const void* owner);
    const void* GetEditOwner() const { return editOwner; }

    // Nonzero when an operation that commits on its own may run: pending dialog edits applied, the run
    // saved, the long transaction closed.
    int16 BeginExclusive(std::uint32_t applyId, std::uint32_t saveId, uint16_t buttons);
    void EndExclusive();
    int16 ExclusiveCount() const { return exclusiveCount; }

    void MarkChanged(bool invalidatesResults, bool checkNesting);
    // Valid stored levels become invalid and the views are told; warn shows the warning of a geometry
    // change first (a caller that asked its own question has warned already).
    void DiscardValidResults(bool warn);
    TView* FindUnappliedEdit(bool ask, std::uint32_t messageId, TView* skip);

    // The run's single preferences and emission objects, retained for the caller; nullptr after a
    // database error.
    FPreferences* GetPreferences();
    FEmission* GetEmission();

    PtObject* GetFirstObject(PtSetBase* set);
    PtObject* GetObjectAt(PtSetBase* set, int32 index);
    PtObject* RunQueryFirst(PtAllSetBase* all, PtQuery& query, PtSetBase& result);
    void FillNameList(PtSetBase* set, FNameList& list);

    FReceiver* FindReceiverByName(const char* name);
    FRoadway* FindRoadwayByName(const char* name);
    FBarrier* FindBarrierByName(const char* name);
    FBuilding* FindBuildingByName(const char* name);
    FElevationLine* FindElevationLineByName(const char* name);
    FGroundZone* FindGroundZoneByName(const char* name);
    FTreeZone* FindTreeZoneByName(const char* name);
    FContourZone* FindContourZoneByName(const char* name);
    FTrafficChoice* FindTrafficChoiceByName(const char* name);
    EMDesign* FindEMDesignByName(const char* name);
    FEmission* FindEmissionByName(const char* name);

    void PurgeDXFObjects();
    void RebuildDrawingData();
    FDrawingData* GetDrawingData() const { return drawingData.get(); }
    static void SetDrawingDataFactory(FDrawingDataFactory factory);

    int16 GetUnitSystem() const { return unitSystem; }
    // Setup takes the run's new unit system over once its preferences are stored.
    void SetUnitSystem(int16 system) { unitSystem = system; }

    // The all-sets, bound to the open run (nullptr while closed).
    PtAllSetBase* TrafficChoices() const { return sets[kTrafficChoices].get(); }
    PtAllSetBase* Emissions() const { return sets[kEmissions].get(); }
    PtAllSetBase* Roadways() const { return sets[kRoadways].get(); }
    PtAllSetBase* Barriers() const { return sets[kBarriers].get(); }
    PtAllSetBase* Buildings() const { return sets[kBuildings].get(); }
    PtAllSetBase* ElevationLines() const { return sets[kElevationLines].get(); }
    PtAllSetBase* GroundZones() const { return sets[kGroundZones].get(); }
    PtAllSetBase* TreeZones() const { return sets[kTreeZones].get(); }
    PtAllSetBase* ContourZones() const { return sets[kContourZones].get(); }
    PtAllSetBase* PreferencesSet() const { return sets[kPreferences].get(); }
    PtAllSetBase* Receivers() const { return sets[kReceivers].get(); }
    PtAllSetBase* DXFPolylines() const { return sets[kDXFPolylines].get(); }
    PtAllSetBase* Attenuators() const { return sets[kAttenuators].get(); }
    PtAllSetBase* EMDesigns() const { return sets[kEMDesigns].get(); }

private:
    enum SetIndex {
        kTrafficChoices,
        kEmissions,
        kRoadways,
        kBarriers,
        kBuildings,
        kElevationLines,
        kGroundZones,
        kTreeZones,
        kContourZones,
        kPreferences,
        kReceivers,
        kDXFPolylines,
        kAttenuators,
        kEMDesigns,
        kSetCount
    };
    template <class T> T* FindByName(PtAllSetBase* all, const char* name);
    void NestingError();
    void RefreshPreferences();
    // Makes the run's own changes that the database refused again.
    void MakeOwnChangesAgain();
    // Takes a scratch receiver left in the run out of the long transaction just begun.
    void HideContourScratch();
    // Deletes such receivers for good, in a transaction of its own, where the run is written anyway.
    void DeleteContourScratch();
    void MakeSets();
    void DropSets();

    std::unique_ptr<FDrawingData> drawingData;
    int16 unitSystem = 0;
    std::unique_ptr<PtAllSetBase> sets[kSetCount];
    int16 exclusiveCount = 0;
    const void* editOwner = nullptr;
    // Whether the stored run may still hold a scratch receiver of an earlier program's contour command.
    bool scratchStored = true;
    // The dirty flag when the open edit began: whether the run differs from what is stored once the edit
    // is undone. Empty while no edit is open.
    std::optional<bool> changedBeforeEdit;
};

// Brackets an operation that commits on its own.
class Transactor {
public:
    Transactor(FVEPDocument& doc, std::uint32_t applyId, std::uint32_t saveId);
    ~Transactor();
    Transactor(const Transactor&) = delete;
    Transactor& operator=(const Transactor&) = delete;
    bool Begun() const { return begun == 1; }

private:
    int16 begun;
    FVEPDocument& doc;
};

// A file the program proposes for what it writes from a run (a print, an export): in the run's folder, named
// after the run and what it holds, "<run folder>/<run> <what>.<extension>".
std::string RunFileName(const FVEPDocument& run, const std::string& what, const std::string& extension);
