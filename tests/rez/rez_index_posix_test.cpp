// Symbolic links in the REZ tree: the index follows one only to a real path within the REZ root,
// as the export jobs do, and reads nothing outside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rez/rez_index.h"
#include "export/export_jobs.h"
#include "support/temp_dir.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// The path as spelled on disk of what the index found.
std::optional<std::string> spelled(const std::optional<FoundFile>& found) {
    return found ? std::optional(found->spelled) : std::nullopt;
}

TEST(RezIndexLinks, AreFollowedWithinTheRootOnlyAsTheExportJobsFollowThem) {
    TempDir dir;
    const fs::path rez = dir.path() / "rez";
    for (const char* folder : {"rez/real/deep", "outside", "out"})
        fs::create_directories(dir.path() / folder);
    dir.write("rez/real/skin.dtx", "in");
    dir.write("rez/real/deep/model.ltb", "in");
    dir.write("outside/secret.dtx", "secret");
    fs::create_directory_symlink(rez / "real", rez / "LinkedFolder");
    fs::create_symlink(rez / "real" / "skin.dtx", rez / "linked.dtx");
    fs::create_directory_symlink(dir.path() / "outside", rez / "Escape");
    fs::create_symlink(dir.path() / "outside" / "secret.dtx", rez / "secret.dtx");
    fs::create_symlink(rez / "missing.dtx", rez / "dangling.dtx");
    fs::create_directory_symlink(rez, rez / "real" / "loop");  // back to the root

    struct Case {
        const char* path;
        std::optional<std::string> found;
    };
    const std::vector<Case> cases = {
        {"linkedfolder\\SKIN.DTX", "LinkedFolder\\skin.dtx"},
        {"LinkedFolder\\deep\\model.ltb", "LinkedFolder\\deep\\model.ltb"},
        {"LINKED.dtx", "linked.dtx"},
        {"real\\loop\\real\\loop\\linked.dtx", "real\\loop\\real\\loop\\linked.dtx"},
        {"Escape\\secret.dtx", std::nullopt},
        {"secret.dtx", std::nullopt},
        {"dangling.dtx", std::nullopt},
    };
    for (const RezIndex::Listing listing :
         {RezIndex::Listing::WholeTree, RezIndex::Listing::OnDemand}) {
        RezIndex index(rez, listing);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            EXPECT_EQ(spelled(index.find(c.path)), c.found);
        }
        EXPECT_EQ(index.fileCount(), 2u) << "nothing outside the root is listed";
    }

    // The export jobs copy exactly the files the index finds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ExportSnapshot s;
        s.cells[kColumnName] = "w";
        s.cells[kColumnIndex] = "1";
        s.cells[kColumnPvModel] = "m";
        s.cells[13] = c.path;
        s.rezRoot = rez.string() + "\\";
        s.exportRoot = (dir.path() / "out").string() + "\\";
        runExportJob(ExportKind::PvModel, s);
        const fs::path copy = dir.path() / "out" / "w" / "PV-模型贴图" / fileNameOf(c.path);
        EXPECT_EQ(fs::exists(copy), c.found.has_value());
        fs::remove_all(dir.path() / "out" / "w");
    }
}

}  // namespace
}  // namespace qm318
