/*
 * Walks a parallel-barrier design and turns each finding into lines of a list before a calculation
 * may start. CheckParallelInput opens the transaction, runs the passes and returns the verdict.
 * Run checks the counts first, then the surface, then receivers and sources; the order matters
 * because the surface pass leaves the x extent that both later passes compare with. Findings are
 * written to message, and Error moves them to the list and counts them, after which the passes ask
 * ShouldStop. The plan geometry in the unnamed namespace works on copied x and y values, so no
 * database point stays held during the tests.
 */
#include "CALCSND/parallel/FCheckParallelInput.h"

#include "CALCSND/EMIT.h"
#include "CALCSND/SPEEDS.h"
#include "CALCSND/parallel/ParallelEmission.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/MessageBox.h"

#include <cmath>
#include <cstdio>

namespace {

// Both limits are inclusive: 25 receivers pass and 26 give an error. Exceeding one is only a
// finding, and the later passes still examine all the objects.
constexpr int32 kMaxLocations = 25;
constexpr int32 kMaxRoadways = 25;

enum : unsigned {
    IDS_EXAMINING_RECEIVERS = 26009,
    IDS_DUPLICATE_FOUND = 26015,
    IDS_DEGENERATE_SEGMENT = 26016,
    IDS_SELF_INTERSECTION = 26017,
    IDS_REPEATED_VEHICLE = 26083,
    IDS_UNDEFINED_VEHICLE = 26084,
    IDS_BAD_TRAFFIC_SPEED = 26085,
    IDS_BAD_TRAFFIC_PERCENTAGE = 26087,
    IDS_NO_SOURCE_TRAFFIC = 26096,
    IDS_NO_SOURCE_TRAFFIC_HINT = 26097
};

// A flow's speed, whether it has vehicles entered, and the sum of its percentages, under a known descriptor.
float DescriptorSpeed(const FVehicleFlowValues& flow, int16 descriptor) {
    // SpeedOf picks the member that holds the speed for this descriptor, so each descriptor is
    // judged by its own speed column.
    return flow.*SpeedOf(descriptor);
}

// One positive column is enough: an Ldn flow with 0 by day and 5 by night counts as entered, and
// then needs a speed.
bool DescriptorEntered(const FVehicleFlowValues& f, int16 descriptor) {
    switch (descriptor) {
    case ndLAeq1hVolumes:
        return f.volume > 0;
    case ndLAeq1hPercentages:
        return f.percent > 0;
    case ndLdn:
        return f.ldnDayPercent > 0 || f.ldnNightPercent > 0;
    default:
        return f.ldenDayPercent > 0 || f.ldenEveningPercent > 0 || f.ldenNightPercent > 0;
    }
}

// Volumes are not shares of a total, so that descriptor gives 0. Day, evening and night parts are
// added together, since the caller compares one sum over all flows with 100.
int32 DescriptorShares(const FVehicleFlowValues& f, int16 descriptor) {
    switch (descriptor) {
    case ndLAeq1hPercentages:
        return f.percent;
    case ndLdn:
        return int32(f.ldnDayPercent) + f.ldnNightPercent;
    case ndLden:
        return int32(f.ldenDayPercent) + f.ldenEveningPercent + f.ldenNightPercent;
    default:
        return 0;
    }
}

struct PlanPoint {
    float x, y;
};

bool SamePlanPosition(const PlanPoint& a, const PlanPoint& b) {
    return CheckEqual(a.x, b.x) && CheckEqual(a.y, b.y);
}

// This check's plan tests stay apart from CheckGeometry's: its degenerate test is relative, a point is on a
// segment by its distance from it rather than by slopes, and a turn folds back when the directions differ
// by at most the tolerance (not when they are equal within it), so near-straight bends and points close to
// a segment come out differently.

// Whether point p lies on segment a-b, ends included.
bool PointOnSegment(const PlanPoint& p, const PlanPoint& a, const PlanPoint& b) {
    // Projects p on the line through a and b; t is 0 at a and 1 at b. For a (0,0), b (10,0) and p
    // (4,0), l2 is 100 and t is 40/100 = 0.4, so the foot is (4,0) and the distance 0.
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double l2 = dx * dx + dy * dy;
    // A segment of almost no length cannot be divided by, so p must then coincide with a.
    if (l2 <= kCheckTolerance)
        return SamePlanPosition(p, a);
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    if (t < -kCheckTolerance || t > 1.0 + kCheckTolerance)
        return false;
    const double fx = a.x + t * dx - p.x, fy = a.y + t * dy - p.y;
    // The allowed distance grows with the coordinates of p, because floats far from the origin are
    // spaced more coarsely.
    return std::sqrt(fx * fx + fy * fy) <= kCheckTolerance * (1.0 + std::fabs(p.x) + std::fabs(p.y));
}

// Both x and y must agree. The tolerance scales with b, and the added absolute part keeps the test
// usable where a coordinate of b is 0.
bool Degenerate(const PlanPoint& a, const PlanPoint& b) {
    return std::fabs(double(a.x) - b.x) <= kCheckTolerance * std::fabs(b.x) + kCheckTolerance &&
           std::fabs(double(a.y) - b.y) <= kCheckTolerance * std::fabs(b.y) + kCheckTolerance;
}

// Solves for the point where the two lines cross and accepts it when it falls within both
// segments. For (0,0)-(2,2) and (0,2)-(2,0), cross is -8 and both u and v are -4/-8 = 0.5, so they
// meet in their middles.
bool SegmentsIntersect(const PlanPoint& p0, const PlanPoint& p1, const PlanPoint& q0, const PlanPoint& q1) {
    const double d1x = double(p1.x) - p0.x, d1y = double(p1.y) - p0.y;
    const double d2x = double(q1.x) - q0.x, d2y = double(q1.y) - q0.y;
    const double wx = double(p0.x) - q0.x, wy = double(p0.y) - q0.y;
    // A segment without length has no direction and would make cross 0, so it is tested as a point
    // on the other segment.
    if (std::fabs(d1x) <= kCheckTolerance && std::fabs(d1y) <= kCheckTolerance)
        return PointOnSegment(p0, q0, q1);
    if (std::fabs(d2x) <= kCheckTolerance && std::fabs(d2y) <= kCheckTolerance)
        return PointOnSegment(q0, p0, p1);
    const double cross = d1x * d2y - d1y * d2x;
    // Parallel directions make cross nearly 0; they are answered here, ahead of the divisions.
    if (std::fabs(cross) <= kCheckTolerance)
        return false;
    // u is the position along q0-q1 and v the one along p0-p1. The narrow margins in within let
    // segments that just touch at an end count as meeting in spite of rounding.
    const float u = float((d1x * wy - d1y * wx) / cross);
    const float v = float((d2x * wy - d2y * wx) / cross);
    auto within = [](float t) { return t >= -1e-7f && t <= 1.0f + 2e-7f; };
    return within(u) && within(v);
}

// The angle of a-b in radians, counted from the x axis. atan2 gives negative angles below the
// axis, so a full turn is added: straight down is -pi/2 and becomes 3pi/2.
double Direction(const PlanPoint& a, const PlanPoint& b) {
    const double twoPi = 4.0 * std::asin(1.0);
    double t = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
    if (t < 0.0)
        t += twoPi;
    return t;
}

// The path a-b-c turns back on itself.
bool FoldsBack(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c) {
    // Taking pi off the upper half of the circle makes opposite directions equal. For (0,0),
    // (1,0), (0,0) the angles 0 and pi both become 0, a fold; a right-angled bend keeps a
    // difference of pi/2 and is none.
    const double pi = 2.0 * std::asin(1.0);
    double t1 = Direction(a, b), t2 = Direction(b, c);
    // Going exactly straight on must be ruled out first, because equal angles would pass the final
    // comparison as well.
    if (t1 == t2)
        return false;
    if (t1 >= pi - kCheckTolerance)
        t1 -= pi;
    if (t2 >= pi - kCheckTolerance)
        t2 -= pi;
    return std::fabs(t1 - t2) <= kCheckTolerance;
}

// Segment k of an open polyline meets another of its segments.
bool SegmentCrossesObject(const std::vector<PlanPoint>& p, std::size_t k) {
    // Needs k + 1 to be a valid index. Neighbouring segments share an end and would always
    // intersect, so they are tested for folding back instead. The first and last segments of a
    // longer line are not neighbours here, so a line that ends on its own start counts as meeting
    // itself.
    for (std::size_t j = 0; j + 1 < p.size(); ++j) {
        if (j == k)
            continue;
        bool meets;
        if (j + 1 == k)
            meets = FoldsBack(p[j], p[k], p[k + 1]);
        else if (j == k + 1)
            meets = FoldsBack(p[k], p[k + 1], p[j + 1]);
        else
            meets = SegmentsIntersect(p[k], p[k + 1], p[j], p[j + 1]);
        if (meets)
            return true;
    }
    return false;
}

// The first point of every object of a set; objects without points are skipped. 0 or the database code.
template <class O> struct Positioned {
    // Each entry owns one reference to its object, which ReleaseAll gives back.
    O* object;
    PlanPoint at;
};
template <class O> int16 Positions(PtLSet<O>& set, std::vector<Positioned<O>>& out) {
    const int32 n = set.Count();
    for (int32 k = 0; k < n; ++k) {
        O* object = nullptr;
        // On failure out still holds the objects gathered so far, and the caller has to release
        // them.
        if (int16 code = set.Get(object, k, PtFromStart))
            return code;
        // Our own reference is taken before the object goes back to the set, so that it can be
        // used through the later tests.
        object->Retain();
        set.PutBack(object);
        if (object->points.Count() == 0) {
            object->Release();
            continue;
        }
        FPoint* point = nullptr;
        if (int16 code = object->points.Get(point, 0, PtFromStart)) {
            object->Release();
            return code;
        }
        // The coordinates are copied while the point is held; the point itself goes back right
        // after. The entry takes over the reference taken above.
        out.push_back({object, {point->x.value, point->y.value}});
        object->points.PutBack(point);
    }
    return PtOK;
}
template <class O> void ReleaseAll(std::vector<Positioned<O>>& list) {
    for (auto& p : list)
        p.object->Release();
    list.clear();
}

} // namespace

void FCheckLineList::ClearLines() {
    lines.clear();
    if (view)
        view->ClearLines();
}

// The line is kept even when a view shows it, so Lines() gives the whole list in both cases.
void FCheckLineList::AddLine(std::string_view line) {
    lines.emplace_back(line);
    if (view)
        view->AddLine(line);
}

// Without a view the title is dropped; the message box of ShowResultBox uses the check's fixed
// title.
void FCheckLineList::SetTitleText(std::string_view text) {
    if (view)
        view->SetTitleText(text);
}

FCheckLineListHolder::FCheckLineListHolder(FVEPDocument& doc) {
    // The run's list view, when the program makes one.
    debugstream opened(static_cast<TDocument*>(&doc));
    list.view = opened.Target();
}

// The list holder is the first base, so the list is already built when FCheck receives its
// address. The vehicle types and the descriptor are read once here, and every source is then
// judged by the same values.
FCheckParallelInput::FCheckParallelInput(HWND parentWindow, FVEPDocument& document, EMDesign* checked)
    : FCheckLineListHolder(document), FCheck(parentWindow, document, kParallelCheckTitle, &list),
      design(checked) {
    CreateGauge("Check Parallel Input");
    FEmission* emission = doc.GetEmission();
    // The elements are copied out, so the emission can be released before they are used. A null
    // emission gives an empty vector.
    const std::vector<FEmissionElementValues> elements = EmissionElementValuesOf(emission);
    if (emission)
        emission->Release();
    uint16 mask = 0;
    GetDefinedVehicleTypes(mask, elements);
    definedTypes |= mask;
    descriptor = RunNoiseDescriptor(doc);
}

FCheckParallelInput::~FCheckParallelInput() = default;

// Splits the message at its line breaks: "a\nb" becomes the lines "a" and "b", and an empty
// message still adds one empty line. The stream is emptied first, so the next finding starts
// afresh.
void FCheckParallelInput::EndMessage() {
    std::string text = message.str();
    message.str("");
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        list.AddLine(
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// Write the finding on message before calling this, and ask ShouldStop afterwards, since this
// error may be the one that reaches the limit.
void FCheckParallelInput::Error() {
    EndMessage();
    RecordError();
}

int16 FCheckParallelInput::ShowResultBox() {
    // ShowResult has to come first, as its summary belongs to the lines joined below. The gauge is
    // then removed before a message box can open.
    const int16 result = ShowResult();
    gauge.reset();
    if (list.view)
        return result;
    std::string text;
    for (const std::string& line : list.lines)
        text += line + "\n";
    MessageBox(parent, text, kParallelCheckTitle, MB_OK | (result ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    return result;
}

int16 FCheckParallelInput::Run() {
    if (!design)
        return 0;
    // Wrong counts do not end the run by themselves, so one run can report them along with the
    // findings of the later passes.
    CheckCounts();
    // Without a surface that could be read there is no extent to compare receivers and sources
    // with, so the run ends here.
    if (!CheckSurface())
        return 1;
    if (ShouldStop())
        return 1;
    ExamineReceivers();
    if (ShouldStop())
        return 1;
    ExamineSources();
    return ShouldStop() ? 1 : 0;
}

void FCheckParallelInput::CheckCounts() {
    const int32 receivers = design->receivers.Count();
    const int32 sources = design->sources.Count();
    const int32 surfaces = design->surfaces.Count();
    if (receivers == 0) {
        message << "No receivers in design: Must have at least one receiver";
        Error();
    } else if (receivers > kMaxLocations) {
        message << "Too many receivers in design: Can only have a maximum of " << kMaxLocations;
        Error();
    }
    if (sources == 0) {
        message << "No sources in design: Must have at least one source";
        Error();
    } else if (sources > kMaxRoadways) {
        message << "Too many sources in design: Can only have a maximum of " << kMaxRoadways;
        Error();
    }
    if (surfaces == 0) {
        message << "No surface in this design: Must have one surface";
        Error();
    } else if (surfaces > 1) {
        message << "Too many surfaces: Only one surface allowed";
        Error();
    }
}

// A badly formed surface is a finding and still gives true. When there are several surfaces, only
// the first is examined.
bool FCheckParallelInput::CheckSurface() {
    if (design->surfaces.Count() == 0)
        return false;
    EMSurface* surface = nullptr;
    if (int16 code = design->surfaces.Seek(0, PtFromStart)) {
        ReportDBError(parent, code, kParallelCheckFile, 489);
        return false;
    }
    if (int16 code = design->surfaces.Get(surface, 0, PtFromCurrent)) {
        ReportDBError(parent, code, kParallelCheckFile, 491);
        return false;
    }
    // The surface is kept by our own reference while its points are read and reported, and
    // released at the end.
    surface->Retain();
    design->surfaces.PutBack(surface);

    std::vector<PlanPoint> points;
    std::vector<std::string> names;
    const int32 n = surface->points.Count();
    bool ok = true;
    for (int32 k = 0; k < n; ++k) {
        FPoint* point = nullptr;
        if (int16 code = surface->points.Get(point, k, PtFromStart)) {
            ReportDBError(parent, code, kParallelCheckFile, 295);
            ok = false;
            break;
        }
        // Points and labels are gathered side by side, so names[k] is the label of the point where
        // segment k starts.
        points.push_back({point->x.value, point->y.value});
        names.push_back(CheckPointLabel(point));
        surface->points.PutBack(point);
    }
    if (ok) {
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            // Tested before the crossing test, which needs a direction for the fold-back
            // comparison. Either finding ends the loop, so a surface gives at most one of them.
            if (Degenerate(points[k], points[k + 1])) {
                message << strings.Load(IDS_DEGENERATE_SEGMENT) << CheckObjectTypeName(surface) << " "
                        << static_cast<const PtObject*>(surface) << "::" << names[k];
                Error();
                break;
            }
            if (SegmentCrossesObject(points, k)) {
                message << strings.Load(IDS_SELF_INTERSECTION) << CheckObjectTypeName(surface) << " "
                        << static_cast<const PtObject*>(surface) << "::" << names[k];
                Error();
                break;
            }
        }
        // The extent is taken from all points, even after a finding, so that the later passes can
        // still run. It starts from the first point because the zeros set at construction could
        // lie outside the surface.
        if (!ShouldStop() && !points.empty()) {
            surfaceMinX = surfaceMaxX = points.front().x;
            for (const PlanPoint& p : points) {
                surfaceMinX = std::min(surfaceMinX, p.x);
                surfaceMaxX = std::max(surfaceMaxX, p.x);
            }
        }
    }
    surface->Release();
    return ok;
}

template <class O, class Test>
void FCheckParallelInput::Examine(PtLSet<O>& set, int16& pass, int line, Test test) {
    // Stays 1 on every early return, so 2 tells that the whole set was examined.
    pass = 1;
    std::vector<Positioned<O>> list;
    if (int16 code = Positions(set, list)) {
        ReportDBError(parent, code, kParallelCheckFile, line);
        ReleaseAll(list);
        return;
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
        // k counts only objects that have points, so it can be lower than the object's index in
        // the set.
        const PlanPoint p = list[k].at;
        if (test(*list[k].object, p))
            return ReleaseAll(list);
        // Starting at k + 1 reports each pair once: three objects at one position give the pairs
        // 1-2, 1-3 and 2-3.
        for (std::size_t j = k + 1; j < list.size(); ++j)
            if (SamePlanPosition(p, list[j].at)) {
                message << strings.Load(IDS_DUPLICATE_FOUND) << CheckObjectTypeName(list[k].object) << " "
                        << static_cast<const PtObject*>(list[k].object) << " and "
                        << CheckObjectTypeName(list[j].object) << " "
                        << static_cast<const PtObject*>(list[j].object);
                Error();
                if (ShouldStop())
                    return ReleaseAll(list);
            }
        StepPass(int32(k) + 1);
        if (ShouldStop())
            return ReleaseAll(list);
    }
    pass = 2;
    ReleaseAll(list);
}

void FCheckParallelInput::ExamineReceivers() {
    if (design->receivers.Count() == 0) {
        receiverPass = 1;
        return;
    }
    BeginPass(IDS_EXAMINING_RECEIVERS, design->receivers.Count());
    Examine(design->receivers, receiverPass, 331, [this](EMReceiver& receiver, const PlanPoint& p) {
        // Both comparisons are strict: with an extent from 0 to 20, a receiver at 10 is an error
        // and one at exactly 0 or 20 is accepted.
        if (surfaceMinX < p.x && p.x < surfaceMaxX) {
            message << "Receiver " << static_cast<const PtObject*>(&receiver)
                    << " inside surface horizontal extents";
            Error();
        }
        return ShouldStop();
    });
}

void FCheckParallelInput::ExamineSources() {
    if (design->sources.Count() == 0) {
        sourcePass = 1;
        return;
    }
    BeginPass(std::string("examining sources..."), design->sources.Count());
    Examine(design->sources, sourcePass, 407, [this](EMSource& source, const PlanPoint& p) {
        // A source on the edge of the extent is accepted. One outside it still has its traffic
        // checked, unless this error ends the run.
        if (p.x < surfaceMinX || p.x > surfaceMaxX) {
            message << "Source " << static_cast<const PtObject*>(&source)
                    << " outside surface horizontal extents";
            Error();
            if (ShouldStop())
                return true;
        }
        CheckSourceTraffic(source);
        return ShouldStop();
    });
}

// Not FCheck::CheckTrafficFlows: this check tests only the traffic the calculation reads, that of the run's
// noise descriptor, and neither volumes without a speed nor the other descriptors' columns.
void FCheckParallelInput::CheckSourceTraffic(EMSource& source) {
    const PtObject* name = &source;
    // The rule that gives a flow's volume under the run's descriptor; when it is null, flows are
    // tested for their vehicle type only.
    const FVolumeRule volumeOf = VolumeOf(descriptor);
    std::vector<FVehicleFlowValues> flows;
    FTrafficChoiceValues totals;
    // A source without a traffic choice keeps flows empty and ends at the no-traffic finding
    // below.
    if (source.trafficChoice.HasTarget()) {
        FTrafficChoice* traffic = nullptr;
        if (int16 code = source.trafficChoice.LoadTarget(traffic)) {
            ReportDBError(parent, code, kParallelCheckFile, 216);
            return;
        }
        // Totals and flows are copied so that the target can be unloaded at once, also when
        // reading the flows failed.
        totals = {traffic->hourlyVolume, traffic->dailyVolumeLdn, traffic->dailyVolumeLden};
        const int16 code = VehicleFlowValuesOf(*traffic, flows);
        source.trafficChoice.UnloadTarget();
        if (code) {
            ReportDBError(parent, code, kParallelCheckFile, 223);
            return;
        }
    }
    unsigned seen = 0;
    bool carried = false;
    int32 shares = 0;
    for (const FVehicleFlowValues& flow : flows) {
        const int16 t = flow.vehicleType;
        // Limits the shifts below to bits 0 to 8. Other type numbers skip the repeat test and are
        // reported as undefined.
        const bool countable = t >= 0 && t <= 8;
        // seen has one bit for each type met: type 3 sets bit value 8, and a second flow of type 3
        // finds it set.
        if (countable && (seen & (1u << t))) {
            message << strings.Load(IDS_REPEATED_VEHICLE) << name << " vehicle=" << CheckVehicleName(t);
            Error();
            if (ShouldStop())
                return;
        }
        if (countable)
            seen |= 1u << t;
        if (!countable || !(definedTypes & (1u << t))) {
            message << strings.Load(IDS_UNDEFINED_VEHICLE) << name << " vehicle=" << CheckVehicleName(t);
            Error();
            if (ShouldStop())
                return;
        }
        if (!volumeOf)
            continue;
        // A missing speed matters only where vehicles are entered; a flow left at zero throughout
        // passes.
        if (DescriptorSpeed(flow, descriptor) <= 0.0f && DescriptorEntered(flow, descriptor)) {
            message << strings.Load(IDS_BAD_TRAFFIC_SPEED) << name << " vehicle=" << CheckVehicleName(t)
                    << " volume=" << CheckDescriptorName(descriptor);
            Error();
            if (ShouldStop())
                return;
        }
        // Repeated and undefined vehicles are added too, so the sum is that of everything entered.
        shares += DescriptorShares(flow, descriptor);
        carried = carried || volumeOf(totals, flow) > 0.0f;
    }
    // The shares of a total are read as the main calculation reads them: together they make 100.
    if (descriptor != ndLAeq1hVolumes && shares > 0 && shares != 100) {
        message << strings.Load(IDS_BAD_TRAFFIC_PERCENTAGE) << name << CheckPercentageRule(descriptor, shares);
        Error();
        if (ShouldStop())
            return;
    }
    // Calculated, such a source would be an empty road.
    if (!carried) {
        // The loaded hint serves as the format that takes the descriptor's name; the result is cut
        // to 299 characters.
        FResourceString hint(ApplicationModule(), 300);
        char text[300];
        std::snprintf(text, sizeof text, hint.Load(IDS_NO_SOURCE_TRAFFIC_HINT), CheckDescriptorName(descriptor));
        message << strings.Load(IDS_NO_SOURCE_TRAFFIC) << CheckObjectTypeName(name) << " " << name << text;
        Error();
    }
}

int16 CheckParallelInput(HWND parent, FVEPDocument& doc, EMDesign* design) {
    // Begun before the check is built, because its constructor already reads the document. If it
    // does not begin, 0 is returned and the calculation does not start.
    Transactor guard(doc, 25654, 25650);
    if (!guard.Begun())
        return 0;
    FCheckParallelInput check(parent, doc, design);
    check.Run();
    return check.ShowResultBox();
}
