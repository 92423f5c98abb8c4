// The renderer's own sines and cosines against the C library's.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/angles.h"

namespace qm318 {
namespace {

// The 0.37-degree steps land on many uneven angles across nearly three turns each way. ASSERT
// stops at the first miss, which is named by its angle.
TEST(Angles, SinesAndCosinesMatchTheLibrarysWithinRounding) {
    for (double degrees = -1000; degrees <= 1000; degrees += 0.37) {
        const double radians = degrees * 3.14159265358979323846 / 180;
        const SinCos sc = sinCosDegrees(degrees);
        ASSERT_NEAR(sc.sin, std::sin(radians), 1e-13) << degrees;
        ASSERT_NEAR(sc.cos, std::cos(radians), 1e-13) << degrees;
    }
    // Far from 0 the angle is still reduced by whole turns.
    const SinCos far = sinCosDegrees(360.0 * 1e6 + 30);
    // 360e6 + 30 degrees is 30 degrees after a million whole turns, whose sine is 0.5; the looser
    // bound allows for rounding at that size.
    EXPECT_NEAR(far.sin, 0.5, 1e-9);
}

// The results must be exact, not merely close: std::sin of pi in doubles gives about 1.2e-16, not
// 0.
TEST(Angles, QuarterTurnsAreExact) {
    const struct {
        double degrees, sin, cos;
    } cases[] = {{0, 0, 1},   {90, 1, 0},   {180, 0, -1},  {270, -1, 0},
                 {360, 0, 1}, {-90, -1, 0}, {-180, 0, -1}, {450, 1, 0}};
    for (const auto& c : cases) {
        const SinCos sc = sinCosDegrees(c.degrees);
        EXPECT_EQ(sc.sin, c.sin) << c.degrees;
        EXPECT_EQ(sc.cos, c.cos) << c.degrees;
    }
}

// NaN and both infinities give the values for angle 0, sine 0 and cosine 1.
TEST(Angles, AnglesThatAreNotNumbersCountAsZero) {
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        const SinCos sc = sinCosDegrees(bad);
        EXPECT_EQ(sc.sin, 0);
        EXPECT_EQ(sc.cos, 1);
    }
}

// floorOf rounds toward minus infinity, so -2.5 gives -3. Values far beyond any integer type, such
// as 1e300, come back unchanged.
TEST(Angles, FloorOfWholeAndBrokenNumbers) {
    EXPECT_EQ(floorOf(2.5), 2);
    EXPECT_EQ(floorOf(-2.5), -3);
    EXPECT_EQ(floorOf(-3), -3);
    EXPECT_EQ(floorOf(1e300), 1e300);
    EXPECT_EQ(floorOf(-1e20), -1e20);
}

}  // namespace
}  // namespace qm318
