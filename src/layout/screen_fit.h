#pragma once
// Where the main window starts on a given screen: the designed size at the designed place when the
// whole window fits the screen's available area; on a smaller screen the largest size with the
// designed proportions that fits, placed inside that area.

namespace qm318 {

struct WindowFrame {  // what the window manager adds around the client area
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct AvailableArea {  // screen coordinates
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct WindowStart {
    int left = 0;  // of the frame, in screen coordinates
    int top = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

WindowStart windowStartFor(int designedLeft, int designedTop, int designedClientWidth,
                           int designedClientHeight, WindowFrame frame, AvailableArea area);

}  // namespace qm318
