#include "SCRNENTY/FDataAreaDC.h"

#include "cadkit/draw/qz_device.h"

void FEntityWindow::DrawMarker(int16 x, int16 y, TDC& dc) {
    dc.MoveTo(x + 3, y + 3);
    dc.LineTo(x - 3, y + 3);
    dc.LineTo(x - 3, y - 3);
    dc.LineTo(x + 3, y - 3);
    dc.LineTo(x + 3, y + 3);
}

void SetDataAreaDC(QZ_DATA_AREA* dataArea, QzDevice* device) {
    if (dataArea && dataArea->scrn_glb)
        dataArea->scrn_glb->hdc = device;
}

void SetPaintArea(QZ_DATA_AREA* dataArea, QzDevice* device) {
    SetDataAreaDC(dataArea, device);
}

FDataAreaDC::FDataAreaDC(FEntityWindow* window, QZ_DATA_AREA* dataArea) : dataArea(dataArea) {
    if (window && dataArea && dataArea->scrn_glb)
        own = window->GetClientDC();
    device.dc = own.get();
    Attach();
}

FDataAreaDC::FDataAreaDC(TDC& dc, QZ_DATA_AREA* dataArea) : device(&dc), dataArea(dataArea) {
    Attach();
}

void FDataAreaDC::Attach() {
    if (!device.dc || !dataArea || !dataArea->scrn_glb) {
        device.dc = nullptr;
        return;
    }
    previous = dataArea->scrn_glb->hdc;
    qz_release_pen(dataArea->scrn_glb);
    SetDataAreaDC(dataArea, &device);
    // The kit draws its entities as a paint does, whatever raster operation the caller's marks use: a
    // selection erased with merge-not-pen would otherwise wipe out the very lines it redraws.
    previousRop = device.dc->SetROP2(R2_COPYPEN);
}

FDataAreaDC::~FDataAreaDC() {
    if (!device.dc)
        return;
    qz_release_pen(dataArea->scrn_glb);
    device.dc->SetROP2(previousRop);
    SetDataAreaDC(dataArea, static_cast<QzDevice*>(previous));
}
