/*
 * Switches the default widget font to the shipped family, keeping its size; failed registration
 * leaves that font alone.
 */
#include "platform/gui/ShippedApplicationFont.h"

#include "platform/gdi/ShippedFonts.h"

#include <QApplication>

void UseShippedApplicationFont() {
    if (!RegisterShippedFonts())
        return;
    QFont font = QApplication::font();
    font.setFamilies({ShippedFontFamily("")});
    font.setHintingPreference(kShippedHinting);
    QApplication::setFont(font);
}
