// Time from a click on the load button to the window accepting input again, with the table
// filled: the data file is converted on disk by unix2dos when it has LF line breaks.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/compare_dialog.h"
#include "app/main_window.h"
#include "app/pattern_search_toggle.h"
#include "app/weapon_table_model.h"
#include "sample_data.h"

namespace qm318 {
namespace {

struct DemoFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "qm318-window-bench";
    std::string data;

    explicit DemoFolder(bool crlf, std::size_t records = 8000) {
        std::filesystem::create_directories(path / "rez");
        std::ofstream(path / "rez" / "DUST2.DAT").put('x');
        std::ofstream(path / "REZ解包路径.txt") << (path / "rez").native();
        SampleOptions options;
        options.crlf = crlf;
        options.records = records;
        data = generateSampleLta(options);
        writeData();
    }
    ~DemoFolder() { std::filesystem::remove_all(path); }
    void writeData() const {
        std::ofstream(path / "QM318.LTA", std::ios::binary)
            .write(data.data(), std::streamsize(data.size()));
    }
};

void BM_WindowLoad(benchmark::State& state, bool crlf, std::size_t records) {
    const DemoFolder folder(crlf, records);
    MainWindow window(folder.path);
    if (!window.startUp()) {
        state.SkipWithError("start-up failed");
        return;
    }
    window.show();
    auto* load = window.findChild<QPushButton*>(QStringLiteral("按钮载入LTA"));
    for (auto _ : state) {
        state.PauseTiming();
        folder.writeData();  // unix2dos converts it in place at every load
        state.ResumeTiming();
        QEventLoop loop;
        QObject::connect(&window, &MainWindow::loadFinished, &loop, &QEventLoop::quit);
        load->click();
        loop.exec();
    }
}
BENCHMARK_CAPTURE(BM_WindowLoad, 8000_lf, false, 8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_WindowLoad, 8000_crlf, true, 8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_WindowLoad, 80000_lf, false, 80'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_WindowLoad, 80000_crlf, true, 80'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Signals once the widget has been painted after arm() was called.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    void arm(QEventLoop* loop) {
        loop_ = loop;
        armed_ = false;
    }
    void armNow() { armed_ = true; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (armed_ && loop_ != nullptr && event->type() == QEvent::Paint) {
            // The paint itself runs after this filter; quitting then leaves the loop once it ends.
            QTimer::singleShot(0, loop_, &QEventLoop::quit);
            loop_ = nullptr;
        }
        return false;
    }

private:
    QEventLoop* loop_ = nullptr;
    bool armed_ = false;
};

// What a user sees: from the click on the load button to the table's rows painted on the screen,
// the paint that follows the load included. Meant for a real display (Xvfb with a window manager,
// see scripts/bench), where painting goes through the X server.
void BM_WindowLoadToPainted(benchmark::State& state, bool crlf, std::size_t records) {
    const DemoFolder folder(crlf, records);
    MainWindow window(folder.path);
    if (!window.startUp()) {
        state.SkipWithError("start-up failed");
        return;
    }
    window.show();
    auto* load = window.findChild<QPushButton*>(QStringLiteral("按钮载入LTA"));
    auto* table = window.findChild<QTableView*>(QStringLiteral("超级列表框武器名1"));
    PaintWatch watch(table->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        folder.writeData();
        QApplication::processEvents();
        state.ResumeTiming();
        QEventLoop loop;
        watch.arm(&loop);
        QObject::connect(&window, &MainWindow::loadFinished, &loop, [&watch] { watch.armNow(); });
        load->click();
        loop.exec();
    }
}
BENCHMARK_CAPTURE(BM_WindowLoadToPainted, 8000_lf, false, 8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_WindowLoadToPainted, 8000_crlf, true, 8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Starts the window on the folder and loads its data file; false when it does not start.
bool startAndLoad(MainWindow& window, benchmark::State& state) {
    if (!window.startUp()) {
        state.SkipWithError("start-up failed");
        return false;
    }
    window.show();
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::loadFinished, &loop, &QEventLoop::quit);
    window.findChild<QPushButton*>(QStringLiteral("按钮载入LTA"))->click();
    loop.exec();
    return true;
}

// One keystroke in the search box over the 80,000-row table: the filter, the filtered view's reset
// and its repaint, all of which happen before the next frame.
void BM_WindowSearchKeystroke(benchmark::State& state) {
    const DemoFolder folder(true, 80'000);
    MainWindow window(folder.path);
    if (!startAndLoad(window, state)) return;
    auto* searchBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框搜索的武器名"));
    auto* filtered = window.findChild<QTableView*>(QStringLiteral("超级列表框武器名2"));
    const QString queries[] = {QStringLiteral("m"), QStringLiteral("m4"), QStringLiteral("黑"),
                               QStringLiteral("黑龙")};
    std::size_t next = 0;
    for (auto _ : state) {
        searchBox->setText(queries[next++ % std::size(queries)]);
        filtered->viewport()->repaint();
    }
    state.counters["rows"] = double(filtered->model()->rowCount());
}
BENCHMARK(BM_WindowSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pattern search over the 80,000-row table as the window runs it. "simple": the keystroke to the
// filtered rows shown and painted (the search runs on a worker, the result comes back as an
// event). "hostile_window_thread": what a pattern that exhausts the engine on every row costs the
// window thread itself, the keystroke handled and the worker started; the worker's search is
// cancelled between iterations.
void BM_WindowPatternKeystroke(benchmark::State& state, bool hostile) {
    const DemoFolder folder(true, 80'000);
    MainWindow window(folder.path);
    if (!startAndLoad(window, state)) return;
    auto* searchBox = window.findChild<QLineEdit*>(QStringLiteral("编辑框搜索的武器名"));
    auto* filtered = window.findChild<QTableView*>(QStringLiteral("超级列表框武器名2"));
    searchBox->findChild<PatternSearchToggle*>()->setOn(true);
    const QString simple[] = {QStringLiteral("^m4.*黑龙"), QStringLiteral("^ak.*金$")};
    const QString hostileOnes[] = {QStringLiteral("^(.*)*[#!]$"), QStringLiteral("^(.*)*[#?]$")};
    std::size_t next = 0;
    for (auto _ : state) {
        if (hostile) {
            searchBox->setText(hostileOnes[next++ % std::size(hostileOnes)]);
            state.PauseTiming();
            searchBox->setText(QString());  // the plain full table again; the worker stops
            state.ResumeTiming();
            continue;
        }
        QEventLoop loop;
        QObject::connect(&window, &MainWindow::searchFinished, &loop, &QEventLoop::quit);
        searchBox->setText(simple[next++ % std::size(simple)]);
        loop.exec();
        filtered->viewport()->repaint();
    }
}
BENCHMARK_CAPTURE(BM_WindowPatternKeystroke, simple, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowPatternKeystroke, hostile_window_thread, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The comparison of the loaded 8,000-record table with its sample update, as the window runs it
// once the file is chosen: from the dialog's opening to its summary shown. "longest_step_ms" is
// the longest the window thread itself worked in one go (opening the dialog, filling its list).
void BM_WindowCompare(benchmark::State& state) {
    const DemoFolder folder(true, 8000);
    SampleOptions options;
    options.records = 8000;
    options.crlf = true;  // as the loaded file was made
    const std::filesystem::path updated = folder.path / "updated.lta";
    {
        const std::string bytes = generateSampleUpdate(folder.data, options).bytes;
        std::ofstream(updated, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    MainWindow window(folder.path);
    if (!startAndLoad(window, state)) return;
    const WeaponTablePtr table =
        static_cast<const WeaponTableModel*>(
            window.findChild<QTableView*>(QStringLiteral("超级列表框武器名1"))->model())
            ->rows()
            .table;
    std::vector<double> openings;
    double longestGap = 0;
    for (auto _ : state) {
        const auto opened = std::chrono::steady_clock::now();
        CompareDialog dialog(table, updated, QStringLiteral("updated.lta"));
        dialog.show();
        openings.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened)
                .count());
        // The window thread's longest stretch without handling events: the gap between two ticks
        // of a timer that asks for one every millisecond.
        QEventLoop loop;
        QObject::connect(&dialog, &CompareDialog::comparisonShown, &loop, &QEventLoop::quit);
        QTimer ticks;
        auto last = std::chrono::steady_clock::now();
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            longestGap =
                std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        ticks.start(1);
        loop.exec();
        const auto end = std::chrono::steady_clock::now();
        longestGap =
            std::max(longestGap, std::chrono::duration<double, std::milli>(end - last).count());
    }
    std::sort(openings.begin(), openings.end());
    state.counters["opening_median_ms"] = openings[openings.size() / 2];
    state.counters["longest_gap_ms"] = longestGap;
}
BENCHMARK(BM_WindowCompare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace qm318

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
