/*
 * Supplies the line-level pieces of the record comparison: splitting a line into key and value,
 * testing two texts for equal non-empty lines, and a key order that ignores ASCII case.
 * compareKeys is a total order, which lets record_changes sort by key and merge the two sorted
 * lists.
 */
#include "compare/record_lines.h"

#include <cstring>

namespace qm318 {
namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The start of the next non-empty line at or after `at`, or end.
const char* skipLineBreaks(const char* at, const char* end) {
    while (at != end && isLineBreak(*at))
        ++at;
    return at;
}

}  // namespace

LineItem lineItemOf(std::string_view line) {
    // " (" + key + " " + at least one character + " )"
    if (line.size() >= 7 && line[0] == ' ' && line[1] == '(' && line.ends_with(" )")) {
        // The trailing " )" guarantees a blank at or after position 2, so find never returns npos
        // here. blank > 2 requires a non-empty key, and the second test requires at least one
        // value character. For " (Damage 5 )", blank is 8, the key is "Damage" and the value is
        // "5".
        const std::size_t blank = line.find(' ', 2);
        if (blank > 2 && blank + 1 < line.size() - 2) {
            return {line.substr(2, blank - 2), line.substr(blank + 1, line.size() - 2 - blank - 1)};
        }
    }
    return {{}, line};
}

bool sameLines(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const char* p = a.data();
    const char* q = b.data();
    const char* const pEnd = p + a.size();
    const char* const qEnd = q + b.size();
    for (;;) {
        p = skipLineBreaks(p, pEnd);
        q = skipLineBreaks(q, qEnd);
        // When one text runs out of lines while the other still has one, the texts differ.
        if (p == pEnd || q == qEnd) return p == pEnd && q == qEnd;
        const char* const pLine = findLineBreak(p, pEnd);
        const std::size_t length = std::size_t(pLine - p);
        // The other line must be as long and end there.
        if (std::size_t(qEnd - q) < length || std::memcmp(p, q, length) != 0) return false;
        // The other line must also break here, so "ab" is not taken as equal to the start of
        // "abc".
        if (q + length != qEnd && !isLineBreak(q[length])) return false;
        p = pLine;
        q += length;
    }
}

bool sameKey(std::string_view a, std::string_view b) {
    return compareKeys(a, b) == 0;
}

int compareKeys(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // A key that is a prefix of another sorts first, and only keys of equal length can compare
    // equal.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace qm318
