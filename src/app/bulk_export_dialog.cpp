/*
 * Runs a bulk export on a worker thread and shows its progress, and then a summary, in a modal
 * dialog. The constructor builds the widgets and then starts the thread, which calls exportWeapons
 * with a progress callback. The callback posts each count to showProgress through the
 * GuiTaskQueue, and whether to go on is decided by the atomic cancelRequested_. When exportWeapons
 * returns, the summary is posted; showSummary joins the thread and sets finished_, after which
 * reject closes the dialog instead of cancelling. The destructor also requests cancellation and
 * joins, so destroying the dialog waits for the thread.
 */
#include "app/bulk_export_dialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/folder_opening.h"
#include "app/gbk_qstring.h"
#include "app/gui_task_queue.h"
#include "export/export_failure.h"
#include "model/weapon_columns.h"

namespace qm318 {

BulkExportDialog::BulkExportDialog(WeaponTablePtr table, std::vector<std::uint32_t> rows,
                                   std::string rezRoot, std::string exportRoot,
                                   std::vector<ExportKind> kinds, QString exportFolder,
                                   QWidget* parent)
    : QDialog(parent),
      table_(std::move(table)),
      exportFolder_(std::move(exportFolder)),
      tasks_(new GuiTaskQueue(this)),
      status_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      failures_(new QPlainTextEdit(this)),
      cancelButton_(new QPushButton(QStringLiteral("取消"), this)),
      openFolderButton_(new QPushButton(QStringLiteral("打开文件夹"), this)),
      closeButton_(new QPushButton(QStringLiteral("关闭"), this)) {
    setObjectName(QStringLiteral("bulkExportDialog"));
    setWindowTitle(QStringLiteral("导出武器"));
    setModal(true);
    resize(560, 360);
    // The initial maximum is the number of rows asked for; showProgress then sets it to the total
    // the export reports.
    bar_->setRange(0, int(rows.size()));
    bar_->setValue(0);
    failures_->setReadOnly(true);
    failures_->setObjectName(QStringLiteral("failures"));
    status_->setObjectName(QStringLiteral("status"));
    failures_->hide();
    openFolderButton_->hide();
    closeButton_->hide();
    status_->setText(QStringLiteral("正在导出 0 / %1 个武器…").arg(rows.size()));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openFolderButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addWidget(failures_, 1);
    layout->addLayout(buttons);

    // The cancel button goes through the reject override, so while the export runs it cancels
    // instead of closing.
    connect(cancelButton_, &QPushButton::clicked, this, &BulkExportDialog::reject);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(openFolderButton_, &QPushButton::clicked, this, [this] {
        if (!folderOpener_(exportFolder_)) tellFolderNotOpened(this, exportFolder_);
    });
    folderOpener_ = [](const QString& folder) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };

    // The thread uses table_, tasks_ and cancelRequested_, all of which are constructed before
    // this body runs.
    worker_ = std::thread([this, rows = std::move(rows), rezRoot = std::move(rezRoot),
                           exportRoot = std::move(exportRoot), kinds = std::move(kinds)] {
        BulkExportSummary summary = exportWeapons(
            table_, rows, rezRoot, exportRoot, kinds, [this](std::size_t done, std::size_t total) {
                // done and total are copied into the task; showProgress runs later, on the
                // dialog's side.
                tasks_->post([this, done, total] { showProgress(done, total); });
                // Returning true tells exportWeapons to go on; a cancellation is noticed the next
                // time it reports.
                return !cancelRequested_.load();
            });
        // summary_ is written only inside the posted task, not by the thread itself.
        tasks_->post([this, summary = std::move(summary)]() mutable {
            summary_ = std::move(summary);
            showSummary();
        });
    });
}

BulkExportDialog::~BulkExportDialog() {
    // Makes the callback's next return stop the export before the join.
    cancelRequested_ = true;
    // After showSummary has joined, the thread is no longer joinable and this does nothing.
    if (worker_.joinable()) worker_.join();
}

void BulkExportDialog::reject() {
    if (finished_) {
        QDialog::reject();
        return;
    }
    // Stops after the weapon in progress; the summary follows.
    cancelRequested_ = true;
    cancelButton_->setEnabled(false);
    status_->setText(QStringLiteral("正在取消…"));
}

void BulkExportDialog::showProgress(std::size_t done, std::size_t total) {
    // Progress posts that arrive after the summary are ignored.
    if (finished_) return;
    bar_->setMaximum(int(total));
    bar_->setValue(int(done));
    // While cancelling, the "cancelling" text is kept.
    if (!cancelRequested_)
        status_->setText(QStringLiteral("正在导出 %1 / %2 个武器…").arg(done).arg(total));
}

void BulkExportDialog::showSummary() {
    // The thread posts this task as its last step, so the join returns once it has finished.
    if (worker_.joinable()) worker_.join();
    finished_ = true;
    const BulkExportSummary& s = summary_;
    // When the export folder is refused, nothing was exported, so only the close button is
    // offered.
    if (s.folderRefused) {
        status_->setText(QStringLiteral("没有导出任何武器：") +
                         fromUtf8(describeExportFailure(*s.folderRefused)));
        bar_->setValue(0);
        cancelButton_->hide();
        closeButton_->show();
        closeButton_->setDefault(true);
        emit exportFinished();
        return;
    }
    // For example: 12 weapons exported, 40 files written, 1 weapon failed.
    QString text = QStringLiteral("导出了 %1 个武器，写入 %2 个文件；%3 个武器失败。")
                       .arg(s.weapons)
                       .arg(s.filesWritten)
                       .arg(s.failures.size());
    if (s.renamed > 0) {
        text += QStringLiteral("\n其中 %1 个武器与别的武器同名，导出到“名称 (索引)”文件夹。")
                    .arg(s.renamed);
    }
    if (s.cancelled) text += QStringLiteral("\n已取消：其余的武器没有导出。");
    status_->setText(text);
    // A cancelled export shows where it stopped.
    bar_->setValue(s.cancelled ? int(s.weapons) : bar_->maximum());
    QStringList lines;
    for (const WeaponFailure& failure : s.failures) {
        // Each failure is labelled with the weapon's index and name, read from the table's cells.
        const QString who = QStringLiteral("【%1】 %2")
                                .arg(fromGbk(table_->cell(failure.row, kColumnIndex)),
                                     fromGbk(table_->cell(failure.row, kColumnName)));
        for (const std::string_view message : failure.messages)
            lines << who + QStringLiteral("：") +
                         QString::fromUtf8(message.data(), qsizetype(message.size()));
    }
    failures_->setPlainText(lines.join(QLatin1Char('\n')));
    // The failures box appears only when there is at least one message.
    failures_->setVisible(!lines.isEmpty());
    cancelButton_->hide();
    openFolderButton_->show();
    closeButton_->show();
    closeButton_->setDefault(true);
    emit exportFinished();
}

}  // namespace qm318
