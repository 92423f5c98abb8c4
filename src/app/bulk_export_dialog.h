#pragma once
// Exporting many weapons from the window: one progress dialog with a cancel button while a worker
// exports each weapon into its own folder, then one summary (weapons, files written, the weapons
// exported into "NAME (INDEX)" folders for sharing a name, the weapons that failed and why) with a
// button that opens the folder. No message box per weapon or job.

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "export/bulk_export.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qm318 {

class GuiTaskQueue;

class BulkExportDialog : public QDialog {
    Q_OBJECT
public:
    // Starts exporting at once; rezRoot and exportRoot are GBK and end in "\"; exportFolder is the
    // same folder as the user sees it.
    BulkExportDialog(WeaponTablePtr table, std::vector<std::uint32_t> rows, std::string rezRoot,
                     std::string exportRoot, std::vector<ExportKind> kinds, QString exportFolder,
                     QWidget* parent = nullptr);
    ~BulkExportDialog() override;

    bool finished() const { return finished_; }
    // The cancel button, Esc and the close button: cancels after the weapon in progress while
    // the export runs, closes the dialog once it is done.
    void reject() override;
    const BulkExportSummary& summary() const { return summary_; }
    // What "打开文件夹" does with the folder (the system's file manager by default).
    void setFolderOpener(std::function<bool(const QString& folder)> opener) {
        folderOpener_ = std::move(opener);
    }

signals:
    void exportFinished();

private:
    void showProgress(std::size_t done, std::size_t total);
    void showSummary();

    WeaponTablePtr table_;
    QString exportFolder_;
    GuiTaskQueue* tasks_;
    std::atomic<bool> cancelRequested_{false};
    std::thread worker_;
    bool finished_ = false;
    BulkExportSummary summary_;
    std::function<bool(const QString&)> folderOpener_;

    QLabel* status_;
    QProgressBar* bar_;
    QPlainTextEdit* failures_;
    QPushButton* cancelButton_;
    QPushButton* openFolderButton_;
    QPushButton* closeButton_;
};

}  // namespace qm318
