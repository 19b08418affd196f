#pragma once
// The skew-section view: a read-only picture of the vertical cut through the run along a section line
// drawn in the plan view, in section coordinates (x the plan distance from the section start, y the
// elevation). It shows the section as it was when opened and is rebuilt only when the run is reverted.
// While it is open the run's plan drawing shows its section line, dashed, with an arrowhead at the end.

#include "UI/views/FObjectView.h"
#include "UI/views/FQZDataSkew.h"

#include <memory>

class FSkewView;
class FSkewViewScreenEntity;

// The object that stands for a section line in the plan drawing, in notifications and in messages. It
// has a database identity, so that references can denote it, but is never stored.
class FSkewViewLine : public FPolylineObject {
public:
    explicit FSkewViewLine(FSkewView* view) : view(view) {}
    void ReportName(PtString* out) const override { GetName(out); }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    // "Skew Section : <run title> : <view index>".
    void GetName(PtString* out) const override;

private:
    FSkewView* view;
    FPointOnDemandLSet points;
};

class FSkewView : public FObjectView {
public:
    explicit FSkewView(FVEPDocument& document, QWidget* parent = nullptr);
    ~FSkewView() override;

    // Takes the crossings over, puts the section line into the run's plan drawing when withLine is set,
    // and makes the drawing data that the first paint builds.
    void SetSection(std::unique_ptr<FSkewCrossingList> crossings, const FPoint& start, const FPoint& end,
                    bool withLine);

    void SelectWindow(const FPoint&, const FPoint&) override {}
    bool Pick(const FPoint&, unsigned) override { return false; }
    bool DoubleClick(const FPoint&, unsigned) override { return false; }
    void AfterDraw() override {}
    void EvLButtonDown(unsigned keys, TPoint point) override;
    void EraseSelection() override {}
    void EraseEntitySelection(FScreenEntity*) override {}
    bool VnRevert(bool clear) override;
    bool VnRunReverted(std::intptr_t item) override;
    bool VnObjectSelected(ViewNotificationStruct*) override { return true; }
    bool VnAllObjectsChanged(ViewNotificationStruct*) override { return true; }
    bool Notification22(ViewNotificationStruct*) override { return true; }
    bool VnObjectAdded(ViewNotificationStruct*) override { return true; }
    bool VnObjectDeleted(ViewNotificationStruct*) override { return true; }
    bool VnObjectChanged(ViewNotificationStruct*) override { return true; }
    bool CenterOnItem(ViewNotificationStruct*) override { return true; }
    const char* GetViewName() override { return "Skew Section"; }
    int GetHelpContext() override { return 62; }

    FQZDataSkew* SkewDrawing() const { return skewData.get(); }
    FSkewViewLine* SectionLineObject() const { return sectionLine; }
    FSkewViewScreenEntity* SectionLineEntity() const { return sectionLineEntity; }
    const FSkewCrossingList* Crossings() const { return crossings.get(); }
    const FPoint& SectionStart() const { return *sectionStart; }
    const FPoint& SectionEnd() const { return *sectionEnd; }

private:
    // The run drawing still holds the section line's entity.
    bool LineInRunDrawing() const;
    void RemoveSectionLine(bool notify);
    void DropSectionLine();

    std::unique_ptr<FSkewCrossingList> crossings;
    FPoint* sectionStart;
    FPoint* sectionEnd;
    FSkewViewScreenEntity* sectionLineEntity = nullptr;
    FQZData* runDrawing = nullptr;
    FSkewViewLine* sectionLine = nullptr;
    std::unique_ptr<FQZDataSkew> skewData;
};

// The crossings of the section line from start to end (plan points) with the entities, each entity's
// own IntersectLine; an empty list when none is crossed.
std::unique_ptr<FSkewCrossingList> CollectSkewCrossings(const FEntityWindow* window,
                                                        const FScreenEntityList& entities,
                                                        const FPoint& start, const FPoint& end);
// Opens a new skew-section view on the run with the crossings (taken over) and the section line from
// start to end; null when no view could be made.
FSkewView* OpenSkewSection(FVEPDocument& document, std::unique_ptr<FSkewCrossingList> crossings,
                           const FPoint& start, const FPoint& end);

inline constexpr const char* kSkewViewSource = "UI/SKEWVIEW";
