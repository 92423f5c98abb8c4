/*
 * Backs the weapon assets window, which lists each file the weapon uses and shows thumbnails and a
 * preview while a Worker thread does the disk work. The constructor fills the table from the files
 * passed in, marks each row as still being checked, and then starts the Worker with its own copies
 * of the REZ root and the file list. The Worker checks the files against a RezIndex and posts the
 * statuses, which rebuild rows_. It then decodes the thumbnails one at a time, serving any preview
 * request between them, and afterwards waits only for preview requests until the window closes.
 * Each result reaches the dialog as a task posted through the GuiTaskQueue and is addressed by row
 * index, so the Worker's row numbers must match rows_ as showStatuses rebuilds it. Selecting a row
 * asks the Worker for a texture preview, switches to the model panel, or sets a caption saying why
 * there is no preview.
 */
#include "app/assets_dialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "app/folder_opening.h"
#include "app/gbk_qstring.h"
#include "app/gui_task_queue.h"
#include "app/model_panel.h"
#include "app/model_render_worker.h"
#include "app/reason_texts.h"
#include "assets/model_textures.h"
#include "platform/file_read.h"
#include "platform/file_system.h"
#include "rez/weapon_sources.h"
#include "texture/dtx_reader.h"

namespace qm318 {
namespace {

// The side of the square each thumbnail is scaled into; it is also the table's icon size, and the
// row height and first column width are derived from it.
constexpr int kThumbnailSide = 64;
// The preview shows the largest mipmap no wider or higher than this.
constexpr std::uint32_t kPreviewSide = 2048;

// The table's columns in display order; kTableColumns comes last, so it equals the column count
// and bounds the width sum in fitColumnsToContents.
enum TableColumn { kThumbnail, kColumn, kValue, kStatus, kFoundPath, kTableColumns };

// The picture over a light checkerboard, so that its transparent parts show as such.
QImage onCheckerboard(const QImage& picture) {
    // Format_RGB32 has no alpha, so the result is opaque and the squares stay visible wherever the
    // picture is transparent.
    QImage shown(picture.size(), QImage::Format_RGB32);
    QPainter painter(&shown);
    const int square = 8;
    for (int y = 0; y < shown.height(); y += square) {
        for (int x = 0; x < shown.width(); x += square) {
            // For example, the squares at (0,0) and (8,8) get the grey and those at (8,0) and
            // (0,8) get white.
            const bool light = (x / square + y / square) % 2 == 0;
            painter.fillRect(x, y, square, square, light ? QColor(236, 236, 236) : Qt::white);
        }
    }
    // drawImage blends the RGBA picture over the squares by its alpha.
    painter.drawImage(0, 0, picture);
    return shown;
}

// Each row of the source is read as width × 4 bytes, back to back, and copied into its own
// scanline; a 64-wide image gives 256 bytes per row, so row y starts at byte y × 256.
QImage toQImage(const RgbaImage& image) {
    QImage picture(int(image.width), int(image.height), QImage::Format_RGBA8888);
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    for (std::uint32_t y = 0; y < image.height; ++y)
        std::memcpy(picture.scanLine(int(y)), image.pixels.data() + y * rowBytes, rowBytes);
    return picture;
}

// The smallest mipmap still at least `side` on its longer side.
unsigned levelAtLeast(const DtxHeader& header, std::uint32_t side) {
    // Starts at the largest level and steps down while the next level is still at least side; with
    // one mipmap or none, level 0 is kept.
    unsigned level = 0;
    while (level + 1 < header.mipmapCount) {
        const MipmapSize next = mipmapSize(header, level + 1);
        // For example, with levels measuring 256×128, 128×64, 64×32 and 32×16 and a side of 64,
        // level 2 (64×32) is chosen, because level 3's longer side of 32 is below 64.
        if (std::max(next.width, next.height) < side) break;
        ++level;
    }
    return level;
}

// What decodeTexture gives back: picture is null whenever error is set, header may be present even
// when decoding failed, and level is the mipmap that pick chose.
struct Decoded {
    QImage picture;
    QString error;
    std::optional<DtxHeader> header;
    unsigned level = 0;
};

// Reads the texture once and decodes the mipmap that pick chooses from its header.
template <typename Pick>
Decoded decodeTexture(const std::filesystem::path& file, Pick pick) {
    Decoded decoded;
    std::error_code error;
    // The read is capped at kMaxDtxFileBytes; on failure error carries the reason that goes into
    // the message.
    const std::optional<std::string> bytes = readWholeFile(file, error, kMaxDtxFileBytes);
    if (!bytes) {
        decoded.error = QStringLiteral("无法读取：") + fromUtf8(error.message());
        return decoded;
    }
    // decodeDtx calls the lambda with the parsed header to learn which level to decode; the level
    // is also stored so the preview description can name it.
    const DtxDecodeResult result = decodeDtx(*bytes, [&](const DtxHeader& header) {
        decoded.level = pick(header);
        return decoded.level;
    });
    // The header is kept even when no image came out, but servePreviews describes the texture only
    // when both are present.
    decoded.header = result.header;
    if (!result.image) {
        decoded.error = dtxProblemText(result.problem);
        return decoded;
    }
    decoded.picture = toQImage(*result.image);
    return decoded;
}

}  // namespace

// Looks the files up, then decodes the thumbnails one by one; a preview asked for meanwhile goes
// first. Everything it finds goes to the window through the task queue.
class AssetsDialog::Worker {
public:
    // The thread starts in the constructor body, after every member it uses (mutex, condition
    // variable, queue, stop flag) has been constructed.
    Worker(std::optional<std::filesystem::path> rezRoot, std::vector<AssetFile> files,
           GuiTaskQueue* tasks, AssetsDialog* dialog)
        : tasks_(tasks), dialog_(dialog) {
        thread_ =
            std::thread([this, root = std::move(rezRoot), files = std::move(files)]() mutable {
                run(std::move(root), std::move(files));
            });
    }
    // stop_ is set under the mutex so that a servePreviews wait cannot miss it. The join waits for
    // whatever decode is running, because the thumbnail loop checks stop_ only between items.
    ~Worker() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // The deque therefore holds at most one request, the most recent one, and a request made while
    // an earlier one is decoding replaces any request still waiting.
    void requestPreview(std::size_t row, std::filesystem::path file) {
        {
            const std::lock_guard lock(mutex_);
            previews_.clear();  // only the latest click counts
            previews_.emplace_back(row, std::move(file));
        }
        wake_.notify_one();
    }

private:
    void run(std::optional<std::filesystem::path> root, std::vector<AssetFile> files) {
        // A REZ path that maps to nothing finds nothing, and the window says why.
        std::error_code error;
        // The error_code overload reports failure instead of throwing, and the lookup still goes
        // ahead afterwards.
        if (!root || !std::filesystem::is_directory(*root, error)) {
            tasks_->post([dialog = dialog_] { dialog->showRezMissing(); });
        }
        RezIndex index(root.value_or(std::filesystem::path()), RezIndex::Listing::OnDemand);
        // statuses come out one per row, and their indices are the row numbers posted below.
        std::vector<AssetStatus> statuses = checkAssets(std::move(files), index);
        // Textures and models get a thumbnail; a model is drawn with its default textures.
        struct Thumbnail {
            std::size_t row;
            std::filesystem::path file;
            std::optional<std::size_t> modelColumn;
            std::vector<std::filesystem::path> slotTextures;
        };
        std::vector<Thumbnail> thumbnails;
        for (std::size_t row = 0; row < statuses.size(); ++row) {
            const AssetStatus& status = statuses[row];
            if (!status.found) continue;
            if (isModelPath(status.file.path)) {
                thumbnails.push_back({row, status.found->path, status.file.column,
                                      defaultSlotTextures(statuses, status.file.column)});
            } else if (isTexturePath(status.file.path)) {
                thumbnails.push_back({row, status.found->path, std::nullopt, {}});
            }
        }
        // Statuses are posted before any thumbnail, and the thumbnail list is built from them
        // first, because the move leaves statuses unusable.
        tasks_->post([dialog = dialog_, statuses = std::move(statuses)]() mutable {
            dialog->showStatuses(std::move(statuses));
        });
        for (const Thumbnail& wanted : thumbnails) {
            // Serving pending previews before each thumbnail means a click waits for at most one
            // thumbnail decode; false means the window is closing.
            if (!servePreviews(false)) return;
            const std::size_t row = wanted.row;
            QImage thumbnail;
            Decoded decoded;
            if (wanted.modelColumn) {
                // modelThumbnail reports its failure through decoded.error, which is posted with
                // the null thumbnail.
                thumbnail = modelThumbnail(wanted.file, *wanted.modelColumn, wanted.slotTextures,
                                           kThumbnailSide, decoded.error);
            } else {
                decoded = decodeTexture(wanted.file, [](const DtxHeader& h) {
                    return levelAtLeast(h, kThumbnailSide);
                });
                // On a decode failure the thumbnail stays null, and showThumbnail then shows the
                // error as a tooltip.
                if (!decoded.picture.isNull()) {
                    thumbnail = onCheckerboard(
                        decoded.picture.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation));
                }
            }
            // Every row listed gets exactly one post, whether or not it succeeded, so its
            // thumbnailPending flag is always cleared.
            tasks_->post([dialog = dialog_, row = row, thumbnail = std::move(thumbnail),
                          error = std::move(decoded.error)]() mutable {
                dialog->showThumbnail(row, std::move(thumbnail), std::move(error));
            });
        }
        // With every thumbnail sent, the thread only waits for preview requests until the
        // destructor sets stop_.
        servePreviews(true);
    }

    // Decodes the previews asked for; with wait, until the window closes. False once it closes.
    bool servePreviews(bool wait) {
        // One request is taken per pass. Without wait, it returns true as soon as the queue is
        // empty.
        for (;;) {
            std::unique_lock lock(mutex_);
            // The predicate makes spurious wakeups harmless and lets a stop or request that came
            // before the wait pass straight through.
            if (wait) wake_.wait(lock, [this] { return stop_ || !previews_.empty(); });
            if (stop_) return false;
            if (previews_.empty()) return true;
            auto [row, file] = std::move(previews_.front());
            previews_.pop_front();
            // The lock is released before decoding so that requestPreview and the destructor do
            // not block for the length of a decode.
            lock.unlock();

            // For the preview, the largest mipmap that fits within kPreviewSide on both sides is
            // chosen.
            Decoded decoded = decodeTexture(
                file, [](const DtxHeader& h) { return largestMipmapAtMost(h, kPreviewSide); });
            QString description = decoded.error;
            // Without both a header and a picture, the caption keeps the read or decode error
            // text.
            if (decoded.header && !decoded.picture.isNull()) {
                description = dtxDescription(*decoded.header, decoded.level,
                                             decoded.picture.width(), decoded.picture.height());
            }
            QImage shown = decoded.picture.isNull() ? QImage() : onCheckerboard(decoded.picture);
            tasks_->post([dialog = dialog_, row = row, shown = std::move(shown),
                          description = std::move(description)]() mutable {
                dialog->showPreview(row, std::move(shown), std::move(description));
            });
        }
    }

    GuiTaskQueue* tasks_;
    AssetsDialog* dialog_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Pending preview requests as (row, file); requestPreview keeps at most one, and everything
    // here is guarded by mutex_.
    std::deque<std::pair<std::size_t, std::filesystem::path>> previews_;
    // Guarded by mutex_; once set, servePreviews returns false and run ends.
    bool stop_ = false;
    std::thread thread_;
};

AssetsDialog::AssetsDialog(std::string weaponIndex, std::string weaponName,
                           std::vector<AssetFile> files, const std::string& rezRoot,
                           QWidget* parent)
    : QDialog(parent), tasks_(new GuiTaskQueue(this)) {
    setObjectName(QStringLiteral("武器资源"));
    setWindowFlag(Qt::Window);
    // The index and name arrive GBK-encoded and are converted for the title.
    setWindowTitle(QStringLiteral("武器资源 - ") + fromGbk(weaponIndex) + QLatin1Char(' ') +
                   fromGbk(weaponName));
    resize(1100, 620);

    table_ = new QTableWidget(0, kTableColumns, this);
    table_->setObjectName(QStringLiteral("资源列表"));
    table_->setHorizontalHeaderLabels({QStringLiteral("缩略图"), QStringLiteral("列"),
                                       QStringLiteral("文件"), QStringLiteral("状态"),
                                       QStringLiteral("REZ 里的路径")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    table_->verticalHeader()->hide();
    // Rows are 70 pixels high, leaving 6 pixels of room around each 64-pixel thumbnail.
    table_->verticalHeader()->setDefaultSectionSize(kThumbnailSide + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(kThumbnail, kThumbnailSide + 12);
    table_->setColumnWidth(kColumn, 130);
    table_->setColumnWidth(kValue, 330);
    table_->setColumnWidth(kStatus, 70);

    rezNotice_ = new QLabel(this);
    rezNotice_->setObjectName(QStringLiteral("REZ提示"));
    rezNotice_->setStyleSheet(QStringLiteral("color: rgb(156, 0, 6); font-weight: bold;"));
    rezNotice_->setWordWrap(true);
    rezNotice_->hide();
    // The trailing backslash is chopped so the messages can append "\" and a file name; for
    // example, "D:\rez\" becomes "D:\rez".
    rezPath_ = fromGbk(rezRoot);
    if (rezPath_.endsWith(QLatin1Char('\\'))) rezPath_.chop(1);

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("预览"));
    preview_->setAlignment(Qt::AlignCenter);
    auto* previewArea = new QScrollArea(this);
    previewArea->setWidget(preview_);
    previewArea->setWidgetResizable(true);
    previewArea->setMinimumWidth(340);
    previewCaption_ = new QLabel(QStringLiteral("点击贴图查看大图，点击模型查看 3D 模型"), this);
    previewCaption_->setObjectName(QStringLiteral("预览说明"));
    previewCaption_->setWordWrap(true);
    folderButton_ = new QPushButton(QStringLiteral("打开所在文件夹"), this);
    folderButton_->setObjectName(QStringLiteral("打开所在文件夹"));
    // Stays disabled until a row whose file was found is selected.
    folderButton_->setEnabled(false);

    modelPanel_ = new ModelPanel(this);
    previewStack_ = new QStackedWidget(this);
    // Index 0 is the texture preview and index 1 is the model panel; selectionChanged and
    // showModel switch between them by these numbers.
    previewStack_->addWidget(previewArea);
    previewStack_->addWidget(modelPanel_);

    auto* side = new QVBoxLayout;
    side->addWidget(previewCaption_);
    side->addWidget(previewStack_, 1);
    side->addWidget(folderButton_);
    auto* columns = new QHBoxLayout;
    // The table and the preview side share the width in a 3 to 2 ratio.
    columns->addWidget(table_, 3);
    columns->addLayout(side, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rezNotice_);
    layout->addLayout(columns, 1);

    // Optional files are left out of the first listing, and each row shown starts unchecked, so
    // its status reads as still checking. AssetFile is copied here because files is moved to the
    // Worker afterwards.
    for (AssetFile& file : files) {
        if (!file.optional) rows_.push_back({file, std::nullopt, false, false});
    }
    fillTable();
    connect(table_, &QTableWidget::itemSelectionChanged, this, &AssetsDialog::selectionChanged);
    connect(folderButton_, &QPushButton::clicked, this, &AssetsDialog::openFolder);
    // The default opener hands the folder to the desktop; setFolderOpener can replace it.
    folderOpener_ = [](const QString& folder) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    // The Worker is created last, once the table, widgets and task queue it posts to exist,
    // because it may post at once.
    worker_ = std::make_unique<Worker>(mapWindowsPath(rezRoot), std::move(files), tasks_, this);
}

AssetsDialog::~AssetsDialog() {
    worker_.reset();  // nothing is posted to the window after this
}

void AssetsDialog::setFolderOpener(std::function<bool(const QString&)> opener) {
    folderOpener_ = std::move(opener);
}

// This is false before the statuses arrive, since every row in the first listing has
// thumbnailPending false.
bool AssetsDialog::thumbnailsDone() const {
    return statusesShown_ && std::none_of(rows_.begin(), rows_.end(),
                                          [](const Row& row) { return row.thumbnailPending; });
}

void AssetsDialog::fillTable() {
    // Every item is recreated each time, so this runs only from the constructor and from
    // showStatuses.
    table_->setRowCount(int(rows_.size()));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const auto put = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setToolTip(text);
            table_->setItem(int(i), column, item);
            return item;
        };
        put(kThumbnail, {});
        put(kColumn, fromUtf8(assetColumnTitle(row.file.column)));
        put(kValue, fromGbk(row.file.value));
        QTableWidgetItem* status = put(kStatus, QStringLiteral("检查中…"));
        put(kFoundPath, row.found ? fromUtf8(row.found->spelled) : QString());
        // Unchecked rows keep the "checking" text and get no colours.
        if (!row.checked) continue;
        status->setText(row.found ? QStringLiteral("找到") : QStringLiteral("缺失"));
        status->setBackground(row.found ? QColor(198, 239, 206) : QColor(255, 199, 206));
        status->setForeground(row.found ? QColor(0, 97, 0) : QColor(156, 0, 6));
        // An ellipsis marks a thumbnail still to come; showThumbnail replaces it.
        if (row.thumbnailPending) table_->item(int(i), kThumbnail)->setText(QStringLiteral("…"));
    }
}

void AssetsDialog::showStatuses(std::vector<AssetStatus> statuses) {
    rows_.clear();
    std::size_t found = 0;
    for (AssetStatus& status : statuses) {
        // This uses the same test the Worker used to list thumbnails (found, and a texture or
        // model), so thumbnailPending is set exactly for the rows that will get a showThumbnail
        // call.
        const bool thumbnail =
            status.found && (isTexturePath(status.file.path) || isModelPath(status.file.path));
        found += status.found ? 1 : 0;
        rows_.push_back({std::move(status.file), std::move(status.found), true, thumbnail});
    }
    statusesShown_ = true;
    fillTable();
    fitColumnsToContents();
    // For example, 10 rows with 7 found give "10, 7 found, 3 missing".
    previewCaption_->setText(
        QStringLiteral("%1 个文件：找到 %2，缺失 %3。点击贴图查看大图，点击模型查看 3D 模型")
            .arg(rows_.size())
            .arg(found)
            .arg(rows_.size() - found));
    emit statusesArrived();
}

void AssetsDialog::showRezMissing() {
    rezNotice_->setText(
        QStringLiteral("REZ 文件夹不存在：%1（请检查主窗口的 REZ 解包路径）").arg(rezPath_));
    rezNotice_->show();
}

// The columns as wide as what they hold, so that no path or column title is cut; the dialog grows
// to show them, as far as its screen allows.
void AssetsDialog::fitColumnsToContents() {
    // The thumbnail column is left at its fixed width.
    for (const int column : {int(kColumn), int(kValue), int(kStatus), int(kFoundPath)})
        table_->resizeColumnToContents(column);
    // The width the table needs is its columns plus the vertical scroll bar and both frame edges.
    int wanted = table_->verticalScrollBar()->sizeHint().width() + 2 * table_->frameWidth();
    for (int column = 0; column < kTableColumns; ++column)
        wanted += table_->columnWidth(column);
    // For example, with 1200 pixels needed and a 1000-pixel viewport, missing is 200.
    const int missing = wanted - table_->viewport()->width();
    if (missing <= 0) return;
    const QScreen* screen = this->screen();
    // room is the free screen width beyond the window's frame; with no screen it is 0 and the
    // window does not grow.
    const int room = screen ? screen->availableGeometry().width() - frameGeometry().width() : 0;
    // For example, with 200 missing and 150 to spare on the screen, the window grows by 150; a
    // negative room counts as 0.
    resize(width() + std::clamp(missing, 0, std::max(room, 0)), height());
}

void AssetsDialog::showThumbnail(std::size_t row, QImage thumbnail, QString error) {
    // Rows outside rows_ are ignored.
    if (row >= rows_.size()) return;
    // Clearing the flag is what lets thumbnailsDone become true after the last one.
    rows_[row].thumbnailPending = false;
    QTableWidgetItem* item = table_->item(int(row), kThumbnail);
    if (thumbnail.isNull()) {
        item->setText(QStringLiteral("无法预览"));
        item->setToolTip(error);
    } else {
        item->setText({});
        item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    }
    emit thumbnailArrived(int(row));
}

void AssetsDialog::showPreview(std::size_t row, QImage picture, QString description) {
    // previewRow_ is set in selectionChanged, so a preview that arrives late for an earlier click
    // is dropped.
    if (row != previewRow_) return;  // another row was clicked meanwhile
    previewCaption_->setText(fromGbk(rows_[row].file.value) + QStringLiteral("\n") + description);
    if (picture.isNull()) {
        preview_->setPixmap({});
        preview_->setText(QStringLiteral("无法预览"));
    } else {
        // A small texture is shown a whole number of times larger, up to 8, so that its pixels
        // stay sharp; a large one at its own size, in the scroll area.
        const QSize room = preview_->parentWidget()->size();
        // For example, a 64×64 texture in a 600×500 viewport gets min(9, 7) = 7 and is shown at
        // 448×448; a 1024-wide texture in the same viewport gives 0, which is raised to 1.
        const int times = std::clamp(
            std::min(room.width() / picture.width(), room.height() / picture.height()), 1, 8);
        preview_->setText({});
        preview_->setPixmap(QPixmap::fromImage(
            times == 1 ? picture
                       : picture.scaled(picture.size() * times, Qt::KeepAspectRatio,
                                        Qt::FastTransformation)));
    }
    emit previewArrived();
}

void AssetsDialog::selectionChanged() {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    // With nothing selected, SIZE_MAX falls past every row, so the button is disabled and the
    // method returns early.
    const std::size_t row = selected.isEmpty() ? SIZE_MAX : std::size_t(selected.front()->row());
    const bool found = row < rows_.size() && rows_[row].found.has_value();
    folderButton_->setEnabled(found);
    if (row >= rows_.size()) return;
    // The view shows what is selected, never the texture selected before.
    previewRow_ = row;
    const Row& selectedRow = rows_[row];
    const QString value = fromGbk(selectedRow.file.value);
    // Models are shown on the model panel rather than asked of the Worker.
    if (found && isModelPath(selectedRow.file.path)) {
        showModel(row);
        return;
    }
    previewStack_->setCurrentIndex(0);
    if (found && isTexturePath(selectedRow.file.path)) {
        previewCaption_->setText(value + QStringLiteral("\n载入中…"));
        // The loading caption stands until showPreview replaces it.
        worker_->requestPreview(row, selectedRow.found->path);
        return;
    }
    preview_->setPixmap({});
    if (!selectedRow.checked) {
        previewCaption_->setText(value + QStringLiteral("\n检查中…"));
        preview_->setText({});
    } else if (!found) {
        // The missing message shows where the file was looked for: the REZ path, a backslash and
        // the file's value.
        previewCaption_->setText(value + QStringLiteral("\n缺失：REZ 里没有 ") + rezPath_ +
                                 QLatin1Char('\\') + value);
        preview_->setText(QStringLiteral("缺失"));
    } else {
        previewCaption_->setText(value + QStringLiteral("\n找到：") +
                                 fromUtf8(selectedRow.found->spelled));
        preview_->setText(QStringLiteral("不是贴图，没有预览"));
    }
    // Texture requests return earlier and emit this later, from showPreview.
    emit previewArrived();
}

// The model in 3D, with the weapon's textures found to choose from.
void AssetsDialog::showModel(std::size_t row) {
    // found holds only the rows found, as statuses for defaultSlotTextures; textures lists the
    // found textures as choices for the panel.
    std::vector<AssetStatus> found;
    std::vector<TextureOption> textures;
    for (const Row& each : rows_) {
        if (!each.found) continue;
        found.push_back({each.file, each.found});
        if (isTexturePath(each.file.path)) {
            // Each choice is labelled with its column title and the file's name.
            textures.push_back({fromUtf8(assetColumnTitle(each.file.column)) +
                                    QStringLiteral("：") + fromGbk(fileNameOf(each.file.value)),
                                each.found->path});
        }
    }
    const Row& model = rows_[row];
    previewCaption_->setText(fromGbk(model.file.value) + QStringLiteral("\n找到：") +
                             fromUtf8(model.found->spelled));
    previewStack_->setCurrentIndex(1);
    modelPanel_->showModel(model.found->path, model.file.column, std::move(textures),
                           defaultSlotTextures(found, model.file.column));
}

void AssetsDialog::openFolder() {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) return;
    // The folder comes from the current selection, not from previewRow_.
    const Row& row = rows_[std::size_t(selected.front()->row())];
    if (!row.found) return;
    const QString folder = fromPath(row.found->path.parent_path());
    // If the opener returns false, the user is told that the folder could not be opened.
    if (!folderOpener_(folder)) tellFolderNotOpened(this, folder);
}

}  // namespace qm318
