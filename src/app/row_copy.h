#pragma once
// Copies a table's selected rows to the clipboard as tab-separated text with a title line, in
// the order the table shows them.

class QTableView;

namespace qm318 {

class WeaponTableModel;

void copySelectedRows(const QTableView& table, const WeaponTableModel& model);

}  // namespace qm318
