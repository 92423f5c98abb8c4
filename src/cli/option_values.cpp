/*
 * Turns the text of command-line option values into typed values: formats, search columns, sort
 * keys, mipmap numbers, texture slots, picture sizes, angles and paths. The format and search
 * readers look their text up in constexpr tables through valueNamed, ignoring ASCII letter case.
 * They return the value or throw a UsageError whose message starts with "qm318 COMMAND: ", repeats
 * the option and the bad text, and lists the accepted words. Slot and size readers share
 * wholeNumber, which takes only plain digits within a range, and valueWordsOf gives the same
 * describing words for an option left without a value.
 */
#include "cli/option_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace qm318::cli {
namespace {

// Only A to Z are folded, so bytes of other scripts must match exactly, and strings of different
// lengths never match.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Returns a pointer into choices, which are constexpr tables that outlive the call, or null when
// no name matches; the first match in table order wins.
template <typename Value, std::size_t N>
const Value* valueNamed(const std::array<std::pair<std::string_view, Value>, N>& choices,
                        std::string_view text) {
    for (const auto& [name, value] : choices) {
        if (sameIgnoringAsciiCase(name, text)) return &value;
    }
    return nullptr;
}

constexpr std::array<std::pair<std::string_view, RowFormat>, 3> kFormats = {{
    {"jsonl", RowFormat::JsonLines},
    {"tsv", RowFormat::Tsv},
    {"csv", RowFormat::Csv},
}};
constexpr std::array<std::pair<std::string_view, SearchType>, 4> kSearchTypes = {{
    {"name", SearchType::Name},
    {"index", SearchType::Index},
    {"class", SearchType::Class},
    {"pv-model", SearchType::PvModel},
}};

constexpr std::array<std::pair<std::string_view, DiffFormat>, 3> kDiffFormats = {{
    {"text", DiffFormat::Text},
    {"tsv", DiffFormat::Tsv},
    {"jsonl", DiffFormat::JsonLines},
}};

// These lists appear in error messages and name the same words, in the same order, as the tables
// above.
constexpr std::string_view kFormatWords = "jsonl, tsv or csv";
constexpr std::string_view kDiffFormatWords = "text, tsv or jsonl";
constexpr std::string_view kSearchTypeWords = "name, index, class or pv-model";
// The range here is only words; the checking is done by parseSortKey.
constexpr std::string_view kSortWords =
    "a column's key as the data file writes it (such as WeaponIndex) or its number, 1 to 32, "
    "then :desc to sort the other way";

constexpr std::string_view kTextureWords =
    "SLOT=FILE, a texture slot (0 to 31), = and a DTX file, such as 2=PV-AK47.dtx";
constexpr std::string_view kSizeWords = "the picture's width and height in pixels, such as 800x600";
constexpr std::string_view kDegreesWords = "a number of degrees, such as 30 or -12.5";

std::string prefix(std::string_view command) {
    return "qm318 " + std::string(command) + ": ";
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only, from 1 (or 0) to `most`.
std::optional<std::uint32_t> wholeNumber(std::string_view text, std::uint32_t least,
                                         std::uint32_t most) {
    // More than 9 digits is refused before conversion, so the value is below 1,000,000,000 and
    // fits in uint32; leading zeros are allowed, so "007" reads as 7.
    if (!allDigits(text) || text.size() > 9) return std::nullopt;
    const std::uint32_t value = std::uint32_t(std::stoul(std::string(text)));
    // Both least and most are allowed values.
    if (value < least || value > most) return std::nullopt;
    return value;
}

}  // namespace

// "/" becomes the system's separator: Windows takes "/x.LTA" for a file at the drive's root only
// in its own spelling, "\x.LTA".
std::filesystem::path pathOfArgument(const std::string& utf8) {
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).make_preferred();
    } catch (const std::exception&) {
        // If building the path from the UTF-8 bytes throws, the same bytes are taken in the
        // system's narrow encoding instead.
        return std::filesystem::path(utf8).make_preferred();
    }
}

DiffFormat diffFormatNamed(const std::string& text) {
    if (const DiffFormat* format = valueNamed(kDiffFormats, text)) return *format;
    // For example "qm318 diff: --format xml: there is no such format; choose text, tsv or jsonl".
    throw UsageError(prefix("diff") + "--format " + text + ": there is no such format; choose " +
                     std::string(kDiffFormatWords));
}

RowFormat formatNamed(std::string_view command, const std::string& text) {
    if (const RowFormat* format = valueNamed(kFormats, text)) return *format;
    throw UsageError(prefix(command) + "--format " + text + ": there is no such format; choose " +
                     std::string(kFormatWords));
}

SearchType searchTypeNamed(std::string_view command, std::string_view option,
                           const std::string& text) {
    if (const SearchType* type = valueNamed(kSearchTypes, text)) return *type;
    throw UsageError(prefix(command) + std::string(option) + " " + text +
                     ": there is no such search column; choose " + std::string(kSearchTypeWords));
}

SortKey sortKeyNamed(std::string_view command, const std::string& text) {
    if (const std::optional<SortKey> key = parseSortKey(text)) return *key;
    // When the whole text is not a key but the part before the first colon is, the direction is
    // what is wrong: "Damage:down" reports "not :down" instead of an unknown column.
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos && parseSortKey(text.substr(0, colon))) {
        throw UsageError(prefix(command) + "--sort " + text + ": after the column comes :desc " +
                         "(or :asc), not :" + text.substr(colon + 1));
    }
    throw UsageError(prefix(command) + "--sort " + text + ": there is no such column; give " +
                     std::string(kSortWords) + " (qm318 table --help lists the columns)");
}

unsigned mipmapNamed(std::string_view command, const std::string& text) {
    const bool digits =
        !text.empty() && text.size() <= 4 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At most four digits, so the number is 0 to 9999 and stoul cannot overflow.
    if (digits) return unsigned(std::stoul(text));
    throw UsageError(prefix(command) + "--mip " + text +
                     ": give the mipmap's number, 0 for the largest, 1 for the next, and so on");
}

std::pair<std::uint32_t, std::string> textureSlotNamed(const std::string& text) {
    const std::size_t equals = text.find('=');
    // Needs an '=' with something after it; the first '=' splits, so "2=a=b.dtx" names the file
    // "a=b.dtx", and "=x.dtx" fails because an empty slot is not digits.
    if (equals != std::string::npos && equals + 1 < text.size()) {
        if (const auto slot = wholeNumber(std::string_view(text).substr(0, equals), 0, 31)) {
            return {*slot, text.substr(equals + 1)};
        }
    }
    throw UsageError(prefix("model") + "--texture " + text + ": give " +
                     std::string(kTextureWords));
}

std::pair<std::uint32_t, std::uint32_t> pictureSizeNamed(const std::string& text) {
    // The first x or X splits, so "800x600" gives 800 by 600, while "800x600x2" fails because
    // "600x2" is not all digits.
    const std::size_t x = text.find_first_of("xX");
    if (x != std::string::npos) {
        const auto width = wholeNumber(std::string_view(text).substr(0, x), 1, kMaxPictureSide);
        const auto height = wholeNumber(std::string_view(text).substr(x + 1), 1, kMaxPictureSide);
        if (width && height) return {*width, *height};
    }
    throw UsageError(prefix("model") + "--size " + text + ": give " + std::string(kSizeWords) +
                     ", each 1 to " + std::to_string(kMaxPictureSide));
}

float degreesNamed(std::string_view option, const std::string& text) {
    float degrees = 0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, so "12.5" reads the same everywhere; the whole text must be
    // used and the result must be finite, which refuses "inf", "nan" and trailing text such as
    // "30deg".
    const std::from_chars_result read = std::from_chars(text.data(), end, degrees);
    if (read.ec == std::errc() && read.ptr == end && std::isfinite(degrees)) return degrees;
    throw UsageError(prefix("model") + std::string(option) + " " + text + ": give " +
                     std::string(kDegreesWords));
}

// --format's words depend on the command because diff takes other formats; any option not listed
// here gets empty.
std::string_view valueWordsOf(std::string_view command, std::string_view option) {
    if (option == "--format") return command == "diff" ? kDiffFormatWords : kFormatWords;
    if (option == "--key") return "a key as the data file writes it, such as Damage";
    if (option == "--by") return kSearchTypeWords;
    if (option == "--sort") return kSortWords;
    if (option == "--rez") return "the unpacked REZ folder";
    if (option == "--out") return "the folder to export into";
    if (option == "--search") return "the text to search for";
    if (option == "--png") return "the PNG file to write";
    if (option == "--mip") return "the mipmap's number, 0 for the largest";
    if (option == "--obj") return "the OBJ file to write";
    if (option == "--glb") return "the glTF file to write";
    if (option == "--texture") return kTextureWords;
    if (option == "--size") return kSizeWords;
    if (option == "--yaw" || option == "--pitch") return kDegreesWords;
    return {};
}

}  // namespace qm318::cli
