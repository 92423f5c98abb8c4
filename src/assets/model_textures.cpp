/*
 * Applies the default from slots to table columns. PV slots 2 to 4 take columns 13 to 15, and
 * every other model's slots 0 to 3 take columns 27 to 30.
 */
#include "assets/model_textures.h"

#include <algorithm>

#include "model/weapon_columns.h"
#include "text/gbk_text.h"

namespace qm318 {
namespace {

constexpr std::size_t kFirstPvSkinColumn = 13;  // "PV-模型贴图1" to "PV-模型贴图3"
constexpr std::size_t kPvSkinColumns = 3;
constexpr std::size_t kFirstSkinColumn = 27;  // "单-贴图路径1" to "单-贴图路径4"
constexpr std::size_t kSkinColumns = 4;
constexpr std::uint32_t kFirstPvGunSlot = 2;

}  // namespace

bool isModelPath(std::string_view path) {
    return path.size() >= 4 && equalsIgnoringAsciiCase(path.substr(path.size() - 4), ".ltb");
}

std::optional<std::size_t> defaultTextureColumn(std::size_t modelColumn, std::uint32_t slot) {
    if (modelColumn == kColumnPvModel) {
        // Example: PV slot 3 gives 13 + 1 = 14; slots 0, 1 and 5 give none. The subtraction is
        // only reached once slot is at least 2, so it cannot wrap.
        if (slot < kFirstPvGunSlot || slot - kFirstPvGunSlot >= kPvSkinColumns) return std::nullopt;
        return kFirstPvSkinColumn + (slot - kFirstPvGunSlot);
    }
    if (slot >= kSkinColumns) return std::nullopt;
    return kFirstSkinColumn + slot;
}

bool isHandOrArmPiece(const LtbPiece& piece, std::size_t modelColumn) {
    // A piece with no slots is excluded here, because all_of would be true for it.
    if (modelColumn != kColumnPvModel || piece.textureSlots.empty()) return false;
    return std::all_of(piece.textureSlots.begin(), piece.textureSlots.end(),
                       [](std::uint32_t slot) { return slot < kFirstPvGunSlot; });
}

}  // namespace qm318
