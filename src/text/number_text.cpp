/*
 * Writes floats through std::to_chars, whose output ignores the locale.
 */
#include "text/number_text.h"

#include <charconv>

namespace qm318 {

void appendFloat(std::string& out, float value) {
    // -0 == 0 holds, so this clears the sign.
    if (value == 0) value = 0;  // no "-0"
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    out.append(text, end.ptr);
}

}  // namespace qm318
