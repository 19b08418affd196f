#pragma once
// One object per sheet row of a table: the row base, the heading rows built from the design-time cells of
// the table's sheet and expanded from their % tokens, the blank and separator lines, note rows and the line
// an empty table shows.

#include "platform/base/WinTypes.h"
#include "platform/objdb/PtOnDemand.h"

#include <string>
#include <vector>

class FObject;
class FTableView;
class PtObject;
class TSpreadSheet;
class tablestream;

// Row flags.
inline constexpr uint16_t kRowHidden = 1;
inline constexpr uint16_t kRowInSheet = 2;
inline constexpr uint16_t kRowRewrite = 4;

// Row kinds.
inline constexpr int kRowHeading = 0;
inline constexpr int kRowData = 1;
inline constexpr int kRowNote = 2;
inline constexpr int kRowBase = -1;
inline constexpr int kRowEmptyLine = -2;

inline constexpr const char* kEmptyTableText = "  <<  This table is empty  >>  ";

class FSpreadRow {
public:
    FSpreadRow() = default;
    virtual ~FSpreadRow() = default;
    FSpreadRow(const FSpreadRow&) = delete;
    FSpreadRow& operator=(const FSpreadRow&) = delete;

    // The reference of the row's object and of its point or segment; nullptr for none.
    virtual const PtOnDemandBase* GetObjectRef() const { return nullptr; }
    virtual const PtOnDemandBase* GetSecondRef() const { return nullptr; }
    virtual void WriteCells(tablestream& /*s*/) {}
    // Puts the row's text into sheet row r: one tab-separated text fills the whole row.
    virtual void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s);
    virtual void FormatCells(TSpreadSheet& /*sheet*/, int /*r*/) {}
    // Loads the objects and hands them out held; the caller releases them.
    virtual void GetObjects(FObject*& object, PtObject*& second) {
        object = nullptr;
        second = nullptr;
    }
    virtual int GetRowKind() const { return kRowBase; }
    virtual double GetValue() const { return 0.0; }
    virtual void Recompute() {}

    uint16_t Flags = 0;
};

// A heading template row with % tokens.
class FHeaderRow : public FSpreadRow {
public:
    // Reads design row r of the sheet: its clip text as the template, border words right and top (right
    // only with withoutTop), none at the outer edges; bold.
    FHeaderRow(TSpreadSheet& sheet, int r, bool withoutTop = false);

    // Expands the template into s; the expansion replaces the previous one.
    void WriteCells(tablestream& s) override;
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override;
    int GetRowKind() const override { return kRowHeading; }

    const std::string& Template() const { return templateText; }
    const std::string& Expanded() const { return expanded; }
    bool HasExpansion() const { return hasExpansion; }
    const std::vector<uint16_t>& BorderWords() const { return borders; }
    int16 IsBold() const { return bold; }

protected:
    struct FromDesign {};
    FHeaderRow(TSpreadSheet& sheet, int r, FromDesign);

    int32 columns = 0;
    std::string templateText;
    std::string expanded;
    bool hasExpansion = false;
    std::vector<uint16_t> borders;
    int16 bold = 1;
    // The spans of the last expansion: first column and number of empty cells it covers.
    std::vector<std::pair<int, int>> spans;
};

// A column-title row: its border words are those drawn in the design.
class FColumnTitleRow : public FHeaderRow {
public:
    FColumnTitleRow(TSpreadSheet& sheet, int r);
};

// The units row under the column titles: not bold.
class FUnitsRow : public FColumnTitleRow {
public:
    FUnitsRow(TSpreadSheet& sheet, int r);
};

// Vertical lines between the columns and nothing else.
class FBlankRow : public FSpreadRow {
public:
    explicit FBlankRow(int32 columns) : columns(columns) {}
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override;
    int GetRowKind() const override { return kRowHeading; }

protected:
    int32 columns;
};

// A thin blank line.
class FSeparatorRow : public FBlankRow {
public:
    using FBlankRow::FBlankRow;
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override;
};

// An object's name, two blanks and its description in the first cell; never exported.
class FNoteRow : public FSpreadRow {
public:
    FNoteRow(PtObject* object, PtObject* second);
    ~FNoteRow() override;
    const PtOnDemandBase* GetObjectRef() const override { return &object; }
    const PtOnDemandBase* GetSecondRef() const override { return &second; }
    void WriteCells(tablestream& s) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowNote; }

private:
    PtOnDemand<PtObject> object;
    PtOnDemand<PtObject> second;
};

// The single line of a table without data rows.
class FEmptyLine : public FSpreadRow {
public:
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override;
    int GetRowKind() const override { return kRowEmptyLine; }
};

// Lets the cells of a sheet row stand alone again (a span over them is undone).
void ClearRowSpans(TSpreadSheet& sheet, int r);

// Today's date as the headings and print footers show it: day of month, full month name, year.
std::string TableDateText();
