#include "export/export_folders.h"

#include <functional>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder_listing.h"

namespace qm318 {
namespace fs = std::filesystem;

struct ExportFolders::Entry {
    explicit Entry(EntryKind entryKind) : kind(entryKind) {}

    EntryKind kind;
    bool resolved = false;     // whether folder below has been worked out
    Folder* folder = nullptr;  // the folder the entry leads to, if any
    // The source this object last copied into the entry; empty when it wrote something else.
    fs::path::string_type copiedFrom;
};

struct ExportFolders::Folder {
    explicit Folder(fs::path realPath) : real(std::move(realPath)) {}

    // The entry, made or replaced, with nothing worked out about it yet.
    Entry& add(const std::string& name, EntryKind kind) {
        Entry& entry = entries.insert_or_assign(name, Entry{kind}).first->second;
        auto [first, added] = firstByFoldedName.try_emplace(foldAsciiCase(name), name);
        // std::string compares bytes as unsigned char, which gives byte order.
        if (!added && name < first->second) first->second = name;
        return entry;
    }

    fs::path real;
    bool listed = false;
    std::unordered_map<std::string, Entry> entries;  // by the name on disk (UTF-8)
    // For each name with ASCII letters in lower case, the first entry in byte order equal to it.
    std::unordered_map<std::string, std::string> firstByFoldedName;
};

struct ExportFolders::Writer {
    std::function<Creation(const fs::path&)> create;  // a new file
    std::function<bool(const fs::path&)> replace;     // over an entry that is there
    const fs::path* source;                           // of a copy; null for bytes

    fs::path::string_type copiedFrom() const {
        return source != nullptr ? source->native() : fs::path::string_type();
    }
};

ExportFolders::ExportFolders(const std::optional<fs::path>& root) {
    if (root) root_ = folderAt(*root, false);
}

ExportFolders::~ExportFolders() = default;

ExportFolders::Folder* ExportFolders::folderAt(const fs::path& real, bool madeNow) {
    auto [it, added] = folders_.try_emplace(real.native());
    if (added) {
        it->second = std::make_unique<Folder>(real);
        // A folder made just now holds nothing but what is made in it later.
        it->second->listed = madeNow;
    }
    return it->second.get();
}

ExportFolders::Entry* ExportFolders::entryNamed(Folder& folder, const std::string& name,
                                                bool askSystem, std::string& spelled) {
    if (!folder.listed) {
        folder.listed = true;
        folder.entries.clear();
        folder.firstByFoldedName.clear();
        if (std::optional<std::vector<FolderEntry>> listed = listFolder(folder.real)) {
            for (FolderEntry& entry : *listed)
                folder.add(entry.name, entry.kind);
        }
    }
    if (const auto exact = folder.entries.find(name); exact != folder.entries.end()) {
        spelled = name;
        return &exact->second;
    }
    if (const auto folded = folder.firstByFoldedName.find(foldAsciiCase(name));
        folded != folder.firstByFoldedName.end()) {
        spelled = folded->second;
        return &folder.entries.at(spelled);
    }
    if (!askSystem) return nullptr;
    const std::optional<FolderEntry> found = entryTheSystemFinds(folder.real, name);
    if (!found) return nullptr;
    spelled = found->name;
    const auto known = folder.entries.find(spelled);
    return known != folder.entries.end() ? &known->second : &folder.add(spelled, found->kind);
}

ExportFolders::Folder* ExportFolders::folderOf(Folder& parent, const std::string& spelled,
                                               Entry& entry) {
    if (!entry.resolved) {
        entry.resolved = true;
        const fs::path path = parent.real / pathOfName(spelled);
        if (entry.kind == EntryKind::Folder) entry.folder = folderAt(path, false);
        if (entry.kind == EntryKind::Link) entry.folder = linkedFolder(path);
    }
    return entry.folder;
}

// A link leads to a folder kept here only when its real path is a folder within the root.
ExportFolders::Folder* ExportFolders::linkedFolder(const fs::path& link) {
    const std::optional<fs::path> real = realPath(link);
    std::error_code error;
    if (!real || !liesWithin(*real, root_->real) || !fs::is_directory(*real, error)) {
        return nullptr;
    }
    return folderAt(*real, false);
}

ExportFolders::Folder* ExportFolders::find(std::span<const std::string> names) {
    Folder* folder = root_;
    for (const std::string& name : names) {
        if (folder == nullptr) return nullptr;
        std::string spelled;
        Entry* entry = entryNamed(*folder, name, true, spelled);
        folder = entry != nullptr ? folderOf(*folder, spelled, *entry) : nullptr;
    }
    return folder;
}

ExportFolders::Folder* ExportFolders::make(std::span<const std::string> names) {
    if (names.empty()) return nullptr;
    Folder* parent = find(names.first(names.size() - 1));
    if (parent == nullptr) return nullptr;
    const std::string& name = names.back();
    std::string spelled;
    if (Entry* entry = entryNamed(*parent, name, false, spelled)) {
        return folderOf(*parent, spelled, *entry);
    }
    const fs::path path = parent->real / pathOfName(name);
    switch (createFolder(path)) {
        case Creation::Made: {
            Entry& entry = parent->add(name, EntryKind::Folder);
            entry.resolved = true;
            entry.folder = folderAt(path, true);
            return entry.folder;
        }
        case Creation::AlreadyThere: {
            // Made by someone else since the listing, or (on Windows) named so only to the
            // system's own comparison: the entry that is there now.
            parent->listed = false;
            Entry* entry = entryNamed(*parent, name, true, spelled);
            return entry != nullptr ? folderOf(*parent, spelled, *entry) : nullptr;
        }
        case Creation::Failed: break;
    }
    return nullptr;
}

std::optional<fs::path> ExportFolders::put(Folder& folder, const std::string& name,
                                           const Writer& writer) {
    std::string spelled;
    Entry* entry = entryNamed(folder, name, false, spelled);
    if (entry == nullptr) {
        const fs::path path = folder.real / pathOfName(name);
        switch (writer.create(path)) {
            case Creation::Made:
                folder.add(name, EntryKind::File).copiedFrom = writer.copiedFrom();
                return path;
            case Creation::Failed: return std::nullopt;
            case Creation::AlreadyThere: break;
        }
        // As for a folder: the entry that is there now is replaced.
        folder.listed = false;
        entry = entryNamed(folder, name, true, spelled);
        if (entry == nullptr) return std::nullopt;
    }
    const fs::path target = folder.real / pathOfName(spelled);
    // Copied from there by this object before, and nothing else written over it since: the
    // same bytes are in place already.
    if (writer.source != nullptr && entry->copiedFrom == writer.source->native()) return target;
    if (!writer.replace(target)) return std::nullopt;
    *entry = Entry{EntryKind::File};  // a link written over is a file now
    entry->copiedFrom = writer.copiedFrom();
    return target;
}

std::optional<fs::path> ExportFolders::copy(Folder& folder, const std::string& name,
                                            const fs::path& source) {
    return put(folder, name,
               {[&source](const fs::path& to) { return copyToNewFile(source, to); },
                [&source](const fs::path& to) { return copyFileOnto(source, to); }, &source});
}

std::optional<fs::path> ExportFolders::write(Folder& folder, const std::string& name,
                                             std::string_view bytes) {
    return put(folder, name,
               {[bytes](const fs::path& to) { return writeNewFile(to, bytes); },
                [bytes](const fs::path& to) { return writeFileOnto(to, bytes); }, nullptr});
}

}  // namespace qm318
