#pragma once
// What the model exporters take besides the model, and what they share.
//
// The game's space is left-handed with Y up (Direct3D); OBJ and glTF are right-handed with Y up.
// The exporters negate Z and reverse the winding of every triangle, so that the model is not
// mirrored and its triangles still face outwards.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ltb/ltb_model.h"
#include "render/software_renderer.h"
#include "texture/rgba_image.h"

namespace qm318 {

// How one piece of the model is exported.
struct ExportPiece {
    bool shown = true;                   // a hidden piece is left out
    const RgbaImage* texture = nullptr;  // the texture of its first slot; none: its colour alone
    // What the texture is called (such as its DTX file's name without ".dtx"), for the files and
    // materials made of it. Pieces given the same image share one.
    std::string textureName;
    Rgba8 colour{200, 200, 200, 255};  // its colour when it has no texture
};

// A file an export makes beside the one asked for.
struct ExportFile {
    std::string name;
    std::string bytes;
};

inline Vec3 toRightHanded(Vec3 v) {
    return {v.x, v.y, 0.0f - v.z};  // never -0
}

// Whether piece `index` goes into an export: shown (as `pieces` says; a piece it does not reach
// is shown) and with a triangle at least.
bool isExported(const LtbModel& model, std::span<const ExportPiece> pieces, std::size_t index);
// The look of piece `index`: its entry in `pieces`, or a shown piece without a texture.
const ExportPiece& lookOf(std::span<const ExportPiece> pieces, std::size_t index);

// Why the model cannot be exported, in one sentence; empty when it can. It must have a piece to
// export, and each piece exported needs a normal and a UV per vertex, at most kMaxLtbMeshVertices
// vertices, indices below their count, finite numbers only, and a texture whose pixels match its
// size.
std::string exportProblem(const LtbModel& model, std::span<const ExportPiece> pieces);

// Names made only of ASCII letters, digits, "_", "-" and "." (every other byte becomes "_"), so
// that they survive every reader; `fallback` and a number stand in for an empty one, and a name
// given before gets "_2", "_3", ...
std::vector<std::string> uniqueSafeNames(std::span<const std::string> names,
                                         std::string_view fallback);
// A file name: blanks, control characters and the characters Windows forbids in names become "_";
// other bytes (UTF-8 letters) are kept.
std::string safeFileName(std::string_view name);

}  // namespace qm318
