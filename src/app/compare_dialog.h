#pragma once
// The loaded table compared with another data file, in a window of its own: what a game update
// added, removed and changed. The summary at the top, a list of the weapons added, removed and
// changed that can be filtered by status and text, and the selected weapon's two records side by
// side with the changed lines marked. The loaded table is the new side and the chosen file the
// old one, until the user swaps them.
//
// The file is read and the two compared on a worker thread, with progress and a cancel button;
// neither file is ever written.

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

#include "compare/data_file_diff.h"
#include "model/weapon_table.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace qm318 {

class GuiTaskQueue;

class CompareDialog : public QDialog {
    Q_OBJECT
public:
    CompareDialog(WeaponTablePtr loaded, std::filesystem::path otherFile, QString otherName,
                  QWidget* parent = nullptr);
    ~CompareDialog() override;

    bool loadedIsNew() const { return loadedIsNew_; }
    // The comparison shown; nothing before it is done, or when the file could not be read.
    const DataFileDiff* diff() const;
    // Closes at once; a comparison still running is given up.
    void reject() override;

signals:
    // The summary and the list are shown (again, after a swap), or the file could not be read.
    void comparisonShown();
    // A double click on a weapon that the loaded table holds: its row there.
    void weaponChosen(std::uint32_t tableRow);

private:
    struct Result;
    void start();
    void showComparison(std::shared_ptr<const Result> result);
    void showFailure(const QString& why);
    void applyFilter();
    void showSelectedRecords();
    void chooseSelected();

    WeaponTablePtr loaded_;
    std::filesystem::path otherFile_;
    QString otherName_;
    bool loadedIsNew_ = true;
    std::shared_ptr<const Result> shown_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::thread worker_;
    GuiTaskQueue* tasks_;

    QLabel* summary_;
    QLabel* columns_;
    QProgressBar* progress_;
    QPushButton* cancelButton_;
    QPushButton* swapButton_;
    QComboBox* statusFilter_;
    QLineEdit* textFilter_;
    QTableWidget* list_;
    QLabel* oldTitle_;
    QLabel* newTitle_;
    QPlainTextEdit* oldRecord_;
    QPlainTextEdit* newRecord_;
};

}  // namespace qm318
