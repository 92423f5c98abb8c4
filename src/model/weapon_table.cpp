/*
 * Builds the unchanging weapon table from one text, each row's cell stretches and its record
 * stretches, and answers every lookup by slicing that text. The constructor also copies each
 * searched column into a PackedColumn, once, so a later search over all rows reads only those
 * packed bytes. cell and recordText give empty text for a row out of range.
 */
#include "model/weapon_table.h"

namespace qm318 {

WeaponTable::WeaponTable(TextBuffer text, std::vector<RowCells> cells, std::vector<TextRef> records)
    : text_(std::move(text)), cells_(std::move(cells)), records_(std::move(records)) {
    // Makes one record per row so recordText can index by row; rows added here get a default
    // TextRef of offset 0 and length 0, which slices to empty text.
    records_.resize(cells_.size());
    for (std::size_t i = 0; i < kSearchedColumns.size(); ++i)
        packed_[i] = PackedColumn(text_.view(), cells_, kSearchedColumns[i]);
}

PackedColumn::PackedColumn(std::string_view text, const std::vector<RowCells>& cells,
                           std::size_t column) {
    // Sums the cell lengths first so bytes_ is allocated once; cells of 3, 0 and 5 bytes reserve 8
    // and give ends 3, 3 and 8, and the empty middle cell then reads from 3 to 3.
    std::size_t total = 0;
    for (const RowCells& row : cells)
        total += row[column].length;
    bytes_.reserve(total);
    ends_.reserve(cells.size());
    for (const RowCells& row : cells) {
        bytes_.append(text.substr(row[column].offset, row[column].length));
        ends_.push_back(std::uint32_t(bytes_.size()));
    }
}

const PackedColumn* WeaponTable::packedColumn(std::size_t column) const {
    // A linear scan over four entries; the position found in kSearchedColumns is the index into
    // packed_, since the constructor fills both in the same order.
    for (std::size_t i = 0; i < kSearchedColumns.size(); ++i) {
        if (kSearchedColumns[i] == column) return &packed_[i];
    }
    return nullptr;
}

std::string_view WeaponTable::cell(std::size_t row, std::size_t column) const {
    if (row >= cells_.size() || column >= kColumnCount) return {};
    return slice(cells_[row][column]);
}

CellViews WeaponTable::cells(std::size_t row) const {
    CellViews views;
    for (std::size_t c = 0; c < kColumnCount; ++c)
        views[c] = cell(row, c);
    return views;
}

std::string_view WeaponTable::recordText(std::size_t row) const {
    if (row >= records_.size()) return {};
    return slice(records_[row]);
}

}  // namespace qm318
