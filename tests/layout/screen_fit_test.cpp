/*
 * Checks windowStartFor, which keeps a window's designed place and client size when the window and
 * its frame fit the available area, and otherwise shrinks the client size in the same proportions
 * and moves the window so that it stays within the area.
 */
#include "layout/screen_fit.h"

#include <gtest/gtest.h>

#include <tuple>

namespace qm318 {
namespace {

// The 16 and 39 are what the checks below add to a client size to get the whole window.
constexpr WindowFrame kFrame{8, 31, 8, 8};  // 16 x 39 in all

struct Case {
    const char* what;
    AvailableArea area;
    WindowStart expected;
};

TEST(WindowStart, DesignedWhereItFitsOtherwiseTheLargestFittingSizeWithTheSameProportions) {
    // A task bar on the left: 1306 - 16 = 1290 wide limits, and 1290 / 1624 of 800 is 635.47; the
    // window starts at the area's left, 60.
    const Case cases[] = {
        {"a large screen", {0, 0, 1920, 1040}, {50, 50, 1624, 800}},
        {"exactly the window and its place", {0, 0, 1690, 889}, {50, 50, 1624, 800}},
        // 1600 - 16 = 1584 wide limits: 1584 / 1624 of 800 is 780.29.
        {"a narrower screen", {0, 0, 1600, 1000}, {0, 50, 1584, 780}},
        // 768 - 40 (task bar) - 39 = 689 high limits: 689 / 800 of 1624 is 1398.67, too wide,
        // so the width limits: 1366 - 16 = 1350, 1350 / 1624 of 800 is 665.02; the window, 704
        // high, moves up to 728 - 704 = 24.
        {"a laptop with a task bar", {0, 0, 1366, 728}, {0, 24, 1350, 665}},
        {"a task bar on the left", {60, 0, 1306, 768}, {60, 50, 1290, 635}},
        // 600 - 39 = 561 high limits: 561 / 800 of 1624 is 1138.83.
        {"a short, wide screen", {0, 0, 2560, 600}, {50, 0, 1138, 561}},
    };
    for (const Case& c : cases) {
        const WindowStart start = windowStartFor(50, 50, 1624, 800, kFrame, c.area);
        EXPECT_EQ(std::tie(start.left, start.top, start.clientWidth, start.clientHeight),
                  std::tie(c.expected.left, c.expected.top, c.expected.clientWidth,
                           c.expected.clientHeight))
            << c.what;
        // The whole window ends within the area: for the narrower screen, 0 + 1584 + 16 = 1600.
        EXPECT_LE(start.left + start.clientWidth + 16, c.area.left + c.area.width) << c.what;
        EXPECT_LE(start.top + start.clientHeight + 39, c.area.top + c.area.height) << c.what;
    }
}

TEST(WindowStart, AScreenSmallerThanTheFrameGivesAWindowOfOnePixel) {
    // The 10 x 10 area is smaller than the 16 x 39 frame, so no client size fits, and each size is
    // held at 1.
    const WindowStart start = windowStartFor(50, 50, 1624, 800, kFrame, {0, 0, 10, 10});
    EXPECT_EQ(start.clientWidth, 1);
    EXPECT_EQ(start.clientHeight, 1);
}

}  // namespace
}  // namespace qm318
