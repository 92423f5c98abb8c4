/*
 * Adds keys to a table view through an event filter parented to the table, so the filter is
 * deleted with it. Enter or Return opens the current row. Ctrl+Home and Ctrl+End jump to the first
 * or last row. Every other key passes through to the view.
 */
#include "app/table_keys.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>

namespace qm318 {
namespace {

class TableKeys : public QObject {
public:
    TableKeys(QTableView* table, std::function<void(int)> openRow)
        : QObject(table), openRow_(std::move(openRow)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* view = static_cast<QTableView*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad modifier is masked out, so the keypad's Enter counts as plain Enter. The key
        // is consumed even when there is no current row.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (view->currentIndex().isValid()) openRow_(view->currentIndex().row());
            return true;
        }
        // Only Ctrl alone qualifies; Ctrl+Shift+Home falls through to the view.
        if ((key->key() != Qt::Key_Home && key->key() != Qt::Key_End) ||
            key->modifiers() != Qt::ControlModifier) {
            return false;
        }
        const int rows = view->model()->rowCount();
        if (rows > 0) {
            // The current column is kept, or column 0 when there is no current index.
            const int column = std::max(view->currentIndex().column(), 0);
            const QModelIndex to =
                view->model()->index(key->key() == Qt::Key_Home ? 0 : rows - 1, column);
            // As a click does: this row alone is selected and focused (the view's own command
            // would read the Ctrl key still held and add the row to the selection).
            view->selectionModel()->setCurrentIndex(
                to, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->scrollTo(to);
        }
        // The key is consumed even when the model is empty, so the view never acts on it.
        return true;
    }

private:
    std::function<void(int)> openRow_;
};

}  // namespace

void installTableKeys(QTableView& table, std::function<void(int viewRow)> openRow) {
    table.installEventFilter(new TableKeys(&table, std::move(openRow)));
}

}  // namespace qm318
