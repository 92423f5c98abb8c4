#pragma once
// Scenes for the renderer's tests: meshes that own their vertices, pixels read back, and the
// camera the renderer's header describes worked out again in double precision, so that a test can
// put a corner at a chosen pixel without asking the renderer where it lands.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "render/software_renderer.h"

namespace qm318 {

inline void PrintTo(const Rgba8& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

struct TestMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint16_t> indices;
    const RgbaImage* texture = nullptr;
    Rgba8 colour{200, 200, 200, 255};

    RenderMesh view() const { return {positions, normals, uvs, indices, texture, colour}; }

    // A triangle of its own three vertices, with UVs when given.
    void addTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua = {}, Vec2 ub = {}, Vec2 uc = {}) {
        const auto first = std::uint16_t(positions.size());
        positions.insert(positions.end(), {a, b, c});
        uvs.insert(uvs.end(), {ua, ub, uc});
        indices.insert(indices.end(), {first, std::uint16_t(first + 1), std::uint16_t(first + 2)});
    }
    // A quad given clockwise as the eye sees its front (top left, top right, bottom right, bottom
    // left), the texture laid on it upright.
    void addQuad(Vec3 topLeft, Vec3 topRight, Vec3 bottomRight, Vec3 bottomLeft, float uvScale = 1,
                 Vec2 uvOffset = {}) {
        const auto uv = [&](float u, float v) {
            return Vec2{uvOffset.u + u * uvScale, uvOffset.v + v * uvScale};
        };
        addTriangle(topLeft, topRight, bottomLeft, uv(0, 0), uv(1, 0), uv(0, 1));
        addTriangle(topRight, bottomRight, bottomLeft, uv(1, 0), uv(1, 1), uv(0, 1));
    }
};

inline RgbaImage render(const std::vector<TestMesh>& meshes, const Bounds& frame,
                        const RenderSettings& settings) {
    std::vector<RenderMesh> views;
    for (const TestMesh& mesh : meshes)
        views.push_back(mesh.view());
    return renderMeshes(views, frame, settings);
}

inline Rgba8 pixelAt(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

inline RenderSettings settingsOf(std::uint32_t width, std::uint32_t height) {
    RenderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.threads = 1;
    settings.background = {0, 0, 0, 0};
    return settings;
}

// Where the pixels differ from the background.
inline std::vector<bool> drawnPixels(const RgbaImage& image, Rgba8 background = {0, 0, 0, 0}) {
    std::vector<bool> drawn;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x)
            drawn.push_back(!(pixelAt(image, x, y) == background));
    }
    return drawn;
}

// The camera at yaw and pitch 0: the eye on the -Z side of the box's centre, looking along +Z.
struct ExpectedCamera {
    double focal = 0, distance = 0, centreX = 0, centreY = 0;
    Vec3 centre;

    ExpectedCamera(const Bounds& frame, const RenderSettings& settings) {
        const double dx = double(frame.max.x) - frame.min.x, dy = double(frame.max.y) - frame.min.y,
                     dz = double(frame.max.z) - frame.min.z;
        const double radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
        const double halfFieldOfView = 18 * 3.14159265358979323846 / 180;
        focal = settings.height / 2.0 / std::tan(halfFieldOfView);
        const double halfSide = std::min(settings.width, settings.height) / 2.0;
        const double sine = halfSide / std::sqrt(halfSide * halfSide + focal * focal);
        distance = radius / sine / settings.camera.zoom;
        centreX = settings.width / 2.0 + settings.camera.panX * settings.height;
        centreY = settings.height / 2.0 - settings.camera.panY * settings.height;
        centre = {(frame.min.x + frame.max.x) / 2, (frame.min.y + frame.max.y) / 2,
                  (frame.min.z + frame.max.z) / 2};
    }

    // Where a point lands in the picture, in pixels from the top left corner.
    std::pair<double, double> project(const Vec3& p) const {
        const double z = double(p.z) - centre.z + distance;
        return {centreX + focal * (double(p.x) - centre.x) / z,
                centreY - focal * (double(p.y) - centre.y) / z};
    }
    // The point `depth` beyond the box's centre that lands at (x, y).
    Vec3 pointAt(double x, double y, double depth = 0) const {
        const double scale = (distance + depth) / focal;
        return {float(centre.x + (x - centreX) * scale), float(centre.y + (centreY - y) * scale),
                float(centre.z + depth)};
    }
};

inline const Bounds kUnitFrame{{-1, -1, -1}, {1, 1, 1}, false};

inline constexpr Rgba8 kNothing{0, 0, 0, 0};

// A 4 x 4 texture of four 2 x 2 blocks (or 6 x 6 of 3 x 3), each block one colour.
inline RgbaImage blockTexture(std::uint32_t blockSide, std::uint8_t lastAlpha) {
    const Rgba8 blocks[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                {{0, 0, 255, 255}, {255, 255, 0, lastAlpha}}};
    RgbaImage texture{blockSide * 2, blockSide * 2, {}};
    for (std::uint32_t y = 0; y < texture.height; ++y) {
        for (std::uint32_t x = 0; x < texture.width; ++x) {
            const Rgba8 c = blocks[y / blockSide][x / blockSide];
            texture.pixels.insert(texture.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return texture;
}

// A scene with something of everything: textured and plain meshes, cut-out texels, faces crossing
// each other and the near plane.
inline std::vector<TestMesh> busyScene(const RgbaImage& texture) {
    std::vector<TestMesh> meshes(3);
    for (int i = 0; i < 24; ++i) {
        const float a = float(i) / 24 * 6.2831853f;
        const float x = std::cos(a), z = std::sin(a);
        meshes[i % 3].addQuad({x * 0.3f, 0.9f, z * 0.3f}, {x, 0.2f * float(i % 5), z},
                              {z, -0.9f, -x}, {-x * 0.5f, -0.4f, -z}, 1.5f, {float(i), 0.25f});
    }
    meshes[0].texture = &texture;
    meshes[1].colour = {30, 160, 90, 255};
    meshes[2].texture = &texture;
    meshes[2].normals.assign(meshes[2].positions.size(), Vec3{0.3f, 1, -0.2f});
    return meshes;
}

inline RgbaImage busyTexture() {
    RgbaImage texture{16, 8, {}};
    for (std::uint32_t i = 0; i < 16 * 8; ++i) {
        texture.pixels.insert(texture.pixels.end(),
                              {std::uint8_t(i * 37), std::uint8_t(i * 11), std::uint8_t(255 - i),
                               std::uint8_t(i % 7 == 0 ? 0 : 255)});
    }
    return texture;
}

// The six faces of a box, each front facing out, in a colour of its own.
inline std::vector<TestMesh> boxFaces(const Bounds& box) {
    const Vec3 lo = box.min, hi = box.max;
    const auto face = [](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba8 colour) {
        TestMesh mesh;
        mesh.addQuad(a, b, c, d);
        mesh.colour = colour;
        return mesh;
    };
    return {
        face({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z},
             {200, 60, 60, 255}),  // -Z, towards the eye
        face({hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
             {60, 200, 60, 255}),  // +Z
        face({hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z},
             {60, 60, 200, 255}),  // +X
        face({lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z},
             {200, 200, 60, 255}),  // -X
        face({lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
             {60, 200, 200, 255}),  // +Y
        face({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
             {200, 60, 200, 255}),  // -Y
    };
}

inline std::size_t countDrawn(const RgbaImage& image) {
    const std::vector<bool> drawn = drawnPixels(image);
    return std::size_t(std::count(drawn.begin(), drawn.end(), true));
}

inline TestMesh triangleAroundTheCentre() {
    TestMesh mesh;
    mesh.addTriangle({-0.6f, 0.5f, 0}, {0.7f, 0.4f, 0.2f}, {-0.1f, -0.6f, -0.3f}, {0.1f, 0.1f},
                     {0.9f, 0.2f}, {0.4f, 0.8f});
    return mesh;
}

}  // namespace qm318
