#include "platform/code_page.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/code_page_utf.h"

// GBK goes through tables filled once from the system's code page 936, read with ICU's rules for
// invalid input (the system turns a lone lead byte into "?" and can swallow the byte after it);
// UTF-8 and UTF-16 are converted here with ICU's rules; other code pages go to the system as they
// are.

namespace qm318 {
namespace {

constexpr UINT kGbk = 936;
constexpr char16_t kReplacement = 0xFFFD;
// The byte ICU writes for a character GBK lacks.
constexpr char kGbkSubstitute = '?';

wchar_t* wide(char16_t* units) {
    return reinterpret_cast<wchar_t*>(units);
}

const wchar_t* wide(const char16_t* units) {
    return reinterpret_cast<const wchar_t*>(units);
}

bool isSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// GBK's trail bytes. After a lead byte, any other byte makes the lead byte alone an illegal
// sequence, and is then read on its own.
bool isGbkTrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

// The default-ignorable code points, for which ICU writes nothing when the code page lacks them.
bool isDefaultIgnorable(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// What the system's code page 936 reads every byte and every lead and trail byte pair as.
struct GbkDecodeTable {
    std::array<bool, 256> lead{};
    std::array<char16_t, 256> single{};    // for a byte that is no lead byte
    std::array<char16_t, 0x10000> pair{};  // by lead << 8 | trail; 0 when the system has none

    GbkDecodeTable();
};

void fillSingleBytes(GbkDecodeTable& table) {
    CPINFOEXW info{};
    const wchar_t defaultUnit = ::GetCPInfoExW(kGbk, 0, &info) ? info.UnicodeDefaultChar : L'?';
    for (int byte = 1; byte < 256; ++byte) {
        table.lead[byte] = ::IsDBCSLeadByteEx(kGbk, BYTE(byte)) != 0;
        if (table.lead[byte]) continue;
        // Not asked strictly: Wine refuses 0xFF then, though it reads it as U+F8F5 as ICU does.
        // A byte the system has no character for comes back as its default character.
        const char text = char(byte);
        wchar_t unit = 0;
        const bool read = ::MultiByteToWideChar(kGbk, 0, &text, 1, &unit, 1) == 1 &&
                          (unit != defaultUnit || unit == wchar_t(byte));
        table.single[byte] = read ? char16_t(unit) : kReplacement;
    }
}

// One strict call per lead byte for all its pairs; when the system refuses one of them, each pair
// of that lead byte is asked alone.
void fillPairs(GbkDecodeTable& table) {
    std::string trails;
    for (int trail = 1; trail < 256; ++trail) {
        if (isGbkTrailByte(static_cast<unsigned char>(trail))) trails.push_back(char(trail));
    }
    std::string row;
    std::u16string units(trails.size(), u'\0');
    for (int lead = 0; lead < 256; ++lead) {
        if (!table.lead[lead]) continue;
        row.clear();
        for (const char trail : trails) {
            row.push_back(char(lead));
            row.push_back(trail);
        }
        const int count =
            ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, row.data(), int(row.size()),
                                  wide(units.data()), int(units.size()));
        for (std::size_t i = 0; i < trails.size(); ++i) {
            const int index = lead << 8 | static_cast<unsigned char>(trails[i]);
            if (count == int(trails.size())) {
                table.pair[index] = units[i];
                continue;
            }
            wchar_t unit = 0;
            if (::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, row.data() + 2 * i, 2, &unit,
                                      1) == 1) {
                table.pair[index] = char16_t(unit);
            }
        }
    }
}

GbkDecodeTable::GbkDecodeTable() {
    fillSingleBytes(*this);
    fillPairs(*this);
}

// Filled on first use; read-only afterwards, so any thread may read it.
const GbkDecodeTable& gbkDecodeTable() {
    static const GbkDecodeTable table;
    return table;
}

// The GBK bytes of every BMP unit: a single byte, lead << 8 | trail, or 0 when GBK lacks it.
// Only characters that read back as themselves count, as in ICU's table: the system writes a
// character it lacks as its default character. Code page 936 has no character beyond the BMP.
struct GbkEncodeTable {
    std::array<std::uint16_t, 0x10000> bytes{};

    GbkEncodeTable();
};

GbkEncodeTable::GbkEncodeTable() {
    const GbkDecodeTable& decode = gbkDecodeTable();
    for (char32_t unit = 1; unit < 0x10000; ++unit) {
        if (isSurrogate(unit)) continue;
        const wchar_t source = wchar_t(unit);
        char text[4] = {};
        const int count = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &source, 1, text,
                                                int(sizeof text), nullptr, nullptr);
        const auto first = static_cast<unsigned char>(text[0]);
        const auto second = static_cast<unsigned char>(text[1]);
        if (count == 1 && !decode.lead[first] && decode.single[first] == unit) {
            bytes[unit] = first;
        } else if (count == 2 && decode.lead[first] && decode.pair[first << 8 | second] == unit) {
            bytes[unit] = std::uint16_t(first << 8 | second);
        }
    }
}

const GbkEncodeTable& gbkEncodeTable() {
    static const GbkEncodeTable table;
    return table;
}

void decodeGbk(std::string_view bytes, std::u16string& units, std::vector<std::int32_t>* offsets) {
    const GbkDecodeTable& table = gbkDecodeTable();
    units.resize(bytes.size());  // GBK gives at most one unit per byte
    if (offsets != nullptr) offsets->resize(bytes.size());
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        std::size_t length = 1;
        char16_t unit = kReplacement;
        if (!table.lead[byte]) {
            unit = table.single[byte];
        } else if (at + 1 < bytes.size() &&
                   isGbkTrailByte(static_cast<unsigned char>(bytes[at + 1]))) {
            // A well-formed pair without a character is one unassigned sequence of two bytes.
            const char16_t paired =
                table.pair[byte << 8 | static_cast<unsigned char>(bytes[at + 1])];
            if (paired != 0) unit = paired;
            length = 2;
        }
        units[count] = unit;
        if (offsets != nullptr) (*offsets)[count] = std::int32_t(at);
        ++count;
        at += length;
    }
    units.resize(count);
    if (offsets != nullptr) offsets->resize(count);
}

std::string encodeGbk(std::u16string_view units) {
    const std::array<std::uint16_t, 0x10000>& table = gbkEncodeTable().bytes;
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (std::size_t at = 0; at < units.size(); ++at) {
        char32_t codePoint = units[at];
        std::uint16_t encoded = 0;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < units.size() &&
            units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++at] - 0xDC00);
        } else if (!isSurrogate(codePoint)) {
            encoded = table[codePoint];
        }
        if (encoded >= 0x100) {
            bytes.push_back(char(encoded >> 8));
            bytes.push_back(char(encoded & 0xFF));
        } else if (encoded != 0) {
            bytes.push_back(char(encoded));
        } else if (!isDefaultIgnorable(codePoint)) {
            bytes.push_back(kGbkSubstitute);  // also for an unpaired surrogate
        }
    }
    return bytes;
}

// Numbers 0 to 3 and 42 name the system's current settings (ANSI, OEM, Macintosh, the thread's)
// or the symbol font, not a fixed code page; ICU knows none of them, nor any negative number.
bool isPseudoCodePage(int codePage) {
    return codePage <= 3 || codePage == 42;
}

std::optional<std::u16string> systemDecode(std::string_view bytes, int codePage) {
    if (isPseudoCodePage(codePage)) return std::nullopt;
    const int length =
        ::MultiByteToWideChar(UINT(codePage), 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::u16string units(std::size_t(length), u'\0');
    if (::MultiByteToWideChar(UINT(codePage), 0, bytes.data(), int(bytes.size()),
                              wide(units.data()), length) != length) {
        return std::nullopt;
    }
    return units;
}

std::optional<std::string> systemEncode(std::u16string_view units, int codePage) {
    if (isPseudoCodePage(codePage)) return std::nullopt;
    // No best-fit characters ("a" for "á"), as ICU writes none; code pages that take no flags
    // refuse the flag.
    for (const DWORD flags : {DWORD(WC_NO_BEST_FIT_CHARS), DWORD(0)}) {
        const int length = ::WideCharToMultiByte(UINT(codePage), flags, wide(units.data()),
                                                 int(units.size()), nullptr, 0, nullptr, nullptr);
        if (length > 0) {
            std::string bytes(std::size_t(length), '\0');
            if (::WideCharToMultiByte(UINT(codePage), flags, wide(units.data()), int(units.size()),
                                      bytes.data(), length, nullptr, nullptr) != length) {
                return std::nullopt;
            }
            return bytes;
        }
        if (::GetLastError() != ERROR_INVALID_FLAGS) break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::u16string> decodeCodePage(std::string_view bytes, int codePage) {
    switch (codePage) {
        case int(kGbk): {
            std::u16string units;
            decodeGbk(bytes, units, nullptr);
            return units;
        }
        case 65001: return utf8BytesToUtf16(bytes);
        case 1200: return utf16BytesToUnits(bytes, false);
        case 1201: return utf16BytesToUnits(bytes, true);
        default: return systemDecode(bytes, codePage);
    }
}

bool decodeGbkWithOffsets(std::string_view bytes, std::u16string& units,
                          std::vector<std::int32_t>& offsets) {
    decodeGbk(bytes, units, &offsets);
    return true;
}

std::optional<std::string> encodeCodePage(std::u16string_view units, int codePage) {
    switch (codePage) {
        case int(kGbk): return encodeGbk(units);
        case 65001: {
            std::string utf8;
            utf16ToUtf8(units, utf8, false);
            return utf8;
        }
        case 1200: return utf16UnitsToBytes(units, false);
        case 1201: return utf16UnitsToBytes(units, true);
        default: return systemEncode(units, codePage);
    }
}

}  // namespace qm318
