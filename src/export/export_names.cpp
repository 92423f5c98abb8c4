#include "export/export_names.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/windows_path.h"
#include "text/encoding.h"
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

// A letter of one of GBK's cased alphabets in its small form, as Windows folds names (the ASCII
// letters fold so on Linux too). GBK has no other letter in both cases.
char16_t foldCase(char16_t c) {
    const auto in = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
    if (in(u'A', u'Z')) return char16_t(c + 0x20);
    if (in(0xff21, 0xff3a)) return char16_t(c + 0x20);                 // full-width A to Z
    if (in(0x0391, 0x03a9) && c != 0x03a2) return char16_t(c + 0x20);  // Greek Alpha to Omega
    if (in(0x0410, 0x042f)) return char16_t(c + 0x20);                 // Cyrillic A to Ya
    if (c == 0x0401) return 0x0451;                                    // Cyrillic Io
    if (in(0x2160, 0x216f)) return char16_t(c + 0x10);                 // Roman numerals
    return c;
}

// The text whose export name is the folder of a renamed weapon: "NAME (INDEX)", and
// "NAME (INDEX) (N)" for the N-th try.
std::string renamedText(const NamedWeapon& weapon, std::size_t number) {
    std::string text(weapon.name);
    text.append(" (").append(weapon.index).append(")");
    if (number > 1) text.append(" (").append(std::to_string(number)).append(")");
    return text;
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

std::u16string exportNameKey(std::string_view gbkExportPath) {
    std::u16string key;
    for (const std::string& name : splitGbkNames(gbkExportPath)) {
        if (!key.empty()) key += u'\\';
        for (const char16_t unit : toUtf16(name))
            key += foldCase(unit);
    }
    return key;
}

std::vector<WeaponFolder> weaponFolderNames(std::span<const NamedWeapon> weapons) {
    std::vector<WeaponFolder> folders;
    folders.reserve(weapons.size());
    std::vector<std::u16string> keys;
    keys.reserve(weapons.size());
    std::unordered_map<std::u16string, std::size_t> weaponsByKey;
    for (const NamedWeapon& weapon : weapons) {
        folders.push_back({exportNameOf(weapon.name), false});
        keys.push_back(exportNameKey(folders.back().path));
        ++weaponsByKey[keys.back()];
    }
    // The names of their own are taken first, so that no renamed weapon takes the folder that a
    // weapon's own name gives it.
    std::unordered_set<std::u16string> taken;
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        if (weaponsByKey[keys[i]] == 1) taken.insert(keys[i]);
    }
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        if (weaponsByKey[keys[i]] == 1) continue;
        for (std::size_t number = 1;; ++number) {
            std::string path = exportNameOf(renamedText(weapons[i], number));
            if (taken.insert(exportNameKey(path)).second) {
                folders[i] = {std::move(path), true};
                break;
            }
        }
    }
    return folders;
}

}  // namespace qm318
