#pragma once
// Sorting the weapon tables by a column: a click on a column header sorts by it, a second click
// the other way, a third brings back the file's order. One sort holds for both tables, so a
// search typed while it is active shows its result sorted the same way. The focused weapon stays
// focused, selected and in view.

#include <QObject>

#include <optional>
#include <vector>

#include "browse/search.h"
#include "browse/sort_order.h"

class QTableView;

namespace qm318 {

class WeaponTableModel;

class TableSorting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void attach(QTableView* table, WeaponTableModel* model);
    // Shows rows given in the file's order, sorted by the active sort if there is one.
    void setRows(WeaponTableModel* model, FilteredRows rowsInFileOrder);
    const std::optional<SortKey>& key() const { return key_; }

private:
    struct Attached {
        QTableView* table;
        WeaponTableModel* model;
        FilteredRows fileOrder;
    };
    void headerClicked(int column);
    // Sorts a table's rows anew, keeping its focused and selected weapons.
    void resort(Attached& attached);
    void showIndicator(const Attached& attached) const;

    std::optional<SortKey> key_;
    std::vector<Attached> tables_;
};

}  // namespace qm318
