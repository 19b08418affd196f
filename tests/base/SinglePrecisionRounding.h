#pragma once
// Doubles rounded to single precision field by field, as the calculation and the drawing extents do.

struct DoubleTriple {
    double x, y, z;
};

void RoundToSingle(const DoubleTriple& from, DoubleTriple& to);
void RoundPairToSingle(const DoubleTriple& from, DoubleTriple& to);
