// Kept apart from the test so that the compiler sees nothing of the values it rounds.
#include "SinglePrecisionRounding.h"

void RoundToSingle(const DoubleTriple& from, DoubleTriple& to) {
    to = {double(float(from.x)), double(float(from.y)), double(float(from.z))};
}

void RoundPairToSingle(const DoubleTriple& from, DoubleTriple& to) {
    to.x = double(float(from.x));
    to.y = double(float(from.y));
}
