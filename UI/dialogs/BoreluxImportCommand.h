#pragma once
// File > Import > Import Borelux-2.0 Input Files (command 52) on a run.

#include <functional>
#include <memory>

class FVEPDocument;
class FImportedObjectSink;
class QWidget;

inline constexpr int CM_IMPORT_BORELUX = 52;

// Asks for the file and whether to take its shielding factors, then imports it into the run. A dialog with
// changes not applied, a cancelled file dialog or an importer that cannot be made stops the command.
// 1 when objects were imported.
int ImportBoreluxFile(QWidget* parent, FVEPDocument& run, FImportedObjectSink* sink = nullptr);

// Makes the sink an import gets when its caller gives none, so that the run's drawing shows the imported
// objects whichever window gave the command; the views install it.
using FImportedObjectSinkMaker = std::function<std::unique_ptr<FImportedObjectSink>(FVEPDocument& run)>;
void SetImportedObjectSinkMaker(FImportedObjectSinkMaker maker);
