/*
 * Reads a text file of roadways, barriers and receivers into an FBoreFile, then creates the
 * matching database objects and stores them in one transaction. Import drives the sequence:
 * ReadFile parses, AdjustReceiverHeights regroups stacked receivers, the Build methods create
 * objects and the Commit methods link and store them. Roadways come first because barriers and
 * receivers refer to them by number. The made list holds a reference to what was created until
 * RemoveTemporaryLinks releases it. The failed flag, set by the first parse or database error,
 * silences later ones and ends the work; cancelling is polled from the gauge between steps.
 */
#include "UI/imports/FBoreluxInput.h"

#include "CALCSND/inputcheck/CheckRanges.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtCodes.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>

namespace {

constexpr int kMessageSize = 1024;
constexpr float kReceiverHeightFt = 5.0f;
constexpr double kFeetPerMetre = 3.280839895;
constexpr double kMetresPerFoot = 0.3048;

std::string Text(unsigned id) {
    FResourceString text(ApplicationModule(), kMessageSize);
    return text.Load(id);
}

// Fills in a resource message printf-style, so the arguments must match its placeholders in number
// and type. A result that outgrows the buffer is cut at its end.
std::string Format(unsigned id, ...) {
    const std::string format = Text(id);
    char out[kMessageSize + 256];
    va_list args;
    va_start(args, id);
    std::vsnprintf(out, sizeof out, format.c_str(), args);
    va_end(args);
    return out;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Accepts a token only if strtod consumes all of it, so "12ft" is refused. The 3.0e38 bound keeps
// the later cast within float: 1e39 is a valid double but has no float value. On failure out keeps
// its old value.
bool ParseReal(const std::string& token, float& out) {
    if (token.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        return false;
    out = float(v);
    return true;
}

// The whole token must be a decimal integer within the two limits, both included; "12.0" is
// refused because strtol stops at the point. On failure out is untouched, which lets a caller
// preset a fallback.
bool ParseInteger(const std::string& token, long minimum, long maximum, long& out) {
    if (token.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(token.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < minimum || v > maximum)
        return false;
    out = v;
    return true;
}

} // namespace

FBoreluxInput::FBoreluxInput(HWND owner, FVEPDocument& run, FImportedObjectSink* sink)
    : owner(owner), run(run), sink(sink), file(std::make_unique<FBoreFile>()) {
    preferences = run.GetPreferences();
    database = run.GetDatabase();
}

// The database objects go before the preferences. After a finished Import the made list is already
// empty and the first call only clears pointers. The stream is open here only if reading did not
// run to its end.
FBoreluxInput::~FBoreluxInput() {
    RemoveTemporaryLinks();
    if (preferences)
        preferences->Release();
    if (stream)
        std::fclose(stream);
}

// Reading ------------------------------------------------------------------------------------------------

bool FBoreluxInput::ReadLine() {
    // A pushed-back line is still in raw, working and the tokenizer, so nothing is read again and
    // the line number does not advance twice.
    if (pushedBack) {
        pushedBack = 0;
        return true;
    }
    if (!stream || failed)
        return false;
    std::string line;
    bool any = false;
    for (int c; (c = std::fgetc(stream)) != EOF;) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(char(c));
    }
    // A last line without a line end is a line like any other.
    if (!any)
        return false;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Only a line above the limit loses its trailing blanks and tabs, so one that is long merely
    // through padding still passes; a line of nothing but padding becomes empty.
    if (line.size() > kBoreLineLength) {
        const std::size_t end = line.find_last_not_of(" \t");
        line.resize(end == std::string::npos ? 0 : end + 1);
    }
    raw = line;
    // Refused only where its content is used: a skipped line may be as long as it likes.
    tooLong = line.size() > kBoreLineLength;
    // The tokenizer writes NULs into its text and keeps pointing at it. It therefore gets the
    // member copy, while raw stays intact for object names and error messages.
    working = raw;
    tokenizer.Tokenize(working);
    return true;
}

// Makes the next ReadLine deliver the present line once more, with its first token current again.
// Only one line can be held back, and no other line may be read in between.
void FBoreluxInput::PushBack() {
    pushedBack = 1;
    tokenizer.GetToken(0);
}

// Reports the first error with its line number and text, and stays silent for later ones. It
// returns false in either case, so checks can be written as "condition || Malformed(...)".
bool FBoreluxInput::Malformed(unsigned id, const std::string& detail) {
    if (failed)
        return false;
    failed = true;
    const std::string name = BaseName(fileName);
    // These two messages take the offending token as an extra argument before the line. A new id
    // whose text has that placeholder must be added to this test, or its arguments will not match.
    std::string text;
    if (id == IDS_BORE_NOT_A_NUMBER || id == IDS_BORE_OUT_OF_RANGE)
        text = Format(id, lineNumber, name.c_str(), detail.c_str(), raw.c_str());
    else
        text = Format(id, lineNumber, name.c_str(), raw.c_str());
    if (gauge)
        gauge->Show(false);
    MessageBox(owner, text, kBoreluxErrorCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool FBoreluxInput::Fits() {
    return !tooLong || Malformed(IDS_BORE_LINE_TOO_LONG);
}

// Counts the tokens of the whole line, the name included: a road point with a name and three
// coordinates needs 4.
bool FBoreluxInput::Need(int tokens) {
    return tokenizer.TokenCount() >= tokens || Malformed(IDS_BORE_TOO_FEW_VALUES);
}

// A missing token reads as empty text, which ParseReal refuses, so a line that is too short ends
// in the not-a-number message unless Need was asked first.
bool FBoreluxInput::Real(int token, float& out) {
    const std::string t = tokenizer.Token(token);
    return ParseReal(t, out) || Malformed(IDS_BORE_NOT_A_NUMBER, t);
}

// The range checks work in feet, so a metric value is converted for the test only: 100 becomes
// about 328.08. The stored value stays in the file's unit until Length converts it.
double FBoreluxInput::Feet(float value) const {
    return double(value) * (file->metric ? kFeetPerMetre : 1.0);
}

// The calculation refuses what its input check refuses; such a value is refused here, with its line.
bool FBoreluxInput::Coordinate(int token, float& out) {
    return Real(token, out) &&
           (CoordinateInRange(Feet(out)) || Malformed(IDS_BORE_OUT_OF_RANGE, tokenizer.Token(token)));
}

bool FBoreluxInput::Distance(int token, float& out) {
    return Real(token, out) &&
           (LengthInRange(Feet(out)) || Malformed(IDS_BORE_OUT_OF_RANGE, tokenizer.Token(token)));
}

// The limits are those of int16, so the cast below cannot change the value; 40000 is reported as
// not a number.
bool FBoreluxInput::Integer(int token, int16& out) {
    const std::string t = tokenizer.Token(token);
    long v = 0;
    if (!ParseInteger(t, INT16_MIN, INT16_MAX, v))
        return Malformed(IDS_BORE_NOT_A_NUMBER, t);
    out = int16(v);
    return true;
}

// A header stands at the first column, which keeps an indented "2" in a data line from opening a
// section. A "6" counts only with 1 or 2 as its second token. ReadAll alone asks this; the readers
// of roads, barriers and factors look for their own end marks.
bool FBoreluxInput::IsHeader() const {
    if (!tokenizer.AtColumnOne(0))
        return false;
    const std::string t = tokenizer.Token(0);
    if (t == "1" || t == "2" || t == "3" || t == "5" || t == "7/")
        return true;
    const std::string second = tokenizer.Token(1);
    return t == "6" && (second == "1" || second == "2");
}

bool FBoreluxInput::Cancelled() const {
    return gauge && gauge->Result() == IDCANCEL;
}

// Moves the gauge and tells whether the user has cancelled. The readers of single records ignore
// the answer, since ReadAll asks Cancelled before it takes the next line.
bool FBoreluxInput::Step(int position) {
    return gauge && gauge->Step(position, 1, false) == IDCANCEL;
}

bool FBoreluxInput::ReadFile(const std::string& path, bool importShielding) {
    fileName = path;
    // Opened as binary so that the bytes arrive the same on every platform; ReadLine removes the
    // carriage return itself. When this fails no gauge has been created yet, and Import recognises
    // an unopened file by that.
    stream = std::fopen(path.c_str(), "rb");
    if (!stream)
        return false;
    gauge = CreateProgressGauge(owner, 0, 100, kBoreluxCaption);
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);
    gauge->SetMessageText(Text(IDS_BORE_OPENED));
    gauge->SetDetailText("");
    gauge->Show(true);
    gauge->EnableCancelButton(true);
    const bool read = ReadAll(importShielding);
    std::fclose(stream);
    // Cleared so that the destructor does not close the stream a second time.
    stream = nullptr;
    return read;
}

bool FBoreluxInput::ReadAll(bool importShielding) {
    // An empty file, or one that ends within these opening lines, is no error and simply yields no
    // objects.
    if (!ReadLine())
        return !failed;
    // The units line, then the title line.
    const std::string first = tokenizer.Token(0);
    if (tokenizer.AtColumnOne(0) && first[0] == '*') {
        // A first token such as "*Y" selects metric, while "*" alone or another letter after it
        // leaves feet. Without a leading star the first line already is the title, and no second
        // line is read for it.
        file->metric = first.size() > 1 && first[1] == 'Y' ? 1 : 0;
        if (!ReadLine())
            return !failed;
    }
    if (ReadLine()) {
        if (tokenizer.AtColumnOne(0) && tokenizer.IsToken("PLAN")) {
            const std::string answer = tokenizer.Token(1);
            // PLAN is optional. Unless its answer begins with Y, the three lines after it are
            // passed over unread. When the line is not PLAN at all it is pushed back, because it
            // may already be the first section header.
            if (answer.empty() || answer[0] != 'Y')
                for (int i = 0; i < 3; ++i)
                    ReadLine();
        } else {
            PushBack();
        }
    }
    while (!failed && !Cancelled() && ReadLine()) {
        if (IsHeader()) {
            const std::string t = tokenizer.Token(0);
            if (t == "7/")
                break;
            // Factors are laid out by the number of receivers and roadways read so far, so this
            // section has to follow both of them. Whatever remains of it afterwards falls under
            // Skip, up to the next header.
            if (t == "6") {
                state = State::Skip;
                if (tokenizer.Token(1) == "2" && importShielding)
                    ReadShielding();
                continue;
            }
            long n = 0;
            // A missing or unreadable count leaves n at 0. The count only scales the gauge: the
            // records actually met decide how many objects are made.
            ParseInteger(tokenizer.Token(1), 0, INT_MAX, n);
            if (t == "1") {
                state = State::Section1;
            } else if (t == "2") {
                state = State::Roadways;
                expectedRoads = int(n);
                gauge->SetMessageText(Text(IDS_BORE_ROADWAYS));
                gauge->SetRange(0, expectedRoads - 1);
            } else if (t == "3") {
                state = State::Barriers;
                expectedBarriers = int(n);
                gauge->SetMessageText(Text(IDS_BORE_BARRIERS));
                gauge->SetRange(0, expectedBarriers - 1);
            } else {
                state = State::Receivers;
                expectedReceivers = int(n);
                gauge->SetMessageText(Text(IDS_BORE_RECEIVERS));
                gauge->SetRange(0, expectedReceivers - 1);
            }
            continue;
        }
        // The line just read is the first of a record. ReadRoad and ReadBarrier go on to consume
        // the rest of theirs, whereas a receiver is complete in one line.
        switch (state) {
        case State::Roadways:
            ReadRoad();
            break;
        case State::Barriers:
            ReadBarrier();
            break;
        case State::Receivers:
            TakeReceiver();
            break;
        default:
            break;
        }
    }
    return !failed;
}

// Takes the current line as the name, then traffic lines up to "L /", then points up to a second
// "L /". The end of the file is accepted in place of either mark.
bool FBoreluxInput::ReadRoad() {
    if (!Fits())
        return false;
    auto* road = new FBoreRoad;
    road->name = raw;
    // Appended before it is filled, so the list owns the record and frees it even when a later
    // line is refused. Points, barriers and receivers are handled the same way.
    file->roads.Append(road);
    Step(roadsRead);
    ++roadsRead;
    const auto isEndOfList = [this] { return tokenizer.Token(0) == "L" && tokenizer.Token(1) == "/"; };
    bool pointsStarted = false;
    while (ReadLine()) {
        if (isEndOfList()) {
            pointsStarted = true;
            break;
        }
        const std::string kind = tokenizer.Token(0);
        // The index follows the order of kBoreVehicleKinds: "MT 80 50" sets volume[1] to 80 and
        // speed[1] to 50. Lines of another kind are ignored, and of two lines for the same kind
        // the first one counts.
        const int k = kind == "CARS" ? 0 : kind == "MT" ? 1 : kind == "HT" ? 2 : -1;
        if (k < 0 || road->present[k])
            continue;
        if (!Fits() || !Need(3) || !Integer(1, road->volume[k]) || !Integer(2, road->speed[k]))
            return false;
        road->present[k] = 1;
        road->hasTraffic = 1;
    }
    if (!pointsStarted)
        return !failed;
    while (ReadLine()) {
        if (isEndOfList())
            return true;
        if (!Fits())
            return false;
        auto* point = new FBoreRoadPoint;
        road->points.Append(point);
        point->name = tokenizer.Token(0);
        if (!Need(4) || !Coordinate(1, point->x) || !Coordinate(2, point->y) || !Coordinate(3, point->z))
            return false;
    }
    return !failed;
}

// Reads a name line and then points until "A /", "R /" or "S /" ends the barrier. Only "S /"
// brings a further line, which names the roadways whose segments the barrier's points will be tied
// to.
bool FBoreluxInput::ReadBarrier() {
    if (!Fits())
        return false;
    auto* barrier = new FBoreBarrier;
    barrier->name = raw;
    file->barriers.Append(barrier);
    Step(barriersRead);
    ++barriersRead;
    bool first = true;
    while (ReadLine()) {
        const std::string t = tokenizer.Token(0);
        if (tokenizer.Token(1) == "/" && (t == "A" || t == "R"))
            return true;
        if (tokenizer.Token(1) == "/" && t == "S") {
            // The next line: a count k, then k roadway numbers.
            if (!ReadLine())
                return failed ? false : Malformed(IDS_BORE_TOO_FEW_VALUES);
            int16 k = 0;
            if (!Fits() || !Need(1) || !Integer(0, k))
                return false;
            if (k < 0)
                return Malformed(IDS_BORE_NOT_A_NUMBER, tokenizer.Token(0));
            // The count itself is a token too: "2 1 3" has k = 2 and needs three tokens.
            if (!Need(k + 1))
                return false;
            for (int i = 1; i <= k; ++i) {
                int16 r = 0;
                if (!Integer(i, r))
                    return false;
                // The file numbers roadways from 1 and the list from 0, so 3 is stored as 2.
                // Numbers beyond the roadways read so far are dropped without an error, which
                // makes it matter that roadways precede barriers.
                if (r >= 1 && r <= roadsRead) {
                    barrier->roads.Append(new FBoreIndex(int16(r - 1)));
                    file->hasStructures = 1;
                }
            }
            return true;
        }
        if (!Fits())
            return false;
        auto* point = new FBoreBarrierPoint;
        barrier->points.Append(point);
        point->name = t;
        float top = 0.0f;
        if (!Need(5) || !Coordinate(1, point->x) || !Coordinate(2, point->y) || !Coordinate(3, top) ||
            !Coordinate(4, point->z))
            return false;
        // The file gives the elevation of the top, not a height: a top of 112 over ground at 100
        // makes 12, still in the file's unit.
        point->height = top - point->z;
        // Two coordinates can each be in range while their difference is not, hence a check of its
        // own. The negated form also refuses a NaN.
        if (!(std::fabs(Feet(point->height)) <= kMaxCheckLength))
            return Malformed(IDS_BORE_OUT_OF_RANGE, tokenizer.Token(3));
        // The first point carries the barrier's perturbation steps; a line without them gives none.
        if (first) {
            if (tokenizer.TokenCount() > 5 && !Distance(5, barrier->perturbationIncrement))
                return false;
            if (tokenizer.TokenCount() > 6 && !Integer(6, barrier->perturbations))
                return false;
            first = false;
        }
    }
    return !failed;
}

// Only a line of exactly four tokens, a name and x, y, z, is a receiver; other lines in the
// section are passed over and are not errors.
bool FBoreluxInput::TakeReceiver() {
    if (tokenizer.TokenCount() != 4)
        return true;
    if (!Fits())
        return false;
    auto* receiver = new FBoreReceiver;
    file->receivers.Append(receiver);
    receiver->name = tokenizer.Token(0);
    float z = 0.0f;
    if (!Coordinate(1, receiver->x) || !Coordinate(2, receiver->y) || !Coordinate(3, z))
        return false;
    // The file's z is the receiver itself, and the ground is taken to lie 5 feet below it. In a
    // metric file that is 1.524, so a z of 101.524 gives ground at 100.
    receiver->z = float(z - (file->metric ? kReceiverHeightFt * kMetresPerFoot : double(kReceiverHeightFt)));
    receiver->height = kReceiverHeightFt;
    Step(receiversRead);
    ++receiversRead;
    return true;
}

// Reads one factor for each pair of receiver and roadway, all receivers of the first roadway
// before those of the second. Line breaks carry no meaning, and values past the last pair are not
// used.
bool FBoreluxInput::ReadShielding() {
    const long receivers = receiversRead;
    const long total = receivers * roadsRead;
    gauge->SetMessageText(Text(IDS_BORE_SHIELDING));
    gauge->SetRange(0, int(total - 1));
    // The line after the header holds no factors.
    if (!ReadLine())
        return !failed;
    long position = 0;
    while (position < total && ReadLine()) {
        // Value lines may begin like section headers; only the end of the data cannot be a value.
        if (tokenizer.AtColumnOne(0) && tokenizer.IsToken("7/"))
            return Malformed(IDS_BORE_SHIELDING_COUNT);
        if (!Fits())
            return false;
        for (int t = 0; t < tokenizer.TokenCount() && position < total; ++t) {
            const std::string token = tokenizer.Token(t);
            const std::size_t star = token.find('*');
            long repeat = 1;
            float value = 0.0f;
            // A star marks a repeated value: "3*50" stands for 50, 50, 50. A count below 1 or a
            // missing value after the star is refused.
            if (star != std::string::npos) {
                if (!ParseInteger(token.substr(0, star), 1, LONG_MAX, repeat) ||
                    !ParseReal(token.substr(star + 1), value))
                    return Malformed(IDS_BORE_NOT_A_NUMBER, token);
            } else if (!ParseReal(token, value)) {
                return Malformed(IDS_BORE_NOT_A_NUMBER, token);
            }
            for (long n = 0; n < repeat && position < total; ++n, ++position) {
                // Zero means no adjustment, so it uses up its position but leaves no reference.
                if (value == 0.0f)
                    continue;
                // With 4 receivers, position 6 is receiver 2 of roadway 1, both counted from 0.
                // The division cannot be by zero, because without receivers the total is 0 and the
                // loop is not entered.
                if (FBoreReceiver* r = file->receivers.At(int(position % receivers))) {
                    r->references.Append(new FBoreAdjustReference(int16(position / receivers), value));
                    file->hasShieldingFactors = 1;
                }
            }
            // Cancelling is no read error, so this returns true; Import finds out through
            // Cancelled.
            if (Step(int(position)))
                return true;
        }
    }
    return !failed;
}

// Building and storing ---------------------------------------------------------------------------------

float FBoreluxInput::Length(float value) const {
    // Brings a length from the file's unit to the one the objects store. Values that are already
    // in feet, such as a receiver's height, must not pass through here.
    Float32MetersFeet length;
    length.SetInUnits(file->metric ? 1 : 0, value);
    return length.value;
}

// Wraps each database call so that it can stand in an && chain. The first bad code is shown with
// the line it came from; later ones only return false, as do calls after a parse error.
bool FBoreluxInput::Db(int16 code, int line) {
    if (code == PtOK)
        return true;
    if (!failed) {
        failed = true;
        ReportDBError(owner, code, kBoreMerFile, line);
    }
    return false;
}

template <class T> T* FBoreluxInput::Make(int line) {
    auto* object = new T();
    // Recorded before it is assigned, so that RemoveTemporaryLinks releases the object even when
    // the assignment fails.
    made.push_back(object);
    return Db(object->AssignToDatabase(database), line) ? object : nullptr;
}

void FBoreluxInput::BeginPass(const char* message, int records, const char* detail) {
    gauge->SetMessageText(message);
    gauge->SetDetailText(detail);
    gauge->SetRange(0, records - 1);
}

// Turns receivers with the same x and y into one stack over the lowest ground. In feet, grounds of
// 100 and 110 both become 100, and the heights become 5 and 15, so each receiver keeps its
// absolute elevation.
void FBoreluxInput::AdjustReceiverHeights() {
    const std::vector<FBoreReceiver*> receivers = Elements(file->receivers);
    if (receivers.size() < 2)
        return;
    gauge->SetMessageText(Text(IDS_BORE_ADJUSTING));
    gauge->SetRange(0, int(receivers.size()));
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        FBoreReceiver* r = receivers[i];
        if (r->groupState != 2) {
            r->groupState = 1;
            float lowest = r->z;
            bool stacked = false;
            for (std::size_t j = i + 1; j < receivers.size(); ++j) {
                FBoreReceiver* other = receivers[j];
                // The coordinates must match exactly. Receivers already finished belong to an
                // earlier stack and are left alone.
                if (other->groupState == 2 || other->x != r->x || other->y != r->y)
                    continue;
                other->groupState = 1;
                stacked = true;
                if (other->z < lowest)
                    lowest = other->z;
            }
            // The second walk is needed because the lowest ground is known only after all members
            // have been seen. State 1 marks this stack's members, and state 2 keeps the outer loop
            // from starting it again.
            for (std::size_t j = i; j < receivers.size(); ++j) {
                FBoreReceiver* s = receivers[j];
                if (s->groupState != 1)
                    continue;
                if (stacked) {
                    // Elevations are metres in a metric file; the height stays in feet.
                    const double rise = double(s->z - lowest) * (file->metric ? kFeetPerMetre : 1.0);
                    s->height = float(s->height + rise);
                    s->z = lowest;
                }
                s->groupState = 2;
            }
        }
        if (Step(int(i + 1)))
            return;
    }
}

// Creates roadways, points and traffic in memory. Points are attached to their roadway only in
// CommitRoadways. A cancel ends the loop but still returns true, so the caller has to ask
// Cancelled; the other Build and Commit methods do likewise.
bool FBoreluxInput::BuildRoadways() {
    BeginPass("Building Roadways Internally", file->roads.Count());
    int n = 0;
    for (FBoreRoad* r : Elements(file->roads)) {
        FRoadway* roadway = Make<FRoadway>(__LINE__);
        if (!roadway)
            return false;
        r->roadway = roadway;
        roadway->name = r->name;
        roadway->notes = "";
        // A fixed value stored without conversion, so a metric file gets the same width.
        roadway->width.value = 12.0f;
        roadway->speedConstraint.value = 0.0f;
        roadway->controlDevice = 0;
        roadway->vehiclesAffected = 0;
        roadway->defaultPavementType = 0;
        const auto addFlows = [&](FTrafficChoice* traffic) {
            for (int k = 0; k < kBoreVehicleKinds; ++k) {
                if (!r->present[k])
                    continue;
                auto* flow = Make<FVehicleFlowStruct>(__LINE__);
                if (!flow)
                    return false;
                flow->vehicleType = int16(k);
                flow->volume = r->volume[k];
                flow->volumeSpeed.SetInUnits(file->metric ? 1 : 0, r->speed[k]);
                if (!Db(traffic->vehicles.Append(flow), __LINE__))
                    return false;
            }
            return true;
        };
        // Each call makes a new choice with flows of its own, so the roadway and its points share
        // none and a change to one leaves the others as they are.
        const auto newTraffic = [&]() -> FTrafficChoice* {
            auto* traffic = Make<FTrafficChoice>(__LINE__);
            if (!traffic)
                return nullptr;
            traffic->assigned = 1;
            traffic->name = "traffic";
            return addFlows(traffic) ? traffic : nullptr;
        };
        // A roadway without traffic lines gets no choice itself, yet each of its points below
        // still receives one, without flows.
        if (r->hasTraffic) {
            r->traffic = newTraffic();
            if (!r->traffic || !Db(roadway->trafficChoice.SetTarget(r->traffic), __LINE__))
                return false;
        }
        for (FBoreRoadPoint* p : Elements(r->points)) {
            FRoadPoint* point = Make<FRoadPoint>(__LINE__);
            if (!point)
                return false;
            p->roadPoint = point;
            point->name = p->name;
            point->x.value = Length(p->x);
            point->y.value = Length(p->y);
            point->z.value = Length(p->z);
            point->pavementType = roadway->defaultPavementType;
            point->onStructure = roadway->defaultOnStructure;
            // Numbers continue across roadways from the counter in the preferences, which is why
            // Import stores the preferences again after building.
            point->pointNumber = ++preferences->roadwayPointCounter;
            FTrafficChoice* copy = newTraffic();
            if (!copy || !Db(point->trafficChoice.SetTarget(copy), __LINE__))
                return false;
        }
        if (Step(n++))
            break;
    }
    return !failed;
}

// Makes the barriers and their points, then, if some barrier named roadways, ties each of its
// points to every segment of those roadways.
bool FBoreluxInput::BuildBarriers() {
    BeginPass("Building Barriers Internally", file->barriers.Count());
    int n = 0;
    for (FBoreBarrier* b : Elements(file->barriers)) {
        FBarrier* barrier = Make<FBarrier>(__LINE__);
        if (!barrier)
            return false;
        b->barrier = barrier;
        barrier->name = b->name;
        barrier->notes = "";
        barrier->barrierType = 0;
        barrier->defaultReflections = 0;
        barrier->defaultOnStructure = 0;
        barrier->maxHeight.value = 99.0f;
        barrier->minHeight.value = 0.0f;
        barrier->defaultHeight.value = 0.0f;
        barrier->defaultPerturbationIncrement.value = Length(b->perturbationIncrement);
        // The file has a single number of steps, which is used both upward and downward.
        barrier->defaultPerturbationsUp = b->perturbations;
        barrier->defaultPerturbationsDown = b->perturbations;
        barrier->topWidth.value = 0.0f;
        barrier->run = 2.0f;
        barrier->rise = 1.0f;
        for (FBoreBarrierPoint* p : Elements(b->points)) {
            auto* point = static_cast<FBarrierPoint*>(barrier->CreatePoint(preferences, nullptr));
            // CreatePoint supplies the object, so Make cannot be used; the point still has to be
            // recorded here before anything can fail.
            made.push_back(point);
            if (!Db(point->AssignToDatabase(database), __LINE__))
                return false;
            p->barrierPoint = point;
            point->name = p->name;
            point->x.value = Length(p->x);
            point->y.value = Length(p->y);
            point->z.value = Length(p->z);
            point->height.value = Length(p->height);
        }
        // Set after the points, so that they do not take it.
        barrier->defaultOnStructure = b->roads.Count() > 0 ? 1 : 0;
        if (Step(n++))
            return !failed;
    }
    // hasStructures is set while reading, and only for roadway numbers that were accepted, so the
    // second pass is skipped when it would find nothing.
    if (!file->hasStructures)
        return true;
    BeginPass("Building Barriers Internally", file->barriers.Count(), " (putting barriers on structures)");
    n = 0;
    for (FBoreBarrier* b : Elements(file->barriers)) {
        for (FBoreBarrierPoint* p : Elements(b->points)) {
            for (FBoreIndex* index : Elements(b->roads)) {
                FBoreRoad* road = file->roads.At(index->index);
                if (!road || !road->roadway)
                    continue;
                const std::vector<FBoreRoadPoint*> points = Elements(road->points);
                // A segment is named by the point it starts at, and the last point starts none:
                // five points give four portions. Writing i + 1 < size also holds for an empty
                // list, where size - 1 would wrap around.
                for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                    auto* portion = new FRoadPortion(road->roadway, points[i]->roadPoint);
                    made.push_back(portion);
                    if (!Db(portion->AssignToDatabase(database), __LINE__))
                        return false;
                    auto* link = new FBorePortion;
                    link->portion = portion;
                    p->portions.Append(link);
                    p->barrierPoint->onStructure = 1;
                }
            }
        }
        if (Step(n++))
            break;
    }
    return !failed;
}

// Creates one receiver and one point for each record, then spreads each factor over the segments
// of its roadway.
bool FBoreluxInput::BuildReceivers() {
    BeginPass("Building Receivers Internally", file->receivers.Count());
    int n = 0;
    for (FBoreReceiver* r : Elements(file->receivers)) {
        FReceiver* receiver = preferences->NewReceiver();
        // No database call has failed here, so a code is passed to Db to have the failure reported
        // and remembered like the others.
        if (!receiver)
            return Db(PtBadArgument, __LINE__);
        made.push_back(receiver);
        if (!Db(receiver->AssignToDatabase(database), __LINE__))
            return false;
        r->receiver = receiver;
        receiver->name = r->name;
        receiver->notes = "";
        // Set directly because this height is in feet even in a metric file, unlike the
        // coordinates below.
        receiver->heightAboveGround.value = r->height;
        FPoint* point = Make<FPoint>(__LINE__);
        if (!point)
            return false;
        r->point = point;
        point->pointNumber = 0;
        point->x.value = Length(r->x);
        point->y.value = Length(r->y);
        point->z.value = Length(r->z);
        if (Step(n++))
            return !failed;
    }
    if (!file->hasShieldingFactors)
        return true;
    BeginPass("Building Receivers Internally", file->receivers.Count(),
              " (building receiver adjustment factors)");
    n = 0;
    for (FBoreReceiver* r : Elements(file->receivers)) {
        // The file has one factor for a whole roadway, while an adjustment belongs to one segment.
        // A roadway of four points therefore gets three adjustments, each with the full factor;
        // 150.7 is stored as 150 and -2.9 as -2.
        for (FBoreAdjustReference* reference : Elements(r->references)) {
            FBoreRoad* road = file->roads.At(reference->roadIndex);
            if (!road || !road->roadway)
                continue;
            const std::vector<FBoreRoadPoint*> points = Elements(road->points);
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                // The factor is taken as hundredths of a decibel, its fraction dropped.
                auto* adjustment = new FRoadAdjustment(road->roadway, points[i]->roadPoint,
                                                       int32(std::trunc(reference->factor)));
                made.push_back(adjustment);
                if (!Db(adjustment->AssignToDatabase(database), __LINE__))
                    return false;
                auto* link = new FBoreAdjust;
                link->adjustment = adjustment;
                r->adjustments.Append(link);
            }
        }
        if (Step(n++))
            break;
    }
    return !failed;
}

// Fills each roadway's point list in file order, storing points and traffic on the way. The
// roadway itself is stored last, when its list is complete.
bool FBoreluxInput::CommitRoadways() {
    BeginPass("Committing Roadways to Database", file->roads.Count());
    int n = 0;
    for (FBoreRoad* r : Elements(file->roads)) {
        FRoadway* roadway = r->roadway;
        for (FBoreRoadPoint* p : Elements(r->points))
            if (!Db(roadway->points.Append(p->roadPoint), __LINE__) || !Db(p->roadPoint->Store(3), __LINE__))
                return false;
        if (r->traffic && !Db(r->traffic->Store(3), __LINE__))
            return false;
        if (!Db(roadway->Store(3), __LINE__))
            return false;
        if (Step(n++))
            break;
    }
    return !failed;
}

// Works from the inside out: the portions enter a point's shielded list before the point is
// stored, and the points enter the barrier before the barrier is stored.
bool FBoreluxInput::CommitBarriers() {
    BeginPass("Committing Barriers to Database", file->barriers.Count());
    int n = 0;
    for (FBoreBarrier* b : Elements(file->barriers)) {
        FBarrier* barrier = b->barrier;
        for (FBoreBarrierPoint* p : Elements(b->points)) {
            for (FBorePortion* link : Elements(p->portions))
                if (!Db(p->barrierPoint->shieldedList.Append(link->portion), __LINE__) ||
                    !Db(link->portion->Store(3), __LINE__))
                    return false;
            if (!Db(barrier->points.Append(p->barrierPoint), __LINE__) ||
                !Db(p->barrierPoint->Store(3), __LINE__))
                return false;
        }
        if (!Db(barrier->Store(3), __LINE__))
            return false;
        if (Step(n++))
            break;
    }
    return !failed;
}

// The receiver is stored after its point and its adjustments have been attached, so both lists are
// complete by then.
bool FBoreluxInput::CommitReceivers() {
    BeginPass("Committing Receivers to Database", file->receivers.Count());
    int n = 0;
    for (FBoreReceiver* r : Elements(file->receivers)) {
        FReceiver* receiver = r->receiver;
        if (!Db(receiver->points.Append(r->point), __LINE__) || !Db(r->point->Store(3), __LINE__))
            return false;
        for (FBoreAdjust* link : Elements(r->adjustments))
            if (!Db(receiver->adjustments.Append(link->adjustment), __LINE__) ||
                !Db(link->adjustment->Store(3), __LINE__))
                return false;
        if (!Db(receiver->Store(3), __LINE__))
            return false;
        if (Step(n++))
            break;
    }
    return !failed;
}

// Hands the new objects to the sink, if there is one. It has to run after the commit, so that no
// object of an aborted import is shown, and before RemoveTemporaryLinks, which clears the pointers
// used here.
void FBoreluxInput::AddGraphicEntities() {
    if (!sink)
        return;
    for (FBoreReceiver* r : Elements(file->receivers))
        sink->AddObject(r->receiver);
    for (FBoreBarrier* b : Elements(file->barriers))
        sink->AddObject(b->barrier);
    for (FBoreRoad* r : Elements(file->roads))
        sink->AddObject(r->roadway);
}

// Clears the borrowed pointers in the file records, then drops the references held in made. The
// records do not own these objects, so deleting the lists would not release them. A second call
// finds made empty and releases nothing twice.
void FBoreluxInput::RemoveTemporaryLinks() {
    const bool shown = gauge && !made.empty();
    if (shown)
        BeginPass("Removing temporary links to receivers", file->receivers.Count());
    for (FBoreReceiver* r : Elements(file->receivers)) {
        r->receiver = nullptr;
        r->point = nullptr;
    }
    if (shown)
        BeginPass("Removing temporary links to barriers", file->barriers.Count());
    for (FBoreBarrier* b : Elements(file->barriers))
        b->barrier = nullptr;
    if (shown)
        BeginPass("Removing temporary links to roadways", file->roads.Count());
    for (FBoreRoad* r : Elements(file->roads)) {
        r->roadway = nullptr;
        r->traffic = nullptr;
    }
    // Last made, first let go: portions and adjustments hold the roadways they name.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        (*it)->Release();
    made.clear();
}

// Returns 1 only when everything was committed, and 0 after an error, a cancel or a file that
// could not be opened. Nothing has been created before the transaction begins, so the early
// returns need no clean-up of objects.
int16 FBoreluxInput::Import(const std::string& path, bool importShielding) {
    if (!IsUsable())
        return 0;
    const bool read = ReadFile(path, importShielding);
    if (!gauge)
        return 0; // the file could not be opened
    // Malformed has already shown the reason, so no second message follows.
    if (!read) {
        gauge.reset();
        return 0;
    }
    const auto userBreak = [this] {
        gauge->Show(false);
        MessageBox(owner, Text(IDS_BORE_ABORTED), kBoreluxBreakCaption, MB_OK);
    };
    if (!Cancelled())
        AdjustReceiverHeights();
    if (Cancelled()) {
        userBreak();
        gauge.reset();
        return 0;
    }
    int16 result = 0;
    // The preferences are stored first, so that an abort gives their counters back too.
    if (Db(database->BeginTransaction(), __LINE__)) {
        // The && chain stops at the first failure, and the cancel checks between the steps catch a
        // Build or Commit that broke off early but returned true. The second store of the
        // preferences saves the counters that building has raised.
        const bool built = Db(preferences->Store(3), __LINE__) && BuildRoadways() && !Cancelled() &&
                           BuildBarriers() && !Cancelled() && BuildReceivers() && !Cancelled() &&
                           Db(preferences->Store(3), __LINE__) && CommitRoadways() && !Cancelled() &&
                           CommitBarriers() && !Cancelled() && CommitReceivers();
        if (failed || !built || Cancelled()) {
            // After an error the user has already seen a message, so the abort notice appears only
            // for a plain cancel.
            if (Cancelled() && !failed)
                userBreak();
            database->AbortTransaction();
        } else {
            gauge->SetMessageText(Text(IDS_BORE_SAVING));
            gauge->Step(0, 1, true);
            if (Db(database->CommitTransaction(), __LINE__)) {
                // The objects are in the run's long transaction: the run has changes to save.
                run.MarkChanged(true, false);
                gauge->SetMessageText(Text(IDS_BORE_ENTITIES));
                AddGraphicEntities();
                // Set only here, after the commit has succeeded, so every other path leaves 0.
                result = 1;
            } else if (database->TransactionDepth() > 1) {
                database->AbortTransaction();
            }
        }
    }
    RemoveTemporaryLinks();
    // Follows the detailed database message and says that the import as a whole failed. A cancel
    // does not set failed and so does not come here.
    if (failed && result == 0) {
        gauge->Show(false);
        MessageBox(owner, Text(IDS_BORE_FAILED), kBoreluxErrorCaption, MB_OK | MB_ICONEXCLAMATION);
    }
    gauge.reset();
    return result;
}
