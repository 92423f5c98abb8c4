#pragma once
// From triangles in view space to what the rasteriser draws: clipped at the near plane and at a
// guard band around the picture, projected, snapped to 1/256 pixel, and set up as integer edge
// functions with the top-left fill rule and planes of the attributes over the picture.

#include <cstdint>
#include <vector>

#include "render/texture_sampler.h"
#include "render/view.h"

namespace qm318 {

// A corner in view space with what is drawn there, and where it lands in the picture when it is
// inside the near plane and the guard band (outcode 0 for those planes).
struct ViewVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float light = -1;  // below 0: the vertex has no normal of its own, the face's counts
    std::int32_t fixedX = 0, fixedY = 0;  // 1/256 pixel, 0 at the centre of pixel 0
    std::uint32_t outcode = 0;            // the planes it lies outside, kOutside*
};

inline constexpr std::uint32_t kOutsideNear = 1;
inline constexpr std::uint32_t kOutsideGuard = 2;  // beyond the guard band on some side
// Beyond the picture's left, right, top or bottom edge (a triangle with all three corners beyond
// the same edge is not drawn).
inline constexpr std::uint32_t kOutsideLeft = 4, kOutsideRight = 8, kOutsideTop = 16,
                               kOutsideBottom = 32;
// A corner with a coordinate that is not a finite number; its triangles are not drawn.
inline constexpr std::uint32_t kNotFinite = 64;

// The value of an edge function at pixel (x, y) is stepX * x + stepY * y + offset; the pixel's
// centre is on the inner side, or on an edge that counts as its own, when it is at least 0.
struct EdgeFunction {
    std::int64_t stepX = 0, stepY = 0, offset = 0;
    std::int64_t at(std::int32_t x, std::int32_t y) const { return stepX * x + stepY * y + offset; }
};

// An attribute over the picture: value at (x, y) = value + dx * (x - originX) + dy * (y - originY).
struct AttributePlane {
    float value = 0, dx = 0, dy = 0;
};

struct SetUpTriangle {
    EdgeFunction edges[3];
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;  // pixels, inside the picture
    float originX = 0, originY = 0;
    AttributePlane inverseZ, uOverZ, vOverZ, lightOverZ;
    const TextureSampler* texture = nullptr;  // null: drawn in colour
    std::uint32_t colour = 0;
};

struct SetUpLine {
    std::int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;  // 1/256 pixel, as in ViewVertex
    std::uint32_t colour = 0;
};

struct PictureFrame {
    ViewTransform view;
    std::int32_t width = 0, height = 0;
};

// Fills in where the vertex lands in the picture and its outcode.
void placeInPicture(const PictureFrame& frame, ViewVertex& vertex);

// Whether the triangle's front, the side its corners wind about as (b - a) x (c - a), faces away
// from the eye.
bool isBackFacing(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c);

// The light of the face for the corners without one of their own.
void lightFromFace(ViewVertex (&corners)[3]);

struct TriangleLook {
    const TextureSampler* texture = nullptr;
    std::uint32_t colour = 0;
};

// Appends the parts of the triangle that are to be drawn (none, one, or several when clipped).
void setUpTriangle(const PictureFrame& frame, const ViewVertex (&corners)[3],
                   const TriangleLook& look, std::vector<SetUpTriangle>& out);
// Appends the triangle's three edges, each clipped as a line.
void setUpEdges(const PictureFrame& frame, const ViewVertex (&corners)[3], std::uint32_t colour,
                std::vector<SetUpLine>& out);

}  // namespace qm318
