#pragma once
// What the contour commands need of the DXF import: the contouring program's drawing read back into the
// plan drawing. The import lives above the calculation, so the program installs it at start.

#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

class IProgressGauge;
class PolyWrapLL;
class PtBase;
struct QZ_DATA_AREA;

// One drawing file being read back.
class IContourDrawing {
public:
    virtual ~IContourDrawing() = default;
    // Reads and filters the file under the gauge (may be null); false when it could not be read or the
    // user cancelled.
    virtual bool Read(IProgressGauge* gauge) = 0;
    // Clips the lines to the zone's polygon; nothing when zone is null.
    virtual void ClipToZone(const PolyWrapLL* zone) = 0;
    // Moves the lines onto the drawing's contour layer; gives how many entities a full drawing could not
    // take.
    virtual int32 MergeInto(QZ_DATA_AREA* drawing) = 0;
};

class IContourDrawingImport {
public:
    virtual ~IContourDrawingImport() = default;
    // Null when the file or its data area could not be made (the message was shown).
    virtual std::unique_ptr<IContourDrawing> Open(HWND window, const std::string& path, PtBase* database) = 0;
    // Deletes every entity of the drawing on the layer; true when any was deleted.
    virtual bool PurgeLayer(QZ_DATA_AREA* drawing, const char* layer) = 0;
};

// Never null; without an installed import nothing can be read back and nothing is purged.
IContourDrawingImport& ContourDrawingImport();
// Installs the import (null for none) and gives the one installed before.
IContourDrawingImport* SetContourDrawingImport(IContourDrawingImport* import);
