/*
 * Decides whether a model can be exported and makes the names the exporters write. exportProblem
 * walks the pieces isExported selects and stops at the first one pieceProblem rejects, naming it
 * by index. lookOf and textureNameOf give a default for an index beyond the list they get.
 * safeName, uniqueSafeNames and safeFileName replace bytes instead of dropping them, so a name
 * keeps its length.
 */
#include "model_export/export_pieces.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace qm318 {
namespace {

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(Vec2 v) {
    return std::isfinite(v.u) && std::isfinite(v.v);
}

template <typename Vector>
bool allFinite(const std::vector<Vector>& values) {
    return std::all_of(values.begin(), values.end(), [](Vector v) { return finite(v); });
}

// The first check that fails is the sentence returned, and an empty string means the piece passes;
// the vertex count is taken from positions, so normals and UVs must match it exactly.
std::string pieceProblem(const LtbPiece& piece, const PieceLook& look) {
    const std::size_t vertices = piece.positions.size();
    if (vertices > kMaxLtbMeshVertices) {
        return "has " + std::to_string(vertices) + " vertices, more than the " +
               std::to_string(kMaxLtbMeshVertices) + " a mesh may have";
    }
    if (piece.normals.size() != vertices || piece.uvs.size() != vertices) {
        return "has " + std::to_string(piece.normals.size()) + " normals and " +
               std::to_string(piece.uvs.size()) + " UVs for " + std::to_string(vertices) +
               " vertices";
    }
    if (std::any_of(piece.indices.begin(), piece.indices.end(),
                    [&](std::uint16_t index) { return index >= vertices; })) {
        return "has a triangle with a vertex it does not have";
    }
    if (!allFinite(piece.positions) || !allFinite(piece.normals) || !allFinite(piece.uvs)) {
        return "has a vertex with a number that is not finite";
    }
    const RgbaImage* texture = look.texture;
    // The pixel size is computed in 64 bits so that width times height times 4 cannot wrap; a 2 by
    // 3 texture needs exactly 24 bytes.
    if (texture != nullptr &&
        (texture->width == 0 || texture->height == 0 ||
         texture->pixels.size() != std::uint64_t(texture->width) * texture->height * 4)) {
        return "has a texture without pixels or with too few for its size";
    }
    return {};
}

bool isSafeByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

}  // namespace

const PieceLook& lookOf(std::span<const PieceLook> looks, std::size_t index) {
    // Returned by reference, so it must outlive the call; a function-local static does, and is
    // built once for every index past the end of looks.
    static const PieceLook kShown;
    return index < looks.size() ? looks[index] : kShown;
}

std::string_view textureNameOf(std::span<const std::string> names, std::size_t index) {
    return index < names.size() && !names[index].empty() ? std::string_view(names[index])
                                                         : "texture";
}

bool isExported(const LtbModel& model, std::span<const PieceLook> looks, std::size_t index) {
    // A piece needs at least three indices, one triangle's worth; one with fewer is left out of
    // the export, not refused.
    return lookOf(looks, index).shown && model.pieces[index].indices.size() >= 3;
}

std::string exportProblem(const LtbModel& model, std::span<const PieceLook> looks) {
    bool any = false;
    for (std::size_t i = 0; i < model.pieces.size(); ++i) {
        if (!isExported(model, looks, i)) continue;
        any = true;
        const std::string problem = pieceProblem(model.pieces[i], lookOf(looks, i));
        if (!problem.empty()) return "piece " + std::to_string(i) + " " + problem;
    }
    // Also reached for a model with no pieces at all.
    if (!any) return "there is nothing to export: no piece shown has a triangle";
    return {};
}

std::string safeName(std::string_view name) {
    std::string safe(name);
    std::replace_if(
        safe.begin(), safe.end(), [](char c) { return !isSafeByte(c); }, '_');
    return safe;
}

std::vector<std::string> uniqueSafeNames(std::span<const std::string> names,
                                         std::string_view fallback) {
    std::vector<std::string> safe;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string name = names[i];
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !isSafeByte(c); }, '_');
        // An empty name takes the fallback and its position, so with "piece" the name at index 2
        // becomes "piece2".
        if (name.empty()) name = std::string(fallback) + std::to_string(i);
        std::string unique = name;
        // Tries the bare name, then "_2", "_3" and on until the set accepts it; names "a_2", "a",
        // "a" give "a_2", "a" and "a_3", because "a_2" is already taken.
        for (int n = 2; !taken.insert(unique).second; ++n)
            unique = name + "_" + std::to_string(n);
        safe.push_back(std::move(unique));
    }
    return safe;
}

std::string safeFileName(std::string_view name) {
    std::string safe(name);
    constexpr std::string_view kForbidden = " \"*/:<>?\\|";
    std::replace_if(
        safe.begin(), safe.end(),
        [&](char c) {
            // Compared as unsigned, so bytes 0x80 and above are kept and UTF-8 letters survive;
            // only control bytes, DEL and the listed characters become "_".
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
                   kForbidden.find(c) != std::string_view::npos;
        },
        '_');
    return safe;
}

}  // namespace qm318
