#pragma once
// Meshes for the sample's models: boxes and cylinders with normals and UVs, in the game's space
// (left-handed, Y up), wound as the game's models are: (b - a) x (c - a) of a triangle points
// along its normals.

#include <cstdint>
#include <vector>

#include "ltb/ltb_model.h"

namespace qm318::sample {

// Triangles as the writer takes them: one position per vertex, normals and UVs one per vertex too
// (missing ones are written as zeros), three indices per triangle.
struct LtbMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint16_t> indices;
};

// Appends part to mesh: its vertices after mesh's, its indices moved by the vertices already there.
void appendMesh(LtbMesh& mesh, const LtbMesh& part);

// A region of a texture, (0, 0) its top left.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// A box with its faces flat-shaded (four vertices each, normals outward). Each face maps the whole
// rectangle.
LtbMesh boxMesh(Vec3 centre, Vec3 size, UvRect uv = {});

enum class Axis { X, Y, Z };
// A cylinder (a prism when sides is small: 3 makes a triangular one, 6 a hexagonal one) around the
// axis through centre, with flat caps; smooth normals around, flat ones on the caps. The side maps
// the rectangle around once, the caps its middle.
LtbMesh cylinderMesh(Vec3 centre, float radius, float length, Axis axis = Axis::Z,
                     unsigned sides = 8, UvRect uv = {});

}  // namespace qm318::sample
