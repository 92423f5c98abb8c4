#pragma once
// The files of the REZ tree that a weapon row names: which cell each comes from, the path below
// the REZ root it is looked up at, and the name of the file it names. The export jobs copy these
// files and the assets list shows them, so both find the same files.
//
// Paths are GBK Windows paths relative to the REZ root, "\" between the names.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/weapon_columns.h"

namespace qm318 {

// One file of the REZ tree a weapon row names.
struct WeaponSource {
    std::size_t column;    // the cell it comes from
    std::string path;      // GBK, below the REZ root, as it is looked up
    std::string copyName;  // the file name it names (a copy takes it); empty when it names none
    bool main;             // the file of its group that an export cannot do without
};

// The PV model's five variants ("PV-模型路径" with ".LTB", "_BL.LTB", "_GR.LTB",
// "_WOMAN_BL.LTB" and "_WOMAN_GR.LTB" appended; the plain one is the main file), then the PV
// skins that are not empty.
std::vector<WeaponSource> pvModelSources(const std::array<std::string, kColumnCount>& cells);
// The single model (the main file), its other models and its skins, in column order (17 to 29),
// those that are not empty.
std::vector<WeaponSource> singleModelSources(const std::array<std::string, kColumnCount>& cells);
// The PV render style (column 16) as written; none when it is empty.
std::vector<WeaponSource> pvRenderStyleSources(const std::array<std::string, kColumnCount>& cells);
// The single render style (column 31) without a leading "\"; none when it is empty.
std::vector<WeaponSource> singleRenderStyleSources(
    const std::array<std::string, kColumnCount>& cells);

// The file name a path names: the part after its last "\", or the whole value when it has none.
std::string fileNameOf(std::string_view path);

}  // namespace qm318
