#include "platform/code_page_utf.h"

namespace qm318 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendCodePoint(std::u16string& units, char32_t codePoint) {
    if (codePoint < 0x10000) {
        units.push_back(char16_t(codePoint));
        return;
    }
    codePoint -= 0x10000;
    units.push_back(char16_t(0xD800 + (codePoint >> 10)));
    units.push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
}

// Writes the code point's UTF-8 bytes at out and returns the position after them.
char* writeUtf8(char* out, char32_t codePoint) {
    if (codePoint < 0x80) {
        *out++ = char(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = char(0xC0 | codePoint >> 6);
        *out++ = char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = char(0xE0 | codePoint >> 12);
        *out++ = char(0x80 | (codePoint >> 6 & 0x3F));
        *out++ = char(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = char(0xF0 | codePoint >> 18);
        *out++ = char(0x80 | (codePoint >> 12 & 0x3F));
        *out++ = char(0x80 | (codePoint >> 6 & 0x3F));
        *out++ = char(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// What a UTF-8 lead byte begins: how many continuation bytes follow, the bits it gives, and the
// range its first continuation byte must lie in (narrower after E0, ED, F0 and F4, which rules
// out overlong forms, surrogates and code points past U+10FFFF). No trail bytes: invalid lead.
struct Utf8Lead {
    int trailBytes = 0;
    char32_t bits = 0;
    int firstLow = 0x80;
    int firstHigh = 0xBF;
};

Utf8Lead utf8Lead(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {1, char32_t(byte & 0x1F)};
    if (byte >= 0xE0 && byte <= 0xEF) {
        return {2, char32_t(byte & 0x0F), byte == 0xE0 ? 0xA0 : 0x80, byte == 0xED ? 0x9F : 0xBF};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return {3, char32_t(byte & 0x07), byte == 0xF0 ? 0x90 : 0x80, byte == 0xF4 ? 0x8F : 0xBF};
    }
    return {};
}

}  // namespace

std::u16string utf8BytesToUtf16(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        if (byte < 0x80) {
            units.push_back(byte);
            continue;
        }
        const Utf8Lead lead = utf8Lead(byte);
        char32_t codePoint = lead.bits;
        int low = lead.firstLow;
        int high = lead.firstHigh;
        int taken = 0;
        // A byte that cannot continue the sequence is not taken: it is read again on its own.
        while (taken < lead.trailBytes && at < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[at]);
            if (next < low || next > high) break;
            codePoint = codePoint << 6 | (next & 0x3F);
            low = 0x80;
            high = 0xBF;
            ++at;
            ++taken;
        }
        if (lead.trailBytes == 0 || taken < lead.trailBytes) {
            units.push_back(kReplacement);
        } else {
            appendCodePoint(units, codePoint);
        }
    }
    return units;
}

bool utf16ToUtf8(std::u16string_view units, std::string& utf8, bool strict) {
    // Three bytes per unit at most: a pair of units makes four.
    utf8.resize(units.size() * 3);
    char* const begin = utf8.data();
    char* out = begin;
    for (std::size_t at = 0; at < units.size(); ++at) {
        char32_t codePoint = units[at];
        if (codePoint < 0x80) {
            *out++ = char(codePoint);
            continue;
        }
        if (isHighSurrogate(codePoint) && at + 1 < units.size() && isLowSurrogate(units[at + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++at] - 0xDC00);
        } else if (isHighSurrogate(codePoint) || isLowSurrogate(codePoint)) {
            if (strict) {
                utf8.resize(std::size_t(out - begin));
                return false;
            }
            codePoint = kReplacement;
        }
        out = writeUtf8(out, codePoint);
    }
    utf8.resize(std::size_t(out - begin));
    return true;
}

std::u16string utf16BytesToUnits(std::string_view bytes, bool bigEndian) {
    const auto unitAt = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return char16_t(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (at + 2 > bytes.size()) {  // an odd last byte
            units.push_back(kReplacement);
            break;
        }
        const char16_t unit = unitAt(at);
        at += 2;
        if (isHighSurrogate(unit)) {
            if (at + 2 > bytes.size()) {  // the text ends within the pair
                units.push_back(kReplacement);
                break;
            }
            const char16_t next = unitAt(at);
            if (isLowSurrogate(next)) {
                units.push_back(unit);
                units.push_back(next);
                at += 2;
            } else {
                units.push_back(kReplacement);  // the next unit is read again on its own
            }
        } else {
            units.push_back(isLowSurrogate(unit) ? kReplacement : unit);
        }
    }
    return units;
}

std::string utf16UnitsToBytes(std::u16string_view units, bool bigEndian) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    const auto append = [&](char16_t unit) {
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    };
    for (std::size_t at = 0; at < units.size(); ++at) {
        const char16_t unit = units[at];
        if (isHighSurrogate(unit) && at + 1 < units.size() && isLowSurrogate(units[at + 1])) {
            append(unit);
            append(units[++at]);
        } else {
            append(isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacement : unit);
        }
    }
    return bytes;
}

}  // namespace qm318
