// The program started as a user starts it sets its widgets, its About box and its print-outs in the fonts
// it ships, and the About box names them and their licence.

#include "planview/PlanViewFixture.h"

#include "UI/shell/AboutDialog.h"
#include "platform/gdi/ShippedFonts.h"

#include <QFontInfo>
#include <QLabel>
#include <QTimer>

namespace {

using ProgramFonts = PlanViewTest;

bool Shipped(const QFont& font) {
    return ShippedFontFamilies().contains(QFontInfo(font).family());
}

TEST_F(ProgramFonts, WidgetsAndTheAboutBoxUseTheShippedFontsAndTheBoxNamesThem) {
    EXPECT_TRUE(Shipped(QApplication::font())) << QFontInfo(QApplication::font()).family().toStdString();
    for (QWidget* w : app->Frame()->findChildren<QWidget*>())
        EXPECT_TRUE(Shipped(w->font())) << w->metaObject()->className();

    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* about = dynamic_cast<AboutDialog*>(modal);
        if (about) {
            shown = true;
            EXPECT_TRUE(Shipped(about->font()));
            for (QWidget* w : about->findChildren<QWidget*>())
                EXPECT_TRUE(Shipped(w->font())) << w->metaObject()->className();
            auto* notice = about->findChild<QLabel*>("ShippedFonts");
            EXPECT_NE(notice, nullptr);
            if (notice) {
                const std::string text = notice->text().toStdString();
                for (const QString& family : ShippedFontFamilies())
                    EXPECT_NE(text.find(family.toStdString()), std::string::npos) << text;
                EXPECT_NE(text.find("Bitstream Vera Fonts licence"), std::string::npos) << text;
            }
        }
        if (modal)
            modal->close();
    });
    Choose(24389); // Help > About QAR
    EXPECT_TRUE(shown);
}

} // namespace
