#include "export/bulk_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "loader/weapon_table_loader.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::TempDir;
using test_support::utf8Of;
using test_support::utf8Path;

using Progress = std::vector<std::pair<std::size_t, std::size_t>>;

// Rows: 0 the text before the first record (no index), 1 AK47 whose files are all in the REZ
// tree, 2 M4 whose model is missing, 3 a knife without a PV model, 4 a second AK47 (each AK47
// gets a folder "AK47 (INDEX)"), 5 the sentinel the loader appends.
class BulkExport : public ::testing::Test {
protected:
    BulkExport() {
        table_ = buildWeaponTable(
            "(Weapon\r\n (WeaponName \"AK47\" )\r\n (WeaponIndex 5 )\r\n"
            " (PViewModelFileName \"Models\\PV-AK\" )\r\n (PViewSkinFileName \"Tex\\ak.dtx\" )\r\n"
            "(Weapon\r\n (WeaponName \"M4\" )\r\n (WeaponIndex 6 )\r\n"
            " (PViewModelFileName \"Models\\PV-M4\" )\r\n"
            "(Weapon\r\n (WeaponName \"Knife\" )\r\n (WeaponIndex 7 )\r\n"
            "(Weapon\r\n (WeaponName \"AK47\" )\r\n (WeaponIndex 8 )\r\n"
            " (PViewModelFileName \"Models\\PV-AK\" )\r\n");
        fs::create_directories(dir_.path() / "rez" / "Models");
        fs::create_directories(dir_.path() / "rez" / "Tex");
        fs::create_directories(dir_.path() / "out");
        dir_.write("rez/Models/PV-AK.LTB", "ak model");
        dir_.write("rez/Models/PV-AK_BL.LTB", "ak model, black");
        dir_.write("rez/Tex/ak.dtx", "ak skin");
    }

    std::vector<std::uint32_t> allRows() const {
        std::vector<std::uint32_t> rows(table_->rowCount());
        std::iota(rows.begin(), rows.end(), 0u);
        return rows;
    }

    BulkExportSummary exportRows(const std::vector<std::uint32_t>& rows, Progress& calls,
                                 std::size_t cancelAt = 0) const {
        return exportWeapons(table_, rows, utf8Of(dir_.path() / "rez") + "\\",
                             utf8Of(dir_.path() / "out") + "\\",
                             {ExportKind::PvModel, ExportKind::Parameters},
                             [&](std::size_t done, std::size_t total) {
                                 calls.emplace_back(done, total);
                                 return done != cancelAt;
                             });
    }

    // The regular files under the export root, counted independently of the export.
    std::size_t filesOnDisk() const {
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path() / "out"))
            files += entry.is_regular_file() ? 1 : 0;
        return files;
    }

    fs::path out(const std::string& relativeUtf8) const {
        return dir_.path() / "out" / utf8Path(relativeUtf8);
    }

    TempDir dir_;
    WeaponTablePtr table_;
};

TEST_F(BulkExport, ExportsEachWeaponAndSumsUpFailuresAndFiles) {
    Progress calls;
    const BulkExportSummary summary = exportRows(allRows(), calls);

    EXPECT_EQ(summary.weapons, 4u) << "the rows without an index and the sentinel are left out";
    EXPECT_FALSE(summary.cancelled);
    EXPECT_EQ(calls, (Progress{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));

    ASSERT_EQ(summary.failures.size(), 2u);
    const std::string_view modelFailed = exportResultMessage(ExportKind::PvModel, false);
    const std::string_view paramsDone = exportResultMessage(ExportKind::Parameters, true);
    const std::string_view noModel = exportCheckMessage(ExportKind::PvModel);
    EXPECT_EQ(summary.failures[0].row, 2u);
    EXPECT_EQ(summary.failures[0].messages, (std::vector<std::string_view>{modelFailed}));
    EXPECT_EQ(summary.failures[0].allMessages,
              (std::vector<std::string_view>{modelFailed, paramsDone}));
    EXPECT_EQ(summary.failures[1].row, 3u);  // the check stops the knife before any job
    EXPECT_EQ(summary.failures[1].messages, (std::vector<std::string_view>{noModel}));
    EXPECT_EQ(summary.failures[1].allMessages, (std::vector<std::string_view>{noModel}));

    // The PV files and the record text of each AK47 in its own folder (row 4 has no skin), M4's
    // record text.
    EXPECT_EQ(summary.renamed, 2u);
    EXPECT_EQ(summary.filesWritten, 8u);
    EXPECT_EQ(filesOnDisk(), 8u);
    EXPECT_FALSE(fs::exists(out("AK47")));
    EXPECT_EQ(readBytes(out("AK47 (5)/PV-模型贴图/PV-AK_BL.LTB")), "ak model, black");
    EXPECT_EQ(readBytes(out("AK47 (8)/PV-模型贴图/PV-AK_BL.LTB")), "ak model, black");
    EXPECT_EQ(readBytes(out("M4/M4[QM参数].txt")), table_->recordText(2));
    EXPECT_EQ(readBytes(out("AK47 (5)/AK47[QM参数].txt")), table_->recordText(1));
    EXPECT_EQ(readBytes(out("AK47 (8)/AK47[QM参数].txt")), table_->recordText(4));

    // Named in the table's order whatever order the rows come in, and the same again.
    fs::remove_all(dir_.path() / "out");
    fs::create_directories(dir_.path() / "out");
    const BulkExportSummary backwards = exportRows({4, 3, 2, 1}, calls);
    EXPECT_EQ(backwards.renamed, 2u);
    EXPECT_EQ(readBytes(out("AK47 (5)/AK47[QM参数].txt")), table_->recordText(1));
    EXPECT_EQ(readBytes(out("AK47 (8)/AK47[QM参数].txt")), table_->recordText(4));

    // Of the rows exported: one AK47 alone keeps the folder of its name.
    const BulkExportSummary one = exportRows({1, 2}, calls);
    EXPECT_EQ(one.renamed, 0u);
    EXPECT_EQ(readBytes(out("AK47/AK47[QM参数].txt")), table_->recordText(1));
}

TEST_F(BulkExport, CancelStopsAfterTheWeaponInProgress) {
    Progress calls;
    const BulkExportSummary cancelled = exportRows({1, 2, 3, 4}, calls, 1);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.weapons, 1u);
    EXPECT_EQ(calls, (Progress{{1, 4}}));
    EXPECT_TRUE(cancelled.failures.empty());
    EXPECT_EQ(cancelled.renamed, 1u);  // of the two AK47, the one exported
    EXPECT_EQ(cancelled.filesWritten, 4u);
    EXPECT_EQ(filesOnDisk(), 4u);
    EXPECT_FALSE(fs::exists(out("M4"))) << "no weapon after the cancel is touched";

    // A cancel during the last weapon leaves nothing undone.
    calls.clear();
    const BulkExportSummary finished = exportRows({1, 2}, calls, 2);
    EXPECT_FALSE(finished.cancelled);
    EXPECT_EQ(finished.weapons, 2u);
    EXPECT_EQ(finished.failures.size(), 1u);
}

TEST_F(BulkExport, NothingToExport) {
    Progress calls;
    const BulkExportSummary summary = exportRows({0, 5}, calls);
    EXPECT_EQ(summary.weapons, 0u);
    EXPECT_EQ(summary.filesWritten, 0u);
    EXPECT_TRUE(summary.failures.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(exportWeapons(nullptr, {1}, "r\\", "o\\", {ExportKind::PvModel}, {}).weapons, 0u);
}

TEST_F(BulkExport, AnExportFolderThatTakesNothingIsToldOnceAndNoWeaponIsTried) {
    fs::remove(dir_.path() / "out");
    dir_.write("out", "a file where the folder should be");
    Progress calls;
    const BulkExportSummary summary = exportRows(allRows(), calls);
    ASSERT_TRUE(summary.folderRefused.has_value());
    EXPECT_EQ(summary.folderRefused->path, utf8Of(dir_.path() / "out"));
    EXPECT_FALSE(summary.folderRefused->reason.empty());
    EXPECT_EQ(summary.weapons, 0u);
    EXPECT_TRUE(summary.failures.empty());
    EXPECT_TRUE(calls.empty());
}

// Weapons of one name, with records and models of their own, each whole in a folder of its own
// ("NAME (INDEX)", and "NAME (INDEX) (2)" where the index repeats too), whether the run finds
// the folders once or the jobs find them one by one (an export root within the REZ tree).
TEST(BulkExportOfOneName, GivesEachWeaponAFolderOfItsOwn) {
    const auto weapon = [](const std::string& index, const std::string& folder) {
        return "(Weapon\r\n (WeaponName \"AK47-黑龙\" )\r\n (WeaponIndex " + index +
               " )\r\n (PViewModelFileName \"" + folder + "\\PV-AK\" )\r\n (Damage " + folder +
               " )\r\n";
    };
    // Rows 1 to 4; row 3 repeats row 2's name and index, row 4 has a name of its own.
    const WeaponTablePtr table = buildWeaponTable(
        utf8ToGbk(weapon("10", "A") + weapon("11", "B") + weapon("11", "C") +
                  "(Weapon\r\n (WeaponName \"AK47-黑龙 (11)\" )\r\n (WeaponIndex 12 )\r\n"
                  " (PViewModelFileName \"D\\PV-AK\" )\r\n"));
    const std::vector<std::string> folders = {"AK47-黑龙 (10)", "AK47-黑龙 (11) (2)",
                                              "AK47-黑龙 (11) (3)", "AK47-黑龙 (11)"};
    const std::vector<std::string> models = {"A", "B", "C", "D"};

    TempDir dir;
    for (const std::string& model : models) {
        fs::create_directories(dir.path() / "rez" / model);
        dir.write("rez/" + model + "/PV-AK.LTB", "model " + model);
    }
    for (const std::string outFolder : {"out", "rez/out"}) {
        SCOPED_TRACE(outFolder);
        const fs::path out = dir.path() / utf8Path(outFolder);
        fs::create_directories(out);
        const BulkExportSummary summary =
            exportWeapons(table, {1, 2, 3, 4}, utf8Of(dir.path() / "rez") + "\\",
                          utf8Of(out) + "\\", {ExportKind::PvModel, ExportKind::Parameters}, {});
        EXPECT_EQ(summary.weapons, 4u);
        EXPECT_TRUE(summary.failures.empty());
        EXPECT_EQ(summary.renamed, 3u);
        EXPECT_EQ(summary.filesWritten, 8u);
        for (std::size_t i = 0; i < folders.size(); ++i) {
            SCOPED_TRACE(folders[i]);
            const fs::path folder = out / utf8Path(folders[i]);
            EXPECT_EQ(readBytes(folder / utf8Path("PV-模型贴图/PV-AK.LTB")), "model " + models[i]);
            EXPECT_EQ(readBytes(folder / utf8Path(i < 3 ? "AK47-黑龙[QM参数].txt"
                                                        : "AK47-黑龙 (11)[QM参数].txt")),
                      table->recordText(i + 1));
        }
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(out))
            entries += entry.is_directory() ? 1 : 0;
        EXPECT_EQ(entries, 4u);
    }
}

// The jobs list what they wrote: the files of this run, and nothing they only tried.
TEST_F(BulkExport, JobsListTheFilesTheyWrote) {
    const ExportSnapshot snapshot =
        snapshotOf(*table_, 1, utf8Of(dir_.path() / "rez") + "\\",
                   utf8Of(dir_.path() / "out") + "\\", std::string(table_->recordText(1)));
    std::vector<std::string> written;
    EXPECT_TRUE(runExportJob(ExportKind::PvModel, snapshot, written));
    ASSERT_EQ(written.size(), 3u);  // the model, one of its four variants, the skin
    for (const std::string& path : written)
        EXPECT_TRUE(pathExists(path)) << path;
    EXPECT_TRUE(written[0].ends_with("PV-AK.LTB"));
    EXPECT_TRUE(written[1].ends_with("PV-AK_BL.LTB"));
    EXPECT_TRUE(written[2].ends_with("ak.dtx"));

    EXPECT_FALSE(runExportJob(ExportKind::SingleModel, snapshot, written));
    EXPECT_EQ(written.size(), 3u);
}

}  // namespace
}  // namespace qm318
