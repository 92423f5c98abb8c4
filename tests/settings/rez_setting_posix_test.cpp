// A save cut short by a file size limit, which only POSIX has.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/rez_setting.h"
#include "settings/rez_setting_fixture.h"
#include "support/file_size_limit.h"

namespace qm318 {
namespace {

using namespace rez_setting_test;

TEST(RezSetting, ASaveThatFailsMidwayLeavesTheFileWholeAndNoTemporaryFile) {
    TempDir dir;
    const std::string rez = makeRezTree(dir);
    const auto settings = dir.write(kSettingsUtf8, "old");
    const std::vector<std::string> before = namesIn(dir.path());
    RezSave result = RezSave::Saved;
    {
        const test_support::FileSizeLimit limit(4);
        result = saveRezSetting(settings, rez);
    }
    EXPECT_EQ(result, RezSave::WriteFailed);
    EXPECT_EQ(readBytes(settings), "old");
    EXPECT_EQ(namesIn(dir.path()), before);
}

}  // namespace
}  // namespace qm318
