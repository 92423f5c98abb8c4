#include "text/encoding.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "platform/code_page.h"
#include "platform/code_page_utf.h"

namespace qm318 {
namespace {

// Lengths and offsets are 32-bit in the platforms' interfaces; a longer text is not converted.
constexpr std::size_t kMaxLength = std::numeric_limits<std::int32_t>::max();

std::string_view upToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::u16string_view upToZero(std::u16string_view units) {
    return units.substr(0, units.find(u'\0'));
}

std::u16string decode(std::string_view text, int codePage) {
    text = upToZero(text);
    if (text.empty() || text.size() > kMaxLength) return {};
    return decodeCodePage(text, codePage).value_or(std::u16string());
}

std::string encode(std::u16string_view units, int codePage) {
    units = upToZero(units);
    if (units.empty() || units.size() > kMaxLength) return {};
    std::optional<std::string> bytes = encodeCodePage(units, codePage);
    if (!bytes) return {};
    bytes->resize(upToZero(*bytes).size());  // the bytes of a UTF-16 code page hold zero bytes
    return std::move(*bytes);
}

int hexDigitValue(char c) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    if (c >= 'a' && c <= 'z') c = char(c - ('a' - 'A'));
    const std::size_t at = digits.find(c);
    return at == std::string_view::npos ? -2 : int(at);
}

// The unit of every two-byte GBK character, by lead byte 0x81..0xFE and trail byte; 0 where the
// pair is no character (the whole text then goes through the platform's conversion, which knows
// how to replace it). Each pair is converted alone, so the table holds what the platform gives.
class GbkPairTable {
public:
    GbkPairTable() {
        for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[] = {char(lead), char(trail)};
                const std::u16string unit = decode(std::string_view(pair, 2), kCodePageGbk);
                if (unit.size() == 1 && unit[0] != u'\uFFFD')
                    units_[indexOf(lead, trail)] = unit[0];
            }
        }
    }

    // 0 when lead and trail make no character.
    char16_t unitOf(unsigned char lead, unsigned char trail) const {
        return lead < kFirstLead || lead > kLastLead ? 0 : units_[indexOf(lead, trail)];
    }

private:
    static constexpr int kFirstLead = 0x81;
    static constexpr int kLastLead = 0xFE;
    static std::size_t indexOf(int lead, int trail) {
        return std::size_t(lead - kFirstLead) << 8 | std::size_t(trail);
    }

    std::vector<char16_t> units_ =
        std::vector<char16_t>(std::size_t(kLastLead - kFirstLead + 1) << 8);
};

// ASCII and two-byte characters through the table; false at the first byte that is neither.
bool decodeThroughTable(std::string_view gbk, std::u16string& units) {
    static const GbkPairTable table;
    units.resize(gbk.size());  // at most one unit per byte
    std::size_t count = 0;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte < 0x80) {
            units[count++] = char16_t(byte);
            continue;
        }
        const char16_t unit = i + 1 < gbk.size()
                                  ? table.unitOf(byte, static_cast<unsigned char>(gbk[i + 1]))
                                  : char16_t(0);
        if (unit == 0) return false;
        units[count++] = unit;
        ++i;
    }
    units.resize(count);
    return true;
}

}  // namespace

void gbkToUtf16Into(std::string_view gbk, std::u16string& units) {
    gbk = upToZero(gbk);
    if (gbk.size() > kMaxLength || !decodeThroughTable(gbk, units))
        units = decode(gbk, kCodePageGbk);
}

std::string percentDecode(std::string_view text, bool utf8) {
    text = upToZero(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // A digit past the end of the text counts as 0.
            const int high = i + 1 < text.size() ? hexDigitValue(text[i + 1]) : 0;
            const int low = i + 2 < text.size() ? hexDigitValue(text[i + 2]) : 0;
            const auto byte = static_cast<unsigned char>((16 * high + low) & 0xff);
            if (byte != 0) out.push_back(char(byte));
            i += 2;
        } else if (text[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return utf8 ? utf8ToGbk(out) : out;
}

std::u16string toUtf16(std::string_view text, int codePage, bool useCodePage) {
    return decode(text, useCodePage ? codePage : kCodePageGbk);
}

std::u16string multiByteToUtf16(std::string_view text, int codePage, bool useCodePage) {
    return decode(text, useCodePage ? codePage : kCodePageUtf8);
}

std::string utf16ToMultiByte(std::u16string_view units, int codePage, bool useCodePage) {
    return encode(units, useCodePage ? codePage : kCodePageGbk);
}

std::string utf8ToGbk(std::string_view utf8) {
    return utf16ToMultiByte(multiByteToUtf16(utf8), kCodePageGbk, true);
}

std::string gbkToUtf8(std::string_view gbk) {
    std::string utf8;
    utf16ToUtf8(toUtf16(gbk), utf8, false);  // GBK gives no surrogates, so nothing is replaced
    return utf8;
}

bool utf16ToUtf8Strict(std::u16string_view units, std::string& utf8) {
    return utf16ToUtf8(units, utf8, true);
}

Utf16WithOffsets gbkToUtf16WithOffsets(std::string_view gbk) {
    Utf16WithOffsets result;
    gbk = upToZero(gbk);
    if (gbk.empty() || gbk.size() > kMaxLength) return result;
    if (!decodeGbkWithOffsets(gbk, result.units, result.byteOffsets)) return {};
    return result;
}

}  // namespace qm318
