// Parallel Barriers > New in the plan view: the section line drawn across two parallel barriers becomes a
// parallel-barrier design with one receiver per crossed receiver, one source per crossed roadway segment
// and one surface holding the cross-section profile, in section coordinates (x the plan distance from the
// line's first end, y the elevation).
#include "UI/views/FPlanAnalysisViews.h"

#include "CALCSND/inputcheck/FCheck.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FSkewScreenEntities.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FPlanView.h"
#include "UI/views/FSkewView.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/Cursors.h"
#include "platform/objdb/PtBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kParallelCaption = "Parallel Barrier Error";
// A source sits this far above the section ground (feet).
constexpr double kSourceHeight = 0.1;
// Building rows and tree zones are this wide at base and top in the section (feet).
constexpr double kThinObstacleWidth = 1.0;

void TellParallelError(HWND owner, unsigned id) {
    FResourceString text(ApplicationModule(), 200);
    MessageBox(owner, text.Load(id), kParallelCaption, MB_OK);
}

std::string Text(unsigned id) {
    FResourceString text(ApplicationModule(), 400);
    return text.Load(id);
}

// The names of the crossed roadways, each once, in the order they were met.
void AddName(std::vector<std::string>& names, const FRoadway* roadway) {
    const std::string name = roadway ? roadway->name.c_str() : "";
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

bool SegmentCarriesTraffic(FRoadPoint& roadPoint, int16 descriptor) {
    if (!roadPoint.trafficChoice.HasTarget())
        return false;
    const bool wasLoaded = roadPoint.trafficChoice.IsLoaded();
    FTrafficChoice* traffic = nullptr;
    // What cannot be read is said by the check that reads it.
    const bool carries = roadPoint.trafficChoice.LoadTarget(traffic) != PtOK || !traffic ||
                         CarriesTraffic(traffic, descriptor);
    if (!wasLoaded)
        roadPoint.trafficChoice.UnloadTarget();
    return carries;
}

// Says which crossed roadways the new design left out and which it took without traffic for the run's
// descriptor: either way the analyst would otherwise find a design that calculates less than was crossed.
void TellRoadwaysLeftOut(HWND owner, const char* design, const std::vector<std::string>& leftOut,
                         const std::vector<std::string>& withoutTraffic, int16 descriptor) {
    if (leftOut.empty() && withoutTraffic.empty())
        return;
    std::string text;
    char line[512];
    if (!leftOut.empty()) {
        std::snprintf(line, sizeof line, Text(31480).c_str(), design);
        text += line;
        for (const std::string& name : leftOut) {
            std::snprintf(line, sizeof line, Text(31481).c_str(), name.c_str());
            text += std::string("\n") + line;
        }
    }
    if (!withoutTraffic.empty()) {
        if (!text.empty())
            text += "\n\n";
        std::snprintf(line, sizeof line, Text(31482).c_str(), design, CheckDescriptorName(descriptor));
        text += line;
        for (const std::string& name : withoutTraffic)
            text += "\n" + name;
        text += "\n" + Text(31483);
    }
    MessageBox(owner, text, "Parallel Barrier Design", MB_OK | MB_ICONEXCLAMATION);
}

bool EqualX(double a, double b) {
    return std::fabs(a - b) <= DrawingTolerance(b);
}

// A point of the obstacle outline: dx along the section from the toe, rise above it.
std::unique_ptr<FSortedSkewPoint> OutlinePoint(const FSortedSkewPoint& toe, double dx, float rise) {
    auto point = std::make_unique<FSortedSkewPoint>(toe, toe.typeCode);
    point->x.value = float(toe.x.value + dx);
    point->y.value = toe.y.value + rise;
    return point;
}

// An obstacle of the height on the ground from the toe: base wide at the ground, top wide at the top,
// centred over the base. Points of one x are ordered by face: toe, rising face, top, falling face.
void AddObstacleProfile(FSkewProfile& profile, std::unique_ptr<FSortedSkewPoint> toe, float height,
                        double base, double top) {
    toe->beginsObstacle = 1;
    auto nearTop = OutlinePoint(*toe, base / 2.0 - top / 2.0, height);
    nearTop->faceValue = EqualX(nearTop->x.value, toe->x.value) ? 1 : 0;
    std::unique_ptr<FSortedSkewPoint> farTop;
    if (top > 0.0)
        farTop = OutlinePoint(*toe, base / 2.0 + top / 2.0, height);
    auto farToe = OutlinePoint(*toe, base, 0.0f);
    farToe->endsObstacle = 1;
    if (EqualX(farToe->x.value, toe->x.value))
        farToe->faceValue = 2;
    else if (farTop && EqualX(farTop->x.value, farToe->x.value))
        farToe->faceValue = 1;
    else
        farToe->faceValue = nearTop->faceValue;
    profile.Add(std::move(toe));
    profile.Add(std::move(nearTop));
    if (farTop)
        profile.Add(std::move(farTop));
    profile.Add(std::move(farToe));
}

// The height of a building row or a tree zone.
float ThinObstacleHeight(const FPolylineObject& object) {
    if (const auto* building = dynamic_cast<const FBuilding*>(&object))
        return building->averageHeight.value;
    if (const auto* zone = dynamic_cast<const FTreeZone*>(&object))
        return zone->averageHeight.value;
    return 0.0f;
}

// One point of a parallel object at (x, y, 0): made, assigned, appended to the object's points and stored;
// a failure is reported and answers false.
bool AddSectionPoint(FPolylineObject& object, FPreferences* preferences, PtBase* db, float x, float y,
                     HWND owner, int line) {
    FPoint* point = object.CreatePoint(preferences, nullptr);
    if (!point)
        return false;
    point->x.value = x;
    point->y.value = y;
    point->z.value = 0.0f;
    int16 code = point->AssignToDatabase(db);
    if (code == PtOK)
        code = object.GetPointSet()->Append(point);
    if (code == PtOK)
        code = point->Store();
    point->Release();
    if (code != PtOK)
        ReportDBError(owner, code, kPlanViewSource, line);
    return code == PtOK;
}

// A one-point receiver or source of the design at (x, y), linked into set; false after a reported failure.
template <class T>
bool AddDesignPart(T* part, PtLSet<T>& set, FPreferences* preferences, PtBase* db, float x, float y,
                   HWND owner) {
    if (!part)
        return false;
    int16 code = part->AssignToDatabase(db);
    bool ok = code == PtOK && AddSectionPoint(*part, preferences, db, x, y, owner, __LINE__);
    if (ok) {
        code = set.Append(part);
        if (code == PtOK)
            code = part->Store();
        ok = code == PtOK;
    }
    if (code != PtOK)
        ReportDBError(owner, code, kPlanViewSource, __LINE__);
    part->Release();
    return ok;
}

} // namespace

void FPlanView::BuildParallelDesign(TPoint firstEnd, TPoint secondEnd) {
    EraseSelection();
    selectionList.clear();
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || !CheckAppliedEdits(25662)) {
        SetWindowCursor(IDC_ARROW);
        return;
    }
    FScreenEntityList shown;
    SelectInClientArea(shown, false, -1);
    if (shown.empty()) {
        TellParallelError(Handle(), 25002);
        SetWindowCursor(IDC_ARROW);
        Invalidate(true);
        return;
    }

    auto* first = new FPoint;
    auto* second = new FPoint;
    ScreenToWorld(int16(firstEnd.x), int16(firstEnd.y), *first);
    ScreenToWorld(int16(secondEnd.x), int16(secondEnd.y), *second);
    first->z.value = second->z.value = 0.0f;
    std::unique_ptr<FSkewCrossingList> crossings = CollectSkewCrossings(this, shown, *first, *second);
    if (crossings->empty()) {
        TellParallelError(Handle(), 25004);
        first->Release();
        second->Release();
        SetWindowCursor(IDC_ARROW);
        return;
    }

    PtBase* db = doc->GetDatabase();
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences || !db) {
        first->Release();
        second->Release();
        SetWindowCursor(IDC_ARROW);
        return;
    }
    // The design is built whole or not at all: a failure that ends the command takes back the design's
    // points, parts and counters.
    const bool ownTransaction = db->BeginTransaction() == PtOK;
    EMDesign* design = preferences->NewEMDesign(first, second, nullptr);
    const auto refuse = [&](int16 code, int line, PtObject* held) {
        ReportDBError(Handle(), code, kPlanViewSource, line);
        if (ownTransaction)
            db->AbortTransaction();
        if (held)
            held->Release();
        design->Release();
        preferences->Release();
        first->Release();
        second->Release();
        SetWindowCursor(IDC_ARROW);
        Invalidate(true);
    };
    if (int16 code = design->AssignToDatabase(db)) {
        refuse(code, __LINE__, nullptr);
        return;
    }

    const int16 descriptor = preferences->trafficEntryType;
    std::vector<std::string> leftOut, withoutTraffic;
    FSkewProfile profile;
    for (const std::unique_ptr<FSkewSelectObject>& crossing : *crossings) {
        FPolylineObject* object = nullptr;
        FPoint* start = nullptr;
        FPoint* end = nullptr;
        int16 code = crossing->object.LoadTarget(object);
        if (code == PtOK)
            code = crossing->startPoint.LoadTarget(start);
        if (code == PtOK)
            code = crossing->endPoint.LoadTarget(end);
        if (code != PtOK || !object || !start || !end) {
            if (code != PtOK && code != PtObjectDeleted)
                ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
            crossing->object.UnloadTarget();
            crossing->startPoint.UnloadTarget();
            crossing->endPoint.UnloadTarget();
            continue;
        }
        auto point = std::make_unique<FSortedSkewPoint>(crossing->point, object->GetTypeCode());
        SkewSectionPoint(this, *first, *second, *point, *start, *end);
        switch (object->GetKind()) {
        case kViewReceiver: {
            auto* receiver = dynamic_cast<FReceiver*>(object);
            const float y = point->y.value + (receiver ? receiver->heightAboveGround.value : 0.0f);
            if (receiver && AddDesignPart(preferences->NewEMReceiverFromReceiver(design, receiver, start),
                                          design->receivers, preferences, db, point->x.value, y, Handle()))
                profile.Add(std::move(point));
            break;
        }
        case kViewRoadway: {
            auto* roadway = dynamic_cast<FRoadway*>(object);
            auto* roadPoint = dynamic_cast<FRoadPoint*>(start);
            const float y = float(point->y.value + kSourceHeight);
            if (roadway && roadPoint &&
                AddDesignPart(preferences->NewEMSourceFromRoadway(design, roadway, roadPoint),
                              design->sources, preferences, db, point->x.value, y, Handle())) {
                profile.Add(std::move(point));
                if (!SegmentCarriesTraffic(*roadPoint, descriptor))
                    AddName(withoutTraffic, roadway);
            } else {
                AddName(leftOut, roadway);
            }
            break;
        }
        case kViewBarrier: {
            auto* barrier = dynamic_cast<FBarrier*>(object);
            auto* barrierPoint = dynamic_cast<FBarrierPoint*>(start);
            if (!barrier || !barrierPoint)
                break;
            const float slope = barrier->run != 0.0f ? std::fabs(barrier->rise / barrier->run) : 0.0f;
            const float h = barrierPoint->height.value;
            if (barrier->barrierType == 1 && slope - DrawingTolerance(0.0) > 0.0 &&
                1000.0 - DrawingTolerance(1000.0) > slope) {
                const float halfTop =
                    SectionWidth(*first, *second, *start, *end, float(barrier->topWidth.value / 2.0));
                // The base is widened from its plan width, as the skew section draws it: widening the
                // already widened top once more would make a berm crossed at an angle too wide.
                const float halfBase = SectionWidth(*first, *second, *start, *end,
                                                    float(barrier->topWidth.value / 2.0 + h / slope));
                point->x.value = point->x.value - halfBase;
                AddObstacleProfile(profile, std::move(point), h, 2.0 * halfBase, 2.0 * halfTop);
            } else {
                AddObstacleProfile(profile, std::move(point), h, 0.0, 0.0);
            }
            break;
        }
        case kViewBuildingRow:
        case kViewTreeZone:
            AddObstacleProfile(profile, std::move(point), ThinObstacleHeight(*object), kThinObstacleWidth,
                               kThinObstacleWidth);
            break;
        case kViewTerrainLine:
            profile.Add(std::move(point));
            break;
        default:
            break;
        }
        crossing->object.UnloadTarget();
        crossing->startPoint.UnloadTarget();
        crossing->endPoint.UnloadTarget();
    }
    crossings.reset();

    EMSurface* surface = preferences->NewEMSurface(design, nullptr);
    if (int16 code = surface->AssignToDatabase(db)) {
        refuse(code, __LINE__, surface);
        return;
    }
    profile.TrimToHighEnds();
    // Receivers and roadways on or inside an obstacle are no part of the ground. An obstacle whose start
    // was trimmed away closes nothing, so the count never falls below 0.
    int nesting = 0;
    bool firstPoint = true;
    for (const std::unique_ptr<FSortedSkewPoint>& p : profile.Points()) {
        if (p->beginsObstacle)
            ++nesting;
        else if (p->endsObstacle && nesting > 0)
            --nesting;
        if (firstPoint)
            first->z.value = p->y.value;
        firstPoint = false;
        second->z.value = p->y.value;
        if ((p->typeCode == kTypeReceiver || p->typeCode == kTypeRoadway) && nesting >= 1)
            continue;
        AddSectionPoint(*surface, preferences, db, p->x.value, p->y.value, Handle(), __LINE__);
    }
    profile.Clear();

    if (int16 code = design->surfaces.Append(surface))
        ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
    if (int16 code = surface->Store())
        ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
    surface->Release();
    preferences->Release();
    for (FPoint* end : {first, second}) {
        if (int16 code = end->Store())
            ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
        end->Release();
    }
    // Its parts were stored as they were made; the design is stored with all of them.
    if (int16 code = design->Store())
        ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
    if (ownTransaction)
        if (int16 code = db->CommitTransaction())
            ReportDBError(Handle(), code, kPlanViewSource, __LINE__);

    const std::string designName = design->name.c_str();
    if (const auto& setter = PlanAnalysisViews().setParallelDesign)
        if (TView* view = CreateParallelBarrierView(*doc)) {
            setter(*view, design);
            if (auto* parallelView = dynamic_cast<FVEPView*>(view))
                parallelView->SetDirty(true, true);
        }
    if (FQZData* data = GetDrawingData())
        data->UpdateObject(design, QZ_ADD, true, true);
    NotifyObject(design, nullptr, vnObjectAdded, 1, false);
    design->Release();
    SetWindowCursor(IDC_ARROW);
    TellRoadwaysLeftOut(Handle(), designName.c_str(), leftOut, withoutTraffic, descriptor);
}
