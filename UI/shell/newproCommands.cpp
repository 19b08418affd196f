// The main-menu commands the application carries out itself, and their enablers.
#include "UI/shell/newproApp.h"

#include "CALCSND/CALCSND.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/BoreluxImportCommand.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FRunMaintenance.h"
#include "UI/shell/FViewTemplates.h"

namespace {

// Input dialogs, new views and the input tables: each opens on the current run.
struct FRunCommand {
    // The enabler looks only for an open run, so an entry here needs nothing beyond its number and
    // what it opens.
    int id;
    // A plain function pointer is enough because the lambdas in the table capture nothing; that
    // also lets the table be constexpr.
    void (*open)(FVEPDocument&);
};

constexpr FRunCommand kRunCommands[] = {
    {65, [](FVEPDocument& d) { OpenRoadwayInputDialog(d); }},
    {66, [](FVEPDocument& d) { OpenReceiverInputDialog(d); }},
    {67, [](FVEPDocument& d) { OpenBarrierInputDialog(d); }},
    {68, [](FVEPDocument& d) { OpenBuildingRowInputDialog(d); }},
    {69, [](FVEPDocument& d) { OpenTerrainLineInputDialog(d); }},
    {70, [](FVEPDocument& d) { OpenGroundZoneInputDialog(d); }},
    {71, [](FVEPDocument& d) { OpenTreeZoneInputDialog(d); }},
    {72, [](FVEPDocument& d) { OpenContourZoneInputDialog(d); }},
    {77, [](FVEPDocument& d) { OpenUserDefinedVehiclesDialog(d); }},
    {64, [](FVEPDocument& d) { NewTrafficInputDialog(d); }},
    {60, [](FVEPDocument& d) { OpenPlanView(d); }},
    {58, [](FVEPDocument& d) { OpenPerspectiveView(d); }},
};

// The table commands, opened by the openers the tables install; the result tables need results.
struct FTableCommand {
    int id;
    // Chooses the enabler when the table is registered: true ties the command to ResultsExist,
    // false only to an open run.
    bool needsResults;
};

constexpr FTableCommand kTableCommands[] = {
    {76, false},  {154, false}, {156, false}, {157, false}, {158, false}, {159, false},
    {160, false}, {285, false}, {155, false}, {270, false}, {271, false}, {131, true},
    {274, true},  {275, true},  {134, false}, {128, false},
};

// Setup dialogs and the contour levels: command and dialog resource.
constexpr std::pair<int, int> kSetupDialogs[] = {{150, 27600}, {172, 27800}, {149, 27700}, {101, 19500}};

} // namespace

FVEPDocument* newproApp::CurrentRun() const {
    // A missing manager, no current document and a current document of another class all come out
    // as nullptr here, so callers need just one null check.
    const TDocManager* manager = GetDocManager();
    return manager ? dynamic_cast<FVEPDocument*>(manager->GetCurrentDoc()) : nullptr;
}

bool newproApp::ResultsExist() const {
    FVEPDocument* run = CurrentRun();
    // The enablers run on every idle refresh: preferences that could not be read are reported once, not
    // again on each refresh.
    if (!run || (run == unreadablePreferences && run->GetDocPath() == unreadablePath))
        return false;
    // GetPreferences hands over a reference that has to be given back with Release on the path
    // where it succeeds.
    FPreferences* preferences = run->GetPreferences();
    if (!preferences) {
        // Both the pointer and the path are remembered, because a later document may reuse the
        // same address or the same document may take another path. In either case the preferences
        // are tried again.
        unreadablePreferences = run;
        unreadablePath = run->GetDocPath();
        return false;
    }
    // The state is copied out before Release, since the preferences must not be touched
    // afterwards.
    const int16 state = preferences->resultsState;
    preferences->Release();
    // Only states 1 and 2 count as results; with 0, for instance, the result tables stay disabled.
    return state == 1 || state == 2;
}

bool newproApp::CalculationAllowed() const {
    FVEPDocument* run = CurrentRun();
    // The order matters: the run is tested before it is dereferenced, and the roadways and
    // receivers are examined only when no calculation is in progress.
    return run && !SoundCalculationBusy() && HasEnoughRoadwaysAndReceivers(*run);
}

void newproApp::SetSetupDialog(int command, FSetupDialogRunner runner) {
    // A second runner for the same command replaces the first. An empty runner is accepted and
    // makes the command do nothing, because the handler tests it before the call.
    setupDialogs[command] = std::move(runner);
}

// The handlers are stored and run later, so they look up the current run at the moment of the
// command. They test it again even though the enabler already depends on it, because the run may
// be gone by then.
void newproApp::SetupCommandTable() {
    const auto runOpen = [this](TCommandEnabler& ce) { ce.Enable(HasCurrentRun()); };
    const auto always = [](TCommandEnabler& ce) { ce.Enable(true); };

    // File commands go to the run document manager.
    const auto manager = [this] { return GetDocManager(); };
    // New and Open need at least one visible template; without a manager the flag stays false and
    // both are disabled.
    const auto canMakeRun = [this](TCommandEnabler& ce) {
        bool any = false;
        if (const TDocManager* m = GetDocManager())
            for (const auto& t : m->GetTemplates())
                any = any || t->IsVisible();
        ce.Enable(any);
    };
    SetCommand(24331, [manager] {
        if (TDocManager* m = manager())
            m->CmFileNew();
    });
    SetEnabler(24331, canMakeRun);
    SetCommand(24332, [manager] {
        if (TDocManager* m = manager())
            m->CmFileOpen();
    });
    SetEnabler(24332, canMakeRun);
    SetCommand(24333, [manager] {
        if (TDocManager* m = manager())
            m->CmFileSave();
    });
    SetEnabler(24333, [this](TCommandEnabler& ce) {
        // The run manager decides for itself whether there is something to save; a manager of
        // another class falls back to whether a run is open.
        const auto* m = dynamic_cast<const FPoetDocManager*>(GetDocManager());
        ce.Enable(m ? m->CanSave() : HasCurrentRun());
    });
    SetCommand(24334, [manager] {
        if (TDocManager* m = manager())
            m->CmFileSaveAs();
    });
    SetEnabler(24334, runOpen);
    SetCommand(24339, [manager] {
        if (TDocManager* m = manager())
            m->CmFileClose();
    });
    SetEnabler(24339, runOpen);

    SetCommand(CM_IMPORT_BORELUX, [this] {
        if (FVEPDocument* run = CurrentRun())
            ImportBoreluxFile(frame, *run);
    });
    SetEnabler(CM_IMPORT_BORELUX, runOpen);

    for (const FRunCommand& c : kRunCommands) {
        // The function pointer is copied into the handler, which therefore doesn't depend on the
        // loop variable after the loop ends.
        SetCommand(c.id, [this, open = c.open] {
            if (FVEPDocument* run = CurrentRun())
                open(*run);
        });
        SetEnabler(c.id, runOpen);
    }
    for (const FTableCommand& c : kTableCommands) {
        SetCommand(c.id, [this, id = c.id] {
            if (FVEPDocument* run = CurrentRun())
                OpenTableOfCommand(id, *run);
        });
        if (c.needsResults)
            SetEnabler(c.id, [this](TCommandEnabler& ce) { ce.Enable(ResultsExist()); });
        else
            SetEnabler(c.id, runOpen);
    }
    // The traffic tables of the run's noise descriptor.
    for (int id : {276, 277}) {
        SetCommand(id, [this, id] {
            if (FVEPDocument* run = CurrentRun())
                OpenTableOfCommand(id, *run);
        });
        SetEnabler(id, runOpen);
    }
    for (auto [id, resource] : kSetupDialogs) {
        // The names are captured with initialisers because structured bindings can't be captured
        // directly before C++20.
        SetCommand(id, [this, id = id, resource = resource] {
            FVEPDocument* run = CurrentRun();
            auto it = setupDialogs.find(id);
            // Looking up with find avoids adding an empty entry for a command that has no runner;
            // such a command is silently ignored.
            if (run && it != setupDialogs.end() && it->second)
                it->second(frame, *run, resource);
        });
        SetEnabler(id, runOpen);
    }

    SetCommand(137, [this] {
        if (FVEPDocument* run = CurrentRun())
            CalculateSoundLevels(HandleOf(frame->GetClientWindow()), *run);
    });
    SetEnabler(137, [this](TCommandEnabler& ce) { ce.Enable(CalculationAllowed()); });

    // Run maintenance.
    SetCommand(286, [this] { RenumberPoints(frame, CurrentRun()); });
    SetEnabler(286, runOpen);
    // Cleanup receives the manager instead of a run, and so stays enabled when no run is open.
    SetCommand(53, [this] { CleanupRun(frame, GetDocManager()); });
    SetEnabler(53, always);

    SetCommand(24343, [this] { MoveToolBar(); });
    SetEnabler(24343, always);

    // Help menu.
    SetCommand(24381, [this] { Help("qar.hlp", HELP_CONTENTS, 0); });
    SetCommand(262, [this] { Help("qar.hlp", HELP_CONTENTS, 0); });
    SetEnabler(262, runOpen);
    // The command number doubles as the help context number: command 24384 opens context 24384 of
    // the same help file.
    for (int id : {24383, 24384, 24385})
        SetCommand(id, [this, id] { Help("qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(id)); });
    SetCommand(24388, [this] { Help("kolm.hlp", HELP_CONTENTS, 0); });
    SetCommand(24382, [this] { Help("qar.hlp", HELP_HELPONHELP, 0); });
    SetCommand(24389, [this] { About(); });
    // Accepted and nothing happens.
    for (int id : {309, 310, 311})
        SetCommand(id, [] {});
}
