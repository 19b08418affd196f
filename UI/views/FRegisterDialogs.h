#pragma once
// Registration of a tablet sheet by three reference points known in world and tablet coordinates: the
// first two fix a plan similarity (scale, rotation, translation), the third checks it. The matrix is kept
// in the run's preferences, one for the plan and one for the profile.

#include "NOBJECT/FPoint.h"
#include "UI/views/FDigitizerWindow.h"
#include "platform/gui/TDialog.h"

class FPreferences;
class FVEPDocument;

inline constexpr int IDD_REGISTER_EXISTING = 30700;
inline constexpr int IDC_REGISTER_COMPUTE = 67;
inline constexpr int IDC_REGISTER_RETRY = 4;

// The computed of one computation of the transform from frame points D to world points W.
struct FRegistration {
    double matrix[4][4];
    double rotation = 0.0; // degrees
    double scale = 1.0;
    double errorPercent = 0.0; // the third point's miss, in percent of |W1 W2|
};

// False, with nothing computed, when the first two points coincide in either frame, or when the computed is
// not finite: such a matrix would map every point to one place or nowhere.
bool ComputeRegistration(const FPoint& w1, const FPoint& w2, const FPoint& w3, const FPoint& d1,
                         const FPoint& d2, const FPoint& d3, FRegistration& out);

// The existing-input registration: the three picked input points (left column) against the same points
// digitized on the sheet (right column). Ends with 1 after OK, 2 after Cancel, 4 after Retry.
class FRegisterExistingDialog : public TDialog, public FDigitizerWindow {
public:
    FRegisterExistingDialog(QWidget* parent, FVEPDocument& document, const FPoint picked[3], bool profile);
    ~FRegisterExistingDialog() override;

    void SetupWindow() override;
    void EvCommand(int id) override;
    bool CanClose() override;
    void PuckButton0(int32 x, int32 y) override { DigitizedPoint(x, y); }

    void DigitizedPoint(int32 x, int32 y);
    // False (after its message) when the points give no registration.
    bool Compute();
    void SaveRegistration();
    int16 Step() const { return step; }
    int16 Changed() const { return changed; }
    const FRegistration& Result() const { return computed; }

private:
    void BeginRegistration(int16 first);
    void EndRegistration(bool enableButtons);
    void ShowPoint(int index);
    void ReadPoints();
    void ShowVerification(const FPoint& target, const FPoint& digitized);
    void TransferRegistration(int direction);
    double (&StoredMatrix())[4][4];

    FVEPDocument& document;
    FPreferences* preferences = nullptr;
    bool profile;
    FPoint points[6];
    int16 step = 0;
    int16 changed = 0;
    int16 helpShown = 0;
    FRegistration computed;
};

using FRegisterPlanExistingDialog = FRegisterExistingDialog;
using FRegisterProfileExistingDialog = FRegisterExistingDialog;

inline constexpr const char* kRegisterSource = "UI/RGSTRDLG";
