/*
 * Draws through TPainterDC onto a small white image or a PDF page, then checks the pixels,
 * measurements or file. Pixels are read with At in device coordinates, or with GetPixel on the
 * live context in logical ones. Where a test opens an inner block, the context is destroyed at its
 * end, so painting has finished before the result is examined.
 */
#include "platform/gdi/TPainterDC.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>

#include <filesystem>

#include "TempDir.h"
#include "gdi/GdiTestApp.h"

namespace {

QImage WhiteImage(int w = 40, int h = 40) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

COLORREF At(const QImage& image, int x, int y) {
    // A QRgb also carries alpha bits, so the channels are repacked before comparing with COLORREF
    // values.
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

} // namespace

class TPainterDCTest : public ::testing::Test {
protected:
    void SetUp() override { GdiTestApp(); }
};

TEST_F(TPainterDCTest, LineLeavesOutItsEndPixel) {
    QImage image = WhiteImage();
    {
        TPainterDC dc(&image);
        dc.MoveTo(2, 5);
        dc.LineTo(10, 5);
        // The position moves to the end point although that pixel stays unpainted: the line covers
        // x = 2 to 9, and a following LineTo would start at 10.
        EXPECT_EQ(dc.GetCurrentPosition(), (TPoint{10, 5}));
    }
    EXPECT_EQ(At(image, 2, 5), kBlack);
    EXPECT_EQ(At(image, 9, 5), kBlack);
    EXPECT_EQ(At(image, 10, 5), kWhite);
    EXPECT_EQ(At(image, 1, 5), kWhite);
}

TEST_F(TPainterDCTest, NotRopInvertsAndDrawingTwiceErases) {
    QImage image = WhiteImage();
    // The copy shares its pixels with the image until painting detaches it, so it stays white.
    const QImage before = image;
    // Polyline does not close the figure itself, so the fifth point repeats the first.
    const TPoint band[] = {{5, 5}, {5, 20}, {25, 20}, {25, 5}, {5, 5}};
    {
        TPainterDC dc(&image);
        dc.SetROP2(R2_NOT);
        dc.Polyline(band, 5);
    }
    // Each corner is drawn by one segment only, so it is inverted once, not twice.
    EXPECT_EQ(At(image, 5, 5), kBlack);
    EXPECT_EQ(At(image, 5, 20), kBlack);
    EXPECT_EQ(At(image, 25, 20), kBlack);
    EXPECT_EQ(At(image, 15, 20), kBlack);
    EXPECT_EQ(At(image, 15, 12), kWhite);
    {
        TPainterDC dc(&image);
        dc.SetROP2(R2_NOT);
        dc.Polyline(band, 5);
    }
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), before);
}

TEST_F(TPainterDCTest, MaskPenAndMergeNotPenMarkAndUnmark) {
    // Selection marks: light grey with mask pen darkens, merge-not-pen with the same pen restores white.
    QImage image = WhiteImage();
    const TPen grey{PS_SOLID, 1, RGB(192, 192, 192)};
    {
        TPainterDC dc(&image);
        dc.SelectPen(grey);
        dc.SetROP2(R2_MASKPEN);
        dc.MoveTo(0, 10);
        dc.LineTo(20, 10);
    }
    // Mask pen ANDs pen and surface: 255 & 192 = 192 in each channel.
    EXPECT_EQ(At(image, 5, 10), RGB(192, 192, 192));
    {
        TPainterDC dc(&image);
        dc.SelectPen(grey);
        dc.SetROP2(R2_MERGENOTPEN);
        dc.MoveTo(0, 10);
        dc.LineTo(20, 10);
    }
    // Merge-not-pen ORs the surface with the inverted pen: 192 | 63 = 255, which is white again.
    EXPECT_EQ(At(image, 5, 10), kWhite);
}

TEST_F(TPainterDCTest, RectangleOutlinesWithPenFillsWithBrushAndExcludesRightBottom) {
    QImage image = WhiteImage();
    {
        TPainterDC dc(&image);
        dc.SelectPen({PS_SOLID, 1, RGB(255, 0, 0)});
        dc.SelectBrush({RGB(0, 0, 255)});
        // Corners given bottom first, as the drawing kit passes them.
        dc.Rectangle(10, 20, 20, 10);
    }
    // The outline runs on x and y = 10 and 19, inside the excluded edge at 20.
    EXPECT_EQ(At(image, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 19, 19), RGB(255, 0, 0));
    EXPECT_EQ(At(image, 15, 15), RGB(0, 0, 255));
    EXPECT_EQ(At(image, 20, 15), kWhite);
    EXPECT_EQ(At(image, 15, 20), kWhite);
}

TEST_F(TPainterDCTest, PolygonPixelsAndReadBack) {
    QImage image = WhiteImage();
    TPainterDC dc(&image);
    dc.SelectPen({PS_SOLID, 1, RGB(0, 128, 0)});
    dc.SelectBrush({RGB(0, 128, 0)});
    const TPoint tri[] = {{0, 0}, {30, 0}, {0, 30}};
    dc.Polygon(tri, 3);
    dc.SetPixel(35, 35, RGB(1, 2, 3));
    // The slanted side follows x + y = 30, so (5,5) with sum 10 is inside and (28,28) with sum 56
    // is outside. (100,100) is off the 40 by 40 image and gives CLR_INVALID.
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(28, 28), kWhite);
    EXPECT_EQ(dc.GetPixel(35, 35), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(100, 100), CLR_INVALID);
}

TEST_F(TPainterDCTest, ClippingKeepsDrawingInside) {
    QImage image = WhiteImage();
    {
        TPainterDC dc(&image);
        const TRect clip{0, 0, 10, 40};
        dc.SelectClipRect(&clip);
        dc.MoveTo(0, 5);
        dc.LineTo(30, 5);
    }
    EXPECT_EQ(At(image, 9, 5), kBlack);
    EXPECT_EQ(At(image, 11, 5), kWhite);
}

TEST_F(TPainterDCTest, TextIsDrawnAndMeasured) {
    QImage image = WhiteImage(200, 40);
    TPainterDC dc(&image);
    dc.SelectFont({"Arial", -12, FW_NORMAL});
    const TEXTMETRIC tm = dc.GetTextMetrics();
    EXPECT_GT(tm.tmHeight, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(2, 2, "KOLM QAR");
    // Glyph shapes depend on the font, so one non-white pixel is enough. The transparent
    // background mode keeps a filled text box from counting as ink.
    bool inked = false;
    for (int y = 0; y < 40 && !inked; ++y)
        for (int x = 0; x < 200 && !inked; ++x)
            inked = dc.GetPixel(x, y) != kWhite;
    EXPECT_TRUE(inked);
    EXPECT_GT(dc.GetTextExtent("KOLM QAR").x, dc.GetTextExtent("K").x);
}

TEST_F(TPainterDCTest, AnisotropicMappingScalesOntoTheDevice) {
    QImage image = WhiteImage(100, 100);
    TPainterDC dc(&image);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt({10, 10});
    dc.SetViewportExt({100, 100});
    dc.SelectBrush({kBlack});
    dc.SelectPen({PS_NULL, 1, 0});
    // One logical unit is 100 / 10 = 10 device pixels, so this fills device pixels 10 to 19 each
    // way. GetPixel(1, 1) maps to device (10,10), while At takes device pixels directly.
    dc.FillRect({1, 1, 2, 2}, {kBlack});
    EXPECT_EQ(dc.GetPixel(1, 1), kBlack);
    EXPECT_EQ(At(image, 15, 15), kBlack);
    EXPECT_EQ(At(image, 25, 25), kWhite);
    TPoint p{100, 50};
    dc.DPtoLP(&p, 1);
    EXPECT_EQ(p, (TPoint{10, 5}));
}

TEST_F(TPainterDCTest, DrawsOntoAPdfAndSkipsRasterOps) {
    TempDir dir;
    const std::string path = dir / "page.pdf";
    {
        QPdfWriter pdf(QString::fromStdString(path));
        // Declared after the writer, so it is destroyed first and ends painting before the writer
        // goes; the file size is checked only after both.
        TPainterDC dc(&pdf);
        EXPECT_FALSE(dc.HasRasterOps());
        EXPECT_GT(dc.GetDeviceCaps(HORZRES), 0);
        EXPECT_GT(dc.GetDeviceCaps(LOGPIXELSX), 0);
        dc.MoveTo(0, 0);
        dc.LineTo(1000, 1000);
        dc.SetROP2(R2_NOT);
        dc.LineTo(2000, 0); // no raster op on a PDF: nothing drawn, no failure
        EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
}

TEST_F(TPainterDCTest, HugeCoordinatesAreClippedNotWrappedOrStepped) {
    QImage image = WhiteImage();
    TPainterDC dc(&image);
    // The ends are 4,000,000,000 apart, more than a signed 32-bit int can hold, and walking that
    // distance pixel by pixel would be far too slow. Only the 40 visible columns matter.
    dc.MoveTo(-2000000000, 10);
    dc.LineTo(2000000000, 10);
    EXPECT_EQ(dc.GetPixel(20, 10), kBlack);
    EXPECT_EQ(dc.GetPixel(20, 11), kWhite);
}
