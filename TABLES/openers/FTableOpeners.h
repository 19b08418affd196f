#pragma once
// The openers of the run's tables: each opens a further table window on the run (an open table of the same
// kind is never reused), and the menu commands, the barrier-design view and the parallel-barrier view call
// them. The four parallel-barrier openers are with their tables.

class FBarrierDesign;
class FVEPDocument;
class TDocManager;

bool OpenReceiverInputTable(FVEPDocument& doc);
bool OpenReceiverAdjustmentTable(FVEPDocument& doc);
bool OpenRoadwayInputTable(FVEPDocument& doc);
bool OpenBarrierInputTable(FVEPDocument& doc);
bool OpenStructureBarrierTable(FVEPDocument& doc);
bool OpenReflectorBarrierTable(FVEPDocument& doc);
bool OpenElevationLineInputTable(FVEPDocument& doc);
bool OpenBuildingLineInputTable(FVEPDocument& doc);
bool OpenGroundZoneInputTable(FVEPDocument& doc);
bool OpenTreeZoneInputTable(FVEPDocument& doc);
bool OpenContourZoneInputTable(FVEPDocument& doc);

bool OpenPredefinedLEQTrafficInputTable(FVEPDocument& doc);
bool OpenUserDefinedLEQTrafficInputTable(FVEPDocument& doc);
bool OpenPredefinedLEQPTrafficInputTable(FVEPDocument& doc);
bool OpenUserDefinedLEQPTrafficInputTable(FVEPDocument& doc);
bool OpenPredefinedLDNTrafficInputTable(FVEPDocument& doc);
bool OpenUserDefinedLDNTrafficInputTable(FVEPDocument& doc);
bool OpenPredefinedCNELTrafficInputTable(FVEPDocument& doc);
bool OpenUserDefinedCNELTrafficInputTable(FVEPDocument& doc);

// A null design: the run's own results, or no design.
bool OpenSoundResultsByReceiverTable(FVEPDocument& doc, FBarrierDesign* design);
bool OpenSoundResultsByVehicleTable(FVEPDocument& doc, FBarrierDesign* design);
bool OpenSoundResultsByBarrierTable(FVEPDocument& doc, FBarrierDesign* design);
bool OpenBarrierDetailsTable(FVEPDocument& doc, FBarrierDesign* design);
bool OpenBarrierSegmentDetailsTable(FVEPDocument& doc, FBarrierDesign* design);

// Barrier Descriptions, Barrier-Segment Descriptions, Sound Levels, Diagnosis by Barrier Segment and
// Diagnosis by Vehicle Type (the parallel-barrier tables register with their view).
void RegisterResultTableTemplates(TDocManager& manager);

// Registers every table template in order and puts the openers behind the table commands of the menus
// and of the barrier-design view.
void InstallTableOpeners(TDocManager& manager);
