// The real window on the offscreen platform: start-up paths, load, search, detail, save, resize.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <optional>

#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/window_test_support.h"
#include "platform/data_file_converter.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

using qm318::MainWindow;
using qm318::test_support::readBytes;
using qm318::test_support::TempDir;
using qm318::test_support::utf8Of;
using qm318::test_support::utf8Path;

using namespace window_test;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void endsWithAMessageWhenTheDataFileIsMissing() {
        // The folder holds neither the data file nor the settings file, so start-up must fail,
        // show one message with the caption checked below, and leave no settings file behind.
        ProgramFolder folder(false, false);
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(!window.startUp());
        QCOMPARE(watcher.texts(),
                 QStringList{QStringLiteral("请先把 QM318.LTA 和软件放再同一目录下")});
        QCOMPARE(watcher.messages()[0].caption, QStringLiteral("信息："));
        QVERIFY(!std::filesystem::exists(folder.settings));
    }

    void firstStartWritesTheDefaultSettingAndWarns() {
        ProgramFolder folder(false, false);
        std::filesystem::create_directory(folder.dir.path() / "QM318.LTA");  // a folder counts
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        // With no settings file, start-up writes the placeholder text as the setting, shows it in
        // the REZ path box, and warns that the REZ path is wrong.
        QVERIFY(window.startUp());
        QCOMPARE(readBytes(folder.settings), gbk("请先输入REZ解包路径 点击保存"));
        QCOMPARE(child<QLineEdit>(window, "编辑框_REZ解包路径")->text(),
                 QStringLiteral("请先输入REZ解包路径 点击保存"));
        QCOMPARE(watcher.texts(),
                 QStringList{QStringLiteral(
                     "REZ解包路径不正确 没有找到DUST2.DAT \n请重新设置REZ解包路径")});
        QCOMPARE(watcher.messages()[0].caption, QStringLiteral("REZ解包路径"));
        // The placeholder setting is no usable REZ path, so the root stays empty instead of taking
        // the placeholder plus a backslash.
        QCOMPARE(window.rezRoot(), std::string());
        QCOMPARE(window.windowTitle(), QStringLiteral("QM318读取工具 v1.1     BY:青石匠"));
    }

    void startsQuietlyWithAValidRezPath() {
        ProgramFolder folder;
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        QVERIFY(watcher.messages().empty());
        // The root is the saved path with a backslash appended, on every platform; it is compared
        // as text, not as a path.
        QCOMPARE(window.rezRoot(), folder.rez.string() + "\\");
        QCOMPARE(window.windowTitle(), QStringLiteral("QM318读取工具 v1.1     BY:青石匠"));

        // The controls as the window opens.
        QVERIFY(!child<QTableView>(window, "超级列表框武器名1")->isHidden());
        QVERIFY(child<QTableView>(window, "超级列表框武器名2")->isHidden());
        QVERIFY(child<QProgressBar>(window, "进度条1")->isHidden());
        QCOMPARE(child<QTableView>(window, "超级列表框武器名1")->property("tag").toString(),
                 QStringLiteral("1"));
        QCOMPARE(child<QTableView>(window, "超级列表框武器名2")->property("tag").toString(),
                 QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(window, "编辑框搜索的武器名")->placeholderText(),
                 QStringLiteral("模糊搜索_请输入关键词"));
        QCOMPARE(child<QComboBox>(window, "组合框_搜索类型")->currentText(),
                 QStringLiteral("武器名称"));
        QVERIFY(child<QCheckBox>(window, "选择框_导出_PV_模型和贴图")->isChecked());
        QVERIFY(child<QCheckBox>(window, "选择框_导出_武器参数文本")->isChecked());
        QVERIFY(!child<QCheckBox>(window, "选择框_导出_单_模型和贴图")->isChecked());
        QVERIFY(!child<QCheckBox>(window, "选择框_导出_PV_RS")->isChecked());
        QVERIFY(!child<QCheckBox>(window, "选择框_导出_单_RS")->isChecked());
        QCOMPARE(child<QTableView>(window, "超级列表框武器名1")->model()->columnCount(), 32);
        QCOMPARE(child<QTableView>(window, "超级列表框武器名1")->columnWidth(0), 150);
    }

    void findsItsFilesWhateverTheirLetterCase() {
        ProgramFolder folder;
        // Both files are renamed to other letter cases; start-up and load must still find them
        // without any message.
        std::filesystem::rename(folder.dir.path() / "QM318.LTA", folder.dir.path() / "qm318.lta");
        std::filesystem::rename(folder.settings, folder.dir.path() / utf8Path("rez解包路径.TXT"));
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        QVERIFY(watcher.messages().empty());
        QCOMPARE(window.rezRoot(), folder.rez.string() + "\\");
        loadAndWait(window);
        QCOMPARE(child<QTableView>(window, "超级列表框武器名1")->model()->rowCount(), 5);
        QVERIFY(watcher.messages().empty());
        // Either the settings file's usual name is absent, or on a case-insensitive file system it
        // is the renamed file itself; in both cases no second settings file was written.
        QVERIFY2(!std::filesystem::exists(folder.settings) ||
                     std::filesystem::equivalent(folder.settings,
                                                 folder.dir.path() / utf8Path("rez解包路径.TXT")),
                 "a second settings file was made");
    }

    void loadsSearchesAndShowsTheFocusedWeapon() {
        ProgramFolder folder;
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();

        QSignalSpy finished(&window, &MainWindow::loadFinished);
        child<QPushButton>(window, "按钮载入LTA")->click();
        // While the load runs, the whole window is disabled and the progress bar shown; both are
        // undone once loadFinished arrives, waited for up to ten seconds.
        QVERIFY(!window.isEnabled());
        QVERIFY(!child<QProgressBar>(window, "进度条1")->isHidden());
        QVERIFY(finished.wait(10000));
        QVERIFY(window.isEnabled());
        QVERIFY(child<QProgressBar>(window, "进度条1")->isHidden());

        auto* full = child<QTableView>(window, "超级列表框武器名1");
        auto* filtered = child<QTableView>(window, "超级列表框武器名2");
        QCOMPARE(full->model()->rowCount(), 5);
        // The table is framed by an empty first row and a closing row, so the sample's three
        // weapons fill rows 1 to 3 of the 5.
        QCOMPARE(cell(full, 0, 0), QString());
        QCOMPARE(cell(full, 1, 0), QStringLiteral("AK47-黄金"));
        QCOMPARE(cell(full, 3, 1), QStringLiteral("12"));
        QCOMPARE(cell(full, 4, 0), QStringLiteral("BY：青石匠"));
        QCOMPARE(cell(full, 4, 1), QStringLiteral("9999"));
        // The converter ran on the data file by its full path.
        QVERIFY(readBytes(folder.dir.path() / "QM318.LTA").find("\r\n") != std::string::npos);

        full->setFocus();
        full->selectRow(2);
        // QTRY_COMPARE polls until the text matches or times out, so the name box may update after
        // the selection change is handled.
        QTRY_COMPARE(child<QLineEdit>(window, "编辑框武器名")->text(),
                     QStringLiteral("【2】 M4A1"));
        QCOMPARE(
            child<QPlainTextEdit>(window, "编辑框临时1")->toPlainText(),
            QStringLiteral(
                "(Weapon\n (WeaponName \"M4A1\" )\n (WeaponIndex 2 )\n (WeaponClass 4 )\n)\n"));
        // The tag tells which table holds the focused selection: 1 for the full table, 2 for the
        // filtered one, matching their tag properties.
        QCOMPARE(window.activeTableTag(), 1);

        auto* search = child<QLineEdit>(window, "编辑框搜索的武器名");
        search->setText(QStringLiteral("AK"));
        // Any search text hides the full table and shows the filtered one in its place.
        QVERIFY(full->isHidden());
        QVERIFY(!filtered->isHidden());
        // The name search ignores letter case: "AK" matches both AK47-黄金 and ak-火麒麟.
        QCOMPARE(filtered->model()->rowCount(), 2);
        QCOMPARE(cell(filtered, 1, 0), QStringLiteral("ak-火麒麟"));
        filtered->setFocus();
        filtered->selectRow(1);
        QTRY_COMPARE(child<QLineEdit>(window, "编辑框武器名")->text(),
                     QStringLiteral("【12】 ak-火麒麟"));
        QCOMPARE(window.activeTableTag(), 2);

        auto* type = child<QComboBox>(window, "组合框_搜索类型");
        search->setText(QStringLiteral("1"));
        type->setCurrentIndex(1);
        emit type->activated(1);                     // what a click in the list reports
        QCOMPARE(filtered->model()->rowCount(), 2);  // indices 1 and 12

        search->clear();
        QVERIFY(!full->isHidden());
        QVERIFY(filtered->isHidden());
        QCOMPARE(filtered->model()->rowCount(), 2);  // kept while hidden

        // A new load refills the full table only.
        type->setCurrentIndex(0);
        // The search text "M4" stays across the load, so the filtered table keeps its one row
        // while the reload refills the full table to 5.
        search->setText(QStringLiteral("M4"));
        loadAndWait(window);
        QVERIFY(full->isHidden());
        QCOMPARE(filtered->model()->rowCount(), 1);
        QCOMPARE(full->model()->rowCount(), 5);
        QVERIFY(watcher.messages().empty());
    }

    void loadsTheSameTableWhenTheConverterCannotRun() {
        // Where the platform converts the file itself, there is no program to make unreachable, so
        // the test does not apply.
        if (!qm318::platformDataFileConverter().runProgram) {
            QSKIP("this platform writes the converted file back itself: no converter program");
        }
        ProgramFolder folder;
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        const QByteArray path = qgetenv("PATH");
        // With PATH pointing nowhere the converter program cannot be started; PATH is restored
        // straight after the load so later tests see the real one.
        qputenv("PATH", "/nonexistent");
        loadAndWait(window);
        qputenv("PATH", path);
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        QCOMPARE(full->model()->rowCount(), 5);
        QCOMPARE(cell(full, 3, 0), QStringLiteral("ak-火麒麟"));
        QCOMPARE(readBytes(folder.dir.path() / "QM318.LTA"), gbk(kData));  // left as it was
        QVERIFY(watcher.messages().empty());
    }

    void aLoadThatDoesNotFitInFreeMemoryShowsTheMessageAndNoWeapons() {
        ProgramFolder folder;
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        // The memory probe reports 100 bytes, less than the sample file, so the load is refused.
        window.setLoadLimits({.availableMemory = [] { return std::optional<std::uint64_t>(100); }});
        loadAndWait(window);
        QCOMPARE(
            watcher.texts(),
            QStringList{QStringLiteral("内存不足 无法载入QM318.LTA\n请关闭其他程序后再点击载入")});
        QCOMPARE(watcher.messages()[0].caption, QStringLiteral("信息："));
        // No weapon of the file: only the rows of an empty text, its empty first row and the
        // sentinel row.
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        QCOMPARE(full->model()->rowCount(), 2);
        QCOMPARE(cell(full, 0, 0), QString());
        QCOMPARE(cell(full, 1, 0), QStringLiteral("BY：青石匠"));
        QVERIFY(window.isEnabled());
        // Less memory than the file itself: refused before the converter could run.
        QCOMPARE(readBytes(folder.dir.path() / "QM318.LTA"), gbk(kData));

        // With memory to spare the same window loads the file.
        window.setLoadLimits({.availableMemory = [] {
            // With 2^40 bytes reported free, the same file now fits and loads.
            return std::optional<std::uint64_t>(std::uint64_t(1) << 40);
        }});
        loadAndWait(window);
        QCOMPARE(full->model()->rowCount(), 5);
        QCOMPARE(cell(full, 1, 0), QStringLiteral("AK47-黄金"));
        // Still one message: the successful load adds none.
        QCOMPARE(watcher.messages().size(), std::size_t(1));
    }

    void exportsTheSelectedWeaponThroughTheFolderDialog() {
        LoadedWindow w;
        // LoadedWindow unpacks into its folder, message watcher and started, loaded window, in
        // that order.
        auto& [folder, watcher, window] = w;
        auto* exportButton = child<QPushButton>(window, "按钮导出数据");

        exportButton->click();  // nothing selected yet
        QCOMPARE(watcher.texts(), QStringList{QStringLiteral("当前没选中武器 请选择后再尝试")});

        auto* full = child<QTableView>(window, "超级列表框武器名1");
        full->setFocus();
        full->selectRow(3);
        QTRY_COMPARE(child<QLineEdit>(window, "编辑框武器名")->text(),
                     QStringLiteral("【12】 ak-火麒麟"));

        // Until chooseFolder is called, the watcher cancels the folder dialog, so the export stops
        // with a message and writes nothing.
        exportButton->click();  // the dialog is cancelled
        QCOMPARE(watcher.texts().last(), QStringLiteral("你没有选择导出路径 请重试"));
        QCOMPARE(watcher.dialogTitles(), QStringList{QStringLiteral("选择文件夹")});

        const std::filesystem::path out = folder.dir.path() / "out";
        std::filesystem::create_directory(out);
        watcher.chooseFolder(out);
        QSignalSpy finished(&window, &MainWindow::exportJobFinished);
        exportButton->click();
        QTRY_COMPARE(finished.count(), 2);  // PV model and parameter text are ticked at start
        // Four messages in all: the two earlier ones plus one per finished export job.
        QTRY_COMPARE(watcher.messages().size(), std::size_t(4));
        QCOMPARE(watcher.texts().mid(2), (QStringList{QStringLiteral("导出 PV-模型贴图 成功"),
                                                      QStringLiteral("导出 武器QM318参数 成功")}));
        // The chosen folder is kept with a backslash appended, like the REZ root.
        QCOMPARE(window.exportRoot(), out.string() + "\\");

        const std::filesystem::path weapon = out / utf8Path("ak-火麒麟");
        // The PV model is copied byte for byte from ProgramFolder's REZ tree into a subfolder of
        // the weapon's folder.
        QCOMPARE(readBytes(weapon / utf8Path("PV-模型贴图/PV-AK.LTB")), std::string("model"));
        // The parameter text is the weapon's record in GBK with CRLF line ends, followed by one
        // blank line.
        QCOMPARE(readBytes(weapon / utf8Path("ak-火麒麟[QM参数].txt")),
                 gbk("(Weapon\r\n (WeaponName \"ak-火麒麟\" )\r\n (WeaponIndex 12 )\r\n"
                     " (WeaponClass 3 )\r\n (PViewModelFileName \"Models\\PLAYERVIEW\\PV-AK\" "
                     ")\r\n)\r\n\r\n"));

        // The jobs finish in any order; their messages come one at a time in the order of the
        // check boxes, whatever the timing. A ticked box whose file the weapon lacks stops the
        // later kinds; its message comes after those of the jobs before it.
        const QStringList twoJobs{QStringLiteral("导出 PV-模型贴图 成功"),
                                  QStringLiteral("导出 武器QM318参数 成功")};
        // Five more rounds give timing-dependent ordering a chance to show; each round must add
        // exactly the two messages, in check-box order.
        for (int round = 0; round < 5; ++round) {
            const std::size_t before = watcher.messages().size();
            exportButton->click();
            QTRY_COMPARE(watcher.messages().size(), before + 2);
            QCOMPARE(watcher.texts().mid(int(before)), twoJobs);
        }
        // The weapon has no 单 model, so this kind fails with its own message after the PV model's,
        // and the parameter kind after it is not exported.
        child<QCheckBox>(window, "选择框_导出_单_模型和贴图")->setChecked(true);
        const std::size_t before = watcher.messages().size();
        exportButton->click();
        QTRY_COMPARE(watcher.messages().size(), before + 2);
        QCOMPARE(watcher.texts().mid(int(before)),
                 (QStringList{QStringLiteral("导出 PV-模型贴图 成功"),
                              QStringLiteral("当前没选中 或当前武器没有 单-模型 请取消勾选再试")}));
        // However many messages the jobs produce, the watcher never saw more than one message box
        // open at the same time.
        QCOMPARE(watcher.mostOpenAtOnce(), 1);
    }

    // What the boxes show, what is highlighted and what is exported stay one weapon: after a
    // search is cleared, after Ctrl+End and Ctrl+Home, and after another file is loaded.
    void theBoxesHighlightAndExportAreAlwaysOneWeapon() {
        // Three weapons, each with its own PV model, so an exported model shows which weapon it
        // came from.
        LoadedWindow w(
            gbk("(Weapon\n (WeaponName \"AK47\" )\n (WeaponIndex 1 )\n"
                " (PViewModelFileName \"Models\\PLAYERVIEW\\PV-AK\" )\n)\n"
                "(Weapon\n (WeaponName \"M4A1\" )\n (WeaponIndex 2 )\n"
                " (PViewModelFileName \"Models\\PLAYERVIEW\\PV-M4\" )\n)\n"
                "(Weapon\n (WeaponName \"ak-火麒麟\" )\n (WeaponIndex 12 )\n"
                " (PViewModelFileName \"Models\\PLAYERVIEW\\PV-KL\" )\n)\n"));
        auto& [folder, watcher, window] = w;
        // Each model file holds its own lower-case name, e.g. "pv-m4" in pv-m4.ltb, and the
        // lower-case paths also exercise case-insensitive lookup.
        for (const char* model : {"pv-ak", "pv-m4", "pv-kl"})
            folder.dir.write(std::string("rez/models/playerview/") + model + ".ltb", model);
        auto* full = child<QTableView>(window, "超级列表框武器名1");
        auto* filtered = child<QTableView>(window, "超级列表框武器名2");
        auto* search = child<QLineEdit>(window, "编辑框搜索的武器名");
        auto* name = child<QLineEdit>(window, "编辑框武器名");
        auto* record = child<QPlainTextEdit>(window, "编辑框临时1");
        const std::filesystem::path out = folder.dir.path() / "out";
        std::filesystem::create_directory(out);
        watcher.chooseFolder(out);

        // Exports the selected weapon and checks that its folder's model and record text are of
        // the weapon named, the one the boxes show.
        const auto exportIsOf = [&](const char* weapon, const char* model) {
            // The name box reads "【index】 name"; the part after the first space is the name, e.g.
            // "【2】 M4A1" gives "M4A1".
            QCOMPARE(name->text().section(QLatin1Char(' '), 1), QString::fromUtf8(weapon));
            QVERIFY(record->toPlainText().contains(
                QStringLiteral("(WeaponName \"%1\" )").arg(QString::fromUtf8(weapon))));
            QSignalSpy finished(&window, &MainWindow::exportJobFinished);
            child<QPushButton>(window, "按钮导出数据")->click();
            QTRY_COMPARE(finished.count(), 2);
            const std::filesystem::path folder = out / utf8Path(weapon);
            // The REZ tree's model files hold their own lower-case names.
            QCOMPARE(readBytes(folder / utf8Path(std::string("PV-模型贴图/") + model + ".LTB")),
                     QString::fromUtf8(model).toLower().toStdString());
            const std::string text =
                readBytes(folder / utf8Path(std::string(weapon) + "[QM参数].txt"));
            QVERIFY(text.find(gbk((std::string("(WeaponName \"") + weapon + "\" )").c_str())) !=
                    std::string::npos);
        };

        full->setFocus();
        full->selectRow(2);
        QTRY_COMPARE(name->text(), QStringLiteral("【2】 M4A1"));
        search->setText(QStringLiteral("ak"));
        QTRY_COMPARE(name->text(), QStringLiteral("【】 "));  // nothing picked in the new rows
        filtered->setFocus();
        filtered->selectRow(1);
        QTRY_COMPARE(name->text(), QStringLiteral("【12】 ak-火麒麟"));
        search->clear();  // the full table comes back with M4A1 selected
        // Clearing the search brings back the full table's own selection, row 2, rather than the
        // filtered table's last pick.
        QVERIFY(full->selectionModel()->isRowSelected(2, {}));
        QTRY_COMPARE(name->text(), QStringLiteral("【2】 M4A1"));
        exportIsOf("M4A1", "PV-M4");

        search->setText(QStringLiteral("a"));  // AK47, M4A1, ak-火麒麟
        filtered->setFocus();
        filtered->selectRow(1);
        // Filtered row 1 of AK47, M4A1 and ak-火麒麟 is M4A1, index 2.
        QTRY_COMPARE(name->text(), QStringLiteral("【2】 M4A1"));
        // Ctrl+End moves to the last filtered row, 2, leaving exactly that row selected and
        // current, so selection, boxes and export agree.
        QTest::keyClick(filtered, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(name->text(), QStringLiteral("【12】 ak-火麒麟"));
        QCOMPARE(filtered->selectionModel()->selectedRows().size(), 1);
        QVERIFY(filtered->selectionModel()->isRowSelected(2, {}));
        QCOMPARE(filtered->currentIndex().row(), 2);
        exportIsOf("ak-火麒麟", "PV-KL");
        // Ctrl+Home goes back to filtered row 0, AK47.
        QTest::keyClick(filtered, Qt::Key_Home, Qt::ControlModifier);
        QTRY_COMPARE(name->text(), QStringLiteral("【1】 AK47"));
        QVERIFY(filtered->selectionModel()->isRowSelected(0, {}));
        exportIsOf("AK47", "PV-AK");

        // Another file: no weapon of the previous one stays in the boxes.
        search->clear();
        full->setFocus();
        full->selectRow(2);
        QTRY_COMPARE(name->text(), QStringLiteral("【2】 M4A1"));
        // The new data file has a single weapon, so the previously selected M4A1 no longer exists.
        folder.dir.write("QM318.LTA",
                         gbk("(Weapon\n (WeaponName \"AWM\" )\n (WeaponIndex 7 )\n)\n"));
        loadAndWait(window);
        // After the load, the boxes are emptied instead of keeping the old weapon.
        QTRY_COMPARE(name->text(), QStringLiteral("【】 "));
        QCOMPARE(record->toPlainText(), QString());
        QTRY_COMPARE(watcher.messages().size(), std::size_t(6));  // two per export
        // Every message of the three exports must report success.
        for (const QString& message : watcher.texts())
            QVERIFY2(message.endsWith(QStringLiteral("成功")), qPrintable(message));
    }

    void loadCommandNeedsTheDataFile() {
        ProgramFolder folder;
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        // The data file goes after start-up succeeded, so only the load command finds it missing.
        std::filesystem::remove(folder.dir.path() / "QM318.LTA");
        child<QPushButton>(window, "按钮载入LTA")->click();
        QCOMPARE(watcher.texts(),
                 QStringList{QStringLiteral("请先复制CF的 QM318.LTA 到软件运行目录")});
        // The load never started, so the window is not left disabled.
        QVERIFY(window.isEnabled());
    }

    void savesOnlyAPathWithTheMotionFile() {
        ProgramFolder folder;
        MessageWatcher watcher;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        auto* box = child<QLineEdit>(window, "编辑框_REZ解包路径");
        auto* save = child<QPushButton>(window, "按钮保存REZ路径");

        // A folder without the marker file cannot be saved: a help message appears and both the
        // settings file and the root keep the earlier path.
        box->setText(QString::fromStdString((folder.dir.path() / "nowhere").string()));
        save->click();
        QCOMPARE(watcher.messages().size(), std::size_t(1));
        QCOMPARE(watcher.messages()[0].caption, QStringLiteral("REZ解包路径设置方法"));
        QVERIFY(watcher.messages()[0].text.startsWith(
            QStringLiteral("REZ解包路径下 没有找到DUST2.DAT\n")));
        QCOMPARE(readBytes(folder.settings), folder.rez.string());
        QCOMPARE(window.rezRoot(), folder.rez.string() + "\\");

        // The marker is found whatever the letter case of the tree on disk.
        const std::filesystem::path other = folder.dir.path() / "rez2";
        // The marker is created as Models/Character/M-Motion.LTB, in a letter case other than the
        // one lookups may use.
        std::filesystem::create_directories(other / "Models" / "Character");
        folder.dir.write("rez2/Models/Character/M-Motion.LTB", "x");
        box->setText(QString::fromStdString(other.string()));
        save->click();
        QCOMPARE(watcher.messages().size(), std::size_t(2));
        QCOMPARE(watcher.messages()[1].text, QStringLiteral("保存成功 "));
        QCOMPARE(watcher.messages()[1].caption, QStringLiteral("REZ解包路径"));
        // The settings file holds the path exactly as typed, with no backslash; only the root in
        // memory gets one.
        QCOMPARE(readBytes(folder.settings), other.string());
        QCOMPARE(window.rezRoot(), other.string() + "\\");
    }

    void resizingScalesEveryControlFromTheStartLayout() {
        ProgramFolder folder;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize start = window.size();
        // The window starts at 1624 by 800, the layout every later size is scaled from.
        QCOMPARE(start, QSize(1624, 800));
        auto* load = child<QPushButton>(window, "按钮载入LTA");
        auto* record = child<QPlainTextEdit>(window, "编辑框临时1");
        auto* bar = child<QProgressBar>(window, "进度条1");
        QCOMPARE(load->geometry(), QRect(437, 8, 88, 32));

        // A client area 1.5 times as wide and twice as high as at start; the frame, whatever the
        // platform draws, does not enter the ratio.
        window.resize(start.width() * 3 / 2, start.height() * 2);
        QTRY_COMPARE(window.size(), QSize(start.width() * 3 / 2, start.height() * 2));
        // 437 × 1.5 = 655.5 is cut to 655 and 88 × 1.5 = 132 for x and width; 8 × 2 = 16 and 32 ×
        // 2 = 64 for y and height.
        QCOMPARE(load->geometry(), QRect(655, 16, 132, 64));
        // The record box likewise: 1153 × 1.5 = 1729.5 is cut to 1729, 472 × 1.5 = 708, and its
        // height of 800 doubles to 1600.
        QCOMPARE(record->geometry(), QRect(1729, 0, 708, 1600));
        // Scaling every control does not show the hidden progress bar.
        QVERIFY(bar->isHidden());

        window.resize(start);
        QTRY_COMPARE(window.size(), start);
        // Back at the start size, controls return exactly to their start geometry: each size is
        // scaled from the start layout, so rounding does not build up across resizes.
        QCOMPARE(load->geometry(), QRect(437, 8, 88, 32));
        QCOMPARE(record->geometry(), QRect(1153, 0, 472, 800));
    }

    void cueBannerIsFainterThanTypedTextEnabledOrNot() {
        ProgramFolder folder;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* search = child<QLineEdit>(window, "编辑框搜索的武器名");
        const QString cue = search->placeholderText();
        QVERIFY(!cue.isEmpty());
        // The darkest grey of the box drawn with the cue banner, and with the same text typed.
        const auto darkest = [&](const QString& typed) {
            search->setText(typed);
            const QImage image = search->grab().toImage();
            int level = 255;
            // A four-pixel margin is skipped so the box's frame does not count as text.
            for (int y = 4; y < image.height() - 4; ++y) {
                for (int x = 4; x < image.width() - 4; ++x)  // not the frame
                    level = std::min(level, qGray(image.pixel(x, y)));
            }
            return level;
        };
        for (const bool enabled : {true, false}) {
            window.setEnabled(enabled);  // as a load does
            const int cueLevel = darkest({});
            // Typing the cue's own text draws the same glyphs, so only their colour differs; a
            // higher grey level means lighter, so the cue must come out lighter.
            const int textLevel = darkest(cue);
            QVERIFY2(cueLevel > textLevel, qPrintable(QStringLiteral("enabled %1: cue %2, text %3")
                                                          .arg(enabled)
                                                          .arg(cueLevel)
                                                          .arg(textLevel)));
        }
        // The box is left empty for later tests.
        search->clear();
    }

    // Last: the translations stay installed for the rest of the process.
    void qtsOwnTextsAreInChinese() {
        // Installing the translations must succeed; after it, the message box's standard buttons
        // carry the translated texts checked below.
        QVERIFY(qm318::installQtTranslations(*QCoreApplication::instance()));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        // The folder dialog's dates, as Qt formats them for its list, whatever the system says.
        const QDate date(2026, 12, 13);
        // The long date format must follow the Chinese locale the translations set up, not the
        // system's locale.
        QCOMPARE(QLocale().toString(date, QLocale::LongFormat),
                 QStringLiteral("2026年12月13日星期日"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
