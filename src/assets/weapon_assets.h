#pragma once
// Which files a weapon uses, and whether the REZ tree has them.
//
// The files are those of the weapon row's columns "PV-模型路径" to "单-RS" (12 to 31) that are not
// empty, looked up as the export jobs look them up: the PV model with ".LTB" appended, and its
// variants (_BL, _GR, _WOMAN_BL, _WOMAN_GR) listed only when the tree has them; the render
// styles as the render-style exports read them. Then the inventory icon, the picture of the weapon
// that players know, when the weapon's record names an InventoryIconFileName.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/weapon_columns.h"
#include "rez/rez_index.h"

namespace qm318 {

// The column number that stands for the inventory icon, which is no column of the table.
inline constexpr std::size_t kInventoryIconColumn = kColumnCount;
inline constexpr std::string_view kInventoryIconKey = "InventoryIconFileName";

struct AssetFile {
    std::size_t column;  // 12 to 31, or kInventoryIconColumn
    std::string value;   // GBK: the value as written (the PV model with its ending)
    std::string path;    // GBK: what is looked up below the REZ root
    bool optional;       // listed only when found (the PV model's variants)
};

// The files a weapon row names, in column order, the icon last.
std::vector<AssetFile> weaponAssetFiles(const std::array<std::string, kColumnCount>& cells,
                                        std::string_view recordText);

// The value of the record's first InventoryIconFileName line (between its first two double
// quotes, as the table's quoted columns are cut); empty when there is none.
std::string inventoryIconOf(std::string_view recordText);

// The column's title (UTF-8), "InventoryIconFileName" for the icon.
std::string_view assetColumnTitle(std::size_t column);

// Whether a path names a texture: it ends in ".dtx", in any letter case.
bool isTexturePath(std::string_view path);

struct AssetStatus {
    AssetFile file;
    std::optional<FoundFile> found;
};

// Each file with what the index finds; optional files that are not there are left out.
std::vector<AssetStatus> checkAssets(std::vector<AssetFile> files, RezIndex& index);

}  // namespace qm318
