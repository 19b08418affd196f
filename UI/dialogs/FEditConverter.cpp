#include "UI/dialogs/FEditConverter.h"

#include "NOBJECT/Float32Converter.h"
#include "platform/gui/DialogKeyboard.h"
#include "platform/gui/TDialog.h"

#include <QLabel>
#include <QLineEdit>

namespace {
// The label's design text is read through a buffer of this size.
constexpr int kLabelLimit = 50;
} // namespace

int EditTransfer(QLineEdit& edit, TValidator& validator, void* value, int direction) {
    std::string text = edit.text().toStdString();
    const int size = validator.Transfer(text, value, direction);
    if (direction == TRANSFER_SET && size != 0) {
        // A value that reached the run another way may format longer than the field; show all of it.
        if (edit.maxLength() < static_cast<int>(text.size()))
            edit.setMaxLength(static_cast<int>(text.size()));
        edit.setText(QString::fromStdString(text));
    }
    return size;
}

FEditConverter::FEditConverter(TDialog& parent, int editId, int textLimit, int labelId,
                               std::unique_ptr<TValidator> v)
    : edit(parent.ControlAs<QLineEdit>(editId)), label(parent.ControlAs<QLabel>(labelId)),
      validator(v.get()) {
    if (!edit)
        edit = parent.AddEdit(editId, textLimit);
    else if (textLimit > 1)
        edit->setMaxLength(textLimit - 1);
    if (!label)
        label = parent.AddStatic(labelId, "");
    validator->transferOption = true;
    parent.SetValidator(editId, std::move(v));
}

int FEditConverter::Transfer(void* value, int direction) {
    const int size = EditTransfer(*edit, *validator, value, direction);
    if (direction == TRANSFER_SET) {
        shownText = edit->text().toStdString();
        shown = true;
    }
    return size;
}

bool FEditConverter::Untouched() const {
    return shown && edit->text().toStdString() == shownText;
}

void FEditConverter::ShowUnit(const char* unitName) {
    // Read once, so later transfers replace the unit instead of adding another.
    if (!labelRead) {
        labelText = label->text().left(kLabelLimit).toStdString();
        labelRead = true;
    }
    label->setText(KeepMnemonic(
        label->text(), QString::fromStdString(labelText + " (" + (unitName ? unitName : "") + "):")));
}

int FFloat32EditConverter::TransferValue(Float32Converter& converter, int16 unitSystem, int direction) {
    float value = static_cast<float>(converter.GetInUnits(unitSystem));
    const bool valid = direction != TRANSFER_GET || Validator().IsValid(Edit()->text().toStdString());
    // A field the user left as it was shown keeps the stored value: its text is rounded to the field's
    // digits and, in metric units, converted twice.
    const bool untouched = direction == TRANSFER_GET && Untouched();
    const int size = Transfer(&value, direction);
    if (direction == TRANSFER_SET)
        ShowUnit(converter.GetUnitLabel(unitSystem));
    else if (valid && size != 0 && !untouched)
        converter.SetInUnits(unitSystem, value);
    return size;
}

int FInt16EditConverter::TransferValue(Int16Converter& converter, int16 unitSystem, int direction) {
    int16 value = converter.GetInUnits(unitSystem);
    const bool valid = direction != TRANSFER_GET || Validator().IsValid(Edit()->text().toStdString());
    const bool untouched = direction == TRANSFER_GET && Untouched();
    const int size = Transfer(&value, direction);
    if (direction == TRANSFER_SET)
        ShowUnit(converter.GetUnitLabel(unitSystem));
    else if (valid && size != 0 && !untouched)
        converter.SetInUnits(unitSystem, value);
    return size;
}
