#pragma once
// The lines of a record as the comparison of two data files sees them.
//
// Lines end at every CR and every LF, as the table's cell extraction reads them, and empty lines
// are skipped: so a record reads the same with LF and with CR LF line breaks. A key line is one the
// table would take for a column's: a blank, "(", the key, a blank, at least one character of value,
// a blank and ")" at the very end of the line.

#include <string_view>

#include "text/byte_scan.h"

namespace qm318 {

// One line: a key line's key and value, or, for any other line, an empty key and the whole line
// as its value. Both are views into the record's text.
struct LineItem {
    std::string_view key;
    std::string_view value;
};

LineItem lineItemOf(std::string_view line);

// Calls each(line) for every non-empty line of the text, in order.
template <typename Each>
void forEachLine(std::string_view text, Each each) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        if (*at == '\r' || *at == '\n') {
            ++at;
            continue;
        }
        const char* const lineEnd = findLineBreak(at, end);
        each(std::string_view(at, std::size_t(lineEnd - at)));
        at = lineEnd;
    }
}

// Whether two texts hold the same non-empty lines in the same order, whatever their line breaks.
bool sameLines(std::string_view a, std::string_view b);

// Whether two keys are the same key: ASCII letters compare without regard to case, as the table
// finds a column's key.
bool sameKey(std::string_view a, std::string_view b);
// The keys in an order where keys that are the same key are next to each other; <0, 0 or >0.
int compareKeys(std::string_view a, std::string_view b);

}  // namespace qm318
