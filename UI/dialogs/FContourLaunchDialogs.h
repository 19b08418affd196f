#pragma once
// The launch dialogs of the contour commands: the contour zone's name, and the barrier design (for a level
// difference, the primary and the second design) whose barriers the contour evaluates. On OK the chosen
// designs are held for the caller, who releases them.

#include "CALCSND/contour/ContourCommands.h"
#include "platform/gui/TDialog.h"

#include <memory>
#include <string>

class FBarrierDesign;
class FContourZone;
class FVEPDocument;
class PtAllSetBase;
class QListWidget;

inline constexpr int IDD_CONTOUR_LAUNCH = 26910;
inline constexpr int IDD_MULTI_CONTOUR_LAUNCH = 26911;

enum FContourLaunchControl {
    IDC_SECOND_NAME_LABEL = 30,
    IDC_ZONE_NAME_LABEL = 11,
    IDC_PRIMARY_NAME_LABEL = 10,
    IDC_PRIMARY_NAME = 230,
    IDC_PRIMARY_LIST = 231,
    IDC_SECOND_NAME = 232,
    IDC_SECOND_LIST = 233,
    IDC_ZONE_NAME = 234,
};

class FContourLaunchDialog : public TDialog {
public:
    // kind: 0 sound level, 1 noise reduction.
    FContourLaunchDialog(QWidget* parent, int16 kind, FContourZone* zone, FBarrierDesign** design,
                         FVEPDocument& doc, int resourceId = IDD_CONTOUR_LAUNCH);
    ~FContourLaunchDialog() override;
    void SetupWindow() override;
    void EvCommand(int id) override;

protected:
    virtual void CmOk();
    // A list of every design's name whose selection fills edit.
    QListWidget* AddDesignList(int listId, int editId, bool okOnDoubleClick);
    void FillList(QListWidget* list);
    std::string Typed(int editId) const;
    PtAllSetBase& Designs() { return *designs; }
    void NotFound();

    FVEPDocument& doc;
    int16 kind;
    FContourZone* zone;
    FBarrierDesign** design;

private:
    std::unique_ptr<PtAllSetBase> designs;
    QListWidget* primaryList;
};

class FMultiContourLaunchDialog : public FContourLaunchDialog {
public:
    FMultiContourLaunchDialog(QWidget* parent, int16 kind, FContourZone* zone, FBarrierDesign** design,
                              FBarrierDesign** second, FVEPDocument& doc,
                              int resourceId = IDD_MULTI_CONTOUR_LAUNCH);
    void SetupWindow() override;

protected:
    void CmOk() override;

private:
    FBarrierDesign** second;
    QListWidget* secondList;
};

// The launch service of the program: installs itself for its lifetime.
class FContourLaunchDialogs final : public IContourLaunchService {
public:
    FContourLaunchDialogs();
    ~FContourLaunchDialogs() override;
    FContourLaunchDialogs(const FContourLaunchDialogs&) = delete;
    FContourLaunchDialogs& operator=(const FContourLaunchDialogs&) = delete;
    int LaunchContour(HWND parent, int16 type, FContourZone* zone, FBarrierDesign*& design,
                      FVEPDocument& doc) override;
    int LaunchMultiContour(HWND parent, int16 type, FContourZone* zone, FBarrierDesign*& first,
                           FBarrierDesign*& second, FVEPDocument& doc) override;

private:
    IContourLaunchService* previous;
};
