#pragma once
// A device context: the drawing surface the views and the drawing kit draw on, in the graphics vocabulary
// they were written against. Implemented over QPainter (image, window backing image, printer, PDF) and by a
// recording device for tests.

#include "platform/gdi/GdiTypes.h"

#include <string_view>

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

class TDC {
public:
    virtual ~TDC() = default;

    // Drawing tools. Select returns the tool that was selected before, so callers can put it back.
    virtual TPen SelectPen(const TPen& pen) = 0;
    virtual TBrush SelectBrush(const TBrush& brush) = 0;
    virtual TFont SelectFont(const TFont& font) = 0;
    virtual TPen GetPen() const = 0;
    virtual TBrush GetBrush() const = 0;

    // Modes; each returns the previous value.
    virtual int SetROP2(int rop) = 0;
    virtual int GetROP2() const = 0;
    virtual COLORREF SetBkColor(COLORREF color) = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual COLORREF SetTextColor(COLORREF color) = 0;
    virtual unsigned SetTextAlign(unsigned align) = 0;
    virtual int SetPolyFillMode(int mode) = 0;

    // Lines: the pen position persists between calls; LineTo leaves out its end pixel.
    virtual TPoint MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual TPoint GetCurrentPosition() const = 0;
    virtual void Polyline(const TPoint* points, int count) = 0;

    // Filled shapes: outlined with the pen, filled with the brush; right and bottom edges are left out.
    virtual void Polygon(const TPoint* points, int count) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void FillRect(const TRect& rect, const TBrush& brush) = 0;

    virtual COLORREF SetPixel(int x, int y, COLORREF color) = 0;
    // CLR_INVALID on devices that cannot be read back (printers) or outside the surface.
    virtual COLORREF GetPixel(int x, int y) const = 0;

    virtual void TextOut(int x, int y, std::string_view text) = 0;
    virtual TEXTMETRIC GetTextMetrics() const = 0;
    // Width (x) and height (y) of the text in logical units.
    virtual TPoint GetTextExtent(std::string_view text) const = 0;

    // Clipping in logical coordinates; nullptr removes the clip.
    virtual void SelectClipRect(const TRect* rect) = 0;
    virtual void IntersectClipRect(const TRect& rect) = 0;

    // Mapping: MM_TEXT (logical = device) or MM_ANISOTROPIC with window and viewport origins and extents.
    virtual int SetMapMode(int mode) = 0;
    virtual void SetWindowOrg(TPoint origin) = 0;
    virtual void SetWindowExt(TPoint extent) = 0;
    virtual void SetViewportOrg(TPoint origin) = 0;
    virtual void SetViewportExt(TPoint extent) = 0;
    virtual void DPtoLP(TPoint* points, int count) const = 0;
    virtual void LPtoDP(TPoint* points, int count) const = 0;

    virtual int GetDeviceCaps(int index) const = 0;

    // Saves all settings; RestoreDC(-1) brings back the last saved.
    virtual int SaveDC() = 0;
    virtual bool RestoreDC(int saved) = 0;
};

// Draws a line given in wide device coordinates: clipped to the device range first, then narrowed, so a
// point far off the screen never wraps round to the other side. Leaves the pen at the (clipped) end.
void DrawClippedLine(TDC& dc, double x0, double y0, double x1, double y1);
