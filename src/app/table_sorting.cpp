/*
 * Keeps one sort key for every attached table and applies it to each table's rows. attach records
 * a table with its model's current rows as the file order. setRows replaces that order and shows
 * it sorted, and a header click steps the key and resorts every attached table. Each sort starts
 * again from the stored file order, so clearing the key gives that order back. The focused and
 * selected weapons are carried across by their weapon-table rows, because view rows change with
 * the order.
 */
#include "app/table_sorting.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <unordered_map>

#include "app/weapon_table_model.h"

namespace qm318 {

void TableSorting::attach(QTableView* table, WeaponTableModel* model) {
    // The model's rows at this moment become the table's file order, the base that every later
    // resort starts from.
    tables_.push_back({table, model, model->rows()});
    QHeaderView* header = table->horizontalHeader();
    // The indicator stays hidden while no key is set; showIndicator turns it on after a header
    // click.
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &TableSorting::headerClicked);
}

void TableSorting::setRows(WeaponTableModel* model, FilteredRows rowsInFileOrder) {
    for (Attached& attached : tables_) {
        if (attached.model != model) continue;
        attached.fileOrder = std::move(rowsInFileOrder);
        FilteredRows rows = attached.fileOrder;
        if (key_ && rows.table) sortRows(*rows.table, rows.rows, *key_);
        model->setRows(std::move(rows));  // new rows: nothing focused or selected, as always
        return;
    }
    // A model that was never attached gets its rows as given, unsorted.
    model->setRows(std::move(rowsInFileOrder));
}

void TableSorting::headerClicked(int column) {
    const std::size_t clicked = std::size_t(column);
    // Example: three clicks on column 3 give ascending, then descending, then no key. A click on
    // column 5 while column 3 is active starts ascending on 5.
    if (!key_ || key_->column != clicked) {
        key_ = SortKey{clicked, false};
    } else if (!key_->descending) {
        key_->descending = true;
    } else {
        key_.reset();
    }
    for (Attached& attached : tables_)
        resort(attached);
}

void TableSorting::resort(Attached& attached) {
    QTableView& table = *attached.table;
    WeaponTableModel& model = *attached.model;
    // The weapons the user focused and selected, as rows of the weapon table.
    QItemSelectionModel& selection = *table.selectionModel();
    const std::ptrdiff_t focused = model.tableRow(selection.currentIndex().row());
    std::vector<std::ptrdiff_t> selected;
    for (const QModelIndex& index : selection.selectedRows())
        selected.push_back(model.tableRow(index.row()));

    FilteredRows rows = attached.fileOrder;
    if (key_ && rows.table) sortRows(*rows.table, rows.rows, *key_);
    // Signals stay blocked while the view rows are put back, so the detail is not shown again
    // for the weapon it already shows.
    const bool wasBlocked = selection.blockSignals(true);
    model.setRows(std::move(rows));
    std::unordered_map<std::ptrdiff_t, int> viewRowOf;
    // The map from table row to new view row is built only when there is a focus or a selection to
    // restore.
    if (focused >= 0 || !selected.empty()) {
        for (int viewRow = 0; viewRow < model.rowCount(); ++viewRow)
            viewRowOf.emplace(model.tableRow(viewRow), viewRow);
    }
    QItemSelection restored;
    for (const std::ptrdiff_t row : selected) {
        const auto it = viewRowOf.find(row);
        if (it == viewRowOf.end()) continue;
        restored.select(model.index(it->second, 0),
                        model.index(it->second, model.columnCount() - 1));
    }
    selection.select(restored, QItemSelectionModel::Select);
    const auto current = viewRowOf.find(focused);
    if (current != viewRowOf.end()) {
        const QModelIndex index = model.index(current->second, 0);
        // NoUpdate moves the focus without touching the selection restored just above.
        selection.setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        table.scrollTo(index, QAbstractItemView::EnsureVisible);
    }
    // The earlier blocked state is put back rather than simply unblocking. Because the view heard
    // no selection signals, the viewport update below is what repaints the restored selection.
    selection.blockSignals(wasBlocked);
    table.viewport()->update();
    showIndicator(attached);
}

void TableSorting::showIndicator(const Attached& attached) const {
    QHeaderView* header = attached.table->horizontalHeader();
    header->setSortIndicatorShown(key_.has_value());
    if (key_) {
        header->setSortIndicator(int(key_->column),
                                 key_->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

}  // namespace qm318
