/*
 * Lists a Windows folder with one FindFirstFileExW/FindNextFileW pass over the pattern "folder\*",
 * using basic information and large fetches. Each name found is turned from UTF-16 into UTF-8, and
 * its kind is read from the attributes the search already returned. FindHandle closes the search
 * on every return. entryTheSystemFinds runs the same search on one exact name, so the system's own
 * matching picks the entry, and it returns that entry spelled as it is on disk.
 */
#include <windows.h>

#include "platform/code_page_utf.h"
#include "platform/file_handle_windows.h"
#include "platform/folder_listing.h"

namespace qm318 {
namespace {

// Order matters here: a junction to a folder carries both the reparse and the directory bits, and
// testing the reparse bit first reports it as Link.
EntryKind kindOf(const WIN32_FIND_DATAW& found) {
    // Links, junctions and the like are reparse points: what they lead to is found out only when
    // they are followed, and a walk must not follow them blindly.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    return EntryKind::File;
}

class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

std::optional<std::vector<FolderEntry>> listFolder(const std::filesystem::path& folder) {
    std::wstring pattern = win32Path(folder.empty() ? std::filesystem::path(L".") : folder);
    // A separator is added only when it is missing, since a root such as "C:\" already ends with
    // one. For example, "D:\data" becomes "D:\data\*", while "C:\" becomes "C:\*".
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const FindHandle find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH));
    if (find.get() == INVALID_HANDLE_VALUE) {
        // An empty folder lists "." and ".." at least; a drive's root may list nothing at all.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<FolderEntry>{};
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view name(found.cFileName);
        // continue still evaluates the while condition, so FindNextFileW moves past these two
        // entries as well.
        if (name == L"." || name == L"..") continue;
        std::string utf8;
        utf16ToUtf8(
            std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size()), utf8,
            false);
        entries.push_back({std::move(utf8), kindOf(found)});
    } while (::FindNextFileW(find.get(), &found) != 0);
    // The loop stops at the first failing FindNextFileW. Only ERROR_NO_MORE_FILES means the
    // listing is complete; any other error discards the partial list.
    if (::GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
    return entries;
}

std::optional<FolderEntry> entryTheSystemFinds(const std::filesystem::path& folder,
                                               const std::string& name) {
    const std::filesystem::path path = folder / std::u8string(name.begin(), name.end());
    WIN32_FIND_DATAW found{};
    const FindHandle find(::FindFirstFileExW(win32Path(path).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0));
    if (find.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string utf8;
    const std::wstring_view spelled(found.cFileName);
    utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(spelled.data()), spelled.size()),
        utf8, false);
    // cFileName holds the long name as stored, even when the name asked for was a short name or
    // differed in letter case.
    return FolderEntry{std::move(utf8), kindOf(found)};
}

}  // namespace qm318
