#pragma once
// The base of every view of a run (graphical views, object dialogs, tables) and the view notifications:
// a change made in one view is stored in the run and announced to the document's other views as a
// numbered code with a record built on the sender's stack. Each code reaches one virtual answer, so
// derived views override the answer and never the routing.

#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/shell/FViewTemplates.h"
#include "platform/docview/TView.h"
#include "platform/objdb/PtOnDemand.h"

#include <cstdint>
#include <list>

class EMDesign;
class EMSource;
class FBarrierDesign;
class FBarrierWrapper;
class FPerturb;
class FRoadPoint;
class FRoadway;
class FScreenEntity;
class FTrafficChoice;
class QWidget;

// The codes of the run's views, beside the platform's 4 to 8, the document's 30, 31 and 37 (whose
// record is ObjectEditQueryStruct), the Setup dialogs' 50 to 52, the view-name query 36 and the
// calculation's 70.
inline constexpr int vnObjectSelected = 21;
inline constexpr int vnNotification22 = 22;
inline constexpr int vnObjectAdded = 23;
inline constexpr int vnObjectDeleted = 24;
inline constexpr int vnObjectChanged = 25;
inline constexpr int vnAllObjectsChanged = 26;
inline constexpr int vnCenterOnItem = 27;
inline constexpr int vnObjectPerturbed = 28;
inline constexpr int vnPerturbFinished = 29;
inline constexpr int vnObjectPendingEdit = 35;
inline constexpr int vnSelectSegments = 40;
inline constexpr int vnBarrierSelection = 41;
inline constexpr int vnReceiverSelection = 42;
inline constexpr int vnTrafficSelection = 43;
inline constexpr int vnSelectionRequest = 45;
inline constexpr int vnEmissionsChanged = 46;
inline constexpr int vnTrafficChoiceChanged = 47;
inline constexpr int vnParallelTrafficChoiceChanged = 48;
inline constexpr int vnBarrierDesignDeleted = 61;
inline constexpr int vnBarrierDesignReplaced = 62;
inline constexpr int vnParallelDesignDeleted = 66;
inline constexpr int vnParallelDesignCalculated = 67;
inline constexpr int vnParallelDesignReplaced = 68;

// The kind a run object reports (FObject::GetKind) and the records carry.
enum : int16 {
    kViewReceiver = 0,
    kViewRoadway = 1,
    kViewBarrier = 2,
    kViewBuildingRow = 3,
    kViewTerrainLine = 4,
    kViewGroundZone = 5,
    kViewTreeZone = 6,
    kViewContourZone = 7,
    kViewPBReceiver = 10,
    kViewPBSource = 11,
    kViewPBSurface = 12,
    kViewPBDesign = 13,
    kViewOther = -1
};

// Codes 21 to 27, 29 and 46. Destroying it releases both references.
struct ViewNotificationStruct {
    int16 viewType = kViewOther;
    PtOnDemand<FObject> object;
    // For a segment its start point; empty when the whole object is concerned.
    PtOnDemand<PtObject> second;
    // 1 normally; 0 when more notifications follow, so receivers neither select nor redraw now.
    int16 value = 1;
};

// Code 28.
struct PerturbNotificationStruct {
    PtOnDemand<FBarrierDesign> design;
    PtOnDemand<FBarrierWrapper> wrapper;
    PtOnDemand<FPerturb> perturbation;
    int16 other = 0;
    int16 previous = 0;
};

// Code 47.
struct TrafficChoiceNotificationStruct {
    PtOnDemand<FTrafficChoice> choice;
    FRoadway* roadway = nullptr;
    FRoadPoint* segmentStart = nullptr;
};

// Code 48.
struct ParallelTrafficChoiceNotificationStruct {
    PtOnDemand<FTrafficChoice> choice;
    EMDesign* design = nullptr;
    EMSource* source = nullptr;
};

// Codes 40 to 43.
struct FSelectionListRecord {
    std::list<FScreenEntity*>* entities = nullptr;
    int16 repaint = 1;
};

// Code 45.
struct FSelectionRequestRecord {
    int16 replyCode = 0;
    TView* requester = nullptr;
};

// Codes 61, 66 and 67.
struct FDesignRecord {
    PtObject** design = nullptr;
};

// Codes 62 and 68.
struct FDesignPairRecord {
    PtObject* replaced = nullptr;
    PtObject* replacement = nullptr;
};

class FVEPView : public TView {
public:
    explicit FVEPView(FVEPDocument& document);
    ~FVEPView() override;

    // The run document, or null when the view's document is of another kind.
    FVEPDocument* GetVEPDocument() const;

    bool SetDocTitle(const char* docname, int index) override;
    int PropertyCount() override { return 5; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textlen) override;
    bool SetProperty(int, const void*) override { return false; }
    // Routes the codes to the answers below; codes it does not route go to the platform view.
    bool HandleNotification(int code, std::intptr_t item) override;

    // "Object View", "Input Object View", "Table Dialog" or "Container Dialog".
    virtual const char* GetViewTypeName() = 0;
    virtual void SetDirty(bool dirty, bool flag);
    virtual void CleanupHook() {}
    virtual bool Notification35(ObjectEditQueryStruct*) { return false; }
    virtual bool VnAllObjectsChanged(ViewNotificationStruct*) { return true; }
    virtual bool VnResultsDiscarded(std::intptr_t) { return true; }
    virtual bool IsViewNamed(const char* text);
    virtual bool VnObjectSelected(ViewNotificationStruct*) { return true; }
    virtual bool Notification22(ViewNotificationStruct*) { return true; }
    virtual bool VnObjectAdded(ViewNotificationStruct*) { return true; }
    virtual bool VnObjectDeleted(ViewNotificationStruct*) { return true; }
    virtual bool VnObjectChanged(ViewNotificationStruct*) { return true; }
    virtual bool VnObjectPerturbed(PerturbNotificationStruct*) { return true; }
    virtual bool VnPreferencesChanged(std::intptr_t) { return true; }
    virtual bool VnUnitsChanged(std::intptr_t) { return true; }
    virtual bool VnUnitsChanging(std::intptr_t) { return true; }
    virtual bool VnIsDirty() = 0;
    virtual bool VnRevert(bool clear) = 0;
    virtual bool VnCommit(bool force) = 0;
    virtual bool VnRunReverted(std::intptr_t) { return true; }

    // The senders. notifySelf includes this view among the receivers.
    void NotifyObject(FObject* object, PtObject* second, int code, int16 value, bool notifySelf);
    void NotifyCode(int code, int16 value, bool notifySelf);
    void NotifyPerturbation(FBarrierDesign* design, FBarrierWrapper* wrapper, FPerturb* perturbation,
                            int16 previous, int16 other, bool notifySelf);

    int16 IsDirtyFlag() const { return dirty; }
    int16 TitleIndex() const { return titleIndex; }

protected:
    // "%s : %s" from the view name and docname, with ":index" for a second window on the run.
    std::string FormatCaption(const char* docname, int index);

    int16 shrinkToView = 0;
    int16 iconId = 1002;
    int16 titleIndex = 0;
    int16 dirty = 0;
};

// The caption of a window titled text, numbered for a second window on one document.
std::string WindowTitleWithIndex(const std::string& text, int index);
