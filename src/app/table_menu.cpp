/*
 * Builds a weapon table's right-click menu from the callbacks in TableMenuActions. The copy,
 * export and compare actions are made once, with the table as parent, and every menu reuses them.
 * Only the copy action is added to the table itself, so its Ctrl+C works without the menu. Each
 * right click builds a new menu on the stack and adds an assets entry when a row is under the
 * cursor. It then enables copy and the exports from the current selection and row count, and shows
 * the menu modally.
 */
#include "app/table_menu.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

namespace qm318 {

void installTableMenu(QTableView& table, TableMenuActions actions) {
    auto* copy = new QAction(QStringLiteral("复制选中的行"), &table);
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut makes Ctrl+C fire only while the table itself has focus, so other widgets
    // keep their own copy key.
    copy->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QAction::triggered, &table, actions.copyRows);
    table.addAction(copy);

    auto* exportSelected = new QAction(QStringLiteral("导出选中的武器…"), &table);
    exportSelected->setObjectName(QStringLiteral("exportSelected"));
    QObject::connect(exportSelected, &QAction::triggered, &table, actions.exportSelected);
    auto* exportShown = new QAction(QStringLiteral("导出全部搜索结果…"), &table);
    exportShown->setObjectName(QStringLiteral("exportShown"));
    QObject::connect(exportShown, &QAction::triggered, &table, actions.exportShown);

    auto* compare = new QAction(QStringLiteral("与另一个QM318比较…"), &table);
    compare->setObjectName(QStringLiteral("compareWithFile"));
    QObject::connect(compare, &QAction::triggered, &table, actions.compareWithFile);

    // With CustomContextMenu the view emits the click point in viewport coordinates, which both
    // indexAt and the mapToGlobal call below expect.
    table.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&table, &QTableView::customContextMenuRequested, &table,
                     [&table, copy, exportSelected, exportShown, compare,
                      showAssets = actions.showAssets](const QPoint& at) {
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
                         // The enabled states are set again on every opening because the shared
                         // actions outlive each menu.
                         const bool anySelected = table.selectionModel()->hasSelection();
                         copy->setEnabled(anySelected);
                         exportSelected->setEnabled(anySelected);
                         exportShown->setEnabled(table.model()->rowCount() > 0);
                         menu.addAction(copy);
                         menu.addSeparator();
                         menu.addAction(exportSelected);
                         menu.addAction(exportShown);
                         menu.addSeparator();
                         menu.addAction(compare);
                         menu.exec(table.viewport()->mapToGlobal(at));
                     });
}

}  // namespace qm318
