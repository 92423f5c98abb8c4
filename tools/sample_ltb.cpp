/*
 * Turns an LtbModelSpec into the little-endian bytes of an LTB model file, and can record in an
 * LtbLayout where its pieces, LODs, render objects and node tree lie. writeLtb first builds a
 * pre-order node tree with global matrices and picks the vertex-animated LOD of each node. From
 * these it derives the header's fifteen allocation counts. It then writes the header, the pieces
 * with their LODs, the node tree, weight sets, child models, one single-key animation, sockets and
 * animation bindings, in that order. writeLod and writeRenderObject write one LOD by its kind,
 * patching the render object's size once its length is known; addBoneSet grows a LOD one part at a
 * time.
 */
#include "sample_ltb.h"

#include <algorithm>
#include <bit>
#include <set>
#include <stdexcept>

namespace qm318::sample {
namespace {

// The render object type numbers written after each LOD's header; the skeletal and matrix-palette
// kinds share one number.
constexpr std::uint32_t kRigidType = 4;
constexpr std::uint32_t kSkeletalType = 5;
constexpr std::uint32_t kVertexAnimatedType = 6;
constexpr std::uint32_t kNullType = 7;
constexpr std::uint32_t kKeyFrames = 1;  // the one animation holds the bind pose only
// Written as the animation's interpolation time in milliseconds.
constexpr std::uint32_t kInterpolationMs = 200;
// Per node and key frame of an uncompressed animation: a position (3 f32) and a quaternion (4).
constexpr std::uint32_t kAnimationBytesPerKey = 12 + 16;

// Appends values in little-endian order to a growing byte string; at() is the offset the next
// value will take, which the layout records.
class ByteWriter {
public:
    std::size_t at() const { return bytes_.size(); }
    void u8(std::uint8_t value) { bytes_ += char(value); }
    void u16(std::uint16_t value) {
        u8(std::uint8_t(value));
        u8(std::uint8_t(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(std::uint16_t(value));
        u16(std::uint16_t(value >> 16));
    }
    void i32(std::int32_t value) { u32(std::uint32_t(value)); }
    void f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }
    void vec3(Vec3 v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void floats(const std::array<float, 4>& values) {
        for (const float value : values)
            f32(value);
    }
    void zeros(std::size_t count) { bytes_.append(count, '\0'); }
    // A u16 length followed by the raw bytes, with no terminator; longer text throws rather than
    // being cut off.
    void string(const std::string& text) {
        if (text.size() > 0xFFFF) throw std::invalid_argument("an LTB string holds 65535 bytes");
        u16(std::uint16_t(text.size()));
        bytes_ += text;
    }
    // Overwrites four bytes already written at offset at, little-endian, so a size can be filled
    // in after the data it measures.
    void patch32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = char(value >> (8 * i));
    }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

using Matrix = std::array<float, 16>;  // row-major; the translation in [3], [7] and [11]

// The rotation matrix of a unit quaternion stored as x, y, z, w, with the translation placed in
// the last column; a quaternion that is not of unit length also scales.
Matrix matrixOf(Vec3 t, const std::array<float, 4>& q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return {1 - 2 * (y * y + z * z),
            2 * (x * y - z * w),
            2 * (x * z + y * w),
            t.x,
            2 * (x * y + z * w),
            1 - 2 * (x * x + z * z),
            2 * (y * z - x * w),
            t.y,
            2 * (x * z - y * w),
            2 * (y * z + x * w),
            1 - 2 * (x * x + y * y),
            t.z,
            0,
            0,
            0,
            1};
}

// The plain 4x4 product a·b of row-major matrices, so a parent's global matrix times a child's
// local one gives the child's global matrix.
Matrix product(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            m[r * 4 + c] = sum;
        }
    }
    return m;
}

// Throws on a partial triangle instead of rounding down, so the written count always matches the
// index data.
std::uint32_t triangleCount(const LtbMesh& mesh) {
    if (mesh.indices.size() % 3 != 0) {
        throw std::invalid_argument("a mesh's index count is not a multiple of 3");
    }
    return std::uint32_t(mesh.indices.size() / 3);
}

std::uint32_t typeOf(LtbLodKind kind) {
    switch (kind) {
        case LtbLodKind::Rigid: return kRigidType;
        case LtbLodKind::Skeletal:
        case LtbLodKind::MatrixPalette: return kSkeletalType;
        case LtbLodKind::VertexAnimated: return kVertexAnimatedType;
        case LtbLodKind::Null: return kNullType;
    }
    // Reached only by a value outside the enumerators, which is then written as the null type.
    return kNullType;
}

// The vertices an animation moves in a vertex-animated LOD: those that copy no other.
std::uint32_t distinctVertices(const LtbLod& lod) {
    // Clamped at zero: with 10 positions and 3 duplicates it gives 7, and with more duplicates
    // than positions it gives 0. Only the first this-many positions are written as animation data.
    const std::size_t count = lod.mesh.positions.size();
    return std::uint32_t(count - std::min(count, lod.duplicates.size()));
}

// The vertex streams, each holding every vertex with the fields of its flags in their order.
void writeStreams(ByteWriter& out, const LtbLod& lod) {
    const LtbMesh& mesh = lod.mesh;
    for (const std::uint32_t flags : lod.streams) {
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            if (flags & kStreamPosition) {
                out.vec3(mesh.positions[v]);
                // A vertex without weights writes zeros, as do missing normals and UVs below, so
                // short per-vertex arrays never read out of range.
                const std::array<float, 3> weights =
                    v < lod.weights.size() ? lod.weights[v] : std::array<float, 3>{};
                const auto writeWeights = [&](std::uint32_t count) {
                    for (std::uint32_t k = 0; k < count; ++k)
                        out.f32(k < weights.size() ? weights[k] : 0.0f);
                };
                // A skeletal vertex holds one weight fewer than the bones per triangle, the last
                // being implied; a count above three pads with zeros.
                if (lod.kind == LtbLodKind::Skeletal && lod.bonesPerTriangle > 1) {
                    writeWeights(lod.bonesPerTriangle - 1);
                } else if (lod.kind == LtbLodKind::MatrixPalette) {
                    // A matrix-palette vertex holds bonesPerVertex minus one weights, then four
                    // palette index bytes.
                    writeWeights(lod.bonesPerVertex > 0 ? lod.bonesPerVertex - 1 : 0);
                    const std::array<std::uint8_t, 4> palette = v < lod.paletteIndices.size()
                                                                    ? lod.paletteIndices[v]
                                                                    : std::array<std::uint8_t, 4>{};
                    for (const std::uint8_t index : palette)
                        out.u8(index);
                }
            }
            if (flags & kStreamNormal) out.vec3(v < mesh.normals.size() ? mesh.normals[v] : Vec3{});
            // Every vertex colour is opaque white.
            if (flags & kStreamColour) out.u32(0xFFFFFFFFu);
            const Vec2 uv = v < mesh.uvs.size() ? mesh.uvs[v] : Vec2{};
            // The offset follows the UV bit, not the count of sets written: a stream with only the
            // second set still adds 1 to u and v.
            int set = 0;
            for (const std::uint32_t bit : {kStreamUv1, kStreamUv2, kStreamUv3, kStreamUv4}) {
                if (flags & bit) {
                    // The other sets are moved, so that a reader that takes one for the first
                    // shows it.
                    out.f32(uv.u + float(set));
                    out.f32(uv.v + float(set));
                }
                ++set;
            }
            // A fixed tangent and binormal for every vertex.
            if (flags & kStreamBasis) {
                out.vec3({1, 0, 0});
                out.vec3({0, 1, 0});
            }
        }
    }
    // The indices come once after all streams, not once per stream.
    for (const std::uint16_t index : mesh.indices)
        out.u16(index);
}

void writeStreamFlags(ByteWriter& out, const LtbLod& lod) {
    for (const std::uint32_t flags : lod.streams)
        out.u32(flags);
}

// The nodes a render object's bones reach, which the engine recomputes anyway.
std::vector<std::uint8_t> usedNodesOf(const LtbLod& lod) {
    // A set, so the node list comes out sorted and without duplicates.
    std::set<std::uint32_t> nodes;
    switch (lod.kind) {
        case LtbLodKind::Rigid:
        case LtbLodKind::VertexAnimated: nodes.insert(lod.bone); break;
        case LtbLodKind::Skeletal:
            for (const LtbBoneSet& set : lod.boneSets) {
                for (const std::uint8_t bone : set.bones) {
                    if (bone != kNoBone) nodes.insert(bone);
                }
            }
            break;
        case LtbLodKind::MatrixPalette:
            if (lod.reindexed) {
                nodes.insert(lod.reindexedBones.begin(), lod.reindexedBones.end());
            } else {
                // A range from minBone 2 to maxBone 5 gives nodes 2, 3, 4 and 5; nodes past 255
                // cannot be written as a byte.
                for (std::uint32_t b = lod.minBone; b <= lod.maxBone && b < 256; ++b)
                    nodes.insert(b);
            }
            break;
        case LtbLodKind::Null: break;
    }
    std::vector<std::uint8_t> used;
    for (const std::uint32_t node : nodes) {
        // The list's length is written as one byte, so at most 255 nodes are kept.
        if (node < 256 && used.size() < 255) used.push_back(std::uint8_t(node));
    }
    return used;
}

void writeRenderObject(ByteWriter& out, const LtbLod& lod) {
    const LtbMesh& mesh = lod.mesh;
    // Vertex indices are written as u16, so larger meshes are refused.
    if (mesh.positions.size() > kMaxLtbMeshVertices) {
        throw std::invalid_argument("a mesh has more than 65535 vertices");
    }
    const auto vertexCount = std::uint32_t(mesh.positions.size());
    switch (lod.kind) {
        case LtbLodKind::Rigid:
            out.u32(vertexCount);
            out.u32(triangleCount(mesh));
            out.u32(1);
            out.u32(1);
            writeStreamFlags(out, lod);
            out.u32(lod.bone);
            writeStreams(out, lod);
            break;
        case LtbLodKind::Skeletal:
            out.u32(vertexCount);
            out.u32(triangleCount(mesh));
            out.u32(lod.bonesPerTriangle);
            // The larger of the two bone counts goes in the fourth field.
            out.u32(std::max(lod.bonesPerTriangle, lod.bonesPerVertex));
            out.u8(0);  // not re-indexed
            writeStreamFlags(out, lod);
            out.u8(0);  // render direct
            writeStreams(out, lod);
            // Each bone set: its first vertex, its vertex count, four bone bytes and the end of
            // its range in the index list.
            out.u32(std::uint32_t(lod.boneSets.size()));
            for (const LtbBoneSet& set : lod.boneSets) {
                out.u16(set.firstVertex);
                out.u16(set.vertexCount);
                for (const std::uint8_t bone : set.bones)
                    out.u8(bone);
                out.u32(set.indexEnd);
            }
            break;
        case LtbLodKind::MatrixPalette:
            out.u32(vertexCount);
            out.u32(triangleCount(mesh));
            out.u32(lod.bonesPerTriangle);
            out.u32(lod.bonesPerVertex);
            out.u8(lod.reindexed ? 1 : 0);
            writeStreamFlags(out, lod);
            out.u8(1);  // matrix palette
            out.u32(lod.minBone);
            out.u32(lod.maxBone);
            if (lod.reindexed) {
                out.u32(std::uint32_t(lod.reindexedBones.size()));
                for (const std::uint32_t bone : lod.reindexedBones)
                    out.u32(bone);
            }
            writeStreams(out, lod);
            break;
        case LtbLodKind::VertexAnimated:
            out.u32(vertexCount);
            // The vertex-animated object also gives the count of vertices that copy no other, then
            // the duplicate pairs after its streams.
            out.u32(distinctVertices(lod));
            out.u32(triangleCount(mesh));
            out.u32(1);
            out.u32(1);
            writeStreamFlags(out, lod);
            out.u32(lod.animationNode);
            out.u32(lod.bone);
            writeStreams(out, lod);
            out.u32(std::uint32_t(lod.duplicates.size()));
            for (const auto& [source, target] : lod.duplicates) {
                out.u16(source);
                out.u16(target);
            }
            break;
        case LtbLodKind::Null: break;
    }
}

// Writes one LOD and fills where with the LOD's offset, the offset of its render object's size
// field and the end of that object.
void writeLod(ByteWriter& out, const LtbLod& lod, LtbLayout::Lod& where) {
    where.at = out.at();
    out.u32(std::uint32_t(lod.textures.size()));
    // Four texture slots are always written; a slot past the LOD's textures holds its own number,
    // so a LOD with one texture writes t, 1, 2, 3.
    for (std::size_t j = 0; j < 4; ++j)
        out.i32(j < lod.textures.size() ? lod.textures[j] : std::int32_t(j));
    out.i32(lod.renderStyle);
    out.u8(lod.renderPriority);
    out.u32(typeOf(lod.kind));
    where.objectSizeAt = out.at();
    out.u32(0);
    writeRenderObject(out, lod);
    where.objectEnd = out.at();
    // The size counts the bytes after the size field: with the field at 100 and the object ending
    // at 164, it is 60, plus lod.sizeError, so a nonzero error writes a size that differs from the
    // real length.
    const std::int64_t size =
        std::int64_t(where.objectEnd - where.objectSizeAt - 4) + lod.sizeError;
    out.patch32(where.objectSizeAt, std::uint32_t(size));
    // The used-node list follows the render object, outside the size just written.
    const std::vector<std::uint8_t> used = usedNodesOf(lod);
    out.u8(std::uint8_t(used.size()));
    for (const std::uint8_t node : used)
        out.u8(node);
}

// The nodes in pre-order with the number of children of each; a root alone when there are none.
struct NodeTree {
    // The nodes as given, or a lone root when the model has none.
    std::vector<LtbNode> nodes;
    // Children per node, counted from the nodes' parents.
    std::vector<std::uint32_t> children;
    // Each node's global matrix, the product of its ancestors' local matrices and its own.
    std::vector<Matrix> global;
};

NodeTree nodeTreeOf(const LtbModelSpec& model) {
    NodeTree tree;
    tree.nodes = model.nodes;
    // The added root's parent and transform are its defaults.
    if (tree.nodes.empty()) {
        tree.nodes.emplace_back();
        tree.nodes.back().name = "root";
    }
    tree.children.assign(tree.nodes.size(), 0);
    tree.global.resize(tree.nodes.size());
    std::vector<int> ancestors;  // the open path from the root
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const LtbNode& node = tree.nodes[i];
        const Matrix local = matrixOf(node.translation, node.rotation);
        if (i == 0) {
            if (node.parent != -1) throw std::invalid_argument("the first node is not the root");
            tree.global[0] = local;
            ancestors.push_back(0);
            continue;
        }
        // ancestors holds the path from the root to the last node; a node's parent must lie on
        // that path. For parents -1, 0, 1, 0 the path goes [0], [0,1], [0,1,2], then drops 2 and 1
        // for the fourth node, giving [0,3].
        while (!ancestors.empty() && ancestors.back() != node.parent)
            ancestors.pop_back();
        // A parent that is not on the path, a later node, or -1 for any node past the first
        // empties the stack and throws.
        if (ancestors.empty()) {
            throw std::invalid_argument("node " + std::to_string(i) +
                                        " does not follow its parent's subtree in pre-order");
        }
        // The parent is on the path, so its global matrix is already computed.
        ++tree.children[std::size_t(node.parent)];
        tree.global[i] = product(tree.global[std::size_t(node.parent)], local);
        ancestors.push_back(int(i));
    }
    return tree;
}

// The allocation counts as the packer computes them (ModelAllocations::InitFromModel).
std::array<std::uint32_t, 15> allocationCounts(const LtbModelSpec& model, const NodeTree& tree,
                                               std::uint32_t vertexAnimationBytes,
                                               std::uint32_t animationBytes) {
    // Each LOD counts once; a skeletal LOD counts, per bone set, its vertices times its used
    // bones, a matrix-palette LOD its vertices times bonesPerVertex, and the other kinds one
    // weight per vertex.
    std::uint32_t triangles = 0, vertices = 0, vertexWeights = 0, lods = 0;
    for (const LtbPieceSpec& piece : model.pieces) {
        for (const LtbLod& lod : piece.lods) {
            ++lods;
            triangles += std::uint32_t(lod.mesh.indices.size() / 3);
            const auto count = std::uint32_t(lod.mesh.positions.size());
            vertices += count;
            switch (lod.kind) {
                case LtbLodKind::Rigid:
                case LtbLodKind::VertexAnimated: vertexWeights += count; break;
                case LtbLodKind::MatrixPalette: vertexWeights += count * lod.bonesPerVertex; break;
                case LtbLodKind::Skeletal:
                    for (const LtbBoneSet& set : lod.boneSets) {
                        vertexWeights +=
                            set.vertexCount * std::uint32_t(std::count_if(
                                                  set.bones.begin(), set.bones.end(),
                                                  [](std::uint8_t b) { return b != kNoBone; }));
                    }
                    break;
                case LtbLodKind::Null: break;
            }
        }
    }
    // The distinct strings that are not empty.
    std::set<std::string> strings = {model.animation, model.command};
    for (const LtbNode& node : tree.nodes)
        strings.insert(node.name);
    for (const std::string& child : model.childModels)
        strings.insert(child);
    for (const LtbSocket& socket : model.sockets)
        strings.insert(socket.name);
    for (const LtbPieceSpec& piece : model.pieces)
        strings.insert(piece.name);
    for (const LtbWeightSet& set : model.weightSets)
        strings.insert(set.name);
    // The empty string is dropped after collecting, so unnamed nodes or an empty command add
    // nothing.
    strings.erase(std::string());
    std::uint32_t stringBytes = 0;
    for (const std::string& s : strings)
        stringBytes += std::uint32_t(s.size());

    // One count for the model itself is added to the child models, matching the child model list
    // written later.
    return {kKeyFrames,
            1,  // parent animations
            std::uint32_t(tree.nodes.size()),
            std::uint32_t(model.pieces.size()),
            std::uint32_t(1 + model.childModels.size()),
            triangles,
            vertices,
            vertexWeights,
            lods,
            std::uint32_t(model.sockets.size()),
            std::uint32_t(model.weightSets.size()),
            std::uint32_t(strings.size()),
            stringBytes,
            vertexAnimationBytes,
            animationBytes};
}

}  // namespace

// Appends part to the LOD's mesh as a new bone set covering the positions appendMesh adds, and
// raises bonesPerTriangle to the bones this set uses.
void addBoneSet(LtbLod& lod, const LtbMesh& part, std::array<std::uint8_t, 4> bones,
                std::array<float, 3> weights) {
    LtbBoneSet set;
    set.firstVertex = std::uint16_t(lod.mesh.positions.size());
    set.vertexCount = std::uint16_t(part.positions.size());
    set.bones = bones;
    // Pads earlier vertices without weights to zero first, so the new weights line up with the new
    // vertices: 40 vertices plus a part of 12 give 52 weights, the last 12 equal to weights.
    lod.weights.resize(lod.mesh.positions.size());
    appendMesh(lod.mesh, part);
    lod.weights.resize(lod.mesh.positions.size(), weights);
    set.indexEnd = std::uint32_t(lod.mesh.indices.size());
    lod.boneSets.push_back(set);
    // kNoBone slots do not count, so bones {3, 7, kNoBone, kNoBone} use 2.
    const auto used = std::uint32_t(
        std::count_if(bones.begin(), bones.end(), [](std::uint8_t b) { return b != kNoBone; }));
    lod.bonesPerTriangle = std::max(lod.bonesPerTriangle, used);
}

std::string writeLtb(const LtbModelSpec& model, LtbLayout* layout) {
    const NodeTree tree = nodeTreeOf(model);

    // Which nodes a vertex animation moves, and the vertices it holds for them.
    std::vector<const LtbLod*> vertexAnimation(tree.nodes.size(), nullptr);
    for (const LtbPieceSpec& piece : model.pieces) {
        for (const LtbLod& lod : piece.lods) {
            // Only the first vertex-animated LOD of a node is used, and one naming a node outside
            // the tree is ignored.
            if (lod.kind == LtbLodKind::VertexAnimated && lod.animationNode < tree.nodes.size() &&
                !vertexAnimation[lod.animationNode]) {
                vertexAnimation[lod.animationNode] = &lod;
            }
        }
    }
    std::uint32_t vertexAnimationBytes = 0;
    std::uint32_t animationBytes = 0;
    // A node with vertex animation holds a position per distinct vertex; any other node holds a
    // position and a quaternion. With three nodes, one animated with 7 distinct vertices, that
    // gives 84 and 56 bytes.
    for (const LtbLod* lod : vertexAnimation) {
        if (lod) {
            vertexAnimationBytes += kKeyFrames * distinctVertices(*lod) * 12;
        } else {
            animationBytes += kKeyFrames * kAnimationBytesPerKey;
        }
    }

    // Offsets go to a local layout when the caller passes none; the caller's layout is reset
    // first, so nothing from an earlier call remains.
    LtbLayout unused;
    LtbLayout& where = layout ? *layout : unused;
    where = {};
    ByteWriter out;
    out.u8(model.fileType);
    out.u8(0);
    out.u16(model.ltbVersion);
    out.zeros(16);
    out.u32(model.modelVersion);
    for (const std::uint32_t count :
         allocationCounts(model, tree, vertexAnimationBytes, animationBytes))
        out.u32(count);
    out.string(model.command);
    out.f32(model.radius);
    out.u32(model.obbCount);
    // The OBBs are written as zeros, 68 bytes each from model version 24 and 64 before.
    out.zeros(std::size_t(model.obbCount) * (model.modelVersion >= 24 ? 68 : 64));

    where.pieceCountAt = out.at();
    out.u32(std::uint32_t(model.pieces.size()));
    for (const LtbPieceSpec& piece : model.pieces) {
        LtbLayout::Piece& placed = where.pieces.emplace_back();
        placed.at = out.at();
        out.string(piece.name);
        placed.lodCountAt = out.at();
        out.u32(std::uint32_t(piece.lods.size()));
        for (const LtbLod& lod : piece.lods)
            out.f32(lod.distance);
        out.u32(0);  // the minimum and maximum LOD offsets, unused
        out.u32(0);
        for (const LtbLod& lod : piece.lods)
            writeLod(out, lod, placed.lods.emplace_back());
    }

    where.nodeTreeAt = out.at();
    // Each node: name, index, flags, global matrix and child count, in pre-order.
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        out.string(tree.nodes[i].name);
        out.u16(std::uint16_t(i));
        out.u8(tree.nodes[i].flags);
        for (const float value : tree.global[i])
            out.f32(value);
        out.u32(tree.children[i]);
    }
    where.nodeTreeEnd = out.at();

    out.u32(std::uint32_t(model.weightSets.size()));
    for (const LtbWeightSet& set : model.weightSets) {
        out.string(set.name);
        out.u32(std::uint32_t(tree.nodes.size()));
        for (std::size_t i = 0; i < tree.nodes.size(); ++i)
            out.f32(i < set.weights.size() ? set.weights[i] : 1.0f);
    }

    out.u32(std::uint32_t(1 + model.childModels.size()));  // the model itself has no name
    for (const std::string& child : model.childModels)
        out.string(child);

    // One uncompressed animation with one key frame: every node in its bind pose.
    out.u32(1);
    out.vec3(model.animationDims);
    out.string(model.animation);
    out.u32(0);  // no compression
    out.u32(kInterpolationMs);
    out.u32(kKeyFrames);
    out.u32(0);  // the key frame's time
    out.string(std::string());
    // The key frame holds the local transforms, not the global matrices written in the node tree.
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        if (const LtbLod* lod = vertexAnimation[i]) {
            out.u8(1);
            const std::uint32_t count = distinctVertices(*lod);
            out.u32(count);
            // The first distinct-vertex-count positions of the LOD's mesh are taken as the
            // animated vertices.
            for (std::uint32_t v = 0; v < count; ++v)
                out.vec3(lod->mesh.positions[v]);
            continue;
        }
        out.u8(0);
        out.vec3(tree.nodes[i].translation);
        out.floats(tree.nodes[i].rotation);
    }

    out.u32(std::uint32_t(model.sockets.size()));
    for (const LtbSocket& socket : model.sockets) {
        out.u32(socket.node);
        out.string(socket.name);
        out.floats(socket.rotation);
        out.vec3(socket.position);
        out.vec3(socket.scale);
    }

    // The animation bindings: the model's own animation, and none for the other child models.
    out.u32(1);
    out.string(model.animation);
    out.vec3(model.animationDims);
    // A zero vector follows the dimensions, then a zero for each child model.
    out.vec3({});
    for (std::size_t i = 0; i < model.childModels.size(); ++i)
        out.u32(0);
    return out.take();
}

}  // namespace qm318::sample
