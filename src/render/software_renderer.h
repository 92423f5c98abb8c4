#pragma once
// A renderer of our own for still pictures of models: triangles with a depth buffer, textured
// (bilinear) or in one colour, lit by a light at the eye, on a plain background; or their edges
// alone. It runs on the processor, in several threads that each draw a band of rows, and gives the
// same picture on every platform: it uses nothing but +, -, *, / and square roots, whose results
// IEEE 754 fixes, and angles go through sines of its own.

#include <cstdint>
#include <span>

#include "ltb/ltb_model.h"
#include "texture/rgba_image.h"

namespace qm318 {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// One mesh to draw. The spans must stay valid while it is drawn.
struct RenderMesh {
    std::span<const Vec3> positions;
    std::span<const Vec3> normals;           // one per vertex, or empty
    std::span<const Vec2> uvs;               // one per vertex, or empty
    std::span<const std::uint16_t> indices;  // three per triangle, each below positions.size()
    const RgbaImage* texture = nullptr;      // drawn in `colour` without one
    Rgba8 colour{200, 200, 200, 255};
};

// Where the eye is. The camera looks at the centre of the frame box from outside it, so that at
// zoom 1 the whole box fits the picture at any angle.
struct Camera {
    float yawDegrees = 0;    // turns the model about the vertical axis
    float pitchDegrees = 0;  // tips it towards the eye (positive: seen from above)
    float zoom = 1;          // 2 is twice as close
    float panX = 0;          // moves the model, in picture heights, right
    float panY = 0;          // and up
};

struct RenderSettings {
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    Camera camera;
    bool wireframe = false;  // edges only, in one colour
    bool cullBackFaces = false;
    unsigned threads = 0;  // 0: as many as the processor has
    Rgba8 background{72, 76, 82, 255};
};

// Draws the meshes framed by `frame` (the box the camera fits, usually that of every mesh).
// Triangles with an index outside their mesh's vertices are skipped.
RgbaImage renderMeshes(std::span<const RenderMesh> meshes, const Bounds& frame,
                       const RenderSettings& settings);

}  // namespace qm318
