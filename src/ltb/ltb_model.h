#pragma once
// A model of the game (a LithTech LTB file) as far as a still picture of it needs: LOD 0 of each
// piece, with positions, normals, the first UV set, triangles and the texture slots it draws
// with. Vertices are in model space, in the bind pose (left-handed, Y up).

#include <cstdint>
#include <string>
#include <vector>

namespace qm318 {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};
struct Vec2 {
    float u = 0, v = 0;  // (0, 0) is the texture's top left
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// The kind of a piece's LOD 0 render object, with the values the file stores.
enum class RenderObjectType : std::uint32_t {
    Rigid = 4,
    Skeletal = 5,
    VertexAnimated = 6,
    Null = 7,
};

inline constexpr std::size_t kMaxLtbPieces = 64;
inline constexpr std::size_t kMaxLtbMeshVertices = 65535;
inline constexpr std::uint32_t kLtbTextureSlots = 32;  // slots 0 to 31

struct LtbPiece {
    std::string name;  // bytes as stored (ASCII in the game's files)
    RenderObjectType type = RenderObjectType::Null;
    std::vector<std::uint32_t> textureSlots;  // each below kLtbTextureSlots
    // One entry per vertex in each, every value a finite number; normals and uvs are zero when
    // the file has none.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint16_t> indices;  // three per triangle, each below positions.size()
};

struct LtbModel {
    bool compressed = false;  // the file was LZMA-packed
    std::uint32_t modelVersion = 0;
    std::uint32_t nodeCount = 0;
    std::vector<LtbPiece> pieces;
};

struct Bounds {
    Vec3 min, max;
    bool empty = true;  // no vertex at all
};
// The box around every vertex of every piece.
Bounds boundsOf(const LtbModel& model);

}  // namespace qm318
