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
#include "render/model_picture.h"

namespace qm318 {

// Each piece is exported as a picture of the model shows it (render/model_picture.h): shown or
// hidden, with a texture or in its colour. Pieces given the same image share one. The exporters
// also take what each piece's texture is called (such as its DTX file's name without ".dtx"), for
// the files and materials made of it: `textureNames[i]` is piece i's, and a piece beyond the list,
// or with an empty name, has a texture called "texture".

// A file an export makes beside the one asked for.
struct ExportFile {
    std::string name;
    std::string bytes;
};

inline Vec3 toRightHanded(Vec3 v) {
    return {v.x, v.y, 0.0f - v.z};  // never -0
}

// Whether piece `index` goes into an export: shown (as `looks` says; a piece it does not reach is
// shown) and with a triangle at least.
bool isExported(const LtbModel& model, std::span<const PieceLook> looks, std::size_t index);
// The look of piece `index`: its entry in `looks`, or a shown piece without a texture.
const PieceLook& lookOf(std::span<const PieceLook> looks, std::size_t index);
// What piece `index`'s texture is called: its entry in `names`, or "texture".
std::string_view textureNameOf(std::span<const std::string> names, std::size_t index);

// Why the model cannot be exported, in one sentence; empty when it can. It must have a piece to
// export, and each piece exported needs a normal and a UV per vertex, at most kMaxLtbMeshVertices
// vertices, indices below their count, finite numbers only, and a texture whose pixels match its
// size.
std::string exportProblem(const LtbModel& model, std::span<const PieceLook> looks);

// A name made only of ASCII letters, digits, "_", "-" and "." (every other byte becomes "_"), so
// that it survives every reader.
std::string safeName(std::string_view name);
// Such names, each unique: `fallback` and a number stand in for an empty one, and a name given
// before gets "_2", "_3", ...
std::vector<std::string> uniqueSafeNames(std::span<const std::string> names,
                                         std::string_view fallback);
// A file name: blanks, control characters and the characters Windows forbids in names become "_";
// other bytes (UTF-8 letters) are kept.
std::string safeFileName(std::string_view name);

}  // namespace qm318
