// The comparison of the loaded table with another data file, from the tables' context menu, on
// the offscreen platform.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>

#include "app/compare_dialog.h"
#include "app/window_test_support.h"

using namespace window_test;
using qm318::CompareDialog;

namespace {

// The loaded file: AK47-黄金 changed (class 3 → 5, a key added), M4A1 as it was, ak-火麒麟 added;
// the old file also held AWM, removed since.
constexpr const char* kOld =
    "; preamble\n"
    "(Weapon\n (WeaponName \"AWM\" )\n (WeaponIndex 7 )\n)\n"
    "(Weapon\n (WeaponName \"M4A1\" )\n (WeaponIndex 2 )\n (WeaponClass 4 )\n)\n"
    "(Weapon\n (WeaponName \"AK47-黄金\" )\n (WeaponIndex 1 )\n (WeaponClass 5 )\n)\n";

// Counts the rows left showing: the filters hide rows instead of removing them, so rowCount stays
// 3 while this count falls.
int visibleRows(const QTableWidget* list) {
    int shown = 0;
    for (int row = 0; row < list->rowCount(); ++row)
        shown += list->isRowHidden(row) ? 0 : 1;
    return shown;
}

// A rewrite with the same bytes would still move this time, so comparing it as well as the bytes
// shows that neither file was written.
std::filesystem::file_time_type modified(const std::filesystem::path& file) {
    return std::filesystem::last_write_time(file);
}

}  // namespace

class CompareDialogTest : public QObject {
    Q_OBJECT
private slots:
    void comparesTheLoadedTableWithAnotherFileAndLeavesBothAsTheyWere() {
        LoadedWindow w;
        auto& [folder, watcher, window] = w;
        folder.dir.write("old.lta", gbk(kOld));
        const std::filesystem::path oldFile = folder.dir.path() / "old.lta";
        const std::filesystem::path loadedFile = folder.dir.path() / "QM318.LTA";
        // Bytes and times are taken before the comparison starts, so the checks at the end catch
        // any write the comparison makes.
        const std::string oldBytes = readBytes(oldFile);
        const std::string loadedBytes = readBytes(loadedFile);
        const auto oldTime = modified(oldFile);
        const auto loadedTime = modified(loadedFile);

        // Set before the action fires, so the file dialog the action opens gets old.lta.
        watcher.chooseFolder(oldFile);  // the file dialog takes it
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        QSignalSpy opened(&window, &MainWindow::comparisonOpened);
        full->findChild<QAction*>(QStringLiteral("compareWithFile"))->trigger();
        QTRY_COMPARE(opened.count(), 1);
        auto* dialog = window.findChild<CompareDialog*>();
        QVERIFY(dialog != nullptr);
        // The comparison may already be shown when the dialog is found; the signal is awaited only
        // while diff() is still null, so the test never waits for a signal that has already fired.
        if (dialog->diff() == nullptr) {
            QSignalSpy shown(dialog, &CompareDialog::comparisonShown);
            QVERIFY(shown.wait(10000));
        }
        auto* summary = dialog->findChild<QLabel*>(QStringLiteral("比较摘要"));
        // One added (ak-火麒麟), one removed (AWM), one changed (AK47-黄金) and one unchanged (M4A1);
        // the unchanged weapon gets no row, hence 3 rows.
        QCOMPARE(summary->text(), QStringLiteral("新增 1 个武器，删除 1 个，改动 1 个，未变 1 个"));
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("改动列表"));
        QCOMPARE(list->rowCount(), 3);
        // In the loaded file's order, the removed one last.
        QCOMPARE(list->item(0, 2)->text(), QStringLiteral("AK47-黄金"));
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("改动"));
        QCOMPARE(list->item(1, 2)->text(), QStringLiteral("ak-火麒麟"));
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("新增"));
        QCOMPARE(list->item(2, 2)->text(), QStringLiteral("AWM"));
        QCOMPARE(list->item(2, 0)->text(), QStringLiteral("删除"));

        // Filtered by status and by text.
        dialog->findChild<QComboBox*>(QStringLiteral("状态筛选"))->setCurrentIndex(2);
        // Status filter index 2 leaves only the removed weapon, AWM in row 2.
        QCOMPARE(visibleRows(list), 1);
        QVERIFY(!list->isRowHidden(2));
        dialog->findChild<QComboBox*>(QStringLiteral("状态筛选"))->setCurrentIndex(0);
        dialog->findChild<QLineEdit*>(QStringLiteral("文字筛选"))->setText(QStringLiteral("ak"));
        // "ak" matches AK47-黄金 and ak-火麒麟 but not AWM, so the text filter ignores case.
        QCOMPARE(visibleRows(list), 2);
        dialog->findChild<QLineEdit*>(QStringLiteral("文字筛选"))->clear();

        // Both records of the changed weapon, its changed lines marked on each side.
        list->selectRow(0);
        auto* oldRecord = dialog->findChild<QPlainTextEdit*>(QStringLiteral("旧记录"));
        auto* newRecord = dialog->findChild<QPlainTextEdit*>(QStringLiteral("新记录"));
        QVERIFY(oldRecord->toPlainText().contains(QStringLiteral("(WeaponClass 5 )")));
        QVERIFY(newRecord->toPlainText().contains(QStringLiteral("(WeaponClass 3 )")));
        QCOMPARE(oldRecord->extraSelections().size(), 1);
        // The one mark on the old side sits on the class line, leading space included.
        QCOMPARE(oldRecord->extraSelections()[0].cursor.block().text(),
                 QStringLiteral(" (WeaponClass 5 )"));
        QCOMPARE(newRecord->extraSelections().size(), 1);

        // A double click on a weapon the loaded table holds selects it there.
        list->selectRow(1);
        // The signal is emitted directly, so no mouse position is needed; the main window's name
        // box is polled because the selection can follow later.
        emit list->itemDoubleClicked(list->item(1, 2));
        QTRY_COMPARE(child<QLineEdit>(window, "编辑框武器名")->text(),
                     QStringLiteral("【12】 ak-火麒麟"));

        // Swapped: the loaded table is the old side, so the added weapon is removed.
        QSignalSpy shownAgain(dialog, &CompareDialog::comparisonShown);
        dialog->findChild<QPushButton*>(QStringLiteral("交换新旧"))->click();
        QVERIFY(shownAgain.wait(10000));
        // Swapping turns the added weapon into a removed one and the removed into an added one, so
        // the four counts stay the same and AWM, now added, comes first.
        QVERIFY(!dialog->loadedIsNew());
        QCOMPARE(summary->text(), QStringLiteral("新增 1 个武器，删除 1 个，改动 1 个，未变 1 个"));
        QCOMPARE(list->item(0, 2)->text(), QStringLiteral("AWM"));
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("新增"));

        // Both files keep their bytes and times, and the user got no message.
        QCOMPARE(readBytes(oldFile), oldBytes);
        QCOMPARE(readBytes(loadedFile), loadedBytes);
        QCOMPARE(modified(oldFile), oldTime);
        QCOMPARE(modified(loadedFile), loadedTime);
        QVERIFY(watcher.messages().empty());
        dialog->close();
    }

    void aFileThatIsNotADataFileIsToldInTheDialog() {
        LoadedWindow w;
        auto& [folder, watcher, window] = w;
        // The length is passed because the text begins with a NUL byte: built from the pointer
        // alone, the string would be empty and so would the file.
        folder.dir.write("garbage.bin", std::string("\x00\x01\x02 not a data file", 19));
        watcher.chooseFolder(folder.dir.path() / "garbage.bin");
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        full->findChild<QAction*>(QStringLiteral("compareWithFile"))->trigger();
        CompareDialog* dialog = nullptr;
        // The dialog can appear after trigger returns, so it is found by polling and kept through
        // the assignment.
        QTRY_VERIFY((dialog = window.findChild<CompareDialog*>()) != nullptr);
        auto* summary = dialog->findChild<QLabel*>(QStringLiteral("比较摘要"));
        // The reason arrives only after the file has been read, so the label is polled.
        QTRY_VERIFY(summary->text().startsWith(QStringLiteral("无法比较 garbage.bin：")));
        QVERIFY(summary->text().contains(QStringLiteral("不是 QM318 数据文件")));
        // A failed comparison leaves no diff.
        QVERIFY(dialog->diff() == nullptr);
        dialog->close();
    }
};

QTEST_MAIN(CompareDialogTest)
#include "compare_dialog_test.moc"
