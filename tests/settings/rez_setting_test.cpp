/*
 * Tests loading and saving the REZ path setting against a fresh REZ tree, with both marker files,
 * in a temporary folder. loadRezSetting writes kDefaultRezPath into a missing settings file and
 * reports the stored path and whether it passes the start-up check. saveRezSetting writes exactly
 * the path only when that folder holds the motion file, and otherwise reports MarkerMissing or
 * WriteFailed and leaves the old file as it was.
 */
#include "settings/rez_setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/rez_setting_fixture.h"

namespace qm318 {
namespace {

using namespace rez_setting_test;

TEST(RezSetting, StartUpCreatesTheDefaultAndChecksForDust2) {
    TempDir dir;
    const std::string rez = makeRezTree(dir);
    const auto settings = dir.path() / kSettingsName;

    // The settings file does not exist yet, so loading creates it with the default path, and that
    // path fails the check.
    const RezStartup first = loadRezSetting(settings);
    EXPECT_EQ(readBytes(settings), kDefaultRezPath);
    EXPECT_EQ(kDefaultRezPath.size(), 28u);
    EXPECT_EQ(first.rezPath, kDefaultRezPath);
    EXPECT_FALSE(first.passed);

    struct Case {
        std::string content;
        std::string path;
        bool passed;
    };
    // Content is taken up to its first NUL byte and is never trimmed: a trailing newline stays
    // part of the path and makes it fail.
    const std::vector<Case> cases = {
        {rez, rez, true},
        {rez + "\n", rez + "\n", false},  // nothing is trimmed
        {rez + std::string(1, '\0') + "junk", rez, true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        dir.write(kSettingsUtf8, c.content);
        const RezStartup loaded = loadRezSetting(settings);
        EXPECT_EQ(loaded.rezPath, c.path);
        EXPECT_EQ(loaded.passed, c.passed) << c.content;
    }
    EXPECT_EQ(rezRootOf(rez), rez + "\\");
    // One backslash is appended even to a path already ending in one.
    EXPECT_EQ(rezRootOf("D:\\"), "D:\\\\");
}

TEST(RezSetting, SaveNeedsTheMotionFileAndWritesExactlyThePath) {
    TempDir dir;
    const std::string rez = makeRezTree(dir);
    const auto settings = dir.write(kSettingsUtf8, "old");

    // A folder without the motion file is refused, so the old content stays.
    EXPECT_EQ(saveRezSetting(settings, test_support::utf8Of(dir.path() / "elsewhere")),
              RezSave::MarkerMissing);
    EXPECT_EQ(readBytes(settings), "old");

    EXPECT_EQ(saveRezSetting(settings, rez), RezSave::Saved);
    EXPECT_EQ(readBytes(settings), rez);

    // A settings file whose folder does not exist cannot be written.
    EXPECT_EQ(saveRezSetting(dir.path() / "no-folder" / kSettingsName, rez), RezSave::WriteFailed);
}

TEST(RezSetting, SavingReplacesTheWholeFileOrLeavesItAsItWas) {
    TempDir dir;
    const std::string rez = makeRezTree(dir);
    const auto settings = dir.write(kSettingsUtf8, "old");
    // A second name for the old file: writing the file in place would change it too, while a new
    // file renamed onto the settings file leaves it as it was.
    std::filesystem::create_hard_link(settings, dir.path() / "old-name");

    ASSERT_EQ(saveRezSetting(settings, rez), RezSave::Saved);
    EXPECT_EQ(readBytes(settings), rez);
    EXPECT_EQ(readBytes(dir.path() / "old-name"), "old");
}

}  // namespace
}  // namespace qm318
