#pragma once
// Conversions between a code page's bytes and UTF-16, as each platform makes them: through ICU on
// Linux, through the system's code page tables on Windows. For GBK (936), UTF-8 (65001) and
// UTF-16 (1200 little-endian, 1201 big-endian) both give the same units and bytes, for invalid
// input too: an invalid sequence reads as U+FFFD, and a character GBK lacks is written as "?"
// (nothing for a default-ignorable one). Other code pages follow the platform's own tables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm318 {

// The units of bytes read in codePage; nothing when the platform knows no such code page. The
// bytes hold no zero byte.
std::optional<std::u16string> decodeCodePage(std::string_view bytes, int codePage);

// GBK bytes (no zero byte among them) as units, with the offset in bytes of the sequence each unit
// comes from; false when they cannot be converted.
bool decodeGbkWithOffsets(std::string_view bytes, std::u16string& units,
                          std::vector<std::int32_t>& offsets);

// The bytes of units in codePage; nothing when the platform knows no such code page. The units
// hold no zero unit.
std::optional<std::string> encodeCodePage(std::u16string_view units, int codePage);

}  // namespace qm318
