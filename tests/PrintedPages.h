#pragma once
// A printed PDF file as a reader gets it on paper: each page rendered to a picture (pdftoppm, without
// smoothing, so that ink is black and paper white) and the words with the boxes the file sets them in
// (pdftotext -bbox). The file holds a word's glyphs whether or not they were clipped or printed over, so
// the checks look at the ink: a word whose ink stops short of its box was cut, a line of ink from above
// its box to below it runs through it, and two words whose boxes overlap were printed over each other.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

struct PrintedWord {
    int page = 0; // from 1
    QRectF box;   // in pixels of the rendering
    std::string text;
};

// The words of a page by their line, top to bottom: each line's words left to right.
inline std::vector<std::vector<PrintedWord>> LinesOf(std::vector<PrintedWord> words) {
    std::sort(words.begin(), words.end(), [](const PrintedWord& a, const PrintedWord& b) {
        return a.box.center().y() < b.box.center().y();
    });
    std::vector<std::vector<PrintedWord>> lines;
    for (const PrintedWord& w : words) {
        if (lines.empty() ||
            w.box.center().y() - lines.back().front().box.center().y() > 0.4 * w.box.height())
            lines.emplace_back();
        lines.back().push_back(w);
    }
    for (auto& line : lines)
        std::sort(line.begin(), line.end(),
                  [](const PrintedWord& a, const PrintedWord& b) { return a.box.left() < b.box.left(); });
    return lines;
}

class PrintedPages {
public:
    static bool ToolsInstalled() {
        return !QStandardPaths::findExecutable("pdftoppm").isEmpty() &&
               !QStandardPaths::findExecutable("pdftotext").isEmpty();
    }

    explicit PrintedPages(const std::string& pdf, int dpi = 150) : resolution(dpi) {
        QTemporaryDir dir;
        QProcess render;
        render.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-aa", "no", "-aaVector", "no",
                                  QString::fromStdString(pdf), dir.filePath("page")});
        if (!render.waitForFinished(60000) || render.exitCode() != 0)
            return;
        const QStringList files = QDir(dir.path()).entryList({"page-*.pgm"}, QDir::Files, QDir::Name);
        for (const QString& f : files)
            images.push_back(QImage(dir.filePath(f)).convertToFormat(QImage::Format_Grayscale8));
        QProcess text;
        text.start("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
        if (!text.waitForFinished(60000))
            return;
        const QString xml = QString::fromUtf8(text.readAllStandardOutput());
        // A page starts, or a word with its box.
        const QRegularExpression item("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                      "yMax=\"([0-9.]+)\">([^<]*)</word>");
        const double scale = dpi / 72.0;
        int at = 0;
        for (auto it = item.globalMatch(xml); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength(1) == 0) {
                ++at;
                continue;
            }
            PrintedWord w;
            w.page = at;
            w.box = QRectF(QPointF(m.captured(1).toDouble() * scale, m.captured(2).toDouble() * scale),
                           QPointF(m.captured(3).toDouble() * scale, m.captured(4).toDouble() * scale));
            QString t = m.captured(5);
            t.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
            t.replace("&amp;", "&");
            w.text = t.toStdString();
            all.push_back(w);
        }
    }

    bool Ok() const { return !images.empty(); }
    int Count() const { return static_cast<int>(images.size()); }
    int Dpi() const { return resolution; }
    const QImage& Page(int page) const { return images[std::size_t(page - 1)]; }
    const std::vector<PrintedWord>& Words() const { return all; }
    std::vector<PrintedWord> Words(int page) const {
        std::vector<PrintedWord> out;
        for (const PrintedWord& w : all)
            if (w.page == page)
                out.push_back(w);
        return out;
    }

    bool Ink(int page, int x, int y) const {
        const QImage& image = Page(page);
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.constScanLine(y)[x] < 128;
    }
    // A line of ink down column x from above top to below bottom.
    bool InkDown(int page, int x, int top, int bottom) const {
        for (int y = top; y <= bottom; ++y)
            if (!Ink(page, x, y))
                return false;
        return true;
    }

    // The columns of the word's box that hold ink of the word: lines that run through the box from above
    // to below it are not the word's.
    bool InkSpan(const PrintedWord& w, int& left, int& right) const {
        const int top = int(std::floor(w.box.top())), bottom = int(std::ceil(w.box.bottom())) - 1;
        left = right = -1;
        for (int x = int(std::floor(w.box.left())); x <= int(std::ceil(w.box.right())) - 1; ++x) {
            if (InkDown(w.page, x, top - 1, bottom + 1))
                continue;
            for (int y = top; y <= bottom; ++y)
                if (Ink(w.page, x, y)) {
                    if (left < 0)
                        left = x;
                    right = x;
                    break;
                }
        }
        return left >= 0;
    }
    // The word's ink reaches both ends of its box: nothing of it was cut away.
    bool Whole(const PrintedWord& w) const {
        int left = 0, right = 0;
        if (!InkSpan(w, left, right))
            return false;
        const double slack = std::max(2.0, 0.3 * w.box.height());
        return left <= w.box.left() + slack && right >= w.box.right() - slack;
    }
    // A line of ink runs through the word, from above its box to below it.
    bool Crossed(const PrintedWord& w) const {
        const int top = int(std::floor(w.box.top())), bottom = int(std::ceil(w.box.bottom())) - 1;
        for (int x = int(std::ceil(w.box.left())) + 1; x <= int(std::floor(w.box.right())) - 2; ++x)
            if (InkDown(w.page, x, top - 1, bottom + 1))
                return true;
        return false;
    }
    static bool Overlap(const PrintedWord& a, const PrintedWord& b) {
        return a.page == b.page && a.box.adjusted(1, 1, -1, -1).intersects(b.box.adjusted(1, 1, -1, -1));
    }

    // What is wrong with the words of a page: cut, crossed by a line, printed over one another.
    std::vector<std::string> Faults(int page) const {
        std::vector<std::string> out;
        const std::vector<PrintedWord> words = Words(page);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const PrintedWord& w = words[i];
            const std::string where = "page " + std::to_string(page) + " \"" + w.text + "\" at " +
                                      std::to_string(int(w.box.left())) + "," +
                                      std::to_string(int(w.box.top()));
            if (!Whole(w))
                out.push_back(where + ": cut");
            if (Crossed(w))
                out.push_back(where + ": a line runs through it");
            for (std::size_t j = i + 1; j < words.size(); ++j)
                if (Overlap(w, words[j]))
                    out.push_back(where + ": printed over \"" + words[j].text + "\"");
        }
        return out;
    }

private:
    int resolution;
    std::vector<QImage> images;
    std::vector<PrintedWord> all;
};
