#pragma once
// Text forms of the calculation's run-time records, for inspecting them while the calculation is examined.
// Each record's text is made in a 256-character buffer (longer text is cut) and then appended to the
// stream; numbers are in the stream's default general format.

#include "platform/base/WinTypes.h"

#include <ostream>

class CalcEnergyList;
class FIntersect;
class FIntersectPackage;
class FLeg;
class FPerturbVectorResult;
class FPoint;
class FReceiverResults;
class FSegment;
template <class T> class FHeldLSet;

// "(x,y)", or "<<null FPoint>>".
void WritePointText(std::ostream& os, const FPoint* point);
// "{" the value in hexadecimal "}".
void WriteBitSetText(std::ostream& os, uint16 bits);
// The owner's name, four spaces, the first point, "-", the second point; or "<null segment>".
void WriteSegmentText(std::ostream& os, const FSegment* segment);
// One line per segment: four spaces, its number, a space, the segment; or "    { segment list empty }".
void WriteSegmentListText(std::ostream& os, const FHeldLSet<FSegment>& list);
// The leg's segment, then "  alongBase=", "  fromBase=" and "  alongSegment=" with their values; or
// "<null leg>".
void WriteLegText(std::ostream& os, const FLeg* leg);
// One line per leg: four spaces, its number, " <parent:no links>", its segment (or " <null segment> ") and
// its three values; or "    { leg list empty }".
void WriteLegListText(std::ostream& os, const FHeldLSet<FLeg>& list);
// " intersect list has N elements ", then one line per crossing: five spaces, its number, the crossed
// object's name (or " <null segment> "), its positions, angle, flags (hexadecimal) and heights; or
// " { intersect list empty }".
void WriteIntersectListText(std::ostream& os, const FHeldLSet<FIntersect>& list);
// "  length = ", the reflector's segment, the ground and tree zones' names.
void WriteIntersectPackageText(std::ostream& os, const FIntersectPackage* package);
// Per entry its segment and free energy, then its traffic overrides; or " { energy list empty }".
void WriteEnergyListText(std::ostream& os, const CalcEnergyList& list);
// The totals of a receiver's results and its perturbation records with their levels.
void WriteReceiverResultsText(std::ostream& os, FReceiverResults* results);
