// Exporting a model as large as the game's first-person ones come (16 pieces of 4,096 vertices and
// 8,192 triangles each) as OBJ and as glTF, without a texture and with a 1024 x 1024 one (whose
// PNG encoding then takes most of the time).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "model_export/gltf_writer.h"
#include "model_export/obj_writer.h"
#include "sample_texture.h"

namespace qm318 {
namespace {

// A wavy 64 x 64 grid of vertices.
LtbPiece gridPiece(int number) {
    // Each piece is a 64 x 64 grid, so 4,096 vertices and 63 x 63 cells of two triangles each.
    LtbPiece piece;
    piece.name = "piece " + std::to_string(number);
    piece.type = RenderObjectType::Rigid;
    piece.textureSlots = {0};
    constexpr int kSide = 64;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Adding the piece number to x shifts the wave's phase, so no two pieces have the same
            // surface.
            const float z = std::sin(float(x + number) * 0.3f) * std::cos(float(y) * 0.2f);
            // Each piece is lifted by its number along y, so the 16 grids are laid one unit apart.
            piece.positions.push_back({x * 0.37f, y * 0.29f + float(number), z});
            piece.normals.push_back({0.1f * z, 0.2f, -1});
            // UVs run from 0 to 1 inclusive: x = 63 gives 63 / 63 = 1.
            piece.uvs.push_back({x / float(kSide - 1), y / float(kSide - 1)});
        }
    }
    for (int y = 0; y + 1 < kSide; ++y) {
        for (int x = 0; x + 1 < kSide; ++x) {
            // The largest index is 63 * 64 + 63 = 4,095, which fits a 16-bit index.
            const auto at = [](int col, int row) { return std::uint16_t(row * kSide + col); };
            // Cell (x, y) gives two triangles sharing the diagonal from (x, y) to (x + 1, y + 1).
            piece.indices.insert(piece.indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1),
                                                       at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    }
    return piece;
}

const LtbModel& largeModel() {
    // The model is built once, on the first call, so its construction never falls inside a timed
    // loop and every benchmark exports the same model.
    static const LtbModel model = [] {
        LtbModel m;
        for (int i = 0; i < 16; ++i)
            m.pieces.push_back(gridPiece(i));
        return m;
    }();
    return model;
}

std::vector<PieceLook> looks(bool textured) {
    // The static texture outlives every returned look, so the pointers stored below stay valid.
    static const RgbaImage texture = samplePicture(318, 1024, 1024);
    // One look per piece; untextured runs leave each look's texture unset.
    std::vector<PieceLook> pieces(largeModel().pieces.size());
    if (textured) {
        for (PieceLook& piece : pieces)
            piece.texture = &texture;
    }
    return pieces;
}

void BM_ExportObj(benchmark::State& state, bool textured) {
    const std::vector<PieceLook> pieces = looks(textured);
    for (auto _ : state) {
        ObjExport exported = exportObj(largeModel(), pieces, "model");
        // DoNotOptimize keeps the export from being discarded as unused.
        benchmark::DoNotOptimize(exported.obj.data());
    }
}
BENCHMARK_CAPTURE(BM_ExportObj, untextured, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportObj, textured_1024, true)->Unit(benchmark::kMillisecond);

void BM_ExportGlb(benchmark::State& state, bool textured) {
    const std::vector<PieceLook> pieces = looks(textured);
    for (auto _ : state) {
        GlbExport exported = exportGlb(largeModel(), pieces, "model");
        benchmark::DoNotOptimize(exported.bytes.data());
    }
}
BENCHMARK_CAPTURE(BM_ExportGlb, untextured, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportGlb, textured_1024, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm318
