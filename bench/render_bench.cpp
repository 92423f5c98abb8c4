// One frame of a textured model of 20,000 triangles at 800 x 600, as the 3D view draws it: a
// subdivided box, a cylinder and a sphere sharing one 512 x 512 texture (with a cut-out corner),
// seen at an angle so that they fill much of the picture.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/software_renderer.h"
#include "sample_texture.h"

namespace qm318 {
namespace {

struct Mesh {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint16_t> indices;

    // A grid of rows x columns cells over point(s, t), s and t from 0 to 1; each cell two
    // triangles wound so that their front faces the way point's normal does.
    template <typename Point>
    void addGrid(int rows, int columns, Point point) {
        const auto first = std::uint16_t(positions.size());
        for (int r = 0; r <= rows; ++r) {
            for (int c = 0; c <= columns; ++c) {
                const float s = float(c) / float(columns), t = float(r) / float(rows);
                const auto [position, normal] = point(s, t);
                positions.push_back(position);
                normals.push_back(normal);
                uvs.push_back({s * 2, t});
            }
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const auto at = [&](int rr, int cc) {
                    return std::uint16_t(first + rr * (columns + 1) + cc);
                };
                indices.insert(indices.end(), {at(r, c), at(r, c + 1), at(r + 1, c), at(r, c + 1),
                                               at(r + 1, c + 1), at(r + 1, c)});
            }
        }
    }
};

struct Frame {
    Vec3 position, normal;
};

constexpr float kPi = 3.14159265f;

std::vector<Mesh> benchModel() {
    std::vector<Mesh> meshes(3);
    // A box 4 x 1.2 x 0.8, each side 25 x 25 cells.
    const Vec3 axes[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    const Vec3 half{2, 0.6f, 0.4f};
    for (const auto& [n, u, v] : axes) {
        meshes[0].addGrid(25, 25, [&](float s, float t) {
            const auto coordinate = [&](float nn, float uu, float vv, float h) {
                return (nn + uu * (2 * s - 1) + vv * (2 * t - 1)) * h;
            };
            return Frame{{coordinate(n.x, u.x, v.x, half.x), coordinate(n.y, u.y, v.y, half.y),
                          coordinate(n.z, u.z, v.z, half.z)},
                         n};
        });
    }
    // A cylinder along +X in front of the box: radius 0.25, 96 x 33 cells.
    meshes[1].addGrid(33, 96, [](float s, float t) {
        const float a = s * 2 * kPi;
        return Frame{{2 + t * 2.5f, 0.2f + 0.25f * std::cos(a), 0.25f * std::sin(a)},
                     {0, std::cos(a), std::sin(a)}};
    });
    // A sphere above the box: radius 0.7, 64 x 48 cells.
    meshes[2].addGrid(48, 64, [](float s, float t) {
        const float a = s * 2 * kPi, b = t * kPi;
        const Vec3 n{std::sin(b) * std::cos(a), std::cos(b), std::sin(b) * std::sin(a)};
        return Frame{{-0.8f + 0.7f * n.x, 1.1f + 0.7f * n.y, 0.7f * n.z}, n};
    });
    return meshes;
}

void BM_RenderFrame(benchmark::State& state) {
    static const RgbaImage texture = samplePicture(318, 512, 512);
    static const std::vector<Mesh> model = benchModel();
    std::vector<RenderMesh> meshes;
    std::size_t triangles = 0;
    for (const Mesh& mesh : model) {
        meshes.push_back({mesh.positions, mesh.normals, mesh.uvs, mesh.indices, &texture});
        triangles += mesh.indices.size() / 3;
    }
    const Bounds frame{{-2, -0.6f, -0.7f}, {4.5f, 1.8f, 0.7f}, false};
    RenderSettings settings;
    settings.width = 800;
    settings.height = 600;
    settings.camera = {35, 20, 1.3f, 0, 0};
    settings.threads = unsigned(state.range(0));
    settings.wireframe = state.range(1) != 0;
    for (auto _ : state) {
        RgbaImage image = renderMeshes(meshes, frame, settings);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"threads", "wireframe"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qm318
