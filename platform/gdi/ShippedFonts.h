#pragma once
// The fonts the program draws with travel inside it (resources/fonts): views, print-outs, dialogs and
// pictures then look the same on every machine, whatever fonts it has. The face names the program asks
// for ("Arial", "Helvetica", "Courier New", "Times New Roman", "MS Sans Serif", "System", ...) are mapped
// onto them.

#include <QFont>
#include <QString>
#include <QStringList>

#include <string_view>

// Registers the shipped fonts with Qt once and maps the face names onto them; needs a QGuiApplication.
// Safe to call often; false when there is no GUI application yet or a font could not be loaded.
bool RegisterShippedFonts();

// The shipped family that stands for a face name: fixed-pitch names to the monospaced one, serif names
// to the serif one, every other name (and an empty one) to the sans-serif one.
QString ShippedFontFamily(std::string_view face);

// How the shipped fonts are fitted to the pixels, whatever the machine's font configuration says: the
// widths of a text, and so every layout made from them, are then the same on every machine.
inline constexpr QFont::HintingPreference kShippedHinting = QFont::PreferVerticalHinting;

// A font of the shipped family for the face name, the shipped fonts registered first.
QFont ShippedFont(std::string_view face);

// The families the program ships, in the order sans-serif, monospaced, serif.
QStringList ShippedFontFamilies();
