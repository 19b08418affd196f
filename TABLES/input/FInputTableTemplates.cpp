/*
 * Registers a hidden view template for the input and traffic tables with the document manager, in
 * three groups that the last function runs one after the other. The helper template joins a
 * description to a table's view class, so a further table needs one more line in the fitting
 * group. Filter, extension and flags are the same throughout; the description alone tells one
 * template from another when a table is opened.
 */
#include "TABLES/input/FInputTableTemplates.h"

#include "TABLES/input/FAreaInputTables.h"
#include "TABLES/input/FBarrierInputTable.h"
#include "TABLES/input/FBarrierSegmentTables.h"
#include "TABLES/input/FReceiverTables.h"
#include "TABLES/input/FRoadwayInputTable.h"
#include "TABLES/input/FTrafficInputTables.h"
#include "UI/shell/FViewTemplates.h"
#include "platform/docview/TDocManager.h"

namespace {

// The tables open no files: the run's filter and extension, never offered in the file dialogs.
template <class Table> void AddTableTemplate(TDocManager& manager, const char* description) {
    // The description and the view class are the two arguments that vary. The compiler can't check
    // that they belong together, so a wrong pair would open another table than the one named.
    manager.AddTemplate(
        std::make_unique<FVEPViewTemplate>(description, "*", "RUN", kHiddenTemplate, ViewClassOf<Table>()));
}

} // namespace

void RegisterInputTableTemplates(TDocManager& manager) {
    AddTableTemplate<FBarrierInputTable>(manager, "Barrier Input Table");
    AddTableTemplate<FBuildingLineInputTable>(manager, "Building Row Input Table");
    AddTableTemplate<FElevationLineInputTable>(manager, "Terrain Line Input Table");
    AddTableTemplate<FReceiverAdjustmentTable>(manager, "Receiver Adjustment Factors Input Table");
    AddTableTemplate<FReceiverInputTable>(manager, "Receiver Input Table");
    AddTableTemplate<FRoadwayInputTable>(manager, "Roadway Input Table");
    AddTableTemplate<FGroundZoneInputTable>(manager, "Ground Zone Input Table");
    AddTableTemplate<FTreeZoneInputTable>(manager, "Tree Zone Input Table");
    AddTableTemplate<FContourZoneInputTable>(manager, "Contour Zone Input Table");
    AddTableTemplate<FStructureBarrierTable>(manager, "Structure Barrier Input Table");
    AddTableTemplate<FReflectorBarrierTable>(manager, "Barrier Noise Reduction Coefficients");
}

void RegisterLdnTrafficTemplates(TDocManager& manager) {
    // The first index of the name array is the metric, the second is 0 for the standard and 1 for
    // the user-defined vehicles. The CNEL classes go under the Lden names.
    AddTableTemplate<FPredefinedLDNTrafficInputTable>(manager, kTrafficTableNames[kLdn][0]);
    AddTableTemplate<FUserDefinedLDNTrafficInputTable>(manager, kTrafficTableNames[kLdn][1]);
    AddTableTemplate<FPredefinedCNELTrafficInputTable>(manager, kTrafficTableNames[kLden][0]);
    AddTableTemplate<FUserDefinedCNELTrafficInputTable>(manager, kTrafficTableNames[kLden][1]);
}

void RegisterLeqTrafficTemplates(TDocManager& manager) {
    AddTableTemplate<FPredefinedLEQTrafficInputTable>(manager, kTrafficTableNames[kLAeq1hVolumes][0]);
    AddTableTemplate<FUserDefinedLEQTrafficInputTable>(manager, kTrafficTableNames[kLAeq1hVolumes][1]);
    AddTableTemplate<FPredefinedLEQPTrafficInputTable>(manager, kTrafficTableNames[kLAeq1hPercentages][0]);
    AddTableTemplate<FUserDefinedLEQPTrafficInputTable>(manager, kTrafficTableNames[kLAeq1hPercentages][1]);
}

void InstallInputTables(TDocManager& manager) {
    RegisterInputTableTemplates(manager);
    RegisterLdnTrafficTemplates(manager);
    RegisterLeqTrafficTemplates(manager);
}
