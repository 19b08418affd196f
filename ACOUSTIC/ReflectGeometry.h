#pragma once
// The vertical cut as the path model works on it: a polyline of segments through the deflection points,
// the solid angle at each inner vertex, the (image) source and the receiver. Image geometries are copies
// mirrored in one of their segments.

#include "ACOUSTIC/Deflection.h"
#include "ACOUSTIC/VSegment.h"

#include <ostream>
#include <vector>

class HRegressionLineSegment;
class HVGPoint;

class ReflectGeometry {
public:
    ReflectGeometry();
    // points: null-terminated, source to receiver.
    ReflectGeometry(HVGPoint* const* points, const HPoint& source, const HPoint& receiver,
                    std::vector<Deflection>& deflections);
    // elements: null-terminated regression-line segments.
    ReflectGeometry(HRegressionLineSegment* const* elements, const HPoint& source, const HPoint& receiver,
                    HVGPoint* receiverPoint, std::vector<Deflection>& deflections);
    ReflectGeometry(const VSegment* segmentList, int16 count, const VPoint& sourcePoint,
                    const VPoint& receiverPoint, int16 order, int16 face);
    ReflectGeometry(const ReflectGeometry& other);
    ReflectGeometry& operator=(const ReflectGeometry&) = delete;
    // Becomes a copy of other, keeping the room it has.
    void CopyFrom(const ReflectGeometry& other);
    ~ReflectGeometry();

    void BuildFromPoints(HVGPoint* const* points, const HPoint& source, const HPoint& receiver,
                         std::vector<Deflection>& deflections);
    void BuildFromRegression(HRegressionLineSegment* const* elements, const HPoint& source,
                             const HPoint& receiver, HVGPoint* receiverPoint,
                             std::vector<Deflection>& deflections);
    // 1 when the image in segment a is accepted.
    int16 Reflect(int16 a);
    void Print(std::ostream& os) const;

    int16 SegmentCount() const { return segmentCount; }
    const VSegment& Segment(int16 i) const { return segments[static_cast<std::size_t>(i)]; }
    float VertexAngle(int16 i) const { return vertexAngles[static_cast<std::size_t>(i)]; }
    int16 ImageOrder() const { return imageOrder; }
    int16 ReflectingFace() const { return reflectingFace; }
    int16 BreakCount() const { return breakCount; }
    int16 Break(int16 i) const { return breaks[i]; }
    const VPoint& Source() const { return source; }
    const VPoint& Receiver() const { return receiver; }
    void SetSource(const VPoint& p) { source = p; }

    std::vector<VSegment> segments;
    std::vector<float> vertexAngles;
    VPoint source;
    VPoint receiver;
    int16 imageOrder = -1;
    int16 reflectingFace = -1;
    int16 segmentCount = -1;
    int16 breaks[4] = {0, 0, 0, 0};
    int16 breakCount = 0;

private:
    void MakeEmpty();
    void AddBreak(int16 index);
    // Deflection points from the pending points of the cut being built.
    void Place(std::vector<Deflection>& deflections);
    // Segments, faces, angles and end points from filled deflection points.
    void Finish(std::vector<Deflection>& deflections, const HPoint& sourcePoint, const HPoint& receiverPoint,
                int16 reflective, bool regression);
};
