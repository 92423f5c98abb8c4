// The window on a real X server with a window manager drawing frames (run by
// run_with_window_manager.sh): the start-up layout, the layout at other sizes, the captions at the
// start-up size, and the start on a screen smaller than the window.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QTextLayout>

#include "app/assets_dialog.h"
#include "app/main_window.h"
#include "support/temp_dir.h"

using qm318::MainWindow;
using qm318::test_support::TempDir;

namespace {

constexpr QSize kDesignedClient(1624, 800);

struct Designed {
    const char* name;
    QRect rect;
};

// Every control's designed rectangle, in client coordinates.
const Designed kDesigned[] = {
    {"按钮载入LTA", {437, 8, 88, 32}},
    {"按钮保存REZ路径", {957, 8, 88, 32}},
    {"按钮导出数据", {1053, 8, 90, 32}},
    {"编辑框_REZ解包路径", {653, 8, 296, 32}},
    {"编辑框武器名", {101, 8, 331, 32}},
    {"编辑框搜索的武器名", {101, 48, 211, 32}},
    {"编辑框临时1", {1153, 0, 472, 800}},
    {"超级列表框武器名1", {1, 88, 1144, 712}},
    {"超级列表框武器名2", {0, 88, 1144, 712}},
    {"标签1", {578, 8, 72, 32}},
    {"标签2", {7, 8, 88, 32}},
    {"标签3", {7, 48, 73, 32}},
    {"标签4", {328, 48, 73, 32}},
    {"标签5", {575, 54, 111, 24}},
    {"选择框_导出_单_RS", {984, 54, 51, 24}},
    {"选择框_导出_PV_RS", {920, 54, 51, 24}},
    {"选择框_导出_武器参数文本", {1048, 54, 99, 24}},
    {"选择框_导出_单_模型和贴图", {807, 54, 100, 24}},
    {"选择框_导出_PV_模型和贴图", {694, 54, 101, 24}},
    {"进度条1", {217, 392, 704, 32}},
    {"组合框_搜索类型", {407, 55, 120, 20}},
};

QWidget* control(const MainWindow& window, const char* name) {
    QWidget* widget = window.findChild<QWidget*>(QString::fromUtf8(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
}

// A program folder the window starts in: a data file and no REZ path to complain about.
struct ProgramFolder {
    TempDir dir;
    ProgramFolder() {
        dir.write("QM318.LTA", "(Weapon\n (WeaponIndex 1 )\n)\n");
        std::filesystem::create_directories(dir.path() / "rez");
        dir.write("rez/DUST2.DAT", "x");
        dir.write(qm318::test_support::utf8Of(qm318::test_support::utf8Path("REZ解包路径.txt")),
                  (dir.path() / "rez").string());
    }
};

// The window as the program starts it, once the window manager has framed it.
void startAndFrame(MainWindow& window) {
    QVERIFY(window.startUp());
    window.fitToScreen();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), 5000);
}

QRect availableArea(const MainWindow& window) {
    return window.screen()->availableGeometry();
}

bool designedSizeFits(const MainWindow& window, QSize frame) {
    const QRect area = availableArea(window);
    return kDesignedClient.width() + frame.width() <= area.width() &&
           kDesignedClient.height() + frame.height() <= area.height();
}

QSize frameOf(const MainWindow& window) {
    return window.frameGeometry().size() - window.geometry().size();
}

// Every control wholly inside the client area. The record box was designed one pixel wider than
// the client area; that pixel, scaled, is all a control may pass the right edge by.
void checkInsideClientArea(const MainWindow& window) {
    const QRect client(QPoint(0, 0), window.size());
    for (const Designed& designed : kDesigned) {
        const QRect rect = control(window, designed.name)->geometry();
        const int overhang = designed.rect.right() >= kDesignedClient.width() ? 1 : 0;
        const QRect allowed = client.adjusted(0, 0, overhang, 0);
        QVERIFY2(allowed.contains(rect),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a client area of %6x%7")
                                .arg(QString::fromUtf8(designed.name))
                                .arg(rect.x())
                                .arg(rect.y())
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(client.width())
                                .arg(client.height())));
    }
}

void checkDesignedLayout(const MainWindow& window) {
    QCOMPARE(window.size(), kDesignedClient);
    for (const Designed& designed : kDesigned) {
        QCOMPARE(control(window, designed.name)->geometry(), designed.rect);
    }
}

// A window manager may still answer an earlier request (the restore after a maximize) once the
// size has been reached: the size is asked for again until it stays.
void resizeAndWait(MainWindow& window, QSize client) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        window.resize(client);
        QTRY_COMPARE_WITH_TIMEOUT(window.size(), client, 5000);
        QTest::qWait(150);  // the window manager's last configure events
        if (window.size() == client) return;
    }
}

// Whether a text fits a rectangle in a font, broken into lines at its width when wrap is set.
bool textFits(const QString& text, const QFont& font, QRect room, bool wrap) {
    const QFontMetrics metrics(font);
    if (!wrap) return metrics.horizontalAdvance(text) <= room.width();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    bool fits = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        fits = fits && line.naturalTextWidth() <= room.width();
        height += line.height();
    }
    layout.endLayout();
    return fits && height <= room.height();
}

// Every caption of the window whole in its control at the window's present size.
void checkCaptionsFit(const MainWindow& window) {
    int checked = 0;
    for (const Designed& designed : kDesigned) {
        QWidget* widget = control(window, designed.name);
        QString caption;
        QRect room;
        bool wrap = false;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(button);
            caption = button->text();
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            caption = box->text();
            room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            caption = label->text();
            room = label->contentsRect();
            wrap = label->wordWrap();
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo);
            for (int item = 0; item < combo->count(); ++item) {
                QVERIFY2(textFits(combo->itemText(item), combo->font(), room, false),
                         qPrintable(combo->itemText(item)));
            }
            ++checked;
            continue;
        } else {
            continue;
        }
        QVERIFY2(textFits(caption, widget->font(), room, wrap),
                 qPrintable(QStringLiteral("\"%1\" does not fit %2x%3 in %4 %5 px, window %6x%7")
                                .arg(caption)
                                .arg(room.width())
                                .arg(room.height())
                                .arg(QFontInfo(widget->font()).family())
                                .arg(widget->font().pixelSize())
                                .arg(window.width())
                                .arg(window.height())));
        ++checked;
    }
    QCOMPARE(checked, 14);  // 3 buttons, 5 labels, 5 check boxes, the combo box
}

}  // namespace

class WindowOnScreenTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheDesignedLayoutOrFitsTheScreen() {
        ProgramFolder folder;
        MainWindow window(folder.dir.path());
        startAndFrame(window);
        if (designedSizeFits(window, frameOf(window))) {
            checkDesignedLayout(window);
            return;
        }
        // A smaller screen: the whole window inside the available area, the designed proportions
        // kept (to a pixel of truncation), every control inside the client area.
        QVERIFY(availableArea(window).contains(window.frameGeometry()));
        QVERIFY(window.width() < kDesignedClient.width());
        QVERIFY(std::abs(window.width() * kDesignedClient.height() -
                         window.height() * kDesignedClient.width()) <= kDesignedClient.width());
        checkInsideClientArea(window);
    }

    void everyControlStaysInsideAtEverySizeAndTheStartLayoutComesBack() {
        ProgramFolder folder;
        MainWindow window(folder.dir.path());
        startAndFrame(window);
        const QSize start = window.size();
        const QSize frame = frameOf(window);
        const QRect area = availableArea(window);
        const QSize largest = area.size() - frame;
        for (const QSize size : {QSize(1000, 600), QSize(1800, 950), QSize(700, 400)}) {
            resizeAndWait(window, size.boundedTo(largest));
            checkInsideClientArea(window);
            if (QTest::currentTestFailed()) return;
        }
        window.showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized() && window.width() > 700, 5000);
        QTest::qWait(50);
        checkInsideClientArea(window);
        window.showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isMaximized(), 5000);
        resizeAndWait(window, start);
        checkInsideClientArea(window);
        if (start == kDesignedClient) checkDesignedLayout(window);
    }

    // At the start size (the designed one, or the screen's on a small screen), and smaller, where
    // the fonts shrink with the controls.
    void everyCaptionFitsItsControlAtEverySize() {
        ProgramFolder folder;
        MainWindow window(folder.dir.path());
        startAndFrame(window);
        checkCaptionsFit(window);
        if (QTest::currentTestFailed()) return;
        resizeAndWait(window, QSize(1000, 600));
        checkCaptionsFit(window);
    }

    // Tab goes through every control in reading order, Shift+Tab back; Tab leaves the record box
    // without typing into it; Enter on a table row opens its assets.
    void theKeyboardReachesEveryControlInReadingOrder() {
        ProgramFolder folder;
        MainWindow window(folder.dir.path());
        startAndFrame(window);
        QSignalSpy loaded(&window, &MainWindow::loadFinished);
        static_cast<QPushButton*>(control(window, "按钮载入LTA"))->click();
        QVERIFY(loaded.wait(10000));
        window.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 5000);

        QStringList reading;
        for (const char* name :
             {"编辑框武器名", "按钮载入LTA", "编辑框_REZ解包路径", "按钮保存REZ路径",
              "按钮导出数据", "编辑框搜索的武器名", "组合框_搜索类型", "选择框_导出_PV_模型和贴图",
              "选择框_导出_单_模型和贴图", "选择框_导出_PV_RS", "选择框_导出_单_RS",
              "选择框_导出_武器参数文本", "超级列表框武器名1", "编辑框临时1"})
            reading << QString::fromUtf8(name);
        control(window, "编辑框武器名")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control(window, "编辑框武器名"));
        auto* record = static_cast<QPlainTextEdit*>(control(window, "编辑框临时1"));
        const QString recordText = record->toPlainText();
        QStringList visited;
        for (int i = 0; i < reading.size(); ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, reading);
        QCOMPARE(QApplication::focusWidget(), control(window, "编辑框武器名"));  // round again
        QCOMPARE(record->toPlainText(), recordText);
        QStringList back;
        for (int i = 0; i < reading.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            back.prepend(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(back, reading);

        auto* table = static_cast<QTableView*>(control(window, "超级列表框武器名1"));
        table->setFocus();
        table->selectRow(1);
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_VERIFY(window.findChild<qm318::AssetsDialog*>() != nullptr);
        window.findChild<qm318::AssetsDialog*>()->close();
    }
};

QTEST_MAIN(WindowOnScreenTest)
#include "window_on_screen_test.moc"
