/*
 * Lists a POSIX folder in one pass over a directory stream, skipping "." and "..". Each entry is
 * classed by the type byte that readdir gives, and an fstatat relative to the open folder is made
 * only when that byte is unknown. FolderStream owns the DIR pointer, so the stream is closed on
 * every return. entryTheSystemFinds never finds anything, because names here differ exactly as
 * their bytes differ.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/folder_listing.h"

namespace qm318 {
namespace {

EntryKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

// The kind from the listing's type byte; file systems that leave it unknown get an lstat.
EntryKind kindOf(const dirent& entry, int folderFd) {
    switch (entry.d_type) {
        case DT_REG: return EntryKind::File;
        case DT_DIR: return EntryKind::Folder;
        case DT_LNK: return EntryKind::Link;
        case DT_UNKNOWN: break;
        default: return EntryKind::Other;
    }
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW keeps a link reported as Link rather than as what it points to. An entry
    // that has vanished since it was listed, or cannot be examined, counts as Other.
    if (::fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Other;
    return kindOfMode(info.st_mode);
}

class FolderStream {
public:
    explicit FolderStream(const std::filesystem::path& folder) : dir_(::opendir(folder.c_str())) {}
    ~FolderStream() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

}  // namespace

std::optional<std::vector<FolderEntry>> listFolder(const std::filesystem::path& folder) {
    // An empty path stands for the current folder, because opendir cannot open an empty string.
    const FolderStream stream(folder.empty() ? std::filesystem::path(".") : folder);
    if (stream.get() == nullptr) return std::nullopt;
    std::vector<FolderEntry> entries;
    while (const dirent* entry = ::readdir(stream.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // dirfd lets fstatat look the name up relative to the already open folder, so no path has
        // to be joined.
        entries.push_back({entry->d_name, kindOf(*entry, ::dirfd(stream.get()))});
    }
    return entries;
}

// The listing is the whole truth here: names differ as their bytes differ.
std::optional<FolderEntry> entryTheSystemFinds(const std::filesystem::path&, const std::string&) {
    return std::nullopt;
}

}  // namespace qm318
