// The assets dialog's 3D view: from selecting a model row to its first picture on screen, for a
// 6,000-triangle model packed as the game packs its files, with a 1024 x 1024 DXT1 texture packed
// too. Two such models take turns, so that every selection reads, unpacks and draws a model anew.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTableWidget>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/assets_dialog.h"
#include "app/model_panel.h"
#include "ltb/ltb_reader.h"
#include "sample_ltb.h"
#include "sample_lzma.h"
#include "sample_texture.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// About 6,000 triangles: three cylinders of 500 sides (2,000 triangles each with their caps), on
// the gun's texture slot.
std::string packedModel(float length) {
    sample::LtbModelSpec spec;
    sample::LtbPieceSpec piece;
    piece.name = "gun";
    sample::LtbLod lod;
    lod.textures = {2};
    for (int part = 0; part < 3; ++part) {
        sample::appendMesh(lod.mesh, sample::cylinderMesh({0, float(part) * 2, 0}, 1 + part * 0.2f,
                                                          length, sample::Axis::Z, 500));
    }
    piece.lods.push_back(std::move(lod));
    spec.pieces.push_back(std::move(piece));
    return sample::packLzmaAlone(sample::writeLtb(spec));
}

void BM_ModelRowToPicture(benchmark::State& state) {
    const fs::path rez = fs::temp_directory_path() / "qm318-model-view-bench";
    fs::remove_all(rez);
    writeFile(rez / "A.LTB", packedModel(20));
    writeFile(rez / "B.LTB", packedModel(24));
    writeFile(rez / "skin.dtx", sample::packLzmaAlone(encodeSampleDtx(samplePicture(5, 1024, 1024),
                                                                      DtxFormat::Dxt1, "skin")));
    // The PV model's column and its first skin's, twice: a model each, the texture they draw.
    const std::vector<AssetFile> files = {{12, "A.LTB", "A.LTB", false},
                                          {13, "skin.dtx", "skin.dtx", false},
                                          {17, "B.LTB", "B.LTB", false},
                                          {27, "skin.dtx", "skin.dtx", false}};
    AssetsDialog dialog("1", "bench", files, rez.string() + "\\");
    dialog.show();
    while (!dialog.thumbnailsDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("资源列表"));
    ModelPanel* panel = dialog.modelPanel();
    int row = 2;
    for (auto _ : state) {
        row = row == 0 ? 2 : 0;
        bool shown = false;
        const QMetaObject::Connection connection =
            QObject::connect(panel, &ModelPanel::frameShown, [&shown] { shown = true; });
        const Clock::time_point start = Clock::now();
        list->selectRow(row);
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        panel->repaint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        QObject::disconnect(connection);
    }
    const LtbReadResult model = loadLtbFile(rez / "A.LTB");
    state.counters["triangles"] =
        model.model ? double(model.model->pieces[0].indices.size() / 3) : 0;
    fs::remove_all(rez);
}
BENCHMARK(BM_ModelRowToPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
}  // namespace qm318
