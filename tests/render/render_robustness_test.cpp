// The renderer under strain: many threads, the eye inside the model, broken input, odd sizes, and
// the same bytes on Linux and Windows.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "render/software_renderer.h"
#include "render_scene.h"

namespace qm318 {
namespace {

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

TEST(SoftwareRenderer, SameBytesWhateverTheThreadCount) {
    const RgbaImage texture = busyTexture();
    const std::vector<TestMesh> meshes = busyScene(texture);
    for (const bool wireframe : {false, true}) {
        SCOPED_TRACE(wireframe ? "wireframe" : "faces");
        RenderSettings settings = settingsOf(203, 117);
        settings.camera = {35, -20, 1.7f, 0.05f, 0};
        settings.wireframe = wireframe;
        const RgbaImage one = render(meshes, kUnitFrame, settings);
        const std::vector<bool> drawn = drawnPixels(one);
        EXPECT_GT(std::count(drawn.begin(), drawn.end(), true), 2000);
        for (const unsigned threads : {2u, 7u, 0u}) {
            settings.threads = threads;
            EXPECT_EQ(render(meshes, kUnitFrame, settings).pixels, one.pixels)
                << threads << " threads";
        }
    }
}

// Zoomed in until the eye is inside a closed box, every pixel shows a wall (from inside each is a
// back face); a floor running under and behind the eye fills the picture below the horizon.
TEST(SoftwareRenderer, FacesCrossingTheNearPlaneAreClipped) {
    const std::vector<TestMesh> walls = boxFaces(kUnitFrame);
    for (const float zoom : {30.0f, float(kMaxZoom), 1e9f}) {
        for (const auto& [yaw, pitch] : {std::pair{0.0f, 0.0f}, {33.0f, -71.0f}, {180.0f, 45.0f}}) {
            SCOPED_TRACE(testing::Message()
                         << "zoom " << zoom << ", yaw " << yaw << ", pitch " << pitch);
            RenderSettings settings = settingsOf(64, 48);
            settings.camera = {yaw, pitch, zoom, 0, 0};
            EXPECT_EQ(countDrawn(render(walls, kUnitFrame, settings)), 64u * 48u);
            settings.cullBackFaces = true;
            EXPECT_EQ(countDrawn(render(walls, kUnitFrame, settings)), 0u);
        }
    }

    TestMesh floor;
    floor.addQuad({-100, -0.5f, 100}, {100, -0.5f, 100}, {100, -0.5f, -100}, {-100, -0.5f, -100});
    RenderSettings settings = settingsOf(64, 48);
    settings.camera.zoom = 100;  // the eye inside the frame, above the floor
    const RgbaImage image = render({floor}, kUnitFrame, settings);
    for (std::uint32_t y = 0; y < 48; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            // The horizon is at the middle; at 100 units ahead the floor is a pixel below it.
            if (y < 23) {
                EXPECT_EQ(pixelAt(image, x, y), kNothing) << x << ", " << y;
            } else if (y > 25) {
                EXPECT_NE(pixelAt(image, x, y), kNothing) << x << ", " << y;
            }
        }
    }
}

// Broken input draws what the well-formed part alone draws.
TEST(SoftwareRenderer, BrokenInputIsLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const RgbaImage texture = blockTexture(2, 255);
    RgbaImage shortTexture = texture;
    shortTexture.pixels.pop_back();
    const TestMesh good = triangleAroundTheCentre();
    TestMesh textured = good;
    textured.texture = &texture;
    const auto with = [](TestMesh mesh, auto change) {
        change(mesh);
        return mesh;
    };
    const auto plusTriangle = [&](Vec3 a, Vec3 b, Vec3 c) {
        return with(good, [&](TestMesh& m) { m.addTriangle(a, b, c); });
    };
    struct Case {
        const char* what;
        std::vector<TestMesh> broken, wellFormed;
        bool facesOnly = false;  // a triangle without area still has edges to draw
    };
    const Case cases[] = {
        {"corners in a line", {plusTriangle({0, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, 0})}, {good}, true},
        {"a corner twice", {plusTriangle({0, 0, 0}, {0.5f, 0.9f, 0}, {0, 0, 0})}, {good}, true},
        {"a corner not a number", {plusTriangle({0, 0, 0}, {nan, 0.5f, 0}, {1, 1, 0})}, {good}},
        {"an infinite corner", {plusTriangle({0, 0, 0}, {0.5f, -infinity, 0}, {1, 1, 0})}, {good}},
        {"indices beyond the vertices",
         {with(good,
               [](TestMesh& m) {
                   m.indices.insert(m.indices.end(), {0, 1, 3, 65535, 0, 1});
               })},
         {good}},
        {"indices left over",
         {with(good,
               [](TestMesh& m) {
                   m.indices.insert(m.indices.end(), {0, 1});
               })},
         {good}},
        {"UVs not numbers",
         {with(textured,
               [&](TestMesh& m) {
                   m.uvs[1] = {nan, infinity};
               })},
         {with(textured,
               [](TestMesh& m) {
                   m.uvs[1] = {0, 0};
               })}},
        {"normals and UVs not one per vertex",
         {with(textured,
               [](TestMesh& m) {
                   m.uvs.pop_back();
                   m.normals.assign(2, {0, 0, -1});
               })},
         {with(textured, [](TestMesh& m) { m.uvs.clear(); })}},
        {"a texture short of pixels",
         {with(good, [&](TestMesh& m) { m.texture = &shortTexture; })},
         {good}},
        {"an empty mesh", {TestMesh{}, good}, {good}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool wireframe : {false, true}) {
            if (wireframe && c.facesOnly) continue;
            RenderSettings settings = settingsOf(40, 30);
            settings.wireframe = wireframe;
            const RgbaImage expected = render(c.wellFormed, kUnitFrame, settings);
            EXPECT_GT(countDrawn(expected), 0u);
            EXPECT_EQ(render(c.broken, kUnitFrame, settings).pixels, expected.pixels);
        }
    }
}

TEST(SoftwareRenderer, OddSizesFramesAndCamerasGiveSanePictures) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TestMesh good = triangleAroundTheCentre();

    // No meshes: the background alone.
    RenderSettings settings = settingsOf(3, 2);
    settings.background = {1, 2, 3, 4};
    EXPECT_EQ(renderMeshes({}, kUnitFrame, settings).pixels,
              (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4,
                                         1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    // One pixel, showing the triangle across its centre.
    const RgbaImage single = render({good}, kUnitFrame, settingsOf(1, 1));
    ASSERT_EQ(single.pixels.size(), 4u);
    EXPECT_EQ(single.pixels[3], 255);
    // No pixels at all, and a size beyond the largest.
    for (const auto& [width, height] : {std::pair{0u, 10u}, {10u, 0u}}) {
        const RgbaImage empty = render({good}, kUnitFrame, settingsOf(width, height));
        EXPECT_TRUE(empty.pixels.empty());
    }
    const RgbaImage wide = render({good}, kUnitFrame, settingsOf(100000, 1));
    EXPECT_EQ(wide.width, kMaxPictureSide);
    EXPECT_EQ(wide.pixels.size(), std::size_t(kMaxPictureSide) * 4);

    // A frame with nothing finite in it is framed as a box around the origin, as an empty one.
    const RgbaImage emptyFrame = render({good}, Bounds{}, settingsOf(40, 30));
    EXPECT_GT(countDrawn(emptyFrame), 0u);
    for (const Bounds& frame :
         {Bounds{{nan, 0, 0}, {1, 1, 1}, false},
          Bounds{{0, 0, 0}, {std::numeric_limits<float>::infinity(), 1, 1}, false},
          Bounds{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, false}}) {
        EXPECT_EQ(render({good}, frame, settingsOf(40, 30)).pixels.size(),
                  emptyFrame.pixels.size());
        EXPECT_GT(countDrawn(render({good}, frame, settingsOf(40, 30))), 0u);
    }
    // Camera values that are not numbers count as the default ones; zoom at or below 0 as 1.
    const RgbaImage plain = render({good}, kUnitFrame, settingsOf(40, 30));
    for (const Camera& camera :
         {Camera{nan, nan, nan, nan, nan}, Camera{0, 0, 0, 0, 0}, Camera{0, 0, -3, 0, 0}}) {
        RenderSettings odd = settingsOf(40, 30);
        odd.camera = camera;
        EXPECT_EQ(render({good}, kUnitFrame, odd).pixels, plain.pixels);
    }
    // UVs far beyond a float's precision give some texel, over the same pixels.
    TestMesh hugeUvs = good;
    hugeUvs.uvs = {{3e9f, -2e9f}, {3e9f, 1e30f}, {-1e30f, 0}};
    const RgbaImage texture = blockTexture(2, 255);
    hugeUvs.texture = &texture;
    EXPECT_EQ(drawnPixels(render({hugeUvs}, kUnitFrame, settingsOf(40, 30))), drawnPixels(plain));

    // Panned far away: nothing in the picture, and nothing broken.
    RenderSettings away = settingsOf(40, 30);
    away.camera.panX = 1e30f;
    away.camera.panY = -1e30f;
    EXPECT_EQ(countDrawn(render({good}, kUnitFrame, away)), 0u);
}

// The same pictures, byte for byte, on Linux and on Windows: the hashes were taken from the Linux
// build and hold for the Windows build run under Wine. A change to how the renderer computes a
// pixel changes them; take the new ones from either build and check them on the other.
TEST(SoftwareRenderer, PicturesAreTheSameOnEveryPlatform) {
    const RgbaImage texture = busyTexture();
    const std::vector<TestMesh> scene = busyScene(texture);
    // The scene inside a box, for the eye to be in.
    std::vector<TestMesh> boxed = boxFaces({{-1.2f, -1.2f, -1.2f}, {1.2f, 1.2f, 1.2f}, false});
    boxed.insert(boxed.end(), scene.begin(), scene.end());
    struct Case {
        const char* what;
        const std::vector<TestMesh>& meshes;
        Camera camera;
        bool wireframe;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"turned and tipped", scene, {35, -20, 1.4f, 0.05f, -0.02f}, false, 13979210135055295774u},
        {"edges", boxed, {-123.4f, 61, 1.3f, 0, 0}, true, 15626497554428122205u},
        {"inside, clipped at the near plane",
         boxed,
         {200, 10, 8, 0, 0.1f},
         false,
         8784278815197643530u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderSettings settings = settingsOf(96, 64);
        settings.camera = c.camera;
        settings.wireframe = c.wireframe;
        settings.threads = 2;
        EXPECT_EQ(fnv1a(render(c.meshes, kUnitFrame, settings).pixels), c.hash);
    }
}

}  // namespace
}  // namespace qm318
