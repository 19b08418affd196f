#include "NOBJECT/document/FVEPDocument.h"

#include <filesystem>

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FDXFPolyline.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/document/FContourScratch.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/WaitCursor.h"

#include <vector>

namespace {
constexpr const char* kSource = "..\\UI\\VEPDOC";

FDrawingDataFactory& DrawingDataFactory() {
    static FDrawingDataFactory factory;
    return factory;
}

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}
} // namespace

void FVEPDocument::SetDrawingDataFactory(FDrawingDataFactory factory) {
    DrawingDataFactory() = std::move(factory);
}

FVEPDocument::FVEPDocument(TDocManager& manager, TDocument* parent) : FPoetDocument(manager, parent) {}

FVEPDocument::~FVEPDocument() {
    DropSets();
}

void FVEPDocument::NestingError() {
    MessageBox(MainWindowHandle(), Text(25611), "Error", MB_OK | MB_ICONEXCLAMATION);
}

void FVEPDocument::DropSets() {
    static constexpr SetIndex order[] = {
        kTrafficChoices, kEmissions,    kRoadways,  kBarriers,    kBuildings, kElevationLines, kGroundZones,
        kTreeZones,      kContourZones, kEMDesigns, kPreferences, kReceivers, kDXFPolylines,   kAttenuators};
    for (SetIndex i : order)
        sets[i].reset();
}

bool FVEPDocument::Open(int mode, const char* path) {
    if (!FPoetDocument::Open(mode, path))
        return false;
    GetDatabase()->SetOptionWord(1);
    MakeSets();
    if (FEmission* emission = GetEmission())
        emission->Release();
    scratchStored = true;
    HideContourScratch();
    RefreshPreferences();
    PurgeDXFObjects();
    RebuildDrawingData();
    editOwner = nullptr;
    return true;
}

// A scratch receiver that an earlier program's contour command left in the run was never one of the run's
// receivers. Opening writes nothing: it is deleted in each long transaction as that begins, so nothing the
// program shows or calculates has it, and it goes from the file with the next save. Closing without a save
// leaves the run as it was.
void FVEPDocument::HideContourScratch() {
    PtBase* db = GetDatabase();
    if (!scratchStored || db->TransactionDepth() != 1)
        return;
    const int removed = RemoveContourScratchReceivers(db);
    if (removed < 0)
        ReportDBError(MainWindowHandle(), removed, kSource, __LINE__);
    else if (removed == 0)
        scratchStored = false;
}

// An operation that commits on its own runs outside the long transaction, where a scratch receiver would be
// back: it is deleted for good first, as the operation writes the run anyway.
void FVEPDocument::DeleteContourScratch() {
    PtBase* db = GetDatabase();
    if (!scratchStored || db->TransactionDepth() != 0)
        return;
    if (int16 code = db->BeginTransaction()) {
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        return;
    }
    const int removed = RemoveContourScratchReceivers(db);
    if (removed < 0) {
        ReportDBError(MainWindowHandle(), removed, kSource, __LINE__);
        db->AbortTransaction();
        return;
    }
    if (int16 code = db->CommitTransaction()) {
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        if (db->TransactionDepth() != 0)
            db->AbortTransaction();
        return;
    }
    scratchStored = false;
}

void FVEPDocument::MakeSets() {
    PtBase* db = GetDatabase();
    sets[kTrafficChoices] = std::make_unique<FTrafficChoiceAllSet>(db);
    sets[kEmissions] = std::make_unique<FEmissionAllSet>(db);
    sets[kRoadways] = std::make_unique<FRoadwayAllSet>(db);
    sets[kBarriers] = std::make_unique<FBarrierAllSet>(db);
    sets[kBuildings] = std::make_unique<FBuildingAllSet>(db);
    sets[kElevationLines] = std::make_unique<FElevationLineAllSet>(db);
    sets[kGroundZones] = std::make_unique<FGroundZoneAllSet>(db);
    sets[kTreeZones] = std::make_unique<FTreeZoneAllSet>(db);
    sets[kContourZones] = std::make_unique<FContourZoneAllSet>(db);
    sets[kPreferences] = std::make_unique<FPreferencesAllSet>(db);
    sets[kReceivers] = std::make_unique<FReceiverAllSet>(db);
    sets[kDXFPolylines] = std::make_unique<FDXFPolylineAllSet>(db);
    sets[kAttenuators] = std::make_unique<PtAllSet<FAttenuator>>(db);
    sets[kEMDesigns] = std::make_unique<EMDesignAllSet>(db);
}

// A plan sheet or profile must be registered again after every opening or revert of the run.
void FVEPDocument::RefreshPreferences() {
    FPreferences* preferences = GetPreferences();
    if (!preferences)
        return;
    unitSystem = preferences->unitSystem;
    preferences->planRegistered = 0;
    preferences->profileRegistered = 0;
    if (int16 code = preferences->Store(3))
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
    preferences->Release();
}

bool FVEPDocument::Close() {
    drawingData.reset();
    PurgeDXFObjects();
    DropSets();
    if (FPoetDocument::Close())
        return true;
    // The save asked for was refused: the run stays open as it was.
    MakeSets();
    RebuildDrawingData();
    return false;
}

bool FVEPDocument::Commit(bool force) {
    bool save = force || IsDirty();
    TDocument::Commit(force);
    PtBase* db = GetDatabase();
    if (db->TransactionDepth() != 0) {
        CommitEdit();
        if (db->TransactionDepth() > 1)
            NestingError();
        if (save)
            MakeOwnChangesAgain();
        // A change the database refused, and not made since, is not in the transaction: committing the rest
        // would report a save of what was not stored. The run stays changed, with everything else still to
        // be saved.
        if (int16 failed = save ? db->FailedChange() : PtOK) {
            ReportDBError(MainWindowHandle(), failed, kSource, __LINE__);
            SetDirty(true);
            return false;
        }
        // A commit the disk had no room for is begun again with every change.
        int16 code = save ? db->CommitTransactionKeepingChanges() : db->AbortTransaction();
        if (code)
            ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        if (code && db->TransactionDepth() != 0) {
            // Refused (the database is busy or the disk full): the long transaction still holds every
            // change, and the next save commits them.
            SetDirty(true);
            return false;
        }
        if (int16 begun = db->BeginTransaction())
            ReportDBError(MainWindowHandle(), begun, kSource, __LINE__);
        HideContourScratch();
        if (code) {
            SetDirty(false); // the database threw the changes away itself
            return false;
        }
    }
    SetDirty(false);
    return true;
}

// The run's own changes are made without the user: the registrations cleared and results set aside in its
// preferences, the scratch receivers taken out at an opening. One the database refused is made again before
// a save (refused again, it is reported with the save), so that a moment's lock held by another program
// at the opening keeps no save from going through.
void FVEPDocument::MakeOwnChangesAgain() {
    PtBase* db = GetDatabase();
    if (db->FailedChange() == PtOK)
        return;
    if (FPreferences* preferences = GetPreferences()) {
        if (db->RefusedChange(preferences->ObjectId()) != PtOK)
            preferences->Store(3);
        preferences->Release();
    }
    if (scratchStored && db->TransactionDepth() == 1)
        RemoveContourScratchReceivers(db);
}

bool FVEPDocument::Revert(bool clear) {
    PtBase* db = GetDatabase();
    if (db->TransactionDepth() != 0) {
        AbortEdit(editOwner);
        if (db->TransactionDepth() > 1)
            NestingError();
        if (int16 code = db->AbortTransaction())
            ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        NotifyViews(vnRunReverted);
        SetDirty(false);
        if (int16 code = db->BeginTransaction())
            ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        HideContourScratch();
        RefreshPreferences();
        RebuildDrawingData();
    } else {
        SetDirty(false);
    }
    changedBeforeEdit.reset();
    return TDocument::Revert(clear);
}

bool FVEPDocument::UndoEdit(bool clear) {
    PtBase* db = GetDatabase();
    // The long transaction still holds every change made before the edit: the run stays changed when
    // it was changed then (without an edit to take back, when it is changed now).
    bool stillChanged = false;
    if (db->TransactionDepth() != 0) {
        stillChanged = changedBeforeEdit.value_or(DirtyFlag());
        AbortEdit(editOwner);
        if (db->TransactionDepth() > 1)
            NestingError();
        NotifyViews(vnRunReverted);
        RebuildDrawingData();
    } else {
        SetDirty(false);
    }
    const bool reverted = TDocument::Revert(clear);
    if (stillChanged)
        SetDirty(true);
    changedBeforeEdit.reset();
    return reverted;
}

void FVEPDocument::BeginEdit(const void* owner) {
    CommitEdit();
    changedBeforeEdit = DirtyFlag();
    editOwner = owner;
    if (int16 code = GetDatabase()->BeginTransaction())
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
}

void FVEPDocument::CommitEdit() {
    if (!editOwner)
        return;
    PtBase* db = GetDatabase();
    if (db->TransactionDepth() != 2)
        NestingError();
    if (int16 code = db->CommitTransaction())
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
    editOwner = nullptr;
    changedBeforeEdit.reset();
}

int16 FVEPDocument::AbortEdit(const void* owner) {
    if (!editOwner)
        return 0;
    PtBase* db = GetDatabase();
    if (owner != editOwner || db->TransactionDepth() != 2)
        NestingError();
    editOwner = nullptr;
    if (int16 code = db->AbortTransaction())
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
    return 0;
}

TView* FVEPDocument::FindUnappliedEdit(bool ask, std::uint32_t messageId, TView* skip) {
    CommitEdit();
    ObjectEditQueryStruct query;
    query.messageId = messageId;
    query.ask = ask ? 1 : 0;
    return QueryViews(vnObjectEditQuery, reinterpret_cast<std::intptr_t>(&query), skip);
}

int16 FVEPDocument::BeginExclusive(std::uint32_t applyId, std::uint32_t saveId, uint16_t buttons) {
    if (TView* editing = FindUnappliedEdit(true, applyId, nullptr)) {
        editing->BringWindowToTop();
        return 0;
    }
    auto* manager = dynamic_cast<FPoetDocManager*>(&GetDocManager());
    if (!manager)
        return 0;
    manager->SetSavePrompt(saveId, buttons);
    int16 result = manager->FlushDoc(*this) ? 1 : 0;
    manager->SetSavePrompt(32508, uint16_t(MB_YESNOCANCEL));
    if (result) {
        if (++exclusiveCount == 1) {
            if (int16 code = GetDatabase()->AbortTransaction())
                ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
            DeleteContourScratch();
        }
    }
    return result;
}

void FVEPDocument::EndExclusive() {
    if (exclusiveCount == 1) {
        if (int16 code = GetDatabase()->BeginTransaction())
            ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        HideContourScratch();
    }
    if (exclusiveCount > 0)
        --exclusiveCount;
}

void FVEPDocument::MarkChanged(bool invalidatesResults, bool checkNesting) {
    SetDirty(true);
    if (checkNesting) {
        int16 depth = GetDatabase()->TransactionDepth();
        if (!(depth <= 1 || (depth == 2 && editOwner))) {
            NestingError();
            return;
        }
    }
    if (invalidatesResults)
        DiscardValidResults(true);
}

void FVEPDocument::DiscardValidResults(bool warn) {
    FPreferences* preferences = GetPreferences();
    if (!preferences)
        return;
    if (preferences->resultsState != 0) {
        if (warn)
            MessageBox(MainWindowHandle(), Text(25616), GetTitle(), MB_OK | MB_ICONEXCLAMATION);
        preferences->resultsState = 0;
        if (int16 code = preferences->Store(3)) {
            ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
            preferences->Release();
            return;
        }
        preferences->Release();
        NotifyViews(vnResultsDiscarded);
        return;
    }
    preferences->Release();
}

PtObject* FVEPDocument::GetObjectAt(PtSetBase* set, int32 index) {
    if (!set || index < 0)
        return nullptr;
    PtObject* object = nullptr;
    int16 code = set->GetObject(object, index, PtFromStart);
    if (code != PtOK) {
        if (code != PtEndOfSet)
            ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        return nullptr;
    }
    object->Retain();
    set->PutBack(object);
    return object;
}

PtObject* FVEPDocument::GetFirstObject(PtSetBase* set) {
    if (!set || set->Count() == 0)
        return nullptr;
    return GetObjectAt(set, 0);
}

PtObject* FVEPDocument::RunQueryFirst(PtAllSetBase* all, PtQuery& query, PtSetBase& result) {
    if (!all)
        return nullptr;
    result.Clear();
    if (int16 code = RunQuery(*all, query, result)) {
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        return nullptr;
    }
    if (result.Count() == 0)
        return nullptr;
    result.Seek(0, PtFromStart);
    PtObject* object = nullptr;
    if (int16 code = result.GetObject(object, 0, PtFromCurrent)) {
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        return nullptr;
    }
    object->Retain();
    result.PutBack(object);
    return object;
}

template <class T> T* FVEPDocument::FindByName(PtAllSetBase* all, const char* name) {
    PtLSet<T> result(GetDatabase());
    PtQuery query;
    query.SetCondition("name", PtString(name ? name : ""), PtEQ);
    PtObject* found = RunQueryFirst(all, query, result);
    T* typed = dynamic_cast<T*>(found);
    if (found && !typed)
        found->Release();
    return typed;
}

FReceiver* FVEPDocument::FindReceiverByName(const char* n) {
    return FindByName<FReceiver>(Receivers(), n);
}
FRoadway* FVEPDocument::FindRoadwayByName(const char* n) {
    return FindByName<FRoadway>(Roadways(), n);
}
FBarrier* FVEPDocument::FindBarrierByName(const char* n) {
    return FindByName<FBarrier>(Barriers(), n);
}
FBuilding* FVEPDocument::FindBuildingByName(const char* n) {
    return FindByName<FBuilding>(Buildings(), n);
}
FElevationLine* FVEPDocument::FindElevationLineByName(const char* n) {
    return FindByName<FElevationLine>(ElevationLines(), n);
}
FGroundZone* FVEPDocument::FindGroundZoneByName(const char* n) {
    return FindByName<FGroundZone>(GroundZones(), n);
}
FTreeZone* FVEPDocument::FindTreeZoneByName(const char* n) {
    return FindByName<FTreeZone>(TreeZones(), n);
}
FContourZone* FVEPDocument::FindContourZoneByName(const char* n) {
    return FindByName<FContourZone>(ContourZones(), n);
}
FTrafficChoice* FVEPDocument::FindTrafficChoiceByName(const char* n) {
    return FindByName<FTrafficChoice>(TrafficChoices(), n);
}
EMDesign* FVEPDocument::FindEMDesignByName(const char* n) {
    return FindByName<EMDesign>(EMDesigns(), n);
}
FEmission* FVEPDocument::FindEmissionByName(const char* n) {
    return FindByName<FEmission>(Emissions(), n);
}

void FVEPDocument::FillNameList(PtSetBase* set, FNameList& list) {
    list.Clear();
    if (!set)
        return;
    for (int16 code = set->Seek(0, PtFromStart); code == PtOK; code = set->Seek(1, PtFromCurrent)) {
        PtObject* object = nullptr;
        if (int16 got = set->GetObject(object, 0, PtFromCurrent)) {
            ReportDBError(MainWindowHandle(), got, kSource, __LINE__);
            continue;
        }
        PtString name;
        object->ReportName(&name);
        if (name.Length() > 0)
            list.Add(name.c_str());
        set->PutBack(object);
    }
}

FPreferences* FVEPDocument::GetPreferences() {
    PtAllSetBase* all = PreferencesSet();
    if (!all)
        return nullptr;
    if (all->Count() > 0)
        return dynamic_cast<FPreferences*>(GetObjectAt(all, 0));
    auto* preferences = new FPreferences();
    int16 code = preferences->AssignToDatabase(GetDatabase());
    if (code == PtOK)
        code = preferences->Store(3);
    if (code) {
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        preferences->Release();
        return nullptr;
    }
    return preferences;
}

FEmission* FVEPDocument::GetEmission() {
    PtAllSetBase* all = Emissions();
    if (!all)
        return nullptr;
    if (all->Count() > 0)
        return dynamic_cast<FEmission*>(GetObjectAt(all, 0));
    auto* emission = new FEmission();
    int16 code = emission->AssignToDatabase(GetDatabase());
    for (int16 type = 5; code == PtOK && type <= 8; ++type) {
        auto* element = new FEmissionElementStruct();
        element->vehicleType = type;
        element->similarType = 9;
        code = element->AssignToDatabase(GetDatabase());
        if (code == PtOK)
            code = element->Store(3);
        if (code == PtOK)
            code = emission->elements.Append(element, 0);
        element->Release();
    }
    if (code == PtOK)
        code = emission->Store(3);
    if (code) {
        ReportDBError(MainWindowHandle(), code, kSource, __LINE__);
        emission->Release();
        return nullptr;
    }
    return emission;
}

void FVEPDocument::PurgeDXFObjects() {
    PtAllSetBase* all = DXFPolylines();
    if (!all || all->Count() == 0)
        return;
    BeginExclusive(25625, 25649, uint16_t(MB_YESNOCANCEL)); // the purge goes on whatever the answer
    HWND main = MainWindowHandle();
    MessageBox(main, Text(25053), GetTitle(), MB_OK);
    std::unique_ptr<IProgressGauge> gauge;
    if (main) {
        gauge = CreateProgressGauge(main, 0, all->Count(), "Purging DXF Objects");
        gauge->SetMessageText(Text(25055));
        gauge->SetDetailText("");
        gauge->EnableOkButton(false);
        gauge->EnableCancelButton(false);
        gauge->Show(true);
    }
    {
        FWaitCursorScope wait;
        // One transaction for the whole purge: a large drawing's points are not committed one by one.
        PtBase* db = GetDatabase();
        const bool own = db->BeginTransaction() == PtOK;
        int done = 0;
        const int32 total = all->Count();
        // Every member is fetched before the first is deleted: the set reads its members anew after each
        // change, which for one read per deletion makes a large drawing's purge quadratic.
        std::vector<PtObject*> members;
        members.reserve(std::size_t(total));
        for (int32 i = 0; i < total; ++i) {
            PtObject* object = nullptr;
            if (int16 code = all->GetObject(object, i, PtFromStart)) {
                ReportDBError(main, code, kSource, __LINE__);
                break;
            }
            members.push_back(object);
        }
        bool failed = false;
        for (PtObject* object : members) {
            if (failed) {
                all->PutBack(object);
                continue;
            }
            // Its points go with it: none stays behind unreferenced.
            auto* dxf = dynamic_cast<FDXFPolyline*>(object);
            int16 code = dxf ? dxf->DeleteWithPoints() : object->Delete(1);
            if (int16 back = all->PutBack(object))
                ReportDBWarning(main, IDS_LINK_COUNT_NOT_ZERO, back, kSource, __LINE__);
            if (code) {
                ReportDBError(main, code, kSource, __LINE__);
                failed = true;
                continue;
            }
            ++done;
            if (gauge)
                gauge->Step(done, 5, true);
        }
        if (own)
            if (int16 code = db->CommitTransaction())
                ReportDBError(main, code, kSource, __LINE__);
    }
    gauge.reset();
    EndExclusive();
}

void FVEPDocument::RebuildDrawingData() {
    drawingData.reset();
    if (DrawingDataFactory())
        drawingData = DrawingDataFactory()(MainWindowHandle(), *this);
}

Transactor::Transactor(FVEPDocument& d, std::uint32_t applyId, std::uint32_t saveId)
    : begun(d.BeginExclusive(applyId, saveId, uint16_t(MB_OKCANCEL))), doc(d) {}

Transactor::~Transactor() {
    if (begun == 1)
        doc.EndExclusive();
}

std::string RunFileName(const FVEPDocument& run, const std::string& what, const std::string& extension) {
    namespace fs = std::filesystem;
    const fs::path folder(run.GetDocPath());
    if (folder.empty())
        return {};
    std::string name = folder.filename().string();
    if (name.empty())
        name = run.GetTitle();
    if (!what.empty())
        name += " " + what;
    // A name that could lead out of the folder or is no file name keeps to one.
    for (char& c : name)
        if (c == '/' || c == ':' || c == '\\')
            c = '-';
    return (folder / (name + "." + extension)).string();
}
