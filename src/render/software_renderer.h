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
    // Filtered bilinearly and repeated beyond [0, 1]; where the filtered alpha is below 128 the
    // texture is cut out (the game's DXT1 textures have one bit of alpha).
    const RgbaImage* texture = nullptr;  // drawn in `colour` without one
    Rgba8 colour{200, 200, 200, 255};
};

// Where the eye is. The camera looks at the centre of the frame box from outside it, so that at
// zoom 1 the whole box fits the picture at any angle. At yaw and pitch 0 it looks along +Z, with +X
// to the right and +Y up, as the game's Direct3D camera does.
//
// The vertical field of view is 36 degrees. At zoom 1 the eye is as far from the box's centre as
// makes the sphere around the box (half its diagonal) fill the field of view of the picture's
// narrower side: distance = radius * sqrt(m^2 + f^2) / m, with m half that side and f the focal
// length, (height / 2) / tan 18 degrees, both in pixels. Zoom divides that distance.
struct Camera {
    float yawDegrees = 0;    // turns the model about the vertical axis (positive: near side right)
    float pitchDegrees = 0;  // tips it towards the eye (positive: seen from above)
    float zoom = 1;          // 2 is twice as close; kept within [kMinZoom, kMaxZoom]
    float panX = 0;          // moves the model, in picture heights, right
    float panY = 0;          // and up (each kept within 64 picture heights)
};
inline constexpr double kTanHalfFieldOfView = 0.32491969623290632;  // tan 18 degrees
inline constexpr double kMinZoom = 1.0 / 1024;
inline constexpr double kMaxZoom = 1024;
// A picture is at most this many pixels a side; a larger size is cut down to it.
inline constexpr std::uint32_t kMaxPictureSide = 8192;
// The light shines from the eye along the line of sight: a face turned to the eye (either side)
// gets kAmbientLight + kDiffuseLight = 1, one seen edge-on kAmbientLight.
inline constexpr float kAmbientLight = 0.25f;
inline constexpr float kDiffuseLight = 0.75f;

struct RenderSettings {
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    Camera camera;
    bool wireframe = false;  // edges only, each mesh's in its colour, not hidden by nearer faces
    bool cullBackFaces = false;
    unsigned threads = 0;  // 0: as many as the processor has
    Rgba8 background{72, 76, 82, 255};
};

// Draws the meshes framed by `frame` (the box the camera fits, usually that of every mesh).
// Triangles with an index outside their mesh's vertices, or a corner that is not a finite number,
// are skipped; normals or UVs not one per vertex count as none, and so does a texture without all
// its pixels. Drawn pixels are opaque; the others have the background's alpha. The light is worked
// out at the vertices and interpolated. The calling thread keeps its working memory for its next
// frame (what a picture of more than 64 MB of it needed is let go), and helper threads stay for the
// process's life.
RgbaImage renderMeshes(std::span<const RenderMesh> meshes, const Bounds& frame,
                       const RenderSettings& settings);

}  // namespace qm318
