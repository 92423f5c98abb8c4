// A save that Windows refuses because another program holds the settings file open.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/rez_setting.h"
#include "settings/rez_setting_fixture.h"

namespace qm318 {
namespace {

using namespace rez_setting_test;

TEST(RezSetting, ASaveWindowsRefusesLeavesTheFileWholeAndNoTemporaryFile) {
    TempDir dir;
    const std::string rez = makeRezTree(dir);
    const auto settings = dir.write(kSettingsUtf8, "old");
    const std::vector<std::string> before = namesIn(dir.path());
    // Open for reading by another program that lets nobody replace or delete the file.
    const HANDLE held = ::CreateFileW(settings.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const RezSave result = saveRezSetting(settings, rez);
    ::CloseHandle(held);
    EXPECT_EQ(result, RezSave::WriteFailed);
    EXPECT_EQ(readBytes(settings), "old");
    EXPECT_EQ(namesIn(dir.path()), before);
    EXPECT_EQ(saveRezSetting(settings, rez), RezSave::Saved) << "once it is let go";
}

}  // namespace
}  // namespace qm318
