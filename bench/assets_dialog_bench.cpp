// The assets dialog opened from the main window (a double click on a row of the 8,000-weapon
// sample, its REZ tree on disk): to the list shown, to the statuses looked up, and to the last
// thumbnail, with the longest single step the window's thread took meanwhile.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/assets_dialog.h"
#include "app/main_window.h"
#include "loader/weapon_table_loader.h"
#include "sample_data.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct SampleProgram {
    fs::path path = fs::temp_directory_path() / "qm318-assets-dialog-bench";
    std::unique_ptr<MainWindow> window;
    QTableView* table = nullptr;

    SampleProgram() {
        fs::remove_all(path);
        fs::create_directories(path);
        SampleOptions options;
        options.crlf = true;
        const std::string lta = generateSampleLta(options);
        std::ofstream(path / "QM318.LTA", std::ios::binary)
            .write(lta.data(), std::streamsize(lta.size()));
        writeSampleRezTree(*buildWeaponTable(lta), path / "rez", RezTreeOptions{});
        std::ofstream(path / "REZ解包路径.txt") << (path / "rez").native();
        window = std::make_unique<MainWindow>(path);
        window->startUp();
        window->show();
        QEventLoop loop;
        QObject::connect(window.get(), &MainWindow::loadFinished, &loop, &QEventLoop::quit);
        window->findChild<QPushButton*>(QStringLiteral("按钮载入LTA"))->click();
        loop.exec();
        table = window->findChild<QTableView*>(QStringLiteral("超级列表框武器名1"));
    }
    ~SampleProgram() {
        // Destroyed at exit, after the QApplication of main: a window can no longer be destroyed
        // then, and the process's end takes it.
        if (QCoreApplication::instance() == nullptr) {
            [[maybe_unused]] MainWindow* left = window.release();
        } else {
            window.reset();
        }
        fs::remove_all(path);
    }
};

SampleProgram& program() {
    static SampleProgram sample;
    return sample;
}

enum class Until { ListShown, StatusesShown, ThumbnailsShown };

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_AssetsDialog(benchmark::State& state, Until until) {
    SampleProgram& sample = program();
    // The first dialog of a process loads the fonts of its list; that is measured apart
    // (first_open_ms), so that the steps show the work of every opening.
    static const double firstOpen = [&sample] {
        const Clock::time_point start = Clock::now();
        emit sample.table->doubleClicked(sample.table->model()->index(1, 0));
        auto* dialog = sample.window->findChild<AssetsDialog*>();
        dialog->repaint();
        while (!dialog->thumbnailsDone())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        dialog->repaint();
        delete dialog;
        return ms(Clock::now() - start);
    }();
    state.counters["first_open_ms"] = firstOpen;
    std::mt19937 rows(318);
    double longestStep = 0;
    for (auto _ : state) {
        const QModelIndex index = sample.table->model()->index(int(1 + rows() % 8000), 0);
        const Clock::time_point start = Clock::now();
        emit sample.table->doubleClicked(index);
        auto* dialog = sample.window->findChild<AssetsDialog*>();
        dialog->repaint();  // the list on screen
        if (until != Until::ListShown) {
            const auto done = [&] {
                return until == Until::StatusesShown ? dialog->statusesShown()
                                                     : dialog->thumbnailsDone();
            };
            while (!done()) {
                const Clock::time_point step = Clock::now();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                if (done()) dialog->repaint();
                longestStep = std::max(longestStep, ms(Clock::now() - step));
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        delete dialog;
    }
    state.counters["longest_step_ms"] = longestStep;
}
BENCHMARK_CAPTURE(BM_AssetsDialog, list_shown, Until::ListShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_AssetsDialog, statuses_shown, Until::StatusesShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_AssetsDialog, thumbnails_shown, Until::ThumbnailsShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

}  // namespace
}  // namespace qm318
