// What the window says when something fails, on the offscreen platform: which file an export
// missed or could not write, an export folder that takes nothing said once, where a cancelled
// export stopped, a folder the system does not open, a data file without a weapon, and the
// question before exporting a whole large table.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>

#include "app/assets_dialog.h"
#include "app/bulk_export_dialog.h"
#include "app/window_test_support.h"

using namespace window_test;

namespace {

// A data file of n weapons, each with a PV model the REZ tree of ProgramFolder does not have.
std::string manyWeapons(int n) {
    std::string data;
    for (int i = 1; i <= n; ++i) {
        data += "(Weapon\n (WeaponName \"W" + std::to_string(i) + "\" )\n (WeaponIndex " +
                std::to_string(i) + " )\n)\n";
    }
    return data;
}

void selectRow(MainWindow& window, int row) {
    auto* full = child<QTableView>(window, "超级列表框武器名1");
    full->setFocus();
    full->selectRow(row);
}

}  // namespace

class FailureMessagesTest : public QObject {
    Q_OBJECT
private slots:
    void aFailedExportNamesTheFileAndWhy() {
        LoadedWindow w(
            gbk("(Weapon\n (WeaponName \"AK\" )\n (WeaponIndex 5 )\n"
                " (PViewModelFileName \"Models\\PLAYERVIEW\\PV-GONE\" )\n)\n"
                "(Weapon\n (WeaponName \"M4\" )\n (WeaponIndex 6 )\n"
                " (PViewModelFileName \"Models\\PLAYERVIEW\\PV-AK\" )\n)\n"));
        const std::filesystem::path out = w.folder.dir.path() / "out";
        std::filesystem::create_directory(out);
        w.watcher.chooseFolder(out);
        auto* exportButton = child<QPushButton>(w.window, "按钮导出数据");
        QSignalSpy finished(&w.window, &MainWindow::exportJobFinished);

        // The PV model is not in the REZ tree: the message stays and the file follows.
        selectRow(w.window, 1);
        exportButton->click();
        QTRY_COMPARE(finished.count(), 2);
        QTRY_COMPARE(w.watcher.messages().size(), std::size_t(2));
        const QString missing = w.watcher.texts().at(0);
        QVERIFY2(missing.startsWith(QStringLiteral("导出失败\n缺失：")), qPrintable(missing));
        QVERIFY2(missing.endsWith(QStringLiteral("Models\\PLAYERVIEW\\PV-GONE.LTB")),
                 qPrintable(missing));
        QCOMPARE(w.watcher.texts().at(1), QStringLiteral("导出 武器QM318参数 成功"));

        // A file has the name of the weapon's folder: nothing can be written into it.
        w.folder.dir.write("out/M4", "a file, not a folder");
        selectRow(w.window, 2);
        exportButton->click();
        QTRY_COMPARE(finished.count(), 4);
        QTRY_COMPARE(w.watcher.messages().size(), std::size_t(4));
        const QString unwritable = w.watcher.texts().at(2);
        QVERIFY2(unwritable.startsWith(QStringLiteral("导出失败\n无法写入：")),
                 qPrintable(unwritable));
        QVERIFY2(unwritable.contains(QStringLiteral("M4（")), qPrintable(unwritable));
        QVERIFY(w.watcher.texts().at(3).startsWith(QStringLiteral("导出 武器QM318参数 失败\n")));
    }

    void aBulkExportIntoAFolderThatTakesNothingSaysSoOnce() {
        LoadedWindow w(gbk(manyWeapons(30).c_str()));
        const std::filesystem::path out = w.folder.dir.path() / "gone";
        std::filesystem::create_directory(out);
        w.watcher.chooseFolder(out);
        // The folder goes after it was chosen, before anything is written.
        auto* full = child<QTableView>(w.window, "超级列表框武器名1");
        QObject::connect(&w.window, &MainWindow::bulkExportStarting,
                         [&] { std::filesystem::remove(out); });
        QSignalSpy finished(&w.window, &MainWindow::bulkExportFinished);
        full->findChild<QAction*>(QStringLiteral("exportShown"))->trigger();
        QVERIFY(finished.wait(10000));
        auto* dialog = w.window.findChild<qm318::BulkExportDialog*>();
        QVERIFY(dialog->summary().folderRefused.has_value());
        QCOMPARE(dialog->summary().weapons, std::size_t(0));
        const QString status = dialog->findChild<QLabel*>(QStringLiteral("status"))->text();
        QVERIFY2(status.startsWith(QStringLiteral("没有导出任何武器：无法写入：")),
                 qPrintable(status));
        QVERIFY(dialog->findChild<QPlainTextEdit*>(QStringLiteral("failures"))->isHidden());
        dialog->close();
    }

    void aCancelledBulkExportShowsWhereItStopped() {
        LoadedWindow w(gbk(manyWeapons(2000).c_str()));
        const std::filesystem::path out = w.folder.dir.path() / "out";
        std::filesystem::create_directory(out);
        w.watcher.chooseFolder(out);
        auto* full = child<QTableView>(w.window, "超级列表框武器名1");
        full->selectAll();
        QSignalSpy finished(&w.window, &MainWindow::bulkExportFinished);
        full->findChild<QAction*>(QStringLiteral("exportSelected"))->trigger();
        w.window.findChild<qm318::BulkExportDialog*>()->reject();  // cancels at once
        QVERIFY(finished.wait(20000));
        auto* dialog = w.window.findChild<qm318::BulkExportDialog*>();
        QVERIFY(dialog->summary().cancelled);
        auto* bar = dialog->findChild<QProgressBar*>();
        QCOMPARE(bar->value(), int(dialog->summary().weapons));
        QVERIFY(bar->value() < bar->maximum());
        dialog->close();
    }

    void exportingMoreThanAHundredShownWeaponsAsksFirst() {
        for (const int weapons : {100, 101}) {
            LoadedWindow w(gbk(manyWeapons(weapons).c_str()));
            auto* full = child<QTableView>(w.window, "超级列表框武器名1");
            // The watcher closes the question without a yes, and cancels the folder dialog.
            full->findChild<QAction*>(QStringLiteral("exportShown"))->trigger();
            QTRY_VERIFY(!w.watcher.messages().empty() || !w.watcher.dialogTitles().isEmpty());
            if (weapons == 100) {
                QCOMPARE(w.watcher.dialogTitles(), QStringList{QStringLiteral("选择文件夹")});
            } else {
                QCOMPARE(w.watcher.texts(),
                         QStringList{QStringLiteral("将导出表格里的全部 101 个武器，确定吗？")});
                QVERIFY(w.watcher.dialogTitles().isEmpty());
            }
        }
    }

    void aFolderTheSystemDoesNotOpenIsToldAndCopied() {
        LoadedWindow w;
        selectRow(w.window, 3);  // ak-火麒麟, whose PV model is there
        QTest::keyClick(child<QTableView>(w.window, "超级列表框武器名1"), Qt::Key_Return);
        auto* dialog = w.window.findChild<qm318::AssetsDialog*>();
        QVERIFY(dialog);
        dialog->setFolderOpener([](const QString&) { return false; });
        QTRY_VERIFY(dialog->statusesShown());
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("资源列表"));
        list->selectRow(0);
        dialog->findChild<QPushButton*>(QStringLiteral("打开所在文件夹"))->click();
        QTRY_COMPARE(w.watcher.messages().size(), std::size_t(1));
        const QString folder = QGuiApplication::clipboard()->text();
        QVERIFY2(folder.endsWith(QStringLiteral("playerview")), qPrintable(folder));
        QVERIFY(w.watcher.texts().at(0).endsWith(QLatin1Char('\n') + folder));
    }

    void aDataFileWithoutAWeaponSaysSo() {
        for (const char* data : {"", "not a data file at all\n"}) {
            LoadedWindow w(std::string(data).empty() ? std::string("\n") : std::string(data));
            QTRY_COMPARE(w.watcher.texts(),
                         QStringList{QStringLiteral(
                             "QM318.LTA 里没有武器记录（文件是空的，或不是武器数据文件）")});
        }
        LoadedWindow withWeapons;
        QTest::qWait(50);
        QVERIFY(withWeapons.watcher.messages().empty());
    }
};

QTEST_MAIN(FailureMessagesTest)
#include "failure_messages_test.moc"
