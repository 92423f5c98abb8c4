// The LTB writer of the sample library: every byte of its files walked as the engine's loader
// walks them (header, pieces, node tree, weight sets, child models, the animation, sockets and
// bindings), the allocation counts checked against what is there, and the meshes its helpers make.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ltb/ltb_reader.h"
#include "sample_ltb.h"

namespace qm318 {
namespace {

using sample::LtbLod;
using sample::LtbLodKind;
using sample::LtbMesh;
using sample::LtbModelSpec;
using sample::LtbNode;

// Reads a whole file the way the engine's loader does, collecting what the allocation counts count.
class FileWalk {
public:
    // Keeps only a view, so the string it was given must outlive the walk.
    explicit FileWalk(std::string_view bytes) : bytes_(bytes) {}

    // The fifteen allocation counts in the order the header stores them; the first test compares
    // them with what the walk itself counts.
    std::array<std::uint32_t, 15> counts{};
    std::uint32_t nodes = 0, pieces = 0, lods = 0, childModels = 0, sockets = 0, weightSets = 0;
    std::uint32_t keyFrames = 0, animations = 0;
    std::uint32_t animationBytes = 0, vertexAnimationBytes = 0;
    std::set<std::string> strings;

    void walk() {
        // Fixed header fields: a leading 1, an unchecked byte, 9, then 16 skipped bytes before the
        // version.
        ASSERT_EQ(u8(), 1);
        u8();
        ASSERT_EQ(u16(), 9);
        skip(16);
        const std::uint32_t version = u32();
        for (std::uint32_t& count : counts)
            count = u32();
        addString(string());  // the command string
        skip(4);
        // A counted table whose records are 68 bytes from version 24 on and 64 before; a count of
        // 3 at version 25 skips 204 bytes.
        skip(std::size_t(u32()) * (version >= 24 ? 68 : 64));
        pieces = u32();
        for (std::uint32_t p = 0; p < pieces; ++p) {
            addString(string());
            const std::uint32_t lodCount = u32();
            lods += lodCount;
            // Four bytes for each LOD plus eight more precede the LODs themselves; two LODs skip
            // 16 bytes.
            skip(4 * lodCount + 8);
            for (std::uint32_t lod = 0; lod < lodCount; ++lod) {
                // Each LOD has 29 fixed bytes, then a render object whose size is a u32 and a
                // used-node list whose length is a single byte.
                skip(4 + 16 + 4 + 1 + 4);
                skip(u32());  // the render object
                skip(u8());   // the used-node list
            }
        }
        walkNode();
        weightSets = u32();
        for (std::uint32_t i = 0; i < weightSets; ++i) {
            addString(string());
            // Every weight set holds one four-byte value per node, so its stored count must equal
            // the node count found by the tree walk.
            ASSERT_EQ(u32(), nodes);
            skip(4 * nodes);
        }
        childModels = u32();
        // The count includes a first child model whose name is not stored, so names are read only
        // from index 1; the sample's single listed child model gives a count of 2.
        for (std::uint32_t i = 1; i < childModels; ++i)
            addString(string());
        animations = u32();
        for (std::uint32_t a = 0; a < animations; ++a) {
            skip(12);
            addString(string());
            ASSERT_EQ(u32(), 0u);  // uncompressed
            u32();
            const std::uint32_t keys = u32();
            keyFrames += keys;
            for (std::uint32_t k = 0; k < keys; ++k) {
                u32();
                addString(string());
            }
            for (std::uint32_t n = 0; n < nodes; ++n) {
                // A zero flag means position and rotation keys of 28 bytes each; any other value
                // means vertex keys, each a count followed by 12 bytes a vertex.
                if (u8() == 0) {
                    skip(28 * keys);
                    animationBytes += 28 * keys;
                    continue;
                }
                for (std::uint32_t k = 0; k < keys; ++k) {
                    const std::uint32_t vertices = u32();
                    skip(12 * vertices);
                    vertexAnimationBytes += 12 * vertices;
                }
            }
        }
        sockets = u32();
        for (std::uint32_t i = 0; i < sockets; ++i) {
            // A socket's first field is a node index and has to name an existing node.
            EXPECT_LT(u32(), nodes);
            addString(string());
            skip(40);
        }
        for (std::uint32_t c = 0; c < childModels; ++c) {
            const std::uint32_t bindings = u32();
            // Only the first child model carries bindings, one per animation; the others must have
            // none.
            EXPECT_EQ(bindings, c == 0 ? animations : 0u);
            for (std::uint32_t b = 0; b < bindings; ++b) {
                string();
                skip(24);
            }
        }
        EXPECT_EQ(at_, bytes_.size()) << "the file goes on after the animation bindings";
    }

private:
    // Recurses depth first, so the node indices read match the order the nodes were written in.
    void walkNode() {
        addString(string());
        // The stored index must equal the number of nodes seen so far; a tree written out of
        // pre-order fails here.
        EXPECT_EQ(u16(), nodes);  // numbered in pre-order
        ++nodes;
        u8();
        skip(64);
        const std::uint32_t children = u32();
        for (std::uint32_t i = 0; i < children; ++i)
            walkNode();
    }
    void addString(std::string_view s) {
        if (!s.empty()) strings.emplace(s);
    }
    void skip(std::size_t count) {
        // Throws rather than asserting so that a file shorter than the walk expects is reported by
        // ASSERT_NO_THROW in the caller.
        if (at_ + count > bytes_.size()) throw std::out_of_range("past the end");
        at_ += count;
    }
    std::uint32_t number(int width) {
        skip(width);
        std::uint32_t value = 0;
        for (int i = width; i-- > 0;)
            value = value << 8 | static_cast<std::uint8_t>(bytes_[at_ - width + i]);
        return value;
    }
    std::uint8_t u8() { return std::uint8_t(number(1)); }
    std::uint16_t u16() { return std::uint16_t(number(2)); }
    std::uint32_t u32() { return number(4); }
    // A u16 length followed by that many bytes; the view points into the file, not into a copy.
    std::string_view string() {
        const std::uint16_t length = u16();
        skip(length);
        return bytes_.substr(at_ - length, length);
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Builds one model with every LOD kind (rigid, skeletal, matrix palette, vertex-animated and
// null), a socket, a weight set and a child model, so that every section of the file is written.
LtbModelSpec everyKindOfPiece() {
    LtbModelSpec model;
    model.command = "advanced_shader";
    model.nodes.resize(5);
    const char* names[] = {"Scene Root", "Bip01", "R Hand", "Gun", "Magazine"};
    // Each parent comes before its child and each subtree is contiguous: 1 and 3 hang from 0, 2
    // from 1, 4 from 3.
    const int parents[] = {-1, 0, 1, 0, 3};
    for (int i = 0; i < 5; ++i) {
        model.nodes[i].name = names[i];
        model.nodes[i].parent = parents[i];
        model.nodes[i].translation = {0, float(i), 1};
    }
    model.sockets.push_back({3, "gunfire", {0, 0, 0, 1}, {0, 0, 30}, {1, 1, 1}});
    model.weightSets.push_back({"upper", {0, 1, 1}});
    model.childModels = {"Models\\CHARACTER\\M-MOTION.LTB"};

    LtbLod rigid;
    rigid.mesh = sample::boxMesh({0, 0, 0}, {2, 2, 8});
    rigid.bone = 3;
    LtbLod skeletal;
    skeletal.kind = LtbLodKind::Skeletal;
    skeletal.textures = {0, 1};
    // 0xFF marks an unused bone slot; the first set binds two bones with the one weight given, the
    // second binds one bone and gives no weight.
    sample::addBoneSet(skeletal, sample::boxMesh({0, 0, 0}, {1, 1, 1}), {1, 2, 0xFF, 0xFF}, {0.3f});
    sample::addBoneSet(skeletal, sample::boxMesh({0, 2, 0}, {1, 1, 1}), {2, 0xFF, 0xFF, 0xFF});
    LtbLod palette;
    palette.kind = LtbLodKind::MatrixPalette;
    palette.mesh = sample::cylinderMesh({0, 0, 0}, 1, 4);
    palette.bonesPerVertex = 2;
    palette.maxBone = 2;
    LtbLod animated;
    animated.kind = LtbLodKind::VertexAnimated;
    animated.mesh = sample::boxMesh({0, 0, 0}, {1, 2, 3});
    animated.animationNode = 4;
    // These pairs make two of the box's 24 vertices duplicates, which leaves the 22 vertices a key
    // stores in the check further down.
    animated.duplicates = {{0, 5}, {1, 6}};
    LtbLod nothing;
    nothing.kind = LtbLodKind::Null;
    model.pieces = {{"receiver", {rigid, nothing}},
                    {"Fview-hand", {skeletal}},
                    {"arm", {palette, rigid}},
                    {"flag", {animated}},
                    {"receiver", {nothing}}};  // a name twice is one string
    return model;
}

TEST(SampleLtb, EveryByteIsWhereTheEnginesLoaderLooksAndTheCountsAreExact) {
    const LtbModelSpec spec = everyKindOfPiece();
    const std::string bytes = sample::writeLtb(spec);
    FileWalk walk(bytes);
    ASSERT_NO_THROW(walk.walk());
    std::uint32_t triangles = 0, vertices = 0;
    for (const auto& piece : spec.pieces) {
        for (const LtbLod& lod : piece.lods) {
            triangles += std::uint32_t(lod.mesh.indices.size() / 3);
            vertices += std::uint32_t(lod.mesh.positions.size());
        }
    }
    std::uint32_t stringBytes = 0;
    for (const std::string& s : walk.strings)
        stringBytes += std::uint32_t(s.size());
    // One a vertex in the two rigid LODs and the vertex-animated one; 24 vertices with two bones
    // and 24 with one in the skeletal LOD; two a vertex in the palette.
    const auto paletteVertices = std::uint32_t(spec.pieces[2].lods[0].mesh.positions.size());
    // With both box LODs at 24 vertices: 48 for the two rigid LODs, 24 for the vertex-animated
    // one, 48 + 24 in the skeletal LOD, plus the palette's share.
    const std::uint32_t weights = 2 * 24 + 24 + 24 * 2 + 24 + paletteVertices * 2;
    // Listed in the header's order of the counts, each matched to the quantity the walk or the
    // spec gives.
    const std::array<std::uint32_t, 15> expected = {
        walk.keyFrames,     walk.animations,
        walk.nodes,         walk.pieces,
        walk.childModels,   triangles,
        vertices,           weights,
        walk.lods,          walk.sockets,
        walk.weightSets,    std::uint32_t(walk.strings.size()),
        stringBytes,        walk.vertexAnimationBytes,
        walk.animationBytes};
    EXPECT_EQ(walk.counts, expected);
    EXPECT_EQ(walk.nodes, 5u);
    EXPECT_EQ(walk.keyFrames, 1u);
    EXPECT_EQ(walk.childModels, 2u);
    EXPECT_EQ(walk.vertexAnimationBytes, (24u - 2) * 12);  // the distinct vertices of node 4
    EXPECT_EQ(walk.animationBytes, 4u * 28);               // the other nodes: position, rotation
    // Piece, node, socket, weight set, child model, animation names and the command string.
    EXPECT_EQ(walk.strings.size(), 4u + 5 + 1 + 1 + 1 + 1 + 1);

    // The project's own reader has to accept the same bytes the walk accepted.
    const LtbReadResult read = readLtb(bytes);
    ASSERT_TRUE(read.model) << read.error;
    EXPECT_EQ(read.model->nodeCount, 5u);
    EXPECT_EQ(read.model->pieces.size(), 5u);
}

// writeLtb throws invalid_argument when a node is its own parent, when there is a second root,
// when the root has a parent, or when the nodes are not in pre-order.
TEST(SampleLtb, NodesMustBeATreeInPreOrder) {
    LtbModelSpec model;
    model.nodes.resize(3);
    model.nodes[0].parent = -1;
    model.nodes[1].parent = 0;
    model.nodes[2].parent = 1;
    EXPECT_NO_THROW(sample::writeLtb(model));
    model.nodes[2].parent = 2;
    EXPECT_THROW(sample::writeLtb(model), std::invalid_argument);
    model.nodes[2].parent = -1;
    EXPECT_THROW(sample::writeLtb(model), std::invalid_argument);
    model.nodes[0].parent = 0;
    EXPECT_THROW(sample::writeLtb(model), std::invalid_argument);
    // Node 3 is a child of node 1, whose subtree ended where its sibling, node 2, began.
    model.nodes = std::vector<LtbNode>(4);
    model.nodes[0].parent = -1;
    model.nodes[1].parent = 0;
    model.nodes[2].parent = 0;
    model.nodes[3].parent = 1;
    EXPECT_THROW(sample::writeLtb(model), std::invalid_argument);
}

Vec3 minus(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Every triangle wound so that (b - a) x (c - a) points along its vertices' normals, every normal
// of unit length, every UV inside the rectangle.
void expectWoundOutward(const LtbMesh& mesh, sample::UvRect uv) {
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.positions[mesh.indices[t]];
        const Vec3 b = mesh.positions[mesh.indices[t + 1]];
        const Vec3 c = mesh.positions[mesh.indices[t + 2]];
        // The face normal from the winding; a positive dot product with each corner's normal means
        // the triangle faces the way its normals point.
        const Vec3 face = cross(minus(b, a), minus(c, a));
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(dot(face, mesh.normals[mesh.indices[t + k]]), 0) << "triangle " << t / 3;
    }
    for (const Vec3& n : mesh.normals)
        EXPECT_NEAR(dot(n, n), 1.0f, 1e-5);
    for (const Vec2& p : mesh.uvs) {
        // A margin of 1e-6 allows for rounding in UVs placed exactly on the rectangle's edges.
        EXPECT_TRUE(p.u >= uv.u0 - 1e-6f && p.u <= uv.u1 + 1e-6f) << p.u;
        EXPECT_TRUE(p.v >= uv.v0 - 1e-6f && p.v <= uv.v1 + 1e-6f) << p.v;
    }
}

TEST(SampleLtb, BoxesAndCylindersAreClosedAndWoundOutward) {
    const sample::UvRect uv = {0.25f, 0.5f, 0.75f, 1.0f};
    const LtbMesh box = sample::boxMesh({1, 2, 3}, {2, 4, 6}, uv);
    // 24 vertices means four for each of the six faces, each face with its own normals; 36 indices
    // make its 12 triangles.
    EXPECT_EQ(box.positions.size(), 24u);
    EXPECT_EQ(box.indices.size(), 36u);
    expectWoundOutward(box, uv);
    for (const Vec3& p : box.positions) {
        // The centre is (1, 2, 3) and the full size (2, 4, 6), so every corner lies at half the
        // size from the centre; small whole numbers make exact equality hold.
        EXPECT_EQ(std::fabs(p.x - 1), 1);
        EXPECT_EQ(std::fabs(p.y - 2), 2);
        EXPECT_EQ(std::fabs(p.z - 3), 3);
    }
    for (const sample::Axis axis : {sample::Axis::X, sample::Axis::Y, sample::Axis::Z}) {
        for (const unsigned sides : {3u, 6u, 12u}) {
            SCOPED_TRACE(sides);
            const LtbMesh cylinder = sample::cylinderMesh({1, 2, 3}, 2, 10, axis, sides, uv);
            // Four triangles per side in all; six sides give 24 triangles and 72 indices.
            EXPECT_EQ(cylinder.indices.size(), 3u * (2 * sides + 2 * sides));
            expectWoundOutward(cylinder, uv);
        }
    }
}

TEST(SampleLtb, AppendedMeshesAndBoneSetsFollowEachOther) {
    LtbLod lod;
    lod.kind = LtbLodKind::Skeletal;
    const LtbMesh part = sample::boxMesh({0, 0, 0}, {1, 1, 1});
    sample::addBoneSet(lod, part, {0, 0xFF, 0xFF, 0xFF});
    sample::addBoneSet(lod, part, {1, 2, 3, 0xFF}, {0.2f, 0.3f});
    ASSERT_EQ(lod.boneSets.size(), 2u);
    // The second set starts right after the 24 vertices of the first, and its indices are shifted
    // by 24.
    EXPECT_EQ(lod.boneSets[1].firstVertex, 24);
    EXPECT_EQ(lod.boneSets[1].vertexCount, 24);
    // indexEnd is cumulative: 36 indices after the first box, 72 after the second.
    EXPECT_EQ(lod.boneSets[0].indexEnd, 36u);
    EXPECT_EQ(lod.boneSets[1].indexEnd, 72u);
    // The widest set binds three bones, since 0xFF slots do not count.
    EXPECT_EQ(lod.bonesPerTriangle, 3u);
    EXPECT_EQ(lod.mesh.indices[36], part.indices[0] + 24);
    EXPECT_EQ(lod.weights.size(), 48u);
    // Vertex 30 lies in the second set; its weights are the two given ones, with the third padded
    // with 0.
    EXPECT_EQ(lod.weights[30], (std::array<float, 3>{0.2f, 0.3f, 0}));
}

}  // namespace
}  // namespace qm318
