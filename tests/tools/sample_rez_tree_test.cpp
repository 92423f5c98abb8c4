/*
 * Exercises writeSampleRezTree, which turns the paths a weapon table names into a folder of files,
 * leaving out a seeded share and, optionally, changing letter case. One sample table is built once
 * and shared by every test. Helpers list the named paths, reduce each one to a case-blind key, and
 * read back a folder as a map from path to bytes. The checks cover determinism, missing shares,
 * lookups that ignore letter case, rewriting an existing folder, how values are mapped, and
 * whether the written DTX and LTB files decode and the export jobs can copy them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assets/weapon_assets.h"
#include "compression/lzma_alone.h"
#include "export/export_jobs.h"
#include "loader/weapon_table_loader.h"
#include "ltb/ltb_reader.h"
#include "platform/file_system.h"
#include "sample_data.h"
#include "settings/rez_setting.h"
#include "support/temp_dir.h"
#include "text/encoding.h"
#include "texture/dtx_reader.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::genericUtf8Of;
using test_support::readBytes;
using test_support::TempDir;
using test_support::utf8Of;
using test_support::utf8Path;

constexpr std::size_t kRecords = 60;
// The five model files a first-person model cell stands for, each built by appending one ending to
// the cell's value.
constexpr std::string_view kPvEndings[] = {".LTB", "_BL.LTB", "_GR.LTB", "_WOMAN_BL.LTB",
                                           "_WOMAN_GR.LTB"};

const WeaponTable& sampleTable() {
    // Built on first use and kept for the whole run; every test reads this one table.
    static const WeaponTablePtr table = [] {
        SampleOptions options;
        options.records = kRecords;
        return buildWeaponTable(generateSampleLta(options));
    }();
    return *table;
}

// Every path (GBK, as in the cells) the weapon rows name, in order, repeats included, and the
// inventory icons their records name.
std::vector<std::string> namedPaths(const WeaponTable& table) {
    std::vector<std::string> paths;
    // Leaves out the first and the last row of the table.
    for (std::size_t row = 1; row + 1 < table.rowCount(); ++row) {
        const std::string model(table.cell(row, kColumnPvModel));
        if (!model.empty()) {
            for (const std::string_view ending : kPvEndings)
                paths.push_back(model + std::string(ending));
        }
        // Reads columns 13 to 31, except 30, as path cells.
        for (std::size_t column = 13; column <= 31; ++column) {
            if (column == 30) continue;  // the fourth single skin is not exported
            if (!table.cell(row, column).empty()) paths.emplace_back(table.cell(row, column));
        }
        const std::string icon = inventoryIconOf(table.recordText(row));
        if (!icon.empty()) paths.push_back(icon);
    }
    return paths;
}

// The sample's paths are ASCII: lower case and "/" make one key per file whatever its spelling.
std::string keyOf(std::string_view path) {
    // A leading backslash is dropped, backslashes become "/" and letters become lower case, so
    // "\RS\Weapons\gun.ltc" gives "rs/weapons/gun.ltc".
    if (path.starts_with('\\')) path.remove_prefix(1);
    std::string key;
    for (const char c : path)
        key += c == '\\' ? '/' : char(std::tolower((unsigned char)c));
    return key;
}

std::string rezRootOf(const fs::path& folder) {
    // The trailing backslash lets a cell's relative path be appended directly, as the file lookups
    // and the export snapshot do.
    return utf8Of(folder) + "\\";
}

// Relative path (as spelled on disk) to bytes, for every file under folder.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Keys use the generic "/" form of the path relative to the folder, keeping the
            // spelling found on disk.
            files[genericUtf8Of(fs::relative(entry.path(), folder))] = readBytes(entry.path());
        }
    }
    return files;
}

// Pairs of entries of one folder that differ only in letter case.
std::vector<std::string> caseTwins(const fs::path& folder) {
    std::vector<std::string> twins;
    // Collects the root and every folder below it, then compares the entries of each folder
    // separately.
    std::vector<fs::path> folders = {folder};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    for (const fs::path& f : folders) {
        std::map<std::string, std::string> seen;
        for (const fs::directory_entry& entry : fs::directory_iterator(f)) {
            const std::string name = utf8Of(entry.path().filename());
            // emplace fails when another name in the same folder already gave this key, which
            // makes the two names twins.
            auto [it, added] = seen.emplace(keyOf(name), name);
            if (!added) twins.push_back(utf8Of(f / utf8Path(name)) + " and " + it->second);
        }
    }
    return twins;
}

RezTreeOptions treeOptions(std::uint32_t seed, unsigned missingPercent, bool otherLetterCase) {
    RezTreeOptions options;
    options.seed = seed;
    options.missingPercent = missingPercent;
    options.otherLetterCase = otherLetterCase;
    return options;
}

TEST(SampleRezTree, SameTableAndOptionsGiveTheSameTreeAndTheSeedMatters) {
    TempDir dir;
    const RezTreeOptions options = treeOptions(318, 10, true);
    // The returned count is what the later checks compare with the number of files on disk.
    const std::size_t first = writeSampleRezTree(sampleTable(), dir.path() / "a", options);
    const std::size_t second = writeSampleRezTree(sampleTable(), dir.path() / "b", options);
    EXPECT_EQ(first, second);
    const std::map<std::string, std::string> tree = treeOf(dir.path() / "a");
    EXPECT_EQ(tree.size(), first);
    EXPECT_EQ(tree, treeOf(dir.path() / "b"));

    writeSampleRezTree(sampleTable(), dir.path() / "c", treeOptions(319, 10, true));
    // Only the seed differs, and that alone must change the tree.
    EXPECT_NE(tree, treeOf(dir.path() / "c"));
}

TEST(SampleRezTree, NamedFilesAreFoundIgnoringCaseAndHoldTheirPathsBytes) {
    struct Case {
        bool otherLetterCase;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.otherLetterCase);
        TempDir dir;
        RezTreeOptions options = treeOptions(318, 10, c.otherLetterCase);
        // With fileBytes set, each file's contents must equal sampleRezFileBytes for the cell's
        // path at this size.
        options.fileBytes = 100;
        writeSampleRezTree(sampleTable(), dir.path(), options);
        // The names as spelled on disk (on Windows a lookup would find any spelling).
        const std::map<std::string, std::string> tree = treeOf(dir.path());

        std::set<std::string> present;
        std::size_t exactSpelling = 0;
        for (const std::string& path : namedPaths(sampleTable())) {
            const std::optional<std::string> bytes = readFileBytes(rezRootOf(dir.path()) + path);
            // Files that were left out, and later cells naming a file already checked, are
            // skipped, so each file counts once.
            if (!bytes || !present.insert(keyOf(path)).second) continue;
            EXPECT_EQ(*bytes, sampleRezFileBytes(path, 100)) << path;
            // Turns the cell's spelling into the relative "/" form that treeOf uses, to see
            // whether the file kept that exact spelling.
            std::string spelled = path.starts_with('\\') ? path.substr(1) : path;
            std::replace(spelled.begin(), spelled.end(), '\\', '/');
            exactSpelling += tree.contains(spelled) ? 1 : 0;
        }
        ASSERT_GT(present.size(), 100u);
        if (c.otherLetterCase) {
            // With other letter case on, fewer than half of the files may keep the cell's
            // spelling; with it off, every one has to.
            EXPECT_LT(exactSpelling, present.size() / 2);
        } else {
            EXPECT_EQ(exactSpelling, present.size());
        }
    }
}

TEST(SampleRezTree, LeavesOutRoughlyTheAskedShareAndAlwaysWritesTheMarkers) {
    std::set<std::string> keys;
    for (const std::string& path : namedPaths(sampleTable()))
        keys.insert(keyOf(path));
    ASSERT_GT(keys.size(), 500u);

    for (const unsigned percent : {0u, 10u, 50u, 100u}) {
        SCOPED_TRACE(percent);
        TempDir dir;
        const std::size_t written =
            writeSampleRezTree(sampleTable(), dir.path(), treeOptions(318, percent, true));
        EXPECT_EQ(treeOf(dir.path()).size(), written);
        EXPECT_TRUE(rezPathHasMarker(utf8Of(dir.path()), kStartupMarker));
        EXPECT_TRUE(rezPathHasMarker(utf8Of(dir.path()), kSaveMarker));

        // written - 2 leaves out the two marker files. For 600 keys and 542 files written, 60 of
        // 600 are missing, which is 10%.
        const double missing = double(keys.size() - (written - 2)) / double(keys.size());
        EXPECT_NEAR(missing * 100, percent, 5.0);
        if (percent == 0) {
            // With nothing left out, every distinct named file plus the two markers is written.
            EXPECT_EQ(written, keys.size() + 2);
        }
        if (percent == 100) {
            EXPECT_EQ(written, 2u);
        }
    }
}

TEST(SampleRezTree, WritingAgainIntoTheSameFolderKeepsOneSpellingPerName) {
    TempDir dir;
    const std::size_t first =
        writeSampleRezTree(sampleTable(), dir.path(), treeOptions(318, 10, true));
    const std::map<std::string, std::string> tree = treeOf(dir.path());
    // The first write already has to settle on one spelling per name.
    EXPECT_EQ(caseTwins(dir.path()), std::vector<std::string>{});

    // The same options again rewrite the same files under the same names.
    EXPECT_EQ(writeSampleRezTree(sampleTable(), dir.path(), treeOptions(318, 10, true)), first);
    EXPECT_EQ(treeOf(dir.path()), tree);

    // Another seed would spell names otherwise and leaves out other files: the names already
    // there keep their spelling, and only the files missing so far are added.
    writeSampleRezTree(sampleTable(), dir.path(), treeOptions(77, 10, true));
    const std::map<std::string, std::string> grown = treeOf(dir.path());
    EXPECT_GT(grown.size(), tree.size());
    for (const auto& [path, bytes] : tree)
        EXPECT_TRUE(grown.contains(path)) << path;
    EXPECT_EQ(caseTwins(dir.path()), std::vector<std::string>{});
}

TEST(SampleRezTree, ValuesAreMappedOrLeftOutAsTheExportsReadThem) {
    struct Case {
        std::string_view key;
        std::string valueUtf8;
        std::vector<std::string> expected;  // relative paths on disk; none when left out
    };
    const std::vector<Case> cases = {
        {"PViewModelFileName",
         "Models\\PV\\Gun",
         {"Models/PV/Gun.LTB", "Models/PV/Gun_BL.LTB", "Models/PV/Gun_GR.LTB",
          "Models/PV/Gun_WOMAN_BL.LTB", "Models/PV/Gun_WOMAN_GR.LTB"}},
        // Column 16 comes before column 31, so its spelling of the shared folder is kept.
        {"PViewRenderStyleFileName", "rs\\pv\\style.ltc", {"rs/pv/style.ltc"}},
        {"RenderStyleFileName", "\\RS\\Weapons\\gun.ltc", {"rs/Weapons/gun.ltc"}},
        {"PViewSkinFileName", "SkinsSA//PV/skin.dtx", {"SkinsSA/PV/skin.dtx"}},
        // "乗" is 0x81 0x5C in GBK: its second byte is a "\" that does not end the name.
        {"ModelFileName", "模型\\乗\\枪.ltb", {"模型/乗/枪.ltb"}},
        {"WModelFileName", "..\\..\\escape.ltb", {}},
        {"LeftHandModelFileName", "Models\\.\\dot.ltb", {}},
        {"SkinFileName4", "SkinsSA\\unused.dtx", {}},
    };
    // Builds a one-weapon LTA in which each case value is converted to GBK, as the table's cells
    // hold it.
    std::string lta = "(Weapon\n (WeaponName \"gun\" )\n (WeaponIndex 1 )\n";
    // These two files are written even though no case names them, so written must count them as
    // well.
    std::set<std::string> expected = {"DUST2.DAT", "Models/CHARACTER/M-MOTION.LTB"};
    for (const Case& c : cases) {
        lta += " (" + std::string(c.key) + " \"" + utf8ToGbk(c.valueUtf8) + "\" )\n";
        expected.insert(c.expected.begin(), c.expected.end());
    }
    const WeaponTablePtr table = buildWeaponTable(lta);

    TempDir dir;
    const fs::path rez = dir.path() / "rez";
    const std::size_t written = writeSampleRezTree(*table, rez, treeOptions(318, 0, false));
    std::set<std::string> onDisk;
    for (const auto& [path, bytes] : treeOf(rez))
        onDisk.insert(path);
    EXPECT_EQ(onDisk, expected);
    EXPECT_EQ(written, expected.size());
    // A value that climbs out of the folder with ".." leaves nothing outside it.
    EXPECT_FALSE(fs::exists(dir.path() / "escape.ltb"));
    // The options leave fileBytes unset here, and the expected bytes are those for the "/"
    // spelling with an upper-case extension at 64 bytes.
    EXPECT_EQ(readBytes(rez / utf8Path("模型/乗/枪.ltb")),
              sampleRezFileBytes(utf8ToGbk("模型/乗/枪.LTB"), 64));
}

TEST(SampleRezTree, TexturesAreDtxFilesOfTheFourDecodedFormatsWithEveryMipmap) {
    TempDir dir;
    writeSampleRezTree(sampleTable(), dir.path(), treeOptions(318, 0, true));
    std::map<std::string, std::size_t> formats;
    std::set<std::string> commands;
    std::size_t textures = 0;
    std::size_t packed = 0;
    for (const auto& [path, bytes] : treeOf(dir.path())) {
        if (!isTexturePath(path)) continue;
        ++textures;
        // Level 0 is the full-size image; its header gives the format, the command string and the
        // mipmap count.
        const DtxDecodeResult top = decodeDtx(bytes, 0);
        ASSERT_TRUE(top.image) << path << ": " << top.error;
        ++formats[std::string(dtxFormatName(top.header->pixelFormat))];
        commands.insert(top.header->command.data());
        const unsigned levels = top.header->mipmapCount;
        // Every mipmap down to the limit is present, and the last one is a single pixel.
        EXPECT_EQ(levels, mipmapLimit(top.header->width, top.header->height)) << path;
        const DtxDecodeResult smallest = decodeDtx(bytes, levels - 1);
        ASSERT_TRUE(smallest.image) << path << ": " << smallest.error;
        EXPECT_EQ(smallest.image->width * smallest.image->height, 1u) << path;
        // Some are packed as the game packs textures: an LZMA stream with the game's settings.
        std::string plain = bytes;
        if (top.compressed) {
            ++packed;
            // Packed textures start with the same five header bytes, the properties and dictionary
            // size of the LZMA alone format fixed to these values.
            EXPECT_EQ(bytes.substr(0, 5), std::string("\x5D\x00\x00\x00\x01", 5)) << path;
            std::string error;
            plain = unpackLzmaAlone(bytes, error).value_or("");
            EXPECT_EQ(error, "") << path;
        }
        // The unpacked file is exactly the header plus each level's bytes in turn; any trailing
        // data would make it longer.
        EXPECT_EQ(plain.size(), [&] {  // nothing after the last mipmap
            std::size_t size = kDtxHeaderBytes;
            for (unsigned level = 0; level < levels; ++level)
                size += *mipmapBytes(top.header->pixelFormat, mipmapSize(*top.header, level));
            return size;
        }()) << path;
    }
    ASSERT_GT(textures, 100u);
    EXPECT_EQ(commands.size(), textures) << "every texture holds its own path";
    // Each of the four formats has to make up more than an eighth of the textures.
    for (const char* format : {"32-bit BGRA", "DXT1", "DXT3", "DXT5"})
        EXPECT_GT(formats[format], textures / 8) << format;
    // Between a sixteenth and a quarter of the textures are packed.
    EXPECT_GT(packed, textures / 16);
    EXPECT_LT(packed, textures / 4);
}

TEST(SampleRezTree, ModelsAreLtbFilesOfGunsWithAFewHostileOnesAmongThem) {
    TempDir dir;
    writeSampleRezTree(sampleTable(), dir.path(), treeOptions(318, 0, true));
    std::size_t models = 0, packed = 0, skeletal = 0, rigid = 0, firstPerson = 0;
    std::size_t truncated = 0, badIndex = 0;
    std::set<std::string> distinct;
    for (const auto& [path, bytes] : treeOf(dir.path())) {
        std::string key = path;
        // Lower-cases the path only to match extensions and names; the map key keeps the spelling
        // on disk.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (!key.ends_with(".ltb")) continue;
        ++models;
        // Identical bytes would collapse here, so the count must equal the number of models.
        distinct.insert(bytes);
        const LtbReadResult result = readLtb(bytes);
        if (!result.model) {
            // The hostile ones: cut short (plain or packed), or a triangle past its vertices.
            if (result.error.find("triangle index") != std::string::npos) {
                ++badIndex;
                EXPECT_NE(result.error.find("is not below its"), std::string::npos) << path;
            } else {
                ++truncated;
                EXPECT_TRUE(result.error.find("the file ends inside") != std::string::npos ||
                            result.error.find("left in the file") != std::string::npos ||
                            result.error.find("truncated") != std::string::npos)
                    << path << ": " << result.error;
            }
            continue;
        }
        const LtbModel& model = *result.model;
        packed += model.compressed ? 1 : 0;
        if (model.compressed) {
            EXPECT_EQ(bytes.substr(0, 5), std::string("\x5D\x00\x00\x00\x01", 5)) << path;
        }
        // The motion model carries nodes but no pieces, and it is left out of the gun checks
        // below.
        if (key.ends_with("m-motion.ltb")) {
            EXPECT_TRUE(model.pieces.empty()) << path;
            EXPECT_GT(model.nodeCount, 5u) << path;
            continue;
        }
        // When the path has no "/", rfind returns npos and npos + 1 wraps to 0, so the whole name
        // is tested for the "pv-" prefix.
        const bool pv = key.substr(key.rfind('/') + 1).starts_with("pv-");
        firstPerson += pv ? 1 : 0;
        std::set<std::uint32_t> slots;
        for (const LtbPiece& piece : model.pieces) {
            EXPECT_FALSE(piece.positions.empty()) << path << " " << piece.name;
            (piece.type == RenderObjectType::Skeletal ? skeletal : rigid) += 1;
            slots.insert(piece.textureSlots.begin(), piece.textureSlots.end());
        }
        if (pv) {
            // First-person models start with the hand on texture slot 0 and the arm on slot 1, and
            // together use slots 0 to 3.
            ASSERT_GE(model.pieces.size(), 4u) << path;
            EXPECT_EQ(model.pieces[0].name, "Fview-hand") << path;
            EXPECT_EQ(model.pieces[0].textureSlots, std::vector<std::uint32_t>{0}) << path;
            EXPECT_EQ(model.pieces[1].name, "Fview-arm") << path;
            EXPECT_EQ(model.pieces[1].textureSlots, std::vector<std::uint32_t>{1}) << path;
            EXPECT_EQ(slots, (std::set<std::uint32_t>{0, 1, 2, 3})) << path;
        } else {
            EXPECT_EQ(slots, (std::set<std::uint32_t>{0, 1, 2, 3})) << path;
        }
        // A gun is longer than it is high or wide.
        const Bounds bounds = boundsOf(model);
        // Length is taken along z, which has to beat the x extent and exceed 30 units.
        const float length = bounds.max.z - bounds.min.z;
        EXPECT_GT(length, bounds.max.x - bounds.min.x) << path;
        EXPECT_GT(length, 30) << path;
    }
    ASSERT_GT(models, 100u);
    EXPECT_EQ(distinct.size(), models) << "every model holds its own path";
    EXPECT_GT(packed, models / 5);
    EXPECT_LT(packed, models / 2);
    EXPECT_GT(firstPerson, models / 5);
    EXPECT_GT(skeletal, 0u);
    EXPECT_GT(rigid, 0u);
    EXPECT_GE(truncated, 1u);
    EXPECT_GE(badIndex, 1u);
    // The hostile models, at least one of each kind, stay under a tenth of all models.
    EXPECT_LT(truncated + badIndex, models / 10);
}

TEST(SampleRezTree, ExportJobsFindAndCopyTheFiles) {
    TempDir dir;
    writeSampleRezTree(sampleTable(), dir.path() / "rez", treeOptions(318, 0, true));
    fs::create_directory(dir.path() / "out");
    const std::string exportRoot = rezRootOf(dir.path() / "out");

    // Rows 1 to 8 each give an export snapshot built over the written tree.
    for (std::size_t row = 1; row <= 8; ++row) {
        SCOPED_TRACE(row);
        const ExportSnapshot snapshot =
            snapshotOf(sampleTable(), row, rezRootOf(dir.path() / "rez"), exportRoot,
                       std::string(sampleTable().recordText(row)));
        for (const ExportKind kind : kExportKinds) {
            // Each job has to succeed exactly when its own check says it can.
            EXPECT_EQ(runExportJob(kind, snapshot), exportCheckPasses(kind, snapshot));
        }
        const std::string& model = snapshot.cells[kColumnPvModel];
        if (model.empty()) continue;
        // The expected copy lies under exportRoot, in a folder named after the weapon, in its GBK
        // "PV-模型贴图" subfolder, under the model's file name plus "_GR.LTB".
        const std::string copied = exportRoot + snapshot.cells[kColumnName] + "\\" +
                                   utf8ToGbk("PV-模型贴图") + "\\" + fileNameOf(model) + "_GR.LTB";
        EXPECT_EQ(readFileBytes(copied), sampleRezFileBytes(model + "_GR.LTB", 64));
    }
}

}  // namespace
}  // namespace qm318
