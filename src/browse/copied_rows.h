#pragma once
// Weapon rows as a spreadsheet takes them from the clipboard: a line of column titles, then one
// line per row, cells separated by TAB, all UTF-8.

#include <cstdint>
#include <string>
#include <vector>

#include "model/weapon_table.h"

namespace qm318 {

// A cell holding a TAB, a line break or a double quote is put in double quotes with its quotes
// doubled, as spreadsheets write and read such cells, so that it stays one cell. Lines end in
// CR LF.
std::string rowsAsTabSeparatedText(const WeaponTable& table,
                                   const std::vector<std::uint32_t>& rows);

}  // namespace qm318
