#pragma once
// Contours > Define Contour Levels: the run's absolute levels of sound-level contours and relative levels
// of noise-reduction and level-difference contours, each a minimum, a maximum and a step.

#include "UI/dialogs/FPreferencesDialogs.h"

inline constexpr int IDD_CONTOUR_LEVELS = 19500;

enum FContourLevelsControl {
    IDC_SOUND_LEVEL_MINIMUM = 101,
    IDC_SOUND_LEVEL_MAXIMUM = 102,
    IDC_SOUND_LEVEL_STEP = 103,
    IDC_RELATIVE_MINIMUM = 104,
    IDC_RELATIVE_MAXIMUM = 105,
    IDC_RELATIVE_STEP = 106,
};

class FContourLevelsDialog : public FPreferencesBaseDialog {
public:
    FContourLevelsDialog(QWidget* parent, FVEPDocument* document, int resourceId = IDD_CONTOUR_LEVELS);
    // Levels the run cannot use are put back to the defaults before they are shown.
    void SetupWindow() override;
    // The six values in the order of their edits; a minimum above its maximum is stored crosswise.
    int TransferPreferences(void* buffer, int direction) override;

private:
    class TValidatedEdit* edits[6] = {};
};
