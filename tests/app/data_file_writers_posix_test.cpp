// The window keeps no hold on its data file: while it shows the table, another program rewrites
// and truncates the file at once, also while the window's process is stopped, and the window
// lives on with its table as it was.
//
// The window runs in a process of its own: this program started again with --show-table FOLDER,
// which loads FOLDER's data file in a MainWindow on the offscreen platform, then answers every
// line read from its input with the table's row count and a checksum of its cells and records.

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/weapon_table_model.h"
#include "app/window_test_support.h"
#include "sample_data.h"

using namespace window_test;

namespace {

constexpr const char* kShowTable = "--show-table";
constexpr std::size_t kRecords = 2000;

// FNV-1a over every cell and record text of the table, each followed by a zero byte.
std::uint64_t tableChecksum(const qm318::WeaponTable& table) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](std::string_view bytes) {
        for (const char byte : bytes)
            hash = (hash ^ std::uint8_t(byte)) * 1099511628211ull;
        hash = hash * 1099511628211ull;
    };
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        for (const std::string_view cell : table.cells(row))
            add(cell);
        add(table.recordText(row));
    }
    return hash;
}

// The child: the window, loaded, answering for its full table.
int showTable(int argc, char** argv, const char* folder) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindow window{std::filesystem::path(folder)};
    if (!window.startUp()) return 2;
    window.show();
    QEventLoop loaded;
    QObject::connect(&window, &MainWindow::loadFinished, &loaded, &QEventLoop::quit);
    child<QPushButton>(window, "按钮载入LTA")->click();
    loaded.exec();
    const auto* model = qobject_cast<const qm318::WeaponTableModel*>(
        child<QTableView>(window, "超级列表框武器名1")->model());
    std::string request = "loaded";
    do {
        const qm318::WeaponTablePtr& table = model->rows().table;
        std::cout << table->rowCount() << ' ' << tableChecksum(*table) << std::endl;
    } while (std::getline(std::cin, request));
    return 0;
}

// The window's process, seen from the test: started, asked, stopped, resumed, and killed at the
// end.
class WindowProcess {
public:
    explicit WindowProcess(const std::filesystem::path& folder) {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string folderText = folder.string();
        char* const argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(kShowTable),
                              const_cast<char*>(folderText.c_str()), nullptr};
        if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
    }
    ~WindowProcess() {
        ::close(input_);
        ::close(output_);
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    WindowProcess(const WindowProcess&) = delete;
    WindowProcess& operator=(const WindowProcess&) = delete;

    // The next answer ("rows checksum"), or nothing when none comes within a minute.
    std::optional<std::string> answer() {
        std::string line;
        for (;;) {
            pollfd ready{output_, POLLIN, 0};
            if (::poll(&ready, 1, 60'000) <= 0) return std::nullopt;
            char byte = 0;
            if (::read(output_, &byte, 1) != 1) return std::nullopt;
            if (byte == '\n') return line;
            line += byte;
        }
    }
    std::optional<std::string> ask() {
        if (::write(input_, "checksum\n", 9) != 9) return std::nullopt;
        return answer();
    }
    bool stop() {
        int status = 0;
        return ::kill(pid_, SIGSTOP) == 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ &&
               WIFSTOPPED(status);
    }
    bool resume() { return ::kill(pid_, SIGCONT) == 0; }
    // How the process ended, or "running".
    std::string state() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return "running";
        ended_ = true;
        if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
        return "exited with " + std::to_string(WEXITSTATUS(status));
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ended_ = false;
};

QByteArray describe(const std::optional<std::string>& answer, WindowProcess& window) {
    return QByteArray::fromStdString(answer ? "answered " + *answer
                                            : "no answer; " + window.state());
}

}  // namespace

class DataFileWritersTest : public QObject {
    Q_OBJECT
private slots:
    void anotherProgramRewritesAndTruncatesTheFileAtOnce_data() {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("window running") << false;
        QTest::newRow("window stopped, then resumed") << true;
    }
    void anotherProgramRewritesAndTruncatesTheFileAtOnce() {
        QFETCH(bool, stopped);
        ProgramFolder folder;
        const std::filesystem::path file = folder.dir.write(
            "QM318.LTA", qm318::generateSampleLta({.records = kRecords, .crlf = true}));
        WindowProcess window(folder.dir.path());
        const std::optional<std::string> before = window.answer();
        QVERIFY2(before, describe(before, window));
        QVERIFY2(before->starts_with(std::to_string(kRecords + 2) + ' '), before->c_str());
        if (stopped) QVERIFY(window.stop());

        // Rewritten in place: an open that would have to wait fails at once instead.
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
        QVERIFY2(fd >= 0, std::strerror(errno));
        const std::string replacement(3 * 4096, 'x');
        const ssize_t written = ::write(fd, replacement.data(), replacement.size());
        ::close(fd);
        QCOMPARE(written, ssize_t(replacement.size()));
        // Then cut short.
        QVERIFY2(::truncate(file.c_str(), 100) == 0, std::strerror(errno));
        QCOMPARE(readBytes(file), replacement.substr(0, 100));

        if (stopped) QVERIFY(window.resume());
        const std::optional<std::string> after = window.ask();
        QVERIFY2(after, describe(after, window));
        QCOMPARE(QByteArray::fromStdString(*after), QByteArray::fromStdString(*before));
        QCOMPARE(QByteArray::fromStdString(window.state()), QByteArray("running"));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kShowTable) == 0) return showTable(argc, argv, argv[2]);
    QApplication app(argc, argv);
    DataFileWritersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "data_file_writers_posix_test.moc"
