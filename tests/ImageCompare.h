#pragma once
// Comparing a rendered picture with its reference image: pixels whose colour differs by more than a little
// in any channel are counted; a failing comparison leaves the picture and a difference image (differing
// pixels red on a faded copy of the reference) beside the test's output.

#include <QImage>

#include <cstdlib>
#include <string>

// Pixels of two images of one size whose colours differ by more than tolerance in any channel.
inline int DifferingPixels(const QImage& a, const QImage& b, int tolerance = 24) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    return n;
}

// Writes <name>.png (the picture) and <name>.diff.png into the working folder of the test.
inline void WriteDifference(const QImage& got, const QImage& want, const std::string& name,
                            int tolerance = 24) {
    got.save(QString::fromStdString(name + ".png"));
    QImage diff = want.convertToFormat(QImage::Format_RGB32);
    const QImage g = got.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < diff.height() && row < g.height(); ++row)
        for (int col = 0; col < diff.width() && col < g.width(); ++col) {
            QRgb p = g.pixel(col, row), q = diff.pixel(col, row);
            bool differs = std::abs(qRed(p) - qRed(q)) > tolerance ||
                           std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                           std::abs(qBlue(p) - qBlue(q)) > tolerance;
            diff.setPixel(col, row,
                          differs ? qRgb(255, 0, 0)
                                  : qRgb(128 + qRed(q) / 2, 128 + qGreen(q) / 2, 128 + qBlue(q) / 2));
        }
    diff.save(QString::fromStdString(name + ".diff.png"));
}
