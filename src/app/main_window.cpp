#include "app/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QTableView>

#include <chrono>

#include "app/caption_fit.h"
#include "app/gbk_qstring.h"
#include "app/gui_task_queue.h"
#include "app/pattern_search_toggle.h"
#include "app/pattern_search_worker.h"
#include "app/reason_texts.h"
#include "app/row_copy.h"
#include "app/table_keys.h"
#include "app/table_menu.h"
#include "app/table_sorting.h"
#include "app/weapon_table_model.h"
#include "app/window_texts.h"
#include "browse/pattern_search.h"
#include "browse/selection_detail.h"
#include "layout/screen_fit.h"
#include "loader/weapon_table_loader.h"
#include "model/weapon_columns.h"
#include "platform/file_system.h"
#include "settings/rez_setting.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

// The designed window: outer size 1640 x 839 on Windows, whose frame takes 8 pixels left, right
// and below and 31 above, around a client area of 1624 x 800.
constexpr int kClientWidth = 1624;
constexpr int kClientHeight = 800;
constexpr QSize kDesignedClient(kClientWidth, kClientHeight);
constexpr int kWindowLeft = 50;
constexpr int kWindowTop = 50;
constexpr WindowFrame kDesignedFrame{8, 31, 8, 8};
constexpr auto kProgressInterval = std::chrono::milliseconds(33);
constexpr int kProgressSteps = 1000;

// The layout scales by the client area, not by the outer rectangle: a window manager adds the
// frame only after the window is shown, and a ratio of outer sizes would place the controls past
// the client area's edges whenever the frame differs between the two rectangles, and even with the
// same frame whenever the window shrinks. At the designed size the ratio is exactly 1 either way.
ScreenRect clientRectOf(const QWidget& window) {
    return {0, 0, window.width(), window.height()};
}

WindowFrame frameOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool frameKnown(const QWidget& window) {
    return window.frameGeometry() != window.geometry();
}

// The program folder's files are found whatever the letter case of their names, as every other
// path of the tool is.
std::filesystem::path dataFileIn(const std::filesystem::path& programFolder) {
    return entryIgnoringCase(programFolder, u8"QM318.LTA");
}

std::filesystem::path settingsFileIn(const std::filesystem::path& programFolder) {
    return entryIgnoringCase(programFolder, kSettingsFileName);
}

// The cue banner is the text colour at half strength. Qt's disabled palette greys the text but
// not the cue banner, which then reads darker than typed text while a load runs.
void keepCueBannerFainterThanText(QLineEdit& box) {
    QPalette palette = box.palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QColor cue = palette.color(group, QPalette::Text);
        cue.setAlpha(128);
        palette.setColor(group, QPalette::PlaceholderText, cue);
    }
    box.setPalette(palette);
}

// Qt shows a lone CR as a character of its own; the record keeps its CR LF line breaks.
QString forDisplay(QString value) {
    return value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

MainWindow::MainWindow(std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), tasks_(new GuiTaskQueue(this)) {
    setObjectName(QStringLiteral("窗口程序集_启动窗口"));
    setWindowTitle(text(texts::kDesignedCaption));
    // The controls were laid out for the 12-pixel SimSun of Chinese Windows. AR PL UMing has its
    // metrics (Chinese characters 12 pixels wide, Latin letters 6), so every caption fits where
    // SimSun is missing; the others stand in where neither is installed.
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Microsoft YaHei")});
    font.setPixelSize(12);
    setFont(font);
    createControls();
    patternSearches_ = std::make_unique<PatternSearchWorker>(
        tasks_, [this](PatternSearchResult result) { showPatternResult(std::move(result)); });
    resize(kClientWidth, kClientHeight);
    move(kWindowLeft, kWindowTop);
    layout_.attachWindow(clientRectOf(*this));
}

MainWindow::~MainWindow() {
    patternSearches_.reset();
    if (loadThread_.joinable()) loadThread_.join();
    for (auto& [id, thread] : exportThreads_)
        thread.join();
}

void MainWindow::place(QWidget* widget, const char* name, int left, int top, int width,
                       int height) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(left, top, width, height);
    placedControls_.push_back(widget);
}

QTableView* MainWindow::createTable(const char* name, int tag, WeaponTableModel* model) {
    auto* table = new QTableView(this);
    table->setModel(model);
    table->setProperty("tag", QString::number(tag));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clicking a row selects that row alone, as before; Ctrl, Shift and Ctrl+A select several, for
    // copying them.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->setSortingEnabled(false);
    table->setWordWrap(false);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setSectionsClickable(true);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        table->setColumnWidth(int(c), kWeaponColumns[c].width);
    }
    // Black on white, and no selection drawn while the table lacks the focus.
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    table->setPalette(palette);
    // The selection model updates the selection after it reports the new current row, so the
    // detail reads the selected row once the event has been handled.
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::showFocusedWeapon, Qt::QueuedConnection);
    // A row's files, in a window of their own: from the row's context menu or a double click.
    installTableMenu(
        *table, {.showAssets = [this, table](int viewRow) { openAssetsDialog(table, viewRow); },
                 .copyRows = [table, model] { copySelectedRows(*table, *model); },
                 .exportSelected = [this] { exportManyWeapons(true); },
                 .exportShown = [this] { exportManyWeapons(false); },
                 .compareWithFile = [this] { compareWithAnotherFile(); }});
    connect(table, &QTableView::doubleClicked, this,
            [this, table](const QModelIndex& index) { openAssetsDialog(table, index.row()); });
    installTableKeys(*table, [this, table](int viewRow) { openAssetsDialog(table, viewRow); });
    place(table, name, 0, 0, 0, 0);
    return table;
}

void MainWindow::createControls() {
    loadButton_ = new QPushButton(QStringLiteral("载入QM318"), this);
    place(loadButton_, "按钮载入LTA", 437, 8, 88, 32);
    saveButton_ = new QPushButton(QStringLiteral("保存路径"), this);
    place(saveButton_, "按钮保存REZ路径", 957, 8, 88, 32);
    exportButton_ = new QPushButton(QStringLiteral("导出项目"), this);
    place(exportButton_, "按钮导出数据", 1053, 8, 90, 32);
    rezPathBox_ = new QLineEdit(this);
    place(rezPathBox_, "编辑框_REZ解包路径", 653, 8, 296, 32);
    nameBox_ = new QLineEdit(this);
    place(nameBox_, "编辑框武器名", 101, 8, 331, 32);
    searchBox_ = new QLineEdit(this);
    keepCueBannerFainterThanText(*searchBox_);
    patternSearch_ = new PatternSearchToggle(searchBox_);
    connect(patternSearch_, &PatternSearchToggle::toggled, this, &MainWindow::runSearch);
    place(searchBox_, "编辑框搜索的武器名", 101, 48, 211, 32);

    recordBox_ = new QPlainTextEdit(this);
    recordBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    recordBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    recordBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette recordPalette = recordBox_->palette();
    recordPalette.setColor(QPalette::Base, QColor(0, 128, 128));
    recordPalette.setColor(QPalette::Text, QColor(13, 13, 13));
    recordPalette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 128, 128));
    recordPalette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(13, 13, 13));
    recordBox_->setPalette(recordPalette);
    QFont recordFont;
    recordFont.setFamilies({QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                            QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                            QStringLiteral("Microsoft YaHei")});
    recordFont.setPixelSize(14);
    recordBox_->setFont(recordFont);
    place(recordBox_, "编辑框临时1", 1153, 0, 472, 800);

    fullModel_ = new WeaponTableModel(this);
    filteredModel_ = new WeaponTableModel(this);
    fullTable_ = createTable("超级列表框武器名1", 1, fullModel_);
    fullTable_->setGeometry(1, 88, 1144, 712);
    filteredTable_ = createTable("超级列表框武器名2", 2, filteredModel_);
    filteredTable_->setGeometry(0, 88, 1144, 712);
    filteredTable_->hide();
    sorting_ = new TableSorting(this);
    sorting_->attach(fullTable_, fullModel_);
    sorting_->attach(filteredTable_, filteredModel_);

    const auto label = [this](const char16_t* caption, const char* name, int l, int t, int w,
                              int h) {
        auto* widget = new QLabel(text(caption), this);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Two of the captions are a few pixels wider than their label; like a Windows static
        // control, the label breaks them onto a second line rather than cutting them off.
        widget->setWordWrap(true);
        place(widget, name, l, t, w, h);
    };
    label(u"REZ解包路径：", "标签1", 578, 8, 72, 32);
    label(u"武器索引/名称：", "标签2", 7, 8, 88, 32);
    label(u"搜索的内容：", "标签3", 7, 48, 73, 32);
    label(u"搜索的类型：", "标签4", 328, 48, 73, 32);
    label(u"选择要导出的东西：", "标签5", 575, 54, 111, 24);

    const auto checkBox = [this](const char16_t* caption, const char* name, ExportKind kind,
                                 bool ticked, int l, int t, int w, int h) {
        auto* widget = new QCheckBox(text(caption), this);
        widget->setChecked(ticked);
        place(widget, name, l, t, w, h);
        exportBoxes_.emplace_back(widget, kind);
    };
    checkBox(u"单-RS", "选择框_导出_单_RS", ExportKind::SingleRenderStyle, false, 984, 54, 51, 24);
    checkBox(u"PV-RS", "选择框_导出_PV_RS", ExportKind::PvRenderStyle, false, 920, 54, 51, 24);
    checkBox(u"武器QM318参数", "选择框_导出_武器参数文本", ExportKind::Parameters, true, 1048, 54,
             99, 24);
    checkBox(u"单-模型/贴图", "选择框_导出_单_模型和贴图", ExportKind::SingleModel, false, 807, 54,
             100, 24);
    checkBox(u"PV-模型/贴图", "选择框_导出_PV_模型和贴图", ExportKind::PvModel, true, 694, 54, 101,
             24);

    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, kProgressSteps);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    place(progressBar_, "进度条1", 217, 392, 704, 32);

    searchType_ = new QComboBox(this);
    for (const char16_t* type : texts::kSearchTypes)
        searchType_->addItem(text(type));
    searchType_->setCurrentIndex(0);
    place(searchType_, "组合框_搜索类型", 407, 55, 120, 20);

    setTabOrderAsRead();

    connect(loadButton_, &QPushButton::clicked, this, &MainWindow::loadData);
    connect(saveButton_, &QPushButton::clicked, this, &MainWindow::saveRezPath);
    connect(exportButton_, &QPushButton::clicked, this, &MainWindow::exportSelected);
    connect(searchBox_, &QLineEdit::textChanged, this, &MainWindow::runSearch);
    connect(searchType_, &QComboBox::activated, this, &MainWindow::runSearch);
}

// Tab and Shift+Tab go through every control the way a reader's eye does: the top row from left to
// right, then the search row, the table shown, the record box. The record box is there to read
// and copy: Tab moves on from it instead of typing a TAB into the record an export writes.
void MainWindow::setTabOrderAsRead() {
    QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
    recordBox_->setTabChangesFocus(true);
    fullTable_->setTabKeyNavigation(false);  // Tab leaves the table instead of going cell by cell
    filteredTable_->setTabKeyNavigation(false);
    std::vector<QWidget*> order = {nameBox_,      loadButton_, rezPathBox_, saveButton_,
                                   exportButton_, searchBox_,  searchType_};
    for (const ExportKind kind : kExportKinds) {  // the check boxes from left to right
        for (const auto& [box, boxKind] : exportBoxes_) {
            if (boxKind == kind) order.push_back(box);
        }
    }
    order.insert(order.end(), {fullTable_, filteredTable_, recordBox_});
    for (QWidget* control : order)
        control->setFocusPolicy(Qt::StrongFocus);
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

bool MainWindow::startUp() {
    for (std::size_t i = 0; i < placedControls_.size(); ++i) {
        const QWidget* control = placedControls_[i];
        layout_.addControl(int(i), control->x(), control->y(), control->width(), control->height());
    }
    progressBar_->hide();
    progressBar_->lower();
    searchBox_->setPlaceholderText(QString::fromStdU16String(toUtf16(texts::kCueBannerGbk)));
    fullTable_->setProperty("tag", QStringLiteral("1"));
    filteredTable_->setProperty("tag", QStringLiteral("2"));

    std::error_code error;
    if (!std::filesystem::exists(dataFileIn(programFolder_), error)) {
        showMessage(text(texts::kDataFileMissingAtStart), text(texts::kInfoCaption), false);
        return false;
    }
    const RezStartup rez = loadRezSetting(settingsFileIn(programFolder_));
    rezPathBox_->setText(fromGbk(rez.rezPath));
    if (!rez.passed) {
        showMessage(text(texts::kRezPathWrongAtStart), text(texts::kRezCaption), true);
        return true;
    }
    rezRoot_ = rezRootOf(toGbk(rezPathBox_->text()));
    setWindowTitle(fromGbk(percentDecode(texts::kStoredCaption)));
    return true;
}

int MainWindow::activeTableTag() const {
    return activeTag_;
}

void MainWindow::fitToScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    // Before the window manager has framed the window, the frame of the designed window stands in.
    const WindowFrame frame = frameKnown(*this) ? frameOf(*this) : kDesignedFrame;
    const WindowStart start =
        windowStartFor(kWindowLeft, kWindowTop, kClientWidth, kClientHeight, frame,
                       {available.left(), available.top(), available.width(), available.height()});
    resize(start.clientWidth, start.clientHeight);
    move(start.left, start.top);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Once the real frame is known, a window that does not fit the screen with it is fitted again.
    if (!fittedWithRealFrame_ && isVisible() && frameKnown(*this)) {
        fittedWithRealFrame_ = true;
        const QScreen* screen = this->screen();
        if (screen != nullptr && !screen->availableGeometry().contains(frameGeometry()) &&
            !isMaximized() && !isFullScreen()) {
            fitToScreen();
        }
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void MainWindow::applyLayout() {
    const QSize client = size();
    QFont recordFont = recordBox_ ? recordBox_->font() : QFont();
    if (const int pixels = scaledFontPixels(14, client, kDesignedClient);
        recordBox_ && recordFont.pixelSize() != pixels) {
        recordFont.setPixelSize(pixels);
        recordBox_->setFont(recordFont);
    }
    for (const ControlPlacement& p : layout_.rescale(clientRectOf(*this))) {
        QWidget* control = placedControls_[std::size_t(p.control)];
        if (p.resize) {
            control->setGeometry(p.left, p.top, p.width, p.height);
        } else {
            control->move(p.left, p.top);
        }
        control->lower();  // so the first registered control ends on top
    }
    fitCaptionsToWindow(*this, placedControls_, 12, client, kDesignedClient);
}

void MainWindow::showMessage(const QString& message, const QString& caption, bool ownedByWindow) {
    QMessageBox box(ownedByWindow ? this : nullptr);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(forDisplay(message));
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

namespace {

// Whether the table has a weapon record at all: an empty file, or one that is no data file, has
// only the text before the first record and the closing row.
bool holdsAWeapon(const WeaponTable& table) {
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        if (!table.recordText(row).empty()) return true;
    }
    return false;
}

}  // namespace

void MainWindow::loadData() {
    if (loading_) return;  // one load at a time
    const std::filesystem::path dataFile = dataFileIn(programFolder_);
    std::error_code error;
    if (!std::filesystem::exists(dataFile, error)) {
        showMessage(text(texts::kDataFileMissingAtLoad), text(texts::kInfoCaption), false);
        return;
    }
    loading_ = true;
    setEnabled(false);
    patternSearches_->cancel();
    sorting_->setRows(fullModel_, {});
    progressBar_->setValue(0);
    progressBar_->show();
    progressBar_->raise();
    if (loadThread_.joinable()) loadThread_.join();
    loadThread_ = std::thread([this, dataFile, limits = loadLimits_] {
        auto lastShown = std::chrono::steady_clock::time_point{};
        const auto showProgress = [&](std::size_t done, std::size_t total) {
            const auto now = std::chrono::steady_clock::now();
            if (done < total && now - lastShown < kProgressInterval) return;
            lastShown = now;
            const int steps = total == 0 ? 0 : int(double(done) / double(total) * kProgressSteps);
            tasks_->post([this, steps] { progressBar_->setValue(steps); });
        };
        LoadResult result =
            loadAndConvertDataFile(dataFile, showProgress, platformDataFileConverter(), limits);
        // A file that vanished or cannot be read gives the table of an empty text.
        WeaponTablePtr table = result.table ? result.table : buildWeaponTable(std::string_view());
        tasks_->post([this, table = std::move(table), error = result.error] {
            finishLoad(table);
            if (error == LoadError::NotEnoughMemory) {
                showMessage(text(texts::kDataFileNeedsMoreMemory), text(texts::kInfoCaption),
                            false);
            } else if (error == LoadError::TooLarge) {
                showMessage(text(texts::kDataFileTooLarge), text(texts::kInfoCaption), false);
            } else if (error == LoadError::None && !holdsAWeapon(*browse_.full)) {
                showMessage(text(texts::kDataFileHoldsNoWeapon), text(texts::kInfoCaption), false);
            }
        });
    });
}

void MainWindow::finishLoad(WeaponTablePtr table) {
    browse_.full = std::move(table);
    BrowseState everything;
    everything.full = browse_.full;
    sorting_->setRows(fullModel_, activeRows(everything));
    progressBar_->hide();
    progressBar_->lower();
    setEnabled(true);
    loading_ = false;
    // The boxes must not keep showing a weapon of the previous file, which an export would then
    // mix with a row of this one.
    showFocusedWeapon();
    emit loadFinished();
}

void MainWindow::runSearch() {
    const QByteArray typeText = searchType_->currentText().toUtf8();
    const SearchType type = searchTypeFromText(std::string_view(typeText.data(), typeText.size()));
    const std::string query = toGbk(searchBox_->text());
    if (patternSearch_->isOn() && !query.empty() && browse_.full) {
        // A pattern that does not compile leaves the table as it was; a valid one is searched on
        // the worker, and its rows replace the table once the search is complete.
        const PatternSearchResult checked = filterRowsByPattern(nullptr, type, query);
        if (!checked.valid) {
            patternSearches_->cancel();
            patternSearch_->showInvalid(patternErrorText(checked.error));
            return;
        }
        patternSearches_->start(browse_.full, type, query);
        return;
    }
    patternSearches_->cancel();
    qm318::runSearch(browse_, type, query);
    patternSearch_->showValid();
    showActiveTable();
}

void MainWindow::showPatternResult(PatternSearchResult result) {
    browse_.filtered = std::move(result.rows);
    browse_.filteredVisible = true;
    if (result.undecided > 0) {
        patternSearch_->showUndecided(result.undecided);
    } else {
        patternSearch_->showValid();
    }
    showActiveTable();
}

void MainWindow::showActiveTable() {
    const QTableView* shownBefore = activeTable();
    if (browse_.filteredVisible) sorting_->setRows(filteredModel_, browse_.filtered);
    fullTable_->setVisible(!browse_.filteredVisible);
    filteredTable_->setVisible(browse_.filteredVisible);
    // The boxes follow the row the export acts on: the new rows of the filtered table (nothing
    // selected yet), or the full table's selected row when it comes back.
    if (browse_.filteredVisible || activeTable() != shownBefore) showFocusedWeapon();
    emit searchFinished();
}

const QTableView* MainWindow::activeTable() const {
    return filteredTable_->isHidden() ? fullTable_ : filteredTable_;
}

const WeaponTableModel* MainWindow::activeModel() const {
    return filteredTable_->isHidden() ? fullModel_ : filteredModel_;
}

// The selected row of the active table, as a row of the table it shows; -1 when none. With one
// row selected it is that row; with several, the focused one among them (else the first).
std::ptrdiff_t MainWindow::selectedTableRow() const {
    const QItemSelectionModel& selection = *activeTable()->selectionModel();
    const QModelIndex current = selection.currentIndex();
    if (current.isValid() && selection.isRowSelected(current.row(), {})) {
        return activeModel()->tableRow(current.row());
    }
    int selected = -1;
    for (const QModelIndex& index : selection.selectedRows()) {
        if (selected < 0 || index.row() < selected) selected = index.row();
    }
    return activeModel()->tableRow(selected);
}

void MainWindow::showFocusedWeapon() {
    activeTag_ = filteredTable_->isHidden() ? 1 : 2;
    const std::size_t row = std::size_t(selectedTableRow());
    const WeaponTablePtr& weapons = activeModel()->rows().table;
    if (!weapons) {
        nameBox_->setText(fromGbk(nameBoxText({}, {})));
        recordBox_->setPlainText({});
        return;
    }
    nameBox_->setText(
        fromGbk(nameBoxText(weapons->cell(row, kColumnIndex), weapons->cell(row, kColumnName))));
    recordBox_->setPlainText(forDisplay(fromGbk(weapons->recordText(row))));
}

void MainWindow::saveRezPath() {
    const std::string rezPath = toGbk(rezPathBox_->text());
    switch (saveRezSetting(settingsFileIn(programFolder_), rezPath)) {
        case RezSave::MarkerMissing:
            showMessage(text(texts::kRezHelp), text(texts::kRezHelpCaption), true);
            break;
        case RezSave::Saved:
            rezRoot_ = rezRootOf(rezPath);
            showMessage(text(texts::kRezSaved), text(texts::kRezCaption), true);
            break;
        case RezSave::WriteFailed:
            showMessage(text(texts::kRezSaveFailed), text(texts::kRezCaption), true);
            break;
    }
}

}  // namespace qm318
