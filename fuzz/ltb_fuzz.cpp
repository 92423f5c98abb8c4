// LTB models from arbitrary bytes: a read gives a model or one sentence saying why not, never both.
// A model keeps every limit the reader promises (at most 64 pieces, 65,535 vertices a mesh, one
// normal and UV per position, whole triangles whose indices lie below the vertex count, at most
// four texture slots of 0 to 31, finite numbers, at least one node), and holds no more vertices
// and indices than the bytes could: a plain file's vertex costs at least 12 bytes and its index 2.
// The box around the vertices holds every one of them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "ltb/ltb_reader.h"

namespace {

using qm318::fuzz::literal;

bool finite(const qm318::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool inside(const qm318::Vec3& v, const qm318::Bounds& b) {
    return v.x >= b.min.x && v.y >= b.min.y && v.z >= b.min.z && v.x <= b.max.x && v.y <= b.max.y &&
           v.z <= b.max.z;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A packed input may unpack to 16 MiB, enough for every model seen and fast to decode.
    qm318::LtbLimits limits;
    limits.unpackedBytes = std::uint64_t(16) << 20;
    const qm318::LtbReadResult result = qm318::readLtb(bytes, limits);
    const std::string what = literal(bytes, 200);
    FUZZ_CHECK(result.model.has_value() != !result.error.empty(), what + ": " + result.error);
    if (!result.model) {
        FUZZ_CHECK(result.error.find('\n') == std::string::npos, what + ": " + result.error);
        return 0;
    }
    const qm318::LtbModel& model = *result.model;
    FUZZ_CHECK(model.pieces.size() <= qm318::kMaxLtbPieces, what + ": too many pieces");
    FUZZ_CHECK(model.modelVersion >= 23 && model.modelVersion <= 25, what + ": the version");
    FUZZ_CHECK(model.nodeCount >= 1, what + ": no node");
    const std::uint64_t plainBytes = model.compressed ? limits.unpackedBytes : bytes.size();

    std::uint64_t vertices = 0;
    std::uint64_t indices = 0;
    for (std::size_t p = 0; p < model.pieces.size(); ++p) {
        const qm318::LtbPiece& piece = model.pieces[p];
        const std::string where = what + " piece " + std::to_string(p);
        const std::size_t count = piece.positions.size();
        FUZZ_CHECK(count <= qm318::kMaxLtbMeshVertices, where + ": too many vertices");
        FUZZ_CHECK(piece.normals.size() == count && piece.uvs.size() == count,
                   where + ": normals or UVs not one a vertex");
        FUZZ_CHECK(piece.indices.size() % 3 == 0, where + ": a triangle cut short");
        FUZZ_CHECK(piece.textureSlots.size() <= 4, where + ": more than four textures");
        for (const std::uint32_t slot : piece.textureSlots)
            FUZZ_CHECK(slot < qm318::kLtbTextureSlots, where + ": slot " + std::to_string(slot));
        for (const std::uint16_t index : piece.indices)
            FUZZ_CHECK(index < count, where + ": index " + std::to_string(index));
        for (std::size_t v = 0; v < count; ++v) {
            FUZZ_CHECK(finite(piece.positions[v]) && finite(piece.normals[v]) &&
                           std::isfinite(piece.uvs[v].u) && std::isfinite(piece.uvs[v].v),
                       where + ": vertex " + std::to_string(v) + " is not finite");
        }
        if (piece.type == qm318::RenderObjectType::Null) {
            FUZZ_CHECK(count == 0 && piece.indices.empty(), where + ": a null piece with a mesh");
        }
        vertices += count;
        indices += piece.indices.size();
    }
    FUZZ_CHECK(vertices * 12 + indices * 2 <= plainBytes,
               what + ": more vertices and indices than the bytes hold");

    const qm318::Bounds bounds = qm318::boundsOf(model);
    FUZZ_CHECK(bounds.empty == (vertices == 0), what + ": the bounds' emptiness");
    for (const qm318::LtbPiece& piece : model.pieces) {
        for (const qm318::Vec3& position : piece.positions)
            FUZZ_CHECK(inside(position, bounds), what + ": a vertex outside the bounds");
    }
    return 0;
}
