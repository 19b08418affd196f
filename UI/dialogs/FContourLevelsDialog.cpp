/*
 * Lets the user edit six contour levels kept in the run's preferences: a low, a high and a step
 * for the absolute contours, and the same three for the relative ones. An index ties everything
 * together: row i of kEdits describes edits[i] and the float at values[i], so the table and the
 * list in TransferPreferences must stay in the same order. SetupWindow resets levels that fail the
 * preferences' own check and then fills the edits; TRANSFER_GET takes the same path back.
 */
#include "UI/dialogs/FContourLevelsDialog.h"

#include "NOBJECT/FPreferences.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
struct FLevelEdit {
    int id;
    const char* label;
    float minimum;
};
constexpr FLevelEdit kEdits[6] = {
    {IDC_SOUND_LEVEL_MINIMUM, "Range Minimum (dBA):", 0.0f},
    {IDC_SOUND_LEVEL_MAXIMUM, "Range Maximum (dBA):", 0.0f},
    {IDC_SOUND_LEVEL_STEP, "Step inside range (dBA):", 0.0f},
    {IDC_RELATIVE_MINIMUM, "Range Minimum (dB):", -999.0f},
    {IDC_RELATIVE_MAXIMUM, "Range Maximum (dB):", -999.0f},
    {IDC_RELATIVE_STEP, "Step inside range (dB):", 0.0f},
};
constexpr int kTextLimit = 200;
constexpr int16 kEditWidth = 6;
} // namespace

FContourLevelsDialog::FContourLevelsDialog(QWidget* parent, FVEPDocument* doc, int resourceId)
    : FPreferencesBaseDialog(parent, doc, resourceId) {
    setWindowTitle("Define Contour Levels");
    auto* layout = new QVBoxLayout(this);
    const auto group = [&](const char* title, std::initializer_list<const char*> usedFor, int first) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        // A group takes three consecutive rows of kEdits: first 0 covers rows 0 to 2, first 3
        // covers rows 3 to 5.
        for (int i = first; i < first + 3; ++i) {
            QLineEdit* edit = AddEdit(kEdits[i].id, kTextLimit);
            edits[i] =
                SetValidator(kEdits[i].id,
                             std::make_unique<FFloat32RangeValidator>(kEdits[i].minimum, 999.0f, kEditWidth));
            // Without this option the validator reports size 0 and EditTransfer leaves the edit's
            // text unset.
            edits[i]->Validator().transferOption = true;
            form->addRow(kEdits[i].label, edit);
        }
        form->addRow(new QLabel("used for:", box));
        for (const char* use : usedFor)
            form->addRow(new QLabel(use, box));
        layout->addWidget(box);
    };
    group(" Absolute Contour Levels", {"Sound Level Contours"}, 0);
    group(" Relative Contour Levels", {"Noise Reduction Contours", "Level Difference Contours"}, 3);
    AddButtons(layout);
}

void FContourLevelsDialog::SetupWindow() {
    FPreferencesBaseDialog::SetupWindow();
    FPreferences* p = Preferences();
    if (!Document() || !p)
        return;
    if (!p->CheckContourLevels())
        p->ResetContourLevels();
    TransferPreferences(nullptr, TRANSFER_SET);
}

int FContourLevelsDialog::TransferPreferences(void*, int direction) {
    FPreferences* p = Preferences();
    if (!Document() || !p)
        return 0;
    float* values[6] = {&p->soundLevelContours.low,       &p->soundLevelContours.high,
                        &p->soundLevelContours.step,      &p->levelDifferenceContours.low,
                        &p->levelDifferenceContours.high, &p->levelDifferenceContours.step};
    const auto transfer = [&](int i, float* value, int way) {
        EditTransfer(*edits[i]->Edit(), edits[i]->Validator(), value, way);
    };
    if (direction == TRANSFER_GET)
        for (int low : {0, 3}) {
            // The locals start from the stored values, so a field with invalid text is compared by
            // its old number. Typed as 70 and 60, the pair is swapped in the edits to 60 and 70,
            // and the loop below then stores low 60 and high 70.
            float minimum = *values[low], maximum = *values[low + 1];
            transfer(low, &minimum, TRANSFER_GET);
            transfer(low + 1, &maximum, TRANSFER_GET);
            if (minimum > maximum) {
                transfer(low, &maximum, TRANSFER_SET);
                transfer(low + 1, &minimum, TRANSFER_SET);
            }
        }
    for (int i = 0; i < 6; ++i)
        transfer(i, values[i], direction);
    return int(6 * sizeof(float));
}
