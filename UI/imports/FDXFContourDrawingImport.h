#pragma once
// The contour read-back of the contour commands, made by the DXF contour import.

#include "CALCSND/contour/ContourDrawingImport.h"

class FDXFContourDrawingImport final : public IContourDrawingImport {
public:
    std::unique_ptr<IContourDrawing> Open(HWND window, const std::string& path, PtBase* database) override;
    bool PurgeLayer(QZ_DATA_AREA* drawing, const char* layer) override;
};

// Installs one import for the program's lifetime.
void InstallContourDrawingImport();
