// The main window's way to a weapon's assets: a row's context menu and a double click open the
// assets dialog for that row's weapon, beside the window.

#include <QLineEdit>
#include <QTableView>

#include "app/assets_dialog.h"
#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "app/weapon_table_model.h"
#include "settings/rez_setting.h"

namespace qm318 {

void MainWindow::openAssetsDialog(const QTableView* table, int viewRow) {
    const auto* model = static_cast<const WeaponTableModel*>(table->model());
    const WeaponTablePtr weapons = model->rows().table;
    const std::ptrdiff_t row = model->tableRow(viewRow);
    if (!weapons || row < 0 || weapons->cell(std::size_t(row), kColumnIndex).empty()) return;
    // The REZ path as typed now, as the export takes it; the window's own settings stay as they
    // are.
    const ExportSnapshot weapon = snapshotOf(*weapons, std::size_t(row), {}, {}, {});
    auto* dialog =
        new AssetsDialog(weapon.cells[kColumnIndex], weapon.cells[kColumnName],
                         weaponAssetFiles(weapon.cells, weapons->recordText(std::size_t(row))),
                         rezRootOf(toGbk(rezPathBox_->text())), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Each new dialog a step down and to the right of the one opened before, so that none hides
    // another exactly.
    const QList<AssetsDialog*> open = findChildren<AssetsDialog*>(Qt::FindDirectChildrenOnly);
    if (open.size() > 1) {
        const AssetsDialog* last = open[open.size() - 2];
        if (last != dialog && last->isVisible()) dialog->move(last->pos() + QPoint(32, 32));
    }
    dialog->show();
}

}  // namespace qm318
