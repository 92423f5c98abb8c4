#pragma once
// Keys of the weapon tables beyond Qt's own.

#include <functional>

class QTableView;

namespace qm318 {

// Ctrl+Home and Ctrl+End select the first and the last row, as a click does, instead of only
// moving the focus there: the highlighted row, the detail boxes and the export then stay one
// weapon. Enter on a row opens it (openRow gets the view's row), as a double click does.
void installTableKeys(QTableView& table, std::function<void(int viewRow)> openRow);

}  // namespace qm318
