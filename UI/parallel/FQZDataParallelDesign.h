#pragma once
// The drawing of one parallel-barrier design in section: its surfaces segment by segment, its roadways and
// its analysis locations. It also keeps the design's three sets in step with the objects added, changed
// and deleted in the view.

#include "UI/cadwindow/FQZData.h"

class EMDesign;

// A reference that names an object by its identity, also once the object has been deleted (a deleted
// object's own reference names it by its memory alone, which no stored reference matches).
template <class T> class FIdentityReference : public PtOnDemand<T> {
public:
    explicit FIdentityReference(PtObject* object) {
        if (object && object->DatabaseOf() && object->ObjectId())
            this->Bind(object->DatabaseOf(), object->ObjectId());
        else
            this->SetTarget(object);
    }
};

inline constexpr const char* kParallelDrawingSource = "..\\UI\\FQZDATAP";

class FQZDataParallelDesign : public FQZData {
public:
    // Holds the design (which may be null) while the drawing lives.
    FQZDataParallelDesign(FVEPDocument* document, FEntityWindow* window, EMDesign* design);
    ~FQZDataParallelDesign() override;

    void BuildDrawing(FPoint& min, FPoint& max) override;
    void UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw) override;
    // A deleted object that can no longer be loaded: its entities and its place in the design's set go by
    // reference. False when the drawing knew nothing of it.
    bool RemoveObject(const PtOnDemandBase& object, int16 kind, bool draw);

    EMDesign* Design() const { return drawnDesign; }

private:
    void AddToDrawing(FScreenEntity* entity, bool duplicateCheck, bool draw);
    HWND Owner() const;

    EMDesign* drawnDesign;
};
