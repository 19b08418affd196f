#pragma once
// Readers of the grid file's records: GridReader walks the records and reads text records;
// QARGridReader takes from the text records the contour type and the contour zone that this program
// stores in its own grid files.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class GridReader {
public:
    // Opens path for binary input (the binary input stream).
    explicit GridReader(const std::string& path);
    virtual ~GridReader() = default;
    GridReader(const GridReader&) = delete;
    GridReader& operator=(const GridReader&) = delete;

    bool IsOpen() const { return open; }
    // Whether the reading has reached the end of the file (or the file could not be opened).
    bool AtEnd() const { return atEnd; }

    // Moves to the next record and reads its tag and size; false (and at end) when no whole record
    // header is left.
    bool ReadRecordHeader();
    // Reads an int32 at the current position; 0 and at end when the file has no four bytes left.
    int32 ReadLong();
    bool IsEnd() const;
    bool IsText() const;
    // In a text record: the first word of its text (leading white space skipped, white space ends it).
    void ReadText(std::string& text);
    // The text of the next text record, or empty at the end record or the end of the file.
    void FindNextText(std::string& text);

    const char* Tag() const { return tag; }
    int32 Size() const { return size; }

protected:
    std::ifstream in;
    bool open = false;
    bool atEnd = false;
    bool lastRecord = false; // the current record's size points past the end of the file
    std::int64_t fileSize = 0;
    int32 recordPos = 0;
    int32 nextPos = 0;
    char tag[5] = {0, 0, 0, 0, 0};
    int32 size = 0;
};

class QARGridReader : public GridReader {
public:
    explicit QARGridReader(const std::string& path) : GridReader(path) {}

    // Fills the contour type and the zone points from the first "QAR=" and "ZONE=" texts.
    void ReadHeader();

    int16 contourType = -1; // 0 sound level, 1 noise reduction, 2 level difference, -1 none found
    int16 zonePoints = 0;
    std::vector<float> zoneX;
    std::vector<float> zoneY;

private:
    bool ReadZone(const std::string& text); // false: stop reading
};
