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

}  // namespace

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
