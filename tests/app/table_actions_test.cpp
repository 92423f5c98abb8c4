// The window's actions beside the specified behaviour, on the offscreen platform: several rows
// selected, copying rows, the export folder remembered.

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>

#include "app/bulk_export_dialog.h"
#include "app/pattern_search_toggle.h"
#include "app/window_test_support.h"

using namespace window_test;

namespace {

void clickRow(QTableView* table, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect cellRect = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cellRect.center());
}

void clickHeader(QTableView* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// UTF-8 texts as a list (the window's code allows no implicit conversion from char*).
QStringList texts(std::initializer_list<const char*> utf8) {
    QStringList list;
    for (const char* text : utf8)
        list << QString::fromUtf8(text);
    return list;
}

QStringList column(const QTableView* table, int column) {
    QStringList cells;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        cells << cell(table, row, column);
    return cells;
}

// Names on which a pattern that backtracks without end exhausts the engine.
constexpr int kLongNames = 20;

}  // namespace

class TableActionsTest : public QObject {
    Q_OBJECT
    TempDir userSettings_;

private slots:
    void initTestCase() {
        // The remembered export folder goes to a folder of the test's own, not the user's.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdU16String(userSettings_.path().u16string()));
    }

    void severalRowsAreSelectedAndTheFocusedOneDrivesTheDetail() {
        LoadedWindow w;
        auto* full = child<QTableView>(w.window, "超级列表框武器名1");
        auto* name = child<QLineEdit>(w.window, "编辑框武器名");

        clickRow(full, 1);
        QTRY_COMPARE(name->text(), QStringLiteral("【1】 AK47-黄金"));
        clickRow(full, 3, Qt::ControlModifier);
        QTRY_COMPARE(name->text(), QStringLiteral("【12】 ak-火麒麟"));
        QCOMPARE(full->selectionModel()->selectedRows().size(), 2);
        clickRow(full, 2, Qt::ShiftModifier);  // from row 3 to row 2
        QTRY_COMPARE(name->text(), QStringLiteral("【2】 M4A1"));
        QVERIFY(full->selectionModel()->isRowSelected(2, {}));
        QVERIFY(full->selectionModel()->isRowSelected(3, {}));
        clickRow(full, 2);  // a plain click selects that row alone, as before
        QCOMPARE(full->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(name->text(), QStringLiteral("【2】 M4A1"));
        QVERIFY(w.watcher.messages().empty());
    }

    void ctrlCCopiesTheSelectedRowsForASpreadsheet() {
        LoadedWindow w;
        auto* full = child<QTableView>(w.window, "超级列表框武器名1");
        full->setFocus();
        clickRow(full, 3);
        clickRow(full, 1, Qt::ControlModifier);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(full, QKeySequence::Copy);
        const QStringList lines =
            QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);  // titles, two rows, and the empty text after the last break
        QVERIFY(lines[0].startsWith(QStringLiteral("武器名称\t索引\t")));
        QCOMPARE(lines[0].count(QLatin1Char('\t')), 31);
        // In the order the table shows them, whatever the order they were selected in.
        QVERIFY(lines[1].startsWith(QStringLiteral("AK47-黄金\t1\t3\t")));
        QVERIFY(lines[2].startsWith(QStringLiteral("ak-火麒麟\t12\t3\t")));
        QCOMPARE(lines[2].count(QLatin1Char('\t')), 31);
        QCOMPARE(lines[3], QString());
    }

    void theFolderDialogStartsWhereTheLastExportWent() {
        LoadedWindow w;
        auto& [folder, watcher, window] = w;
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        full->setFocus();
        full->selectRow(3);
        const std::filesystem::path out = folder.dir.path() / utf8Path("导出");
        std::filesystem::create_directory(out);
        watcher.chooseFolder(out);
        QSignalSpy finished(&window, &MainWindow::exportJobFinished);
        child<QPushButton>(window, "按钮导出数据")->click();
        QTRY_COMPARE(finished.count(), 2);
        child<QPushButton>(window, "按钮导出数据")->click();
        QTRY_COMPARE(finished.count(), 4);
        QCOMPARE(watcher.dialogFolders().size(), 2);
        QCOMPARE(watcher.dialogFolders()[1],
                 QString::fromStdU16String(std::filesystem::canonical(out).generic_u16string()));
        // A folder that no longer exists is not offered again.
        std::filesystem::remove_all(out);
        watcher.chooseFolder({});  // the dialog is cancelled now
        child<QPushButton>(window, "按钮导出数据")->click();
        QTRY_COMPARE(watcher.dialogFolders().size(), 3);
        QVERIFY(watcher.dialogFolders()[2] != watcher.dialogFolders()[1]);
    }

    void headerClicksSortUpDownAndBackKeepingTheFocusedWeapon() {
        LoadedWindow w;
        auto* full = child<QTableView>(w.window, "超级列表框武器名1");
        auto* name = child<QLineEdit>(w.window, "编辑框武器名");
        auto* record = child<QPlainTextEdit>(w.window, "编辑框临时1");
        const QStringList fileOrder = column(full, 1);
        QCOMPARE(fileOrder, (texts({"", "1", "2", "12", "9999"})));
        clickRow(full, 2);
        QTRY_COMPARE(name->text(), QStringLiteral("【2】 M4A1"));
        const QString m4Record = record->toPlainText();

        // Numbers by value, the empty cell last; then the other way, the empty cell still last.
        clickHeader(full, 1);
        QCOMPARE(column(full, 1), (texts({"1", "2", "12", "9999", ""})));
        QVERIFY(full->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(full->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(full->currentIndex().row(), 1);
        QVERIFY(full->selectionModel()->isRowSelected(1, {}));
        clickHeader(full, 1);
        QCOMPARE(column(full, 1), (texts({"9999", "12", "2", "1", ""})));
        QCOMPARE(full->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(full->currentIndex().row(), 2);
        QTest::qWait(20);
        QCOMPARE(name->text(), QStringLiteral("【2】 M4A1"));  // each row keeps its own record
        QCOMPARE(record->toPlainText(), m4Record);
        clickRow(full, 1);  // the focus follows the sorted rows
        QTRY_COMPARE(name->text(), QStringLiteral("【12】 ak-火麒麟"));

        // A search while sorted shows its result sorted the same way.
        auto* search = child<QLineEdit>(w.window, "编辑框搜索的武器名");
        search->setText(QStringLiteral("a"));
        auto* filtered = child<QTableView>(w.window, "超级列表框武器名2");
        QCOMPARE(column(filtered, 1), (texts({"12", "2", "1"})));
        QVERIFY(filtered->horizontalHeader()->isSortIndicatorShown());

        clickHeader(filtered, 1);  // the third click: the file's order again, in both tables
        QCOMPARE(column(filtered, 1), (texts({"1", "2", "12"})));
        QVERIFY(!filtered->horizontalHeader()->isSortIndicatorShown());
        search->clear();
        QCOMPARE(column(full, 1), fileOrder);
        QVERIFY(w.watcher.messages().empty());
    }

    void aPatternSearchFindsRowsAndAnInvalidPatternLeavesTheTable() {
        LoadedWindow w;
        auto* search = child<QLineEdit>(w.window, "编辑框搜索的武器名");
        auto* filtered = child<QTableView>(w.window, "超级列表框武器名2");
        auto* toggle = search->findChild<qm318::PatternSearchToggle*>();
        QVERIFY(toggle != nullptr);

        // The mode is an entry of the box's context menu.
        bool entryFound = false;
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            auto* entry = menu->findChild<QAction*>(QStringLiteral("patternToggle"));
            entryFound = entry != nullptr;
            if (entry != nullptr) entry->trigger();
            menu->close();
        });
        emit search->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(entryFound);
        QVERIFY(toggle->isOn());
        QVERIFY(search->actions().size() == 1);  // the sign at the box's edge

        // The rows come from a worker once its search is complete.
        search->setText(QStringLiteral("^ak"));  // ASCII letters in any case
        QTRY_COMPARE(column(filtered, 0), (texts({"AK47-黄金", "ak-火麒麟"})));
        search->setText(QStringLiteral("麒.$"));  // a Chinese character stays one character
        QTRY_COMPARE(column(filtered, 0), (texts({"ak-火麒麟"})));
        const QColor normalBase = search->palette().color(QPalette::Base);

        search->setText(QStringLiteral("麒("));
        QCOMPARE(column(filtered, 0), (texts({"ak-火麒麟"})));  // left as it was
        QVERIFY(search->palette().color(QPalette::Base) != normalBase);
        // The compiler's reason in the window's language.
        QCOMPARE(search->toolTip(),
                 QStringLiteral("无效的正则表达式：缺少右括号 )（在表达式末尾）"));
        search->setText(QStringLiteral("*麒"));
        QCOMPARE(
            search->toolTip(),
            QStringLiteral(
                "无效的正则表达式：量词（* + ? {}）前面没有可以重复的内容（在第 1 个字符处）"));

        search->setText(QStringLiteral("\\d"));
        QTRY_COMPARE(column(filtered, 0), (texts({"AK47-黄金", "M4A1"})));
        QCOMPARE(search->palette().color(QPalette::Base), normalBase);
        QVERIFY(search->toolTip().isEmpty());

        toggle->setOn(false);  // plain text again: "\d" is found nowhere
        QCOMPARE(filtered->model()->rowCount(), 0);
        QVERIFY(search->actions().isEmpty());
    }

    // A pattern that backtracks without end on some cells runs on the worker: the window goes on
    // at once, the next keystroke's pattern replaces it, and rows the engine could not decide are
    // told in the search box instead of silently missing.
    void aHostilePatternNeverHoldsUpTheWindowAndUndecidedRowsAreTold() {
        std::string data;
        for (int i = 1; i <= kLongNames; ++i) {
            data += "(Weapon\n (WeaponName \"" + std::string(40, 'a') + "!\" )\n (WeaponIndex " +
                    std::to_string(i) + " )\n)\n";
        }
        data += "(Weapon\n (WeaponName \"M4A1\" )\n (WeaponIndex 999 )\n)\n";
        LoadedWindow w(data);
        auto* search = child<QLineEdit>(w.window, "编辑框搜索的武器名");
        auto* filtered = child<QTableView>(w.window, "超级列表框武器名2");
        auto* toggle = search->findChild<qm318::PatternSearchToggle*>();
        toggle->setOn(true);
        search->setText(QStringLiteral("^a"));
        QTRY_COMPARE(filtered->model()->rowCount(), kLongNames);
        const QColor normalBase = search->palette().color(QPalette::Base);

        // Each long name costs the engine its whole budget: the keystroke returns at once and the
        // table stays as it was until a complete result replaces it.
        search->setText(QStringLiteral("^(a+)+$|^m4"));
        QCOMPARE(filtered->model()->rowCount(), kLongNames);
        search->setText(QStringLiteral("^(a+)+$|^M4A"));  // cancels the search in progress
        QTRY_VERIFY_WITH_TIMEOUT(
            search->toolTip().contains(QStringLiteral("有 %1 行无法判定").arg(kLongNames)), 60000);
        QCOMPARE(column(filtered, 0), (texts({"M4A1"})));
        QVERIFY(search->palette().color(QPalette::Base) != normalBase);

        search->setText(QStringLiteral("^m4"));
        QTRY_VERIFY(search->toolTip().isEmpty());
        QCOMPARE(search->palette().color(QPalette::Base), normalBase);
        QVERIFY(w.watcher.messages().empty());
    }

    void exportsTheSelectedWeaponsWithOneSummary() {
        LoadedWindow w;
        auto* full = child<QTableView>(w.window, "超级列表框武器名1");
        full->setFocus();
        clickRow(full, 1);                       // AK47-黄金 has no PV model: it fails
        clickRow(full, 3, Qt::ControlModifier);  // ak-火麒麟 has one
        const std::filesystem::path out = w.folder.dir.path() / "many";
        std::filesystem::create_directory(out);
        w.watcher.chooseFolder(out);
        QSignalSpy finished(&w.window, &MainWindow::bulkExportFinished);
        full->findChild<QAction*>(QStringLiteral("exportSelected"))->trigger();
        QVERIFY(finished.wait(10000));
        auto* dialog = w.window.findChild<qm318::BulkExportDialog*>();
        QVERIFY(dialog != nullptr);
        const qm318::BulkExportSummary& summary = dialog->summary();
        QCOMPARE(summary.weapons, std::size_t(2));
        QVERIFY(!summary.cancelled);
        // The PV model and the record text of ak-火麒麟; nothing of AK47-黄金, whose check stopped
        // it.
        QCOMPARE(summary.filesWritten, std::size_t(2));
        QCOMPARE(summary.failures.size(), std::size_t(1));
        QCOMPARE(summary.failures[0].row, 1u);
        QVERIFY(dialog->findChild<QPlainTextEdit*>(QStringLiteral("failures"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("【1】 AK47-黄金：")));
        QCOMPARE(readBytes(out / utf8Path("ak-火麒麟/PV-模型贴图/PV-AK.LTB")),
                 std::string("model"));
        QVERIFY(w.watcher.messages().empty());  // no message box per weapon or job
        dialog->close();
    }

    void weaponsOfOneNameEachGetAFolderOfTheirOwn() {
        ProgramFolder folder;
        std::string data;
        // Three of one name, two of them with one index too, and one of a name of its own.
        for (const char* weapon :
             {"AK47-黑龙\" )\n (WeaponIndex 1", "AK47-黑龙\" )\n (WeaponIndex 2",
              "M4A1\" )\n (WeaponIndex 3", "AK47-黑龙\" )\n (WeaponIndex 2"}) {
            data += std::string("(Weapon\n (WeaponName \"") + weapon + " )\n (Damage " +
                    std::to_string(data.size()) + " )\n)\n";
        }
        folder.dir.write("QM318.LTA", gbk(data.c_str()));
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();
        loadAndWait(window);
        child<QCheckBox>(window, "选择框_导出_PV_模型和贴图")->setChecked(false);
        // The table sorted by index the other way: the folders are named in the file's order.
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        clickHeader(full, 1);
        clickHeader(full, 1);
        QCOMPARE(column(full, 1), (texts({"9999", "3", "2", "2", "1", ""})));
        const std::filesystem::path out = folder.dir.path() / "many";
        std::filesystem::create_directory(out);
        watcher.chooseFolder(out);
        QSignalSpy finished(&window, &MainWindow::bulkExportFinished);
        full->findChild<QAction*>(QStringLiteral("exportShown"))->trigger();
        QVERIFY(finished.wait(10000));
        auto* dialog = window.findChild<qm318::BulkExportDialog*>();
        QVERIFY(dialog != nullptr);
        const qm318::BulkExportSummary& summary = dialog->summary();
        QCOMPARE(summary.weapons, std::size_t(4));
        QCOMPARE(summary.renamed, std::size_t(3));
        QCOMPARE(summary.filesWritten, std::size_t(4));
        QVERIFY(summary.failures.empty());
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("status"))
                    ->text()
                    .contains(QStringLiteral(
                        "其中 3 个武器与别的武器同名，导出到“名称 (索引)”文件夹。")));
        // Each weapon's own record text, in the file's order.
        const char* folders[] = {"AK47-黑龙 (1)", "AK47-黑龙 (2)", "M4A1", "AK47-黑龙 (2) (2)"};
        std::size_t at = 0;
        for (const char* name : folders) {
            const std::string file = std::string(name).starts_with("M4A1")
                                         ? "M4A1/M4A1[QM参数].txt"
                                         : std::string(name) + "/AK47-黑龙[QM参数].txt";
            const std::string record = readBytes(out / utf8Path(file));
            QVERIFY2(record.find(" (Damage " + std::to_string(at) + " )") != std::string::npos,
                     name);
            at = data.find("(Weapon\n", at + 1);
        }
        QVERIFY(watcher.messages().empty());
        dialog->close();
    }

    void cancellingStopsAfterTheWeaponInProgress() {
        std::string data;
        for (int i = 1; i <= 400; ++i) {
            data += "(Weapon\n (WeaponName \"W" + std::to_string(i) + "\" )\n (WeaponIndex " +
                    std::to_string(i) + " )\n)\n";
        }
        LoadedWindow w(data);
        auto& [folder, watcher, window] = w;
        child<QCheckBox>(window, "选择框_导出_PV_模型和贴图")
            ->setChecked(false);  // record texts only
        const std::filesystem::path out = folder.dir.path() / "many";
        std::filesystem::create_directory(out);
        watcher.chooseFolder(out);
        QSignalSpy finished(&window, &MainWindow::bulkExportFinished);
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        full->selectAll();  // exporting the whole table through its menu would ask first
        full->findChild<QAction*>(QStringLiteral("exportSelected"))->trigger();
        auto* dialog = window.findChild<qm318::BulkExportDialog*>();
        QVERIFY(dialog != nullptr);
        dialog->reject();  // the cancel button
        QVERIFY(finished.wait(20000));
        const qm318::BulkExportSummary& summary = dialog->summary();
        QVERIFY(summary.cancelled);
        QVERIFY(summary.weapons >= 1 && summary.weapons < 400);
        QCOMPARE(summary.filesWritten, summary.weapons);
        // Every weapon folder holds its whole record text, and there are no more folders than
        // weapons exported.
        std::size_t folders = 0;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            ++folders;
            const std::string name = utf8Of(entry.path().filename());
            QVERIFY(readBytes(entry.path() / utf8Path(name + "[QM参数].txt"))
                        .starts_with("(Weapon\r\n (WeaponName \"" + name + "\" )"));
        }
        QCOMPARE(folders, summary.weapons);
        dialog->close();
    }
};

QTEST_MAIN(TableActionsTest)
#include "table_actions_test.moc"
