#pragma once
// Whether a contour grid node may stand where it is: not on a roadway, and not on a tree-zone or
// ground-zone edge, where the zone tests would be ambiguous.

#include "platform/base/WinTypes.h"

class PtBase;

// 0 the node is usable, 1 it lies on a roadway segment, 2 it lay on a tree-zone or ground-zone edge and
// (x, y) has been moved off it. A database error of a pass is reported and ends that pass.
int16 CheckReceiverGeometry(PtBase* database, double& x, double& y);
