/*
 * Works out and stores the matrix that carries digitized coordinates to world coordinates, from
 * three pairs of points. The dialogs differ in where the six points come from: picked beforehand,
 * read from the tablet, typed, or digitized twice around a move of the sheet. All keep them in
 * points, with step as the next slot to fill, and enable OK and Compute once the set is complete.
 * Saving reads the edits back, computes, copies the matrix into the preferences, stores them and
 * closes the dialog.
 */
#include "UI/views/FRegisterDialogs.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/dialogs/FValidators.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_space.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The x edits of P1 to P6; each y edit follows its x edit.
constexpr int kPointEdits[6] = {200, 206, 212, 203, 209, 215};
// As with the points, this id is the x edit and the next one is y. These two pairs show where the
// third point should land and where it does land.
constexpr int kTargetEdit = 218;
constexpr int kComputedEdit = 221;

// Two decimals are also what the calculation works with, since ReadPoints parses the shown text
// back into the points.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

} // namespace

// The first two pairs fix scale, rotation and position; the third only measures the error. For
// digitized (0,0) and (100,0) against world (10,10) and (10,60), the scale is 50 / 100 = 0.5 and
// the rotation a quarter turn. On failure out is left as it was.
bool ComputeRegistration(const FPoint& w1, const FPoint& w2, const FPoint& w3, const FPoint& d1,
                         const FPoint& d2, const FPoint& d3, FRegistration& out) {
    const QZ_PNT_2D pw1{w1.x.value, w1.y.value}, pw2{w2.x.value, w2.y.value};
    const QZ_PNT_2D pd1{d1.x.value, d1.y.value}, pd2{d2.x.value, d2.y.value};
    const double dW = QZ_DISTANCE(&pw1, &pw2);
    const double dD = QZ_DISTANCE(&pd1, &pd2);
    // Coinciding points would give a division by zero, here for dD and in the error percentage for
    // dW. Written as a negated comparison, the test also turns away NaN.
    if (!(dW > 1e-7) || !(dD > 1e-7))
        return false;
    const double bW = QZ_ARCANGLE(1, &pw1, &pw2);
    const double bD = QZ_ARCANGLE(1, &pd1, &pd2);
    const double s = dW / dD;
    const double r = QZ_ANGLE_DIFF(bD, bW);
    double m[4][4];
    QZ_GETIDMATRIX3D(m);
    // The order of the steps matters. Scaling about the first digitized point leaves it in place,
    // the next translation brings it to the origin, the rotation turns about that origin, and the
    // last translation sets it on the first world point.
    const QZ_PNT_3D pivot{pd1.x, pd1.y, 0.0};
    QZ_SCALEMATRIX3D(s, s, s, &pivot, m);
    QZ_TRANSLATEMATRIX3D(-pd1.x, -pd1.y, 0.0, m);
    QZ_ROTATIONMATRIX3D(2, r, nullptr, m); // about z
    QZ_TRANSLATEMATRIX3D(pw1.x, pw1.y, 0.0, m);
    for (auto& row : m)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    const QZ_PNT_3D third{d3.x.value, d3.y.value, 0.0}, want{w3.x.value, w3.y.value, 0.0};
    QZ_PNT_3D got{0, 0, 0};
    QZ_TRANSFORMPNT3D(m, &third, &got);
    CopyMatrix44(m, out.matrix);
    out.rotation = r;
    out.scale = s;
    // The miss of the third point is relative to the world length between the first two: 0.1 off
    // on a baseline of 50 is 0.2 percent.
    out.errorPercent = QZ_DISTANCESPACE(&got, &want) / dW * 100.0;
    return true;
}

// Lays out four blocks of two grid rows, x above y, with one edit column on each side. The first
// three blocks are the point pairs; the fourth holds target and computed.
FRegisterBaseDialog::FRegisterBaseDialog(QWidget* parent, FVEPDocument& doc, int resourceId,
                                         FRegistrationTarget kind, bool left, const char* leftHeading,
                                         const char* rightHeading)
    : TDialog(parent, resourceId), FDigitizerWindow(this), document(doc), target(kind), worldLeft(left) {
    // Held for the life of the dialog and released in the destructor. It may be null, which the
    // methods below check for.
    preferences = document.GetPreferences();
    QZ_GETIDMATRIX3D(computed.matrix);
    auto* grid = new QGridLayout(this);
    const bool profile = target == FRegistrationTarget::Profile;
    const char* x = profile ? "Horiz:" : "X:";
    const char* y = profile ? "Z:" : "Y:";
    grid->addWidget(AddStatic(226, leftHeading), 0, 1);
    grid->addWidget(AddStatic(227, rightHeading), 0, 3);
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(AddStatic(229 + row, x), 1 + 2 * row, 0);
        grid->addWidget(AddStatic(233 + row, y), 2 + 2 * row, 0);
        const int left = row < 3 ? kPointEdits[row] : kTargetEdit;
        const int right = row < 3 ? kPointEdits[row + 3] : kComputedEdit;
        for (int column = 0; column < 2; ++column) {
            const int id = column == 0 ? left : right;
            for (int k = 0; k < 2; ++k) {
                grid->addWidget(AddEdit(id + k, 11), 1 + 2 * row + k, 1 + 2 * column);
                SetValidator(id + k, std::make_unique<FFloat32RangeValidator>(-1e8f, 1e8f, 11));
            }
        }
    }
    int column = 0;
    for (auto [id, text] : {std::pair{IDOK, "OK"},
                            {IDCANCEL, "Cancel"},
                            {IDC_REGISTER_RETRY, "Retry"},
                            {IDC_REGISTER_COMPUTE, "Compute"},
                            {998, "Help"}})
        grid->addWidget(AddButton(id, text), 10, column++);
}

// These fill the first three slots, the left column. Whether they count as world or digitized
// points depends on worldLeft. Heights are dropped, as registration is done in the plane.
void FRegisterBaseDialog::TakePickedPoints(const FPoint picked[3]) {
    for (int i = 0; i < 3; ++i) {
        points[i].pointNumber = picked[i].pointNumber;
        points[i].x = picked[i].x;
        points[i].y = picked[i].y;
        points[i].z.value = 0.0f;
    }
}

FRegisterBaseDialog::~FRegisterBaseDialog() {
    if (preferences)
        preferences->Release();
}

// Gives a reference into the preferences, so a copy into it changes them directly. The caller must
// have checked that preferences is not null.
double (&FRegisterBaseDialog::StoredMatrix())[4][4] {
    switch (target) {
    case FRegistrationTarget::Profile:
        return preferences->profileRegistration;
    case FRegistrationTarget::DXF:
        return preferences->dxfRegistration;
    default:
        return preferences->planRegistration;
    }
}

void FRegisterBaseDialog::PopupHelp(unsigned long topic) {
    if (!preferences || !preferences->popupHelp)
        return;
    // Asked for while the dialog sets itself up: once it stands in its place, so the page opens beside it.
    if (!placed) {
        pendingPopup = topic;
        return;
    }
    if (WinHelp(HandleOf(this), "qar.hlp", HELP_CONTEXTPOPUP, topic))
        helpShown = 1;
}

void FRegisterBaseDialog::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    if (placed)
        return;
    // Set before the call below, or PopupHelp would only put the topic off again. Taking the topic
    // out with exchange keeps a later show from opening it twice.
    placed = true;
    if (const unsigned long topic = std::exchange(pendingPopup, 0))
        PopupHelp(topic);
}

void FRegisterBaseDialog::SetupWindow() {
    TDialog::SetupWindow();
    SetupDigitizer();
    // The range takes in all the point edits and both verification pairs. The typed dialog enables
    // its right column again after this has run.
    for (int id = 200; id <= 222; ++id)
        if (QWidget* edit = ControlAs<QLineEdit>(id))
            edit->setEnabled(false);
    // Virtual, so the typed dialog's own version runs here and a DXF registration never turns the
    // tablet on.
    BeginRegistration(0);
    SetChanged(0);
    if (preferences)
        for (int i = 0; i < 6; ++i)
            ShowPoint(i);
}

FRegisterExistingDialog::FRegisterExistingDialog(QWidget* parent, FVEPDocument& doc, const FPoint picked[3],
                                                 bool profile)
    : FRegisterBaseDialog(parent, doc, IDD_REGISTER_EXISTING,
                          profile ? FRegistrationTarget::Profile : FRegistrationTarget::Plan, true, "Mouse",
                          "Digitizer") {
    TakePickedPoints(picked);
}

void FRegisterExistingDialog::SetupWindow() {
    FRegisterBaseDialog::SetupWindow();
    PopupHelp(184);
    // The base setup began at slot 0, but the first three slots already hold the picked points, so
    // digitizing starts over at the fourth.
    BeginRegistration(3);
    setWindowTitle(target == FRegistrationTarget::Profile ? "Register Profile using Existing Input"
                                                          : "Register Plan using Existing Input");
    TransferRegistration(0);
}

void FRegisterExistingDialog::DigitizedPoint(int32 x, int32 y) {
    MessageBeep(0);
    if (step < 3 || step > 5)
        return;
    FillPoint(x, y);
    // FillPoint has moved step on, so a value above 5 means the sixth and last point has just come
    // in.
    if (step > 5) {
        EndRegistration(true);
        SetChanged(1);
    }
}

FRegisterTypedDialog::FRegisterTypedDialog(QWidget* parent, FVEPDocument& doc)
    : FRegisterBaseDialog(parent, doc, IDD_REGISTER_TYPED, FRegistrationTarget::Plan, false, "Digitized",
                          "Typed") {}

FRegisterTypedDialog::FRegisterTypedDialog(QWidget* parent, FVEPDocument& doc, const FPoint dxfPoints[3])
    : FRegisterBaseDialog(parent, doc, IDD_REGISTER_TYPED, FRegistrationTarget::DXF, false, "Digitized",
                          "Typed") {
    TakePickedPoints(dxfPoints);
}

void FRegisterTypedDialog::SetupWindow() {
    FRegisterBaseDialog::SetupWindow();
    for (int i = 3; i < 6; ++i)
        for (int k = 0; k < 2; ++k) {
            const int id = kPointEdits[i] + k;
            auto* edit = ControlAs<QLineEdit>(id);
            edit->setEnabled(true);
            // textEdited is sent for the user's typing and not for text set by the program, so
            // showing or clearing points does not mark them as typed.
            QObject::connect(edit, &QLineEdit::textEdited, this, [this, id] { EditChanged(id); });
        }
    // The world headings say their unit.
    const std::string unit =
        std::string(" (") + Float32MetersFeet().GetUnitLabel(preferences ? preferences->unitSystem : 0) + ")";
    for (auto [id, text] : {std::pair{227, "Typed"}, {224, "Target"}, {225, "Computed"}})
        if (QWidget* label = Control(id))
            static_cast<QLabel*>(label)->setText(QString::fromStdString(text + unit));
    PopupHelp(183);
    setWindowTitle(target == FRegistrationTarget::DXF ? "Register DXF Plan with Typed Coordinates"
                                                      : "Register Plan with Typed Coordinates");
    TransferRegistration(0);
}

void FRegisterTypedDialog::BeginRegistration(int16 first) {
    if (target != FRegistrationTarget::DXF) {
        FRegisterBaseDialog::BeginRegistration(first);
        return;
    }
    // The DXF points are already known: no tablet.
    EnableControl(IDOK, false);
    EnableControl(IDC_REGISTER_COMPUTE, false);
    // Counts the three DXF points as already entered, so SetChanged can enable the buttons as soon
    // as all the coordinates are typed.
    step = 3;
}

void FRegisterTypedDialog::DigitizedPoint(int32 x, int32 y) {
    if (target == FRegistrationTarget::DXF)
        return;
    MessageBeep(0);
    if (step > 2)
        return;
    FillPoint(x, y);
    if (step > 2) {
        // The tablet is switched off but the buttons stay disabled, as the typed side may still be
        // incomplete. SetChanged enables them at once if the user typed all the coordinates first.
        EndRegistration(false);
        SetChanged(1);
        if (auto* edit = ControlAs<QLineEdit>(kPointEdits[3]))
            edit->setFocus();
    }
}

// A flag says that the user has edited a field, not that it holds a number; ReadPoints takes an
// empty field as 0.
bool FRegisterTypedDialog::AllTyped() const {
    for (int16 t : typed)
        if (!t)
            return false;
    return true;
}

// Two flags per typed point, x then y: id 210 is the y edit of index 4, so it sets flag 2 * 1 + 1
// = 3.
void FRegisterTypedDialog::EditChanged(int id) {
    for (int i = 3; i < 6; ++i)
        for (int k = 0; k < 2; ++k)
            if (kPointEdits[i] + k == id)
                typed[2 * (i - 3) + k] = 1;
    SetChanged(1);
}

void FRegisterTypedDialog::SetChanged(int16 flag) {
    changed = flag;
    // Typing and digitizing may finish in either order. Both end here, and the buttons are enabled
    // only when both are complete.
    if (flag && AllTyped() && step > 2)
        EndRegistration(true);
}

void FRegisterTypedDialog::Retry() {
    // The DXF points were chosen before the dialog opened and cannot be entered again in it, so it
    // closes with the retry code as its result.
    if (target == FRegistrationTarget::DXF) {
        CloseWindow(IDC_REGISTER_RETRY);
        return;
    }
    for (FPoint& p : points) {
        p.pointNumber = 0;
        p.x.value = p.y.value = p.z.value = 0.0f;
    }
    // The flags must go with the values, or the buttons would come back after the tablet points
    // alone.
    for (int16& t : typed)
        t = 0;
    for (int i = 0; i < 6; ++i)
        ShowPoint(i);
    BeginRegistration(0);
}

// The left column takes three marks with the sheet in its current place, the right column the same
// marks after the sheet was moved. Phase 1 is the first round.
FRegisterMatchDialog::FRegisterMatchDialog(QWidget* parent, FVEPDocument& doc)
    : FRegisterBaseDialog(parent, doc, IDD_REGISTER_MATCH, FRegistrationTarget::Plan, false, "Current",
                          "New") {}

void FRegisterMatchDialog::SetupWindow() {
    FRegisterBaseDialog::SetupWindow();
    PopupHelp(185);
    setWindowTitle("Register Plan with Match Line");
    TransferRegistration(0);
}

void FRegisterMatchDialog::DigitizedPoint(int32 x, int32 y) {
    MessageBeep(0);
    if (step > 5 || (phase == 1 && step > 2))
        return;
    FillPoint(x, y);
    if (phase == 1 && step > 2) {
        // The tablet stays on and step is already 3, so the next point goes straight into the
        // second round.
        phase = 0;
        PopupHelp(186); // now the sheet is moved and the same three points digitized again
    } else if (step > 5) {
        EndRegistration(true);
        SetChanged(1);
    }
}

void FRegisterMatchDialog::Retry() {
    // Only the round in progress is cleared. In the second round the first three points must be
    // kept, since the sheet no longer lies where they were digitized.
    const int first = phase == 1 ? 0 : 3;
    for (int i = first; i < first + 3; ++i) {
        points[i].pointNumber = 0;
        points[i].x.value = points[i].y.value = points[i].z.value = 0.0f;
        ShowPoint(i);
    }
    BeginRegistration(int16(first));
}

// Keeps the world fixed while the sheet moves. If the current registration puts a mark at world
// (500,500) and the mark now digitizes at (30,0), the new matrix has to take (30,0) to (500,500).
bool FRegisterMatchDialog::Compute() {
    ReadPoints();
    if (!preferences)
        return false;
    // Where the current registration puts the sheet's points now.
    FPoint world[3];
    // The stored matrix is used and not computed, which may hold the result of an earlier Compute.
    // Pressing Compute again therefore starts from the same registration.
    for (int i = 0; i < 3; ++i)
        TransformPoint(preferences->planRegistration, points[i], world[i]);
    FRegistration fresh;
    if (!ComputeRegistration(world[0], world[1], world[2], points[3], points[4], points[5], fresh)) {
        FResourceString text(ApplicationModule(), 200);
        MessageBox(HandleOf(this), text.Load(25699), "Registration Error", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    computed = fresh;
    // Written to the preferences in memory as soon as a computation succeeds; Store is called only
    // when saving.
    preferences->registrationRotation = float(computed.rotation);
    preferences->registrationScale = float(computed.scale);
    ShowVerification(world[2], points[5]);
    return true;
}

// Digitizing resumes at slot first, and the buttons stay off until EndRegistration is called with
// true.
void FRegisterBaseDialog::BeginRegistration(int16 first) {
    EnableControl(IDOK, false);
    EnableControl(IDC_REGISTER_COMPUTE, false);
    step = first;
    ShowRegistrationCursor(true);
    EnableTablet();
}

// Pass false when the tablet has done its part but points are still to come from the keyboard.
void FRegisterBaseDialog::EndRegistration(bool enableButtons) {
    if (enableButtons) {
        EnableControl(IDOK, true);
        EnableControl(IDC_REGISTER_COMPUTE, true);
    }
    unsetCursor();
    DisableTablet();
}

void FRegisterBaseDialog::ShowPoint(int index) {
    const FPoint& p = points[index];
    // World values in the run's units; tablet counts and DXF values as they are.
    const int16 units = preferences && IsWorld(index) ? preferences->unitSystem : 0;
    SetDlgItemText(kPointEdits[index], Number(p.x.GetInUnits(units)));
    SetDlgItemText(kPointEdits[index] + 1, Number(p.y.GetInUnits(units)));
}

// The caller must have checked that step is between 0 and 5, as it indexes points directly. The
// point is shown before step moves on, because ShowPoint needs the slot just filled.
void FRegisterBaseDialog::FillPoint(int32 x, int32 y) {
    FPoint& p = points[step];
    p.x.value = float(x);
    p.y.value = float(y);
    p.z.value = 0.0f;
    ShowPoint(step);
    ++step;
}

// The edits have the last word: typed coordinates reach points only here. World values are
// converted from the run's units, the reverse of ShowPoint, and the others are taken as plain
// numbers.
void FRegisterBaseDialog::ReadPoints() {
    const int16 units = preferences ? preferences->unitSystem : 0;
    for (int i = 0; i < 6; ++i) {
        const double x = std::atof(GetDlgItemText(kPointEdits[i]).c_str());
        const double y = std::atof(GetDlgItemText(kPointEdits[i] + 1).c_str());
        if (IsWorld(i)) {
            points[i].x.SetInUnits(units, x);
            points[i].y.SetInUnits(units, y);
        } else {
            points[i].x.value = float(x);
            points[i].y.value = float(y);
        }
    }
}

bool FRegisterBaseDialog::Compute() {
    ReadPoints();
    FRegistration fresh;
    // Splits the six slots into world and digitized triples, so one calculation serves both column
    // orders.
    const FPoint* w = worldLeft ? points : points + 3;
    const FPoint* d = worldLeft ? points + 3 : points;
    if (!ComputeRegistration(w[0], w[1], w[2], d[0], d[1], d[2], fresh)) {
        FResourceString text(ApplicationModule(), 200);
        MessageBox(HandleOf(this), text.Load(25699), "Registration Error", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    computed = fresh;
    if (preferences) {
        preferences->registrationRotation = float(computed.rotation);
        preferences->registrationScale = float(computed.scale);
    }
    ShowVerification(w[2], d[2]);
    return true;
}

// Uses computed, so the new registration must be assigned before this is called. Both points are
// shown in the run's units, which makes the miss of the third point readable directly.
void FRegisterBaseDialog::ShowVerification(const FPoint& target, const FPoint& digitized) {
    const int16 units = preferences ? preferences->unitSystem : 0;
    FPoint mapped;
    TransformPoint(computed.matrix, digitized, mapped);
    SetDlgItemText(kTargetEdit, Number(target.x.GetInUnits(units)));
    SetDlgItemText(kTargetEdit + 1, Number(target.y.GetInUnits(units)));
    SetDlgItemText(kComputedEdit, Number(mapped.x.GetInUnits(units)));
    SetDlgItemText(kComputedEdit + 1, Number(mapped.y.GetInUnits(units)));
}

// Direction 1 writes the computed matrix to the preferences; other values load the stored one.
// Profile and plan also get a registered flag, while a DXF matrix is stored without one.
void FRegisterBaseDialog::TransferRegistration(int direction) {
    if (!preferences)
        return;
    if (direction == 1) {
        CopyMatrix44(computed.matrix, StoredMatrix());
        if (target == FRegistrationTarget::Profile)
            preferences->profileRegistered = 1;
        else if (target == FRegistrationTarget::Plan)
            preferences->planRegistered = 1;
    } else {
        CopyMatrix44(StoredMatrix(), computed.matrix);
    }
}

void FRegisterBaseDialog::SaveRegistration() {
    if (!changed || !preferences)
        return;
    // Nothing is stored from points that give no registration; the dialog stays open for a retry.
    if (!Compute())
        return;
    // Only a warning: the registration is saved all the same. On a baseline of 1000 a miss of 0.6
    // is 0.06 percent and brings it up, one of 0.4 does not.
    if (computed.errorPercent > 0.05) {
        char text[80];
        std::snprintf(text, sizeof text, "Third registration point is off by %.2f%%", computed.errorPercent);
        MessageBox(HandleOf(this), text, "Registration Warning", MB_OK);
    }
    TransferRegistration(1);
    if (int16 code = preferences->Store(3))
        ReportDBError(HandleOf(this), code, kRegisterSource, __LINE__);
    // Cleared before closing, so that CanClose has no reason to ask about saving again.
    changed = 0;
    CloseWindow(IDOK);
}

bool FRegisterBaseDialog::CanClose() {
    if (!TDialog::CanClose())
        return false;
    if (changed) {
        FResourceString text(ApplicationModule(), 200);
        switch (
            MessageBox(HandleOf(this), text.Load(25044), "Save Changes", MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            // If the points give no registration, nothing has closed and the dialog stays open for
            // correction; returning false is right in both cases.
            SaveRegistration();
            return false; // saving closes the dialog itself
        case IDNO:
            break;
        default:
            return false;
        }
    }
    // Closes the help window only if this dialog opened one.
    if (helpShown)
        WinHelp(HandleOf(this), "qar.hlp", HELP_QUIT, 0);
    return true;
}

void FRegisterBaseDialog::EvCommand(int id) {
    switch (id) {
    case IDOK:
        SaveRegistration();
        break;
    case IDCANCEL:
        // Cancel goes through CanClose, so unsaved changes bring up the question first. OK skips
        // it and goes directly to saving.
        if (CanClose())
            CloseWindow(IDCANCEL);
        break;
    case IDC_REGISTER_RETRY:
        Retry();
        break;
    case IDC_REGISTER_COMPUTE:
        Compute();
        break;
    case 998:
        helpShown =
            WinHelp(HandleOf(this), "qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(GetResourceId())) ? 1
                                                                                                          : 0;
        break;
    default:
        TDialog::EvCommand(id);
    }
}
