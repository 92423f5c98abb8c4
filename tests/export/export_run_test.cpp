// The export of many weapons through one run, which finds each folder once, creates new files
// directly and leaves a file it already copied from the same source as it is, against the same
// weapons exported job by job, each job finding every path anew: the same tree (names, bytes and
// permissions), the same messages and the same counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "export/bulk_export.h"
#include "export/export_run.h"
#include "loader/weapon_table_loader.h"
#include "platform/file_system.h"
#include "sample_data.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::genericUtf8Of;
using test_support::readBytes;
using test_support::TempDir;
using test_support::utf8Of;
using test_support::utf8Path;

const std::vector<ExportKind> kAllKinds(kExportKinds.begin(), kExportKinds.end());

// Every entry below a folder, links not followed: a file's permissions and bytes, "<folder>", or
// "-> target" for a link.
using Tree = std::map<std::string, std::string>;

Tree treeOf(const fs::path& root) {
    Tree entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = genericUtf8Of(entry.path().lexically_relative(root));
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            entries[name] = "-> " + utf8Of(fs::read_symlink(entry.path()));
        } else if (fs::is_directory(status)) {
            entries[name] = "<folder>";
        } else {
            entries[name] =
                std::to_string(int(status.permissions())) + " " + readBytes(entry.path());
        }
    }
    return entries;
}

void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::size_t filesIn(const Tree& tree) {
    return std::size_t(std::count_if(tree.begin(), tree.end(),
                                     [](const auto& entry) { return entry.second[0] != '<'; }));
}

// The export as it was before the weapons shared one run: each weapon's jobs on their own, into
// the folders the export of them all gives them, and the files written counted by their real
// paths.
BulkExportSummary exportJobByJob(const WeaponTable& table, const std::string& rezRoot,
                                 const std::string& exportRoot) {
    BulkExportSummary summary;
    std::set<fs::path> written;
    std::vector<std::uint32_t> rows;
    for (std::uint32_t row = 0; row < table.rowCount(); ++row) {
        if (isExportableWeapon(table, row)) rows.push_back(row);
    }
    const std::vector<WeaponFolder> folders = bulkExportFolders(table, rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint32_t row = rows[i];
        ExportSnapshot snapshot =
            snapshotOf(table, row, rezRoot, exportRoot, std::string(table.recordText(row)));
        snapshot.folder = folders[i].path;
        WeaponExport result = exportWeapon(snapshot, kAllKinds);
        ++summary.weapons;
        summary.renamed += folders[i].renamed ? 1 : 0;
        for (const std::string& path : result.written) {
            const std::optional<fs::path> mapped = mapWindowsPath(path);
            if (const std::optional<fs::path> real = mapped ? realPath(*mapped) : mapped) {
                written.insert(*real);
            }
        }
        if (!result.failureMessages.empty()) {
            summary.failures.push_back(
                {row, std::move(result.failureMessages), std::move(result.messages)});
        }
    }
    summary.filesWritten = written.size();
    return summary;
}

BulkExportSummary exportInOneRun(const WeaponTablePtr& table, const std::string& rezRoot,
                                 const std::string& exportRoot) {
    std::vector<std::uint32_t> rows(table->rowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    return exportWeapons(table, rows, rezRoot, exportRoot, kAllKinds, {});
}

void expectSameSummary(const BulkExportSummary& jobByJob, const BulkExportSummary& oneRun) {
    EXPECT_EQ(oneRun.weapons, jobByJob.weapons);
    EXPECT_EQ(oneRun.filesWritten, jobByJob.filesWritten);
    EXPECT_EQ(oneRun.renamed, jobByJob.renamed);
    EXPECT_FALSE(oneRun.cancelled);
    ASSERT_EQ(oneRun.failures.size(), jobByJob.failures.size());
    for (std::size_t i = 0; i < oneRun.failures.size(); ++i) {
        EXPECT_EQ(oneRun.failures[i].row, jobByJob.failures[i].row);
        EXPECT_EQ(oneRun.failures[i].messages, jobByJob.failures[i].messages);
        EXPECT_EQ(oneRun.failures[i].allMessages, jobByJob.failures[i].allMessages);
    }
}

std::string record(std::uint32_t index, const std::string& nameUtf8, const std::string& pvModel,
                   const std::string& pvStyle, const std::vector<std::string>& pvSkins = {}) {
    std::string text = "(Weapon\n (WeaponName \"" + nameUtf8 + "\" )\n (WeaponIndex " +
                       std::to_string(index) + " )\n (PViewModelFileName \"" + pvModel +
                       "\" )\n (PViewRenderStyleFileName \"" + pvStyle + "\" )\n";
    const char* skinKeys[] = {"PViewSkinFileName", "PViewSkinFileName2", "PViewSkinFileName3"};
    for (std::size_t i = 0; i < pvSkins.size(); ++i)
        text += std::string(" (") + skinKeys[i] + " \"" + pvSkins[i] + "\" )\n";
    return text;
}

// A generated sample: 50 weapons, a fifth of their files missing, names in other letter case on
// disk.
std::string sampleLta() {
    SampleOptions options;
    options.records = 50;
    return generateSampleLta(options);
}

// Weapons (ASCII) written to catch a run that keeps too much. Skins of one name from two folders,
// A and B, copied into one folder: A, B, then A again, which must be written again after B; A
// twice, the second time left as it is. Rows of one name in other letter case, which go to
// folders "NAME (INDEX)" of their own, and a weapon whose own name is one of those, which keeps
// it. Then a name of two levels below another weapon's folder, and one below no folder at all.
std::string trapRecords() {
    return record(90001, "Twin-AK", "Twins\\A\\PV-TWIN", "Twins\\A.LTC",
                  {"Twins\\A\\skin.dtx", "Twins\\B\\SKIN.DTX", "twins\\a\\skin.dtx"}) +
           record(90002, "TWIN-ak", "Twins\\B\\PV-TWIN", "Twins\\A.LTC",
                  {"Twins\\A\\skin.dtx", "Twins\\A\\skin.dtx"}) +
           record(90003, "twin-ak", "twins\\a\\PV-TWIN", "twins\\a.ltc") +
           record(90004, "Pair-M4", "Twins\\A\\PV-TWIN", "Twins\\A.LTC") +
           record(90005, "twin-AK (90001)", "Twins\\B\\PV-TWIN", "Twins\\A.LTC") +
           record(90006, "Pair-M4\\Inner", "Twins\\B\\PV-TWIN", "Twins\\A.LTC") +
           record(90007, "Nowhere\\Inner", "Twins\\B\\PV-TWIN", "Twins\\A.LTC");
}

class ExportRunAgainstJobByJob : public ::testing::Test {
protected:
    ExportRunAgainstJobByJob() {
        const std::string lta = sampleLta();
        RezTreeOptions tree;
        tree.missingPercent = 20;
        writeSampleRezTree(*buildWeaponTable(lta), rez(), tree);
        table_ = buildWeaponTable(lta + trapRecords());
        for (const char* folder : {"Twins/A", "Twins/b"})
            fs::create_directories(rez() / folder);
        dir_.write("rez/Twins/A/PV-TWIN.LTB", "twin from A");
        dir_.write("rez/Twins/b/pv-twin.ltb", "twin from B");
        dir_.write("rez/Twins/A/skin.dtx", "skin from A");
        dir_.write("rez/Twins/b/skin.dtx", "skin from B");
        dir_.write("rez/Twins/a.ltc", "style");
    }

    fs::path rez() const { return dir_.path() / "rez"; }
    std::string root(const fs::path& folder) const { return utf8ToGbk(utf8Of(folder)) + "\\"; }

    // Exports into folders `jobByJob` and `oneRun` below the temporary folder, each made and set
    // up alike first, and expects the same outcome of both.
    void compare(const std::string& jobByJob, const std::string& oneRun,
                 const std::function<void(const fs::path&)>& setUp) {
        const fs::path reference = dir_.path() / utf8Path(jobByJob);
        const fs::path tried = dir_.path() / utf8Path(oneRun);
        for (const fs::path& out : {reference, tried}) {
            fs::create_directories(out);
            setUp(out);
        }
        ASSERT_EQ(treeOf(reference), treeOf(tried));
        const BulkExportSummary expected = exportJobByJob(*table_, root(rez()), root(reference));
        const BulkExportSummary summary = exportInOneRun(table_, root(rez()), root(tried));
        expectSameSummary(expected, summary);
        EXPECT_GE(summary.renamed, 3u);  // the rows of one name in other letter case, and more
        const Tree exported = treeOf(reference);
        EXPECT_EQ(treeOf(tried), exported);
        // Not a comparison of two empty exports.
        EXPECT_GT(filesIn(exported), 200u) << filesIn(exported);
        EXPECT_GT(expected.failures.size(), 10u) << expected.failures.size();
    }

    TempDir dir_;
    WeaponTablePtr table_;
};

TEST_F(ExportRunAgainstJobByJob, IntoAnEmptyFolderAndAgainOverItsOwnResult) {
    const auto nothing = [](const fs::path&) {};
    compare("job", "run", nothing);
    const fs::path run = dir_.path() / "run";
    const fs::path pv = utf8Path("PV-模型贴图");
    EXPECT_EQ(readBytes(run / "Twin-AK (90001) (2)" / pv / "PV-TWIN.LTB"), "twin from A");
    EXPECT_EQ(readBytes(run / "Twin-AK (90001) (2)" / pv / "skin.dtx"), "skin from A");
    EXPECT_EQ(readBytes(run / "TWIN-ak (90002)" / pv / "PV-TWIN.LTB"), "twin from B");
    EXPECT_EQ(readBytes(run / "TWIN-ak (90002)" / pv / "skin.dtx"), "skin from A");
    EXPECT_EQ(readBytes(run / "twin-ak (90003)" / pv / "PV-TWIN.LTB"), "twin from A");
    EXPECT_EQ(readBytes(run / "twin-AK (90001)" / pv / "PV-TWIN.LTB"), "twin from B");
    EXPECT_EQ(readBytes(run / "Pair-M4" / pv / "PV-TWIN.LTB"), "twin from A");
    EXPECT_EQ(readBytes(run / "Pair-M4" / "Inner" / pv / "PV-TWIN.LTB"), "twin from B");
    // The second export replaces every file.
    compare("job", "run", nothing);
}

TEST_F(ExportRunAgainstJobByJob, IntoWhatAnEarlierExportLeftInOtherLetterCase) {
    compare("job", "run", [](const fs::path& out) {
        const fs::path twin = out / "TWIN-ak (90001) (2)";
        fs::create_directories(twin / utf8Path("PV-模型贴图"));
        // Found in place of PV-TWIN.LTB, which keeps this spelling; its mode bits (on Windows
        // its read-only mark) pass to the copy that replaces it.
        const fs::path model = twin / utf8Path("PV-模型贴图") / "pv-twin.LTB";
        put(model, "left before");
        fs::permissions(model,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // A folder where the render style's folder goes, and a stray file.
        fs::create_directories(out / "pair-m4" / "pv-rs");
        fs::create_directories(out / "tWIN-AK (90002)");
        put(out / "tWIN-AK (90002)" / "stray.txt", "stray");
    });
}

TEST_F(ExportRunAgainstJobByJob, IntoAFolderWithinTheRezTree) {
    compare("rez/out-job", "rez/out-run", [](const fs::path&) {});
}

}  // namespace
}  // namespace qm318
