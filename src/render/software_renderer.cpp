#include "render/software_renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "render/rasterizer.h"
#include "render/triangle_setup.h"

namespace qm318 {
namespace {

// Rows a band has: small enough that the threads share the work evenly, large enough that a
// triangle seldom spans many bands.
constexpr std::int32_t kBandRows = 16;
constexpr std::size_t kVerticesPerTask = 4096;
constexpr std::size_t kTrianglesPerTask = 1024;
constexpr unsigned kMaxThreads = 64;

// Runs task(0) to task(count - 1) on up to `threads` threads (this one among them), each taking
// the next task not yet taken. An exception thrown by a task is thrown again here.
void runTasks(unsigned threads, std::size_t count, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                task(i);
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, count);
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads there are do the work
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure) std::rethrow_exception(failure);
}

// A stretch of one mesh's vertices or triangles that one task handles.
struct Stretch {
    std::size_t mesh, first, count;
};

template <typename CountOf>
std::vector<Stretch> stretches(std::size_t meshes, std::size_t perTask, CountOf countOf) {
    std::vector<Stretch> result;
    for (std::size_t mesh = 0; mesh < meshes; ++mesh) {
        const std::size_t total = countOf(mesh);
        for (std::size_t first = 0; first < total; first += perTask)
            result.push_back({mesh, first, std::min(perTask, total - first)});
    }
    return result;
}

bool isFinite(float x) {
    return x - x == 0;  // false for infinities and NaN
}

std::uint32_t packed(Rgba8 colour) {
    return std::uint32_t(colour.r) | std::uint32_t(colour.g) << 8 | std::uint32_t(colour.b) << 16 |
           std::uint32_t(colour.a) << 24;
}

// What a mesh draws with, checked once.
struct MeshLook {
    std::optional<TextureSampler> texture;
    std::uint32_t colour = 0;
    bool normals = false;
    bool uvs = false;
};

MeshLook lookOf(const RenderMesh& mesh) {
    MeshLook look;
    look.texture = TextureSampler::of(mesh.texture);
    look.colour = packed(mesh.colour) | 0xff000000u;
    look.normals = mesh.normals.size() == mesh.positions.size();
    look.uvs = mesh.uvs.size() == mesh.positions.size();
    return look;
}

ViewVertex viewVertex(const PictureFrame& frame, const RenderMesh& mesh, const MeshLook& look,
                      std::size_t i) {
    ViewVertex vertex;
    const Vec3 p = toView(frame.view, mesh.positions[i]);
    if (!isFinite(p.x) || !isFinite(p.y) || !isFinite(p.z)) {
        vertex.outcode = kNotFinite;
        return vertex;
    }
    vertex.x = p.x;
    vertex.y = p.y;
    vertex.z = p.z;
    if (look.uvs) {
        vertex.u = isFinite(mesh.uvs[i].u) ? mesh.uvs[i].u : 0;
        vertex.v = isFinite(mesh.uvs[i].v) ? mesh.uvs[i].v : 0;
    }
    if (look.normals) {
        const Vec3 n = rotateToView(frame.view, mesh.normals[i]);
        const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
        // A zero normal (the model has none) leaves the face's.
        if (lengthSquared > 0 && lengthSquared < 1e38f)
            vertex.light =
                kAmbientLight + kDiffuseLight * (std::fabs(n.z) / std::sqrt(lengthSquared));
    }
    placeInPicture(frame, vertex);
    return vertex;
}

// What one task of triangles set up, and for each band the positions of those it reaches.
struct TaskOutput {
    std::vector<SetUpTriangle> triangles;
    std::vector<SetUpLine> lines;
    std::vector<std::uint32_t> bandStarts;  // items of band b: bandItems[bandStarts[b] ...]
    std::vector<std::uint32_t> bandItems;
};

std::int32_t lastRowOf(const SetUpTriangle& t) {
    return t.maxY;
}
std::int32_t firstRowOf(const SetUpTriangle& t) {
    return t.minY;
}
std::int32_t firstRowOf(const SetUpLine& l) {
    return (std::min(l.fromY, l.toY) + 128) >> 8;
}
std::int32_t lastRowOf(const SetUpLine& l) {
    return (std::max(l.fromY, l.toY) + 128) >> 8;
}

// Sorts the items by the bands they reach (counting sort: the items keep their order).
template <typename Item>
void sortIntoBands(const std::vector<Item>& items, std::int32_t bands, TaskOutput& out) {
    const auto bandRange = [bands](const Item& item) {
        const std::int32_t first = std::clamp(firstRowOf(item) / kBandRows, 0, bands - 1);
        const std::int32_t last = std::clamp(lastRowOf(item) / kBandRows, 0, bands - 1);
        return std::pair{first, last};
    };
    out.bandStarts.assign(std::size_t(bands) + 1, 0);
    for (const Item& item : items) {
        const auto [first, last] = bandRange(item);
        for (std::int32_t b = first; b <= last; ++b)
            ++out.bandStarts[std::size_t(b) + 1];
    }
    for (std::size_t b = 1; b < out.bandStarts.size(); ++b)
        out.bandStarts[b] += out.bandStarts[b - 1];
    out.bandItems.resize(out.bandStarts.back());
    std::vector<std::uint32_t> filled(out.bandStarts.begin(), out.bandStarts.end() - 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto [first, last] = bandRange(items[i]);
        for (std::int32_t b = first; b <= last; ++b)
            out.bandItems[filled[std::size_t(b)]++] = std::uint32_t(i);
    }
}

}  // namespace

RgbaImage renderMeshes(std::span<const RenderMesh> meshes, const Bounds& frameBox,
                       const RenderSettings& settings) {
    RgbaImage image;
    image.width = std::min(settings.width, kMaxPictureSide);
    image.height = std::min(settings.height, kMaxPictureSide);
    if (image.width == 0 || image.height == 0) return image;
    image.pixels.resize(std::size_t(image.width) * image.height * 4);
    std::unique_ptr<float[]> depths(new float[std::size_t(image.width) * image.height]);

    PictureFrame frame;
    frame.view = makeView(frameBox, settings.camera, image.width, image.height);
    frame.width = std::int32_t(image.width);
    frame.height = std::int32_t(image.height);
    unsigned threads =
        settings.threads != 0 ? settings.threads : std::thread::hardware_concurrency();
    threads = std::clamp(threads, 1u, kMaxThreads);

    std::vector<MeshLook> looks;
    for (const RenderMesh& mesh : meshes)
        looks.push_back(lookOf(mesh));
    std::vector<std::vector<ViewVertex>> vertices(meshes.size());
    for (std::size_t m = 0; m < meshes.size(); ++m)
        vertices[m].resize(meshes[m].positions.size());
    const std::vector<Stretch> vertexTasks = stretches(
        meshes.size(), kVerticesPerTask, [&](std::size_t m) { return meshes[m].positions.size(); });
    runTasks(threads, vertexTasks.size(), [&](std::size_t task) {
        const Stretch& s = vertexTasks[task];
        for (std::size_t i = s.first; i < s.first + s.count; ++i)
            vertices[s.mesh][i] = viewVertex(frame, meshes[s.mesh], looks[s.mesh], i);
    });

    const std::int32_t bands = (frame.height + kBandRows - 1) / kBandRows;
    const std::vector<Stretch> triangleTasks =
        stretches(meshes.size(), kTrianglesPerTask,
                  [&](std::size_t m) { return meshes[m].indices.size() / 3; });
    std::vector<TaskOutput> outputs(triangleTasks.size());
    runTasks(threads, triangleTasks.size(), [&](std::size_t task) {
        const Stretch& s = triangleTasks[task];
        const RenderMesh& mesh = meshes[s.mesh];
        const MeshLook& look = looks[s.mesh];
        const std::vector<ViewVertex>& meshVertices = vertices[s.mesh];
        const TriangleLook triangleLook{look.texture ? &*look.texture : nullptr, look.colour};
        TaskOutput& out = outputs[task];
        for (std::size_t t = s.first; t < s.first + s.count; ++t) {
            const std::uint16_t* index = &mesh.indices[t * 3];
            if (index[0] >= meshVertices.size() || index[1] >= meshVertices.size() ||
                index[2] >= meshVertices.size())
                continue;
            ViewVertex corners[3] = {meshVertices[index[0]], meshVertices[index[1]],
                                     meshVertices[index[2]]};
            if ((corners[0].outcode | corners[1].outcode | corners[2].outcode) & kNotFinite)
                continue;
            if (settings.cullBackFaces && isBackFacing(corners[0], corners[1], corners[2]))
                continue;
            if (settings.wireframe) {
                setUpEdges(frame, corners, look.colour, out.lines);
            } else {
                lightFromFace(corners);
                setUpTriangle(frame, corners, triangleLook, out.triangles);
            }
        }
        if (settings.wireframe) {
            sortIntoBands(out.lines, bands, out);
        } else {
            sortIntoBands(out.triangles, bands, out);
        }
    });

    const std::uint32_t background = packed(settings.background);
    runTasks(threads, std::size_t(bands), [&](std::size_t b) {
        Band band;
        band.pixels = image.pixels.data();
        band.depths = depths.get();
        band.width = frame.width;
        band.firstRow = std::int32_t(b) * kBandRows;
        band.endRow = std::min(band.firstRow + kBandRows, frame.height);
        const std::size_t first = std::size_t(band.firstRow) * image.width;
        const std::size_t end = std::size_t(band.endRow) * image.width;
        for (std::size_t i = first; i < end; ++i)
            storePixel(band.pixels, i, background);
        std::fill(depths.get() + first, depths.get() + end, 0.0f);
        for (const TaskOutput& out : outputs) {
            for (std::uint32_t k = out.bandStarts[b]; k < out.bandStarts[b + 1]; ++k) {
                if (settings.wireframe) {
                    drawLine(out.lines[out.bandItems[k]], band);
                } else {
                    drawTriangle(out.triangles[out.bandItems[k]], band);
                }
            }
        }
    });
    return image;
}

}  // namespace qm318
