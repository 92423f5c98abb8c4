/*
 * Turns one weapon's table row into the source files to look for, each carrying its column, the
 * path to look up, a file name and whether it is a main source. The PV model yields five variant
 * paths with ".LTB" appended, followed by any non-empty PV skin cells. The single model takes
 * every non-empty cell from its column through the third single skin. Each render style yields at
 * most one source.
 */
#include "rez/weapon_sources.h"

#include "text/gbk_text.h"

namespace qm318 {
namespace {

// The empty variant is the plain model, and it is the only one marked main. For example, model
// "A\\B" with "_BL" gives path "A\\B_BL.LTB" and name "B_BL.LTB".
constexpr std::array<std::string_view, 5> kPvModelVariants = {"", "_BL", "_GR", "_WOMAN_BL",
                                                              "_WOMAN_GR"};
constexpr std::size_t kPvSkinColumns[] = {13, 14, 15};
constexpr std::size_t kPvRenderStyleColumn = 16;
constexpr std::size_t kSingleModelColumn = 17;
constexpr std::size_t kLastSingleColumn = 29;  // the third single skin
constexpr std::size_t kSingleRenderStyleColumn = 31;

// A source named by a cell as it is, under its file name.
WeaponSource plainSource(const std::array<std::string, kColumnCount>& cells, std::size_t column,
                         bool main) {
    return {column, cells[column], fileNameOf(cells[column]), main};
}

// A render style is named after a leading "\"; the single one is also looked up without it.
std::vector<WeaponSource> renderStyleSources(const std::array<std::string, kColumnCount>& cells,
                                             std::size_t column, bool stripLeadingSeparator) {
    const std::string& value = cells[column];
    // An empty render style cell yields no source.
    if (value.empty()) return {};
    // The file name is always taken without the leading "\". The PV path keeps it, while the
    // single path drops it.
    const std::string_view withoutLead =
        value.starts_with('\\') ? std::string_view(value).substr(1) : std::string_view(value);
    return {{column, stripLeadingSeparator ? std::string(withoutLead) : value,
             fileNameOf(withoutLead), true}};
}

}  // namespace

std::vector<WeaponSource> pvModelSources(const std::array<std::string, kColumnCount>& cells) {
    std::vector<WeaponSource> sources;
    const std::string& model = cells[kColumnPvModel];
    const std::string name = fileNameOf(model);
    for (const std::string_view variant : kPvModelVariants) {
        const std::string suffix = std::string(variant) + ".LTB";
        // An empty model cell still yields five sources, with the bare suffix as path and an empty
        // name.
        sources.push_back(
            {kColumnPvModel, model + suffix, name.empty() ? "" : name + suffix, variant.empty()});
    }
    for (const std::size_t column : kPvSkinColumns) {
        if (!cells[column].empty()) sources.push_back(plainSource(cells, column, false));
    }
    return sources;
}

std::vector<WeaponSource> singleModelSources(const std::array<std::string, kColumnCount>& cells) {
    std::vector<WeaponSource> sources;
    // Columns 17 through 29 inclusive; only column 17 is main.
    for (std::size_t column = kSingleModelColumn; column <= kLastSingleColumn; ++column) {
        if (!cells[column].empty()) {
            sources.push_back(plainSource(cells, column, column == kSingleModelColumn));
        }
    }
    return sources;
}

std::vector<WeaponSource> pvRenderStyleSources(const std::array<std::string, kColumnCount>& cells) {
    return renderStyleSources(cells, kPvRenderStyleColumn, false);
}

std::vector<WeaponSource> singleRenderStyleSources(
    const std::array<std::string, kColumnCount>& cells) {
    return renderStyleSources(cells, kSingleRenderStyleColumn, true);
}

std::string fileNameOf(std::string_view path) {
    // A path with no "\" is its own file name.
    if (find(path, "\\") == kNotFound) return std::string(path);
    return textAfterLast(path, "\\", 0, true);
}

}  // namespace qm318
