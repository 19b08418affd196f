#pragma once
// The device context a kit data area draws on outside its paint: attached while an FDataAreaDC exists, so
// the kit never keeps a context that has gone.

#include "SCRNENTY/FEntityWindow.h"
#include "cadkit/draw/qz_device.h"

#include <memory>

// The data area's screen globals take the device (nothing without a data area or screen globals).
void SetDataAreaDC(QZ_DATA_AREA* dataArea, QzDevice* device);
// The same for the device of a paint.
void SetPaintArea(QZ_DATA_AREA* dataArea, QzDevice* device);

class FDataAreaDC {
public:
    // A client-area context of the window (none when the window cannot draw).
    FDataAreaDC(FEntityWindow* window, QZ_DATA_AREA* dataArea);
    // A context the caller keeps (a paint's, or a selection's line context).
    FDataAreaDC(TDC& dc, QZ_DATA_AREA* dataArea);
    // Gives the kit's pen back and attaches what was attached before.
    ~FDataAreaDC();
    FDataAreaDC(const FDataAreaDC&) = delete;
    FDataAreaDC& operator=(const FDataAreaDC&) = delete;

    bool Attached() const { return device.dc != nullptr; }
    TDC* DC() const { return device.dc; }

private:
    void Attach();
    std::unique_ptr<TDC> own;
    QzDevice device;
    QZ_DATA_AREA* dataArea;
    QZ_HDC previous = nullptr;
    int previousRop = R2_COPYPEN;
};
