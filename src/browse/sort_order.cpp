#include "browse/sort_order.h"

#include <algorithm>
#include <charconv>

namespace qm318 {
namespace {

// The three groups of the order, in ascending order.
enum class CellKind : std::uint8_t { Integer, Text, Empty };

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The cell without the ASCII blanks around it: the data file writes some numbers with a blank
// after them ("10 "), and they must still sort as numbers.
std::string_view withoutBlanks(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
}

bool isInteger(std::string_view cell) {
    cell = withoutBlanks(cell);
    if (cell.starts_with('-')) cell.remove_prefix(1);
    return !cell.empty() && std::all_of(cell.begin(), cell.end(), isDigit);
}

CellKind kindOf(std::string_view cell) {
    if (cell.empty()) return CellKind::Empty;
    return isInteger(cell) ? CellKind::Integer : CellKind::Text;
}

int signOf(int value) {
    return (value > 0) - (value < 0);
}

// An integer's digits without its sign and leading zeros: empty for zero.
std::string_view magnitudeOf(std::string_view integer) {
    if (integer.starts_with('-')) integer.remove_prefix(1);
    const std::size_t first = integer.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : integer.substr(first);
}

bool isNegative(std::string_view integer) {
    return integer.starts_with('-') && !magnitudeOf(integer).empty();  // "-0" is zero
}

// Compared as numbers of any length: a longer magnitude is the larger one, digits decide the rest.
int compareIntegers(std::string_view a, std::string_view b) {
    a = withoutBlanks(a);
    b = withoutBlanks(b);
    const bool negativeA = isNegative(a);
    if (negativeA != isNegative(b)) return negativeA ? -1 : 1;
    const std::string_view ma = magnitudeOf(a);
    const std::string_view mb = magnitudeOf(b);
    const int byMagnitude =
        ma.size() != mb.size() ? (ma.size() < mb.size() ? -1 : 1) : signOf(ma.compare(mb));
    return negativeA ? -byMagnitude : byMagnitude;
}

// Integers of up to 18 digits are their value, shifted to unsigned; longer ones sit beyond every
// such value on their side of zero and are told apart by their digits.
constexpr std::size_t kSummaryDigits = 18;

std::uint64_t integerSummary(std::string_view cell) {
    cell = withoutBlanks(cell);
    constexpr std::uint64_t kZero = std::uint64_t(1) << 63;
    const std::string_view magnitude = magnitudeOf(cell);
    const bool negative = isNegative(cell);
    if (magnitude.size() > kSummaryDigits) return negative ? 0 : ~std::uint64_t(0);
    std::uint64_t value = 0;
    std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value);
    return negative ? kZero - value : kZero + value;
}

// Eight bytes from `from` on, big-endian, zeros past the cell's end.
std::uint64_t textSummary(std::string_view cell, std::size_t from) {
    std::uint64_t summary = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        const auto byte = i < cell.size() ? static_cast<unsigned char>(cell[i]) : 0u;
        summary = summary << 8 | byte;
    }
    return summary;
}

// A row's cell as the sort sees it. Two cells of the same kind compare as their summaries do
// whenever these differ, and equal summaries of exact entries leave only the lengths to compare,
// so most comparisons read neither cell's bytes.
struct SortEntry {
    std::uint64_t summary = 0;
    std::uint32_t offset = 0;  // of the cell's copy in the sort's bytes
    std::uint32_t length = 0;
    std::uint32_t row = 0;
    std::uint32_t position = 0;  // in the rows handed in: equal cells keep that order
    std::uint8_t rank = 0;       // the kind's place in this direction
    CellKind kind = CellKind::Empty;
    bool exact = false;
};

// The cells of the rows copied one after another, so that the comparisons that read bytes read
// them from one small stretch of memory instead of all over the table text.
class SortCells {
public:
    SortCells(const WeaponTable& table, const std::vector<std::uint32_t>& rows, SortKey key) {
        const PackedColumn* packed = table.packedColumn(key.column);
        const auto cellAt = [&](std::uint32_t row) {
            return packed && row < table.rowCount() ? packed->cell(row)
                                                    : table.cell(row, key.column);
        };
        std::size_t total = 0;
        for (const std::uint32_t row : rows)
            total += cellAt(row).size();
        bytes_.reserve(total);
        entries_.resize(rows.size());
        constexpr std::size_t kAhead = 16;  // cells lie far apart in the text: fetch them early
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i + kAhead < rows.size()) __builtin_prefetch(cellAt(rows[i + kAhead]).data());
            SortEntry& entry = entries_[i];
            const std::string_view cell = cellAt(rows[i]);
            entry.offset = std::uint32_t(bytes_.size());
            entry.length = std::uint32_t(cell.size());
            entry.row = rows[i];
            entry.position = std::uint32_t(i);
            bytes_.append(cell);
        }
        summarize(key.descending);
    }

    std::string_view cell(const SortEntry& entry) const {
        return std::string_view(bytes_).substr(entry.offset, entry.length);
    }
    std::vector<SortEntry>& entries() { return entries_; }

private:
    void summarize(bool descending) {
        for (SortEntry& entry : entries_) {
            entry.kind = kindOf(cell(entry));
            // Descending puts text before integers; empty cells stay last either way.
            entry.rank = descending && entry.kind != CellKind::Empty
                             ? std::uint8_t(1 - int(entry.kind))
                             : std::uint8_t(entry.kind);
            if (entry.kind != CellKind::Integer) continue;
            entry.summary = integerSummary(cell(entry));
            entry.exact = magnitudeOf(withoutBlanks(cell(entry))).size() <= kSummaryDigits;
        }
        const std::size_t from = sharedTextPrefix();
        for (SortEntry& entry : entries_) {
            if (entry.kind != CellKind::Text) continue;
            entry.summary = textSummary(cell(entry), from);
            entry.exact = entry.length <= from + 8;  // the length tells the rest
        }
    }

    // The bytes every text cell begins with (paths share their first folders): the text
    // summaries start after them.
    std::size_t sharedTextPrefix() const {
        const SortEntry* first = nullptr;
        std::size_t shared = 0;
        for (const SortEntry& entry : entries_) {
            if (entry.kind != CellKind::Text) continue;
            if (first == nullptr) {
                first = &entry;
                shared = entry.length;
                continue;
            }
            const std::string_view a = cell(*first);
            const std::string_view b = cell(entry);
            std::size_t i = 0;
            while (i < shared && i < b.size() && a[i] == b[i])
                ++i;
            shared = i;
        }
        return shared;
    }

    std::string bytes_;
    std::vector<SortEntry> entries_;
};

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::size_t> columnNamed(std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), isDigit)) {
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || number < 1 || number > kColumnCount) return std::nullopt;
        return number - 1;
    }
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        if (equalIgnoringAsciiCase(text, kWeaponColumns[column].key)) return column;
    }
    return std::nullopt;
}

}  // namespace

int compareCells(std::string_view a, std::string_view b) {
    const CellKind kindA = kindOf(a);
    const CellKind kindB = kindOf(b);
    if (kindA != kindB) return kindA < kindB ? -1 : 1;
    switch (kindA) {
        case CellKind::Integer: return compareIntegers(a, b);
        case CellKind::Text: return signOf(a.compare(b));  // byte by byte, unsigned
        case CellKind::Empty: return 0;
    }
    return 0;
}

void sortRows(const WeaponTable& table, std::vector<std::uint32_t>& rows, SortKey key) {
    SortCells cells(table, rows, key);
    // Two entries of the same kind, ascending.
    const auto compareSameKind = [&cells](const SortEntry& a, const SortEntry& b) {
        if (a.summary != b.summary) return a.summary < b.summary ? -1 : 1;
        const bool integers = a.kind == CellKind::Integer;
        if (!a.exact || !b.exact) {
            const std::string_view x = cells.cell(a);
            const std::string_view y = cells.cell(b);
            return integers ? compareIntegers(x, y) : signOf(x.compare(y));
        }
        if (integers) return 0;  // equal values
        // Texts equal up to the shorter one's end, which has only zero bytes after it.
        return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
    };
    // The position breaks every tie, so the unstable sort gives the stable order.
    std::vector<SortEntry>& entries = cells.entries();
    std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        const int order = compareSameKind(a, b);
        if (order != 0) return key.descending ? order > 0 : order < 0;
        return a.position < b.position;
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].row;
}

std::optional<SortKey> parseSortKey(std::string_view text) {
    SortKey key;
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view direction = text.substr(colon + 1);
        if (equalIgnoringAsciiCase(direction, "desc")) {
            key.descending = true;
        } else if (!equalIgnoringAsciiCase(direction, "asc")) {
            return std::nullopt;
        }
        text = text.substr(0, colon);
    }
    const std::optional<std::size_t> column = columnNamed(text);
    if (!column) return std::nullopt;
    key.column = *column;
    return key;
}

}  // namespace qm318
