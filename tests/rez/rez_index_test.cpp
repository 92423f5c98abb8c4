// Lookups in a REZ tree through the index, in both of its listings, against what is on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rez/rez_index.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// The path as spelled on disk of what the index found.
std::optional<std::string> spelled(const std::optional<FoundFile>& found) {
    return found ? std::optional(found->spelled) : std::nullopt;
}
using test_support::utf8Path;

constexpr RezIndex::Listing kListings[] = {RezIndex::Listing::WholeTree,
                                           RezIndex::Listing::OnDemand};

class RezIndexTest : public testing::Test {
protected:
    RezIndexTest() { fs::create_directories(rez()); }

    fs::path rez() const { return dir_.path() / "rez"; }
    // A file below the REZ root (path in UTF-8, "/" between names), its folders made as needed.
    void put(const std::string& relative) const {
        const fs::path file = rez() / utf8Path(relative);
        fs::create_directories(file.parent_path());
        dir_.write("rez/" + relative, "x");
    }

    TempDir dir_;
};

TEST_F(RezIndexTest, FindsFilesAsTheExportJobsDoWhateverTheLetterCase) {
    put("Models/PlayerView/PV-AK47.LTB");
    put("SkinsSA/武器/ak47.dtx");
    put("TOP.dtx");
    fs::create_directories(rez() / "Models" / "Folder.ltb");
    struct Case {
        const char* pathUtf8;
        std::optional<std::string> found;
    };
    const std::vector<Case> cases = {
        {"Models\\PlayerView\\PV-AK47.LTB", "Models\\PlayerView\\PV-AK47.LTB"},
        {"models\\playerview\\pv-ak47.ltb", "Models\\PlayerView\\PV-AK47.LTB"},
        {"MODELS/PLAYERVIEW/PV-AK47.LTB", "Models\\PlayerView\\PV-AK47.LTB"},
        {"\\\\Models\\\\PlayerView\\PV-AK47.LTB", "Models\\PlayerView\\PV-AK47.LTB"},
        {"skinssa\\武器\\AK47.DTX", "SkinsSA\\武器\\ak47.dtx"},
        {"top.DTX", "TOP.dtx"},
        {"Models\\PlayerView", std::nullopt},  // a folder is no file
        {"Models\\Folder.ltb", std::nullopt},  // nor is a folder named like one
        {"Models\\PlayerView\\PV-AK47.LTB\\x", std::nullopt},
        {"Models\\PlayerView\\missing.ltb", std::nullopt},
        {"Models\\..\\Models\\PlayerView\\PV-AK47.LTB", std::nullopt},  // dot names are refused
        {"Models\\.\\PlayerView\\PV-AK47.LTB", std::nullopt},
        {"..\\rez\\TOP.dtx", std::nullopt},
        {"", std::nullopt},
        {"\\", std::nullopt},
    };
    for (const RezIndex::Listing listing : kListings) {
        RezIndex index(rez(), listing);
        ASSERT_TRUE(index.valid());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pathUtf8);
            const std::optional<FoundFile> found = index.find(utf8ToGbk(c.pathUtf8));
            EXPECT_EQ(spelled(found), c.found);
            if (found) {
                EXPECT_EQ(test_support::readBytes(found->path), "x");
            }
        }
    }
}

TEST_F(RezIndexTest, OfNamesEqualButForCaseTheFirstInByteOrderIsTaken) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows keeps no two names that differ in letter case only";
#else
    put("Skins/b.dtx");
    put("skins/a.dtx");
    put("SKINS/c.dtx");
    for (const RezIndex::Listing listing : kListings) {
        RezIndex index(rez(), listing);
        // "SKINS" < "Skins" < "skins" in byte order: "SKINS" is taken, and only its files found.
        EXPECT_EQ(spelled(index.find("sKiNs\\c.dtx")), "SKINS\\c.dtx");
        EXPECT_EQ(spelled(index.find("sKiNs\\a.dtx")), std::nullopt);
        // The exact spelling first.
        EXPECT_EQ(spelled(index.find("Skins\\b.dtx")), "Skins\\b.dtx");
        EXPECT_EQ(spelled(index.find("skins\\A.DTX")), "skins\\a.dtx");
    }
#endif
}

TEST_F(RezIndexTest, TheWholeTreeIsListedAtOnceOrFolderByFolder) {
    put("a/one.dtx");
    put("a/b/two.dtx");
    put("c/three.dtx");
    RezIndex whole(rez(), RezIndex::Listing::WholeTree);
    EXPECT_EQ(whole.fileCount(), 3u);
    EXPECT_EQ(whole.folderCount(), 4u);

    RezIndex onDemand(rez(), RezIndex::Listing::OnDemand);
    EXPECT_EQ(onDemand.folderCount(), 1u);
    EXPECT_EQ(spelled(onDemand.find("A\\B\\TWO.DTX")), "a\\b\\two.dtx");
    EXPECT_EQ(onDemand.folderCount(), 3u);  // the root, a and a/b
    // A file added after a lookup is not seen: the index holds what it listed.
    put("a/b/four.dtx");
    EXPECT_EQ(spelled(onDemand.find("a\\b\\four.dtx")), std::nullopt);
}

TEST_F(RezIndexTest, ARootThatIsNoFolderFindsNothing) {
    dir_.write("file", "x");
    for (const fs::path& root : {dir_.path() / "missing", dir_.path() / "file"}) {
        RezIndex index(root, RezIndex::Listing::WholeTree);
        EXPECT_FALSE(index.valid());
        EXPECT_EQ(spelled(index.find("file")), std::nullopt);
    }
}

}  // namespace
}  // namespace qm318
