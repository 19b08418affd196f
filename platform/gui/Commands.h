#pragma once
// Commands: every menu item, accelerator and tool-bar button is a numbered command. A router offers each
// command, and each enable query, along a chain of targets (active view or dialog, its MDI child, the MDI
// client, the main frame, the application).

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QTimer;

// What an enabler answers for one command.
class TCommandEnabler {
public:
    explicit TCommandEnabler(int id) : id(id) {}
    int GetId() const { return id; }
    void Enable(bool on = true) { enabled = on; }
    void SetText(std::string t) { text = std::move(t); }
    void SetCheck(bool on) { checked = on; }
    // The status-bar hint in place of the string table's, such as why the command is not available.
    void SetHint(std::string h) { hint = std::move(h); }

    bool enabled = true;
    std::optional<std::string> text;
    std::optional<bool> checked;
    std::optional<std::string> hint;

private:
    int id;
};

// A window or object with a table of command handlers and enablers. Derived classes add to the table in
// their constructors; an entry added later replaces an earlier one for the same id.
class TCommandTarget {
public:
    using Handler = std::function<void()>;
    using Enabler = std::function<void(TCommandEnabler&)>;

    virtual ~TCommandTarget() = default;

    void SetCommand(int id, Handler handler) { handlers[id] = std::move(handler); }
    void SetEnabler(int id, Enabler enabler) { enablers[id] = std::move(enabler); }
    // Disables id whatever the targets further along the chain say.
    void DisableCommand(int id) {
        enablers[id] = [](TCommandEnabler& ce) { ce.Enable(false); };
    }

    virtual bool HasCommand(int id) const { return handlers.count(id) != 0; }
    virtual bool HasEnabler(int id) const { return enablers.count(id) != 0; }
    virtual void DoCommand(int id);
    virtual void DoEnable(int id, TCommandEnabler& ce);

private:
    std::map<int, Handler> handlers;
    std::map<int, Enabler> enablers;
};

class TCommandRouter {
public:
    using Chain = std::function<std::vector<TCommandTarget*>()>;
    // Sees every command before it is routed; true swallows it (help for a command chosen while F1 is held).
    using PreProcess = std::function<bool(int id)>;

    explicit TCommandRouter(Chain chain) : chain(std::move(chain)) {}
    void SetPreProcess(PreProcess p) { preProcess = std::move(p); }

    // Offers id to the first target of the chain that handles it; false when none does.
    bool Execute(int id);
    // The first target with an enabler for id decides; without one the command is enabled when a target of
    // the chain handles it, and disabled otherwise.
    TCommandEnabler QueryEnable(int id) const;
    std::vector<TCommandTarget*> Targets() const;

private:
    Chain chain;
    PreProcess preProcess;
};

// One QAction per command id, kept in step with the router's enablers: when a menu is about to show
// (UpdateAll) and on an idle timer.
class TCommandActions : public QObject {
public:
    TCommandActions(TCommandRouter& router, QObject* parent = nullptr);

    // The action of id, created with text on first use (text after a tab is the shortcut shown in menus).
    QAction* Action(int id, const std::string& text = {});
    QAction* Find(int id) const;
    const std::map<int, QAction*>& All() const { return actions; }
    void UpdateAll();
    void Update(int id);
    // The hint the command's enabler gave at the last refresh; nullptr when it gave none.
    const std::string* Hint(int id) const;
    // Interval of the idle refresh in ms (0 stops it).
    void SetIdleInterval(int ms);

private:
    TCommandRouter& router;
    std::map<int, QAction*> actions;
    std::map<int, std::string> baseTexts;
    std::map<int, std::string> hints;
    QTimer* idle;
};
