#include "export/export_names.h"

#include "platform/windows_path.h"
#include "text/gbk_text.h"

namespace qm318 {
namespace {

// GBK's full-width dot (U+FF0E) and blank (U+3000), for the dots and blanks Windows drops.
constexpr std::string_view kFullWidthDot = "\xa3\xae";
constexpr std::string_view kFullWidthBlank = "\xa1\xa1";
// For a control character or a byte that is no GBK: GBK has no visible form of either.
constexpr char kReplacement = '_';

// The full-width form (GBK) of a character Windows forbids in a name; empty for any other.
std::string_view fullWidthOf(char c) {
    switch (c) {
        case ':': return "\xa3\xba";  // U+FF1A
        case '*': return "\xa3\xaa";  // U+FF0A
        case '?': return "\xa3\xbf";  // U+FF1F
        case '"': return "\xa3\xa2";  // U+FF02
        case '<': return "\xa3\xbc";  // U+FF1C
        case '>': return "\xa3\xbe";  // U+FF1E
        case '|': return "\xa3\xfc";  // U+FF5C
        default: return {};
    }
}

// The length of the device's word a name begins with, when Windows takes the name for that
// device: the part before the first "." without the blanks at its end is the word, in any letter
// case. 0 for any other name.
std::size_t deviceWordLength(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (base.ends_with(' '))
        base.remove_suffix(1);
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (equalsIgnoringAsciiCase(base, device)) return base.size();
    }
    const bool numbered = base.size() == 4 && base[3] >= '0' && base[3] <= '9' &&
                          (equalsIgnoringAsciiCase(base.substr(0, 3), "COM") ||
                           equalsIgnoringAsciiCase(base.substr(0, 3), "LPT"));
    return numbered ? base.size() : 0;
}

// Makes the name at the end of `out`, from byte `start` on, one that Windows keeps: its dots and
// blanks at the end full-width, a "_" after a device's word. Every character of it is whole and
// none of it is forbidden already.
void finishName(std::string& out, std::size_t start) {
    // A dot or a blank is never a byte of a two-byte character (those are 0x40 and above).
    std::size_t end = out.size();
    while (end > start && (out[end - 1] == '.' || out[end - 1] == ' '))
        --end;
    const std::string trailing = out.substr(end);
    out.resize(end);
    for (const char c : trailing)
        out += c == '.' ? kFullWidthDot : kFullWidthBlank;
    if (const std::size_t word = deviceWordLength(std::string_view(out).substr(start))) {
        out.insert(start + word, 1, kReplacement);
    }
}

}  // namespace

std::string exportNameOf(std::string_view gbkName) {
    std::string out;
    out.reserve(gbkName.size() + 8);
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < gbkName.size(); ++i) {
        const char c = gbkName[i];
        const auto byte = static_cast<unsigned char>(c);
        if (i + 1 < gbkName.size() && isGbkPair(byte, gbkName[i + 1])) {
            out.append(gbkName.substr(i, 2));
            ++i;
        } else if (isPathSeparator(c)) {
            finishName(out, nameStart);
            out += c;
            nameStart = out.size();
        } else if (byte < 0x20 || (byte >= 0x81 && byte <= 0xfe)) {
            out += kReplacement;  // a control character, or a lead byte standing alone
        } else if (const std::string_view fullWidth = fullWidthOf(c); !fullWidth.empty()) {
            out += fullWidth;
        } else {
            out += c;
        }
    }
    finishName(out, nameStart);
    return out;
}

}  // namespace qm318
