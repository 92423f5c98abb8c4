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
        if (slot < kFirstPvGunSlot || slot - kFirstPvGunSlot >= kPvSkinColumns) return std::nullopt;
        return kFirstPvSkinColumn + (slot - kFirstPvGunSlot);
    }
    if (slot >= kSkinColumns) return std::nullopt;
    return kFirstSkinColumn + slot;
}

std::vector<std::filesystem::path> defaultSlotTextures(std::span<const AssetStatus> assets,
                                                       std::size_t modelColumn) {
    std::vector<std::filesystem::path> textures(kLtbTextureSlots);
    for (std::uint32_t slot = 0; slot < kLtbTextureSlots; ++slot) {
        const std::optional<std::size_t> column = defaultTextureColumn(modelColumn, slot);
        if (!column) continue;
        for (const AssetStatus& asset : assets) {
            if (asset.file.column == *column && asset.found && isTexturePath(asset.file.path)) {
                textures[slot] = asset.found->path;
                break;
            }
        }
    }
    return textures;
}

bool isHandOrArmPiece(const LtbPiece& piece, std::size_t modelColumn) {
    if (modelColumn != kColumnPvModel || piece.textureSlots.empty()) return false;
    return std::all_of(piece.textureSlots.begin(), piece.textureSlots.end(),
                       [](std::uint32_t slot) { return slot < kFirstPvGunSlot; });
}

}  // namespace qm318
