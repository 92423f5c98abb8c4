#pragma once
// Reading LTB model files (LithTech, Direct3D, LTB version 9, model versions 23 to 25), plain or
// LZMA-packed as the game stores them.
//
// Only LOD 0 of each piece is read; the other LODs are skipped by their sizes, and so is what
// follows the node tree. Every count, offset and index is checked against the bytes there before
// anything is allocated: at most 64 pieces, 65,535 vertices a mesh, indices below the vertex count,
// texture slots 0 to 31, bones below the node count. A file that breaks any of it is refused with
// one sentence saying why.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ltb/ltb_model.h"

namespace qm318 {

struct LtbReadResult {
    std::optional<LtbModel> model;
    std::string error;  // when there is no model, one sentence saying why
};

// The model in a file's bytes, plain or packed.
LtbReadResult readLtb(std::string_view bytes);
// The same for a file on disk (a regular file of at most 256 MiB).
LtbReadResult loadLtbFile(const std::filesystem::path& file);

}  // namespace qm318
