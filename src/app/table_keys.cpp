#include "app/table_keys.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>

namespace qm318 {
namespace {

class CtrlHomeEndSelects : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Home && key->key() != Qt::Key_End) ||
            key->modifiers() != Qt::ControlModifier) {
            return false;
        }
        auto* view = static_cast<QTableView*>(watched);
        const int rows = view->model()->rowCount();
        if (rows > 0) {
            const int column = std::max(view->currentIndex().column(), 0);
            const QModelIndex to =
                view->model()->index(key->key() == Qt::Key_Home ? 0 : rows - 1, column);
            // As a click does: this row alone is selected and focused (the view's own command
            // would read the Ctrl key still held and add the row to the selection).
            view->selectionModel()->setCurrentIndex(
                to, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->scrollTo(to);
        }
        return true;
    }
};

}  // namespace

void selectWhereCtrlHomeAndEndGo(QTableView& table) {
    table.installEventFilter(new CtrlHomeEndSelects(&table));
}

}  // namespace qm318
