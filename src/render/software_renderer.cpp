/*
 * Renders meshes in three phases, each shared out by runTasks among the calling thread and
 * helpers. First, transformVertices turns every mesh's vertices into view and picture positions in
 * stretches. Next, each stretch of triangles is culled, lit, clipped and set up into its own
 * TaskOutput, which sortIntoBands indexes by band. Last, each band of rows is cleared and drawn by
 * one task, which reads the outputs in task order. Each phase reads what the one before wrote into
 * the thread-local Scratch, so they must run in this order.
 */
#include "render/software_renderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "render/rasterizer.h"
#include "render/task_pool.h"
#include "render/triangle_setup.h"

namespace qm318 {
namespace {

// Rows a band has: small enough that the threads share the work evenly, large enough that a
// triangle seldom spans many bands.
constexpr std::int32_t kBandRows = 16;
// This many vertices, or triangles, make one task.
constexpr std::size_t kVerticesPerTask = 4096;
constexpr std::size_t kTrianglesPerTask = 1024;
constexpr unsigned kMaxThreads = 64;

// A stretch of one mesh's vertices or triangles that one task handles.
struct Stretch {
    std::size_t mesh, first, count;
};

// Cuts each mesh's count into stretches of at most perTask, and a mesh with none gives no stretch.
// For example, 10000 vertices at 4096 give stretches starting at 0, 4096 and 8192, the last
// holding 1808.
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
    // For an infinity or NaN, x - x is NaN, and NaN compares unequal to 0.
    return x - x == 0;  // false for infinities and NaN
}

// Red goes in the lowest byte, as storePixel writes it.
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
    // A mesh's own alpha is ignored: its colour is always drawn opaque.
    look.colour = packed(mesh.colour) | 0xff000000u;
    look.normals = mesh.normals.size() == mesh.positions.size();
    look.uvs = mesh.uvs.size() == mesh.positions.size();
    return look;
}

// A vertex that is not finite keeps only the kNotFinite outcode, and setUpStretch drops every
// triangle that uses it. A UV that is not finite becomes 0. The light scales by how squarely the
// normal faces the eye: (0, 0, 2) gives 1, and (1, 0, 0) gives 0.25.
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
    // placeInPicture sets the outcodes and projects the vertex when it needs no clipping.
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
    // Rows are taken from 1/256-pixel Y, rounded to the nearest pixel centre as nearestPixel
    // rounds them.
    return (std::min(l.fromY, l.toY) + 128) >> 8;
}
std::int32_t lastRowOf(const SetUpLine& l) {
    return (std::max(l.fromY, l.toY) + 128) >> 8;
}

// Sorts the items by the bands they reach (counting sort: the items keep their order).
template <typename Item>
void sortIntoBands(const std::vector<Item>& items, std::int32_t bands, TaskOutput& out) {
    // Rows are clamped into the picture's bands, so a line reaching past the picture is listed
    // only in its edge bands.
    const auto bandRange = [bands](const Item& item) {
        const std::int32_t first = std::clamp(firstRowOf(item) / kBandRows, 0, bands - 1);
        const std::int32_t last = std::clamp(lastRowOf(item) / kBandRows, 0, bands - 1);
        return std::pair{first, last};
    };
    // Each band's count goes into slot b + 1, and the running sum then gives each band's start.
    // For example, item 0 reaching bands 0 to 1 and item 1 reaching band 1 give counts [0, 1, 2],
    // starts [0, 1, 3] and items [0, 0, 1].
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
    // A second pass in item order keeps each band's list in the order the items were set up.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto [first, last] = bandRange(items[i]);
        for (std::int32_t b = first; b <= last; ++b)
            out.bandItems[filled[std::size_t(b)]++] = std::uint32_t(i);
    }
}

// The memory a frame works in, kept from one frame to the next on the thread that renders, so that
// a view drawing frame after frame does not have the system hand the same pages over again.
struct Scratch {
    std::vector<float> depths;
    std::vector<ViewVertex> vertices;  // every mesh's, one after the other
    std::vector<TaskOutput> outputs;

    // What a large picture needed is not kept for ever.
    void trim() {
        constexpr std::size_t kKeptBytes = std::size_t(64) << 20;
        // Assigning {} lets the memory go, where clear would keep the capacity.
        if (depths.capacity() * sizeof(float) > kKeptBytes) depths = {};
        if (vertices.capacity() * sizeof(ViewVertex) > kKeptBytes) vertices = {};
        std::size_t outputBytes = 0;
        for (const TaskOutput& out : outputs)
            outputBytes += out.triangles.capacity() * sizeof(SetUpTriangle) +
                           out.lines.capacity() * sizeof(SetUpLine);
        if (outputBytes > kKeptBytes) outputs = {};
    }
};

Scratch& threadScratch() {
    // Each calling thread has its own Scratch. Helpers reach the caller's Scratch through the task
    // lambdas.
    thread_local Scratch scratch;
    return scratch;
}

struct FrameJob {
    std::span<const RenderMesh> meshes;
    const RenderSettings* settings = nullptr;
    PictureFrame frame;
    unsigned threads = 1;
    std::vector<MeshLook> looks;
    std::vector<std::size_t> firstVertex;  // of each mesh in Scratch::vertices
    std::int32_t bands = 0;
};

void transformVertices(FrameJob& job, Scratch& scratch) {
    std::size_t total = 0;
    for (const RenderMesh& mesh : job.meshes) {
        job.firstVertex.push_back(total);
        total += mesh.positions.size();
    }
    // The vertices are sized before any task runs, so each task writes its own range without
    // locking.
    scratch.vertices.resize(total);
    const std::vector<Stretch> tasks =
        stretches(job.meshes.size(), kVerticesPerTask,
                  [&](std::size_t m) { return job.meshes[m].positions.size(); });
    runTasks(job.threads, tasks.size(), [&](std::size_t task) {
        const Stretch& s = tasks[task];
        ViewVertex* out = scratch.vertices.data() + job.firstVertex[s.mesh];
        for (std::size_t i = s.first; i < s.first + s.count; ++i)
            out[i] = viewVertex(job.frame, job.meshes[s.mesh], job.looks[s.mesh], i);
    });
}

// Clearing keeps each output's capacity from earlier frames. Clipping can turn one triangle into
// several, hence the extra quarter reserved. `triangleLook` points at the sampler held in
// job.looks, which lasts until the bands are drawn.
void setUpStretch(const FrameJob& job, const Scratch& scratch, const Stretch& s, TaskOutput& out) {
    const RenderMesh& mesh = job.meshes[s.mesh];
    const MeshLook& look = job.looks[s.mesh];
    const ViewVertex* vertices = scratch.vertices.data() + job.firstVertex[s.mesh];
    const std::size_t vertexCount = mesh.positions.size();
    const TriangleLook triangleLook{look.texture ? &*look.texture : nullptr, look.colour};
    out.triangles.clear();
    out.lines.clear();
    if (!job.settings->wireframe) out.triangles.reserve(s.count + s.count / 4);
    for (std::size_t t = s.first; t < s.first + s.count; ++t) {
        // `t` stays below indices.size() / 3, so all three indices lie within the span.
        const std::uint16_t* index = &mesh.indices[t * 3];
        if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount) continue;
        ViewVertex corners[3] = {vertices[index[0]], vertices[index[1]], vertices[index[2]]};
        if ((corners[0].outcode | corners[1].outcode | corners[2].outcode) & kNotFinite) continue;
        if (job.settings->cullBackFaces && isBackFacing(corners[0], corners[1], corners[2]))
            continue;
        if (job.settings->wireframe) {
            setUpEdges(job.frame, corners, look.colour, out.lines);
        } else {
            lightFromFace(corners);
            setUpTriangle(job.frame, corners, triangleLook, out.triangles);
        }
    }
    if (job.settings->wireframe) {
        sortIntoBands(out.lines, job.bands, out);
    } else {
        sortIntoBands(out.triangles, job.bands, out);
    }
}

// Each band's rows are written by one task only, so tasks need no locking on the picture. Depths
// hold 1 / z, so the 0 they are cleared to is farther than anything drawn. The outputs are read in
// task order, which is mesh and then triangle order, so ties in depth go the same way whatever the
// threads do.
void drawBand(const FrameJob& job, const Scratch& scratch, std::int32_t b, RgbaImage& image,
              float* depths) {
    Band band;
    band.pixels = image.pixels.data();
    band.depths = depths;
    band.width = job.frame.width;
    band.firstRow = b * kBandRows;
    // The last band may be short: a height of 100 gives 7 bands, the last holding rows 96 to 99.
    band.endRow = std::min(band.firstRow + kBandRows, job.frame.height);
    const std::size_t first = std::size_t(band.firstRow) * image.width;
    const std::size_t end = std::size_t(band.endRow) * image.width;
    // The background keeps its own alpha.
    const std::uint32_t background = packed(job.settings->background);
    for (std::size_t i = first; i < end; ++i)
        storePixel(band.pixels, i, background);
    std::fill(depths + first, depths + end, 0.0f);
    for (const TaskOutput& out : scratch.outputs) {
        for (std::uint32_t k = out.bandStarts[std::size_t(b)];
             k < out.bandStarts[std::size_t(b) + 1]; ++k) {
            if (job.settings->wireframe) {
                drawLine(out.lines[out.bandItems[k]], band);
            } else {
                drawTriangle(out.triangles[out.bandItems[k]], band);
            }
        }
    }
}

}  // namespace

RgbaImage renderMeshes(std::span<const RenderMesh> meshes, const Bounds& frameBox,
                       const RenderSettings& settings) {
    RgbaImage image;
    image.width = std::min(settings.width, kMaxPictureSide);
    image.height = std::min(settings.height, kMaxPictureSide);
    // A picture with no pixels is returned at once, before any work is done.
    if (image.width == 0 || image.height == 0) return image;
    image.pixels.resize(std::size_t(image.width) * image.height * 4);

    FrameJob job;
    job.meshes = meshes;
    job.settings = &settings;
    job.frame.view = makeView(frameBox, settings.camera, image.width, image.height);
    job.frame.width = std::int32_t(image.width);
    job.frame.height = std::int32_t(image.height);
    // hardware_concurrency may report 0, and the clamp turns that into 1.
    job.threads =
        std::clamp(settings.threads != 0 ? settings.threads : std::thread::hardware_concurrency(),
                   1u, kMaxThreads);
    // This rounds up, so 480 rows give 30 bands and 100 rows give 7.
    job.bands = (job.frame.height + kBandRows - 1) / kBandRows;
    for (const RenderMesh& mesh : meshes)
        job.looks.push_back(lookOf(mesh));

    Scratch& scratch = threadScratch();
    transformVertices(job, scratch);
    const std::vector<Stretch> tasks =
        stretches(meshes.size(), kTrianglesPerTask,
                  [&](std::size_t m) { return meshes[m].indices.size() / 3; });
    // There is one output per task, at the task's index, which fixes the drawing order.
    scratch.outputs.resize(tasks.size());
    runTasks(job.threads, tasks.size(), [&](std::size_t task) {
        setUpStretch(job, scratch, tasks[task], scratch.outputs[task]);
    });
    scratch.depths.resize(std::size_t(image.width) * image.height);
    runTasks(job.threads, std::size_t(job.bands), [&](std::size_t b) {
        drawBand(job, scratch, std::int32_t(b), image, scratch.depths.data());
    });
    // Trimming comes after drawing, so the next frame reuses what this one kept.
    scratch.trim();
    return image;
}

}  // namespace qm318
