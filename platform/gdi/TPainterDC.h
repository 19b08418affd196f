#pragma once
// The device context over QPainter: onto an image (a window's backing image), a printer or a PDF.
// Raster operations other than copy pen need the raster engine (images); on printers and PDFs they
// draw nothing, since what they draw (rubber bands, marks drawn twice to erase) is never printed.

#include "platform/gdi/TDC.h"
#include "platform/gdi/TDCState.h"

#include <QFont>
#include <QPainter>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPaintDevice;

class TPainterDC : public TDC {
public:
    // Paints on device with a painter of its own for the DC's lifetime.
    explicit TPainterDC(QPaintDevice* device);
    // Paints through a painter that the caller keeps active (printing across pages).
    explicit TPainterDC(QPainter& painter);
    ~TPainterDC() override;
    TPainterDC(const TPainterDC&) = delete;
    TPainterDC& operator=(const TPainterDC&) = delete;

    QPainter& Painter() { return *painter; }

    TPen SelectPen(const TPen& pen) override;
    TBrush SelectBrush(const TBrush& brush) override;
    TFont SelectFont(const TFont& font) override;
    TPen GetPen() const override { return state.pen; }
    TBrush GetBrush() const override { return state.brush; }
    int SetROP2(int rop) override;
    int GetROP2() const override { return state.rop; }
    COLORREF SetBkColor(COLORREF color) override;
    int SetBkMode(int mode) override;
    COLORREF SetTextColor(COLORREF color) override;
    unsigned SetTextAlign(unsigned align) override;
    int SetPolyFillMode(int mode) override;
    TPoint MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    TPoint GetCurrentPosition() const override { return state.position; }
    void Polyline(const TPoint* points, int count) override;
    void Polygon(const TPoint* points, int count) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void FillRect(const TRect& rect, const TBrush& brush) override;
    COLORREF SetPixel(int x, int y, COLORREF color) override;
    COLORREF GetPixel(int x, int y) const override;
    void TextOut(int x, int y, std::string_view text) override;
    TEXTMETRIC GetTextMetrics() const override;
    TPoint GetTextExtent(std::string_view text) const override;
    void SelectClipRect(const TRect* rect) override;
    void IntersectClipRect(const TRect& rect) override;
    int SetMapMode(int mode) override;
    void SetWindowOrg(TPoint origin) override;
    void SetWindowExt(TPoint extent) override;
    void SetViewportOrg(TPoint origin) override;
    void SetViewportExt(TPoint extent) override;
    void DPtoLP(TPoint* points, int count) const override;
    void LPtoDP(TPoint* points, int count) const override;
    int GetDeviceCaps(int index) const override;
    int SaveDC() override;
    bool RestoreDC(int saved) override;

    // Drawing that shows another device scaled (a printer page in a preview) reports that device's size
    // and resolution, so what is drawn is laid out as on that device.
    void StandFor(const QPaintDevice& device);

    // Whether the device takes the raster operations (true for images).
    bool HasRasterOps() const { return rasterOps; }

private:
    struct State : TDCState {
        bool clipped = false;
        TRect clip;
    };

    void Init();
    // Sets up the painter's pen, brush and composition for the current state; false when nothing may be
    // drawn.
    bool Prepare(bool withBrush);
    QTransform Mapping() const;
    void ApplyMapping();
    QFont MakeFont() const;

    struct Caps {
        int width, height, dpiX, dpiY;
    };
    std::optional<Caps> shown;
    std::unique_ptr<QPainter> ownPainter;
    QPainter* painter;
    // A borrowed painter's own transform (a preview's scaling); the mapping applies on top of it.
    QTransform base;
    QImage* image = nullptr;
    bool rasterOps = false;
    State state;
    std::vector<State> saved;
};
