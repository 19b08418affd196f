// The dialogs' validators in every configuration in use, typed into real edit fields.

#include "UI/dialogs/FValidators.h"

#include "platform/base/ScriptedServices.h"
#include "platform/gui/TDialog.h"

#include "gui/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Make = std::function<std::unique_ptr<TValidator>()>;

// Each row holds a factory rather than a validator, so every loop that walks the table builds a
// fresh one and no state passes from row to row.
struct Configuration {
    const char* name;
    Make make;
    const char* message; // the range message
    // Whole texts with their verdict.
    std::vector<std::pair<std::string, bool>> texts;
};

// The bounds, the width and the format pointer are captured by value, but the characters behind
// format are not copied, so pass a literal or something else that outlives the returned factory. A
// null format leaves the layout to the validator: 1234.56 is then written as "1234.56", and with
// "%.1f" as "1234.6".
Make Float(float min, float max, int16 width, const char* format = nullptr) {
    return [=] { return std::make_unique<FFloat32RangeValidator>(min, max, width, format); };
}
Make Int16(int16 min, int16 max, int16 width) {
    return [=] { return std::make_unique<FInt16RangeValidator>(min, max, width); };
}
Make Int32(int32 min, int32 max, int16 width) {
    return [=] { return std::make_unique<FInt32RangeValidator>(min, max, width); };
}

// The table is built at the first call and lives until the program ends, so the reference handed
// out stays valid for every test.
const std::vector<Configuration>& Configurations() {
    // The texts sit on the bounds and just past them, and on numbers that would wrap into range if
    // they were cut to the field's size. For 16 bits, 65556 - 65536 = 20 and -66535 + 65536 =
    // -999; for 32 bits, 4294967316 - 4294967296 = 20 and 4295967295 - 4294967296 = 999999. All of
    // these must be refused. Floats near 1e8 are 8 apart, so 100000010 becomes 100000008 and is
    // out of range. "1e2" is refused although 100 lies within 0 to 300.
    static const std::vector<Configuration> all = {
        {"float -1e8..1e8",
         Float(-1e8f, 1e8f, 14),
         "Value not in range -100000000.000000 to 100000000.000000",
         {{"-100000000", true},
          {"100000000", true},
          {"100000001", true} /* rounds to 1e8 as a float */,
          {"100000010", false},
          {"-5.25", true},
          {"1.2.3", false},
          {"", false}}},
        {"float 0..999999",
         Float(0, 999999, 11),
         "Value not in range 0.000000 to 999999.000000",
         {{"0", true}, {"999999", true}, {"999999.5", false}, {"-0.5", false}, {"12.34", true}}},
        {"float -99999..999999",
         Float(-99999, 999999, 11),
         "Value not in range -99999.000000 to 999999.000000",
         {{"-99999", true}, {"-99999.01", false}, {"999999", true}, {"1000000", false}}},
        {"float 0..99999",
         Float(0, 99999, 11),
         "Value not in range 0.000000 to 99999.000000",
         {{"99999", true}, {"99999.1", false}, {"0.0", true}}},
        {"float 0..999",
         Float(0, 999, 6),
         "Value not in range 0.000000 to 999.000000",
         {{"999", true}, {"999.01", false}, {"0", true}}},
        {"float -999..999",
         Float(-999, 999, 6),
         "Value not in range -999.000000 to 999.000000",
         {{"-999", true}, {"-999.5", false}, {"999", true}}},
        {"float 0..300 %.1f",
         Float(0, 300, 11, "%.1f"),
         "Value not in range 0.000000 to 300.000000",
         {{"300", true}, {"300.1", false}, {"0", true}, {"1e2", false}}},
        {"float 0..1",
         Float(0, 1, 11),
         "Value not in range 0.000000 to 1.000000",
         {{"1", true}, {"1.01", false}, {"0.35", true}}},
        {"int16 0..30000",
         Int16(0, 30000, 7),
         "Value not in range 0 to 30000",
         // 70000 kept to 16 bits would be 4464, inside the range: it is refused.
         {{"30000", true}, {"30001", false}, {"70000", false}, {"65536", false}, {"0", true}, {"+5", true}}},
        {"int16 0..9999",
         Int16(0, 9999, 7),
         "Value not in range 0 to 9999",
         {{"9999", true}, {"10000", false}}},
        {"int16 0..99", Int16(0, 99, 7), "Value not in range 0 to 99", {{"99", true}, {"100", false}}},
        {"int16 20..80",
         Int16(20, 80, 7),
         "Value not in range 20 to 80",
         {{"20", true}, {"19", false}, {"80", true}, {"81", false}, {"65556", false}}},
        {"int16 -999..999",
         Int16(-999, 999, 7),
         "Value not in range -999 to 999",
         {{"-999", true}, {"-1000", false}, {"999", true}, {"-66535", false}}},
        {"int16 0..100", Int16(0, 100, 3), "Value not in range 0 to 100", {{"100", true}, {"101", false}}},
        {"int32 0..999999",
         Int32(0, 999999, 10),
         "Value not in range 0 to 999999",
         {{"999999", true}, {"1000000", false}, {"4295967295", false}, {"99999999999999999999", false}}},
        {"int32 0..30000",
         Int32(0, 30000, 10),
         "Value not in range 0 to 30000",
         {{"30000", true}, {"30001", false}}},
        {"int32 20..30000",
         Int32(20, 30000, 10),
         "Value not in range 20 to 30000",
         {{"20", true}, {"19", false}, {"4294967316", false}}},
    };
    return all;
}

// The hint a refused key shows names exactly what the field takes: a minus sign only where its range goes
// below 0, a decimal point only where it takes decimals; a sheet cell without a range takes both signs.
// A field that takes only the characters of a set.
struct CharacterField : TFilterValidator {
    using TFilterValidator::TFilterValidator;
    // These two stubs show no box and move no bytes, because only InputHint is asked of this type.
    void Error(QWidget*) override {}
    int Transfer(std::string&, void*, int) override { return 0; }
};
// In the set, "0-9" is a span, while a dash after it stands for itself: "0-9-" must give the hint
// with a minus sign. The validator is a temporary, and the hint is returned by value, so it
// outlives it.
std::string CharacterHint(const char* set) {
    return CharacterField(set).InputHint();
}

// The hint is a callable, so nothing is computed until the test runs the row, and kind labels the
// row in a failure.
struct Hint {
    const char* kind;
    std::function<std::string()> hint;
    const char* expected;
};
// The bounds appear here in their short form, "2.25", where the range message of a float validator
// prints six decimals. For NumberInputHint, bounds of 0 and 0 mean no range: the hint then names
// no numbers and includes the minus sign, although the minimum is not below 0.
const std::vector<Hint>& Hints() {
    static const std::vector<Hint> all = {
        {"int16 0..30000", [] { return Int16(0, 30000, 7)()->InputHint(); }, "Digits only, 0 to 30000"},
        {"int16 -999..999", [] { return Int16(-999, 999, 7)()->InputHint(); },
         "Digits and a minus sign only, -999 to 999"},
        {"int32 0..999999", [] { return Int32(0, 999999, 10)()->InputHint(); }, "Digits only, 0 to 999999"},
        {"int32 -5..5", [] { return Int32(-5, 5, 10)()->InputHint(); }, "Digits and a minus sign only, -5 to 5"},
        {"float 0..1", [] { return Float(0, 1, 11)()->InputHint(); }, "Digits and a decimal point only, 0 to 1"},
        {"float -999..999", [] { return Float(-999, 999, 6)()->InputHint(); },
         "Digits, a minus sign and a decimal point only, -999 to 999"},
        {"filter 0-9", [] { return CharacterHint("0-9"); }, "Digits only"},
        {"filter 0-9-", [] { return CharacterHint("0-9-"); }, "Digits and a minus sign only"},
        {"filter 0-9.", [] { return CharacterHint("0-9."); }, "Digits and a decimal point only"},
        {"filter 0-9-.", [] { return CharacterHint("0-9-."); },
         "Digits, a minus sign and a decimal point only"},
        {"sheet integer", [] { return NumberInputHint(false, 0, 0); }, "Digits and a minus sign only"},
        {"sheet float", [] { return NumberInputHint(true, 0, 0); }, "Digits, a minus sign and a decimal point only"},
        {"sheet integer 1..99", [] { return NumberInputHint(false, 1, 99); }, "Digits only, 1 to 99"},
        {"sheet float -1.5..2.25", [] { return NumberInputHint(true, -1.5, 2.25); },
         "Digits, a minus sign and a decimal point only, -1.5 to 2.25"},
    };
    return all;
}

// GoogleTest builds a new fixture for each test, so the record of message boxes starts empty every
// time. Qt widgets need an application object first, which is why GuiTestApp is called in SetUp
// and not in the tests that build dialogs.
class ValidatorsTest : public ::testing::Test {
protected:
    enum { IDC_FIELD = 101, IDC_OTHER = 102 };
    void SetUp() override { GuiTestApp(); }
    ScriptedMessageBox boxes;
};

// Each configuration is checked twice over: its verdict on whole texts, then the box that Error
// shows. The row's name is added to the text and message checks, since one loop covers all the
// rows.
TEST_F(ValidatorsTest, EveryConfigurationKeepsItsRangeAndShowsItsMessage) {
    for (const Configuration& c : Configurations()) {
        std::unique_ptr<TValidator> v = c.make();
        for (const auto& [text, valid] : c.texts)
            EXPECT_EQ(v->IsValid(text), valid) << c.name << ": \"" << text << "\"";
        // The record is cleared for each row, so the count of 1 below belongs to this row's Error
        // call alone.
        boxes.ClearRecord();
        v->Error(nullptr);
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(boxes.Last().text, c.message) << c.name;
        EXPECT_EQ(boxes.Last().caption, "KOLM QAR");
        // The style is split by its masks. MB_OK is 0, so it can only be recognised by comparing
        // the whole button part, not by testing a bit.
        EXPECT_EQ(boxes.Last().style & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(boxes.Last().style & MB_TYPEMASK, MB_OK);
    }
}

// Keystrokes into a real field: the minus sign only where the minimum is negative, never letters.
TEST_F(ValidatorsTest, TheFieldFiltersWhatIsTypedByConfiguration) {
    // The buffer is the size given to the edit, with one place kept for the terminator, and shown
    // is what remains after the refused keys are dropped.
    struct Case {
        Make make;
        int buffer;
        const char* typed;
        const char* shown;
    };
    // A refused key is skipped and typing goes on: "-7a0.0" in a field from 0 to 30000 loses the
    // minus, the letter and the point, and leaves "700". A plus sign is taken by the integer
    // fields, so "+12-3" leaves "+123".
    const std::vector<Case> cases = {
        {Float(0, 300, 11, "%.1f"), 20, "-12.5x", "12.5"},
        {Float(-999, 999, 6), 20, "-12.5x", "-12.5"},
        {Int16(0, 30000, 7), 7, "-7a0.0", "700"},
        {Int16(-999, 999, 7), 7, "-7a0.", "-70"},
        {Int32(0, 999999, 10), 10, "+12-3", "+123"},
        {Int16(0, 100, 3), 3, "1000", "10"}, // a 3-character buffer holds two
    };
    for (const Case& c : cases) {
        // Every case has a dialog of its own, so the same control id can be used again. The edit
        // is added before the validator is attached to its id.
        TDialog dialog;
        QLineEdit* edit = dialog.AddEdit(IDC_FIELD, c.buffer);
        dialog.SetValidator(IDC_FIELD, c.make());
        dialog.show();
        edit->setFocus();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.typed;
    }
}

// The text is made of allowed characters and fits the buffer, so no key is refused and the range
// check comes only when the field loses the focus.
TEST_F(ValidatorsTest, LeavingAFieldWithTextBeyondSixteenBitsShowsTheRangeAndKeepsTheText) {
    TDialog dialog;
    QLineEdit* edit = dialog.AddEdit(IDC_FIELD, 7);
    QLineEdit* other = dialog.AddEdit(IDC_OTHER, 7);
    dialog.AddButton(IDOK, "OK");
    TValidatedEdit* field =
        dialog.SetValidator(IDC_FIELD, std::make_unique<FInt16RangeValidator>(0, 30000, 7));
    dialog.show();
    // Qt sends focus events only within the active window. Without this call, moving the focus
    // below would not make the field check its text.
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    QTest::keyClicks(edit, "70000");
    other->setFocus();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Value not in range 0 to 30000");
    EXPECT_EQ(edit->text().toStdString(), "70000") << "nothing typed is lost";

    // The value starts at 12 so that an unwanted write would show: 70000 cut to 16 bits is 70000 -
    // 65536 = 4464. Transfer still returns the size, 2, for text it does not store, so its result
    // does not tell whether a value was read.
    int16 value = 12;
    std::string text = edit->text().toStdString();
    EXPECT_EQ(field->Validator().Transfer(text, &value, TRANSFER_GET), 2);
    EXPECT_EQ(value, 12) << "never read as 4464";

    QTest::mouseClick(dialog.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "OK refuses the dialog while the field is out of range";
}

// Transfer returns the number of bytes its value takes in a record: 2 for int16, 4 for int32 and
// float.
TEST_F(ValidatorsTest, TransfersUseEachFormatAndSize) {
    struct Case {
        Make make;
        int size;
        const char* shown; // the value 1234.56 (or 1234) written back
    };
    float f = 1234.56f;
    int16 s = 1234;
    int32 l = 1234;
    // The pointers are untyped, so each must point to a variable of exactly the type its validator
    // handles. Setting does not check the range: 1234.56 is written out by the validator for 0 to
    // 300 as well.
    const std::vector<std::pair<Case, void*>> cases = {
        {{Float(0, 999999, 11), 4, "1234.56"}, &f},
        {{Float(0, 300, 11, "%.1f"), 4, "1234.6"}, &f},
        {{Int16(0, 30000, 7), 2, "1234"}, &s},
        {{Int32(0, 999999, 10), 4, "1234"}, &l},
    };
    for (const auto& [c, value] : cases) {
        std::unique_ptr<TValidator> v = c.make();
        std::string text;
        EXPECT_EQ(v->Transfer(text, value, TRANSFER_SET), c.size);
        EXPECT_EQ(text, c.shown);
        // With transferOption off, the validator takes no part in the transfer and reports 0
        // bytes.
        v->transferOption = false;
        EXPECT_EQ(v->Transfer(text, value, TRANSFER_SET), 0);
    }
    // The opposite direction: the text is read into l, which held 1234 until now, so the loop
    // above has to come first.
    FInt32RangeValidator wide(20, 30000, 10);
    std::string text = "30000";
    EXPECT_EQ(wide.Transfer(text, &l, TRANSFER_GET), 4);
    EXPECT_EQ(l, 30000);
}

// The picture accepts each of the four names as a whole, and the message is the policy text behind
// the given id instead of a range.
TEST_F(ValidatorsTest, PavementPictureAcceptsTheFourNamesWithItsPolicyMessage) {
    FPictureValidator v(kPavementPicture, IDS_PAVEMENT_POLICY, false);
    for (const char* name : {"Average", "DGAC", "OGAC", "PCC"})
        EXPECT_TRUE(v.IsValid(name)) << name;
    EXPECT_FALSE(v.IsValid("Open graded"));
    // Only "OGAC" begins with an O, so a picture with automatic fill could complete the name from
    // this one letter. IsValidInput takes the text by reference and could change it; the false
    // passed to the constructor keeps it as typed.
    std::string typed = "O";
    EXPECT_TRUE(v.IsValidInput(typed, false));
    EXPECT_EQ(typed, "O") << "no automatic fill";
    v.Error(nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Pavement Type should be Average. SEE KOLM POLICY.");
    EXPECT_EQ(boxes.Last().caption, "KOLM QAR");
}

} // namespace

TEST_F(ValidatorsTest, TheRefusedKeyHintNamesTheSignAndThePointTheFieldTakes) {
    // The checks do not stop at a mismatch, so one run reports every row whose hint differs.
    for (const Hint& h : Hints())
        EXPECT_EQ(h.hint(), h.expected) << h.kind;
}
