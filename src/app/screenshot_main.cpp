// qm318-screenshot PROGRAM_FOLDER OUTPUT.png [QUERY] [--assets | --compare OTHER.LTA]: opens the
// window on a program folder, loads its data file, optionally searches for QUERY, focuses the first
// row and saves a picture of the window. With --assets it also opens the assets dialog of that row,
// waits for its thumbnails, shows its first model in 3D (or its first texture larger), and puts the
// dialog beside the window in the picture. Runs on any Qt platform, the offscreen one included.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <filesystem>

#include "app/assets_dialog.h"
#include "app/model_panel.h"
#include "app/compare_dialog.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/weapon_table_model.h"

namespace {

// Waits until done() or the time is up, handling events meanwhile.
template <typename Done>
void waitFor(Done done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The dialog's first row with a thumbnail, selected so that it shows larger.
// Selects the first file with a thumbnail (the PV model, when it could be read, comes first) and
// waits for its larger view: the model in 3D, or the texture.
void showFirstPicture(qm318::AssetsDialog& dialog) {
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("资源列表"));
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->item(row, 0)->icon().isNull()) continue;
        bool shown = false;
        QObject::connect(&dialog, &qm318::AssetsDialog::previewArrived, [&shown] { shown = true; });
        QObject::connect(dialog.modelPanel(), &qm318::ModelPanel::frameShown,
                         [&shown] { shown = true; });
        list->selectRow(row);
        waitFor([&shown] { return shown; }, 5000);
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qm318::installQtTranslations(app);
    QStringList arguments = app.arguments();
    // --compare OTHER.LTA: the picture is the comparison dialog of the loaded table with OTHER.
    QString compareWith;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--compare"));
        at > 0 && at + 1 < arguments.size()) {
        compareWith = arguments[at + 1];
        arguments.remove(at, 2);
    }
    const bool withAssets = arguments.size() > 3 && arguments.last() == QStringLiteral("--assets");
    if (withAssets) arguments.removeLast();
    if (arguments.size() < 3) {
        std::fputs("usage: qm318-screenshot PROGRAM_FOLDER OUTPUT.png [QUERY] [--assets]\n",
                   stderr);
        return 2;
    }
    qm318::MainWindow window(std::filesystem::path(arguments[1].toStdU16String()));
    if (!window.startUp()) return 1;
    window.show();

    QEventLoop loading;
    QObject::connect(&window, &qm318::MainWindow::loadFinished, &loading, &QEventLoop::quit);
    window.findChild<QPushButton*>(QStringLiteral("按钮载入LTA"))->click();
    if (window.isLoading()) loading.exec();

    if (arguments.size() > 3) {
        window.findChild<QLineEdit*>(QStringLiteral("编辑框搜索的武器名"))->setText(arguments[3]);
    }
    const QString tableName = arguments.size() > 3 ? QStringLiteral("超级列表框武器名2")
                                                   : QStringLiteral("超级列表框武器名1");
    auto* table = window.findChild<QTableView*>(tableName);
    table->setFocus();
    table->selectRow(0);
    QTimer::singleShot(200, &app, &QApplication::quit);  // let the detail and the paint happen
    app.exec();

    QImage picture = window.grab().toImage();
    if (!compareWith.isEmpty()) {
        const auto* model = static_cast<const qm318::WeaponTableModel*>(
            window.findChild<QTableView*>(QStringLiteral("超级列表框武器名1"))->model());
        qm318::CompareDialog dialog(model->rows().table,
                                    std::filesystem::path(compareWith.toStdU16String()),
                                    QFileInfo(compareWith).fileName(), &window);
        dialog.show();
        waitFor([&dialog] { return dialog.diff() != nullptr; }, 20000);
        // The first changed weapon, with both records.
        auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("改动列表"));
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->item(row, 0)->text() == QStringLiteral("改动") &&
                !list->item(row, 1)->text().isEmpty()) {
                list->selectRow(row);
                break;
            }
        }
        waitFor([] { return false; }, 200);
        picture = dialog.grab().toImage();
    }
    if (withAssets) {
        emit table->doubleClicked(table->model()->index(0, 0));
        if (auto* dialog = window.findChild<qm318::AssetsDialog*>()) {
            waitFor([dialog] { return dialog->thumbnailsDone(); }, 10000);
            showFirstPicture(*dialog);
            const QImage side = dialog->grab().toImage();
            QImage both(picture.width() + 16 + side.width(),
                        std::max(picture.height(), side.height()), QImage::Format_RGB32);
            both.fill(QColor(64, 64, 64));
            QPainter painter(&both);
            painter.drawImage(0, 0, picture);
            painter.drawImage(picture.width() + 16, 0, side);
            painter.end();
            picture = both;
        }
    }
    if (!picture.save(arguments[2])) {
        std::fprintf(stderr, "qm318-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
