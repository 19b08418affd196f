/*
 * Averages the attenuations of a right and a left leg's vertical cut, for three heights and every
 * band, and picks the barrier pair to perturb. Each left plane's steps are recorded with the
 * crossing values they ran on. When the next triangle's right package builds from the same values,
 * its right plane takes its answers from that record until a step differs, then replays what it
 * skipped and runs by itself. Callers supply the legs, may select barriers, then ask for
 * attenuations. The packages must outlive that use, since tops and angles are read again at later
 * steps.
 */
#include "ACOUSTIC/HQARAcousticTriangle.h"

#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/HLegCrossing.h"
#include "ACOUSTIC/HLegPackage.h"
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/SoundPressureLevel.h"
#include "ACOUSTIC/ValueReuse.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FPreferences.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Trace(const char* text) {
    if (AcousticTrace)
        *AcousticTrace << text << std::endl;
}

// These switches and counters are shared by all triangles of the process. The counters are only
// added to, read or exchanged one at a time, so relaxed ordering is enough.
std::atomic<bool> planeReuse{true};
std::atomic<bool> planeReuseCheck{false};
std::atomic<std::int64_t> planeEvaluations{0};
std::atomic<std::int64_t> planesTaken{0};
std::atomic<std::int64_t> planesChecked{0};
std::atomic<std::int64_t> planeMismatches{0};

bool Checking() {
    return planeReuseCheck.load(std::memory_order_relaxed);
}

void Mismatch() {
    planeMismatches.fetch_add(1, std::memory_order_relaxed);
    ReuseCheckFailed("plane");
}

// Appends the raw bytes of a value, so keys compare bit for bit. T must have no padding, or equal
// values could give different keys.
template <class T> void Put(std::vector<unsigned char>& key, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof value);
}

// The bytes of everything a plane's build reads of its package. Crossed objects count by their identity,
// which stands for every field the build reads of them, but for a roadway's first point: of that the build
// reads only whether it is on a structure, so that the packages of two road segments' shared leg, each
// with its own segment's first point, key alike when their values are alike.
std::vector<unsigned char> BuildKey(HLegPackage& package) {
    std::vector<unsigned char> key;
    Put(key, package.LegLength());
    HLegCrossing* c = nullptr;
    int16 rc = package.First(c);
    for (; rc == 0 && c; rc = package.Next(c)) {
        const int16 type = CrossedTypeCode(*c);
        Put(key, c->FromBase());
        Put(key, c->Zground());
        Put(key, c->Ztop());
        Put(key, c->Angle());
        Put(key, static_cast<int16>(c->Flags() & CrossingSidesSwapped));
        Put(key, c->CrossedObject());
        if (type == kTypeRoadway) {
            const auto* road = dynamic_cast<const FRoadPoint*>(c->CrossedFirstPoint());
            Put(key, road != nullptr);
            Put(key, road ? road->onStructure : int16{0});
        } else {
            Put(key, c->CrossedFirstPoint());
        }
        Put(key, type);
        Put(key, package.IsSourceSegment(*c));
        Put(key, package.IsReflectingSegment(*c));
        package.PutBack(*c);
    }
    // The code that ended the walk is part of the key, so a package whose reading failed midway
    // does not match one that ended normally after the same crossings.
    Put(key, rc);
    return key;
}

// Which of the plane's perturbable points its selections kept.
std::vector<unsigned char> SelectionKey(const HSimpleAcousticDesignPlane& plane, int16 selections) {
    // The number of selections counts too, so a plane with no selection run does not match one
    // whose selections happened to keep every point.
    std::vector<unsigned char> key;
    Put(key, selections);
    Put(key, plane.PerturbableCount());
    for (const HVGPoint* p : plane.PerturbablePoints())
        key.push_back(p ? 1 : 0);
    return key;
}

// Stores two floats for each crossing, top then angle, so the third crossing's top is at index 4.
// SetTops relies on this layout.
void ReadCrossings(HLegPackage& package, std::vector<float>& out) {
    out.clear();
    HLegCrossing* c = nullptr;
    for (int16 rc = package.First(c); rc == 0 && c; rc = package.Next(c)) {
        out.push_back(c->Ztop());
        out.push_back(c->Angle());
        package.PutBack(*c);
    }
}

// Writes back the tops only, stepping over the angles by twos, and stops at the shorter of the
// package and the list.
void SetTops(HLegPackage& package, const std::vector<float>& values) {
    HLegCrossing* c = nullptr;
    std::size_t i = 0;
    for (int16 rc = package.First(c); rc == 0 && c && i < values.size(); rc = package.Next(c), i += 2) {
        c->SetZtop(values[i]);
        package.PutBack(*c);
    }
}

// A bitwise comparison is stricter than == for zeros, where 0.0 and -0.0 differ, and lets a NaN
// match the same NaN. Empty lists are equal without handing memcmp their data pointers.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Evaluates one plane for all three heights, restoring it before each so that no height starts
// from the state the last one left. The three together count as one evaluation.
void EvaluateHeights(HSimpleAcousticDesignPlane& plane) {
    for (int16 h = 0; h < 3; ++h) {
        plane.Restore();
        plane.PrepareHeight(h);
        plane.CalculateAttenuations(h);
    }
    planeEvaluations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// Takes effect at the next step: a right plane that was following a record then catches up and
// runs by itself.
void SetPlaneReuse(bool on) {
    planeReuse.store(on);
}

// A running total that TakePlaneReuseCounts leaves alone, so callers compare two readings.
std::int64_t PlaneEvaluationCount() {
    return planeEvaluations.load();
}

namespace {

// QAR_REUSE_CHECK set turns on the checks of every reuse, planes, links and values, for the whole process
// (a test that turns a check off leaves it on): a mismatch then ends it at once, and at its end the counts
// of the whole process are appended to the file the variable names.
struct ReuseCheckFromEnvironment {
    ReuseCheckFromEnvironment() {
        const char* file = std::getenv("QAR_REUSE_CHECK");
        if (!file || !*file)
            return;
        path = file;
        ForceReuseCheck();
        SetPlaneReuseCheck(true);
        SetLinkReuseCheck(true);
        SetLinkReuseCounting(true);
        SetValueReuseCheck(true);
        SetValueReuseCounting(true);
        SetReuseCheckFailureEnds(true);
    }
    ~ReuseCheckFromEnvironment() {
        if (path.empty())
            return;
        // Taking the counts moves what is still in the live counters into the tally, so this must
        // come before the tally is read.
        TakePlaneReuseCounts();
        TakeLinkReuseCounts();
        TakeValueReuseCounts();
        const ReuseTally t = ReuseTallySoFar();
        if (std::FILE* f = std::fopen(path.c_str(), "a")) {
            std::fprintf(f,
                         "planes taken %lld checked %lld mismatches %lld links reused %lld mismatches %lld "
                         "values taken %lld checked %lld mismatches %lld\n",
                         static_cast<long long>(t.planesTaken), static_cast<long long>(t.planesChecked),
                         static_cast<long long>(t.planeMismatches), static_cast<long long>(t.linksReused),
                         static_cast<long long>(t.linkMismatches), static_cast<long long>(t.valuesTaken),
                         static_cast<long long>(t.valuesChecked), static_cast<long long>(t.valueMismatches));
            std::fclose(f);
        }
    }
    std::string path;
};
const ReuseCheckFromEnvironment reuseCheckFromEnvironment;

} // namespace

void SetPlaneReuseCheck(bool on) {
    // Once the check is forced, passing false has no effect.
    planeReuseCheck.store(on || ReuseCheckForced());
}

// Returns the counts since the last call and zeroes them. They are added to the process tally as
// well, so the totals survive the reset.
PlaneReuseCounts TakePlaneReuseCounts() {
    PlaneReuseCounts c;
    c.taken = planesTaken.exchange(0);
    c.checked = planesChecked.exchange(0);
    c.mismatches = planeMismatches.exchange(0);
    ReuseTally t;
    t.planesTaken = c.taken;
    t.planesChecked = c.checked;
    t.planeMismatches = c.mismatches;
    AddToReuseTally(t);
    return c;
}

HSimpleAcoustic3DDesignTriangle::HSimpleAcoustic3DDesignTriangle() {
    leftPlane = std::make_unique<HSimpleAcousticDesignPlane>();
    rightPlane = std::make_unique<HSimpleAcousticDesignPlane>();
}

HSimpleAcoustic3DDesignTriangle::~HSimpleAcoustic3DDesignTriangle() {
    leftPlane.reset();
    rightPlane.reset();
}

// Starts afresh: histories from earlier triangles are dropped and the right plane runs every step
// itself, while the left plane's steps are recorded for a following triangle.
void HSimpleAcoustic3DDesignTriangle::BuildGeometries(HLegPackage* right, HLegPackage* left) {
    StartHistories(right, left, false);
    rightPlane->Build(right);
    leftPlane->Build(left);
}

void HSimpleAcoustic3DDesignTriangle::BuildFollowingGeometries(HLegPackage* right, HLegPackage* left) {
    StartHistories(right, left, true);
    rightPlane->Build(right);
    leftPlane->Build(left);
}

// Ends the chain of histories too, so a following build right after a release finds nothing to
// take over. The packages are forgotten here and may go afterwards.
void HSimpleAcoustic3DDesignTriangle::ReleaseGeometries() {
    EndHistories();
    rightPlane->Release();
    leftPlane->Release();
}

// With a trace open nothing is recorded or taken over, so both planes run every step and write
// their own trace.
bool HSimpleAcoustic3DDesignTriangle::Recording() const {
    return planeReuse.load(std::memory_order_relaxed) && !AcousticTrace;
}

// The keys are read before the builds: a build moves the tops of crossings it does not use.
void HSimpleAcoustic3DDesignTriangle::StartHistories(HLegPackage* right, HLegPackage* left, bool follows) {
    following = false;
    position = 0;
    ran = 0;
    selections = 0;
    previous = History();
    if (follows && right && Recording()) {
        // The last left planes' histories, newest first: of legs that roadways in turn share, the one
        // whose package right was built like is taken. Every plane starts from its build, so any of them
        // answers a right plane built from the same values.
        if (!current.built.empty()) {
            kept.push_front(std::move(current));
            if (kept.size() > HistoriesKept)
                kept.pop_back();
        }
        const std::vector<unsigned char> key = BuildKey(*right);
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->built == key) {
                // The history moves out of the kept list, so it answers one right plane only.
                previous = std::move(*it);
                kept.erase(it);
                following = true;
                break;
            }
    } else {
        kept.clear();
    }
    current = History();
    // An empty key marks a triangle that is not recorded: Record then returns null, and the next
    // build does not keep its history.
    if (right && left && Recording())
        current.built = BuildKey(*left);
    rightPackage = right;
    leftPackage = left;
}

void HSimpleAcoustic3DDesignTriangle::EndHistories() {
    kept.clear();
    previous = History();
    current = History();
    following = false;
    position = 0;
    ran = 0;
    rightPackage = leftPackage = nullptr;
}

// A selection reads the plane itself, so steps already taken over are run first and following
// ends. With none taken the plane is still as built, and following may go on. Recording closes
// once it has steps, because a history holds the selection state of its first step only.
void HSimpleAcoustic3DDesignTriangle::BeforeSelection() {
    if (following && position > 0) {
        CatchUp();
        following = false;
    }
    if (!current.steps.empty())
        current.open = false;
    ++selections;
}

// Answers whether the right plane may take its next step from the history, and advances past it if
// so. At the first refusal, or when the history runs out, the plane catches up and following ends
// for this triangle. The step handed out points into previous, which stays untouched until the
// next build or release.
bool HSimpleAcoustic3DDesignTriangle::Follows(StepKind kind, const Step*& step) {
    step = nullptr;
    if (!following)
        return false;
    if (Recording() && position < previous.steps.size()) {
        // The selections are compared at the first step only, since a later selection ends
        // following anyway. After SelectPerturbableBarriers the count is 2, so a history whose
        // first step came before any selection, with count 0, is refused.
        const bool selectedAlike =
            position > 0 ||
            (!previous.selected.empty() && previous.selected == SelectionKey(*rightPlane, selections));
        const Step& s = previous.steps[position];
        // A step that raised a warning is not taken over, so the right plane runs it and can raise
        // its own.
        bool same = selectedAlike && s.kind == kind && !s.warned;
        // Status steps are recorded without crossing values, so only their kind and place in the
        // sequence are compared.
        if (same && kind != StepKind::Status) {
            std::vector<float> now;
            ReadCrossings(*rightPackage, now);
            same = SameBits(now, s.crossings);
        }
        if (same) {
            ++position;
            step = &s;
            // The check keeps the right plane in step by running what was taken. Evaluate does
            // this for its own steps, height by height, and moves ran itself.
            if (Checking() && kind != StepKind::Evaluate) {
                CheckTaken(s);
                ran = position;
            }
            return true;
        }
    }
    CatchUp();
    following = false;
    return false;
}

void HSimpleAcoustic3DDesignTriangle::CheckTaken(const Step& step) {
    planesChecked.fetch_add(1, std::memory_order_relaxed);
    switch (step.kind) {
    case StepKind::Restore:
        rightPlane->Restore();
        break;
    case StepKind::Status:
        if (rightPlane->Status() != step.status)
            Mismatch();
        break;
    case StepKind::Evaluate:
        break;
    }
}

// Runs the steps the right plane took over, on the crossing values each ran on, so that the plane is
// where it would be had it run them.
void HSimpleAcoustic3DDesignTriangle::CatchUp() {
    if (position == 0)
        return;
    // Evaluations the check ran already count as the catching up would have counted them.
    for (std::size_t i = 0; i < ran; ++i)
        if (previous.steps[i].kind == StepKind::Evaluate)
            planeEvaluations.fetch_add(1, std::memory_order_relaxed);
    std::vector<float> now;
    ReadCrossings(*rightPackage, now);
    // Steps below ran were already executed by the check, so replay starts there. With position 3
    // and ran 0, a Restore, a Status and an Evaluate all run in that order.
    for (std::size_t i = ran; i < position; ++i) {
        const Step& s = previous.steps[i];
        switch (s.kind) {
        case StepKind::Restore:
            SetTops(*rightPackage, s.crossings);
            rightPlane->Restore();
            break;
        case StepKind::Status:
            rightPlane->Status();
            break;
        case StepKind::Evaluate:
            SetTops(*rightPackage, s.crossings);
            EvaluateHeights(*rightPlane);
            break;
        }
    }
    // Replay leaves the tops of the last recorded step in the package, so the present ones go back
    // before the plane's next step reads them.
    SetTops(*rightPackage, now);
    position = 0;
    ran = 0;
}

// Opens a record for the left plane's next step, or returns null when this triangle is not
// recorded. It must be called before the step runs, so that the crossings are saved as the step's
// input.
HSimpleAcoustic3DDesignTriangle::Step* HSimpleAcoustic3DDesignTriangle::Record(StepKind kind) {
    if (current.built.empty() || !current.open || !Recording())
        return nullptr;
    if (current.selected.empty())
        current.selected = SelectionKey(*leftPlane, selections);
    Step& s = current.steps.emplace_back();
    s.kind = kind;
    if (kind != StepKind::Status)
        ReadCrossings(*leftPackage, s.crossings);
    return &s;
}

void HSimpleAcoustic3DDesignTriangle::RestoreRight() {
    const Step* s = nullptr;
    if (!Follows(StepKind::Restore, s))
        rightPlane->Restore();
}

void HSimpleAcoustic3DDesignTriangle::RestoreLeft() {
    const int warnings = AcousticWarningCount();
    Step* s = Record(StepKind::Restore);
    leftPlane->Restore();
    if (s)
        s->warned = AcousticWarningCount() != warnings;
}

uint16 HSimpleAcoustic3DDesignTriangle::RightStatus() {
    const Step* s = nullptr;
    if (Follows(StepKind::Status, s))
        return s->status;
    return rightPlane->Status();
}

// The status is stored along with whether asking for it raised a warning, which decides if a
// following right plane may reuse it.
uint16 HSimpleAcoustic3DDesignTriangle::LeftStatus() {
    const int warnings = AcousticWarningCount();
    Step* s = Record(StepKind::Status);
    const uint16 status = leftPlane->Status();
    if (s) {
        s->status = status;
        s->warned = AcousticWarningCount() != warnings;
    }
    return status;
}

void HSimpleAcoustic3DDesignTriangle::RestorePlanes() {
    RestoreRight();
    RestoreLeft();
}

// Fills result with the mean of the two planes. The left plane always runs; the right one runs
// unless its evaluation is taken over, and also when a taken one is being checked.
void HSimpleAcoustic3DDesignTriangle::Evaluate() {
    const Step* taken = nullptr;
    const bool rightTaken = Follows(StepKind::Evaluate, taken);
    // The check runs the taken-over evaluation as well, as the plane would have run it.
    const bool checked = rightTaken && Checking();
    const bool rightRuns = !rightTaken || checked;
    if (rightTaken)
        planesTaken.fetch_add(1, std::memory_order_relaxed);
    if (checked)
        planesChecked.fetch_add(1, std::memory_order_relaxed);
    bool differs = false;
    Step* recorded = Record(StepKind::Evaluate);
    bool warned = false;
    for (int16 h = 0; h < 3; ++h) {
        if (rightRuns)
            rightPlane->Restore();
        // Warnings are counted around the left plane's calls alone, so one raised by the right
        // plane does not bar the left plane's record from reuse.
        int warnings = AcousticWarningCount();
        leftPlane->Restore();
        warned = warned || AcousticWarningCount() != warnings;
        if (rightRuns) {
            rightPlane->PrepareHeight(h);
            rightPlane->CalculateAttenuations(h);
        }
        if (checked && std::memcmp(rightPlane->RawAttenuation()[h], taken->rows[h], sizeof taken->rows[h]))
            differs = true;
        warnings = AcousticWarningCount();
        leftPlane->PrepareHeight(h);
        leftPlane->CalculateAttenuations(h);
        warned = warned || AcousticWarningCount() != warnings;
        // A taken-over right plane contributes its recorded rows even when the check has just
        // computed them again.
        const float* r = rightTaken ? taken->rows[h] : rightPlane->RawAttenuation()[h];
        const float* l = leftPlane->RawAttenuation()[h];
        if (recorded)
            std::memcpy(recorded->rows[h], l, sizeof recorded->rows[h]);
        // The mean is formed in double and then narrowed: 10 on the right and 13 on the left give
        // 11.5.
        for (int b = 0; b < BandCount; ++b)
            result[h][b] = static_cast<float>((r[b] + l[b]) / 2.0);
    }
    if (recorded)
        recorded->warned = warned;
    // The check has now run this evaluation on the right plane, so CatchUp must only count it, not
    // repeat it.
    if (checked)
        ran = position;
    if (differs)
        Mismatch();
    // A taken-over right plane is not counted here, even if checked; CatchUp adds it should the
    // plane have to run by itself later.
    planeEvaluations.fetch_add(rightTaken ? 1 : 2, std::memory_order_relaxed);
}

void HSimpleAcoustic3DDesignTriangle::SelectPerturbablePair() {
    BeforeSelection();
    rightPlane->SelectPerturbablePair();
    if (leftPlane->Geometry().GetStatus() == 0) {
        leftPlane->SelectPerturbablePair();
    } else {
        leftPlane->CollectPerturbablePoints();
        leftPlane->BuildPerturbablePairs();
    }
    // The right plane decides for both: its pair replaces whatever the left plane chose, in either
    // branch above.
    leftPlane->SetSelectedPerturbablePair(rightPlane->GetSelectedPerturbablePair());
}

void HSimpleAcoustic3DDesignTriangle::DropUnselectedPerturbablePoints() {
    BeforeSelection();
    rightPlane->DropUnselectedPerturbablePoints();
    leftPlane->DropUnselectedPerturbablePoints();
}

HVGPoint* HSimpleAcoustic3DDesignTriangle::SelectedPairPoint(bool right, int16 which) const {
    return (right ? rightPlane : leftPlane)->SelectedPerturbablePoint(which);
}

// Geometry errors come before unpaired zones, and those before an invalid profile. Unpaired zones
// on the right with a geometry error on the left therefore give 10. After a geometry error on the
// right, the left plane is not asked at all.
int16 HSimpleAcoustic3DDesignTriangle::PlaneStatus() {
    // Each status is asked once, as the planes that follow recorded steps expect.
    const uint16 right = RightStatus();
    if (right == PlaneGeometryError)
        return 9;
    const uint16 left = LeftStatus();
    if (left == PlaneGeometryError)
        return 10;
    if (right == PlaneZonesUnpaired || left == PlaneZonesUnpaired)
        return CutZonesUnpaired;
    if (right == PlaneProfileInvalid || left == PlaneProfileInvalid)
        return CutProfileInvalid;
    return 0;
}

// -------------------------------------------------------------------------------------------------

HQARAcousticTriangle::HQARAcousticTriangle(const FPreferences& preferences, std::ostream* trace) {
    Construct(preferences.relativeHumidity, preferences.temperature.value, preferences.groundTypeDefault,
              trace);
}

HQARAcousticTriangle::HQARAcousticTriangle(int16 humidity, int16 temperatureF, int16 groundType,
                                           std::ostream* trace) {
    Construct(humidity, temperatureF, groundType, trace);
}

void HQARAcousticTriangle::Construct(int16 humidity, int16 temperatureF, int16 groundType,
                                     std::ostream* trace) {
    AcousticTrace = trace;
    // An out-of-range ground type reads as lawn rather than past the table.
    const float sigma = FlowResistivityOfGroundType(groundType);
    // Fahrenheit to kelvin: 68 gives 36 / 1.8 + 273.15 = 293.15.
    const float kelvin = static_cast<float>((temperatureF - 32.0) / 1.8 + 273.15);
    if (AcousticTrace)
        *AcousticTrace << " T = " << temperatureF << "  H = " << humidity << std::endl;
    SetUpAcousticModel(trace, kelvin, static_cast<float>(humidity), sigma);
    Trace("HQARAcousticTriangle constructed");
}

HQARAcousticTriangle::~HQARAcousticTriangle() {
    ReleaseAcousticModel();
    ReleaseGeometries();
    // The stream belongs to the caller and may go with this calculation.
    AcousticTrace = nullptr;
}

// Keeps the package pointers without owning them and builds both planes. The unnamed arguments
// have no effect.
void HQARAcousticTriangle::UseLegs(HLegPackage* right, HLegPackage* left, float, int16, int16) {
    Trace("UseLegs()");
    rightLeg = right;
    leftLeg = left;
    BuildGeometries(right, left);
    Trace("UseLegs() End");
}

// Differs from UseLegs in letting the right plane follow a left plane recorded earlier. It falls
// back to a full run when no kept history was built from the same values.
void HQARAcousticTriangle::UseFollowingLegs(HLegPackage* right, HLegPackage* left) {
    Trace("UseLegs()");
    rightLeg = right;
    leftLeg = left;
    BuildFollowingGeometries(right, left);
    Trace("UseLegs() End");
}

int16 HQARAcousticTriangle::CheckStatus() {
    Trace("CheckStatus()");
    return PlaneStatus();
}

// Writes one line per band with its three heights. The stream is used unchecked, so callers test
// AcousticTrace first.
void HQARAcousticTriangle::TraceRows(const float (*values)[BandCount]) const {
    for (int b = 0; b < BandCount; ++b) {
        *AcousticTrace << b;
        for (int h = 0; h < 3; ++h)
            *AcousticTrace << " " << values[h][b];
        *AcousticTrace << std::endl;
    }
}

// Fills out with 3 * BandCount values, one height after another, so band 0 of the second height is
// at index BandCount. With a nonzero status nothing is evaluated and every entry is
// AttenuationFailure, so no stale values remain.
int16 HQARAcousticTriangle::CalcAttenuations(float* out) {
    const int16 status = CheckStatus();
    if (status != 0) {
        for (int i = 0; i < 3 * BandCount; ++i)
            out[i] = AttenuationFailure;
        return status;
    }
    Evaluate();
    for (int h = 0; h < 3; ++h)
        for (int b = 0; b < BandCount; ++b)
            out[h * BandCount + b] = result[h][b];
    // While tracing no evaluation is taken over, so the right plane's own rows printed here are
    // the ones averaged into result.
    if (AcousticTrace) {
        *AcousticTrace << "CalcAttenuations() Results" << std::endl << ">>>>Right Leg" << std::endl;
        TraceRows(rightPlane->RawAttenuation());
        *AcousticTrace << ">>>>Left Leg" << std::endl;
        TraceRows(leftPlane->RawAttenuation());
        *AcousticTrace << "Total " << std::endl;
        TraceRows(result);
        *AcousticTrace << "CalcAttenuations() Results End" << std::endl;
    }
    return 0;
}

// Selects a pair in both planes, drops the other points and returns the first points of the
// crossed segments, taken from the right leg. An entry is null where the pair has no point or the
// point has no crossing. The array belongs to this object and the next call overwrites it.
FPoint* const* HQARAcousticTriangle::SelectPerturbableBarriers() {
    Trace("SelectPerturbableBarriers()");
    SelectPerturbablePair();
    DropUnselectedPerturbablePoints();
    for (int16 p = 0; p < 2; ++p) {
        leftPairPoints[p] = SelectedPairPoint(false, p);
        rightPairPoints[p] = SelectedPairPoint(true, p);
        HLegCrossing* crossing = rightPairPoints[p] ? rightPairPoints[p]->Intersection() : nullptr;
        perturbableBarriers[p] = crossing ? crossing->CrossedFirstPoint() : nullptr;
    }
    // Two slots are used at most; the third stays null and closes the list.
    leftPairPoints[2] = rightPairPoints[2] = nullptr;
    perturbableBarriers[2] = nullptr;
    Trace("SelectPerturbableBarriers() End");
    return perturbableBarriers;
}

// Both public setters come here and differ only in the name traced. Each restores the two planes,
// which may count as a recorded or taken-over step, and returns 0.
int16 HQARAcousticTriangle::RestoreNamed(const char* name) {
    if (AcousticTrace)
        *AcousticTrace << name << "()" << std::endl;
    RestorePlanes();
    if (AcousticTrace)
        *AcousticTrace << name << "() End" << std::endl;
    return 0;
}

int16 HQARAcousticTriangle::SetAllPerturbableBarriers() {
    return RestoreNamed("SetAllPerturbableBarriers");
}

int16 HQARAcousticTriangle::SetSelectedPerturbableBarriers() {
    return RestoreNamed("SetSelectedPerturbableBarriers");
}
