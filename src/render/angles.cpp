#include "render/angles.h"

namespace qm318 {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Horner's rule over x^2 with coefficients from the highest power down.
template <int N>
double polynomial(double x2, const double (&coefficients)[N]) {
    double sum = coefficients[0];
    for (int i = 1; i < N; ++i)
        sum = sum * x2 + coefficients[i];
    return sum;
}

// Taylor series to x^13 and x^14: for |x| <= pi/4 the first term left out is below 1e-15.
double sinNearZero(double x) {
    constexpr double kCoefficients[] = {1.0 / 6227020800.0,
                                        -1.0 / 39916800.0,
                                        1.0 / 362880.0,
                                        -1.0 / 5040.0,
                                        1.0 / 120.0,
                                        -1.0 / 6.0,
                                        1.0};
    return x * polynomial(x * x, kCoefficients);
}

double cosNearZero(double x) {
    constexpr double kCoefficients[] = {
        -1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0,
        -1.0 / 720.0,         1.0 / 24.0,        -1.0 / 2.0,       1.0};
    return polynomial(x * x, kCoefficients);
}

bool isFinite(double x) {
    return x - x == 0;  // false for infinities and NaN
}

}  // namespace

double floorOf(double x) {
    // From 2^52 up every double is a whole number, and so is every non-finite one.
    if (!(x > -4503599627370496.0 && x < 4503599627370496.0)) return x;
    const double truncated = double(static_cast<long long>(x));
    return truncated > x ? truncated - 1 : truncated;
}

SinCos sinCosDegrees(double degrees) {
    if (!isFinite(degrees)) return {};
    // Into [0, 360], then to the nearest quarter turn and what is left of it, within 45 degrees.
    const double turns = degrees / 360;
    degrees = (turns - floorOf(turns)) * 360;
    const double quarter = floorOf(degrees / 90 + 0.5);
    const double rest = (degrees - quarter * 90) * (kPi / 180);
    const double s = sinNearZero(rest);
    const double c = cosNearZero(rest);
    switch (static_cast<int>(quarter) % 4) {
        case 1: return {c, -s};
        case 2: return {-s, -c};
        case 3: return {-c, s};
        default: return {s, c};
    }
}

}  // namespace qm318
