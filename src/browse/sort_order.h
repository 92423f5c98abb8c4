#pragma once
// The order a column sorts the table in, for the window's header clicks and the command line's
// --sort.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/weapon_table.h"

namespace qm318 {

struct SortKey {
    std::size_t column = 0;  // 0-based column of the weapon row
    bool descending = false;
};

// The order of two cells (GBK) ascending: <0, 0, >0. Integers ("-"? digits only, once ASCII
// blanks around them are set aside) first, by value (any length, no overflow); then other
// non-empty cells by their bytes; empty cells last.
int compareCells(std::string_view a, std::string_view b);

// Sorts row numbers of `table` stably by the key; descending reverses the order but keeps empty
// cells last. 80,000 rows in well under 100 ms.
void sortRows(const WeaponTable& table, std::vector<std::uint32_t>& rows, SortKey key);

// "WeaponIndex", "weaponindex:desc", "3", "3:desc" (number 1-32) -> key; nothing when invalid.
// The key is the data file's (ASCII letters in any case); ":asc" may be written too.
std::optional<SortKey> parseSortKey(std::string_view text);

}  // namespace qm318
