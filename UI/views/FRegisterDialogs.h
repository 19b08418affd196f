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

// Which stored registration a dialog makes.
enum class FRegistrationTarget { Plan, Profile, DXF };

// The common dialog: three points in each of two columns, the digitizing sequence that fills them from the
// puck, the computation, the verification of the third point and the save into the run's preferences.
// Ends with 1 after OK, 2 after Cancel, 4 after Retry where Retry closes.
class FRegisterBaseDialog : public TDialog, public FDigitizerWindow {
public:
    ~FRegisterBaseDialog() override;

    void SetupWindow() override;
    void EvCommand(int id) override;
    bool CanClose() override;
    void PuckButton0(int32 x, int32 y) override { DigitizedPoint(x, y); }

    virtual void DigitizedPoint(int32 x, int32 y) = 0;
    virtual void Retry() = 0;
    // False (after its message) when the points give no registration.
    virtual bool Compute();
    void SaveRegistration();
    int16 Step() const { return step; }
    int16 Changed() const { return changed; }
    const FRegistration& Result() const { return computed; }

protected:
    // worldLeft: the left column (P1 to P3) holds the world points, else the right one (P4 to P6).
    FRegisterBaseDialog(QWidget* parent, FVEPDocument& document, int resourceId, FRegistrationTarget target,
                        bool worldLeft, const char* leftHeading, const char* rightHeading);
    virtual void BeginRegistration(int16 first);
    void EndRegistration(bool enableButtons);
    virtual void SetChanged(int16 flag) { changed = flag; }
    void FillPoint(int32 x, int32 y);
    // The numbers and plan x, y of three picked points into P1 to P3, at z 0.
    void TakePickedPoints(const FPoint picked[3]);
    void ShowPoint(int index);
    void ReadPoints();
    void ShowVerification(const FPoint& target, const FPoint& digitized);
    void TransferRegistration(int direction);
    double (&StoredMatrix())[4][4];
    virtual bool IsWorld(int index) const { return (index < 3) == worldLeft; }
    // The pop-up topic of a step, when the run asks for pop-up help.
    void PopupHelp(unsigned long topic);
    void showEvent(QShowEvent* event) override;

    FVEPDocument& document;
    FPreferences* preferences = nullptr;
    FRegistrationTarget target;
    bool worldLeft;
    FPoint points[6];
    int16 step = 0;
    int16 changed = 0;
    int16 helpShown = 0;
    bool placed = false;            // shown in its place once
    unsigned long pendingPopup = 0; // asked for before then
    FRegistration computed;
};

// Existing input: the three picked input points (left) against the same points digitized on the sheet.
class FRegisterExistingDialog : public FRegisterBaseDialog {
public:
    FRegisterExistingDialog(QWidget* parent, FVEPDocument& document, const FPoint picked[3], bool profile);
    void SetupWindow() override;
    void DigitizedPoint(int32 x, int32 y) override;
    void Retry() override { CloseWindow(IDC_REGISTER_RETRY); }
};

// Typed coordinates: three digitized sheet points (or three picked DXF points) on the left, their world
// coordinates typed on the right.
class FRegisterTypedDialog : public FRegisterBaseDialog {
public:
    // The plan sheet on the tablet.
    FRegisterTypedDialog(QWidget* parent, FVEPDocument& document);
    // A DXF drawing by three of its points.
    FRegisterTypedDialog(QWidget* parent, FVEPDocument& document, const FPoint dxfPoints[3]);
    void SetupWindow() override;
    void DigitizedPoint(int32 x, int32 y) override;
    void Retry() override;
    // A typed edit changed by the user.
    void EditChanged(int id);

protected:
    void BeginRegistration(int16 first) override;
    void SetChanged(int16 flag) override;

private:
    bool AllTyped() const;
    int16 typed[6] = {};
};

// Match line: three sheet points digitized in the sheet's current place (their world position follows from
// the current plan registration), then the same points after the sheet was moved.
class FRegisterMatchDialog : public FRegisterBaseDialog {
public:
    FRegisterMatchDialog(QWidget* parent, FVEPDocument& document);
    void SetupWindow() override;
    void DigitizedPoint(int32 x, int32 y) override;
    void Retry() override;
    bool Compute() override;
    int16 Phase() const { return phase; }

protected:
    bool IsWorld(int) const override { return false; }

private:
    int16 phase = 1;
};

using FRegisterPlanMatchDialog = FRegisterMatchDialog;
using FRegisterPlanExistingDialog = FRegisterExistingDialog;
using FRegisterProfileExistingDialog = FRegisterExistingDialog;
using FRegisterPlanTypedDialog = FRegisterTypedDialog;
using FRegisterDXFTypedDialog = FRegisterTypedDialog;

inline constexpr int IDD_REGISTER_TYPED = 30500;
inline constexpr int IDD_REGISTER_MATCH = 30800;
inline constexpr const char* kRegisterSource = "UI/RGSTRDLG";
