#pragma once
// The document templates of the input and traffic tables: the Tables menu opens each by its description.

class TDocManager;

// Barrier, Building Row, Terrain Line, Receiver Adjustment Factors, Receiver, Roadway, Ground Zone, Tree
// Zone, Contour Zone, Structure Barrier and Barrier Noise Reduction Coefficients tables.
void RegisterInputTableTemplates(TDocManager& manager);
// Ldn and Lden traffic tables, each for the standard and the user-defined vehicles.
void RegisterLdnTrafficTemplates(TDocManager& manager);
// LAeq1h volume and percentage traffic tables, each for the standard and the user-defined vehicles.
void RegisterLeqTrafficTemplates(TDocManager& manager);

// All three, in that order: what the program registers at start.
void InstallInputTables(TDocManager& manager);
