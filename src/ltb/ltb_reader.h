#pragma once
// Reading LTB model files (LithTech, Direct3D, LTB version 9, model versions 23 to 25), plain or
// LZMA-packed as the game stores them.
//
// Only LOD 0 of each piece is read; the other LODs are skipped by their sizes, and so is what
// follows the node tree. Every count, offset and index is checked against the bytes there before
// anything is allocated: at most 64 pieces, 65,535 vertices a mesh, indices below the vertex count,
// texture slots 0 to 31, bones below the node count, every position, normal and UV a finite
// number, a node tree at most 256 levels deep. A file that breaks any of it is refused with one
// sentence saying why.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ltb/ltb_model.h"

namespace qm318 {

// The largest file read, and by default the most a packed file may unpack to.
inline constexpr std::uint64_t kMaxLtbFileBytes = std::uint64_t(256) << 20;
// The deepest node tree read (the game's skeletons are a few dozen levels at most).
inline constexpr std::size_t kMaxLtbNodeDepth = 256;

// What a file may cost beyond the fixed limits of ltb_model.h (a fuzzer lowers them to stay fast).
struct LtbLimits {
    std::uint64_t unpackedBytes = kMaxLtbFileBytes;
    std::size_t nodeDepth = kMaxLtbNodeDepth;
};

struct LtbReadResult {
    std::optional<LtbModel> model;
    std::string error;  // when there is no model, one sentence saying why
};

// The model in a file's bytes, plain or packed.
LtbReadResult readLtb(std::string_view bytes, const LtbLimits& limits = {});
// The same for a file on disk (a regular file of at most 256 MiB).
LtbReadResult loadLtbFile(const std::filesystem::path& file);

}  // namespace qm318
