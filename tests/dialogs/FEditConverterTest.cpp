// Edit fields bound to the run's unit converters, in a real dialog.

#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"

#include "NOBJECT/Float32Converter.h"
#include "platform/base/ScriptedServices.h"
#include "platform/gui/TDialog.h"

#include "gui/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

namespace {

// Moves heights and temperatures between stored values and a dialog's edit fields, in both unit
// systems. TRANSFER_SET writes the converted number into the field and the unit into its label;
// TRANSFER_GET converts the text back to feet or degrees F, and only if the field's validator
// accepts it. The fixture builds one height field for 0 to 999999, and some tests add further
// fields to the same dialog.
enum { IDC_HEIGHT = 201, IDC_HEIGHT_LABEL = 221, IDC_TEMPERATURE = 202, IDC_TEMPERATURE_LABEL = 222 };
constexpr int16 kEnglish = 0;
constexpr int16 kMetric = 1;

class EditConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.AddStatic(IDC_HEIGHT_LABEL, "Avg. Height");
        height =
            std::make_unique<FFloat32EditConverter>(dialog, IDC_HEIGHT, 11, IDC_HEIGHT_LABEL,
                                                    std::make_unique<FFloat32RangeValidator>(0, 999999, 11));
    }
    std::string Label() const { return dialog.GetDlgItemText(IDC_HEIGHT_LABEL); }
    std::string Text() const { return dialog.GetDlgItemText(IDC_HEIGHT); }

    QApplication& app = GuiTestApp(); // before the first widget
    ScriptedMessageBox boxes;
    TDialog dialog;
    // Declared after the dialog, so it is destroyed before the dialog it was built on.
    std::unique_ptr<FFloat32EditConverter> height;
};

// One converter is used for three transfers in a row, because the unit has to be added to the
// caption as first read, not to the label as last shown. 12 ft / 3.2808 gives the 3.66 m of the
// last transfer.
TEST_F(EditConverterTest, TheLabelIsReadOnceAndShowsTheUnitOfTheRunsSystem) {
    Float32MetersFeet stored(12.0f);
    EXPECT_EQ(height->Edit()->maxLength(), 10);
    EXPECT_EQ(height->TransferValue(stored, kEnglish, TRANSFER_SET), 4);
    EXPECT_EQ(Label(), "Avg. Height (ft):");
    EXPECT_EQ(Text(), "12.00");
    height->TransferValue(stored, kEnglish, TRANSFER_SET);
    EXPECT_EQ(Label(), "Avg. Height (ft):") << "the unit is not repeated";
    height->TransferValue(stored, kMetric, TRANSFER_SET);
    EXPECT_EQ(Label(), "Avg. Height (m):") << "the earlier unit is not kept";
    EXPECT_EQ(Text(), "3.66");
    EXPECT_EQ(height->LabelText(), "Avg. Height");
}

// 3.50 m is kept as about 11.483 ft, which gives 3.50 again in metric and 11.48 in English units.
TEST_F(EditConverterTest, AMetricEntryIsStoredInFeetAndShownAgainUnchanged) {
    Float32MetersFeet stored(0.0f);
    height->Edit()->setText("3.50");
    EXPECT_EQ(height->TransferValue(stored, kMetric, TRANSFER_GET), 4);
    EXPECT_NEAR(stored.value, 3.5 * 3.280839895, 1e-4);
    // Emptied so that the text compared below can only come from the stored value.
    height->Edit()->clear();
    height->TransferValue(stored, kMetric, TRANSFER_SET);
    EXPECT_EQ(Text(), "3.50");
    height->TransferValue(stored, kEnglish, TRANSFER_SET);
    EXPECT_EQ(Text(), "11.48");
}

// The three texts are no number at all, one below the minimum of 0 and one above the maximum of
// 999999. The comparison is exact, so even a change in the last bit would fail.
TEST_F(EditConverterTest, AnInvalidTextLeavesTheStoredValueAlone) {
    Float32MetersFeet stored(12.0f);
    for (const char* text : {"", "-3", "1000000"}) {
        height->Edit()->setText(text);
        height->TransferValue(stored, kMetric, TRANSFER_GET);
        EXPECT_EQ(stored.value, 12.0f) << "\"" << text << "\" must not touch the value, not even by rounding";
    }
}

TEST_F(EditConverterTest, AnInvalidTextInAMetricRunDoesNotDriftTheStoredValueByARoundTrip) {
    dialog.AddStatic(IDC_TEMPERATURE_LABEL, "Temperature");
    FInt16EditConverter temperature(dialog, IDC_TEMPERATURE, 7, IDC_TEMPERATURE_LABEL,
                                    std::make_unique<FInt16RangeValidator>(-999, 999, 7));
    // Both values come back changed from metric and back: 70 F is 21 C, and 21 C is 69 F; 0.45 ft
    // comes back in its last bit.
    Int16DegreesCtoF degrees(70);
    Int16DegreesCtoF roundTrip(70);
    roundTrip.SetInUnits(kMetric, roundTrip.GetInUnits(kMetric));
    // Guards the choice of starting value: if 70 survived the trip, the loop below would pass even
    // for a converter that writes the old value back through metric units. The assertion on feet
    // does the same for 0.45.
    ASSERT_NE(roundTrip.value, 70);
    Float32MetersFeet feet(0.45f);
    Float32MetersFeet feetTrip(0.45f);
    feetTrip.SetInUnits(kMetric, float(feetTrip.GetInUnits(kMetric)));
    ASSERT_NE(feetTrip.value, 0.45f);

    // Each text is invalid for both fields: -1000 is below -999 as well as below 0, and 1000000 is
    // above both maxima.
    for (const char* text : {"", "-1000", "abc", "2x", "1000000"}) {
        temperature.Edit()->setText(text);
        temperature.TransferValue(degrees, kMetric, TRANSFER_GET);
        EXPECT_EQ(degrees.value, 70) << "\"" << text << "\"";
        height->Edit()->setText(text);
        height->TransferValue(feet, kMetric, TRANSFER_GET);
        EXPECT_EQ(feet.value, 0.45f) << "\"" << text << "\"";
    }
}

// A float near 1e8 has steps of 8, so 99999999 is held as 100000000, which is exactly the
// validator's upper limit. Its text has 12 characters, more than the 11 the field is built with,
// and cutting it would change the value on the next TRANSFER_GET.
TEST_F(EditConverterTest, AValueLongerThanTheFieldIsShownWhole) {
    FFloat32EditConverter wide(dialog, 203, 11, 223,
                               std::make_unique<FFloat32RangeValidator>(-1e8f, 1e8f, 11));
    Float32MetersFeet stored(99999999.0f);
    wide.TransferValue(stored, kEnglish, TRANSFER_SET);
    EXPECT_EQ(dialog.GetDlgItemText(203), "100000000.00");
    std::string text = dialog.GetDlgItemText(203);
    float back = 0;
    wide.Validator().Transfer(text, &back, TRANSFER_GET);
    EXPECT_EQ(back, stored.value) << "applying the dialog again keeps the value";
}

// The return value goes with the size of the stored type: 2 here, 4 for the float fields. 68 F is
// shown as 20 C, and 25 C is stored as 25 * 9 / 5 + 32 = 77 F.
TEST_F(EditConverterTest, SixteenBitConvertersTakeDegreesAndRefuseWhatWouldWrap) {
    dialog.AddStatic(IDC_TEMPERATURE_LABEL, "Temperature");
    FInt16EditConverter temperature(dialog, IDC_TEMPERATURE, 7, IDC_TEMPERATURE_LABEL,
                                    std::make_unique<FInt16RangeValidator>(-999, 999, 7));
    Int16DegreesCtoF stored(68);
    EXPECT_EQ(temperature.TransferValue(stored, kMetric, TRANSFER_SET), 2);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TEMPERATURE_LABEL), "Temperature (deg C):");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TEMPERATURE), "20");
    // 65556 - 65536 = 20 lies within -999 to 999, so a range check made after narrowing to 16 bits
    // would accept it.
    temperature.Edit()->setText("65556"); // 20 once kept to 16 bits
    temperature.TransferValue(stored, kEnglish, TRANSFER_GET);
    EXPECT_EQ(stored.value, 68);
    temperature.Edit()->setText("25");
    temperature.TransferValue(stored, kMetric, TRANSFER_GET);
    EXPECT_EQ(stored.value, 77);
    temperature.TransferValue(stored, kEnglish, TRANSFER_SET);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TEMPERATURE_LABEL), "Temperature (deg F):");
}

} // namespace
