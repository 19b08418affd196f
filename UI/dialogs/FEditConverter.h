#pragma once
// Edit fields for quantities with a unit: an edit control with its validator, bound at each transfer to
// one of the run's unit converters, and the label beside it, which shows its design text followed by the
// unit name of the run's unit system: "Avg. Height (ft):".

#include "platform/gui/Validators.h"

#include <memory>
#include <string>

class Float32Converter;
class Int16Converter;
class QLabel;
class QLineEdit;
class TDialog;

// The edit transfer of a validated field: direction 0 reads the text into *value (only a valid text
// reaches it), 1 writes *value into the text. A written text is never cut by the field's limit. Returns
// the size the validator reports (0 without its transfer option).
int EditTransfer(QLineEdit& edit, TValidator& validator, void* value, int direction);

class FEditConverter {
public:
    // Binds to the dialog's edit editId (created with textLimit when the dialog has none) and label labelId;
    // the dialog's validated edit takes ownership of the validator.
    FEditConverter(TDialog& parent, int editId, int textLimit, int labelId,
                   std::unique_ptr<TValidator> validator);
    virtual ~FEditConverter() = default;
    FEditConverter(const FEditConverter&) = delete;
    FEditConverter& operator=(const FEditConverter&) = delete;

    QLineEdit* Edit() const { return edit; }
    QLabel* Label() const { return label; }
    TValidator& Validator() const { return *validator; }
    // The label's design text, read at the first transfer to the field.
    const std::string& LabelText() const { return labelText; }

protected:
    int Transfer(void* value, int direction);
    void ShowUnit(const char* unitName);
    // True when the field still shows the text the last transfer to it wrote: the user did not touch it.
    bool Untouched() const;

private:
    std::string shownText;
    bool shown = false;
    QLineEdit* edit;
    QLabel* label;
    TValidator* validator;
    std::string labelText;
    bool labelRead = false;
};

class FFloat32EditConverter : public FEditConverter {
public:
    using FEditConverter::FEditConverter;
    // Shows (direction 1) or takes (0) the converter's value in the unit system; returns the transfer size.
    int TransferValue(Float32Converter& converter, int16 unitSystem, int direction);
};

class FInt16EditConverter : public FEditConverter {
public:
    using FEditConverter::FEditConverter;
    int TransferValue(Int16Converter& converter, int16 unitSystem, int direction);
};
