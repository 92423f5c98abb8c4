#pragma once
// The search with a regular expression instead of a plain text.

#include <string>
#include <string_view>

#include "browse/search.h"
#include "model/weapon_table.h"

namespace qm318 {

struct PatternSearchResult {
    FilteredRows rows;      // in table order
    bool valid = true;      // false: the pattern does not compile; rows empty
    std::string errorUtf8;  // the compiler's message when !valid
};

// Every row whose search column matches the pattern (GBK) through PatternMatcher: GBK characters
// stay whole, ASCII letters match without regard to case. A row whose match gives up on the
// matcher's limits counts as not matching. 80,000 rows within a frame (~16 ms) for simple patterns.
// "^" and "$" are the cell's start and end. An empty pattern matches every row.
PatternSearchResult filterRowsByPattern(const WeaponTablePtr& table, SearchType type,
                                        std::string_view patternGbk);

}  // namespace qm318
