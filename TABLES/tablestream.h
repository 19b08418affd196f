#pragma once
// The streams every table row writes its cells through. A row writes its cells once; the stream decides how
// they look: the sheet stream makes the tab-separated text put into a sheet row, the export stream one line
// of a comma-separated file. Numbers are written in fixed notation, 1 decimal unless the row sets another.

#include "CALCSND/debugstream.h"
#include "platform/base/WinTypes.h"

#include <ostream>
#include <string>
#include <vector>

class Float32Converter;
class Int16Converter;
class PtString;
class FTableView;

// Buffer sizes: a data row, a heading row; both hold the row's text and its terminating NUL.
inline constexpr int kRowStreamSize = 300;
inline constexpr int kHeadingStreamSize = 500;

// The buffer a table stream writes into; it is made before the stream over it.
struct FTableStreamStorage {
    explicit FTableStreamStorage(int size) : storage(std::size_t(size > 1 ? size : 1)) {}
    std::vector<char> storage;
};

// A stream of size characters holds size - 1 of text and the terminating NUL; what goes beyond is dropped.
class tablestream : private FTableStreamStorage, public memstream {
public:
    // Fixed notation, 1 decimal; the converters write in unitSystem (0 English, 1 metric).
    tablestream(int size, int16 unitSystem = 0);
    ~tablestream() override = default;

    std::string Str() const { return std::string(Text()); }
    std::size_t Written() const { return Text().size(); }

    virtual void Separator() {}
    virtual void WriteText(const char* /*text*/) {}
    virtual void WriteText(const std::string& text) { WriteText(text.c_str()); }
    virtual void WriteText(const PtString& text);
    virtual void WriteChar(char /*c*/) {}
    virtual bool IsSheet() const { return false; }
    virtual bool SupportsSpans() const { return false; }
    void PutText(const char* text) { WriteText(text); }
    void PutText(const std::string& text) { WriteText(text); }
    void PutText(const PtString& text) { WriteText(text); }
    virtual void EndCell() { Separator(); }

    int16 UnitSystem() const { return unitSystem; }
    // The table whose heading is expanded; none but for heading rows.
    FTableView* Table() const { return table; }
    void SetTable(FTableView* t) { table = t; }

private:
    int16 unitSystem;
    FTableView* table = nullptr;
};

// The clip text of a sheet row: cells separated by tabs, the row ended by CR LF.
class spreadstream : public tablestream {
public:
    using tablestream::tablestream;
    using tablestream::WriteText;
    void Separator() override { put('\t'); }
    void WriteText(const char* text) override;
    void WriteChar(char c) override { put(c); }
    bool IsSheet() const override { return true; }
    bool SupportsSpans() const override { return true; }
};

// One line of a comma-separated file: texts in double quotes (a quote inside is doubled, so the cell reads
// back whole), an empty cell as two double quotes, no comma after the last cell.
class exportstream : public tablestream {
public:
    using tablestream::tablestream;
    using tablestream::WriteText;
    void Separator() override { put(','); }
    void WriteText(const char* text) override;
    void WriteChar(char c) override;
    void EndCell() override;
    // Where the last cell ended; set to 0 before each row.
    void SetEndOfLastCell(std::size_t at) { endOfLastCell = at; }

private:
    std::size_t endOfLastCell = 0;
};

// A line of the export that was cut at its buffer's end: an open quoted text is closed and the line ended,
// so the file stays one row per line.
void FinishCutLine(std::string& line);

// The cell operations of every row writer.
void PutBlank(tablestream& s);
void NextCell(tablestream& s);
void EndRow(tablestream& s);
// The string's text, at most 255 characters, as a text cell.
void PutString(tablestream& s, const PtString& text);
// The converter's value in the stream's unit system, with the stream's notation and precision.
void PutConverted(tablestream& s, const Float32Converter& value);
void PutConverted(tablestream& s, const Int16Converter& value);
// Names written as characters, never quoted; an index outside the table writes "<unknown>".
void PutPavementType(tablestream& s, int index);
void PutFlowControl(tablestream& s, int index);
void PutVehicleType(tablestream& s, int index);
void PutMetricName(tablestream& s, int index);
// The vehicle and noise-descriptor names themselves.
const char* VehicleTypeName(int index);
const char* MetricName(int index);
// 'Y' for true, a blank for false.
char YesOrBlank(bool flag);
