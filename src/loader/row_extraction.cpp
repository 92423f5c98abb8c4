/*
 * Finds each column's key line in a weapon block and cuts the column's cell out of it.
 * extractCells hands every line of the block to takeKeyLine, which looks the line's key up in a
 * KeyIndex built once from kWeaponColumns and keeps the first matching line for each column. It
 * stops reading once every column has a line, then cuts each cell with cutCell and shifts it to an
 * offset in the block. cutKeyLine does the same search for one column alone, and
 * MatcherRowExtractor reaches the key lines through one PatternMatcher per column instead.
 */
#include "loader/row_extraction.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "text/byte_scan.h"

namespace qm318 {
namespace {

// One past the last column index, so it never names a real column.
constexpr std::size_t kNoColumn = kColumnCount;

// ASCII letters in lower case, every other byte as it is.
constexpr std::array<char, 256> kLower = [] {
    std::array<char, 256> lower{};
    for (int c = 0; c < 256; ++c)
        lower[std::size_t(c)] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return lower;
}();

char lowerAscii(char c) {
    return kLower[static_cast<unsigned char>(c)];
}

// Whether text equals a key given in lower case, ASCII letters compared without regard to case.
bool equalsLowerKey(std::string_view text, std::string_view lowerKey) {
    if (text.size() != lowerKey.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lowerAscii(text[i]) != lowerKey[i]) return false;
    }
    return true;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = lowerAscii(c);
    return lower;
}

// Columns by the length of their key, so that a line's key is compared with a few keys only, and
// each key's first letter first.
struct KeyIndex {
    struct Key {
        std::size_t column;
        std::string lower;
    };
    std::vector<std::vector<Key>> byLength;
    std::vector<Key> prefixColumns;

    // Prefix-match columns go to a list of their own, because their line's key may be longer than
    // their key. Every other column goes into the bucket for its key's exact length, and byLength
    // grows to that length plus one so the length can index it.
    KeyIndex() {
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            const WeaponColumn& column = kWeaponColumns[c];
            Key key{c, lowerCase(column.key)};
            if (column.keyPrefixMatch) {
                prefixColumns.push_back(std::move(key));
                continue;
            }
            if (byLength.size() <= column.key.size()) byLength.resize(column.key.size() + 1);
            byLength[column.key.size()].push_back(std::move(key));
        }
    }

    std::size_t columnOf(std::string_view key) const {
        // An empty key has no first letter to compare, and a key at least byLength.size() long has
        // no bucket; neither names a column.
        if (key.empty() || key.size() >= byLength.size()) return kNoColumn;
        const char first = lowerAscii(key[0]);
        for (const Key& candidate : byLength[key.size()]) {
            if (candidate.lower[0] == first && equalsLowerKey(key, candidate.lower)) {
                return candidate.column;
            }
        }
        return kNoColumn;
    }
};

const KeyIndex& keyIndex() {
    static const KeyIndex index;
    return index;
}

// Whether a line that begins with " (" + key and ends with " )" also has room for the blank after
// the key (unless the key matches as a prefix) and at least one character of value.
bool longEnoughForKey(std::string_view line, std::size_t keyLength, bool prefix) {
    // For example, a four-letter key that is not a prefix needs 2 + 4 + 1 + 1 + 2 = 10 bytes, as
    // in " (Name X )".
    const std::size_t shortest = 2 + keyLength + (prefix ? 0 : 1) + 1 + 2;
    return line.size() >= shortest;
}

void takeKeyLine(const KeyIndex& index, std::string_view line,
                 std::array<std::optional<std::string_view>, kColumnCount>& lines,
                 std::size_t& missing) {
    if (line.size() < 5 || line[0] != ' ' || line[1] != '(' || !line.ends_with(" )")) return;
    const std::string_view afterParen = line.substr(2);
    // The key runs from just after "(" to the first blank; a line with no blank can still fill a
    // prefix column below.
    const std::size_t blank = afterParen.find(' ');
    if (blank != std::string_view::npos) {
        const std::size_t c = index.columnOf(afterParen.substr(0, blank));
        // The !lines[c] test keeps only the first key line of each column, and missing counts the
        // columns still open so that extractCells can stop early.
        if (c != kNoColumn && !lines[c] && longEnoughForKey(line, blank, false)) {
            lines[c] = line;
            --missing;
        }
    }
    // Prefix columns are checked on every line, even one that already filled an exact column, so
    // one line may fill both.
    for (const KeyIndex::Key& prefix : index.prefixColumns) {
        const std::size_t c = prefix.column;
        const std::size_t length = prefix.lower.size();
        if (!lines[c] && afterParen.size() >= length &&
            lowerAscii(afterParen[0]) == prefix.lower[0] &&
            equalsLowerKey(afterParen.substr(0, length), prefix.lower) &&
            longEnoughForKey(line, length, true)) {
            lines[c] = line;
            --missing;
        }
    }
}

// When the line holds no digit, begin reaches the line's size and the span is empty. For " (Index
// 42 )" the span is {8, 2}.
TextSpan firstDigitRun(std::string_view line) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t begin = 0;
    while (begin < line.size() && !isDigit(line[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < line.size() && isDigit(line[end]))
        ++end;
    return {begin, end - begin};
}

// The first `marker` (a byte below 0x80) at or after `from` where a character begins, counting
// characters from `from` as textBetweenSpan's search does; npos when there is none.
std::size_t findMarker(std::string_view line, char marker, std::size_t from) {
    for (std::size_t at = line.find(marker, from); at != std::string_view::npos;
         at = line.find(marker, at + 1)) {
        // The byte after any byte below 0x80 begins a character, so `at` does when the run of
        // bytes of 0x80 and above right before it has even length.
        std::size_t runStart = at;
        while (runStart > from && isGbkLeadByte(static_cast<unsigned char>(line[runStart - 1])))
            --runStart;
        // For example, an odd run of three such bytes makes `at` the second byte of a character,
        // so the search goes on.
        if ((at - runStart) % 2 == 0) return at;
    }
    return std::string_view::npos;
}

// textBetweenSpan(line, left, right, start) for one-byte markers below 0x80.
TextSpan betweenMarkers(std::string_view line, char left, char right, int start = 1) {
    // start counts from 1, so a start of 3 begins the search at byte 2.
    const std::size_t from = start <= 1 ? 0 : std::size_t(start - 1);
    if (from >= line.size()) return {};
    const std::size_t p = findMarker(line, left, from);
    if (p == std::string_view::npos || p + 1 >= line.size()) return {};
    const std::size_t q = findMarker(line, right, p + 1);
    // Adjacent markers give the same empty span as a marker that is not found.
    if (q == std::string_view::npos || q == p + 1) return {};
    return {p + 1, q - p - 1};
}

TextSpan offsetBy(TextSpan span, std::size_t offset) {
    // An empty cell stays at offset 0, whatever line it came from.
    return span.length == 0 ? TextSpan{} : TextSpan{span.offset + offset, span.length};
}

}  // namespace

TextSpan cutCell(std::string_view keyLine, const WeaponColumn& column) {
    switch (column.rule) {
        case CellRule::Quoted: return betweenMarkers(keyLine, '"', '"');
        case CellRule::FirstDigits: return firstDigitRun(keyLine);
        case CellRule::BlankField: return betweenMarkers(keyLine, ' ', ' ', column.ruleStart);
        case CellRule::UpToParen: return betweenMarkers(keyLine, ' ', ')', column.ruleStart);
    }
    // Reached only for a rule value outside the four enumerators.
    return {};
}

CellSpans extractCells(std::string_view block) {
    std::array<std::optional<std::string_view>, kColumnCount> lines;
    std::size_t missing = kColumnCount;
    const KeyIndex& index = keyIndex();
    const char* const end = block.data() + block.size();
    // Since lines end at every CR and every LF, a CR LF leaves an empty line between them, which
    // takeKeyLine turns down for being too short. The ++line steps past the break byte.
    for (const char* line = block.data(); missing > 0; ++line) {
        const char* const lineEnd = findLineBreak(line, end);
        takeKeyLine(index, std::string_view(line, std::size_t(lineEnd - line)), lines, missing);
        if (lineEnd == end) break;
        line = lineEnd;
    }
    CellSpans cells{};
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!lines[c]) continue;
        // The kept lines are views into block, so the pointer difference is the line's offset in
        // the block.
        const std::size_t lineOffset = std::size_t(lines[c]->data() - block.data());
        cells[c] = offsetBy(cutCell(*lines[c], kWeaponColumns[c]), lineOffset);
    }
    return cells;
}

TextSpan cutKeyLine(std::string_view block, const WeaponColumn& column) {
    const std::string_view key = column.key;
    const char* const end = block.data() + block.size();
    for (const char* line = block.data();; ++line) {
        const char* const lineEnd = findLineBreak(line, end);
        const std::string_view text(line, std::size_t(lineEnd - line));
        // Checking the size first keeps text[2 + key.size()] in range before it is read. The key
        // is compared in place, without KeyIndex, so any column's key can be looked for.
        const bool keyLine = text.size() > 2 + key.size() && text[0] == ' ' && text[1] == '(' &&
                             text.ends_with(" )") &&
                             qm318::equalsIgnoringAsciiCase(text.substr(2, key.size()), key) &&
                             (column.keyPrefixMatch || text[2 + key.size()] == ' ') &&
                             longEnoughForKey(text, key.size(), column.keyPrefixMatch);
        if (keyLine) {
            return offsetBy(cutCell(text, column), std::size_t(line - block.data()));
        }
        // A block with no key line for this column gives an empty span.
        if (lineEnd == end) return {};
        line = lineEnd;
    }
}

std::array<std::string, kColumnCount> MatcherRowExtractor::extract(std::string_view block) {
    std::array<std::string, kColumnCount> cells;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        PatternMatcher& matcher = matchers_[c];
        matcher.execute(linePatternOf(kWeaponColumns[c]), block, false, true, true, false);
        // For the index column the matcher is run a second time on the text it just matched. Its
        // result is later read from that second run.
        if (c == kColumnIndex) {
            matcher.execute("[0-9]+", matcher.matchText(1), false, true, true, false);
        }
    }
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        const std::string line = matchers_[c].matchText(1);
        if (c == kColumnIndex) {
            cells[c] = line;
        } else {
            // Other columns are cut from the matched line by the same cutCell that extractCells
            // uses, so the two extractions differ only in how they find the key line.
            const TextSpan span = cutCell(line, kWeaponColumns[c]);
            cells[c] = line.substr(span.offset, span.length);
        }
    }
    return cells;
}

}  // namespace qm318
