#pragma once
// View > Show/Hide: one check box per object type in three columns (objects, names, point numbers) over
// a copy of the view's shown filter. Types the view cannot show have their boxes disabled; receivers and
// sound-level contours exclude each other.

#include "UI/cadwindow/FViewFilter.h"
#include "platform/gui/TDialog.h"

#include <array>

class FFilterDialog : public TDialog {
public:
    enum : int {
        IDC_SETALLOBJECTS = 229,
        IDC_CLEARALLOBJECTS = 230,
        IDC_SETALLTEXT = 225,
        IDC_CLEARALLTEXT = 226,
        IDC_SETALLNUMBERS = 227,
        IDC_CLEARALLNUMBERS = 228,
        IDC_RECEIVERS = 223,
        IDC_RECEIVERTEXT = 206,
        IDC_RECEIVERNUMBERS = 212,
        IDC_CONTOURS = 237,
        IDC_HELP = 998
    };

    // edited is the caller's copy, changed only on OK; offered says which types the view can show.
    FFilterDialog(QWidget* parent, int resourceId, FViewFilter* edited, const FViewFilter* offered);

    void SetupWindow() override;
    bool CanClose() override;
    void EvCommand(int id) override;
    // Moves the boxes to (toBoxes) or from the edited filter.
    void Transfer(bool toBoxes);

    void SetAllObjects();
    void ClearAllObjects();
    void SetAllText();
    void ClearAllText();
    void SetAllNumbers();
    void ClearAllNumbers();
    void UpdateContoursBox();
    void UpdateReceiverBoxes();

    // One row of the dialog: the boxes (0: none) and the filter flags they edit, by the filter's order.
    struct Row {
        const char* label;
        int objectBox, textBox, numberBox;
        int objectFlag, textFlag, numberFlag;
    };
    static const std::array<Row, 11> kRows;

private:
    bool Offered(const Row& row) const { return offered->Flag(row.objectFlag) != 0; }
    void Check(int id, bool on) { CheckDlgButton(id, on); }
    bool Checked(int id) const { return IsDlgButtonChecked(id); }
    bool AnyReceiverBox() const;
    void SetColumn(int Row::*box, bool on, bool onlyOffered);

    FViewFilter* edited;
    const FViewFilter* offered;
    int16 helpOpen = 0;
};
