#pragma once
// What the window's tests share: a program folder with a data file and a REZ tree, a watcher that
// answers message boxes and folder dialogs, and small helpers to reach controls.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace window_test {

using qm318::MainWindow;
using qm318::test_support::readBytes;
using qm318::test_support::TempDir;
using qm318::test_support::utf8Of;
using qm318::test_support::utf8Path;

struct Message {
    QString caption;
    QString text;
};

// Reads and closes every message box the window shows while it is alive, so none blocks a test;
// answers a folder dialog with the folder it was given, or cancels it.
class MessageWatcher {
public:
    MessageWatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            int open = 0;
            for (const QWidget* widget : QApplication::topLevelWidgets())
                open += qobject_cast<const QMessageBox*>(widget) && widget->isVisible() ? 1 : 0;
            mostOpenAtOnce_ = std::max(mostOpenAtOnce_, open);
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages_.push_back({box->windowTitle(), box->text()});
                box->accept();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialogTitles_ << dialog->windowTitle();
                dialogFolders_ << dialog->directory().absolutePath();
                if (folderToChoose_.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(folderToChoose_);
                    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
                }
            }
        });
        timer_.start(5);
    }
    void chooseFolder(const std::filesystem::path& folder) {
        folderToChoose_ = QString::fromStdString(folder.string());
    }
    const QStringList& dialogTitles() const { return dialogTitles_; }
    // The folder each dialog started in.
    const QStringList& dialogFolders() const { return dialogFolders_; }
    int mostOpenAtOnce() const { return mostOpenAtOnce_; }
    const std::vector<Message>& messages() const { return messages_; }
    QStringList texts() const {
        QStringList all;
        for (const Message& m : messages_)
            all << m.text;
        return all;
    }

private:
    QTimer timer_;
    std::vector<Message> messages_;
    QStringList dialogTitles_;
    QStringList dialogFolders_;
    QString folderToChoose_;
    int mostOpenAtOnce_ = 0;
};

// GBK bytes of a UTF-8 text, for fixture files.
inline std::string gbk(const char* utf8) {
    return qm318::utf16ToMultiByte(QString::fromUtf8(utf8).toStdU16String(), 936, true);
}

constexpr const char* kData =
    "; preamble\n"
    "(Weapon\n (WeaponName \"AK47-黄金\" )\n (WeaponIndex 1 )\n (WeaponClass 3 )\n)\n"
    "(Weapon\n (WeaponName \"M4A1\" )\n (WeaponIndex 2 )\n (WeaponClass 4 )\n)\n"
    "(Weapon\n (WeaponName \"ak-火麒麟\" )\n (WeaponIndex 12 )\n (WeaponClass 3 )\n"
    " (PViewModelFileName \"Models\\PLAYERVIEW\\PV-AK\" )\n)\n";

// A program folder with a data file, a REZ tree and a settings file pointing at it.
struct ProgramFolder {
    TempDir dir;
    std::filesystem::path rez = dir.path() / "rez";
    std::filesystem::path settings = dir.path() / utf8Path("REZ解包路径.txt");

    explicit ProgramFolder(bool withData = true, bool withRezSetting = true) {
        if (withData) dir.write("QM318.LTA", gbk(kData));
        std::filesystem::create_directories(rez / "models" / "character");
        dir.write("rez/DUST2.DAT", "x");
        dir.write("rez/models/character/m-motion.ltb", "x");
        std::filesystem::create_directories(rez / "models" / "playerview");
        dir.write("rez/models/playerview/pv-ak.ltb", "model");
        if (withRezSetting) dir.write(utf8Of(settings.filename()), rez.string());
    }
};

template <typename T>
T* child(const MainWindow& window, const char* name) {
    T* widget = window.findChild<T*>(QString::fromUtf8(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
}

inline void loadAndWait(MainWindow& window) {
    QSignalSpy finished(&window, &MainWindow::loadFinished);
    child<QPushButton>(window, "按钮载入LTA")->click();
    QVERIFY(finished.wait(10000));
}

// A window as the program starts it, shown and with its data file loaded: the folder's own data
// file, or the one given (bytes as written).
struct LoadedWindow {
    ProgramFolder folder;
    MessageWatcher watcher;
    MainWindow window{folder.dir.path()};
    explicit LoadedWindow(const std::string& data = {}) {
        if (!data.empty()) folder.dir.write("QM318.LTA", data);
        if (!window.startUp()) qFatal("the window did not start");
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("the window was not shown");
        loadAndWait(window);
    }
};

inline QString cell(const QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

}  // namespace window_test
