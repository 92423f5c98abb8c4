// The files a weapon uses, and their status agreeing with what the export jobs copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/weapon_assets.h"
#include "export/export_jobs.h"
#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::utf8Of;

// A comparable copy of an AssetFile's column, cell value, looked-up path and optional flag. The
// defaulted operator== lets a whole expected list be checked with one EXPECT_EQ.
struct Listed {
    std::size_t column;
    std::string value;
    std::string path;
    bool optional;
    bool operator==(const Listed&) const = default;
};

// Copies each AssetFile from weaponAssetFiles into a Listed and keeps the order weaponAssetFiles
// gives, so the tests can compare that order too.
std::vector<Listed> listed(const std::array<std::string, kColumnCount>& cells,
                           std::string_view record) {
    std::vector<Listed> files;
    for (const AssetFile& f : weaponAssetFiles(cells, record))
        files.push_back({f.column, f.value, f.path, f.optional});
    return files;
}

// Only the name cell and cells that name files are filled. The name never appears in the expected
// list, so the name column is not treated as a file.
TEST(WeaponAssets, ListsEveryFileCellAsTheExportsReadItAndTheIcon) {
    std::array<std::string, kColumnCount> cells{};
    cells[kColumnName] = "AK";
    // The PV model cell has no extension. The expected list shows it upper-cased with ".LTB"
    // added, then four optional variants with the _BL, _GR, _WOMAN_BL and _WOMAN_GR suffixes.
    cells[kColumnPvModel] = "Models\\PV-AK";
    cells[14] = "Skins\\pv2.dtx";
    cells[16] = "\\RS\\pv.ltc";
    cells[17] = "Models\\ak.ltb";
    cells[26] = "Models\\w-ak_lc.ltb";
    cells[30] = "Skins\\four.dtx";
    cells[31] = "\\RS\\single.ltc";
    // The record has two icon lines whose keys differ in letter case. Only the first one's value
    // is expected, so the key is matched without regard to case and any later line is passed over.
    const std::string record =
        "(Weapon\r\n (WeaponName \"AK\" )\r\n (inventoryiconfilename \"Icons\\ak.dtx\" )\r\n"
        " (InventoryIconFileName \"second.dtx\" )\r\n";
    const std::vector<Listed> expected = {
        {12, "Models\\PV-AK.LTB", "Models\\PV-AK.LTB", false},
        {12, "Models\\PV-AK_BL.LTB", "Models\\PV-AK_BL.LTB", true},
        {12, "Models\\PV-AK_GR.LTB", "Models\\PV-AK_GR.LTB", true},
        {12, "Models\\PV-AK_WOMAN_BL.LTB", "Models\\PV-AK_WOMAN_BL.LTB", true},
        {12, "Models\\PV-AK_WOMAN_GR.LTB", "Models\\PV-AK_WOMAN_GR.LTB", true},
        {14, "Skins\\pv2.dtx", "Skins\\pv2.dtx", false},
        // The PV render style is looked up as written, the single one without its leading "\".
        {16, "\\RS\\pv.ltc", "\\RS\\pv.ltc", false},
        {17, "Models\\ak.ltb", "Models\\ak.ltb", false},
        {26, "Models\\w-ak_lc.ltb", "Models\\w-ak_lc.ltb", false},
        {30, "Skins\\four.dtx", "Skins\\four.dtx", false},  // exported by no job, still listed
        {31, "\\RS\\single.ltc", "RS\\single.ltc", false},
        {kInventoryIconColumn, "Icons\\ak.dtx", "Icons\\ak.dtx", false},  // the first such line
    };
    // Order counts here: columns ascending, the PV variants right after the PV main file, and the
    // icon last under kInventoryIconColumn.
    EXPECT_EQ(listed(cells, record), expected);

    // Nothing for a weapon without file cells or icon; a key line without a value names none.
    std::array<std::string, kColumnCount> bare{};
    bare[kColumnName] = "bare";
    // The icon key line here holds blanks but no quoted value. It names no file, so a weapon with
    // only a name lists nothing at all.
    EXPECT_EQ(listed(bare, "(Weapon\r\n (InventoryIconFileName  )\r\n"), std::vector<Listed>{});
    // The value is quoted, but the line closes with '")' and no blank before ')', so no icon is
    // read.
    EXPECT_EQ(inventoryIconOf(" (InventoryIconFileName \"a.dtx\")\r\n"), "")
        << "a key line ends in a blank and \")\"";
    // A longer key that only begins with InventoryIconFileName is not the icon key.
    EXPECT_EQ(inventoryIconOf(" (InventoryIconFileNameX \"a.dtx\" )"), "");
    // assetColumnTitle gives a real column its title text and gives the icon pseudo-column its key
    // name.
    EXPECT_EQ(assetColumnTitle(12), "PV-模型路径");
    EXPECT_EQ(assetColumnTitle(kInventoryIconColumn), "InventoryIconFileName");
}

// Every file below a folder, by its name, counted.
std::map<std::string, int> fileNamesBelow(const fs::path& folder) {
    std::map<std::string, int> names;
    // The error_code overloads keep a missing or unreadable folder from throwing. The loop stops
    // at the first error and returns what it has counted so far.
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // Files are counted by name alone, so equal names in different subfolders add to one
        // count.
        if (it->is_regular_file()) ++names[utf8Of(it->path().filename())];
    }
    return names;
}

// Builds 40 generated weapons and a REZ tree with about a quarter of the files left out. For each
// weapon it then checks that checkAssets and the real export jobs agree on every file.
TEST(WeaponAssets, FoundAndMissingAgreeWithWhatTheExportJobsCopy) {
    SampleOptions sample;
    sample.records = 40;
    const WeaponTablePtr table = buildWeaponTable(generateSampleLta(sample));
    TempDir dir;
    RezTreeOptions treeOptions;
    treeOptions.missingPercent = 25;
    writeSampleRezTree(*table, dir.path() / "rez", treeOptions);
    RezIndex index(dir.path() / "rez", RezIndex::Listing::WholeTree);

    std::size_t found = 0;
    std::size_t missing = 0;
    // Row 0 is the text before the first record and the last row is the sentinel, so only the rows
    // between them are weapons.
    for (std::size_t row = 1; row + 1 < table->rowCount(); ++row) {
        SCOPED_TRACE(row);
        // Each row exports into a folder of its own, so fileNamesBelow sees only that row's
        // copies.
        const fs::path out = dir.path() / ("out" + std::to_string(row));
        fs::create_directory(out);
        const ExportSnapshot snapshot = snapshotOf(*table, row, utf8Of(dir.path() / "rez") + "\\",
                                                   utf8Of(out) + "\\", "record");
        std::map<std::string, int> copiedExpected;
        const std::vector<AssetStatus> statuses =
            checkAssets(weaponAssetFiles(snapshot.cells, table->recordText(row)), index);
        for (const ExportKind kind : kExportKinds) {
            // Parameters is left out, and so is any kind whose check fails. Only jobs that would
            // really copy files from a filled cell are compared.
            if (kind == ExportKind::Parameters || !exportCheckPasses(kind, snapshot)) continue;
            const bool succeeded = runExportJob(kind, snapshot);
            // The job succeeds exactly when its main file is found.
            for (const WeaponSource& source : exportSources(kind, snapshot.cells)) {
                const auto status =
                    std::find_if(statuses.begin(), statuses.end(), [&](const AssetStatus& s) {
                        return s.file.column == source.column && s.file.path == source.path;
                    });
                // checkAssets may leave out a source that the job tries. This is allowed only for
                // a PV model variant that is not the main file.
                if (status == statuses.end()) {
                    EXPECT_TRUE(source.column == kColumnPvModel && !source.main) << source.path;
                    continue;  // a PV model variant the tree lacks
                }
                if (source.main) {
                    EXPECT_EQ(succeeded, status->found.has_value()) << source.path;
                }
                // copyName is GBK, so it is converted to UTF-8 to match the names read back from
                // disk.
                if (status->found) ++copiedExpected[gbkToUtf8(source.copyName)];
                ++(status->found ? found : missing);
            }
        }
        // And each file it copied is one found, and the reverse.
        EXPECT_EQ(fileNamesBelow(out), copiedExpected);
    }
    // With 25 percent of the files left out, both counts must be well above zero, which proves
    // that both outcomes were exercised.
    EXPECT_GT(found, 200u);
    EXPECT_GT(missing, 50u);
}

}  // namespace
}  // namespace qm318
