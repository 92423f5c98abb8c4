#pragma once
// Writing LTB models (LithTech Jupiter, Direct3D, LTB version 9) as the game's packer writes them,
// for the tests, the fuzz seeds and the sample REZ tree.
//
// A model is described by its pieces (each with LODs of any render object kind: rigid, skeletal
// render-direct with blend weights and bone sets, skeletal matrix-palette, vertex-animated in its
// base pose, or null), its node tree, sockets, weight sets and child models. The writer adds what
// the engine needs besides: the header with the 15 allocation counts computed as the engine's
// packer computes them, one animation with one key frame (the bind pose), and the animation
// bindings. It checks nothing a reader should check (indices, texture slots and bones are written
// as given), so that tests can write hostile files with it too; it refuses only a description it
// cannot write at all (a node list that is not a tree in pre-order, more than 65,535 vertices).
//
// The space is the game's: left-handed, Y up, the camera of a first-person model at the origin
// looking along +Z. The meshes come from sample_mesh.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ltb/ltb_model.h"
#include "sample_mesh.h"

namespace qm318::sample {

// Vertex stream flags (bits of a stream's u32), each adding its data to every vertex in this order.
inline constexpr std::uint32_t kStreamPosition = 0x001;  // 3 f32 (then a skeletal mesh's weights)
inline constexpr std::uint32_t kStreamNormal = 0x002;    // 3 f32
inline constexpr std::uint32_t kStreamColour = 0x004;    // u32
inline constexpr std::uint32_t kStreamUv1 = 0x010;       // 2 f32 each, sets 1 to 4
inline constexpr std::uint32_t kStreamUv2 = 0x020;
inline constexpr std::uint32_t kStreamUv3 = 0x040;
inline constexpr std::uint32_t kStreamUv4 = 0x080;
inline constexpr std::uint32_t kStreamBasis = 0x100;  // 6 f32
// The game's only combination: everything in stream 0.
inline constexpr std::array<std::uint32_t, 4> kGameStreams = {0x13, 0, 0, 0};

enum class LtbLodKind { Rigid, Skeletal, MatrixPalette, VertexAnimated, Null };

inline constexpr std::uint8_t kNoBone = 0xFF;

// A bone set of a render-direct skeletal LOD: a run of vertices drawn with up to four bones
// (kNoBone for the unused), and the triangles from the previous set's indexEnd to its own.
struct LtbBoneSet {
    std::uint16_t firstVertex = 0;
    std::uint16_t vertexCount = 0;
    std::array<std::uint8_t, 4> bones = {0, kNoBone, kNoBone, kNoBone};
    std::uint32_t indexEnd = 0;
};

struct LtbLod {
    LtbLodKind kind = LtbLodKind::Rigid;
    float distance = 0;
    // The texture slots drawn with; the count written is their number, the four slot fields the
    // first four of them, the rest filled with 1, 2, 3 as the game's files are.
    std::vector<std::int32_t> textures = {0};
    std::int32_t renderStyle = 0;
    std::uint8_t renderPriority = 0;
    std::array<std::uint32_t, 4> streams = kGameStreams;
    LtbMesh mesh;

    // Rigid and vertex-animated: the node the piece moves with.
    std::uint32_t bone = 0;
    // Skeletal render-direct: each position is followed by bonesPerTriangle - 1 blend weights.
    // Matrix palette: by bonesPerVertex - 1 weights and the four palette indices.
    std::uint32_t bonesPerTriangle = 1;
    std::uint32_t bonesPerVertex = 1;
    std::vector<std::array<float, 3>> weights;  // one entry per vertex (missing: zeros)
    std::vector<LtbBoneSet> boneSets;           // render-direct
    std::vector<std::array<std::uint8_t, 4>> paletteIndices;  // matrix palette, one per vertex
    std::uint32_t minBone = 0;                                // matrix palette
    std::uint32_t maxBone = 0;
    bool reindexed = false;  // matrix palette: the palette's bones are these nodes
    std::vector<std::uint32_t> reindexedBones;
    // Vertex-animated: the node whose animation moves the vertices, and the vertices that copy
    // another (source, target); the others are the distinct ones the animation holds.
    std::uint32_t animationNode = 0;
    std::vector<std::array<std::uint16_t, 2>> duplicates;

    // Added to the render object's size field, for tests of a size that disagrees.
    std::int64_t sizeError = 0;
};

// Appends part to a skeletal LOD as a bone set of its own (its vertices and triangles after the
// others), every vertex with the same blend weights.
void addBoneSet(LtbLod& lod, const LtbMesh& part, std::array<std::uint8_t, 4> bones,
                std::array<float, 3> weights = {});

struct LtbPieceSpec {
    std::string name;
    std::vector<LtbLod> lods;  // LOD 0 first
};

struct LtbNode {
    std::string name;
    int parent = -1;  // an earlier node; -1 for the root, which is the first node
    // The bind pose relative to the parent: a translation and a rotation (quaternion x, y, z, w).
    Vec3 translation;
    std::array<float, 4> rotation = {0, 0, 0, 1};
    std::uint8_t flags = 0;
};

struct LtbSocket {
    std::uint32_t node = 0;
    std::string name;
    std::array<float, 4> rotation = {0, 0, 0, 1};
    Vec3 position;
    Vec3 scale = {1, 1, 1};
};

struct LtbWeightSet {
    std::string name;
    std::vector<float> weights;  // one per node (missing: 1)
};

struct LtbModelSpec {
    // The header; other values than these make files the game refuses.
    std::uint8_t fileType = 1;
    std::uint16_t ltbVersion = 9;
    std::uint32_t modelVersion = 25;  // 23 writes 64-byte OBB records, 24 and 25 68-byte ones
    std::string command;              // the command string
    float radius = 96;
    std::uint32_t obbCount = 0;  // written as zeroed records
    std::vector<LtbPieceSpec> pieces;
    // In pre-order (every node's subtree right after it). None writes a single root, "root".
    std::vector<LtbNode> nodes;
    std::vector<LtbWeightSet> weightSets;
    std::vector<std::string> childModels;  // besides the model itself
    std::vector<LtbSocket> sockets;
    std::string animation = "base";  // the bind-pose animation's name
    Vec3 animationDims = {24, 24, 24};
};

// Where the writer put things, for tests that change bytes of a file.
struct LtbLayout {
    struct Lod {
        std::size_t at = 0;            // the texture count
        std::size_t objectSizeAt = 0;  // the render object's size field; its data follows
        std::size_t objectEnd = 0;
    };
    struct Piece {
        std::size_t at = 0;  // the name
        std::size_t lodCountAt = 0;
        std::vector<Lod> lods;
    };
    std::size_t pieceCountAt = 0;
    std::vector<Piece> pieces;
    std::size_t nodeTreeAt = 0;
    std::size_t nodeTreeEnd = 0;
};

// The plain bytes of the model. Throws std::invalid_argument for a description it cannot write.
// Pack them as the game does with packLzmaAlone (sample_lzma.h).
std::string writeLtb(const LtbModelSpec& model, LtbLayout* layout = nullptr);

}  // namespace qm318::sample
