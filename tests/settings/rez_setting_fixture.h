#pragma once
// What the settings tests share: the settings file's name and a REZ tree with its marker files.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qm318::rez_setting_test {

using test_support::readBytes;
using test_support::TempDir;

inline const std::string kSettingsUtf8 = "REZ解包路径.txt";
inline const std::filesystem::path kSettingsName = test_support::utf8Path(kSettingsUtf8);

// A REZ tree with both marker files, spelled as the unpacked archives may spell them; its path as
// the window takes it (the temporary folder's path is ASCII, so it is GBK too).
inline std::string makeRezTree(const TempDir& dir) {
    std::filesystem::create_directories(dir.path() / "rez" / "models" / "Character");
    dir.write("rez/DUST2.DAT", "");
    dir.write("rez/models/Character/m-motion.ltb", "");
    return test_support::utf8Of(dir.path() / "rez");
}

inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(test_support::utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qm318::rez_setting_test
