#pragma once
// A device that draws nothing and records every call as one line of text, for tests of drawing code.

#include "platform/gdi/TDC.h"
#include "platform/gdi/TDCState.h"

#include <string>
#include <vector>

class TRecordingDC : public TDC {
public:
    // width and height answer HORZRES and VERTRES; dpi answers LOGPIXELSX and LOGPIXELSY.
    explicit TRecordingDC(int width = 640, int height = 480, int dpi = 96);

    // Every call, in order, e.g. "MoveTo(1,2)", "LineTo(3,4)", "SetROP2(6)", "SelectPen(0,1,#ff0000)".
    std::vector<std::string> calls;
    // The calls whose text starts with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    void Clear() { calls.clear(); }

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

private:
    using State = TDCState;
    void Record(std::string line) { calls.push_back(std::move(line)); }
    TPoint Map(TPoint p, bool inverse) const;

    int width, height, dpi;
    State state;
    std::vector<State> saved;
};

// "#rrggbb" for a colour, as the recording writes it.
std::string ColorText(COLORREF color);
