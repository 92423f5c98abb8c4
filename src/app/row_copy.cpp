/*
 * Collects the selected view rows, sorts them into display order and maps each through
 * model.tableRow to a row of the weapon table. Rows that map to a negative index are skipped. The
 * tab-separated text is placed on the clipboard, decoded from UTF-8. With no table loaded or
 * nothing selected, the clipboard is left unchanged.
 */
#include "app/row_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

#include "app/weapon_table_model.h"
#include "browse/copied_rows.h"

namespace qm318 {

void copySelectedRows(const QTableView& table, const WeaponTableModel& model) {
    const WeaponTablePtr& weapons = model.rows().table;
    if (!weapons) return;
    std::vector<int> viewRows;
    for (const QModelIndex& index : table.selectionModel()->selectedRows())
        viewRows.push_back(index.row());
    if (viewRows.empty()) return;
    std::sort(viewRows.begin(), viewRows.end());
    std::vector<std::uint32_t> rows;
    rows.reserve(viewRows.size());
    for (const int viewRow : viewRows) {
        const std::ptrdiff_t row = model.tableRow(viewRow);
        if (row >= 0) rows.push_back(std::uint32_t(row));
    }
    const std::string text = rowsAsTabSeparatedText(*weapons, rows);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

}  // namespace qm318
