// The main window's way to a comparison: "与另一个QM318比较…" in the tables' context menu asks for
// another data file and opens a comparison dialog of the loaded table (new) with it (old); a
// double click there on a weapon of the loaded table selects it here.

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>

#include "app/compare_dialog.h"
#include "app/main_window.h"
#include "app/table_sorting.h"
#include "app/weapon_table_model.h"

namespace qm318 {

void MainWindow::compareWithAnotherFile() {
    if (!browse_.full) return;
    QFileDialog dialog(this, QStringLiteral("选择要比较的QM318文件"),
                       QString::fromStdU16String(programFolder_.u16string()),
                       QStringLiteral("QM318 数据文件 (*.lta *.LTA);;所有文件 (*)"));
    dialog.setObjectName(QStringLiteral("compareFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().constFirst();
    auto* compare = new CompareDialog(browse_.full, std::filesystem::path(chosen.toStdU16String()),
                                      QFileInfo(chosen).fileName(), this);
    compare->setAttribute(Qt::WA_DeleteOnClose);
    connect(compare, &CompareDialog::weaponChosen, this,
            [this, table = browse_.full](std::uint32_t row) {
                // Only while the window still shows the table that was compared.
                if (table == browse_.full) selectLoadedRow(row);
            });
    compare->show();
    emit comparisonOpened();
}

// Selects a row of the loaded table in the table shown, or in the full table when the search
// results do not hold it.
void MainWindow::selectLoadedRow(std::uint32_t tableRow) {
    const auto viewRowIn = [tableRow](const WeaponTableModel& model) {
        const std::vector<std::uint32_t>& rows = model.rows().rows;
        const auto at = std::find(rows.begin(), rows.end(), tableRow);
        return at == rows.end() ? -1 : int(at - rows.begin());
    };
    QTableView* table = filteredTable_->isHidden() ? fullTable_ : filteredTable_;
    int viewRow = viewRowIn(*static_cast<const WeaponTableModel*>(table->model()));
    if (viewRow < 0 && table == filteredTable_) {
        searchBox_->clear();  // the full table holds every row
        table = fullTable_;
        viewRow = viewRowIn(*fullModel_);
    }
    if (viewRow < 0) return;
    const QModelIndex index = table->model()->index(viewRow, 0);
    table->setFocus();
    table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->scrollTo(index);
    activateWindow();
    raise();
}

}  // namespace qm318
