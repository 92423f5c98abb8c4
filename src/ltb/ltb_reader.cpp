/*
 * Turns an LTB file's bytes into an LtbModel. readLtb decides from the first two bytes whether the
 * file is LZMA-packed, gets the plain bytes, and runs a ModelParser over them; loadLtbFile first
 * reads a file from disk. The parser walks the header, then each piece and its LODs, then the node
 * tree, keeping geometry only from LOD 0 and skipping the rest by size. Node numbers named by
 * pieces are gathered in bones_ and checked only once the node tree gives the node count. Each
 * check throws LtbRefusal through the cursor, and readLtb turns that into the result's error.
 */
#include "ltb/ltb_reader.h"

#include <array>
#include <bit>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include "compression/lzma_alone.h"
#include "ltb/ltb_cursor.h"
#include "platform/file_read.h"

namespace qm318 {
namespace {

using ltb::counted;
using ltb::hexByte;
using ltb::hexText;
using ltb::LtbCursor;
using ltb::LtbRefusal;
using ltb::quotedName;

// A plain model begins with its file type (a u16 of at most 7); the game's packed files begin with
// an LZMA properties byte (0x5D) and the low byte of the dictionary size, far above that.
constexpr std::uint32_t kMaxPlainFirstValue = 20;

// Only file type 1 is read; fileTypeName words some of the others in the refusal.
constexpr std::uint8_t kD3dModelFileType = 1;
constexpr std::uint16_t kLtbVersion = 9;
// Versions outside this range are refused. From version 24 the OBB record size also changes in
// readHeader.
constexpr std::uint32_t kMinModelVersion = 23;
constexpr std::uint32_t kMaxModelVersion = 25;
constexpr std::size_t kLtbReservedBytes = 16;
// Fifteen u32 allocation counts in the header, skipped unread.
constexpr std::size_t kAllocationCountBytes = 15 * 4;
// A LOD always stores four slot fields whatever its texture count; only the first textureCount are
// used.
constexpr std::uint32_t kTextureSlotFields = 4;
// The smallest a LOD can be: its distance, texture count and slots, render style, priority, type,
// the size of an empty render object and an empty used-node list.
constexpr std::uint64_t kMinLodBytes = 4 + 4 + 16 + 4 + 1 + 4 + 4 + 1;
// The smallest a node can be: an empty name, index, flags, transform and child count.
constexpr std::uint64_t kMinNodeBytes = 2 + 2 + 1 + 64 + 4;

// Vertex stream flags and the bytes each adds to a vertex.
constexpr std::uint32_t kPosition = 0x001;
constexpr std::uint32_t kNormal = 0x002;
constexpr std::uint32_t kColour = 0x004;
constexpr std::uint32_t kUvSet1 = 0x010;
// Four adjacent bits, one per UV set. readVertices walks them by shifting from kUvSet1 until the
// bit leaves this mask.
constexpr std::uint32_t kUvSets = 0x0F0;  // sets 1 to 4
constexpr std::uint32_t kBasis = 0x100;
// Any stream flag bit outside this mask makes readVertices refuse.
constexpr std::uint32_t kKnownStreamFlags = kPosition | kNormal | kColour | kUvSets | kBasis;

// A bone-set byte with this value names no node and is not checked.
constexpr std::uint8_t kUnusedBone = 0xFF;

// Wording appended to the file-type refusal. The leading space lets the unknown case add nothing.
std::string fileTypeName(std::uint8_t type) {
    switch (type) {
        case 2: return " (a PS2 model)";
        case 3: return " (an Xbox model)";
        case 4: return " (an ABC model)";
        case 5: return " (a Direct3D render style)";
        case 6: return " (a PS2 render style)";
        case 7: return " (a Direct3D render object)";
        default: return "";
    }
}

// Bytes one stream adds per vertex. For example, position, normal and UV set 1 with no extra bytes
// give 12 + 12 + 8 = 32; each UV set bit counts 8.
std::uint32_t vertexBytes(std::uint32_t flags, std::uint32_t positionExtraBytes) {
    std::uint32_t bytes = 0;
    if (flags & kPosition) bytes += 12 + positionExtraBytes;
    if (flags & kNormal) bytes += 12;
    if (flags & kColour) bytes += 4;
    bytes += 8 * std::uint32_t(std::popcount(flags & kUvSets));
    if (flags & kBasis) bytes += 24;
    return bytes;
}

// The largest node a piece names, kept to check once the node count is known.
struct BoneReference {
    std::string where;  // the piece
    std::string what;   // what names the node, e.g. "bone set 2"
    // The largest node number seen for the piece so far, as kept by noteBone.
    std::uint32_t node = 0;
};

// parse() reads from the cursor's current position and moves model_ out, so a parser serves one
// parse.
class ModelParser {
public:
    // compressed is passed to the cursor so that offsets in messages say they are in the unpacked
    // bytes.
    ModelParser(std::string_view bytes, bool compressed, std::size_t maxNodeDepth)
        : in_(bytes, compressed), maxNodeDepth_(maxNodeDepth) {
        model_.compressed = compressed;
    }

    LtbModel parse() {
        readHeader();
        const std::uint32_t pieceCount = in_.u32("the piece count");
        // Checked before reserve, so a bad count cannot make it allocate.
        if (pieceCount > kMaxLtbPieces) {
            in_.refuse("the model has " + std::to_string(pieceCount) + " pieces, more than the " +
                       std::to_string(kMaxLtbPieces) + " the game allows");
        }
        model_.pieces.reserve(pieceCount);
        for (std::uint32_t i = 0; i < pieceCount; ++i)
            readPiece(i);
        // Clears the last piece's context so node messages do not start with it.
        in_.setWhere("");
        readNodeTree();
        // References are checked in piece order, so the first piece naming a missing node is the
        // one refused. For example, a piece whose largest bone is 5 in a model of 4 nodes fails
        // with "its bone names node 5, but the model has only 4 nodes".
        for (const BoneReference& reference : bones_) {
            if (reference.node < model_.nodeCount) continue;
            in_.setWhere(reference.where);
            in_.refuse(reference.what + " names node " + std::to_string(reference.node) +
                       ", but the model has only " + counted(model_.nodeCount, "node", "nodes"));
        }
        return std::move(model_);
    }

private:
    void readHeader() {
        const std::uint8_t fileType = in_.u8("the LTB header");
        if (fileType != kD3dModelFileType) {
            in_.refuse("not an LTB model for the PC: its file type is " + std::to_string(fileType) +
                       fileTypeName(fileType) + ", not 1");
        }
        // The byte after the file type is skipped unread.
        in_.skip(1, "the LTB header");
        const std::uint16_t ltbVersion = in_.u16("the LTB header");
        if (ltbVersion != kLtbVersion) {
            in_.refuse("its LTB version is " + std::to_string(ltbVersion) +
                       ", not 9 (the version of the game's Direct3D models)");
        }
        in_.skip(kLtbReservedBytes, "the LTB header");
        model_.modelVersion = in_.u32("the model version");
        if (model_.modelVersion < kMinModelVersion || model_.modelVersion > kMaxModelVersion) {
            in_.refuse("model version " + std::to_string(model_.modelVersion) +
                       " is not one this tool reads (23 to 25)");
        }
        in_.skip(kAllocationCountBytes, "the allocation counts");
        // The command string is read only to move past it.
        in_.string("the command string");
        in_.skip(4, "the visibility radius");
        const std::uint32_t obbCount = in_.u32("the OBB count");
        // OBB records grow by 4 bytes from model version 24.
        const std::uint32_t obbBytes = model_.modelVersion >= 24 ? 68 : 64;
        // needCount first gives a count-worded message. The 64-bit product passed to skip cannot
        // wrap.
        in_.needCount(obbCount, obbBytes, "OBB", "OBBs");
        in_.skip(std::uint64_t(obbCount) * obbBytes, "the OBBs");
    }

    void readPiece(std::uint32_t index) {
        // The name is not known yet, so messages while reading it give only the index.
        in_.setWhere("piece " + std::to_string(index));
        LtbPiece& piece = model_.pieces.emplace_back();
        piece.name = std::string(in_.string("the piece name"));
        // Kept apart from the cursor's where so that noteBone can tag references with the piece
        // and later LOD messages can extend it.
        pieceWhere_ = "piece " + std::to_string(index) + " (" + quotedName(piece.name) + ")";
        in_.setWhere(pieceWhere_);
        const std::uint32_t lodCount = in_.u32("the LOD count");
        if (lodCount == 0) in_.refuse("it has no LOD");
        // Each LOD takes at least kMinLodBytes, so a count that could not fit is refused before
        // the distances are skipped.
        in_.needCount(lodCount, kMinLodBytes, "LOD", "LODs");
        in_.skip(std::uint64_t(lodCount) * 4, "the LOD distances");
        in_.skip(8, "the LOD offsets");
        for (std::uint32_t lod = 0; lod < lodCount; ++lod) {
            // LOD 0 messages use the bare piece context; later LODs add their number.
            if (lod > 0) in_.setWhere(pieceWhere_ + ", LOD " + std::to_string(lod));
            readLod(piece, lod == 0);
        }
    }

    void readLod(LtbPiece& piece, bool first) {
        const std::uint32_t textureCount = in_.u32("the texture count");
        // One need covers all four slot fields, so the reads below may go unchecked.
        in_.need(kTextureSlotFields * 4, "the texture slots");
        std::array<std::int32_t, kTextureSlotFields> slots{};
        for (std::int32_t& slot : slots)
            slot = std::int32_t(in_.rawU32());
        in_.skip(4 + 1, "the render style and priority");
        const std::uint32_t type = in_.u32("the render object type");
        const std::uint32_t size = in_.u32("the render object size");
        // Later LODs are only stepped over, but entering the object still checks their size
        // against the bytes left.
        if (!first) {
            in_.enterObject(size);
            in_.skip(size, "the render object");
            in_.leaveObject();
        } else {
            // Only LOD 0 has its texture count and slots checked, since only its slots go into the
            // piece.
            if (textureCount > kTextureSlotFields) {
                in_.refuse("it names " + counted(textureCount, "texture", "textures") +
                           ", more than the 4 a LOD has room for");
            }
            for (std::uint32_t j = 0; j < textureCount; ++j) {
                if (slots[j] < 0 || std::uint32_t(slots[j]) >= kLtbTextureSlots) {
                    in_.refuse("texture slot " + std::to_string(slots[j]) + " (texture " +
                               std::to_string(j) + ") is outside 0 to 31");
                }
                piece.textureSlots.push_back(std::uint32_t(slots[j]));
            }
            // The size bounds every read in the type's reader, and leaveObject refuses contents
            // shorter than it.
            in_.enterObject(size);
            switch (type) {
                case std::uint32_t(RenderObjectType::Rigid): readRigid(piece); break;
                case std::uint32_t(RenderObjectType::Skeletal): readSkeletal(piece); break;
                case std::uint32_t(RenderObjectType::VertexAnimated):
                    readVertexAnimated(piece);
                    break;
                // A null object is read as nothing, so the piece keeps empty vectors, and
                // leaveObject then refuses any nonzero size.
                case std::uint32_t(RenderObjectType::Null): break;
                default:
                    in_.refuse("its render object type " + std::to_string(type) +
                               " is none of 4 (rigid), 5 (skeletal), 6 (vertex-animated) and 7 "
                               "(null)");
            }
            // Set only after the switch, so an unknown type has already been refused before it is
            // cast.
            piece.type = RenderObjectType(type);
            in_.leaveObject();
        }
        // Every LOD, first or not, ends with a used-node count byte and that many bytes.
        const std::uint8_t usedNodes = in_.u8("the used-node count");
        in_.skip(usedNodes, "the used-node list");
    }

    // Keeps one reference per piece, for its largest node. If the last entry is this piece's, a
    // larger node replaces it and a smaller or equal one is dropped; otherwise a new entry starts.
    // For example, bones 3, 7 and 2 for one piece leave a single entry for 7.
    void noteBone(std::uint32_t node, const std::string& what) {
        if (!bones_.empty() && bones_.back().where == pieceWhere_) {
            if (node <= bones_.back().node) return;
            bones_.back() = {pieceWhere_, what, node};
            return;
        }
        bones_.push_back({pieceWhere_, what, node});
    }

    std::array<std::uint32_t, 4> readStreamFlags() {
        // One check for the four u32 flag words, which are read raw below.
        in_.need(16, "the vertex stream flags");
        std::array<std::uint32_t, 4> flags{};
        for (std::uint32_t& f : flags)
            f = in_.rawU32();
        return flags;
    }

    // The vertex streams: positions, normals and the first UV set kept, the rest skipped by their
    // sizes. positionExtraBytes follow each position (blend weights, palette indices).
    void readVertices(LtbPiece& piece, std::uint32_t vertexCount,
                      const std::array<std::uint32_t, 4>& flags, std::uint32_t positionExtraBytes) {
        // Refused before anything is sized for the vertices.
        if (vertexCount > kMaxLtbMeshVertices) {
            in_.refuse(std::to_string(vertexCount) + " vertices are more than the 65535 a mesh " +
                       "with 16-bit indices can have");
        }
        std::uint64_t bytesPerVertex = 0;
        std::uint32_t seen = 0;
        for (std::size_t s = 0; s < flags.size(); ++s) {
            const std::uint32_t f = flags[s];
            // Unknown bits would leave the per-vertex size unknown, so the streams could not be
            // stepped over.
            if (f & ~kKnownStreamFlags) {
                in_.refuse("vertex stream " + std::to_string(s) + " has flags " + hexText(f) +
                           ", with bits this reader does not know (" +
                           hexText(f & ~kKnownStreamFlags) + ")");
            }
            // A component found in two streams is refused, so each of positions, normals and UV
            // set 1 is written by at most one stream.
            if (f & seen) {
                in_.refuse("vertex stream " + std::to_string(s) +
                           " repeats what an earlier stream holds (flags " + hexText(f & seen) +
                           ")");
            }
            seen |= f;
            bytesPerVertex += vertexBytes(f, positionExtraBytes);
        }
        // Only a mesh that has vertices must have a position stream.
        if (vertexCount > 0 && !(seen & kPosition)) in_.refuse("no vertex stream holds positions");
        // This covers every byte of every stream, which lets the rawF32 reads below go unchecked.
        in_.needCount(vertexCount, bytesPerVertex, "vertex", "vertices");

        // Sized up front so that a component missing from all streams stays zero.
        piece.positions.resize(vertexCount);
        piece.normals.resize(vertexCount);
        piece.uvs.resize(vertexCount);
        // Streams are stored one after another: all vertices of stream 0, then all of stream 1,
        // and so on. Within a vertex, components come in the order tested here.
        for (const std::uint32_t f : flags) {
            for (std::uint32_t v = 0; v < vertexCount; ++v) {
                if (f & kPosition) {
                    piece.positions[v] = readVec3(v, "position");
                    // Blend weights or palette indices sit right after each position, inside the
                    // same vertex.
                    in_.skip(positionExtraBytes, "the blend weights");
                }
                if (f & kNormal) piece.normals[v] = readVec3(v, "normal");
                if (f & kColour) in_.skip(4, "the vertex colours");
                // Walks bits 0x10, 0x20, 0x40 and 0x80 and ends when the shift leaves kUvSets;
                // only set 1 is kept.
                for (std::uint32_t set = kUvSet1; set & kUvSets; set <<= 1) {
                    if (!(f & set)) continue;
                    if (set != kUvSet1) {
                        in_.skip(8, "the texture coordinates");
                        continue;
                    }
                    const float u = in_.rawF32();
                    const float v2 = in_.rawF32();
                    if (!std::isfinite(u) || !std::isfinite(v2)) refuseNumber(v, "UV");
                    piece.uvs[v] = {u, v2};
                }
                if (f & kBasis) in_.skip(24, "the basis vectors");
            }
        }
    }

    // Unchecked reads, covered by the needCount in readVertices.
    Vec3 readVec3(std::uint32_t vertex, const char* what) {
        const float x = in_.rawF32();
        const float y = in_.rawF32();
        const float z = in_.rawF32();
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) refuseNumber(vertex, what);
        return {x, y, z};
    }

    [[noreturn]] void refuseNumber(std::uint32_t vertex, const char* what) const {
        in_.refuse("the " + std::string(what) + " of vertex " + std::to_string(vertex) +
                   " is not a finite number");
    }

    void readTriangles(LtbPiece& piece, std::uint32_t triangleCount) {
        // Three u16 indices per triangle make six bytes.
        in_.needCount(triangleCount, 6, "triangle", "triangles");
        const std::size_t vertexCount = piece.positions.size();
        piece.indices.resize(std::size_t(triangleCount) * 3);
        for (std::size_t i = 0; i < piece.indices.size(); ++i) {
            const std::uint16_t index = in_.rawU16();
            // Each index must name a vertex of this piece. A piece with no vertices has no valid
            // index, so any triangle then refuses.
            if (index >= vertexCount) {
                in_.refuse("triangle index " + std::to_string(index) + " (of triangle " +
                           std::to_string(i / 3) + ") is not below its " +
                           counted(vertexCount, "vertex", "vertices"));
            }
            piece.indices[i] = index;
        }
    }

    void readRigid(LtbPiece& piece) {
        const std::uint32_t vertexCount = in_.u32("the vertex count");
        const std::uint32_t triangleCount = in_.u32("the triangle count");
        in_.skip(8, "the bones per triangle and vertex");
        const std::array<std::uint32_t, 4> flags = readStreamFlags();
        // The node is only noted here; whether it exists is known after the node tree.
        noteBone(in_.u32("the bone"), "its bone");
        readVertices(piece, vertexCount, flags, 0);
        readTriangles(piece, triangleCount);
    }

    void readSkeletal(LtbPiece& piece) {
        const std::uint32_t vertexCount = in_.u32("the vertex count");
        const std::uint32_t triangleCount = in_.u32("the triangle count");
        const std::uint32_t bonesPerTriangle = in_.u32("the bones per triangle");
        const std::uint32_t bonesPerVertex = in_.u32("the bones per vertex");
        const bool reindexed = in_.u8("the re-indexed bones flag") != 0;
        const std::array<std::uint32_t, 4> flags = readStreamFlags();
        const bool matrixPalette = in_.u8("the matrix palette flag") != 0;
        if (!matrixPalette) {
            if (bonesPerTriangle < 1 || bonesPerTriangle > 4) {
                in_.refuse("its skeletal mesh blends " +
                           counted(bonesPerTriangle, "bone", "bones") +
                           " per triangle, not 1 to 4");
            }
            // Each position carries one weight fewer than the bones it blends, so 3 bones per
            // triangle add 8 bytes.
            readVertices(piece, vertexCount, flags, 4 * (bonesPerTriangle - 1));
            readTriangles(piece, triangleCount);
            const std::uint32_t setCount = in_.u32("the bone set count");
            // Each set is 12 bytes: 4 skipped, four bone bytes, then 4 skipped. This covers the
            // raw bone reads.
            in_.needCount(setCount, 12, "bone set", "bone sets");
            for (std::uint32_t set = 0; set < setCount; ++set) {
                in_.skip(4, "the bone sets");  // first vertex and vertex count
                for (int b = 0; b < 4; ++b) {
                    const std::uint8_t bone = in_.rawU8();
                    if (bone != kUnusedBone) noteBone(bone, "bone set " + std::to_string(set));
                }
                in_.skip(4, "the bone sets");  // where the set's indices end
            }
            return;
        }
        // Matrix-palette meshes are checked on bones per vertex instead; bones per triangle is not
        // used.
        if (bonesPerVertex < 2 || bonesPerVertex > 4) {
            in_.refuse("its matrix-palette mesh blends " +
                       counted(bonesPerVertex, "bone", "bones") + " per vertex, not 2 to 4");
        }
        const std::uint32_t minBone = in_.u32("the palette's first bone");
        const std::uint32_t maxBone = in_.u32("the palette's last bone");
        // With re-indexing, the palette bounds index the re-indexed list and the list's entries
        // are the nodes. Without it, the bounds name nodes directly.
        if (reindexed) {
            const std::uint32_t count = in_.u32("the re-indexed bone count");
            in_.needCount(count, 4, "re-indexed bone", "re-indexed bones");
            for (std::uint32_t i = 0; i < count; ++i)
                noteBone(in_.rawU32(), "re-indexed bone " + std::to_string(i));
            if (minBone >= count || maxBone >= count) {
                in_.refuse("its palette runs from bone " + std::to_string(minBone) + " to " +
                           std::to_string(maxBone) + ", but it re-indexes only " +
                           counted(count, "bone", "bones"));
            }
        } else {
            noteBone(minBone, "its palette's first bone");
            noteBone(maxBone, "its palette's last bone");
        }
        // Each position carries all but one of its weights and four palette indices.
        readVertices(piece, vertexCount, flags, 4 * (bonesPerVertex - 1) + 4);
        readTriangles(piece, triangleCount);
    }

    void readVertexAnimated(LtbPiece& piece) {
        const std::uint32_t vertexCount = in_.u32("the vertex count");
        const std::uint32_t distinctCount = in_.u32("the distinct vertex count");
        const std::uint32_t triangleCount = in_.u32("the triangle count");
        in_.skip(8, "the bones per triangle and vertex");
        const std::array<std::uint32_t, 4> flags = readStreamFlags();
        noteBone(in_.u32("the animation node"), "its animation node");
        noteBone(in_.u32("the bone"), "its bone");
        // The distinct count is checked only against the vertex count and is not kept.
        if (distinctCount > vertexCount) {
            in_.refuse("it animates " +
                       counted(distinctCount, "distinct vertex", "distinct vertices") +
                       ", more than its " + counted(vertexCount, "vertex", "vertices"));
        }
        readVertices(piece, vertexCount, flags, 0);
        readTriangles(piece, triangleCount);
        const std::uint32_t duplicates = in_.u32("the duplicated vertex count");
        in_.needCount(duplicates, 4, "duplicated vertex", "duplicated vertices");
        // The pairs are only validated, not kept; the needCount above covers the raw reads.
        for (std::uint32_t i = 0; i < duplicates; ++i) {
            const std::uint16_t source = in_.rawU16();
            const std::uint16_t target = in_.rawU16();
            if (source >= vertexCount || target >= vertexCount) {
                in_.refuse("duplicated vertex " + std::to_string(i) + " copies vertex " +
                           std::to_string(source) + " to vertex " + std::to_string(target) +
                           ", not both below its " + counted(vertexCount, "vertex", "vertices"));
            }
        }
    }

    // Depth-first, with the children still to read at each open level on a stack of its own.
    void readNodeTree() {
        // Holds, for each level from the root down, how many children of that level's node are
        // still to read.
        std::vector<std::uint32_t> open;
        std::uint32_t count = 0;
        do {
            // A level whose children are all read is closed, and the loop goes on to its parent's
            // next child.
            if (!open.empty() && open.back() == 0) {
                open.pop_back();
                continue;
            }
            if (!open.empty()) --open.back();
            // open.size() is the depth of the node about to be read, with the root at 0.
            if (open.size() >= maxNodeDepth_) {
                in_.setWhere("node " + std::to_string(count));
                in_.refuse("the node tree nests deeper than " + std::to_string(maxNodeDepth_) +
                           " levels");
            }
            in_.setWhere("node " + std::to_string(count));
            const std::string_view name = in_.string("the node name");
            in_.setWhere("node " + std::to_string(count) + " (" + quotedName(name) + ")");
            in_.skip(2 + 1 + 64, "the node's index, flags and transform");
            const std::uint32_t children = in_.u32("the child count");
            // Each child takes at least kMinNodeBytes, so an impossible count is refused before it
            // goes on the stack.
            in_.needCount(children, kMinNodeBytes, "child node", "child nodes");
            ++count;
            // For example, a root with two leaf children gives [2] after the root and [1,0] after
            // the first child, which pops to [1]. The second child gives [0,0], and two pops end
            // the loop with count 3.
            open.push_back(children);
        } while (!open.empty());
        // This count is the bound the node numbers in bones_ are checked against in parse.
        model_.nodeCount = count;
        in_.setWhere("");
    }

    LtbCursor in_;
    std::size_t maxNodeDepth_;
    LtbModel model_;
    std::string pieceWhere_;
    std::vector<BoneReference> bones_;
};

// A result holding only the error, with the model left default.
LtbReadResult failure(std::string error) {
    LtbReadResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

LtbReadResult readLtb(std::string_view bytes, const LtbLimits& limits) {
    // Two bytes are needed to tell a plain file from a packed one.
    if (bytes.size() < 2) {
        return failure(bytes.empty() ? "not an LTB model: the file is empty"
                                     : "not an LTB model: the file is 1 byte long");
    }
    const std::uint32_t first = static_cast<std::uint8_t>(bytes[0]) |
                                std::uint32_t(static_cast<std::uint8_t>(bytes[1])) << 8;
    // Anything above the plain limit is taken as packed and must then pass looksLzmaAlone.
    const bool packed = first > kMaxPlainFirstValue;
    if (packed && !looksLzmaAlone(bytes)) {
        return failure(
            "not an LTB model: it begins with neither a model's file type nor an LZMA "
            "header (its first bytes are " +
            hexByte(bytes[0]) + " " + hexByte(bytes[1]) + ")");
    }
    // Lives until the function returns, as long as plain and the parse that reads it.
    TextBuffer unpacked;
    std::string error;
    const std::optional<std::string_view> plain =
        plainBytesOf(bytes, !packed, unpacked, error, limits.unpackedBytes);
    // An empty result is worded as an unpacking failure, with the error from plainBytesOf
    // appended.
    if (!plain) return failure("the model is LZMA-compressed and cannot be unpacked: " + error);
    try {
        LtbReadResult result;
        // packed also marks the model as compressed and makes message offsets refer to the
        // unpacked bytes.
        result.model = ModelParser(*plain, packed, limits.nodeDepth).parse();
        return result;
    } catch (const LtbRefusal& refusal) {
        return failure(refusal.message);
    }
}

LtbReadResult loadLtbFile(const std::filesystem::path& file) {
    std::error_code error;
    // The whole file is read at once, with kMaxLtbFileBytes as the cap given to readWholeFile.
    const std::optional<std::string> bytes = readWholeFile(file, error, kMaxLtbFileBytes);
    if (!bytes) {
        // Common errors get short wordings; any other uses the error's own message.
        if (error == std::errc::file_too_large) {
            return failure("the file is larger than 256 MB, more than any model this tool reads");
        }
        if (error == std::errc::no_such_file_or_directory) return failure("no such file");
        if (error == std::errc::invalid_argument || error == std::errc::is_a_directory) {
            return failure("not a regular file");
        }
        return failure("cannot read it: " + error.message());
    }
    return readLtb(*bytes);
}

}  // namespace qm318
