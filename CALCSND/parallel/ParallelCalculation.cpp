#include "CALCSND/parallel/ParallelCalculation.h"

#include "CALCSND/EMIT.h"
#include "CALCSND/inputcheck/CalculationInput.h"
#include "CALCSND/parallel/Echomar.h"
#include "CALCSND/parallel/FCheckParallelInput.h"
#include "CALCSND/parallel/ParallelEmission.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/QarSettings.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/WaitCursor.h"

#include <fstream>
#include <memory>

namespace {

void LoadUserDefinedVehicles(FVEPDocument& doc) {
    FEmission* emission = doc.GetEmission();
    LoadUserDefinedVehicleSlots(EmissionElementValuesOf(emission));
    if (emission)
        emission->Release();
}

// Waiting messages are let through while the model runs: a second Calculate must not start meanwhile.
bool running = false;

struct RunningScope {
    RunningScope() { running = true; }
    ~RunningScope() { running = false; }
};

} // namespace

int16 CalculateParallelDesign(HWND owner, FVEPDocument& doc, EMDesign& design) {
    if (running)
        return pcNotRun;
    RunningScope scope;
    if (!CheckParallelInput(owner, doc, &design))
        return pcNotRun;
    // Before the question, so that a refused design keeps its results.
    if (!DesignIsCalculable(owner, design, RunNoiseDescriptor(doc), kParallelDesignCaption))
        return pcNotRun;
    if (design.state == 1 && MessageBox(owner, "Current data is valid.\nDiscard and recalculate?",
                                        kParallelDesignCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return pcNotRun;

    FWaitCursorScope wait;
    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(owner, 0, 100, "Echomar Calculation");
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);
    gauge->SetMessageText("Converting design data");
    gauge->Show(true);

    design.state = 2;
    std::unique_ptr<std::ofstream> report;
    if (ReadDiagnosticsParallel()) {
        report = std::make_unique<std::ofstream>(kEchomarReportFile, std::ios::out | std::ios::trunc);
        if (!*report)
            report.reset(); // no report, and no message
    }
    LoadUserDefinedVehicles(doc);

    int16 ran = 0;
    int16 failure = PtOK;
    {
        Echomar model(report.get());
        failure = model.Load(design, RunNoiseDescriptor(doc));
        model.WriteInputReport();
        model.Prepare();
        // A design loaded only in part is not calculated: its results would not be the design's.
        if (!failure)
            ran = model.Run(gauge.get());
        gauge.reset();
        if (ran == 1)
            failure = model.StoreResults(design);
    }

    int16 outcome;
    bool stored = false;
    if (ran == 1 && !failure) {
        design.state = 1;
        design.remembered = 0;
        if (int16 code = design.Store(3)) {
            ReportDBError(owner, code, kEchomarFile, 568);
            failure = code;
            design.state = 2;
        }
        stored = true; // tried once: a second failing store would only repeat the error
    }
    if (ran == 1 && !failure) {
        MessageBox(owner, "Process completed successfully", kParallelDesignCaption, MB_OK);
        outcome = pcCompleted;
    } else {
        // Cancelled, or a database error: the results are not valid.
        design.state = 2;
        if (!stored)
            if (int16 code = design.Store(3))
                ReportDBError(owner, code, kEchomarFile, 580);
        MessageBox(owner, "Process Aborted", kParallelDesignCaption, MB_OK);
        outcome = failure || ran == 1 ? pcFailed : pcCancelled;
    }
    if (report)
        report->close();
    return outcome;
}
