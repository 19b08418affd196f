#include "platform/gui/TDialog.h"
#include "platform/gui/DialogKeyboard.h"

#include "platform/base/WinTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

TDialog::TDialog(QWidget* parent, int id) : QDialog(parent), resourceId(id) {}

int TDialog::Execute() {
    return exec();
}

void TDialog::CloseWindow(int result) {
    done(result);
}

bool TDialog::CanClose() {
    for (TValidatedEdit* v : validated) {
        if (!v->Edit()->isEnabled())
            continue;
        if (!v->IsValid()) {
            v->Edit()->setFocus();
            return false;
        }
    }
    return true;
}

void TDialog::AddControl(int id, QWidget* control) {
    controls[id] = control;
}

QWidget* TDialog::Control(int id) const {
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

QPushButton* TDialog::AddButton(int id, const std::string& text) {
    auto* b = new QPushButton(QString::fromStdString(text), this);
    b->setAutoDefault(false);
    b->setProperty("controlId", id);
    connect(b, &QPushButton::clicked, this, [this, id] { EvCommand(id); });
    AddControl(id, b);
    return b;
}

QLineEdit* TDialog::AddEdit(int id, int textLimit) {
    auto* e = new QLineEdit(this);
    // A buffer of n characters holds n - 1 and the terminator.
    if (textLimit > 1)
        e->setMaxLength(textLimit - 1);
    WatchRefusedKeys(e, "");
    AddControl(id, e);
    SelectWhenFocused(e);
    return e;
}

QLabel* TDialog::AddStatic(int id, const std::string& text) {
    auto* l = new QLabel(QString::fromStdString(text), this);
    AddControl(id, l);
    return l;
}

QCheckBox* TDialog::AddCheckBox(int id, const std::string& text) {
    auto* c = new QCheckBox(QString::fromStdString(text), this);
    AddControl(id, c);
    return c;
}

QComboBox* TDialog::AddComboBox(int id, bool editable) {
    auto* c = new QComboBox(this);
    c->setEditable(editable);
    AddControl(id, c);
    if (editable)
        SelectWhenFocused(c);
    return c;
}

TValidatedEdit* TDialog::SetValidator(int editId, std::unique_ptr<TValidator> validator) {
    auto* edit = ControlAs<QLineEdit>(editId);
    if (!edit)
        return nullptr;
    auto* v = new TValidatedEdit(edit, std::move(validator));
    validated.push_back(v);
    return v;
}

void TDialog::SetDlgItemText(int id, const std::string& text) {
    const QString t = QString::fromStdString(text);
    QWidget* c = Control(id);
    if (auto* e = dynamic_cast<QLineEdit*>(c))
        e->setText(t);
    else if (auto* l = dynamic_cast<QLabel*>(c))
        l->setText(KeepMnemonic(l->text(), t));
    else if (auto* b = dynamic_cast<QAbstractButton*>(c))
        b->setText(KeepMnemonic(b->text(), t));
    else if (auto* cb = dynamic_cast<QComboBox*>(c))
        cb->setEditText(t);
}

std::string TDialog::GetDlgItemText(int id) const {
    QWidget* c = Control(id);
    if (auto* e = dynamic_cast<QLineEdit*>(c))
        return e->text().toStdString();
    if (auto* l = dynamic_cast<QLabel*>(c))
        return WithoutAddedMnemonic(*l, l->text()).toStdString();
    if (auto* b = dynamic_cast<QAbstractButton*>(c))
        return WithoutAddedMnemonic(*b, b->text()).toStdString();
    if (auto* cb = dynamic_cast<QComboBox*>(c))
        return cb->currentText().toStdString();
    return {};
}

void TDialog::EnableControl(int id, bool enable) {
    if (QWidget* c = Control(id))
        c->setEnabled(enable);
}

void TDialog::CheckDlgButton(int id, bool checked) {
    if (auto* b = ControlAs<QAbstractButton>(id))
        b->setChecked(checked);
}

bool TDialog::IsDlgButtonChecked(int id) const {
    auto* b = ControlAs<QAbstractButton>(id);
    return b && b->isChecked();
}

void TDialog::EvCommand(int id) {
    if (id == IDOK) {
        if (CanClose())
            CloseWindow(IDOK);
    } else if (id == IDCANCEL) {
        CloseWindow(IDCANCEL);
    } else if (HasCommand(id)) {
        DoCommand(id);
    }
}

namespace {
// Room the window manager's title bar takes for its icon and buttons beside the caption.
constexpr int kTitleBarButtons = 140;
} // namespace

TDialog& TDialog::OuterDialog() {
    TDialog* outer = this;
    for (QWidget* w = parentWidget(); w && !outer->isWindow(); w = w->parentWidget())
        if (auto* d = dynamic_cast<TDialog*>(w))
            outer = d;
    return *outer;
}

void TDialog::SelectWhenFocused(QWidget* field) {
    field->installEventFilter(this);
}

bool TDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched))) {
        // A combo's text is its line edit's; the combo holds the focus for it.
        auto* combo = qobject_cast<QComboBox*>(watched);
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason;
        const bool first = OuterDialog().openingFocus &&
                           (reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason);
        if (edit && (keyboard || first))
            edit->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

void TDialog::keyPressEvent(QKeyEvent* event) {
    // A page has no Cancel of its own: Escape goes on to the dialog it is part of.
    if (event->matches(QKeySequence::Cancel) && &OuterDialog() != this) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDialog::showEvent(QShowEvent* event) {
    if (isWindow() && QApplication::activeWindow() != this)
        cameFrom = QApplication::activeWindow();
    if (!setUp) {
        setUp = true;
        if (&OuterDialog() == this) {
            // The first control to get the focus is the dialog's first focus; after it, only the keyboard
            // selects a field's text.
            openingFocus = true;
            auto* watch = new QObject(this);
            connect(qApp, &QApplication::focusChanged, watch, [this, watch](QWidget*, QWidget* now) {
                if (now && (now == this || isAncestorOf(now))) {
                    openingFocus = false;
                    watch->deleteLater();
                }
            });
        }
        SetupWindow();
        if (&OuterDialog() == this) {
            AssignMnemonics(*this);
            // A modeless dialog is typed into at once: the focus starts in its first field, not on a button.
            if (!isModal()) {
                OrderTabChain(*this);
                FocusFirstField(*this);
            }
        }
        // Set-up fills in texts (units, entries) after the window took its size: it grows to show them.
        if (isWindow() && layout()) {
            // Texts changed before the first show do not always reach the layouts of nested boxes.
            for (QWidget* box : findChildren<QWidget*>())
                if (box->layout()) {
                    box->layout()->invalidate();
                    box->layout()->activate();
                }
            layout()->invalidate();
            layout()->activate();
            // Wide enough that the title bar shows the caption whole beside its buttons.
            const int title = fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarButtons;
            resize(size().expandedTo(sizeHint()).expandedTo(QSize(title, 0)));
        }
    }
    QDialog::showEvent(event);
}

void TDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!isWindow() || !cameFrom)
        return;
    // Once the window system has taken the keyboard from the closed window, and only when no other window
    // took it meanwhile.
    QPointer<QWidget> back = cameFrom;
    QPointer<QWindow> closed = windowHandle();
    cameFrom = nullptr;
    QTimer::singleShot(0, back, [back, closed] {
        QWindow* keys = QGuiApplication::focusWindow();
        // A modal window opened since then takes the keyboard itself.
        QWidget* modal = QApplication::activeModalWidget();
        if (back && back->isVisible() && back->windowHandle() && (!keys || keys == closed) &&
            (!modal || modal == back->window()))
            back->windowHandle()->requestActivate();
    });
}

void TDialog::reject() {
    EvCommand(IDCANCEL);
}
