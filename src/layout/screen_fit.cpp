#include "layout/screen_fit.h"

#include <algorithm>

namespace qm318 {

WindowStart windowStartFor(int designedLeft, int designedTop, int designedClientWidth,
                           int designedClientHeight, WindowFrame frame, AvailableArea area) {
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    // One factor for both directions keeps the designed proportions; the layout keeper then scales
    // every control by it.
    const double scale = std::min({1.0, double(area.width - frameWidth) / designedClientWidth,
                                   double(area.height - frameHeight) / designedClientHeight});
    WindowStart start;
    start.clientWidth = std::max(1, int(designedClientWidth * scale));
    start.clientHeight = std::max(1, int(designedClientHeight * scale));
    // The designed place when the window fits there, otherwise moved just enough to fit.
    const auto placed = [](int designed, int from, int available, int size) {
        return std::max(from, std::min(designed, from + available - size));
    };
    start.left = placed(designedLeft, area.left, area.width, start.clientWidth + frameWidth);
    start.top = placed(designedTop, area.top, area.height, start.clientHeight + frameHeight);
    return start;
}

}  // namespace qm318
