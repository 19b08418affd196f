#pragma once
// The question of the plan view's Input > Adjustment Factors: whether every selected receiver is to get
// adjustments for all selected roadway segments, and the adjustment factor in dB the new entries get.

#include "platform/gui/TDialog.h"

inline constexpr int IDD_SET_ADJUSTMENT_FACTORS = 25795;
inline constexpr int IDC_ADJUSTMENT_FACTOR = 304;

class FSetAdjustmentFactorDialog : public TDialog {
public:
    explicit FSetAdjustmentFactorDialog(QWidget* parent, int resourceId = IDD_SET_ADJUSTMENT_FACTORS);
    void SetupWindow() override;
    void EvCommand(int id) override;
    bool CanClose() override;

    // Read after the dialog has ended: the factor taken by Yes.
    float GetFactor() const { return factor; }

private:
    float factor = 0.0f;
    int16 helpUsed = 0;
};
