#pragma once
// The import of one Borelux-2.0 input file into the open run: the file is read into an FBoreFile, stacked
// receivers are grouped, and roadways, barriers (also on structures), receivers and their shielding
// adjustments are built and stored in one transaction of the run's database, committed only when the
// whole file came in.

#include "UI/imports/FBoreFile.h"
#include "platform/base/WinTypes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class FVEPDocument;
class FPreferences;
class FPolylineObject;
class PtBase;
class PtObject;
class IProgressGauge;

inline constexpr unsigned IDS_BORE_ABORTED = 25050;
inline constexpr unsigned IDS_BORE_SAVING = 25051;
inline constexpr unsigned IDS_BORE_ENTITIES = 25052;
inline constexpr unsigned IDS_BORE_SHIELDING = 25056;
inline constexpr unsigned IDS_BORE_ADJUSTING = 25057;
inline constexpr unsigned IDS_BORE_OPENED = 25058;
inline constexpr unsigned IDS_BORE_RECEIVERS = 25059;
inline constexpr unsigned IDS_BORE_BARRIERS = 25060;
inline constexpr unsigned IDS_BORE_ROADWAYS = 25061;
inline constexpr unsigned IDS_BORE_APPLY_FIRST = 25624;
// A line the import cannot take: too long, too few values, not a number, shielding factors that do not
// fit; and a failure of the run's database.
inline constexpr unsigned IDS_BORE_LINE_TOO_LONG = 25110;
inline constexpr unsigned IDS_BORE_TOO_FEW_VALUES = 25111;
inline constexpr unsigned IDS_BORE_NOT_A_NUMBER = 25112;
inline constexpr unsigned IDS_BORE_SHIELDING_COUNT = 25113;
inline constexpr unsigned IDS_BORE_FAILED = 25114;
inline constexpr unsigned IDS_BORE_OUT_OF_RANGE = 25115;

inline constexpr const char* kBoreluxCaption = "Importing Borelux";
inline constexpr const char* kBoreluxErrorCaption = "Borelux Import Error";
inline constexpr const char* kBoreluxBreakCaption = "User Break";
inline constexpr const char* kBoreluxFilter = "Borelux-2 data (*.dat)|*.dat|";
inline constexpr const char* kBoreluxDefaultExt = "dat";
inline constexpr const char* kBoreluxDialogTitle = "Import Borelux-2.0 Input File";
inline constexpr const char* kBoreluxCheckBox = "Import Shielding Factors";
inline constexpr const char* kBoreMerFile = "..\\UI\\BOREMER";
// The longest line the file format holds.
inline constexpr std::size_t kBoreLineLength = 79;

// Takes the screen entities of each object the import stored (the view's drawing data).
class FImportedObjectSink {
public:
    virtual ~FImportedObjectSink() = default;
    virtual void AddObject(FPolylineObject* object) = 0;
};

class FBoreluxInput {
public:
    // Fetches the run's preferences and database; IsUsable tells whether both are there.
    FBoreluxInput(HWND owner, FVEPDocument& run, FImportedObjectSink* sink = nullptr);
    ~FBoreluxInput();
    FBoreluxInput(const FBoreluxInput&) = delete;
    FBoreluxInput& operator=(const FBoreluxInput&) = delete;

    bool IsUsable() const { return preferences && database; }
    // 1 when the file's objects are in the run; 0 when the file could not be opened or read, the user
    // cancelled or the database failed (the run is then as it was).
    int16 Import(const std::string& path, bool importShielding);

    // What was read (for the tests of the reader).
    const FBoreFile& File() const { return *file; }
    // Reads the whole file without building anything; false after a malformed line (reported).
    bool ReadFile(const std::string& path, bool importShielding);

private:
    enum class State { None, Section1, Roadways, Barriers, Receivers, Skip };

    bool ReadLine();
    void PushBack();
    bool IsHeader() const;
    bool ReadAll(bool importShielding);
    bool ReadRoad();
    bool ReadBarrier();
    bool TakeReceiver();
    bool ReadShielding();
    bool Cancelled() const;
    bool Step(int position);

    bool Fits();
    bool Need(int tokens);
    bool Real(int token, float& out);
    // A real that the calculation can take as a coordinate or elevation, or as a length (never negative).
    bool Coordinate(int token, float& out);
    bool Distance(int token, float& out);
    // The file's value in feet.
    double Feet(float value) const;
    bool Integer(int token, int16& out);
    bool Malformed(unsigned id, const std::string& detail = {});

    void AdjustReceiverHeights();
    bool BuildRoadways();
    bool BuildBarriers();
    bool BuildReceivers();
    bool CommitRoadways();
    bool CommitBarriers();
    bool CommitReceivers();
    void AddGraphicEntities();
    void RemoveTemporaryLinks();
    void BeginPass(const char* message, int records, const char* detail = "");
    bool Db(int16 code, int line);
    template <class T> T* Make(int line);
    float Length(float value) const;

    HWND owner;
    FVEPDocument& run;
    FImportedObjectSink* sink;
    FPreferences* preferences = nullptr;
    PtBase* database = nullptr;
    FILE* stream = nullptr;
    std::string fileName;
    std::string raw;
    std::string working;
    Tokenizer tokenizer{" ,\t", "'"};
    int lineNumber = 0;
    int16 pushedBack = 0;
    bool tooLong = false;
    int expectedReceivers = 0, expectedRoads = 0, expectedBarriers = 0;
    int receiversRead = 0, roadsRead = 0, barriersRead = 0;
    std::unique_ptr<IProgressGauge> gauge;
    std::unique_ptr<FBoreFile> file;
    State state = State::None;
    bool failed = false;
    // Every object made, held until the import ends.
    std::vector<PtObject*> made;
};
