#pragma once
// Validators of edit controls: a character filter for each keystroke, a check of the whole value when the
// field is left or the dialog closes, a range message, and the transfer between text and value. Numbers are
// parsed into a wide type and range-checked before they are narrowed, so "70000" in a 16-bit field is out of
// range rather than wrapped into it.

#include "platform/base/WinTypes.h"

#include <QValidator>

#include <memory>
#include <string>

class QLineEdit;
class QWidget;

inline constexpr int TRANSFER_GET = 0; // text to value
inline constexpr int TRANSFER_SET = 1; // value to text

class TValidator {
public:
    virtual ~TValidator() = default;
    // Whether text (as typed so far) holds only accepted characters.
    virtual bool IsValidInput(std::string& text, bool suppressFill);
    virtual bool IsValid(const std::string& text) = 0;
    // Shows why the text is not valid.
    virtual void Error(QWidget* owner) = 0;
    // Moves the value between text and *value; returns the value's size, 0 without the transfer option.
    virtual int Transfer(std::string& text, void* value, int direction) = 0;
    // IsValid, showing Error when not.
    bool Valid(const std::string& text, QWidget* owner);
    // What the field takes, shown in the status bar when a keystroke is refused.
    virtual std::string InputHint() const { return {}; }

    bool transferOption = true;
};

// Accepts only characters of a set given as "0-9+-." (ranges and single characters).
class TFilterValidator : public TValidator {
public:
    explicit TFilterValidator(std::string set);
    bool IsValidInput(std::string& text, bool suppressFill) override;
    bool IsValid(const std::string& text) override;
    bool Accepts(char c) const;
    std::string InputHint() const override;

protected:
    std::string set;
};

// The message boxes of the range validators: the application's name as caption, exclamation, OK, owned by
// the window that asked (or task-modal without owner).
void ShowValidatorError(QWidget* owner, const std::string& text);

class TInt16RangeValidator : public TFilterValidator {
public:
    TInt16RangeValidator(int16 min, int16 max, int16 editWidth);
    bool IsValid(const std::string& text) override;
    void Error(QWidget* owner) override;
    int Transfer(std::string& text, void* value, int direction) override;
    std::string InputHint() const override;
    int16 min, max, editWidth;
};

class TInt32RangeValidator : public TFilterValidator {
public:
    TInt32RangeValidator(int32 min, int32 max, int16 editWidth);
    bool IsValid(const std::string& text) override;
    void Error(QWidget* owner) override;
    int Transfer(std::string& text, void* value, int direction) override;
    std::string InputHint() const override;
    int32 min, max;
    int16 editWidth;
};

class TFloat32RangeValidator : public TFilterValidator {
public:
    TFloat32RangeValidator(float min, float max, int16 editWidth, std::string format = "%.2f");
    bool IsValid(const std::string& text) override;
    void Error(QWidget* owner) override;
    int Transfer(std::string& text, void* value, int direction) override;
    std::string InputHint() const override;
    float min, max;
    int16 editWidth;
    std::string format;
};

// A picture of alternatives, "[Average][DGAC][OGAC][PCC]": the text must be one of them; with auto-fill a
// typed prefix that only one alternative starts with is completed. The message is a string-table text
// formatted with the picture.
class TPictureValidator : public TValidator {
public:
    TPictureValidator(std::string picture, unsigned messageId, bool autoFill);
    bool IsValidInput(std::string& text, bool suppressFill) override;
    bool IsValid(const std::string& text) override;
    void Error(QWidget* owner) override;
    int Transfer(std::string& text, void* value, int direction) override;
    std::string InputHint() const override;
    std::string picture;
    unsigned messageId;
    bool autoFill;

private:
    std::vector<std::string> alternatives;
};

// Wide parses: false unless the whole text is a number.
bool ParseLong(const std::string& text, long long& value);
bool ParseDouble(const std::string& text, double& value);

// What a number field takes, as said when a key is refused: "Digits and a decimal point only, 0 to 100";
// without a range (min not below max), the characters alone, a minus sign among them.
std::string NumberInputHint(bool point, double min, double max);
// The field's text as the key would leave it, when the key types text (or pastes it); false for editing
// and movement keys.
bool TextAfterKey(const QLineEdit& edit, const class QKeyEvent& key, std::string& text);
// The beep and the status-bar hint of a refused key, once per key.
void SignalRefusedKey(QWidget* field, const std::string& hint);
// Every key the edit drops gives the signal: one that its validator refuses (with validatorHint; an empty
// hint leaves those to the validator's own owner) and one past its length limit ("At most 6 characters").
void WatchRefusedKeys(QLineEdit* edit, const std::string& validatorHint);

// Shows text as the main window's status-bar message (empty text clears it), for the window of widget.
void ShowStatusMessage(QWidget* widget, const std::string& text);
// The status bar's message now, "" when none is shown.
std::string StatusMessage(QWidget* widget);

// Binds a validator to a line edit: keystrokes are filtered, a refused keystroke (or a paste that holds a
// refused character) beeps and the status bar says what the field takes; while the field has the focus the
// status bar shows its hint ("statusHint" property), if it has one. Leaving the field for another control of
// its window (but Cancel) with an invalid value shows the error and keeps the focus there. The edit owns
// the validator.
class TValidatedEdit : public QObject {
public:
    TValidatedEdit(QLineEdit* edit, std::unique_ptr<TValidator> validator);
    TValidator& Validator() { return *validator; }
    QLineEdit* Edit() const { return edit; }
    // The whole-value check, with the error box.
    bool IsValid();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the key would leave the field with a text the filter refuses.
    bool Refuses(const class QKeyEvent& key) const;

private:
    QLineEdit* edit;
    std::unique_ptr<TValidator> validator;
    std::unique_ptr<QValidator> keystrokes;
    bool checking = false;
    std::string shownHint; // what this field put in the status bar

};
