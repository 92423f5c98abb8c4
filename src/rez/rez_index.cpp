#include "rez/rez_index.h"

#include <algorithm>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder_listing.h"

namespace qm318 {
namespace fs = std::filesystem;

struct RezIndex::Node {
    struct Entry {
        std::string name;  // UTF-8, as on disk
        EntryKind kind;
        std::unique_ptr<Node> child;  // for a folder, once listed
    };

    explicit Node(fs::path realPath) : real(std::move(realPath)) {}

    // The entry spelled so, else the first in byte order equal to it but for ASCII letter case,
    // else the one the system itself takes for the name (on Windows).
    Entry* entryNamed(const std::string& name) {
        if (Entry* exact = entrySpelled(name)) return exact;
        const auto folded = byFoldedName.find(foldAsciiCase(name));
        if (folded != byFoldedName.end()) return &entries[folded->second];
        const std::optional<FolderEntry> found = entryTheSystemFinds(real, name);
        return found ? entrySpelled(found->name) : nullptr;
    }

    Entry* entrySpelled(const std::string& name) {
        const auto exact = std::lower_bound(
            entries.begin(), entries.end(), name,
            [](const Entry& entry, const std::string& wanted) { return entry.name < wanted; });
        return exact != entries.end() && exact->name == name ? &*exact : nullptr;
    }

    fs::path real;
    bool listed = false;
    std::vector<Entry> entries;  // in byte order of their names
    std::unordered_map<std::string, std::size_t> byFoldedName;
};

RezIndex::RezIndex(const fs::path& root, Listing listing) {
    std::error_code error;
    const std::optional<fs::path> real = realPath(root);
    if (!real || !fs::is_directory(*real, error)) return;
    rootReal_ = *real;
    root_ = std::make_unique<Node>(rootReal_);
    list(*root_);
    if (!root_->listed) {
        root_.reset();
        return;
    }
    if (listing == Listing::OnDemand) return;
    // One walk: every folder below the root, through folders only (links are followed when a
    // lookup meets them).
    std::vector<Node*> pending = {root_.get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        for (Node::Entry& entry : node->entries) {
            if (entry.kind != EntryKind::Folder) continue;
            entry.child = std::make_unique<Node>(node->real / pathOfName(entry.name));
            list(*entry.child);
            pending.push_back(entry.child.get());
        }
    }
}

RezIndex::~RezIndex() = default;

void RezIndex::list(Node& node) {
    std::optional<std::vector<FolderEntry>> listed = listFolder(node.real);
    node.listed = true;
    if (!listed) return;  // an unreadable folder holds nothing that can be found
    ++folders_;
    std::sort(listed->begin(), listed->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    node.entries.reserve(listed->size());
    for (FolderEntry& entry : *listed) {
        files_ += entry.kind == EntryKind::File ? 1 : 0;
        // Sorted, so the first entry of a folded name is the first in byte order.
        node.byFoldedName.try_emplace(foldAsciiCase(entry.name), node.entries.size());
        node.entries.push_back({std::move(entry.name), entry.kind, nullptr});
    }
}

std::optional<FoundFile> RezIndex::find(std::string_view gbkPath) {
    if (!root_) return std::nullopt;
    const auto known = found_.find(gbkPath);
    if (known != found_.end()) return known->second;
    std::optional<FoundFile> result = lookUp(gbkPath);
    found_.emplace(std::string(gbkPath), result);
    return result;
}

std::optional<FoundFile> RezIndex::lookUp(std::string_view gbkPath) {
    const std::optional<std::vector<std::string>> names = systemNames(gbkPath);
    if (!names || names->empty()) return std::nullopt;
    Node* node = root_.get();
    std::string spelled;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const bool last = i + 1 == names->size();
        if (!node->listed) list(*node);
        Node::Entry* entry = node->entryNamed((*names)[i]);
        if (entry == nullptr) return std::nullopt;
        if (i > 0) spelled += '\\';
        spelled += entry->name;

        EntryKind kind = entry->kind;
        Node* next = nullptr;
        if (kind == EntryKind::Link) {
            // Followed as the export jobs follow it: only to a real path within the root.
            const std::optional<fs::path> real = realPath(node->real / pathOfName(entry->name));
            if (!real || !liesWithin(*real, rootReal_)) return std::nullopt;
            std::error_code error;
            const fs::file_status status = fs::status(*real, error);
            if (fs::is_regular_file(status)) {
                kind = EntryKind::File;
            } else if (fs::is_directory(status)) {
                kind = EntryKind::Folder;
                next = nodeAtRealPath(*real);
            } else {
                return std::nullopt;
            }
        } else if (kind == EntryKind::Folder) {
            if (!entry->child)
                entry->child = std::make_unique<Node>(node->real / pathOfName(entry->name));
            next = entry->child.get();
        }

        if (kind == EntryKind::File) {
            if (!last) return std::nullopt;
            return FoundFile{std::move(spelled), node->real / pathOfName(entry->name)};
        }
        if (kind != EntryKind::Folder || last || next == nullptr) return std::nullopt;
        node = next;
    }
    return std::nullopt;
}

// The node of a real folder within the root, reached through folders alone (a real path holds no
// links, so the walk down cannot loop); null when it is not there.
RezIndex::Node* RezIndex::nodeAtRealPath(const fs::path& real) {
    Node* node = root_.get();
    for (const fs::path& part : real.lexically_relative(rootReal_)) {
        if (part == ".") continue;
        if (!node->listed) list(*node);
        const std::u8string name = part.u8string();
        const std::string utf8(name.begin(), name.end());
        const auto entry = std::find_if(node->entries.begin(), node->entries.end(),
                                        [&utf8](const Node::Entry& e) { return e.name == utf8; });
        if (entry == node->entries.end() || entry->kind != EntryKind::Folder) return nullptr;
        if (!entry->child) entry->child = std::make_unique<Node>(node->real / part);
        node = entry->child.get();
    }
    return node;
}

std::optional<fs::path> rezPathWithin(const fs::path& rootReal, std::string_view windowsPath) {
    const std::optional<fs::path> mapped = mapWindowsPath(windowsPath);
    std::optional<fs::path> real = mapped ? realPath(*mapped) : std::nullopt;
    if (!real || !liesWithin(*real, rootReal)) return std::nullopt;
    return real;
}

}  // namespace qm318
