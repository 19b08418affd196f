/*
 * Keeps the one installed drawing import and falls back on an import that does nothing, so callers
 * never have to test for null.
 */
#include "CALCSND/contour/ContourDrawingImport.h"

namespace {

class NoContourDrawingImport final : public IContourDrawingImport {
public:
    std::unique_ptr<IContourDrawing> Open(HWND, const std::string&, PtBase*) override { return nullptr; }
    bool PurgeLayer(QZ_DATA_AREA*, const char*) override { return false; }
};

NoContourDrawingImport noImport;
IContourDrawingImport* installed = &noImport;

} // namespace

IContourDrawingImport& ContourDrawingImport() {
    return *installed;
}

IContourDrawingImport* SetContourDrawingImport(IContourDrawingImport* import) {
    // The fallback is reported as null; handing that null back later restores it.
    IContourDrawingImport* previous = installed == &noImport ? nullptr : installed;
    installed = import ? import : &noImport;
    return previous;
}
