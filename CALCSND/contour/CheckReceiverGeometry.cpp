/*
 * Tests a node's plan position against the run's roadway, tree-zone and ground-zone segments, in
 * that order, and stops at the first one it lies on. A roadway hit leaves x and y alone, while a
 * zone hit shifts them through MoveNodeOffSegment. The shifted position is not tested again here,
 * so it may lie on another segment until the function is called once more.
 */
#include "CALCSND/contour/CheckReceiverGeometry.h"

#include "CALCSND/contour/ContourGrid.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/GIter.h"
#include "cadkit/qz_plane.h"

namespace {

constexpr const char* kContourFile = "..\\CALCSND\\CONTOUR";

// Walks every segment of the set; true with the segment's ends when the node lies on one.
bool FindSegmentUnder(PtAllSetBase& set, double x, double y, QZ_LINE_2D& found, int line) {
    GASSegIter it(&set);
    const QZ_PNT_2D node{x, y};
    for (it.First(); it.status == PtOK; it.Next()) {
        // A segment without both end points is passed over, as its coordinates could not be read.
        if (!it.firstPoint || !it.secondPoint)
            continue;
        const QZ_LINE_2D segment{{it.firstPoint->x.value, it.firstPoint->y.value},
                                 {it.secondPoint->x.value, it.secondPoint->y.value}};
        if (QZ_POINTONLINE(&segment, &node)) {
            found = segment;
            return true;
        }
    }
    // End of set is the normal way out. Another status is reported and then answered like a miss,
    // so the next set is still tested.
    if (it.status != PtOK && it.status != PtEndOfSet)
        ReportDBError(nullptr, it.status, kContourFile, line);
    return false;
}

} // namespace

int16 CheckReceiverGeometry(PtBase* database, double& x, double& y) {
    QZ_LINE_2D segment{};
    {
        FRoadwayAllSet roadways(database);
        if (FindSegmentUnder(roadways, x, y, segment, 1201))
            return kNodeOnRoadway;
    }
    {
        FTreeZoneAllSet trees(database);
        if (FindSegmentUnder(trees, x, y, segment, 1224)) {
            MoveNodeOffSegment(x, y, segment.p1.x, segment.p1.y, segment.p2.x, segment.p2.y);
            return kNodeMoved;
        }
    }
    {
        FGroundZoneAllSet grounds(database);
        if (FindSegmentUnder(grounds, x, y, segment, 1247)) {
            MoveNodeOffSegment(x, y, segment.p1.x, segment.p1.y, segment.p2.x, segment.p2.y);
            return kNodeMoved;
        }
    }
    return kNodeUsable;
}
