#pragma once
// The profile of one vertical cut as an ordered list of points, with a master copy that each barrier
// perturbation restores from, and the passes that post-process, thin and average it.

#include "ACOUSTIC/HVGPoint.h"
#include "platform/base/WinTypes.h"

#include <vector>

class HLegCrossing;

// Point pointers in ascending point order; a new point goes in front of equal ones. The list does not
// own its points: the ground point lists free them.
class HSortedPointList {
public:
    void Insert(HVGPoint* point);
    // Removes the point (by identity) and frees it when asked; false when it is not listed.
    bool Detach(HVGPoint* point, bool free);
    void Empty(bool free);
    bool Holds(const HVGPoint* point) const;
    std::size_t Count() const { return points.size(); }
    bool IsEmpty() const { return points.empty(); }
    HVGPoint* First() const { return points.empty() ? nullptr : points.front(); }
    // The points in list order, closed by a null entry.
    std::vector<HVGPoint*> Snapshot() const;
    // The same into a buffer the caller keeps, so a pass that runs often allocates nothing.
    void SnapshotInto(std::vector<HVGPoint*>& into) const;
    std::vector<HVGPoint*>::const_iterator begin() const { return points.begin(); }
    std::vector<HVGPoint*>::const_iterator end() const { return points.end(); }

private:
    // A few dozen points at most: a vector inserts into them faster than a list allocates a node.
    std::vector<HVGPoint*> points;
};

inline constexpr int16 GroundPointListError = -12000;

class HGroundPointList {
public:
    HGroundPointList();
    HGroundPointList(const HGroundPointList&) = delete;
    HGroundPointList& operator=(const HGroundPointList&) = delete;
    // Frees what is still listed, so no point outlives its list.
    virtual ~HGroundPointList();

    virtual int16 Reset();
    virtual void Print() const;
    virtual int16 MarkBuilt();
    virtual int16 GetStatus() const { return status; }

    HSortedPointList& GetWorkingList() { return workingList; }
    HVGSourcePoint* GetSourcePoint() const { return sourcePoint; }
    HVGReceiverPoint* GetReceiverPoint() const { return receiverPoint; }
    HVGReflectiveBarrierPoint* GetReflectingBarrierPoint() const { return reflectingBarrierPoint; }

    // Adding crossings; scale is the leg's length in metres. Each leaves the list alone for a crossed
    // object of a type it does not handle.
    void AddReceiver(const HLegCrossing& crossing, float scale);
    void AddTerrainPoint(const HLegCrossing& crossing, float scale);
    void AddBuilding(const HLegCrossing& crossing, float scale);
    void AddRoadway(const HLegCrossing& crossing, float scale, float angle, int16 isSource);
    // The barrier point keeps the crossing to take its top from later.
    void AddBarrier(HLegCrossing& crossing, float scale, int16 index);
    void AddReflectingBarrier(HLegCrossing& crossing, float scale, int16 index);
    // Takes ownership of a point made elsewhere and lists it.
    void InsertPoint(HVGPoint* point);
    void SetSourcePoint(HVGSourcePoint* point) { sourcePoint = point; }
    void SetReflectingBarrierPoint(HVGReflectiveBarrierPoint* point) { reflectingBarrierPoint = point; }

    int16 RemoveRoadInteriors();
    int16 ProcessBerms();
    int16 AddStructureSupports();

    void ProcessBerm(HVGBermBarrierPoint* berm);
    // 1 when the footprint holds a point that must stay (the list is then in error), else 0.
    int16 CheckBermFootprint(HVGBermBarrierPoint* berm);
    void FitBermSides(HVGBermBarrierPoint* berm);
    void FitBermSide(const std::vector<HVGPoint*>& snapshot, int index, int side, HVGBermBarrierPoint* berm);
    void AddBermOutline(HVGBermBarrierPoint* berm);
    int16 ReprocessPoint(HVGPoint* point);
    int16 ReprocessBerms();
    int IndexOf(const HVGPoint* point) const;
    // Whether a point taken off the working list is held elsewhere (a copy to restore from); one that is
    // not is freed as it goes.
    virtual bool IsKept(const HVGPoint*) const { return true; }

    virtual int16 ReplaceByGroundPoint(HVGPoint* point, int16 permanent);

protected:
    // The barrier point of a barrier crossing, made from the crossed barrier point's values.
    HVGBarrierPoint MakeBarrierPoint(HLegCrossing& crossing, float scale, int16 index) const;

    HSortedPointList workingList;
    // 2 empty, 1 built, -12000 a berm step failed.
    int16 status = 2;
    HVGSourcePoint* sourcePoint = nullptr;
    HVGReceiverPoint* receiverPoint = nullptr;
    HVGReflectiveBarrierPoint* reflectingBarrierPoint = nullptr;
};

class HSimpleGroundPointList : public HGroundPointList {
public:
    HSimpleGroundPointList() = default;
    ~HSimpleGroundPointList() override;

    int16 Reset() override;
    void Print() const override;
    int16 ReplaceByGroundPoint(HVGPoint* point, int16 permanent) override;
    bool IsKept(const HVGPoint* point) const override { return masterList.Holds(point); }

    HSortedPointList& GetMasterList() { return masterList; }
    int16 SaveToMaster();
    int16 RestoreFromMaster();
    int16 FinishBuild();
    // keepRoadSurfaces keeps both edges of a roadway surface even where the ground beyond has its surface:
    // the ground zones must still find where the surface ends.
    void DeletePoints(float below, float above, int from, int to, bool keepRoadSurfaces = false);
    int16 AverageFlowResistivities(int from, int to, int16 includeFirst);
    int16 RestoreFlowResistivities();

private:
    HSortedPointList masterList;
    // The master's points are the working list's own: an evaluation marks them (hull flags, what may be
    // ignored, zone flow resistivities), so each is given back the state it was saved with.
    struct SavedPoint {
        HVGGroundPoint* point;
        std::unique_ptr<HVGGroundPoint> state;
    };
    std::vector<SavedPoint> saved;
    std::vector<HVGPoint*> scratch;
};
