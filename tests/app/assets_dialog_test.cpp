// The assets dialog on the offscreen platform: opened from the main window by a double click and
// by the row's context menu, its list against the files on disk, thumbnails, the larger view and
// the folder button.

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/assets_dialog.h"
#include "app/main_window.h"
#include "export/export_jobs.h"
#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "sample_texture.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

using qm318::AssetsDialog;
using qm318::MainWindow;
using qm318::test_support::TempDir;
using qm318::test_support::utf8Of;
using qm318::test_support::utf8Path;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecords = 30;

// A program folder with a sample data file, its REZ tree (a fifth of the files left out) and a
// settings file pointing at the tree.
struct SampleProgramFolder {
    TempDir dir;
    fs::path rez = dir.path() / "rez";
    std::string lta;

    SampleProgramFolder() {
        qm318::SampleOptions options;
        options.records = kRecords;
        lta = qm318::generateSampleLta(options);
        dir.write("QM318.LTA", lta);
        qm318::RezTreeOptions tree;
        tree.missingPercent = 20;
        qm318::writeSampleRezTree(*qm318::buildWeaponTable(lta), rez, tree);
        dir.write("REZ解包路径.txt", qm318::utf8ToGbk(utf8Of(rez)));
    }
};

// What the dialog should list for a row, from the core, with each file's place on disk.
std::vector<qm318::AssetStatus> expectedAssets(const qm318::WeaponTable& table, std::size_t row,
                                               const fs::path& rez) {
    const qm318::ExportSnapshot weapon = qm318::snapshotOf(table, row, {}, {}, {});
    qm318::RezIndex index(rez, qm318::RezIndex::Listing::WholeTree);
    return qm318::checkAssets(qm318::weaponAssetFiles(weapon.cells, table.recordText(row)), index);
}

QString cell(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

void loadAndWait(MainWindow& window) {
    QSignalSpy finished(&window, &MainWindow::loadFinished);
    window.findChild<QPushButton*>(QStringLiteral("按钮载入LTA"))->click();
    QVERIFY(finished.wait(10000));
}

}  // namespace

class AssetsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void doubleClickOpensTheWeaponsAssetsWithStatusesThumbnailsAndAView() {
        SampleProgramFolder folder;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();
        loadAndWait(window);
        auto* table = window.findChild<QTableView*>(QStringLiteral("超级列表框武器名1"));

        // The first weapon with a texture that is there and a file that is not.
        const qm318::WeaponTablePtr weapons = qm318::buildWeaponTable(folder.lta);
        std::size_t row = 1;
        std::vector<qm318::AssetStatus> expected;
        for (; row + 1 < weapons->rowCount(); ++row) {
            expected = expectedAssets(*weapons, row, folder.rez);
            const auto has = [&](bool found, bool texture) {
                return std::any_of(expected.begin(), expected.end(), [&](const auto& s) {
                    return s.found.has_value() == found &&
                           qm318::isTexturePath(s.file.path) == texture;
                });
            };
            if (has(true, true) && has(false, false)) break;
        }
        QVERIFY(row + 1 < weapons->rowCount());

        const QModelIndex index = table->model()->index(int(row), 0);
        table->scrollTo(index);
        // A double click as a mouse gives it: a click, then the second press.
        const QPoint at = table->visualRect(index).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        auto* dialog = window.findChild<AssetsDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isWindow());
        QVERIFY(dialog->windowTitle().contains(
            QString::fromStdString(qm318::gbkToUtf8(weapons->cell(row, 0)))));
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("资源列表"));
        QVERIFY(list->rowCount() > 0);  // listed at once, before any lookup

        QTRY_VERIFY_WITH_TIMEOUT(dialog->statusesShown(), 10000);
        QCOMPARE(list->rowCount(), int(expected.size()));
        for (int i = 0; i < list->rowCount(); ++i) {
            const qm318::AssetStatus& want = expected[std::size_t(i)];
            QCOMPARE(cell(list, i, 1),
                     QString::fromUtf8(qm318::assetColumnTitle(want.file.column)));
            QCOMPARE(cell(list, i, 2), QString::fromStdString(qm318::gbkToUtf8(want.file.value)));
            QCOMPARE(cell(list, i, 3),
                     want.found ? QStringLiteral("找到") : QStringLiteral("缺失"));
            // A file listed as found is on disk where the list says, and a missing one is not.
            QCOMPARE(want.found.has_value(),
                     fs::is_regular_file(want.found ? want.found->path : fs::path()));
            // No column title, value or path is cut.
            for (const int column : {1, 2, 4}) {
                QVERIFY2(list->columnWidth(column) >=
                             list->fontMetrics().horizontalAdvance(cell(list, i, column)),
                         qPrintable(cell(list, i, column)));
            }
        }
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("REZ提示"))->isHidden());

        QTRY_VERIFY_WITH_TIMEOUT(dialog->thumbnailsDone(), 10000);
        int thumbnails = 0;
        int firstTexture = -1;
        for (int i = 0; i < list->rowCount(); ++i) {
            const bool shown = !list->item(i, 0)->icon().isNull();
            const qm318::AssetStatus& want = expected[std::size_t(i)];
            QCOMPARE(shown, want.found.has_value() && qm318::isTexturePath(want.file.path));
            thumbnails += shown ? 1 : 0;
            if (shown && firstTexture < 0) firstTexture = i;
        }
        QVERIFY(thumbnails > 0);

        // A click on a texture shows it larger, at its own size.
        QSignalSpy previewed(dialog, &AssetsDialog::previewArrived);
        list->selectRow(firstTexture);
        QVERIFY(previewed.wait(10000));
        const qm318::DtxDecodeResult texture =
            qm318::loadDtxFile(expected[std::size_t(firstTexture)].found->path, 0);
        QVERIFY(texture.image);
        const QPixmap view = dialog->findChild<QLabel*>(QStringLiteral("预览"))->pixmap();
        // At its own size, or a whole number of times larger.
        const int times = view.width() / int(texture.image->width);
        QVERIFY(times >= 1 && times <= 8);
        QCOMPARE(view.size(), QSize(int(texture.image->width), int(texture.image->height)) * times);
        // The format line in the window's language.
        const QString described = dialog->findChild<QLabel*>(QStringLiteral("预览说明"))->text();
        QVERIFY2(
            described.contains(
                QStringLiteral("%1 × %2  ").arg(texture.header->width).arg(texture.header->height)),
            qPrintable(described));
        QVERIFY2(described.contains(QRegularExpression(QStringLiteral("(32 位 BGRA|DXT[135])$"))),
                 qPrintable(described));

        // The folder button opens the folder the file is in.
        QString opened;
        dialog->setFolderOpener([&opened](const QString& f) {
            opened = f;
            return true;
        });
        dialog->findChild<QPushButton*>(QStringLiteral("打开所在文件夹"))->click();
        QCOMPARE(fs::path(opened.toStdU16String()),
                 expected[std::size_t(firstTexture)].found->path.parent_path());

        // A missing file after the texture: the view shows the missing file, not the texture.
        const auto missing =
            std::find_if(expected.begin(), expected.end(), [](const auto& s) { return !s.found; });
        list->selectRow(int(missing - expected.begin()));
        auto* caption = dialog->findChild<QLabel*>(QStringLiteral("预览说明"));
        QVERIFY(caption->text().contains(QStringLiteral("缺失")));
        QVERIFY(caption->text().contains(
            QString::fromStdString(qm318::gbkToUtf8(missing->file.value))));
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("预览"))->pixmap().isNull());

        // A second dialog opens beside the first, not on top of it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        const QList<AssetsDialog*> dialogs = window.findChildren<AssetsDialog*>();
        QCOMPARE(dialogs.size(), 2);
        QVERIFY(dialogs[1]->pos() != dialogs[0]->pos());
    }

    void theRowsContextMenuOpensItToo() {
        SampleProgramFolder folder;
        MainWindow window(folder.dir.path());
        QVERIFY(window.startUp());
        window.show();
        loadAndWait(window);
        auto* table = window.findChild<QTableView*>(QStringLiteral("超级列表框武器名1"));
        QStringList actions;
        QTimer::singleShot(50, [&actions] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (QAction* action : menu->actions())
                actions << action->text();
            menu->actions().front()->trigger();
            menu->close();
        });
        const QPoint at = table->visualRect(table->model()->index(2, 3)).center();
        emit table->customContextMenuRequested(at);
        QVERIFY(!actions.isEmpty());
        QCOMPARE(actions.front(), QStringLiteral("查看资源…"));
        QVERIFY(actions.contains(QStringLiteral("复制选中的行")));
        QTRY_COMPARE(window.findChildren<AssetsDialog*>().size(), 1);
        AssetsDialog* dialog = window.findChildren<AssetsDialog*>().front();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->thumbnailsDone(), 10000);
        dialog->close();  // deleted on close
        QTRY_COMPARE(window.findChildren<AssetsDialog*>().size(), 0);
    }

    void unreadableTexturesAndAMissingTreeEndInAWordNotAPicture() {
        TempDir dir;
        fs::create_directories(dir.path() / "rez");
        dir.write("rez/broken.dtx", "not a texture at all");
        const qm318::RgbaImage picture = qm318::samplePicture(7, 16, 8);
        dir.write("rez/good.dtx", qm318::encodeSampleDtx(picture, qm318::DtxFormat::Dxt5, "g"));
        const std::vector<qm318::AssetFile> files = {{13, "broken.dtx", "broken.dtx", false},
                                                     {14, "good.dtx", "good.dtx", false},
                                                     {15, "gone.dtx", "gone.dtx", false}};
        for (const bool rezThere : {true, false}) {
            const std::string root = utf8Of(dir.path() / (rezThere ? "rez" : "nowhere")) + "\\";
            AssetsDialog dialog("1", "w", files, qm318::utf8ToGbk(root));
            dialog.show();
            QTRY_VERIFY_WITH_TIMEOUT(dialog.thumbnailsDone(), 10000);
            auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("资源列表"));
            QCOMPARE(list->rowCount(), 3);
            QCOMPARE(cell(list, 0, 3), rezThere ? QStringLiteral("找到") : QStringLiteral("缺失"));
            QCOMPARE(cell(list, 2, 3), QStringLiteral("缺失"));
            QCOMPARE(cell(list, 0, 0), rezThere ? QStringLiteral("无法预览") : QString());
            if (rezThere) {
                QCOMPARE(list->item(0, 0)->toolTip(),
                         QStringLiteral("不是 DTX 贴图：只有 20 字节，比 164 字节的文件头还短"));
                QVERIFY(!list->item(1, 0)->icon().isNull());
            }
            QVERIFY(list->item(2, 0)->icon().isNull());
            auto* button = dialog.findChild<QPushButton*>(QStringLiteral("打开所在文件夹"));
            list->selectRow(2);
            QVERIFY(!button->isEnabled());  // nothing to open for a missing file
            // A REZ folder that is not there is said at the top, not only by every file missing.
            auto* notice = dialog.findChild<QLabel*>(QStringLiteral("REZ提示"));
            QCOMPARE(notice->isVisible(), !rezThere);
            if (!rezThere) QVERIFY(notice->text().contains(QStringLiteral("REZ 文件夹不存在")));
        }
    }
};

QTEST_MAIN(AssetsDialogTest)
#include "assets_dialog_test.moc"
