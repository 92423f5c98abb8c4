#pragma once
// Sines and cosines of the renderer's own, so that a camera angle gives the same bits on every
// platform: the C library's sin and cos differ in the last bits from one library to another.

namespace qm318 {

struct SinCos {
    double sin = 0;
    double cos = 1;
};

// Within about 1e-15 of the true values; exact at multiples of 90 degrees. An angle that is not a
// finite number counts as 0.
SinCos sinCosDegrees(double degrees);

// The largest whole number not above x (x itself when it has no fraction).
double floorOf(double x);

}  // namespace qm318
