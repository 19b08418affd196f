#pragma once
// The pickers of barrier designs and parallel-barrier designs: name the design to open, to delete, or to
// remember the current one under. They only choose; the views that own the designs act on the answer.

#include "platform/gui/TDialog.h"

#include <functional>
#include <memory>
#include <string>

class EMDesign;
class FBarrierDesign;
class FVEPDocument;
class PtAllSetBase;
class PtObject;
class QListWidget;

inline constexpr int IDD_DESIGN_PICKER = 26900;

enum FDesignPickerControl {
    IDC_DESIGN_NAME_LABEL = 10,
    IDC_DESIGN_NAME = 230,
    IDC_DESIGN_LIST = 231,
};

// Visits the designs of set in set order with their names until visit answers false. A database error is
// reported (owner, source location) and ends the visit. Each design is held only during its visit.
void VisitDesigns(FVEPDocument& doc, PtAllSetBase& set, QWidget* owner,
                  const std::function<bool(PtObject* design, const std::string& name)>& visit);

// The common picker: the name edit over the list of every design's name. Selecting an entry copies it into
// the edit; a double click also performs OK.
class FDesignPicker : public TDialog {
public:
    void SetupWindow() override;
    void EvCommand(int id) override;
    QListWidget* List() const { return list; }

protected:
    FDesignPicker(QWidget* parent, FVEPDocument& doc, int resourceId, const char* title);
    virtual PtAllSetBase& Designs() = 0;
    virtual void CmOk() = 0;
    // The first design whose name is exactly name, held for the caller; nullptr when there is none.
    PtObject* FindDesign(const std::string& name);
    // The edit's text, at most 99 characters.
    std::string TypedName() const;
    void NotFound(unsigned messageId);
    FVEPDocument& doc;

private:
    QListWidget* list;
    const char* title;
};

// Open and delete: the chosen design, held, goes into the caller's pointer.
template <class Design> class FDesignOpenPicker : public FDesignPicker {
public:
    FDesignOpenPicker(QWidget* parent, Design** design, FVEPDocument& doc, int resourceId, const char* title,
                      unsigned notFoundId);
    ~FDesignOpenPicker() override;

protected:
    PtAllSetBase& Designs() override;
    void CmOk() override;
    Design** design;

private:
    std::unique_ptr<PtAllSetBase> set;
    unsigned notFoundId;
};

// Remember as: the caller's design is left alone; an accepted name and the accepted flag come back.
template <class Design> class FDesignSaveAsPicker : public FDesignOpenPicker<Design> {
public:
    FDesignSaveAsPicker(QWidget* parent, Design** design, FVEPDocument& doc, int resourceId,
                        const char* title, unsigned nameTakenId);
    void SetupWindow() override;
    const std::string& AcceptedName() const { return name; }
    int16 Accepted() const { return accepted; }

protected:
    void CmOk() override;

private:
    unsigned nameTakenId;
    std::string name;
    int16 accepted = 0;
};

class FBarrierDesignDialog : public FDesignOpenPicker<FBarrierDesign> {
public:
    FBarrierDesignDialog(QWidget* parent, FBarrierDesign** design, FVEPDocument& doc,
                         int resourceId = IDD_DESIGN_PICKER);
};
class FBarrierDesignDeleteDialog : public FDesignOpenPicker<FBarrierDesign> {
public:
    FBarrierDesignDeleteDialog(QWidget* parent, FBarrierDesign** design, FVEPDocument& doc,
                               int resourceId = IDD_DESIGN_PICKER);
};
class FBarrierDesignSaveAsDialog : public FDesignSaveAsPicker<FBarrierDesign> {
public:
    FBarrierDesignSaveAsDialog(QWidget* parent, FBarrierDesign** design, FVEPDocument& doc,
                               int resourceId = IDD_DESIGN_PICKER);
};
class FParallelDesignDialog : public FDesignOpenPicker<EMDesign> {
public:
    FParallelDesignDialog(QWidget* parent, EMDesign** design, FVEPDocument& doc,
                          int resourceId = IDD_DESIGN_PICKER);
};
class FParallelDesignDeleteDialog : public FDesignOpenPicker<EMDesign> {
public:
    FParallelDesignDeleteDialog(QWidget* parent, EMDesign** design, FVEPDocument& doc,
                                int resourceId = IDD_DESIGN_PICKER);
};
class FParallelDesignSaveAsDialog : public FDesignSaveAsPicker<EMDesign> {
public:
    FParallelDesignSaveAsDialog(QWidget* parent, EMDesign** design, FVEPDocument& doc,
                                int resourceId = IDD_DESIGN_PICKER);
};
