#pragma once
// UTF-8 and UTF-16 conversions written out, with the handling of ill-formed input that ICU's
// converters have, so that a platform without ICU converts them the same way.

#include <string>
#include <string_view>

namespace qm318 {

// UTF-8 bytes as UTF-16 units: each maximal part of an ill-formed sequence that could begin a
// well-formed one becomes one U+FFFD, and any other invalid byte one U+FFFD of its own.
std::u16string utf8BytesToUtf16(std::string_view bytes);

// UTF-16 units to UTF-8. An unpaired surrogate becomes U+FFFD, or with strict ends the
// conversion: false, and utf8 holds what came before it.
bool utf16ToUtf8(std::u16string_view units, std::string& utf8, bool strict);

// UTF-16 bytes, little-endian or big-endian, as units. An unpaired surrogate becomes U+FFFD; so
// does an odd last byte, which a high surrogate just before it takes into its own U+FFFD.
std::u16string utf16BytesToUnits(std::string_view bytes, bool bigEndian);

// Units as UTF-16 bytes, little-endian or big-endian; an unpaired surrogate becomes U+FFFD.
std::string utf16UnitsToBytes(std::u16string_view units, bool bigEndian);

}  // namespace qm318
