/*
 * Runs a compiled pattern over the search column of every table row and collects the matching
 * rows. Compile errors come back as values rather than being thrown. Cells on which the engine
 * gives up are counted separately, and a cancel flag can end the scan early.
 */
#include "browse/pattern_search.h"

#include "pattern/pattern_matcher.h"

namespace qm318 {

PatternSearchResult filterRowsByPattern(const WeaponTablePtr& table, SearchType type,
                                        std::string_view patternGbk,
                                        const std::atomic<bool>* cancel) {
    PatternSearchResult result;
    result.rows.table = table;
    // A cell is one line: without multiline, "^" and "$" anchor at its ends.
    CompiledPattern pattern(patternGbk, false, false);
    if (!pattern.valid()) {
        result.valid = false;
        result.errorUtf8 = pattern.errorUtf8();
        result.error = pattern.compileError();
        return result;
    }
    // A bad pattern is reported even without a table. With no table the result is valid and empty.
    if (!table) return result;
    const std::size_t column = searchColumnOf(type);
    // When the table has a packed copy of the column, cells are read from it; otherwise they come
    // from the table.
    const PackedColumn* packed = table->packedColumn(column);
    for (std::size_t row = 0; row < table->rowCount(); ++row) {
        // The flag is checked before each row, so a cancel takes effect after at most one more
        // cell.
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        const std::string_view cell = packed ? packed->cell(row) : table->cell(row, column);
        switch (pattern.find(cell)) {
            case CompiledPattern::Found::Match:
                // Rows are pushed as the loop meets them, which keeps them in table order.
                result.rows.rows.push_back(std::uint32_t(row));
                break;
            case CompiledPattern::Found::GaveUp: ++result.undecided; break;
            case CompiledPattern::Found::NoMatch: break;
        }
    }
    return result;
}

}  // namespace qm318
