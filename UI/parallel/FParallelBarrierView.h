#pragma once
// The parallel-barrier view: one parallel-barrier design drawn in section (across the window the position
// in the section, up the window the height), edited with the mouse, remembered under its name or a new
// one, calculated, and the door to its three input dialogs and its tables.

#include "UI/parallel/FParallelViews.h"
#include "UI/views/FInputObjectView.h"

#include <functional>
#include <string>

class EMDesign;
class FQZDataParallelDesign;

inline constexpr const char* kParallelViewSource = "..\\UI\\PBARVIEW";
inline constexpr const char* kParallelViewDescription = "Parallel Barrier View";

// The commands of the view.
enum FParallelViewCommand {
    CM_PB_CALCULATE = 252,
    CM_PB_LOCATIONS = 253,
    CM_PB_CROSS_SECTION = 254,
    CM_PB_ROADWAYS = 255,
    CM_PB_REMEMBER_AS = 258,
    CM_PB_REMEMBER = 259,
    CM_PB_OPEN = 260,
    CM_PB_TABLE_CROSS_SECTION = 272,
    CM_PB_TABLE_LOCATIONS = 273,
    CM_PB_TABLE_ROADWAYS = 282,
    CM_PB_TABLE_USER_ROADWAYS = 306,
    CM_PB_NEW_LOCATION = 301,
    CM_PB_NEW_ROADWAY = 302,
    CM_PB_NEW_CROSS_SECTION = 303,
};

// Opens a table of the design on the run; the tables install one per table command (272, 273, 282, 306).
using FParallelTableOpener = std::function<bool(FVEPDocument&, EMDesign*)>;
void InstallParallelTableOpener(int command, FParallelTableOpener opener);

class FParallelBarrierView : public FInputObjectView {
public:
    explicit FParallelBarrierView(FVEPDocument& document, QWidget* parent = nullptr);
    ~FParallelBarrierView() override;

    // Makes design (or none) current and draws it anew.
    void SetDesign(EMDesign* design);
    EMDesign* GetDesign() const { return currentDesign; }
    FQZDataParallelDesign* DesignDrawing() const { return designData; }

    const char* GetViewName() override;
    int GetHelpContext() override { return 305; }
    void SetDirty(bool dirty, bool flag) override;
    int16 AddInputPoint(const FPoint& point) override;
    int RegisterWithPickedPoints(const FPoint[3]) override { return 0; }
    void ApplyStoredRegistration() override {}
    bool VnRevert(bool clear) override;
    bool VnCommit(bool force) override;
    bool VnObjectAdded(ViewNotificationStruct* record) override;
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnRunReverted(std::intptr_t item) override;

    // The Parallel Barriers commands.
    void RememberAs();
    void Open();
    void Calculate();
    void CreateParallelObject(int16 typeCode);
    // Whether the object the reference names is a part of the current design.
    bool BelongsToDesign(const PtOnDemandBase& reference);

    // True while any parallel-barrier view calculates.
    static bool Calculating();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AddCommands();
    // The input dialogs bound to the design are closed with the last view that shows it.
    void CloseDesignDialogs();
    void OpenDialog(TView* (*open)(FVEPDocument&), int16 entityType);
    bool UpdateFromRecord(ViewNotificationStruct* record, int16 uflag, int line);
    // The design's parts as counted now, for checking a copy.
    bool SameParts(EMDesign& copy);

    EMDesign* currentDesign = nullptr;
    FQZDataParallelDesign* designData = nullptr;
    // Each view's own: the caption of one view never shows another's design.
    std::string viewName;
};
