#pragma once
// The files of a REZ tree, looked up the way the export jobs find them, from one listing of each
// folder instead of a call to the system per path.
//
// A path (GBK, "\" or "/" between the names, relative to the REZ root) is cut into names as the
// file layer cuts it (systemNames), "." and ".." refused. Each name is taken as spelled when a
// folder holds it so, else as the first entry in byte order that equals it with ASCII letters
// compared without regard to case, else (on Windows) as the entry the system takes for it. A file
// is found when the last name is a regular file. A symbolic link (on Windows any reparse point,
// junctions too) is followed only when its real path lies within the REZ root, as the export jobs
// follow it; nothing outside the root is ever listed or read.
//
// The whole tree can be listed at once (one walk, for looking up every weapon's files), or each
// folder when a lookup first enters it (for one weapon's files). Either way a folder is listed once
// and a path looked up once; the index is not safe to share between threads. An export job run on
// its own finds its paths through the system instead, one at a time, and keeps to the root by
// rezPathWithin.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm318 {

// A file the index found.
struct FoundFile {
    std::string spelled;         // below the root as spelled on disk: UTF-8, "\\" between names
    std::filesystem::path path;  // where it is (through any link it was reached by)
};

class RezIndex {
public:
    enum class Listing { WholeTree, OnDemand };

    RezIndex(const std::filesystem::path& root, Listing listing);
    ~RezIndex();
    RezIndex(const RezIndex&) = delete;
    RezIndex& operator=(const RezIndex&) = delete;

    // Whether the root is a folder that could be listed.
    bool valid() const { return root_ != nullptr; }
    // The real path of the root (every link resolved).
    const std::filesystem::path& rootPath() const { return rootReal_; }

    // The regular file the path names within the root, or nothing.
    std::optional<FoundFile> find(std::string_view gbkPath);

    // Folders and regular files listed so far (for the whole tree: all of them).
    std::size_t folderCount() const { return folders_; }
    std::size_t fileCount() const { return files_; }

    struct Node;

private:
    std::optional<FoundFile> lookUp(std::string_view gbkPath);
    void list(Node& node);
    Node* nodeAtRealPath(const std::filesystem::path& real);

    std::filesystem::path rootReal_;
    std::unique_ptr<Node> root_;
    // Found before, by the GBK path; looked up by a view, without a copy of the path.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const {
            return std::hash<std::string_view>{}(path);
        }
    };
    std::unordered_map<std::string, std::optional<FoundFile>, PathHash, std::equal_to<>> found_;
    std::size_t folders_ = 0;
    std::size_t files_ = 0;
};

// The real path of what a Windows path (GBK, the REZ root joined with a path below it) names,
// found through the system (see file_system.h), when it lies within rootReal, the root's real
// path; nothing when it is missing or a symbolic link leads outside the root.
std::optional<std::filesystem::path> rezPathWithin(const std::filesystem::path& rootReal,
                                                   std::string_view windowsPath);

}  // namespace qm318
