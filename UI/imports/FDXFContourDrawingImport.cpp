/*
 * Wraps one DXF contour import per drawing for the contour commands; Read has to come before
 * clipping and merging, which work on the entities it loads.
 */
#include "UI/imports/FDXFContourDrawingImport.h"

#include "UI/imports/FDXFInput.h"

namespace {

class ContourDrawing final : public IContourDrawing {
public:
    ContourDrawing(HWND window, const std::string& path, PtBase* database) : import(window, path, database) {}
    bool IsUsable() const { return import.IsUsable(); }
    // Works once at most: Process closes the file after reading, so a second call gives false.
    bool Read(IProgressGauge* gauge) override { return import.Process(gauge) == 1; }
    void ClipToZone(const PolyWrapLL* zone) override { import.ClipToBoundary(zone); }
    // Moves the entities, and gives how many stayed behind once the target list holds 32767.
    int32 MergeInto(QZ_DATA_AREA* drawing) override { return import.MergeEntitiesInto(drawing); }

private:
    FDXFContourImport import;
};

} // namespace

std::unique_ptr<IContourDrawing> FDXFContourDrawingImport::Open(HWND window, const std::string& path,
                                                                 PtBase* database) {
    auto drawing = std::make_unique<ContourDrawing>(window, path, database);
    // The import's constructor has already shown the user why it failed.
    if (!drawing->IsUsable())
        return nullptr;
    return drawing;
}

bool FDXFContourDrawingImport::PurgeLayer(QZ_DATA_AREA* drawing, const char* layer) {
    return PurgeLayerEntities(drawing, layer) != 0;
}

void InstallContourDrawingImport() {
    // Static, because the registered pointer outlives this call.
    static FDXFContourDrawingImport import;
    SetContourDrawingImport(&import);
}
