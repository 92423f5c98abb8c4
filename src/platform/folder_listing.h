#pragma once
// The entries of one folder, read in one pass, each with what the listing itself tells of it
// (without following a link), so that a walk over a large tree needs no call per file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm318 {

enum class EntryKind {
    File,    // a regular file
    Folder,  // a folder that is no link
    Link,    // a symbolic link; on Windows any reparse point (junctions too)
    Other,   // a device, a pipe, a socket
};

struct FolderEntry {
    std::string name;  // UTF-8 (on Linux the name's bytes as they are)
    EntryKind kind;
};

// An entry's name with its ASCII letters in lower case, to find names whatever their letter case.
inline std::string foldAsciiCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return folded;
}

// The path of an entry's name (UTF-8) below a folder.
inline std::filesystem::path pathOfName(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Every entry but "." and "..", in the order the system gives them; nothing when the folder cannot
// be listed.
std::optional<std::vector<FolderEntry>> listFolder(const std::filesystem::path& folder);

// The entry of a folder that the system itself takes for name (UTF-8), for a name that no entry of
// the listing has, spelled so or equal to it but for ASCII letter case. Windows finds one where
// other letters differ in case too, or by a short name; POSIX none.
std::optional<FolderEntry> entryTheSystemFinds(const std::filesystem::path& folder,
                                               const std::string& name);

}  // namespace qm318
