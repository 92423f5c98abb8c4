#pragma once
// The record heads that cut the table text into weapon blocks.
//
// Scans step over two-byte GBK characters as units from where they start, so callers start them
// at the text's start or right after an LF, where a character always begins.

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/gbk_text.h"

namespace qm318 {

inline constexpr std::string_view kRecordHead = "(Weapon\r\n";
inline constexpr std::string_view kRecordHeadWithBlank = "(Weapon \r\n";

// Makes every "(Weapon \r\n" head in text[from, size), in any ASCII letter case, "(Weapon\r\n",
// moving the text after each one forward in place; returns the text's new size.
std::size_t normaliseRecordHeads(char* text, std::size_t size, std::size_t from = 0);

// Where the record heads begin in text[from, to).
std::vector<std::size_t> recordHeadsBetween(std::string_view text, std::size_t from,
                                            std::size_t to);

// The record heads of the table text as they stand in a file's own bytes, before the conversion
// puts a CR before each LF that has none and the blank is taken out of "(Weapon \r\n" heads:
// "(Weapon" then LF or CR LF, or "(Weapon " in any ASCII letter case then LF or CR LF, where a
// character begins. Where each begins in bytes[from, to), and its length.
//
// For a file that the conversion does not take for binary, the rows cut at these heads have the
// same cells as those cut from the table text: the conversion and the blank's removal change
// nothing but line breaks and the heads themselves, and cells never hold a line break.
std::vector<TextSpan> fileRecordHeadsBetween(std::string_view bytes, std::size_t from,
                                             std::size_t to);

}  // namespace qm318
