/*
 * Turns a bitmap number into an icon. A few numbers take a face from the desktop style; the others
 * lead to a file name, whose SVG text is found in a built-in table and parsed once into a view box
 * and a list of paths, each with its final style. The icon engine then paints that drawing at
 * whatever size is asked for, without parsing again. Clones of an engine share one drawing, which
 * does not change after parsing.
 */
#include "UI/shell/FShellIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "qar_ui_icons.inc"

namespace {

// What the elements inherit from their groups.
struct FStyle {
    // The starting values are those SVG gives an element without attributes: black fill, no
    // stroke, width 1, flat caps and mitred joins.
    QColor fill = Qt::black;
    QColor stroke = Qt::transparent;
    double strokeWidth = 1.0;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    // Lengths in units of the drawing, as written in the attribute; paint converts them.
    QList<qreal> dashes;
    double opacity = 1.0;
};

// The style is already merged with that of the groups around the shape, so painting needs no tree.
struct FShape {
    QPainterPath path;
    FStyle style;
};

struct FDrawing {
    // Stays in use when the svg element has no usable viewBox.
    QRectF viewBox{0, 0, 24, 24};
    std::vector<FShape> shapes;
};

// "none" becomes transparent, which paint skips by its alpha. A text Qt cannot read as a colour
// becomes black.
QColor ParseColour(const QString& text) {
    if (text == "none")
        return Qt::transparent;
    QColor c = QColor::fromString(text);
    return c.isValid() ? c : QColor(Qt::black);
}

// Commas and spaces separate alike, so "0,0 24 24" gives four numbers. A part that is not a number
// counts as 0 and keeps its place.
std::vector<double> Numbers(const QString& text) {
    std::vector<double> out;
    QString cleaned = text;
    cleaned.replace(',', ' ');
    for (const QString& part : cleaned.split(' ', Qt::SkipEmptyParts))
        out.push_back(part.toDouble());
    return out;
}

// The path data of a "d" attribute.
QPainterPath ParsePath(const QString& d) {
    QPainterPath path;
    std::string s = d.toStdString();
    std::size_t i = 0;
    char command = 0;
    // Relative commands count from current; start is where the open subpath began and where Z goes
    // back to.
    QPointF current, start;
    const auto skip = [&] {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == ','))
            ++i;
    };
    // Reads the longest number at i, so "10-5" gives 10 and then -5 without a separator. When
    // there is none, stod throws, i stays put and the caller returns the path drawn so far.
    const auto number = [&](double& v) {
        skip();
        std::size_t used = 0;
        try {
            v = std::stod(s.substr(i), &used);
        } catch (const std::exception&) {
            return false;
        }
        i += used;
        return true;
    };
    while (true) {
        skip();
        if (i >= s.size())
            break;
        // Without a new letter the last command holds for the next numbers: "L1 2 3 4" draws two
        // lines.
        if (std::isalpha(static_cast<unsigned char>(s[i])))
            command = s[i++];
        const bool relative = std::islower(static_cast<unsigned char>(command));
        // Lower-case commands add to the current point, upper-case ones to the origin.
        const QPointF base = relative ? current : QPointF();
        double a, b, c, e, f, g;
        switch (std::toupper(static_cast<unsigned char>(command))) {
        case 'M':
            if (!number(a) || !number(b))
                return path;
            current = base + QPointF(a, b);
            path.moveTo(current);
            start = current;
            // So "m1 1 2 0" at the beginning moves to (1,1) and then draws a line to (3,1).
            command = relative ? 'l' : 'L'; // further pairs are lines
            break;
        case 'L':
            if (!number(a) || !number(b))
                return path;
            current = base + QPointF(a, b);
            path.lineTo(current);
            break;
        case 'H':
            if (!number(a))
                return path;
            current.setX(relative ? current.x() + a : a);
            path.lineTo(current);
            break;
        case 'V':
            if (!number(a))
                return path;
            current.setY(relative ? current.y() + a : a);
            path.lineTo(current);
            break;
        case 'C':
            if (!number(a) || !number(b) || !number(c) || !number(e) || !number(f) || !number(g))
                return path;
            // All three points count from the start of the curve, not from each other: "c1 0 2 0 3
            // 1" at (10,10) has controls (11,10) and (12,10) and ends at (13,11).
            path.cubicTo(base + QPointF(a, b), base + QPointF(c, e), base + QPointF(f, g));
            current = base + QPointF(f, g);
            break;
        case 'Q':
            if (!number(a) || !number(b) || !number(c) || !number(e))
                return path;
            path.quadTo(base + QPointF(a, b), base + QPointF(c, e));
            current = base + QPointF(c, e);
            break;
        case 'Z':
            path.closeSubpath();
            // A relative command after Z counts from the beginning of the closed subpath, not from
            // its last point.
            current = start;
            break;
        default:
            return path; // a command the icons do not use
        }
    }
    return path;
}

// The style comes in with the values of the parent, and only attributes that are present replace
// them.
void ApplyStyle(const QXmlStreamAttributes& attrs, FStyle& style) {
    if (attrs.hasAttribute("fill"))
        style.fill = ParseColour(attrs.value("fill").toString());
    if (attrs.hasAttribute("stroke"))
        style.stroke = ParseColour(attrs.value("stroke").toString());
    if (attrs.hasAttribute("stroke-width"))
        style.strokeWidth = attrs.value("stroke-width").toDouble();
    if (attrs.hasAttribute("stroke-linecap")) {
        const auto v = attrs.value("stroke-linecap");
        style.cap = v == u"round" ? Qt::RoundCap : v == u"square" ? Qt::SquareCap : Qt::FlatCap;
    }
    if (attrs.hasAttribute("stroke-linejoin")) {
        const auto v = attrs.value("stroke-linejoin");
        style.join = v == u"round" ? Qt::RoundJoin : v == u"bevel" ? Qt::BevelJoin : Qt::MiterJoin;
    }
    if (attrs.hasAttribute("stroke-dasharray")) {
        // A list of its own replaces the inherited one instead of adding to it.
        style.dashes.clear();
        for (double v : Numbers(attrs.value("stroke-dasharray").toString()))
            style.dashes << v;
    }
    // Opacity multiplies down the groups: 0.5 on a group and 0.5 on its shape give 0.25.
    if (attrs.hasAttribute("opacity"))
        style.opacity *= attrs.value("opacity").toDouble();
}

// Missing attributes read as 0. An unknown element gives an empty path, which the caller leaves
// out.
QPainterPath ShapeOf(QStringView name, const QXmlStreamAttributes& attrs) {
    const auto num = [&](const char* key) { return attrs.value(key).toDouble(); };
    QPainterPath path;
    if (name == u"rect") {
        const double rx = num("rx");
        if (rx > 0)
            path.addRoundedRect(num("x"), num("y"), num("width"), num("height"), rx, rx);
        else
            path.addRect(num("x"), num("y"), num("width"), num("height"));
    } else if (name == u"circle") {
        path.addEllipse(QPointF(num("cx"), num("cy")), num("r"), num("r"));
    } else if (name == u"ellipse") {
        path.addEllipse(QPointF(num("cx"), num("cy")), num("rx"), num("ry"));
    } else if (name == u"line") {
        path.moveTo(num("x1"), num("y1"));
        path.lineTo(num("x2"), num("y2"));
    } else if (name == u"polyline" || name == u"polygon") {
        const std::vector<double> v = Numbers(attrs.value("points").toString());
        // Takes the numbers in pairs and ignores an odd one at the end. Adding to k, rather than
        // subtracting from the size, keeps an empty list from wrapping around.
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
            if (k == 0)
                path.moveTo(v[k], v[k + 1]);
            else
                path.lineTo(v[k], v[k + 1]);
        }
        if (name == u"polygon")
            path.closeSubpath();
    } else if (name == u"path") {
        path = ParsePath(attrs.value("d").toString());
    }
    return path;
}

// Keeps a stack of styles with one entry for each open element, known or not, so that every end
// tag takes off what its start tag put on. Reading stops at an XML error, and the shapes found
// until then remain.
FDrawing ParseDrawing(std::string_view svg) {
    FDrawing drawing;
    QXmlStreamReader xml(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    std::vector<FStyle> styles{FStyle{}};
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const QXmlStreamAttributes attrs = xml.attributes();
            FStyle style = styles.back();
            ApplyStyle(attrs, style);
            styles.push_back(style);
            if (name == u"svg") {
                const std::vector<double> box = Numbers(attrs.value("viewBox").toString());
                // Empty or negative sizes are refused because paint divides by the width and
                // height.
                if (box.size() == 4 && box[2] > 0 && box[3] > 0)
                    drawing.viewBox = QRectF(box[0], box[1], box[2], box[3]);
            } else if (name != u"g") {
                QPainterPath path = ShapeOf(name, attrs);
                if (!path.isEmpty())
                    drawing.shapes.push_back({path, style});
            }
        } else if (token == QXmlStreamReader::EndElement && styles.size() > 1) {
            // The default style at the bottom is never taken off, so back() always has an entry.
            styles.pop_back();
        }
    }
    return drawing;
}

// A disabled face: the same drawing in greys, fainter.
QColor ForMode(QColor c, QIcon::Mode mode) {
    // A transparent colour stays as it is, so paint still skips it.
    if (mode != QIcon::Disabled || c.alpha() == 0)
        return c;
    // Squeezes the greys into the light half: black becomes 128 and white 213, while a full alpha
    // of 255 drops to 170.
    const int grey = 128 + qGray(c.rgb()) / 3;
    return QColor(grey, grey, grey, c.alpha() * 2 / 3);
}

class FVectorIconEngine final : public QIconEngine {
public:
    explicit FVectorIconEngine(std::shared_ptr<const FDrawing> drawing) : drawing(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QRectF box = drawing->viewBox;
        // The smaller ratio keeps the proportions: a 24 by 24 box in a 48 by 32 rectangle is drawn
        // 32 by 32, with 8 left free on either side.
        const double scale = std::min(rect.width() / box.width(), rect.height() / box.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Points pass through these steps in reverse: the corner of the view box goes to the
        // origin, then the drawing is scaled, then centred in the rectangle.
        painter->translate(rect.x() + (rect.width() - box.width() * scale) / 2,
                           rect.y() + (rect.height() - box.height() * scale) / 2);
        painter->scale(scale, scale);
        painter->translate(-box.topLeft());
        for (const FShape& shape : drawing->shapes) {
            painter->setOpacity(shape.style.opacity);
            const QColor fill = ForMode(shape.style.fill, mode);
            // The fill comes before the stroke, so the inner half of the outline stays visible.
            if (fill.alpha() > 0)
                painter->fillPath(shape.path, fill);
            const QColor stroke = ForMode(shape.style.stroke, mode);
            if (stroke.alpha() > 0 && shape.style.strokeWidth > 0) {
                QPen pen(stroke, shape.style.strokeWidth, Qt::SolidLine, shape.style.cap, shape.style.join);
                if (!shape.style.dashes.isEmpty()) {
                    QList<qreal> pattern;
                    // A dash of 4 with a stroke width of 2 becomes 2. The width is above 0 here by
                    // the test above.
                    for (qreal d : shape.style.dashes)
                        pattern << d / shape.style.strokeWidth; // Qt's dashes are in pen widths
                    pen.setDashPattern(pattern);
                }
                painter->strokePath(shape.path, pen);
            }
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels already.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        const QSize pixels = size;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before painting.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is turned into a pixmap.
            QPainter p(&image);
            paint(&p, QRect(QPoint(0, 0), pixels), mode, state);
        }
        QPixmap pm = QPixmap::fromImage(image);
        // Changes no pixels, only the size they stand for: 32 pixels at a scale of 2 show as 16
        // units.
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // Any size can be drawn exactly, so the wanted size is the actual one.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new FVectorIconEngine(drawing); }
    QString key() const override { return QStringLiteral("FVectorIconEngine"); }

private:
    std::shared_ptr<const FDrawing> drawing;
};

// The drawing of a bitmap number, by the icon file that shows it.
const char* IconFileOf(int bitmap) {
    // A number without a drawing gives null, which ShellIcon turns into a null icon.
    switch (bitmap) {
    case 24322:
        return "cut.svg";
    case 24323:
        return "copy.svg";
    case 24324:
        return "paste.svg";
    case 24321:
        return "undo.svg";
    case 181:
        return "roadway.svg";
    case 180:
        return "receiver.svg";
    case 179:
        return "barrier.svg";
    case 178:
        return "building-row.svg";
    case 177:
        return "terrain-line.svg";
    case 176:
        return "ground-zone.svg";
    case 175:
        return "tree-zone.svg";
    case 237:
        return "contour-zone.svg";
    case 302:
        return "parallel-roadway.svg";
    case 301:
        return "parallel-location.svg";
    case 303:
        return "parallel-cross-section.svg";
    case 54:
        return "zoom-in.svg";
    case 55:
        return "zoom-out.svg";
    case 215:
        return "snap.svg";
    case 269:
        return "interpolate.svg";
    case 1008:
        return "program.svg";
    default:
        return nullptr;
    }
}

// Gives an empty text when the table has no such name.
std::string_view IconText(const char* file) {
    for (const auto& icon : kQarIcons)
        if (icon.name == file)
            return icon.text;
    return {};
}

} // namespace

// The icon takes ownership of the engine. The text is needed only during this call, as the parser
// works on its own copy.
QIcon VectorIcon(std::string_view svg) {
    return QIcon(new FVectorIconEngine(std::make_shared<const FDrawing>(ParseDrawing(svg))));
}

// Needs the QApplication to exist, since its style is fetched before the number is looked at.
QIcon ShellIcon(int bitmap) {
    // The file commands and help take the desktop's own faces.
    QStyle* style = QApplication::style();
    switch (bitmap) {
    case 24331:
        return style->standardIcon(QStyle::SP_FileIcon);
    case 24332:
        return style->standardIcon(QStyle::SP_DialogOpenButton);
    case 24333:
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    case 24381:
        return style->standardIcon(QStyle::SP_DialogHelpButton);
    default:
        break;
    }
    const char* file = IconFileOf(bitmap);
    const std::string_view text = file ? IconText(file) : std::string_view();
    // Without a text the icon is null, which callers can test, rather than one that paints
    // nothing.
    return text.empty() ? QIcon() : VectorIcon(text);
}
