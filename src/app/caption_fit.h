#pragma once
// Keeping a window's captions whole when the window is made smaller than its designed size: the
// controls shrink with the window, and the fonts, the gaps and the check marks must follow.

#include <QFont>
#include <QSize>

#include <vector>

class QWidget;

namespace qm318 {

// Whether the captions of the controls (buttons, check boxes, labels, the items of combo boxes)
// are whole in their controls at their present size, were the window's font that one.
bool captionsFit(const std::vector<QWidget*>& controls, const QFont& font);

// The font's pixel size for a window of that client size: the designed one at the designed window
// size and above; below it, shrunk with the controls (their narrower way), never below 9 pixels.
int scaledFontPixels(int designedPixels, QSize client, QSize designedClient);

// Once the controls are placed for the window's client size: below the designed width, check
// boxes and labels take the gap up to their right neighbour and check marks sit closer to their
// captions; then the window's font (designed at designedPixels) is the scaled one, or smaller
// where a caption would not be whole at that size, never below 7 pixels.
void fitCaptionsToWindow(QWidget& window, const std::vector<QWidget*>& controls, int designedPixels,
                         QSize client, QSize designedClient);

}  // namespace qm318
