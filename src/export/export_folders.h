#pragma once
// The folders of an export tree as a run of many exports writes into them: each folder is found
// (or made) and checked against the export root once, and then kept with the entries it holds, so
// that a later file in it costs only the calls that write the file.
//
// Names are UTF-8, as systemNames gives them, and are found as the file layer finds them: the
// entry spelled so, else the first in byte order equal to it but for ASCII letter case, else the
// name as spelled. A folder is kept when its real path lies within the root: a symbolic link to a
// folder within the root leads to that folder (one kept folder, whatever path reached it), any
// other link leads nowhere. A file is created directly when the folder holds nothing of its name,
// else the entry is replaced atomically (see file_system.h); a file written over a link replaces
// the link, never what it points to. A file this object copied from a source, and wrote nothing
// else over since, is not copied from that source again: its bytes are in place already (a weapon
// whose cells name one file twice copies it into one place twice).
//
// What the folders held is taken from one listing each, made when a folder is first entered, and
// from what this object made in them since. When another program makes an entry meanwhile, the
// system's refusal to make it again (a new file or folder is never made over anything) sends the
// call to the entry that is there. Not safe to share between threads.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm318 {

class ExportFolders {
public:
    // The export root's real path; nothing when it could not be resolved (nothing is written).
    explicit ExportFolders(const std::optional<std::filesystem::path>& root);
    ~ExportFolders();
    ExportFolders(const ExportFolders&) = delete;
    ExportFolders& operator=(const ExportFolders&) = delete;

    struct Folder;

    // The folder that the names lead to from the root, through folders that are there; null when
    // one is missing or leads outside the root.
    Folder* find(std::span<const std::string> names);
    // The same, with the last folder made when it is missing; null for no names at all.
    Folder* make(std::span<const std::string> names);

    // Copies a regular file, or writes bytes, as the entry `name` of a folder found above. The
    // real path of the file written, or nothing when it was not.
    std::optional<std::filesystem::path> copy(Folder& folder, const std::string& name,
                                              const std::filesystem::path& source);
    std::optional<std::filesystem::path> write(Folder& folder, const std::string& name,
                                               std::string_view bytes);

private:
    struct Entry;
    struct Writer;

    Entry* entryNamed(Folder& folder, const std::string& name, bool askSystem,
                      std::string& spelled);
    Folder* folderOf(Folder& parent, const std::string& spelled, Entry& entry);
    Folder* folderAt(const std::filesystem::path& real, bool madeNow);
    Folder* linkedFolder(const std::filesystem::path& link);
    std::optional<std::filesystem::path> put(Folder& folder, const std::string& name,
                                             const Writer& writer);

    Folder* root_ = nullptr;
    // Every folder kept, the root too, by its real path.
    std::unordered_map<std::filesystem::path::string_type, std::unique_ptr<Folder>> folders_;
};

}  // namespace qm318
