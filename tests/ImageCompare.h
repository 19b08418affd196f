#pragma once
// Pictures against reference images: a pixel differs when one of its channels is off by more than a
// little; a failed comparison leaves the picture and a difference image in the test's working folder.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <string>

// Pixels whose colour differs from the reference by more than tolerance in any channel. With difference
// given, it receives an image that is white where the pictures agree and red where they differ.
inline int DifferingPixels(const QImage& got, const QImage& want, int tolerance = 24,
                           QImage* difference = nullptr) {
    const QImage a = got.convertToFormat(QImage::Format_RGB32);
    const QImage b = want.convertToFormat(QImage::Format_RGB32);
    if (difference) {
        *difference = QImage(a.size(), QImage::Format_RGB32);
        difference->fill(Qt::white);
    }
    int n = 0;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance) {
                ++n;
                if (difference)
                    difference->setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    return n;
}

// got matches the reference file when both have one size and at most maxFraction of the pixels differ.
// Otherwise name.png and name-difference.png are written to the working folder.
inline ::testing::AssertionResult MatchesReference(const QImage& got, const std::string& referenceFile,
                                                   double maxFraction, const std::string& name) {
    const QImage want(QString::fromStdString(referenceFile));
    const auto keep = [&](const QImage* difference) {
        got.save(QString::fromStdString(name + ".png"));
        if (difference)
            difference->save(QString::fromStdString(name + "-difference.png"));
    };
    if (want.isNull()) {
        keep(nullptr);
        return ::testing::AssertionFailure()
               << "no reference image " << referenceFile << "; the picture is in " << name << ".png";
    }
    if (got.size() != want.size()) {
        keep(nullptr);
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height()
                                             << ", reference " << want.width() << "x" << want.height();
    }
    QImage difference;
    const int n = DifferingPixels(got, want, 24, &difference);
    const int allowed = static_cast<int>(maxFraction * got.width() * got.height());
    if (n > allowed) {
        keep(&difference);
        return ::testing::AssertionFailure() << n << " pixels differ from " << referenceFile << " ("
                                             << allowed << " allowed); see " << name << "-difference.png";
    }
    return ::testing::AssertionSuccess();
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
