/*
 * Checks what the user types into line edits, first key by key and then as a whole value, and
 * converts between the text and a variable. IsValidInput judges partial text, IsValid the finished
 * text, and Transfer moves values in either direction. TValidatedEdit ties a validator to a
 * QLineEdit: a QValidator adapter lets the edit refuse keys, while an event filter beeps, shows
 * hints in the status bar and checks the value when the focus moves within the same dialog.
 * WatchRefusedKeys adds similar signals to a line edit by watching what a key did to its text.
 */
#include "platform/gui/Validators.h"

#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool TValidator::IsValidInput(std::string&, bool) {
    return true;
}

// Shows the error before returning false, so a caller has nothing left to report.
bool TValidator::Valid(const std::string& text, QWidget* owner) {
    if (IsValid(text))
        return true;
    Error(owner);
    return false;
}

TFilterValidator::TFilterValidator(std::string s) : set(std::move(s)) {}

// Reads the set as single characters and ranges "a-b". In "0-9+-" the first three characters form
// a range; '+' and the final '-' stand for themselves, since a range needs a character after the
// dash.
bool TFilterValidator::Accepts(char c) const {
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (i + 2 < set.size() && set[i + 1] == '-') {
            if (c >= set[i] && c <= set[i + 2])
                return true;
            i += 2;
        } else if (set[i] == c) {
            return true;
        }
    }
    return false;
}

// Empty text passes, so a field can be cleared while editing; the range validators refuse it later
// because it does not parse.
bool TFilterValidator::IsValidInput(std::string& text, bool) {
    for (char c : text)
        if (!Accepts(c))
            return false;
    return true;
}

namespace {
std::string CharacterHint(bool sign, bool point) {
    if (sign)
        return point ? "Digits, a minus sign and a decimal point only" : "Digits and a minus sign only";
    return point ? "Digits and a decimal point only" : "Digits only";
}
// A range end as the user would type it: no exponent, no trailing zeros.
std::string RangeNumber(double v) {
    // 12.5 prints as "12.50" and becomes "12.5"; 100 prints as "100.00", loses its zeros up to the
    // point and then the point. The point stops the loop, so the zeros of 100 itself survive.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string text = buffer;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // A small negative such as -0.001 rounds to "-0.00" and would otherwise be shown as "-0".
    return text == "-0" ? "0" : text;
}
// RangeHint(false, 0, 100) gives "Digits only, 0 to 100"; the minus sign is mentioned when min is
// below zero.
std::string RangeHint(bool point, double min, double max) {
    return CharacterHint(min < 0, point) + ", " + RangeNumber(min) + " to " + RangeNumber(max);
}
} // namespace

std::string NumberInputHint(bool point, double min, double max) {
    // Ends that do not form a range (min not below max) mean no limits are shown, and a minus sign
    // is then offered.
    return min < max ? RangeHint(point, min, max) : CharacterHint(true, point);
}

std::string TFilterValidator::InputHint() const {
    if (Accepts('0') && Accepts('9'))
        return CharacterHint(Accepts('-'), Accepts('.'));
    return "Only the characters " + set;
}

bool TFilterValidator::IsValid(const std::string& text) {
    std::string copy = text;
    // The copy is needed because IsValidInput may rewrite its argument. The qualified call skips
    // overrides, so this tests the characters and nothing else.
    return TFilterValidator::IsValidInput(copy, true);
}

void ShowValidatorError(QWidget* owner, const std::string& text) {
    MessageBox(HandleOf(owner), text, ApplicationName(),
               MB_ICONEXCLAMATION | MB_OK | (owner ? 0u : MB_TASKMODAL));
}

// Succeeds when the whole text is one decimal number that fits: "+7" gives 7, while "12a" fails
// because parsing stops at the 'a'. On failure value may already have been overwritten, so callers
// must look at the result first.
bool ParseLong(const std::string& text, long long& value) {
    if (text.empty())
        return false;
    // strtoll reports overflow through errno and leaves it alone on success, so an old error has
    // to be cleared first.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && end != text.c_str();
}

bool ParseDouble(const std::string& text, double& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod also reads words such as "inf" and "nan"; isfinite turns those away.
    return errno == 0 && end && *end == '\0' && end != text.c_str() && std::isfinite(value);
}

namespace {
std::string IntegerSet(long long min) {
    // The minus sign goes last, where Accepts takes it literally and not as part of a range.
    return min >= 0 ? "0-9+" : "0-9+-";
}
std::string Format(const char* format, double a, double b) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}
} // namespace

TInt16RangeValidator::TInt16RangeValidator(int16 mn, int16 mx, int16 w)
    : TFilterValidator(IntegerSet(mn)), min(mn), max(mx), editWidth(w) {}

bool TInt16RangeValidator::IsValid(const std::string& text) {
    long long v = 0;
    // The comparison is made in long long, before narrowing: 40000 is seen as too large instead of
    // wrapping to -25536 and perhaps passing.
    return TFilterValidator::IsValid(text) && ParseLong(text, v) && v >= min && v <= max;
}

void TInt16RangeValidator::Error(QWidget* owner) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Value not in range %d to %d", min, max);
    ShowValidatorError(owner, buffer);
}

std::string TInt16RangeValidator::InputHint() const {
    return RangeHint(false, min, max);
}

// With transfer switched off nothing moves and the result is 0; otherwise it is the size of the
// variable, even when the text was refused and the variable kept its old value. value must point
// to an int16, as the cast cannot check it.
int TInt16RangeValidator::Transfer(std::string& text, void* value, int direction) {
    if (!transferOption)
        return 0;
    auto* v = static_cast<int16*>(value);
    if (direction == TRANSFER_GET) {
        long long wide = 0;
        // Only a value in range reaches the variable; the field keeps the focus until then.
        if (ParseLong(text, wide) && wide >= min && wide <= max)
            *v = static_cast<int16>(wide);
    } else {
        text = std::to_string(*v);
    }
    return static_cast<int>(sizeof(int16));
}

TInt32RangeValidator::TInt32RangeValidator(int32 mn, int32 mx, int16 w)
    : TFilterValidator(IntegerSet(mn)), min(mn), max(mx), editWidth(w) {}

bool TInt32RangeValidator::IsValid(const std::string& text) {
    long long v = 0;
    return TFilterValidator::IsValid(text) && ParseLong(text, v) && v >= min && v <= max;
}

void TInt32RangeValidator::Error(QWidget* owner) {
    char buffer[128];
    // The casts to long make the arguments match %ld whatever type int32 is defined as.
    std::snprintf(buffer, sizeof buffer, "Value not in range %ld to %ld", static_cast<long>(min),
                  static_cast<long>(max));
    ShowValidatorError(owner, buffer);
}

std::string TInt32RangeValidator::InputHint() const {
    return RangeHint(false, min, max);
}

int TInt32RangeValidator::Transfer(std::string& text, void* value, int direction) {
    if (!transferOption)
        return 0;
    auto* v = static_cast<int32*>(value);
    if (direction == TRANSFER_GET) {
        long long wide = 0;
        // Text that does not parse or lies out of range leaves the variable as it was; the
        // returned size does not tell the caller so.
        if (ParseLong(text, wide) && wide >= min && wide <= max)
            *v = static_cast<int32>(wide);
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(*v));
        text = buffer;
    }
    return static_cast<int>(sizeof(int32));
}

TFloat32RangeValidator::TFloat32RangeValidator(float mn, float mx, int16 w, std::string f)
    : TFilterValidator(mn >= 0 ? "0-9+." : "0-9+-."), min(mn), max(mx), editWidth(w), format(std::move(f)) {}

bool TFloat32RangeValidator::IsValid(const std::string& text) {
    double wide = 0;
    if (!TFilterValidator::IsValid(text) || !ParseDouble(text, wide))
        return false;
    // The value as the field stores it: narrowed to a float, then compared.
    const float value = static_cast<float>(wide);
    // With a minimum of 0.1f, which is slightly above 0.1, the text "0.1" would fail as a double;
    // narrowed to float it equals the minimum and passes.
    return std::isfinite(value) && value >= min && value <= max;
}

void TFloat32RangeValidator::Error(QWidget* owner) {
    ShowValidatorError(owner, Format("Value not in range %f to %f", min, max));
}

std::string TFloat32RangeValidator::InputHint() const {
    return RangeHint(true, min, max);
}

int TFloat32RangeValidator::Transfer(std::string& text, void* value, int direction) {
    if (!transferOption)
        return 0;
    auto* v = static_cast<float*>(value);
    if (direction == TRANSFER_GET) {
        double wide = 0;
        if (ParseDouble(text, wide) && static_cast<float>(wide) >= min && static_cast<float>(wide) <= max)
            *v = static_cast<float>(wide);
    } else {
        // The format is the validator's own ("%.2f" or "%.1f"), never taken from data.
        char buffer[64];
        // A format other than these two falls back to two decimals. The text is rounded, so
        // 3.14159 shown as "3.14" comes back as 3.14 on the next TRANSFER_GET.
        if (format == "%.1f")
            std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(*v));
        else if (format == "%.0f")
            std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(*v));
        else
            std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(*v));
        text = buffer;
    }
    return static_cast<int>(sizeof(float));
}

TPictureValidator::TPictureValidator(std::string p, unsigned id, bool fill)
    : picture(std::move(p)), messageId(id), autoFill(fill) {
    // Collects the texts between brackets: "[Yes][No]" gives "Yes" and "No". Characters outside
    // brackets are skipped, and a bracket without its closing partner ends the scan.
    std::size_t i = 0;
    while ((i = picture.find('[', i)) != std::string::npos) {
        const std::size_t j = picture.find(']', i);
        if (j == std::string::npos)
            break;
        alternatives.push_back(picture.substr(i + 1, j - i - 1));
        i = j + 1;
    }
}

// Accepts text that begins some alternative, ignoring case. With "Mon" and "Max", "m" fits both
// and stays, while "mo" fits one and is filled in as "Mon". Callers that merely probe pass
// suppressFill, so that their text is not completed.
bool TPictureValidator::IsValidInput(std::string& text, bool suppressFill) {
    std::vector<const std::string*> matches;
    for (const std::string& a : alternatives)
        if (a.size() >= text.size() && strncasecmp(a.c_str(), text.c_str(), text.size()) == 0)
            matches.push_back(&a);
    if (matches.empty())
        return false;
    // Empty text is never filled, otherwise a field with a single alternative could not be
    // emptied.
    if (autoFill && !suppressFill && matches.size() == 1 && !text.empty())
        text = *matches.front();
    return true;
}

// Unlike the check while typing, this needs the full text in the exact case: "yes" does not match
// "Yes".
bool TPictureValidator::IsValid(const std::string& text) {
    for (const std::string& a : alternatives)
        if (a == text)
            return true;
    return false;
}

void TPictureValidator::Error(QWidget* owner) {
    FResourceString message(ApplicationModule(), 200);
    const std::string text = message.Load(messageId);
    // The picture is spliced in place of the first "%s" without printf; a message lacking it is
    // shown unchanged.
    const std::size_t at = text.find("%s");
    ShowValidatorError(owner,
                       at == std::string::npos ? text : text.substr(0, at) + picture + text.substr(at + 2));
}

std::string TPictureValidator::InputHint() const {
    std::string text = "One of:";
    for (std::size_t i = 0; i < alternatives.size(); ++i)
        text += (i ? ", " : " ") + alternatives[i];
    return text;
}

int TPictureValidator::Transfer(std::string&, void*, int) {
    return 0;
}

namespace {
// Qt's side of the keystroke filter: what the validator refuses is never typed.
class TKeystrokeFilter final : public QValidator {
public:
    explicit TKeystrokeFilter(TValidator& v) : validator(v) {}
    State validate(QString& input, int& pos) const override {
        // IsValidInput may complete the text; the completed form is then written back to the edit
        // with the cursor at its end.
        std::string text = input.toStdString();
        if (!validator.IsValidInput(text, false))
            return Invalid;
        if (text != input.toStdString()) {
            input = QString::fromStdString(text);
            pos = static_cast<int>(input.size());
        }
        // Intermediate lets typing go on: in a range of 10 to 20 a first "1" is out of range but
        // has to be allowed.
        return validator.IsValid(text) ? Acceptable : Intermediate;
    }

private:
    // Not owned; the validator must outlive this filter.
    TValidator& validator;
};
} // namespace

namespace {
// QMainWindow::statusBar() creates a bar when the frame has none, so null means that no main
// window was found.
QStatusBar* StatusBarOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMainWindow*>(w))
            return frame->statusBar();
    // A top-level dialog without an owner: the program's main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w))
            return frame->statusBar();
    return nullptr;
}

// The window a field belongs to: its top-level window, or the child window of the frame's workspace that
// holds it.
QWidget* DialogOf(QWidget* field) {
    for (QWidget* w = field; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
            return w;
    return nullptr;
}
} // namespace

void ShowStatusMessage(QWidget* widget, const std::string& text) {
    if (QStatusBar* bar = StatusBarOf(widget)) {
        if (text.empty())
            bar->clearMessage();
        else
            bar->showMessage(QString::fromStdString(text));
    }
}

std::string StatusMessage(QWidget* widget) {
    QStatusBar* bar = StatusBarOf(widget);
    return bar ? bar->currentMessage().toStdString() : std::string();
}

// The edit is the Qt parent and deletes this object with itself. The adapter binds to *validator,
// so the validator member has to be initialised before keystrokes.
TValidatedEdit::TValidatedEdit(QLineEdit* e, std::unique_ptr<TValidator> v)
    : QObject(e), edit(e), validator(std::move(v)),
      keystrokes(std::make_unique<TKeystrokeFilter>(*validator)) {
    edit->setValidator(keystrokes.get());
    edit->installEventFilter(this);
}

bool TValidatedEdit::IsValid() {
    // The error box opened by Valid takes the focus and can bring another check of this field;
    // answering true meanwhile prevents a second box.
    if (checking)
        return true;
    checking = true;
    const bool ok = validator->Valid(edit->text().toStdString(), edit->window());
    checking = false;
    return ok;
}

// Works out the text a key would produce, without changing the edit or applying its length limit.
// With "23" selected in "1234", typing 9 gives "194". Returns false, leaving out untouched, for a
// read-only edit and for keys that type nothing.
bool TextAfterKey(const QLineEdit& edit, const QKeyEvent& key, std::string& out) {
    if (edit.isReadOnly())
        return false;
    QString typed;
    // Tested before the Control check below, which would otherwise turn the paste shortcut away.
    if (key.matches(QKeySequence::Paste)) {
        typed = QApplication::clipboard()->text();
    } else {
        typed = key.text();
        // Editing and movement keys carry no text, or a control character. The keypad's keys type as the
        // others do.
        if (typed.isEmpty() || !typed.at(0).isPrint() || (key.modifiers() & Qt::ControlModifier))
            return false;
    }
    QString text = edit.text();
    const int from = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
    text.replace(from, edit.hasSelectedText() ? edit.selectedText().size() : 0, typed);
    out = text.toStdString();
    return true;
}

void SignalRefusedKey(QWidget* field, const std::string& hint) {
    MessageBeep(0);
    if (!hint.empty())
        ShowStatusMessage(field, hint);
}

namespace {
class TRefusedKeyWatch final : public QObject {
public:
    TRefusedKeyWatch(QLineEdit* e, std::string hint) : QObject(e), edit(e), validatorHint(std::move(hint)) {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        std::string candidate;
        if (watched != edit || event->type() != QEvent::KeyPress || !edit->isEnabled() || handling ||
            !TextAfterKey(*edit, *static_cast<QKeyEvent*>(event), candidate))
            return false;
        const QString before = edit->text();
        QString text = QString::fromStdString(candidate);
        // Typing over a selection with the same text changes nothing, so an unchanged edit would
        // not show that the key was dropped.
        if (text == before)
            return false;
        int pos = int(text.size());
        const QValidator* v = edit->validator();
        // validate may rewrite its arguments, so it works on the local text and pos and not on the
        // edit.
        const bool refusedByValidator = v && v->validate(text, pos) == QValidator::Invalid;
        // The edit takes the key now, so that what it did with it is known: only a key it dropped is
        // signalled (a validator does not refuse a change from a text it would itself refuse).
        handling = true;
        // Calling event() directly bypasses the event filters, so the key does not come back here
        // through this call.
        const bool taken = edit->event(event);
        handling = false;
        if (edit->text() == before && event->isAccepted()) {
            if (refusedByValidator) {
                // A validated field of a dialog signals its own refusals.
                if (!validatorHint.empty())
                    SignalRefusedKey(edit, validatorHint);
            } else if (text.size() > edit->maxLength()) {
                SignalRefusedKey(edit, "At most " + std::to_string(edit->maxLength()) + " characters");
            }
        }
        // True tells Qt that the key has been dealt with, so it is not delivered twice; a key that
        // was not accepted continues on its normal route.
        return taken && event->isAccepted();
    }

private:
    QLineEdit* edit;
    std::string validatorHint;
    bool handling = false;
};
} // namespace

void WatchRefusedKeys(QLineEdit* edit, const std::string& validatorHint) {
    if (edit)
        new TRefusedKeyWatch(edit, validatorHint);
}

bool TValidatedEdit::Refuses(const QKeyEvent& key) const {
    std::string candidate;
    // Probes a local candidate with filling suppressed; the question leaves the edit unchanged.
    return TextAfterKey(*edit, key, candidate) && !validator->IsValidInput(candidate, true);
}

// Signals refused keys, shows and clears the field's hint, and checks the value as the focus
// leaves. It ends in the base filter, which returns false, so the edit still receives its events,
// including the refused key.
bool TValidatedEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit && event->type() == QEvent::KeyPress && edit->isEnabled() &&
        Refuses(*static_cast<QKeyEvent*>(event))) {
        // The line edit refuses the key itself; the user is told so.
        const std::string hint = validator->InputHint();
        SignalRefusedKey(edit, hint);
        shownHint = hint;
    }
    if (watched == edit && event->type() == QEvent::FocusIn) {
        shownHint = edit->property("statusHint").toString().toStdString();
        if (!shownHint.empty())
            ShowStatusMessage(edit, shownHint);
    }
    // Clears the status bar just when it still shows this field's hint, so that a message put
    // there since is kept. This comes before the check below, whose refocus may show a new hint.
    if (watched == edit && event->type() == QEvent::FocusOut && !shownHint.empty()) {
        if (StatusMessage(edit) == shownHint)
            ShowStatusMessage(edit, "");
        shownHint.clear();
    }
    // The focus a refused field takes back leaves another field unchecked, which would otherwise take it back
    // in turn, without end.
    static bool refocusing = false;
    if (watched == edit && event->type() == QEvent::FocusOut && edit->isEnabled() && edit->isVisible() &&
        !refocusing) {
        // Leaving for the Cancel button, or for another window (another input dialog of the frame too),
        // checks nothing: the value is not taken.
        QWidget* next = QApplication::focusWidget();
        const bool toCancel = next && next->property("controlId").toInt() == IDCANCEL;
        // IsValid stands last because it can open the error box; the cheaper conditions must first
        // establish that the focus stays in the same dialog. With no focus widget, as when the
        // application loses the focus, nothing is checked.
        if (next && !toCancel && DialogOf(next) == DialogOf(edit) && !IsValid()) {
            refocusing = true;
            edit->setFocus();
            refocusing = false;
        }
    }
    return QObject::eventFilter(watched, event);
}
