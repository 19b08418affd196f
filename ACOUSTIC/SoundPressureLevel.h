#pragma once
// The energy transmission of one vertical plane per band: the complex pressure summed over every
// admissible path of the cut and of its image geometries, relative to the free-field pressure.

#include "ACOUSTIC/Complex.h"
#include "ACOUSTIC/Deflection.h"
#include "ACOUSTIC/ModelParameters.h"
#include "ACOUSTIC/Pathmaker.h"
#include "ACOUSTIC/ReflectGeometry.h"
#include "ACOUSTIC/ValueReuse.h"

#include <cstdint>
#include <memory>
#include <vector>

class HRegressionLineSegment;
class HVGPoint;

// The band range of the evaluation running now; every band loop of the path model keeps to it.
extern constinit thread_local int16 EvaluatedFirstBand;
extern constinit thread_local int16 EvaluatedLastBand;

// dB by band: the most a row of buildings takes off a path.
extern const float BuildingAttenuationLimit[BandCount];

// Link from point i to point i + 1 of the geometry; direction, when given, receives the link's direction
// in full precision.
void MakeAdjacentLink(const ReflectGeometry& g, int16 i, LOSlink& link, long double* direction = nullptr);
// Link from point i along the straight segment s that ends on the end of segment e.
void MakeLink(const ReflectGeometry& g, int16 i, int16 e, const VSegment& s, const std::vector<int16>& faces,
              LOSlink& link);
// 1 when the two points see each other past the profile between them; the link is then computed.
int16 TestLineOfSight(const VPoint& a, const VPoint& b, const ReflectGeometry& g, int16 i, int16 j,
                      const int16* mask, LOSlink& link, long double* direction = nullptr);

float WedgeFresnelArgument(float k, float r2, float r1, float d, float departure, float arrival,
                           float vertexAngle);

// The Fresnel argument of one vertex of a path, band by band: the shape of the wedge is the same in
// every band and is worked out once.
class WedgeFresnel {
public:
    WedgeFresnel(float r2, float r1, float d, float departure, float arrival, float vertexAngle);
    // The same with the detour r1 + r2 - d worked out apart from the three lengths.
    WedgeFresnel(float r2, float r1, float d, float departure, float arrival, float vertexAngle,
                 double detour);
    float Argument(float k) const;

private:
    float r1, r2, d, departure, arrival, vertexAngle, sum;
    double detour;
    bool degenerate = false;
    mutable bool shaped = false;
    mutable float shape = 0.0f;
};
Complex DiffractionCoefficient(float k, float d, float L, float X);
// The same with the detour L - d worked out apart from the two lengths.
Complex DiffractionCoefficient(float k, float d, float L, float X, double detour);
// The chord across a path's turn between its arms r1 and r2 (law of cosines, single precision); computed
// without cancellation where the arms fold back on each other.
float Chord(float r1, float r2, float departure, float arrival);
// The detour of a path's turn over its chord, r1 + r2 less the chord d across the turn that leaves at
// departure and arrives at arrival, from the lengths' parts: (r1 + r2)^2 - d^2 = 4 r1 r2 cos^2(turn / 2).
double TurnDetour(float r1, float r2, float d, float departure, float arrival);

// The links leaving the point of an image's mirror are those the cut before the image made there, but for
// the angle they leave at, which is made again (see BuildLinks). That reuse is on unless turned off; the
// check makes every reused row again and compares it byte for byte. Counting (on with the check) adds up,
// over all threads, the links made and reused.
struct LinkReuseCounts {
    std::int64_t made = 0;
    std::int64_t reused = 0;
    std::int64_t madeRows = 0;
    std::int64_t reusedRows = 0;
    // Links leaving the source, part of made: they follow the source's height and its images.
    std::int64_t sourceLinks = 0;
    std::int64_t mismatches = 0;
};
void SetLinkReuse(bool on);
void SetLinkReuseCheck(bool on);
void SetLinkReuseCounting(bool on);
// The counts since the last call, which zeroes them.
LinkReuseCounts TakeLinkReuseCounts();

class SoundPressureLevel {
public:
    // points: null-terminated vertical-geometry points from source to receiver.
    SoundPressureLevel(HVGPoint* const* points, const HPoint& source, const HPoint& receiver,
                       float treeFraction);
    // elements: null-terminated regression-line segments.
    SoundPressureLevel(HRegressionLineSegment* const* elements, const HPoint& source, const HPoint& receiver,
                       HVGPoint* receiverPoint, float treeFraction);
    SoundPressureLevel(const SoundPressureLevel&) = delete;
    SoundPressureLevel& operator=(const SoundPressureLevel&) = delete;
    ~SoundPressureLevel();

    void SetSource(const HPoint& source);
    // Fills out[first..last] (confined to the evaluated bands) and the filled bands beside them.
    void Evaluate(float* out, int16 first, int16 last);
    // As Evaluate, but where an earlier evaluation on this thread had exactly the same inputs, the bands it
    // gave are taken over (see ValueReuse.h); the tables below are then left as they were.
    void EvaluateReusing(float* out, int16 first, int16 last);

    // Makes the links of the first points (all after Evaluate starts, then those an image moved).
    void BuildLinks(const ReflectGeometry& g);
    void SumPaths(const ReflectGeometry& g);

    const ReflectGeometry& Geometry() const { return *geometry; }
    const std::vector<Deflection>& Deflections() const { return deflections; }
    const Pathmaker& Paths() const { return *paths; }
    int16 PointCount() const { return pointCount; }
    const Complex* BandPressures() const { return bandPressure; }

    static void FillLowBands(float* out);
    static void FillHighBands(float* out);

private:
    // The band range Evaluate keeps to.
    static void ConfineBands(int16& first, int16& last);
    // Evaluate without filling the bands beside the range, which must be confined already, and with the
    // kept values current.
    void EvaluateBands(float* out, int16 first, int16 last);
    // The bits of everything an evaluation reads, in key; false when some input has no such bits.
    bool EvaluationKey(int16 first, int16 last, KeyWriter& key) const;
    // Takes the tables a finished evaluation on this thread left.
    void TakeRoom();
    // input: the points or elements the geometry was made from.
    void NewGeometry(std::unique_ptr<ReflectGeometry> made, const void* input);
    void Prepare();
    void Recurse(int16 a, const ReflectGeometry& g);
    // Makes the links leaving point i, noting each one's direction.
    void MakeRow(const ReflectGeometry& g, int16 i, LOSlink& link);
    // Gives the links leaving point i the angle they leave at after segment i - 1; the count of links that
    // differ from the row made afresh when checked.
    std::int64_t KeepRow(const ReflectGeometry& g, int16 i, bool checked, LOSlink& link);

    int16 pointCount = 0;
    int16 segmentCount = 0;
    // Count of leading points whose links BuildLinks must make again; the links leaving later points
    // still hold, since an image moves only the segments before its mirror.
    int16 linksToRedo = 0x7fff;
    // Whether every row holds the links of the cut linked last in this evaluation.
    bool rowsHeld = false;
    std::vector<LOSlink> keptRow;
    float treeFraction = 0.0f;
    std::unique_ptr<ReflectGeometry> geometry;
    std::unique_ptr<Pathmaker> paths;
    Complex bandPressure[BandCount];
    std::vector<int16> levelChange;
    std::vector<Deflection> deflections;
    // Image geometries of the recursion, by depth.
    std::vector<std::unique_ptr<ReflectGeometry>> images;
    Complex pathPressure[BandCount];
    // The free spherical wave from the cut's own source, by band, and the distance it was made for.
    Complex sourceWave[BandCount];
    float sourceWaveDistance = 0.0f;
};
