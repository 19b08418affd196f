#pragma once
// The lists of roadway segments that other objects keep: the shielded and reflection lists of a barrier
// segment and the adjustment list of a receiver. The list dialog edits one as text in a nested transaction
// of its own that OK commits and Cancel abandons; the free operations fill a list from a plan-view
// selection, and take a deleted roadway out of every list of the run.

#include "NOBJECT/FPoint.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "platform/gui/TDialog.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class FScreenEntity;
class FVEPDocument;
class QComboBox;
class QListWidget;

inline constexpr int IDD_ROADWAY_SEGMENTS = 25790;

enum FRoadwaySegmentControl {
    IDC_SEGMENT_LIST = 300,
    IDC_SELECTED_LIST = 301,
    IDC_ROADWAY_COMBO = 302,
    IDC_ADD_SEGMENTS = 45,
    IDC_REMOVE_SEGMENTS = 46,
    IDC_REMOVE_ALL_SEGMENTS = 48,
};

inline constexpr unsigned IDS_SAVE_LIST_CHANGES = 25045;
inline constexpr unsigned IDS_SELECT_SEGMENTS_TO_ADD = 25046;
inline constexpr unsigned IDS_SELECT_SEGMENTS_TO_REMOVE = 25047;

class FRoadwaySegmentDialog : public TDialog {
public:
    FRoadwaySegmentDialog(QWidget* parent, FVEPDocument& doc, FRoadPortionOnDemandLSet& list,
                          const std::string& caption, int resourceId = IDD_ROADWAY_SEGMENTS);
    ~FRoadwaySegmentDialog() override;

    void SetupWindow() override;
    void EvCommand(int id) override;
    bool CanClose() override;

    void Add();
    void Remove();
    void RemoveAll();
    void ChooseRoadway(int index);
    bool IsChanged() const { return changed != 0; }
    void SetChanged(bool value) { changed = value ? 1 : 0; }

protected:
    FRoadwaySegmentDialog(QWidget* parent, FVEPDocument& doc, PtSetBase& list, const std::string& caption,
                          int resourceId);
    // A new entry for the segment of roadway that starts at point.
    virtual FRoadPortion* NewEntry(FPolylineObject* roadway, FPoint* point);
    virtual int16 AppendFlag() const { return 1; }
    void reject() override;

private:
    void Build();
    void Fill();
    // Removes the entry at position from the list, the run and the names.
    void RemoveAt(int position);
    // Commits (keep) or abandons the dialog's transaction, once.
    void EndTransaction(bool keep);
    void Finish(bool keep);
    HWND Handle() { return HandleOf(this); }

    FVEPDocument& doc;
    PtSetBase& list;
    std::string caption;
    FPolylineObject* roadway = nullptr;
    std::vector<std::string> names;
    FObjectSelectNameListComboData roadways;
    int16 changed = 0;
    int16 helpUsed = 0;
    bool transactionOpen = false;
    std::unique_ptr<PtSetBase> before;
    int closeResult = IDCANCEL;
    QListWidget* selected;
    QListWidget* segments;
    QComboBox* roadwayCombo;
};

class FRoadwayAdjustmentSegmentDialog : public FRoadwaySegmentDialog {
public:
    // adjustment: the decibels each new entry gets.
    FRoadwayAdjustmentSegmentDialog(QWidget* parent, FVEPDocument& doc, FRoadAdjustmentOnDemandLSet& list,
                                    double adjustment, const std::string& caption,
                                    int resourceId = IDD_ROADWAY_SEGMENTS);

protected:
    FRoadPortion* NewEntry(FPolylineObject* roadway, FPoint* point) override;
    int16 AppendFlag() const override { return 0; }

private:
    double adjustment;
};

// "Main St::P3": the roadway's name and the name of the point that starts the segment.
std::string SegmentEntryName(FRoadPortion* entry);

// Replaces the list's entries by the selection's roadway segments, each a new stored entry; true when the
// selection held a roadway segment.
bool SetShieldingList(HWND owner, FRoadPortionOnDemandLSet& list, const std::list<FScreenEntity*>& selection,
                      FVEPDocument& doc);

// Makes the adjustment list hold exactly the selection's roadway segments: listed ones keep their
// adjustment, new ones get factor (dB), the others are deleted. Answers 1 when the list changed, else 0.
int AddSegmentsToAdjustmentList(HWND owner, FRoadAdjustmentOnDemandLSet& list, double factor,
                                const std::list<FScreenEntity*>& selection, FVEPDocument& doc);

// Deletes the entries of a list that name a segment of roadway; true when one went.
bool RemoveSegmentEntries(HWND owner, PtSetBase& list, const PtOnDemandBase& roadway);

// Deletes every adjustment, shielded and reflection entry of the run that names a segment of roadway and
// stores what held them, in the run's open transaction. Called before the roadway itself is deleted.
void RemoveRoadwayReferences(HWND owner, FVEPDocument& doc, FPolylineObject* roadway);
