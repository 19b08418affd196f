/*
 * Maps requested face names onto three built-in families and registers their font files with Qt.
 * ShippedFont registers first and then builds the font from the mapped family, while the
 * substitutions made during registration cover fonts that other code creates by name. The same
 * face lists drive both routes for fixed-pitch and serif names, so a face added there changes
 * both.
 */
#include "platform/gdi/ShippedFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

const QString kSans = QStringLiteral("DejaVu Sans");
const QString kMono = QStringLiteral("DejaVu Sans Mono");
const QString kSerif = QStringLiteral("DejaVu Serif");

// Face names, in lower case, that stand for a fixed-pitch or a serif face; every other name is set in
// the sans-serif family.
constexpr std::string_view kMonoFaces[] = {"courier new", "courier", "fixedsys",       "terminal",
                                           "monospace",   "modern",  "lucida console", "dejavu sans mono"};
constexpr std::string_view kSerifFaces[] = {"times new roman", "times", "tms rmn",     "ms serif",
                                            "serif",           "roman", "dejavu serif"};
// Names the program, its resources or Qt itself may ask for; they are substituted so that a font made
// by name anywhere still finds a shipped family before the machine's own.
constexpr std::string_view kSansFaces[] = {"arial",        "helvetica",      "helv",       "ms sans serif",
                                           "ms shell dlg", "ms shell dlg 2", "system",     "swiss",
                                           "small fonts",  "sans serif",     "sans-serif", "sans"};

std::string Lower(std::string_view face) {
    std::string s(face);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 may be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

template <size_t N> bool Among(const std::string& name, const std::string_view (&faces)[N]) {
    return std::find(std::begin(faces), std::end(faces), name) != std::end(faces);
}

} // namespace

bool RegisterShippedFonts() {
    // Set only at the very end, so a call that fails, for instance before the application exists,
    // is tried again by the next one.
    static bool registered = false;
    if (registered)
        return true;
    // The cast also gives null for a console-only QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QDir dir(QStringLiteral(":/fonts"));
    const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return false;
    for (const QString& file : files)
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0)
            return false;
    const auto substitute = [](const auto& faces, const QString& family) {
        for (std::string_view face : faces) {
            const QString name = QString::fromLatin1(face.data(), qsizetype(face.size()));
            // The lists contain some shipped families themselves, such as "dejavu serif"; the
            // case-blind test keeps a family from being substituted by itself.
            if (name.compare(family, Qt::CaseInsensitive) != 0)
                QFont::insertSubstitution(name, family);
        }
    };
    substitute(kSansFaces, kSans);
    substitute(kMonoFaces, kMono);
    substitute(kSerifFaces, kSerif);
    registered = true;
    return true;
}

QString ShippedFontFamily(std::string_view face) {
    // Whole names are matched, ignoring case: "Courier New" finds the monospaced family, but
    // "Courier New Bold" is in no list and falls through to sans-serif.
    const std::string name = Lower(face);
    if (Among(name, kMonoFaces))
        return kMono;
    if (Among(name, kSerifFaces))
        return kSerif;
    return kSans;
}

QFont ShippedFont(std::string_view face) {
    // The result is not needed here: if registration fails, the font still carries the shipped
    // family name and Qt picks what it can find.
    RegisterShippedFonts();
    QFont font(ShippedFontFamily(face));
    font.setHintingPreference(kShippedHinting);
    return font;
}

QStringList ShippedFontFamilies() {
    return {kSans, kMono, kSerif};
}
