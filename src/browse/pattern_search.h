#pragma once
// The search with a regular expression instead of a plain text.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "browse/search.h"
#include "model/weapon_table.h"
#include "pattern/pattern_matcher.h"

namespace qm318 {

struct PatternSearchResult {
    FilteredRows rows;      // in table order
    bool valid = true;      // false: the pattern does not compile; rows empty
    std::string errorUtf8;  // the compiler's message when !valid
    PatternCompileError error;  // and as values
    // Cells on which the engine exhausted its limits: their rows may or may not match, and are
    // not among rows. Zero for every ordinary pattern.
    std::size_t undecided = 0;
    bool cancelled = false;  // the search stopped before the last row; rows is then partial
};

// Every row whose search column matches the pattern (GBK) through PatternMatcher: GBK characters
// stay whole, ASCII letters match without regard to case. "^" and "$" are the cell's start and
// end. An empty pattern matches every row. A row whose cell exhausts the engine's limits is
// counted in `undecided`, never silently taken for a miss.
//
// `cancel`, when given, is read between rows: once it is true the search stops and says so.
PatternSearchResult filterRowsByPattern(const WeaponTablePtr& table, SearchType type,
                                        std::string_view patternGbk,
                                        const std::atomic<bool>* cancel = nullptr);

}  // namespace qm318
