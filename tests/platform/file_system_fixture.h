#pragma once
// The tree the file system tests work on, and helpers they share on every platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace qm318::file_system_test {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::TempDir;
using test_support::utf8Of;
using test_support::utf8Path;

// GBK bytes of names used below, with their UTF-8 spelling on disk.
inline const std::string kUnpackGbk = "\xbd\xe2\xb0\xfc";  // 解包
inline const std::string kUnpackUtf8 = "\xe8\xa7\xa3\xe5\x8c\x85";
inline const std::string kNewGbk = "\xd0\xc2";  // 新
inline const std::string kNewUtf8 = "\xe6\x96\xb0";
// A GBK character whose second byte is "\" (0x5C): 乗.
inline const std::string kBackslashTrailGbk = "\x81\x5c";
inline const std::string kBackslashTrailUtf8 = "\xe4\xb9\x97";
// Two GBK characters whose second bytes are "A" and "a": 丄 and 乤, different characters.
inline const std::string kTrailUpperAGbk = "\x81\x41";
inline const std::string kTrailUpperAUtf8 = "\xe4\xb8\x84";
inline const std::string kTrailLowerAUtf8 = "\xe4\xb9\xa4";
// Full-width letters ＡＢ and ａｂ.
inline const std::string kWideUpperGbk = "\xa3\xc1\xa3\xc2";
inline const std::string kWideUpperUtf8 = "\xef\xbc\xa1\xef\xbc\xa2";
inline const std::string kWideLowerGbk = "\xa3\xe1\xa3\xe2";
inline const std::string kWideLowerUtf8 = "\xef\xbd\x81\xef\xbd\x82";

inline const std::string kModelBytes = "m4a1 model bytes";

// Every entry under a folder with what it is: a file's bytes, "<folder>", "<link>" or "<other>".
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = utf8Of(fs::relative(entry.path(), root));
        if (entry.is_symlink()) {
            entries[name] = "<link>";
        } else if (entry.is_regular_file()) {
            entries[name] = readBytes(entry.path());
        } else {
            entries[name] = entry.is_directory() ? "<folder>" : "<other>";
        }
    }
    return entries;
}

// The names in a folder, in UTF-8 and in order.
inline std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(utf8Of(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes of every value, repeated past the size of one read.
inline std::string bigContent() {
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes.push_back(char((i * 7 + i / 256) & 0xff));
    return bytes;
}

// Makes folder the working folder until the end of the scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : saved_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingFolder() { fs::current_path(saved_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path saved_;
};

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string rootText = utf8Of(dir_.path());
        ASSERT_TRUE(std::all_of(rootText.begin(), rootText.end(), [](char c) {
            return (unsigned char)c < 0x80;
        })) << "the temporary folder must have an ASCII path to be written in GBK";
        fs::create_directories(real("Models/PlayerView"));
        write("Models/PlayerView/pv-m4a1.ltb", kModelBytes);
        fs::create_directories(real(kUnpackUtf8));
        write(kUnpackUtf8 + "/Tex.dtx", "texture");
        fs::create_directories(real(kBackslashTrailUtf8));
        write(kBackslashTrailUtf8 + "/inner.txt", "inner");
        fs::create_directories(real(kTrailLowerAUtf8));
        fs::create_directories(real(kWideUpperUtf8));
        fs::create_directories(real("Empty"));
        fs::create_directories(real("x[1]"));
        fs::create_directories(real("dup"));
        write("dup/abc.txt", "lower");
    }

    // A path below the temporary folder, given in UTF-8 with "/" between names.
    fs::path real(const std::string& utf8Relative) const {
        return dir_.path() / utf8Path(utf8Relative);
    }
    void write(const std::string& utf8Relative, std::string_view bytes) const {
        dir_.write(utf8Relative, bytes);
    }
    // The temporary folder as an absolute Windows path, followed by "\" and relative.
    std::string win(const std::string& relative) const {
        std::string root = utf8Of(dir_.path());
        std::replace(root.begin(), root.end(), '/', '\\');
        return root + "\\" + relative;
    }
    std::map<std::string, std::string> tree() const { return snapshot(dir_.path()); }

    TempDir dir_;
};

// The mapped path as text, "<refused>" when the path is refused.
inline std::string mapped(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    return path ? utf8Of(*path) : "<refused>";
}

}  // namespace qm318::file_system_test
