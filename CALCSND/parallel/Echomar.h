#pragma once
// The parallel-barrier reflection model: a two-dimensional ray model in the plane of one cross section that
// tells, for every analysis location of a design, by how many decibels the reflections between two
// parallel barriers reduce the barriers' insertion loss.
//
// One model lives for one calculation: construct, Load, WriteInputReport, Prepare, Run, StoreResults (only
// after a complete Run), destroy.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <ostream>
#include <vector>

class EMDesign;
class IProgressGauge;

// The source name of this module in database error reports.
inline constexpr const char* kEchomarFile = "..\\CALCSND\\ECHOMAR";

inline constexpr int kEchomarMaxReceivers = 25;
inline constexpr int kEchomarMaxSources = 25;
// Three heights per source point: every design the input check admits fits the table.
inline constexpr int kEchomarMaxSubSources = 3 * kEchomarMaxSources;
inline constexpr int kEchomarRays = 10000;
inline constexpr int kEchomarMaxRaySegments = 21;
inline constexpr double kEchomarSubSourceHeights[3] = {0.0, 5.0, 12.0};

// The ray fan's generator: a 32-bit linear congruential state.
class EchomarRandom {
public:
    void Seed(std::uint32_t seed) { state = seed; }
    // 0 to 32767.
    int Draw() {
        state = state * 22695477u + 1u;
        return int((state >> 16) & 0x7FFFu);
    }
    std::uint32_t state = 0;
};

struct recstruct {
    int16 number = 0;
    int16 side = 0; // 1 nearer edge 1, else 2
    double x = 0.0, z = 0.0;
    double alpha = 0.5;
};

struct soustruct {
    int16 number = 0;
    double x = 0.0, z = 0.0;
    double level = 0.0; // dB at 50 ft
    double distanceTerm = 10.0;
    double barrierTerm = 15.0;
    double alphaTerm = 29.0;
};

// Segment types.
enum : int16 { emNoBarrier = 0, emBarrierFace = 1, emPhantom = -1 };

struct surstruct {
    int16 number = 0;
    double x1 = 0.0, z1 = 0.0, x2 = 0.0, z2 = 0.0;
    double angle = 0.0;
    double length = 0.0;
    double A = 0.0, B = 0.0, C = 0.0;
    int16 edge = 0;
    double edgeX = 0.0, edgeZ = 0.0;
    double absorption = 0.0;
    int16 type = emNoBarrier;
};

struct EchomarRaySegment {
    double angle = 0.0;
    double length = 0.0;
    double path = 0.0;
    double startX = 0.0, startZ = 0.0;
    double endX = 0.0, endZ = 0.0;
    double edgeX = 0.0, edgeZ = 0.0;
    double edgeAngle = 0.0;
    double edgeDistance = 0.0;
    double A = 0.0, B = 0.0, C = 0.0;
    double energy = 0.0;
    double energyWithoutDegradation = 0.0;
    int16 hitType = 0;
    int16 orientation = 0;
    double imageX = 0.0, imageZ = 0.0;
    double imageEdgeX = 0.0, imageEdgeZ = 0.0;
};

// The values of one result-table entry.
enum : int {
    erReference = 0,
    erWithGround = 1,
    erWithoutDegradation = 2,
    erWithDegradation = 3,
    erFreeField = 4
};

// A design as plain values, in the plane of the section (x across, z height), feet.
struct FEchomarInput {
    struct SurfacePoint {
        double x, z, nrc;
    };
    struct SourcePoint {
        double x, z;
        double lower, upper, stack; // emission levels at 50 ft, dB
    };
    struct Point {
        double x, z;
    };
    std::vector<Point> receivers;
    std::vector<SourcePoint> sources;
    // The points of the design's one surface, from the top of barrier 1 to the top of barrier 2.
    std::vector<SurfacePoint> surface;
};

class Echomar {
public:
    // With a report stream, floating values are written in fixed notation.
    explicit Echomar(std::ostream* report = nullptr);
    Echomar(const Echomar&) = delete;
    Echomar& operator=(const Echomar&) = delete;

    // Loads the design, its sources' traffic read for the run's noise descriptor; 0, or the first database code that stopped the loading (reported), or
    // PtBadRecord when the design cannot be calculated (no surface with a segment). Records beyond the
    // table's limits are not loaded.
    int16 Load(EMDesign& design, int16 descriptor);
    // The same from plain values; always 0 unless the surface has no segment.
    int16 Load(const FEchomarInput& input);
    void WriteInputReport();
    void Prepare();
    // 1 when every ray of every sub-source was traced and the results were normalised and totalled, 0 when
    // the gauge's Cancel was pressed.
    int16 Run(IProgressGauge* gauge = nullptr);
    // Stores every analysis location's degradation; 0 or the first database code met (reported).
    int16 StoreResults(EMDesign& design);

    // ---- Formulas ----
    // Width-to-height factor of the degradation; 1 without source points or without height.
    static double GrowthFactor(double w, double h);
    // The degradation from the totals: free field, with ground, without and with degradation.
    static double Degradation(double freeField, double withGround, double withoutDegradation,
                              double withDegradation, double maxAttenuation = 100.0);
    // The stored value: G * delta + 0.072 + 0.04 H - 0.003 X (X whole feet), 0 at most.
    static double AdjustedDegradation(double g, double delta, double heightAboveTops,
                                      double distanceFromEdge);
    // The correction of a sub-path whose dominant edge is at ex, within a parent path from g to h whose
    // dominant edge is at l.
    static double MultiEdgeCorrection(double best, double g, double h, double l, double ex);
    // Degradation of the receiver record at index k (the value stored by StoreResults).
    double ReceiverDegradation(int k) const;

    // ---- Geometry of the ray records (exposed for tests) ----
    static double Normalize(double angle);
    void PointAt(double x, double z, double angle, double d, double& outX, double& outZ) const;
    static void LineThrough(double x1, double z1, double x2, double z2, double& A, double& B, double& C);
    // Single-edge attenuation of ray segment k for the path p1 -> p2.
    double EdgeAttenuation(int k, double x1, double z1, double x2, double z2) const;
    // Net attenuation over ray segments lo to hi (top-level call: depth 0).
    double NetAttenuation(int lo, int hi, double x1, double z1, double x2, double z2, int depth, double g,
                          double h, double l) const;

    // ---- State ----
    int16 subSourceCount = 0;
    int16 receiverCount = 0;
    int16 segmentCount = 0;
    int16 seed = 0;
    double edge1X = 0.0, edge1Z = 0.0, edge2X = 0.0, edge2Z = 0.0;
    double pi = 0.0, twoPi = 0.0, halfPi = 0.0;
    double maxBarrierAttenuation = 100.0;
    double targetRadius = 1.0;
    // [receiver 1..25][0 totals, sub-source 1..75][value]
    double results[kEchomarMaxReceivers + 1][kEchomarMaxSubSources + 1][5] = {};
    std::vector<recstruct> receivers;
    std::vector<surstruct> segments;
    std::vector<soustruct> subSources;
    int ray = 0;
    int currentSubSource = 0; // index into subSources
    EchomarRaySegment raySegments[kEchomarMaxRaySegments] = {};
    // The last segment the last ray was traced along (0 to 20).
    int lastRaySegment = 0;
    EchomarRandom random;
    double growthFactor = 1.0;
    // W = edge 1 x - edge 2 x and H = mean height of the two tops - mean height of the source points.
    double sectionWidth = 0.0, sectionHeight = 0.0;
    // Counts of the report's warnings (also kept without a report).
    int closeWarnings = 0;
    int energyWarnings = 0;

    // ---- Ray steps (exposed for tests) ----
    void StartRay();
    void SetUpSegment(int i);
    // True when segment i hit a surface segment.
    bool ReflectionSearch(int i);
    bool EdgePass(int k, double px, double pz) const;
    void TraceRay();
    void Unfold(int n);
    void StrikeEvent(int i, bool referenceMode);
    void DiffractionEvent(int i);
    void NormalizeAndTotal();

private:
    void Reset();
    void MarkBarrierFaces();
    double ExtraDivergence(double d) const;
    double Distance(double x1, double z1, double x2, double z2) const;

    std::ostream* report;
};
