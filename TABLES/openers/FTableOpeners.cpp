/*
 * Opens the run's table windows by template description and ties the openers to numeric commands.
 * Input and traffic openers pass just a description; result openers also leave a barrier design in
 * a static slot of the table class, where the new table's constructor finds it.
 * InstallTableOpeners has to run first, since it registers the templates that the descriptions
 * refer to and hands over the openers. The two traffic commands choose their table at the time of
 * the call, from the traffic entry type in the run's preferences.
 */
#include "TABLES/openers/FTableOpeners.h"

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/input/FInputTableTemplates.h"
#include "TABLES/input/FTrafficInputTables.h"
#include "TABLES/results/FBarrierDetailsTable.h"
#include "TABLES/results/FBarrierSegmentDetailsTable.h"
#include "TABLES/results/FSoundResultsByBarrierTable.h"
#include "TABLES/results/FSoundResultsByReceiverTable.h"
#include "TABLES/results/FSoundResultsByVehicleTable.h"
#include "TABLES/results/ResultTableTemplates.h"
#include "UI/shell/FViewTemplates.h"

namespace {

bool Open(FVEPDocument& doc, const char* description) {
    return OpenTableFromTemplate(doc, description);
}

// The design waits in the table class's slot for the constructor of the table the template makes.
bool OpenWithDesign(FVEPDocument& doc, const char* description, FBarrierDesign*& slot,
                    FBarrierDesign* design) {
    slot = design;
    const bool made = OpenTableFromTemplate(doc, description);
    // Cleared whether or not a table was made, so a design left over from a failed open cannot
    // turn up in a table opened later.
    slot = nullptr;
    return made;
}

// The traffic table of the run's noise descriptor (0 LAeq1h volumes, 1 LAeq1h percentages, 2 Ldn, 3 Lden);
// nothing without the run's preferences.
bool OpenTrafficTableOfDescriptor(FVEPDocument& doc, bool userDefined) {
    FPreferences* preferences = doc.GetPreferences();
    if (!preferences)
        return false;
    // The value is copied out before Release, because the preferences object must not be touched
    // once this reference is given up.
    const int16 descriptor = preferences->trafficEntryType;
    preferences->Release();
    using Opener = bool (*)(FVEPDocument&);
    // The position in both arrays is the descriptor itself, so their order has to stay that of the
    // descriptor values. Descriptor 2 with userDefined true gives user[2], the user-defined Ldn
    // table.
    static constexpr Opener standard[4] = {
        OpenPredefinedLEQTrafficInputTable, OpenPredefinedLEQPTrafficInputTable,
        OpenPredefinedLDNTrafficInputTable, OpenPredefinedCNELTrafficInputTable};
    static constexpr Opener user[4] = {
        OpenUserDefinedLEQTrafficInputTable, OpenUserDefinedLEQPTrafficInputTable,
        OpenUserDefinedLDNTrafficInputTable, OpenUserDefinedCNELTrafficInputTable};
    // A descriptor outside 0 to 3 would index past the arrays, so it opens nothing and reports
    // false.
    if (descriptor < 0 || descriptor > 3)
        return false;
    return (userDefined ? user : standard)[descriptor](doc);
}

} // namespace

bool OpenReceiverInputTable(FVEPDocument& doc) {
    return Open(doc, "Receiver Input Table");
}
bool OpenReceiverAdjustmentTable(FVEPDocument& doc) {
    return Open(doc, "Receiver Adjustment Factors Input Table");
}
bool OpenRoadwayInputTable(FVEPDocument& doc) {
    return Open(doc, "Roadway Input Table");
}
bool OpenBarrierInputTable(FVEPDocument& doc) {
    return Open(doc, "Barrier Input Table");
}
bool OpenStructureBarrierTable(FVEPDocument& doc) {
    return Open(doc, "Structure Barrier Input Table");
}
bool OpenReflectorBarrierTable(FVEPDocument& doc) {
    return Open(doc, "Barrier Noise Reduction Coefficients");
}
bool OpenElevationLineInputTable(FVEPDocument& doc) {
    return Open(doc, "Terrain Line Input Table");
}
bool OpenBuildingLineInputTable(FVEPDocument& doc) {
    return Open(doc, "Building Row Input Table");
}
bool OpenGroundZoneInputTable(FVEPDocument& doc) {
    return Open(doc, "Ground Zone Input Table");
}
bool OpenTreeZoneInputTable(FVEPDocument& doc) {
    return Open(doc, "Tree Zone Input Table");
}
bool OpenContourZoneInputTable(FVEPDocument& doc) {
    return Open(doc, "Contour Zone Input Table");
}

// The traffic openers take their description from kTrafficTableNames, the array from which
// FTrafficTableOf::GetTableName also reads. The first index is the descriptor, the second 0 for
// the standard vehicles and 1 for the user-defined ones.
bool OpenPredefinedLEQTrafficInputTable(FVEPDocument& doc) {
    return Open(doc, kTrafficTableNames[kLAeq1hVolumes][0]);
}
bool OpenUserDefinedLEQTrafficInputTable(FVEPDocument& doc) {
    return Open(doc, kTrafficTableNames[kLAeq1hVolumes][1]);
}
bool OpenPredefinedLEQPTrafficInputTable(FVEPDocument& doc) {
    return Open(doc, kTrafficTableNames[kLAeq1hPercentages][0]);
}
bool OpenUserDefinedLEQPTrafficInputTable(FVEPDocument& doc) {
    return Open(doc, kTrafficTableNames[kLAeq1hPercentages][1]);
}
bool OpenPredefinedLDNTrafficInputTable(FVEPDocument& doc) {
    return Open(doc, kTrafficTableNames[kLdn][0]);
}
bool OpenUserDefinedLDNTrafficInputTable(FVEPDocument& doc) {
    return Open(doc, kTrafficTableNames[kLdn][1]);
}
bool OpenPredefinedCNELTrafficInputTable(FVEPDocument& doc) {
    return Open(doc, kTrafficTableNames[kLden][0]);
}
bool OpenUserDefinedCNELTrafficInputTable(FVEPDocument& doc) {
    return Open(doc, kTrafficTableNames[kLden][1]);
}

// Every result table class has its own DesignToShow slot, so the slot passed here must belong to
// the class that the named template creates; otherwise the table would not find its design.
bool OpenSoundResultsByReceiverTable(FVEPDocument& doc, FBarrierDesign* design) {
    return OpenWithDesign(doc, kSoundLevelsTableName, FSoundResultsByReceiverTable::DesignToShow, design);
}
bool OpenSoundResultsByVehicleTable(FVEPDocument& doc, FBarrierDesign* design) {
    return OpenWithDesign(doc, kDiagnosisByVehicleTableName, FSoundResultsByVehicleTable::DesignToShow,
                          design);
}
bool OpenSoundResultsByBarrierTable(FVEPDocument& doc, FBarrierDesign* design) {
    return OpenWithDesign(doc, kDiagnosisByBarrierTableName, FSoundResultsByBarrierTable::DesignToShow,
                          design);
}
bool OpenBarrierDetailsTable(FVEPDocument& doc, FBarrierDesign* design) {
    return OpenWithDesign(doc, kBarrierDetailsTableName, FBarrierDetailsTable::DesignToShow, design);
}
bool OpenBarrierSegmentDetailsTable(FVEPDocument& doc, FBarrierDesign* design) {
    return OpenWithDesign(doc, kBarrierSegmentDetailsTableName, FBarrierSegmentDetailsTable::DesignToShow,
                          design);
}

void RegisterResultTableTemplates(TDocManager& manager) {
    RegisterSoundResultTableTemplates(manager);
}

void InstallTableOpeners(TDocManager& manager) {
    // Templates are registered before the openers are installed, so a command that arrives
    // afterwards finds its description known.
    RegisterInputTableTemplates(manager);
    RegisterLdnTrafficTemplates(manager);
    RegisterLeqTrafficTemplates(manager);
    RegisterResultTableTemplates(manager);

    using Plain = bool (*)(FVEPDocument&);
    const std::pair<int, Plain> inputs[] = {
        {154, OpenReceiverInputTable},      {155, OpenReceiverAdjustmentTable},
        {76, OpenRoadwayInputTable},        {156, OpenBarrierInputTable},
        {270, OpenStructureBarrierTable},   {271, OpenReflectorBarrierTable},
        {158, OpenElevationLineInputTable}, {157, OpenBuildingLineInputTable},
        {159, OpenGroundZoneInputTable},    {160, OpenTreeZoneInputTable},
        {285, OpenContourZoneInputTable}};
    // The opener takes no design, so a lambda drops that argument to fit the common signature. The
    // capture is written open = open because C++17 does not let a lambda capture a structured
    // binding by its plain name.
    for (auto [command, open] : inputs)
        InstallTableOpener(command, [open = open](FVEPDocument& doc, FBarrierDesign*) { return open(doc); });
    // Commands 276 and 277 stand for the standard and the user-defined vehicles. The descriptor is
    // read again on each call, so a changed traffic entry type takes effect at the next opening.
    InstallTableOpener(
        276, [](FVEPDocument& doc, FBarrierDesign*) { return OpenTrafficTableOfDescriptor(doc, false); });
    InstallTableOpener(
        277, [](FVEPDocument& doc, FBarrierDesign*) { return OpenTrafficTableOfDescriptor(doc, true); });
    using WithDesign = bool (*)(FVEPDocument&, FBarrierDesign*);
    const std::pair<int, WithDesign> results[] = {{131, OpenSoundResultsByReceiverTable},
                                                  {275, OpenSoundResultsByVehicleTable},
                                                  {274, OpenSoundResultsByBarrierTable},
                                                  {134, OpenBarrierDetailsTable},
                                                  {128, OpenBarrierSegmentDetailsTable}};
    // These openers already take a design and are installed without a wrapper.
    for (auto [command, open] : results)
        InstallTableOpener(command, open);
}
