#pragma once
// Keys of the weapon tables beyond Qt's own.

class QTableView;

namespace qm318 {

// Ctrl+Home and Ctrl+End select the first and the last row, as Home and End do, instead of only
// moving the focus there: the highlighted row, the detail boxes and the export then stay one
// weapon.
void selectWhereCtrlHomeAndEndGo(QTableView& table);

}  // namespace qm318
