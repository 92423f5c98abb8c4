#pragma once
// The values the command line's options take, read with messages that name the bad value and
// the choices.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "browse/search.h"
#include "browse/sort_order.h"
#include "cli/diff_command.h"
#include "cli/table_output.h"
#include "render/software_renderer.h"

namespace qm318::cli {

// A mistake on the command line; what() is the one line to print, "qm318 COMMAND: " included.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A path given on the command line, which arrives as UTF-8 (on Windows through the program's
// manifest): on Linux its bytes as they are, on Windows its UTF-16 form.
std::filesystem::path pathOfArgument(const std::string& utf8);

// "jsonl", "tsv" or "csv", in any letter case.
RowFormat formatNamed(std::string_view command, const std::string& text);
// "name", "index", "class" or "pv-model", in any letter case; option names the option.
SearchType searchTypeNamed(std::string_view command, std::string_view option,
                           const std::string& text);
// For diff: "text", "tsv" or "jsonl", in any letter case.
DiffFormat diffFormatNamed(const std::string& text);
// As parseSortKey.
SortKey sortKeyNamed(std::string_view command, const std::string& text);
// A mipmap number: 0 (the largest) or more, digits only.
unsigned mipmapNamed(std::string_view command, const std::string& text);

// For model: a texture for a slot, "SLOT=FILE" with SLOT 0 to 31.
std::pair<std::uint32_t, std::string> textureSlotNamed(const std::string& text);
// For model: a picture's size, "WxH" (or "WXH"), each side 1 to kMaxPictureSide pixels.
std::pair<std::uint32_t, std::uint32_t> pictureSizeNamed(const std::string& text);
// For model: an angle in degrees, a decimal number such as 30 or -12.5, read alike in every locale.
float degreesNamed(std::string_view option, const std::string& text);

// The words that tell what a command's option takes, for "--format needs a value: ..."; empty for
// an option that takes none.
std::string_view valueWordsOf(std::string_view command, std::string_view option);

}  // namespace qm318::cli
