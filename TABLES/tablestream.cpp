/*
 * Implements the two forms of a table row's text and the cell operations that row writers call on
 * either. A writer puts a value, then calls NextCell, and calls EndRow after the last cell. The
 * stream's virtual methods decide on separators and quoting, while numbers and the names from the
 * fixed lists go straight to the stream unquoted.
 */
#include "TABLES/tablestream.h"

#include "NOBJECT/Float32Converter.h"
#include "platform/objdb/PtString.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* kUnknown = "<unknown>";
constexpr const char* kPavementTypes[] = {"Average", "DGAC", "OGAC", "PCC"};
// Index 0 is a known value with an empty name, so it writes nothing rather than "<unknown>".
constexpr const char* kFlowControls[] = {"", "Stop", "Signal", "Toll", "Onramp"};
constexpr const char* kVehicleTypes[] = {"Autos",  "MTrucks", "HTrucks", "Buses", "Motorcycles",
                                         "User 1", "User 2",  "User 3",  "User 4"};
constexpr const char* kMetricNames[] = {"LAeq1h", "LAeq1h", "Ldn", "Lden"};

template <std::size_t N> const char* NameOf(const char* const (&names)[N], int index) {
    return index >= 0 && std::size_t(index) < N ? names[index] : kUnknown;
}
} // namespace

tablestream::tablestream(int size, int16 unitSystem)
    : FTableStreamStorage(size), memstream(storage.data(), storage.size() - 1), unitSystem(unitSystem) {
    setf(std::ios::fixed, std::ios::floatfield);
    precision(1);
}

void tablestream::WriteText(const PtString& text) {
    WriteText(text.c_str());
}

void spreadstream::WriteText(const char* text) {
    // Inserting a null character pointer into a stream is undefined, so null writes nothing here;
    // the export stream writes an empty pair of quotes for it.
    if (text)
        *this << text;
}

void exportstream::WriteText(const char* text) {
    put('"');
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"')
            put('"');
        put(*p);
    }
    put('"');
}

void exportstream::WriteChar(char c) {
    put('"');
    if (c == '"')
        put('"');
    put(c);
    put('"');
}

void exportstream::EndCell() {
    // Nothing written since the last separator means an empty cell. After "Autos", the position is
    // 8; if it is still 8 at the next call, the empty quotes are written first.
    if (Written() == endOfLastCell)
        *this << "\"\"";
    Separator();
    endOfLastCell = Written();
}

void PutBlank(tablestream& s) {
    // The export gets nothing here, so that its EndCell finds the cell empty and writes the
    // quotes.
    if (s.IsSheet())
        s.put(' ');
}

void NextCell(tablestream& s) {
    s.EndCell();
}

void EndRow(tablestream& s) {
    s << (s.IsSheet() ? "\r\n" : "\n");
}

void PutString(tablestream& s, const PtString& text) {
    const std::string& t = text.str();
    s.PutText(t.size() > 255 ? t.substr(0, 255) : t);
}

void PutConverted(tablestream& s, const Float32Converter& value) {
    s << value.GetInUnits(s.UnitSystem());
}

void PutConverted(tablestream& s, const Int16Converter& value) {
    s << value.GetInUnits(s.UnitSystem());
}

void PutPavementType(tablestream& s, int index) {
    s << NameOf(kPavementTypes, index);
}

void PutFlowControl(tablestream& s, int index) {
    s << NameOf(kFlowControls, index);
}

void PutVehicleType(tablestream& s, int index) {
    s << VehicleTypeName(index);
}

void PutMetricName(tablestream& s, int index) {
    s << MetricName(index);
}

const char* VehicleTypeName(int index) {
    return NameOf(kVehicleTypes, index);
}

const char* MetricName(int index) {
    return NameOf(kMetricNames, index);
}

char YesOrBlank(bool flag) {
    return flag ? 'Y' : ' ';
}

void FinishCutLine(std::string& line) {
    // EndRow writes the newline last, so a line that has it was not cut.
    if (!line.empty() && line.back() == '\n')
        return;
    // Quotes inside texts are doubled, so an odd count means the line was cut inside a text.
    if (std::count(line.begin(), line.end(), '"') % 2 != 0)
        line += '"';
    line += '\n';
}
