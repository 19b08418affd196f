/*
 * Collects the building points that were removed from a ground regression segment and works out
 * how much they shield a sound path. Each building becomes a vertical wall with a gap fraction,
 * and the walls can be mirrored along with a reflected path. For a given link the strongest
 * crossed wall is picked in the reference band, and it alone sets the attenuation in the evaluated
 * bands.
 */
#include "ACOUSTIC/HABuildingAttenuator.h"

#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/SoundPressureLevel.h"
#include "ACOUSTIC/VSegment.h"

HABuildingObject::HABuildingObject(HVGBuildingPoint* point) : buildingPoint(point) {
    top = VPoint(point->Position(-2));
    ground = VPoint(point->Position(0));
    // Reflects the top in the ground height: ground 10 and top 16 give 4.
    mirroredTop = VPoint(ground.x, 2.0L * ground.y - top.y);
    gapFraction = point->GapFraction();
}

void HABuildingObject::Set(const VPoint& topValue, const VPoint& mirroredValue, const VPoint& groundValue,
                           float value) {
    top = topValue;
    mirroredTop = mirroredValue;
    ground = groundValue;
    gapFraction = value;
}

// All three points move together so the wall keeps its shape; the behind flag is required by the
// call but not used.
void HABuildingObject::Mirror(const VSegment& face) {
    int16 behind = 0;
    top = VSegment::MirrorPoint(face, top, behind);
    mirroredTop = VSegment::MirrorPoint(face, mirroredTop, behind);
    ground = VSegment::MirrorPoint(face, ground, behind);
}

HABuildingAttenuator::HABuildingAttenuator(HRegressionLineSegment* segment) {
    if (segment)
        Fill(segment);
}

void HABuildingAttenuator::Fill(HRegressionLineSegment* segment) {
    Clear();
    for (const HRegressRemovedPoint& removed : segment->RemovedPoints()) {
        // Bound points are skipped, and so are points of another type or kind.
        auto* building = removed.bound ? nullptr : dynamic_cast<HVGBuildingPoint*>(removed.point);
        if (building && building->Kind() == BuildingPointKind)
            Append(HABuildingObject(building));
    }
}

void HABuildingAttenuator::Append(const HABuildingObject& object) {
    buildings.push_back(object);
    ++count;
}

void HABuildingAttenuator::Mirror(const VSegment& face) {
    for (HABuildingObject& o : buildings)
        o.Mirror(face);
}

void HABuildingAttenuator::Attenuate(const VSegment& link, int16& crossed, float out[BandCount]) const {
    crossed = 0;
    for (int b = 0; b < BandCount; ++b)
        out[b] = 0.0f;
    if (buildings.empty())
        return;
    const HPoint P = link.start.ToHPoint();
    const HPoint Q = link.end.ToHPoint();
    const HABuildingObject* chosen = nullptr;
    for (const HABuildingObject& o : buildings) {
        // The wall reaches from the top to its mirror image, so a link that passes below ground
        // level can cross it too.
        const VSegment wall(o.top, o.mirroredTop, 0, 0);
        if (!VSegment::Intersects(wall, link))
            continue;
        ++crossed;
        const float x =
            ShieldedAttenuation(P, o.top.ToHPoint(), Q, o.gapFraction, CalculationFrequencies[ReferenceBand]);
        // On a tie the first wall stays chosen, and a wall with zero attenuation is counted in
        // crossed but never chosen.
        if (x > out[ReferenceBand]) {
            out[ReferenceBand] = x;
            chosen = &o;
        }
    }
    if (!chosen)
        return;
    // Bands outside this range keep what they had, which is zero except for the reference band.
    for (int b = EvaluatedFirstBand; b <= EvaluatedLastBand; ++b)
        out[b] =
            ShieldedAttenuation(P, chosen->top.ToHPoint(), Q, chosen->gapFraction, CalculationFrequencies[b]);
}

void HABuildingAttenuator::Clear() {
    buildings.clear();
    count = 0;
}
