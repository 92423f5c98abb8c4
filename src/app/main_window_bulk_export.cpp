// Exporting many weapons from the window: the selected rows, or every row the table shows, each
// weapon into its own folder under one chosen folder, with the jobs of the ticked boxes.

#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>

#include <algorithm>

#include "app/bulk_export_dialog.h"
#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "app/weapon_table_model.h"
#include "app/window_texts.h"
#include "export/bulk_export.h"
#include "settings/rez_setting.h"

namespace qm318 {
namespace {

// Exporting every row the table shows asks first when that is more than this many weapons: with
// an empty search it is the whole table, one click away.
constexpr std::size_t kExportAllAsksAbove = 100;

bool confirmExportOfAll(QWidget* parent, std::size_t weapons) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("导出全部搜索结果"),
                    QStringLiteral("将导出表格里的全部 %1 个武器，确定吗？").arg(weapons),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("exportAllQuestion"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

void MainWindow::exportManyWeapons(bool selectedOnly) {
    const QTableView* table = activeTable();
    const WeaponTableModel* model = activeModel();
    const WeaponTablePtr weapons = model->rows().table;
    if (!weapons) return;
    std::vector<int> viewRows;
    if (selectedOnly) {
        for (const QModelIndex& index : table->selectionModel()->selectedRows())
            viewRows.push_back(index.row());
        std::sort(viewRows.begin(), viewRows.end());
    } else {
        for (int row = 0; row < model->rowCount(); ++row)
            viewRows.push_back(row);
    }
    // Weapons only: not the text before the first record, nor the record the loader appends.
    std::vector<std::uint32_t> rows;
    for (const int viewRow : viewRows) {
        const std::ptrdiff_t row = model->tableRow(viewRow);
        if (row >= 0 && isExportableWeapon(*weapons, std::uint32_t(row))) {
            rows.push_back(std::uint32_t(row));
        }
    }
    if (rows.empty()) {
        showMessage(text(texts::kNoWeaponSelected), text(texts::kInfoCaption), true);
        return;
    }
    std::vector<ExportKind> kinds;
    for (const auto& [box, kind] : exportBoxes_) {
        if (box->isChecked()) kinds.push_back(kind);
    }
    if (kinds.empty()) {
        showMessage(text(texts::kNothingTicked), text(texts::kInfoCaption), true);
        return;
    }
    const std::string rezPath = toGbk(rezPathBox_->text());
    if (!rezPathHasMarker(rezPath, kSaveMarker)) {
        showMessage(text(texts::kCfRootNeeded), text(texts::kInfoCaption), false);
        return;
    }
    if (!selectedOnly && rows.size() > kExportAllAsksAbove &&
        !confirmExportOfAll(this, rows.size()))
        return;
    const QString folder = chooseExportFolder();
    if (folder.isEmpty()) return;

    emit bulkExportStarting();
    auto* dialog = new BulkExportDialog(weapons, std::move(rows), rezRootOf(rezPath),
                                        toGbk(folder) + "\\", std::move(kinds), folder, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &BulkExportDialog::exportFinished, this, &MainWindow::bulkExportFinished);
    dialog->open();
}

}  // namespace qm318
