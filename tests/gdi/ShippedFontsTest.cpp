// The fonts the program ships: every face name it asks for resolves to one of them, on the device context
// and in fonts made by name, whatever fonts the machine has.

#include "platform/gdi/ShippedFonts.h"
#include "platform/gdi/TPainterDC.h"

#include "gdi/GdiTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QRawFont>

namespace {

struct Face {
    const char* name;
    const char* family;
};
// The names the program, its dialogs and the drawing layer ask for, and a name nothing knows.
constexpr Face kFaces[] = {{"Arial", "DejaVu Sans"},
                           {"Helvetica", "DejaVu Sans"},
                           {"Helv", "DejaVu Sans"},
                           {"MS Sans Serif", "DejaVu Sans"},
                           {"System", "DejaVu Sans"},
                           {"", "DejaVu Sans"},
                           {"Some Face Nobody Has", "DejaVu Sans"},
                           {"Courier New", "DejaVu Sans Mono"},
                           {"courier", "DejaVu Sans Mono"},
                           {"Times New Roman", "DejaVu Serif"},
                           {"Tms Rmn", "DejaVu Serif"}};

class ShippedFontsTest : public ::testing::TestWithParam<Face> {
protected:
    void SetUp() override {
        GdiTestApp();
        ASSERT_TRUE(RegisterShippedFonts());
    }
};

TEST_P(ShippedFontsTest, TheFaceResolvesToAShippedFamily) {
    const Face face = GetParam();
    EXPECT_EQ(ShippedFontFamily(face.name).toStdString(), face.family);
    EXPECT_TRUE(ShippedFontFamilies().contains(QFontInfo(ShippedFont(face.name)).family()))
        << QFontInfo(ShippedFont(face.name)).family().toStdString();
    // A font made by the bare name elsewhere finds the shipped family before the machine's own.
    if (*face.name && std::string_view(face.name) != "Some Face Nobody Has") {
        EXPECT_EQ(QFontInfo(QFont(face.name)).family().toStdString(), face.family);
    }

    // The device context measures and draws in that family, in normal and bold weight.
    for (int weight : {FW_NORMAL, FW_BOLD}) {
        QImage image(200, 40, QImage::Format_RGB32);
        TPainterDC dc(&image);
        dc.SelectFont({face.name, -12, weight});
        QFont want(face.family);
        want.setPixelSize(12);
        want.setBold(weight == FW_BOLD);
        want.setStyleStrategy(QFont::NoAntialias);
        ASSERT_EQ(QFontInfo(want).family().toStdString(), face.family);
        const QFontMetrics fm(want);
        const TEXTMETRIC tm = dc.GetTextMetrics();
        EXPECT_EQ(tm.tmAscent, fm.ascent());
        EXPECT_EQ(tm.tmDescent, fm.descent());
        EXPECT_EQ(tm.tmMaxCharWidth, fm.maxWidth());
        EXPECT_EQ(dc.GetTextExtent("Route 9 Widening").x, fm.horizontalAdvance("Route 9 Widening"));
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, ShippedFontsTest, ::testing::ValuesIn(kFaces));

TEST(ShippedFontFiles, EveryBuiltInFontIsOfAShippedFamilyAndItsLicenceIsBeside) {
    GdiTestApp();
    const QDir dir(":/fonts");
    const QStringList files = dir.entryList({"*.ttf"}, QDir::Files);
    ASSERT_GE(files.size(), 3);
    QStringList families;
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QRawFont raw(file.readAll(), 12);
        ASSERT_TRUE(raw.isValid()) << name.toStdString();
        EXPECT_TRUE(ShippedFontFamilies().contains(raw.familyName())) << raw.familyName().toStdString();
        families << raw.familyName();
    }
    for (const QString& family : ShippedFontFamilies())
        EXPECT_TRUE(families.contains(family)) << family.toStdString() << " is shipped";
    QFile licence(dir.filePath("LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("Bitstream Vera"));
}

} // namespace
