/*
 * Keeps one QAction per command id and routes a triggered command to the first target of a chain
 * that has it. A trigger runs through a fresh Update to TCommandRouter::Execute, while a timer and
 * UpdateAll carry QueryEnable's answers back into the actions. The chain function is asked again
 * on each call, so a changed chain counts from the next command or query. TCommandActions holds
 * the router by reference, so the router must outlive it.
 */
#include "platform/gui/Commands.h"

#include <QAction>
#include <QTimer>

#include <algorithm>

void TCommandTarget::DoCommand(int id) {
    auto it = handlers.find(id);
    // An id stored with an empty handler still counts as handled in Execute, but nothing runs.
    if (it != handlers.end() && it->second)
        it->second();
}

void TCommandTarget::DoEnable(int id, TCommandEnabler& ce) {
    auto it = enablers.find(id);
    if (it != enablers.end() && it->second)
        it->second(ce);
}

std::vector<TCommandTarget*> TCommandRouter::Targets() const {
    std::vector<TCommandTarget*> targets = chain ? chain() : std::vector<TCommandTarget*>{};
    std::vector<TCommandTarget*> out;
    // Position is priority, so a repeated target keeps its first place: {A, null, B, A} becomes
    // {A, B}.
    for (TCommandTarget* t : targets)
        if (t && std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    return out;
}

bool TCommandRouter::Execute(int id) {
    if (preProcess && preProcess(id))
        return true;
    for (TCommandTarget* t : Targets()) {
        if (t->HasCommand(id)) {
            t->DoCommand(id);
            return true;
        }
    }
    return false;
}

TCommandEnabler TCommandRouter::QueryEnable(int id) const {
    TCommandEnabler ce(id);
    const std::vector<TCommandTarget*> targets = Targets();
    // Enablers outrank handlers along the whole chain: if the first target handles id but only the
    // last has an enabler for it, the last one decides.
    for (TCommandTarget* t : targets) {
        if (t->HasEnabler(id)) {
            t->DoEnable(id, ce);
            return ce;
        }
    }
    ce.Enable(
        std::any_of(targets.begin(), targets.end(), [id](TCommandTarget* t) { return t->HasCommand(id); }));
    return ce;
}

TCommandActions::TCommandActions(TCommandRouter& r, QObject* parent)
    : QObject(parent), router(r), idle(new QTimer(this)) {
    connect(idle, &QTimer::timeout, this, [this] { UpdateAll(); });
    idle->start(100);
}

QAction* TCommandActions::Action(int id, const std::string& text) {
    if (QAction* a = Find(id)) {
        // An action created without text takes the first text given later and then keeps it.
        if (!text.empty() && baseTexts[id].empty()) {
            baseTexts[id] = text;
            a->setText(QString::fromStdString(text));
        }
        return a;
    }
    auto* a = new QAction(QString::fromStdString(text), this);
    a->setData(id);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, id] {
        // A command can be given only while it is enabled, even through a shortcut taken before the refresh.
        Update(id);
        if (Find(id)->isEnabled())
            router.Execute(id);
    });
    // Update finds the action and its base text in these maps, so both are filled before it runs.
    actions[id] = a;
    baseTexts[id] = text;
    Update(id);
    return a;
}

QAction* TCommandActions::Find(int id) const {
    auto it = actions.find(id);
    return it == actions.end() ? nullptr : it->second;
}

void TCommandActions::Update(int id) {
    QAction* a = Find(id);
    if (!a)
        return;
    const TCommandEnabler ce = router.QueryEnable(id);
    if (a->isEnabled() != ce.enabled)
        a->setEnabled(ce.enabled);
    const QString text = QString::fromStdString(ce.text ? *ce.text : baseTexts[id]);
    if (a->text() != text)
        a->setText(text);
    // Qt toggles a checkable action before it emits triggered; this puts the enabler's state back
    // before the command runs.
    if (ce.checked) {
        a->setCheckable(true);
        a->setChecked(*ce.checked);
    }
    if (ce.hint)
        hints[id] = *ce.hint;
    else
        hints.erase(id);
}

const std::string* TCommandActions::Hint(int id) const {
    auto it = hints.find(id);
    return it == hints.end() ? nullptr : &it->second;
}

void TCommandActions::UpdateAll() {
    for (auto& [id, action] : actions)
        Update(id);
}

void TCommandActions::SetIdleInterval(int ms) {
    if (ms <= 0)
        idle->stop();
    else
        idle->start(ms);
}
