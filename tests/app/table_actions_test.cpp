// The window's actions beside the specified behaviour, on the offscreen platform: several rows
// selected, copying rows, the export folder remembered.

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include "app/window_test_support.h"

using namespace window_test;

namespace {

void clickRow(QTableView* table, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect cellRect = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cellRect.center());
}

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
        ProgramFolder folder;
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        loadAndWait(window);
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        auto* name = child<QLineEdit>(window, "编辑框武器名");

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
        QVERIFY(watcher.messages().empty());
    }

    void ctrlCCopiesTheSelectedRowsForASpreadsheet() {
        ProgramFolder folder;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        loadAndWait(window);
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        full->setFocus();
        clickRow(full, 3);
        clickRow(full, 1, Qt::ControlModifier);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(full, QKeySequence::Copy);
        const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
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
        ProgramFolder folder;
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();
        loadAndWait(window);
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
        watcher.chooseFolder({});                             // the dialog is cancelled now
        child<QPushButton>(window, "按钮导出数据")->click();
        QTRY_COMPARE(watcher.dialogFolders().size(), 3);
        QVERIFY(watcher.dialogFolders()[2] != watcher.dialogFolders()[1]);
    }
};

QTEST_MAIN(TableActionsTest)
#include "table_actions_test.moc"
