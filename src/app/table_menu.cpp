#include "app/table_menu.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

namespace qm318 {

void installTableMenu(QTableView& table, TableMenuActions actions) {
    auto* copy = new QAction(QStringLiteral("复制选中的行"), &table);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QAction::triggered, &table, actions.copyRows);
    table.addAction(copy);

    table.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&table, &QTableView::customContextMenuRequested, &table,
                     [&table, copy, showAssets = actions.showAssets](const QPoint& at) {
                         QMenu menu(&table);
                         menu.setObjectName(QStringLiteral("tableMenu"));
                         const QModelIndex clicked = table.indexAt(at);
                         if (clicked.isValid()) {
                             QAction* assets = menu.addAction(QStringLiteral("查看资源…"));
                             QObject::connect(
                                 assets, &QAction::triggered, &table,
                                 [showAssets, row = clicked.row()] { showAssets(row); });
                             menu.addSeparator();
                         }
                         copy->setEnabled(table.selectionModel()->hasSelection());
                         menu.addAction(copy);
                         menu.exec(table.viewport()->mapToGlobal(at));
                     });
}

}  // namespace qm318
