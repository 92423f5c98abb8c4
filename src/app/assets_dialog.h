#pragma once
// A weapon's assets in a window of its own: every file the weapon uses with whether the REZ tree
// has it, a thumbnail of each texture and model found, a larger view of the texture clicked or the
// model in 3D, and a button that opens the folder of the file in the system's file manager.
//
// The window opens with the list of files at once (it needs no disk); a worker thread then looks
// the files up in the REZ tree and decodes the thumbnails, one after another, and each result is
// shown as it comes, so neither a slow disk nor a large texture holds the window up. The worker
// works on its own copy of what it needs and ends with the window.

#include <QDialog>
#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/weapon_assets.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace qm318 {

class GuiTaskQueue;
class ModelPanel;

class AssetsDialog : public QDialog {
    Q_OBJECT
public:
    // rezRoot: the REZ path as the window keeps it (GBK, "\" at its end).
    AssetsDialog(std::string weaponIndex, std::string weaponName, std::vector<AssetFile> files,
                 const std::string& rezRoot, QWidget* parent = nullptr);
    ~AssetsDialog() override;

    // What the folder button does with the folder it opens (the system's file manager by default).
    void setFolderOpener(std::function<bool(const QString& folder)> opener);

    ModelPanel* modelPanel() const { return modelPanel_; }
    // Whether the lookups are done and every thumbnail has come.
    bool statusesShown() const { return statusesShown_; }
    bool thumbnailsDone() const;

signals:
    void statusesArrived();
    void thumbnailArrived(int row);
    void previewArrived();

private:
    class Worker;
    struct Row {
        AssetFile file;
        std::optional<FoundFile> found;
        bool checked = false;
        bool thumbnailPending = false;
    };

    void fillTable();
    void showStatuses(std::vector<AssetStatus> statuses);
    void showRezMissing();
    void fitColumnsToContents();
    void showThumbnail(std::size_t row, QImage thumbnail, QString error);
    void showPreview(std::size_t row, QImage picture, QString description);
    void selectionChanged();
    void showModel(std::size_t row);
    void openFolder();

    std::vector<Row> rows_;
    bool statusesShown_ = false;
    std::size_t previewRow_ = SIZE_MAX;
    std::function<bool(const QString&)> folderOpener_;
    GuiTaskQueue* tasks_ = nullptr;
    QTableWidget* table_ = nullptr;
    QString rezPath_;  // as the window's REZ box gave it, for the messages
    QLabel* rezNotice_ = nullptr;
    QLabel* preview_ = nullptr;
    QStackedWidget* previewStack_ = nullptr;  // the texture preview, or the model panel
    ModelPanel* modelPanel_ = nullptr;
    QLabel* previewCaption_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    std::unique_ptr<Worker> worker_;  // last: it ends before anything it posts to goes
};

}  // namespace qm318
