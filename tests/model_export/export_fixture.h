#pragma once
// A small model built in memory for the exporters' tests: a textured quad, a coloured triangle,
// a hidden piece and a piece without geometry. Every triangle is wound as the game winds it:
// (b - a) x (c - a) points the way of its normals.

#include <cmath>
#include <string>
#include <vector>

#include "ltb/ltb_model.h"
#include "model_export/export_pieces.h"

namespace qm318::test_support {

inline LtbPiece piece(std::string name, std::vector<Vec3> positions, std::vector<Vec3> normals,
                      std::vector<Vec2> uvs, std::vector<std::uint16_t> indices) {
    LtbPiece p;
    p.name = std::move(name);
    p.type = RenderObjectType::Rigid;
    p.textureSlots = {0};
    p.positions = std::move(positions);
    p.normals = std::move(normals);
    p.uvs = std::move(uvs);
    p.indices = std::move(indices);
    return p;
}

inline LtbModel fixtureModel() {
    LtbModel model;
    // A quad facing +Z, with numbers that need more than a few digits.
    model.pieces.push_back(piece("Gun body",
                                 {{-2.5f, 0, 1}, {0.1f, 0, 1}, {0.1f, 1.25f, 1}, {-2.5f, 1.25f, 1}},
                                 {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                                 {{0, 1}, {1, 1}, {1, 0}, {0, 0.25f}}, {0, 1, 2, 0, 2, 3}));
    // A slanted triangle, with normals twice as long as a unit.
    const float s = 2 / std::sqrt(2.0f);
    model.pieces.push_back(piece("sight", {{0, 2, 0}, {1, 2, 0}, {0, 3, 1}},
                                 {{0, -s, s}, {0, -s, s}, {0, -s, s}},
                                 {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.75f}}, {0, 1, 2}));
    model.pieces.push_back(piece("hidden", {{9, 9, 9}, {8, 9, 9}, {9, 8, 9}},
                                 {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {{}, {}, {}}, {0, 2, 1}));
    LtbPiece null;
    null.name = "null";
    model.pieces.push_back(null);
    return model;
}

// A 2 x 2 texture of four colours.
inline RgbaImage fixtureTexture() {
    return {2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}};
}

// The looks the exports of the fixture take: the quad textured, the triangle in a colour, the
// third piece hidden.
inline std::vector<PieceLook> fixtureLooks(const RgbaImage& texture) {
    std::vector<PieceLook> looks(4);
    looks[0].texture = &texture;
    looks[1].colour = {255, 128, 0, 255};
    looks[2].shown = false;
    return looks;
}
// What the quad's texture is called.
inline const std::vector<std::string> kFixtureTextureNames = {"PV-AK47"};

inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 minus(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Whether the triangle a, b, c, counter-clockwise as OBJ and glTF take it, faces the way of n.
inline bool facesAlong(Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
    return dot(cross(minus(b, a), minus(c, a)), n) > 0;
}

}  // namespace qm318::test_support
