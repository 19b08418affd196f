// A program for the tests that kill a contour half-way: it opens the run named on its command line,
// calculates a sound-level contour over the run's first contour zone with its first barrier design, and
// stops for good once the grid is being written, saying "grid" on its output. The test kills it there, as
// a crash or the user would.

#include "CALCSND/contour/ContourCommands.h"
#include "CALCSND/contour/FContourTracker.h"
#include "CALCSND/geometry/FRunTime.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "cadkit/qz_database.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtOnDemand.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The document template in main needs a view class to pair with the run document. This one draws
// nothing and only answers commit and revert notifications as handled; other codes get false.
class ChildView : public TView {
public:
    explicit ChildView(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Plan View"; }
    bool HandleNotification(int code, std::intptr_t) override { return code == vnCommit || code == vnRevert; }
};

// Stands in for the plan window with a fixed selection: the entity type is always a contour zone,
// and main must set doc and selected before the contour starts. There is no drawing to hand out,
// since the gauge halts the program while the grid is still being made.
class PlanView final : public IContourPlanView {
public:
    HWND GetWindow() override { return nullptr; }
    FVEPDocument* GetVEPDocument() override { return doc; }
    FContourTracker* GetContourTracker() override { return &tracker; }
    int16 FirstSelectedEntityType() override { return kContourZoneEntity; }
    PtOnDemandBase* FirstSelectedTarget() override { return &selected; }
    QZ_DATA_AREA* GetDrawing() override { return nullptr; }
    void ShowContourLayer() override {}

    FVEPDocument* doc = nullptr;
    FContourTracker tracker{this};
    PtOnDemand<FContourZone> selected;
};

class Launch final : public IContourLaunchService {
public:
    int LaunchContour(HWND, int16, FContourZone*, FBarrierDesign*& chosen, FVEPDocument&) override {
        // The caller receives a reference of its own, apart from the one main got through First.
        design->Retain();
        chosen = design;
        return IDOK;
    }
    int LaunchMultiContour(HWND, int16, FContourZone*, FBarrierDesign*&, FBarrierDesign*&,
                           FVEPDocument&) override {
        // Only contours of two designs ask here; main runs type 0, which goes through
        // LaunchContour.
        return IDCANCEL;
    }
    FBarrierDesign* design = nullptr;
};

// Stops the program for good once the grid's first records are being written.
class StoppingGauge final : public IProgressGauge {
public:
    void SetMessageText(const std::string& text) override {
        if (text != "Subdividing grids...")
            return;
        std::printf("grid\n");
        // Output to a pipe is buffered and the loop below never reaches a normal exit, so without
        // the flush the test would wait for "grid" forever.
        std::fflush(stdout);
        // pause returns after a handled signal, so it is called again each time.
        for (;;)
            pause();
    }
    void SetDetailText(const std::string&) override {}
    void SetRange(int, int) override {}
    void EnableOkButton(bool) override {}
    void EnableCancelButton(bool) override {}
    void Show(bool) override {}
    // Zero means no Cancel, so the calculation runs on until the message that stops it.
    int Step(int, int, bool) override { return 0; }
    int Result() const override { return 0; }
};
class StoppingGauges final : public IProgressGaugeFactory {
public:
    StoppingGauges() { SetProgressGaugeFactory(this); }
    std::unique_ptr<IProgressGauge> Create(HWND, int, int, const std::string&) override {
        return std::make_unique<StoppingGauge>();
    }
};

// Gives the first stored object of a class, or null if there is none. The Retain comes before
// PutBack so that the object stays held once the set gives up its hold; the caller owns that
// reference.
template <class T> T* First(PtBase* db) {
    PtAllSet<T> all(db);
    T* object = nullptr;
    if (all.Get(object, 0, PtFromStart) != PtOK)
        return nullptr;
    object->Retain();
    all.PutBack(object);
    return object;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: contour_child <run folder>\n");
        return 2;
    }
    RegisterRunDataClasses();
    RegisterCalcGeometryClasses();
    ScriptedMessageBox boxes;
    ScriptedFileDialog files;
    StoppingGauges gauges;
    FPoetDocManager manager{dmMDI};
    manager.AddTemplate(
        std::make_unique<TDocTemplateT<FVEPDocument, ChildView>>("Plan View", "Runs", "", "", 0));
    // The answer is queued before the open command asks for a file. A folder given with a trailing
    // slash, "site/", makes "site//objects.dat", which names the same file.
    files.Answer(std::string(argv[1]) + "/objects.dat");
    manager.CmFileOpen();
    // A failed open and a document of another class both give null here, and exit code 3.
    auto* doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    if (!doc) {
        std::printf("no run\n");
        return 3;
    }
    PlanView view;
    view.doc = doc;
    FContourZone* zone = First<FContourZone>(doc->GetDatabase());
    Launch launch;
    launch.design = First<FBarrierDesign>(doc->GetDatabase());
    if (!zone || !launch.design) {
        std::printf("no zone or design\n");
        return 4;
    }
    view.selected.SetTarget(zone);
    SetContourLaunchService(&launch);
    CalculateContours(view, 0);
    // Reached only if the contour returns without showing the subdividing message; the test then
    // reads "done" where it expects "grid".
    std::printf("done\n");
    return 0;
}
