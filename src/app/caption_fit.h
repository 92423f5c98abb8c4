#pragma once
// Whether the captions of a window's controls (buttons, check boxes, labels, the items of combo
// boxes) are whole in their controls at their present size, were the window's font that one.

#include <QFont>

#include <vector>

class QWidget;

namespace qm318 {

bool captionsFit(const std::vector<QWidget*>& controls, const QFont& font);

}  // namespace qm318
