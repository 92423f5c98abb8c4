/*
 * Reads the other data file, compares it with the loaded table on a worker thread, and then fills
 * the summary, a filterable list of changes and two record panes. start() launches the worker,
 * which posts either showFailure or showComparison through tasks_. A shared cancel flag, set by
 * reject and the destructor, guards what the worker posts. The shown Result keeps both record
 * sets, so a swap reruns only the diff with the sides exchanged. applyFilter, showSelectedRecords
 * and chooseSelected all use a list row as an index into shown_->diff.items, so the rows must
 * match the items one to one.
 */
#include "app/compare_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/gbk_qstring.h"
#include "app/gui_task_queue.h"
#include "compare/record_lines.h"
#include "loader/record_heads.h"

namespace qm318 {

// Holds both record sets as shared pointers, so a later swap reuses them without reading the file
// again or converting the table again.
struct CompareDialog::Result {
    std::shared_ptr<const DataFileRecords> loaded;  // the window's table
    std::shared_ptr<const DataFileRecords> other;   // the chosen file
    // Copied from loadedIsNew_ when the worker starts, so the diff, the titles and the panes all
    // use the sides this result was computed with, even if loadedIsNew_ changes later.
    bool loadedIsNew = true;
    DataFileDiff diff;

    // Dereferences both pointers; the worker sets both before diffDataFiles calls these.
    const DataFileRecords& oldFile() const { return loadedIsNew ? *other : *loaded; }
    const DataFileRecords& newFile() const { return loadedIsNew ? *loaded : *other; }
};

namespace {

// The ListColumn values are the column numbers of list_, and kListColumns is their count. The
// StatusFilter values follow the order of statusFilter_'s items, so currentIndex() is compared
// with them directly.
enum ListColumn { kStatus, kIndex, kName, kChanges, kListColumns };
enum StatusFilter { kAll, kAdded, kRemoved, kChanged };

const QColor kOldLine(255, 215, 215);
const QColor kNewLine(205, 240, 210);
const QColor kMovedLine(255, 240, 190);

// NotReadable, and None as well, fall through to a general message followed by the text of the
// error cause.
QString whyNotRead(const RecordsResult& read) {
    switch (read.error) {
        case RecordsError::NotFound: return QStringLiteral("找不到这个文件");
        case RecordsError::TooLarge: return QStringLiteral("文件太大，无法比较");
        case RecordsError::NotEnoughMemory: return QStringLiteral("可用内存不足，无法读入这个文件");
        case RecordsError::ZeroBytes:
            return QStringLiteral("这不是 QM318 数据文件：其中有零字节，是二进制文件");
        case RecordsError::NoRecord:
            return QStringLiteral("这不是 QM318 数据文件：其中没有 (Weapon 记录");
        case RecordsError::NotReadable:
        case RecordsError::None: break;
    }
    return QStringLiteral("无法读取这个文件：") + fromUtf8(read.cause.message());
}

QString statusText(ItemStatus status) {
    switch (status) {
        case ItemStatus::Added: return QStringLiteral("新增");
        case ItemStatus::Removed: return QStringLiteral("删除");
        case ItemStatus::Changed: return QStringLiteral("改动");
    }
    // Only reached for a value outside the enum; the cell is then left empty.
    return {};
}

QColor statusColour(ItemStatus status) {
    switch (status) {
        case ItemStatus::Added: return kNewLine;
        case ItemStatus::Removed: return kOldLine;
        case ItemStatus::Changed: return kMovedLine;
    }
    return {};
}

// Whether a line of the record on one side is one that the changes name.
bool lineChanged(const ItemChange& item, LineItem line, bool oldSide) {
    // In an added or removed record, every line is marked.
    if (item.status == ItemStatus::Added || item.status == ItemStatus::Removed) return true;
    for (const KeyChange& change : item.keys) {
        // A Reordered or Respelled change anywhere in the item marks every line on both sides.
        if (change.kind == KeyChangeKind::Reordered || change.kind == KeyChangeKind::Respelled) {
            return true;
        }
        // An Added key exists only on the new side and a Removed key only on the old side. A line
        // is marked when its key matches and its value equals that side's value. For example, a
        // key changed from 1 to 2 marks the line with 1 on the old side and the line with 2 on the
        // new side.
        const bool onThisSide =
            oldSide ? change.kind != KeyChangeKind::Added : change.kind != KeyChangeKind::Removed;
        const std::string_view value = oldSide ? change.oldValue : change.newValue;
        if (onThisSide && sameKey(change.key, line.key) && value == line.value) return true;
    }
    return false;
}

// A record's text (GBK, after its head) in the box, one line a line, the changed ones marked.
void showRecord(QPlainTextEdit& box, std::string_view block, const ItemChange& item, bool oldSide,
                bool header) {
    // lines and marked stay in step, one flag per line, so flag i belongs to text block i of the
    // box.
    QStringList lines;
    std::vector<bool> marked;
    // A weapon's block starts after its head, so an unmarked "(Weapon" line is put back first; the
    // header text gets no such line.
    if (!header) {
        lines << QStringLiteral("(Weapon");
        marked.push_back(false);
    }
    forEachLine(block, [&](std::string_view line) {
        lines << fromGbk(line);
        marked.push_back(lineChanged(item, lineItemOf(line), oldSide));
    });
    box.setPlainText(lines.join(QLatin1Char('\n')));
    QList<QTextEdit::ExtraSelection> selections;
    // In a changed record, the old side is coloured as removed and the new side as added; added
    // and removed records use their status colour.
    const QColor colour = item.status == ItemStatus::Changed ? (oldSide ? kOldLine : kNewLine)
                                                             : statusColour(item.status);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (!marked[i]) continue;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(box.document()->findBlockByNumber(int(i)));
        selection.format.setBackground(colour);
        // Colours the whole width of the row, not only the characters of the line.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections << selection;
    }
    box.setExtraSelections(selections);
    // The first changed line in view.
    if (!selections.isEmpty()) {
        box.setTextCursor(selections.front().cursor);
        box.centerCursor();
    }
}

// Read only and unwrapped, so each record line stays on one line of the box.
QPlainTextEdit* recordBox(QWidget* parent, const char* name) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

}  // namespace

// Builds the widgets and layout, connects the signals and calls start() at once, so reading begins
// as soon as the dialog exists.
CompareDialog::CompareDialog(WeaponTablePtr loaded, std::filesystem::path otherFile,
                             QString otherName, QWidget* parent)
    : QDialog(parent),
      loaded_(std::move(loaded)),
      otherFile_(std::move(otherFile)),
      otherName_(std::move(otherName)),
      tasks_(new GuiTaskQueue(this)) {
    setObjectName(QStringLiteral("比较QM318"));
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("与另一个QM318比较 - ") + otherName_);
    resize(1200, 720);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("比较摘要"));
    columns_ = new QLabel(this);
    columns_->setObjectName(QStringLiteral("各列改动"));
    columns_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);  // busy: reading and comparing give no count
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    swapButton_ = new QPushButton(QStringLiteral("交换新旧"), this);
    swapButton_->setObjectName(QStringLiteral("交换新旧"));
    // Stays disabled until showComparison, so a swap can never start while a worker is running.
    swapButton_->setEnabled(false);
    statusFilter_ = new QComboBox(this);
    statusFilter_->setObjectName(QStringLiteral("状态筛选"));
    statusFilter_->addItems({QStringLiteral("全部"), QStringLiteral("新增"), QStringLiteral("删除"),
                             QStringLiteral("改动")});
    textFilter_ = new QLineEdit(this);
    textFilter_->setObjectName(QStringLiteral("文字筛选"));
    textFilter_->setPlaceholderText(QStringLiteral("按索引或名称筛选"));
    textFilter_->setClearButtonEnabled(true);

    list_ = new QTableWidget(0, kListColumns, this);
    list_->setObjectName(QStringLiteral("改动列表"));
    list_->setHorizontalHeaderLabels({QStringLiteral("状态"), QStringLiteral("索引"),
                                      QStringLiteral("名称"), QStringLiteral("改动的键")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);

    oldTitle_ = new QLabel(this);
    newTitle_ = new QLabel(this);
    oldRecord_ = recordBox(this, "旧记录");
    newRecord_ = recordBox(this, "新记录");

    auto* top = new QHBoxLayout;
    top->addWidget(summary_, 1);
    top->addWidget(progress_);
    top->addWidget(cancelButton_);
    top->addWidget(swapButton_);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("显示："), this));
    filters->addWidget(statusFilter_);
    filters->addWidget(textFilter_, 1);
    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(filters);
    listLayout->addWidget(list_, 1);
    const auto recordSide = [this](QLabel* title, QPlainTextEdit* box) {
        auto* side = new QWidget(this);
        auto* layout = new QVBoxLayout(side);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(title);
        layout->addWidget(box, 1);
        return side;
    };
    auto* splitter = new QSplitter(this);
    splitter->addWidget(listSide);
    splitter->addWidget(recordSide(oldTitle_, oldRecord_));
    splitter->addWidget(recordSide(newTitle_, newRecord_));
    splitter->setSizes({380, 410, 410});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(columns_);
    layout->addWidget(splitter, 1);

    connect(cancelButton_, &QPushButton::clicked, this, &CompareDialog::reject);
    connect(swapButton_, &QPushButton::clicked, this, [this] {
        // Flips the sides and starts again; because shown_ is set by then, start() reuses its
        // records and only recomputes the diff.
        loadedIsNew_ = !loadedIsNew_;
        start();
    });
    // Filtering only hides and shows existing rows; nothing is compared again.
    connect(statusFilter_, &QComboBox::currentIndexChanged, this, &CompareDialog::applyFilter);
    connect(textFilter_, &QLineEdit::textChanged, this, &CompareDialog::applyFilter);
    connect(list_, &QTableWidget::itemSelectionChanged, this, &CompareDialog::showSelectedRecords);
    connect(list_, &QTableWidget::itemDoubleClicked, this, &CompareDialog::chooseSelected);
    start();
}

CompareDialog::~CompareDialog() {
    // The worker checks the flag only between reading and diffing, so the join below may wait for
    // a step already under way to finish.
    if (cancel_) *cancel_ = true;
    if (worker_.joinable()) worker_.join();  // nothing is posted to the dialog after this
}

const DataFileDiff* CompareDialog::diff() const {
    // Null until a comparison is shown; a read failure can only happen on the first run, while
    // shown_ is still null.
    return shown_ ? &shown_->diff : nullptr;
}

void CompareDialog::reject() {
    if (cancel_) *cancel_ = true;
    QDialog::reject();
}

void CompareDialog::start() {
    if (worker_.joinable()) worker_.join();  // the last comparison has been shown
    // Each run gets a new flag, so setting the flag of one run never affects another, and tasks
    // posted by an older run check their own flag.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    progress_->show();
    cancelButton_->show();
    swapButton_->setEnabled(false);
    // Only the first run reads the file; later runs only compare again.
    summary_->setText(shown_ ? QStringLiteral("比较中…")
                             : QStringLiteral("读取 %1 并比较中…").arg(otherName_));
    // The worker gets copies of the flag, the previous result, the table, the path and the side,
    // rather than reading members that the dialog may change while it runs.
    worker_ = std::thread([this, cancel = cancel_, previous = shown_, loaded = loaded_,
                           file = otherFile_, loadedIsNew = loadedIsNew_] {
        auto result = std::make_shared<Result>();
        result->loadedIsNew = loadedIsNew;
        if (previous) {
            result->loaded = previous->loaded;
            result->other = previous->other;
        } else {
            RecordsResult read = readDataFileRecords(file);
            if (!read.records) {
                // A failed read posts its reason and the worker ends; there is no result to show.
                tasks_->post([this, why = whyNotRead(read)] { showFailure(why); });
                return;
            }
            result->other = std::make_shared<const DataFileRecords>(std::move(*read.records));
            result->loaded = std::make_shared<const DataFileRecords>(recordsOfTable(loaded));
        }
        // Cancellation is checked before and after the diff, the step that takes the longest.
        if (*cancel) return;
        result->diff = diffDataFiles(result->oldFile(), result->newFile());
        if (*cancel) return;
        tasks_->post([this, cancel, result = std::shared_ptr<const Result>(result)] {
            // Checked again when the task runs, because reject may come after the task was posted
            // but before it runs.
            if (!*cancel) showComparison(result);
        });
    });
}

void CompareDialog::showFailure(const QString& why) {
    progress_->hide();
    cancelButton_->hide();
    summary_->setText(QStringLiteral("无法比较 %1：%2").arg(otherName_, why));
    emit comparisonShown();
}

void CompareDialog::showComparison(std::shared_ptr<const Result> result) {
    // Replacing shown_ releases the previous Result, unless a worker still holds it.
    shown_ = std::move(result);
    progress_->hide();
    cancelButton_->hide();
    swapButton_->setEnabled(true);
    const DiffSummary& s = shown_->diff.summary;
    QString summary = QStringLiteral("新增 %1 个武器，删除 %2 个，改动 %3 个，未变 %4 个")
                          .arg(s.added)
                          .arg(s.removed)
                          .arg(s.changed)
                          .arg(s.unchanged);
    if (s.headerChanged) summary += QStringLiteral("；第一个武器之前的文字也有改动");
    summary_->setText(summary);
    QStringList perColumn;
    // Only columns with a nonzero count are listed, in column order.
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        if (s.columns[column] == 0) continue;
        perColumn << QStringLiteral("%1 %2")
                         .arg(fromUtf8(kWeaponColumns[column].titleUtf8))
                         .arg(s.columns[column]);
    }
    columns_->setText(perColumn.isEmpty() ? QStringLiteral("32 列都没有改动")
                                          : QStringLiteral("改动了这一列的武器数：") +
                                                perColumn.join(QStringLiteral("，")));
    const QString loadedName = QStringLiteral("载入的表格");
    oldTitle_->setText(QStringLiteral("旧：") + (shown_->loadedIsNew ? otherName_ : loadedName));
    newTitle_->setText(QStringLiteral("新：") + (shown_->loadedIsNew ? loadedName : otherName_));

    const std::vector<ItemChange>& items = shown_->diff.items;
    // Setting the count to 0 first discards the old rows' items before the new rows are created.
    list_->setRowCount(0);
    list_->setRowCount(int(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemChange& item = items[i];
        // An item with a record on the new side (added or changed) takes its index and name from
        // the new file; a removed item takes them from the old file.
        const bool onNewSide = item.newRecord != kUnmatched;
        const DataFileRecords& file = onNewSide ? shown_->newFile() : shown_->oldFile();
        const std::uint32_t record = onNewSide ? item.newRecord : item.oldRecord;
        const auto put = [&](int column, const QString& text) {
            auto* cell = new QTableWidgetItem(text);
            // Row i is item i; the index is also stored in the cell.
            cell->setData(Qt::UserRole, int(i));
            list_->setItem(int(i), column, cell);
            return cell;
        };
        put(kStatus, statusText(item.status))->setBackground(statusColour(item.status));
        put(kIndex, item.header ? QString() : fromGbk(file.index(record)));
        put(kName,
            item.header ? QStringLiteral("（第一个武器之前的文字）") : fromGbk(file.name(record)));
        put(kChanges,
            item.status == ItemStatus::Changed ? QString::number(item.keys.size()) : QString());
    }
    list_->resizeColumnsToContents();
    // Applies the current status and text filters to the new rows.
    applyFilter();
    // The list's rows are new, so the panes must not keep showing the previous selection.
    oldRecord_->clear();
    newRecord_->clear();
    emit comparisonShown();
}

void CompareDialog::applyFilter() {
    if (!shown_) return;
    const int status = statusFilter_->currentIndex();
    const QString text = textFilter_->text().trimmed();
    for (int row = 0; row < list_->rowCount(); ++row) {
        const ItemChange& item = shown_->diff.items[std::size_t(row)];
        const bool statusShown = status == kAll ||
                                 (status == kAdded && item.status == ItemStatus::Added) ||
                                 (status == kRemoved && item.status == ItemStatus::Removed) ||
                                 (status == kChanged && item.status == ItemStatus::Changed);
        // The trimmed text matches the index or name cells without regard to case; empty text
        // shows every row. For example, "ak" shows a row named "AK47".
        const bool textShown =
            text.isEmpty() ||
            list_->item(row, kIndex)->text().contains(text, Qt::CaseInsensitive) ||
            list_->item(row, kName)->text().contains(text, Qt::CaseInsensitive);
        list_->setRowHidden(row, !(statusShown && textShown));
    }
}

void CompareDialog::showSelectedRecords() {
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    if (!shown_ || selected.isEmpty()) return;
    // The list allows a single selection only, so the first selected cell gives the row.
    const ItemChange& item = shown_->diff.items[std::size_t(selected.front()->row())];
    const auto blockOf = [&](const DataFileRecords& file, std::uint32_t record) {
        // The header item shows each file's text before its first record; a side without the
        // record gets an empty view.
        if (item.header) return file.header();
        return record == kUnmatched ? std::string_view() : file.block(record);
    };
    const std::string_view oldText = blockOf(shown_->oldFile(), item.oldRecord);
    const std::string_view newText = blockOf(shown_->newFile(), item.newRecord);
    if (item.header || item.oldRecord != kUnmatched) {
        showRecord(*oldRecord_, oldText, item, true, item.header);
    } else {
        oldRecord_->setPlainText(QStringLiteral("（旧文件里没有这个武器）"));
        oldRecord_->setExtraSelections({});
    }
    if (item.header || item.newRecord != kUnmatched) {
        showRecord(*newRecord_, newText, item, false, item.header);
    } else {
        newRecord_->setPlainText(QStringLiteral("（新文件里没有这个武器）"));
        newRecord_->setExtraSelections({});
    }
}

void CompareDialog::chooseSelected() {
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    if (!shown_ || selected.isEmpty()) return;
    const ItemChange& item = shown_->diff.items[std::size_t(selected.front()->row())];
    // The header is not a row of its own in the loaded table.
    if (item.header) return;
    // Takes the record of whichever side is the loaded table.
    const std::uint32_t record = shown_->loadedIsNew ? item.newRecord : item.oldRecord;
    // The loaded table's row 0 is the text before its first record.
    if (record != kUnmatched) emit weaponChosen(record + 1);
}

}  // namespace qm318
