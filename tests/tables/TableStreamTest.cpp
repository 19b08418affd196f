// The table streams: how the same cells look in the sheet and in the export, the name tables, unit
// conversion and the bounded buffers.
#include "TABLES/tablestream.h"
#include "NOBJECT/Float32Converter.h"
#include "platform/objdb/PtString.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A row of four cells: an empty one, a text, a name, a number with two decimals.
void WriteSample(tablestream& s) {
    // The blank opens a cell in the sheet and leaves no trace in the export, so the same calls
    // serve both.
    PutBlank(s);
    NextCell(s);
    PutBlank(s);
    PutString(s, PtString("Main St"));
    NextCell(s);
    PutBlank(s);
    PutPavementType(s, 2);
    NextCell(s);
    PutBlank(s);
    s.precision(2);
    // 10 feet, written as 10.00 or, with the unit argument 1, as 3.05 (10 x 0.3048 = 3.048).
    Float32MetersFeet height(10.0f);
    PutConverted(s, height);
    EndRow(s);
}

} // namespace

TEST(TableStream, OneRowWrittenToTheSheetAndToTheExport) {
    spreadstream sheet(kRowStreamSize, 0);
    WriteSample(sheet);
    EXPECT_EQ(sheet.Text(), " \t Main St\t OGAC\t 10.00\r\n");
    exportstream csv(kRowStreamSize, 0);
    WriteSample(csv);
    // Texts are quoted, entries of the name tables and numbers are not; an empty cell before
    // another becomes a pair of quotes.
    EXPECT_EQ(csv.Text(), "\"\",\"Main St\",OGAC,10.00\n");
    exportstream metric(kRowStreamSize, 1);
    WriteSample(metric);
    EXPECT_EQ(metric.Text(), "\"\",\"Main St\",OGAC,3.05\n");
}

TEST(TableStream, EmptyCellsAnywhereInTheRow) {
    struct Case {
        const char* name;
        std::function<void(tablestream&)> write;
        const char* line;
    } cases[] = {
        {"empty middle",
         [](tablestream& s) {
             s.PutText("a");
             NextCell(s);
             NextCell(s);
             // 1.25 lies exactly between two decimals and goes to the even one, 1.2.
             s << 1.25;
             EndRow(s);
         },
         "\"a\",\"\",1.2\n"},
        {"empty last",
         [](tablestream& s) {
             s.PutText("a");
             // Followed by the row end, the empty cell gets no quotes.
             NextCell(s);
             EndRow(s);
         },
         "\"a\",\n"},
        {"flow control 0 is an empty cell",
         [](tablestream& s) {
             PutFlowControl(s, 0);
             NextCell(s);
             PutFlowControl(s, 3);
             EndRow(s);
         },
         "\"\",Toll\n"},
        {"a character cell is quoted",
         [](tablestream& s) {
             s.WriteChar(YesOrBlank(true));
             NextCell(s);
             // A blank written as a character is content, so it is quoted and differs from an
             // empty cell.
             s.WriteChar(YesOrBlank(false));
             EndRow(s);
         },
         "\"Y\",\" \"\n"},
        {"a quote inside a text is doubled",
         [](tablestream& s) {
             s.PutText(std::string("12\" pipe"));
             EndRow(s);
         },
         "\"12\"\" pipe\"\n"},
    };
    for (const Case& c : cases) {
        exportstream s(kRowStreamSize, 0);
        c.write(s);
        EXPECT_EQ(s.Text(), c.line) << c.name;
    }
}

TEST(TableStream, NameTablesAndUnknownIndexes) {
    const auto written = [](void (*put)(tablestream&, int), int index) {
        // No cell or row end is written, so Str() holds the bare name.
        spreadstream s(kRowStreamSize);
        put(s, index);
        return s.Str();
    };
    EXPECT_EQ(written(PutPavementType, 0), "Average");
    EXPECT_EQ(written(PutPavementType, 3), "PCC");
    // The table ends at index 3; past the end or below 0 the placeholder comes instead of a name.
    EXPECT_EQ(written(PutPavementType, 4), "<unknown>");
    EXPECT_EQ(written(PutFlowControl, 4), "Onramp");
    EXPECT_EQ(written(PutFlowControl, -1), "<unknown>");
    EXPECT_EQ(written(PutVehicleType, 4), "Motorcycles");
    EXPECT_EQ(written(PutVehicleType, 8), "User 4");
    EXPECT_EQ(written(PutVehicleType, 9), "<unknown>");
    EXPECT_EQ(written(PutMetricName, 1), "LAeq1h");
    EXPECT_EQ(written(PutMetricName, 3), "Lden");
    EXPECT_EQ(written(PutMetricName, 4), "<unknown>");
}

TEST(TableStream, NumbersAreFixedWithOneDecimalUnlessTheRowSetsAnother) {
    spreadstream s(kRowStreamSize);
    // 1234567 fits a float exactly and shows no exponent; the integer gets no decimals.
    s << 2.0 << ' ' << 1234567.0f << ' ' << 7;
    EXPECT_EQ(s.Text(), "2.0 1234567.0 7");
}

TEST(TableStream, TextBeyondTheBufferIsCutAndACutExportLineIsClosed) {
    spreadstream sheet(10);
    sheet << "0123456789ABC";
    // A stream of size 10 keeps 9 characters.
    EXPECT_EQ(sheet.Text(), "012345678");
    PtString longName(std::string(300, 'n'));
    spreadstream wide(kHeadingStreamSize);
    PutString(wide, longName);
    EXPECT_EQ(wide.Text().size(), 255u);

    exportstream csv(kRowStreamSize);
    csv << 1;
    NextCell(csv);
    csv.PutText(std::string(400, 'q'));
    EndRow(csv);
    std::string line = csv.Str();
    // The start 1," takes 3 characters, leaving room for 296 of the 400; the closing quote and the
    // line end are lost, and FinishCutLine puts both back.
    EXPECT_EQ(line.size(), 299u);
    FinishCutLine(line);
    EXPECT_EQ(line, "1,\"" + std::string(296, 'q') + "\"\n");
    std::string whole = "1,\"a\"\n";
    // A line that still has its end is left as it is.
    FinishCutLine(whole);
    EXPECT_EQ(whole, "1,\"a\"\n");
}
