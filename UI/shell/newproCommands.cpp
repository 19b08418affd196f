// The main-menu commands the application carries out itself, and their enablers.
#include "UI/shell/newproApp.h"

#include "CALCSND/CALCSND.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/shell/BoreluxImportCommand.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FRunMaintenance.h"
#include "UI/shell/FViewTemplates.h"

namespace {

// Input dialogs, new views and the input tables: each opens on the current run.
struct FRunCommand {
    int id;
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

// Tables by the description of the template the tables register.
struct FTableCommand {
    int id;
    const char* description;
    bool needsResults;
};

constexpr FTableCommand kTableCommands[] = {
    {76, "Roadway Input Table", false},
    {154, "Receiver Input Table", false},
    {156, "Barrier Input Table", false},
    {157, "Building Row Input Table", false},
    {158, "Terrain Line Input Table", false},
    {159, "Ground Zone Input Table", false},
    {160, "Tree Zone Input Table", false},
    {285, "Contour Zone Input Table", false},
    {155, "Receiver Adjustment Factors Input Table", false},
    {270, "Structure Barrier Input Table", false},
    {271, "Barrier Noise Reduction Coefficients", false},
    {131, "Sound Levels", true},
    {274, "Diagnosis by Barrier Segment", true},
    {275, "Diagnosis by Vehicle Type", true},
    {134, "Barrier Descriptions Table", false},
    {128, "Barrier-Segment Descriptions", false},
};

// The traffic tables of each noise descriptor (0 LAeq1h volumes, 1 LAeq1h percentages, 2 Ldn, 3 Lden).
constexpr const char* kStandardTrafficTables[4] = {"Traffic Input Table, LAeq1h Volumes, QAR Vehicles",
                                                   "Traffic Input Table, LAeq1h Percentages, QAR Vehicles",
                                                   "Traffic Input Table, Ldn, QAR Vehicles",
                                                   "Traffic Input Table, Lden, QAR Vehicles"};
constexpr const char* kUserTrafficTables[4] = {
    "Traffic Input Table, LAeq1h Volumes, User-defined Vehicles",
    "Traffic Input Table, LAeq1h Percentages, User-defined Vehicles",
    "Traffic Input Table, Ldn, User-defined Vehicles", "Traffic Input Table, Lden, User-defined Vehicles"};

// Setup dialogs and the contour levels: command and dialog resource.
constexpr std::pair<int, int> kSetupDialogs[] = {{150, 27600}, {172, 27800}, {149, 27700}, {101, 19500}};

} // namespace

FVEPDocument* newproApp::CurrentRun() const {
    const TDocManager* manager = GetDocManager();
    return manager ? dynamic_cast<FVEPDocument*>(manager->GetCurrentDoc()) : nullptr;
}

bool newproApp::ResultsExist() const {
    FVEPDocument* run = CurrentRun();
    // The enablers run on every idle refresh: preferences that could not be read are reported once, not
    // again on each refresh.
    if (!run || (run == unreadablePreferences && run->GetDocPath() == unreadablePath))
        return false;
    FPreferences* preferences = run->GetPreferences();
    if (!preferences) {
        unreadablePreferences = run;
        unreadablePath = run->GetDocPath();
        return false;
    }
    const int16 state = preferences->resultsState;
    preferences->Release();
    return state == 1 || state == 2;
}

bool newproApp::CalculationAllowed() const {
    FVEPDocument* run = CurrentRun();
    return run && !SoundCalculationBusy() && HasEnoughRoadwaysAndReceivers(*run);
}

void newproApp::SetSetupDialog(int command, FSetupDialogRunner runner) {
    setupDialogs[command] = std::move(runner);
}

void newproApp::SetupCommandTable() {
    const auto runOpen = [this](TCommandEnabler& ce) { ce.Enable(HasCurrentRun()); };
    const auto always = [](TCommandEnabler& ce) { ce.Enable(true); };

    // File commands go to the run document manager.
    const auto manager = [this] { return GetDocManager(); };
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
        SetCommand(c.id, [this, open = c.open] {
            if (FVEPDocument* run = CurrentRun())
                open(*run);
        });
        SetEnabler(c.id, runOpen);
    }
    for (const FTableCommand& c : kTableCommands) {
        SetCommand(c.id, [this, description = c.description] {
            if (FVEPDocument* run = CurrentRun())
                OpenTableFromTemplate(*run, description);
        });
        if (c.needsResults)
            SetEnabler(c.id, [this](TCommandEnabler& ce) { ce.Enable(ResultsExist()); });
        else
            SetEnabler(c.id, runOpen);
    }
    for (auto [id, tables] : {std::pair{276, kStandardTrafficTables}, std::pair{277, kUserTrafficTables}}) {
        SetCommand(id, [this, tables = tables] {
            FVEPDocument* run = CurrentRun();
            FPreferences* preferences = run ? run->GetPreferences() : nullptr;
            if (!preferences)
                return;
            const int16 descriptor = preferences->trafficEntryType;
            preferences->Release();
            if (descriptor >= 0 && descriptor < 4)
                OpenTableFromTemplate(*run, tables[descriptor]);
        });
        SetEnabler(id, runOpen);
    }
    for (auto [id, resource] : kSetupDialogs) {
        SetCommand(id, [this, id = id, resource = resource] {
            FVEPDocument* run = CurrentRun();
            auto it = setupDialogs.find(id);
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
    SetCommand(53, [this] { CleanupRun(frame, GetDocManager()); });
    SetEnabler(53, always);

    SetCommand(24343, [this] { MoveToolBar(); });
    SetEnabler(24343, always);

    // Help menu.
    SetCommand(24381, [this] { Help("qar.hlp", HELP_CONTENTS, 0); });
    SetCommand(262, [this] { Help("qar.hlp", HELP_CONTENTS, 0); });
    SetEnabler(262, runOpen);
    for (int id : {24383, 24384, 24385})
        SetCommand(id, [this, id] { Help("qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(id)); });
    SetCommand(24388, [this] { Help("kolm.hlp", HELP_CONTENTS, 0); });
    SetCommand(24382, [this] { Help("qar.hlp", HELP_HELPONHELP, 0); });
    SetCommand(24389, [this] { About(); });
    // Accepted and nothing happens.
    for (int id : {309, 310, 311})
        SetCommand(id, [] {});
}
