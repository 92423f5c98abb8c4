/*
 * Lists the files a weapon row names and checks them against a RezIndex. weaponAssetFiles gathers
 * the sources that the rez source functions derive from the cells, plus the fourth single skin and
 * the inventory icon cut from the record text. checkAssets then looks each path up and drops the
 * optional files it does not find.
 */
#include "assets/weapon_assets.h"

#include <algorithm>

#include "loader/row_extraction.h"
#include "rez/weapon_sources.h"
#include "text/gbk_text.h"

namespace qm318 {
namespace {

// The fourth single skin, which no export copies: looked up as written.
constexpr std::size_t kUnexportedSkinColumn = 30;

// A column rule for the icon key, so that cutKeyLine can cut the icon's value with the same quoted
// rule as the table's columns use.
const WeaponColumn kInventoryIconColumnRule = {
    kInventoryIconKey, 0, Alignment::Left, kInventoryIconKey, CellRule::Quoted, 0, false};

}  // namespace

std::string inventoryIconOf(std::string_view recordText) {
    const TextSpan span = cutKeyLine(recordText, kInventoryIconColumnRule);
    // The span indexes recordText, and the value is copied into its own string.
    return std::string(recordText.substr(span.offset, span.length));
}

std::vector<AssetFile> weaponAssetFiles(const std::array<std::string, kColumnCount>& cells,
                                        std::string_view recordText) {
    std::vector<AssetFile> files;
    // The paths the export jobs read, so that both find the same files.
    const auto add = [&](std::vector<WeaponSource> sources) {
        for (WeaponSource& source : sources) {
            // An empty PV model cell skips every source of that column, including its variants.
            if (source.column == kColumnPvModel && cells[kColumnPvModel].empty()) continue;
            const bool variant = source.column == kColumnPvModel && !source.main;
            // For the PV model, the value shown is the path looked up, with the ending the cell
            // lacks. Other columns show their cell as written.
            std::string value =
                source.column == kColumnPvModel ? source.path : cells[source.column];
            files.push_back({source.column, std::move(value), std::move(source.path), variant});
        }
    };
    add(pvModelSources(cells));
    add(singleModelSources(cells));
    add(pvRenderStyleSources(cells));
    add(singleRenderStyleSources(cells));
    if (!cells[kUnexportedSkinColumn].empty()) {
        const std::string& value = cells[kUnexportedSkinColumn];
        files.push_back({kUnexportedSkinColumn, value, value, false});
    }
    // A stable sort orders the files by column and keeps each column's files in the order they
    // were added.
    std::stable_sort(files.begin(), files.end(),
                     [](const AssetFile& a, const AssetFile& b) { return a.column < b.column; });
    std::string icon = inventoryIconOf(recordText);
    // The icon is appended after the sort so that it stays last.
    if (!icon.empty()) files.push_back({kInventoryIconColumn, icon, icon, false});
    return files;
}

std::string_view assetColumnTitle(std::size_t column) {
    if (column == kInventoryIconColumn) return kInventoryIconKey;
    // A column beyond the table and not the icon gets an empty title.
    return column < kColumnCount ? kWeaponColumns[column].titleUtf8 : std::string_view();
}

bool isTexturePath(std::string_view path) {
    return path.size() >= 4 && equalsIgnoringAsciiCase(path.substr(path.size() - 4), ".dtx");
}

std::vector<AssetStatus> checkAssets(std::vector<AssetFile> files, RezIndex& index) {
    std::vector<AssetStatus> statuses;
    statuses.reserve(files.size());
    for (AssetFile& file : files) {
        std::optional<FoundFile> found = index.find(file.path);
        // Only optional files are dropped when missing. Required ones stay with an empty found, so
        // the caller can show them as absent.
        if (file.optional && !found) continue;
        statuses.push_back({std::move(file), std::move(found)});
    }
    return statuses;
}

}  // namespace qm318
