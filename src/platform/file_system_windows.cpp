#include "platform/file_system.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <random>
#include <string_view>

#include "platform/code_page_utf.h"
#include "platform/file_handle_windows.h"
#include "platform/file_read.h"
#include "platform/regular_file.h"
#include "platform/windows_path.h"
#include "text/encoding.h"

namespace qm318 {
namespace fs = std::filesystem;

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char16_t upperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// Characters Windows does not allow in a file name, besides the separators and the characters
// below U+0020. ":" would also reach an alternate data stream of a file, and "?" and "*" are
// wildcards to some calls.
bool isForbiddenInName(char16_t c) {
    return c < 0x20 || std::u16string_view(u"<>:\"|?*\\/").find(c) != std::u16string_view::npos;
}

// CON, NUL, COM1 and the like name a device in any folder and with any extension ("nul.txt"), so
// a file of that name could never be reached.
bool isDeviceName(std::u16string_view name) {
    std::u16string base(name.substr(0, name.find(u'.')));
    while (!base.empty() && base.back() == u' ')
        base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), upperAscii);
    for (const std::u16string_view device :
         {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (base == device) return true;
    }
    const std::u16string_view numbered = u"0123456789\u00b9\u00b2\u00b3";
    return base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")) &&
           numbered.find(base[3]) != std::u16string_view::npos;
}

// The name as Windows keeps it: the API drops trailing dots and blanks, so they are dropped here
// too (and the name stays the same whether or not the path later needs the long form). Nothing
// when no name is left or the name cannot be one file's name.
std::optional<std::u16string> windowsName(const std::string& gbkName) {
    if (isDotName(gbkName)) return std::nullopt;
    std::u16string name = toUtf16(gbkName);
    while (!name.empty() && (name.back() == u'.' || name.back() == u' '))
        name.pop_back();
    if (name.empty() || std::any_of(name.begin(), name.end(), isForbiddenInName) ||
        isDeviceName(name)) {
        return std::nullopt;
    }
    return name;
}

// The random part of the names of temporary files.
std::wstring randomSuffix() {
    thread_local std::mt19937_64 generator(
        std::random_device{}() ^ std::uint64_t(::GetCurrentProcessId()) ^
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uint64_t value = generator();
    std::wstring text(16, L'0');
    for (wchar_t& digit : text) {
        digit = L"0123456789abcdef"[value >> 60];
        value <<= 4;
    }
    return text;
}

fs::path folderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD piece = DWORD(std::min<std::size_t>(bytes.size(), std::size_t(1) << 30));
        DWORD put = 0;
        if (!::WriteFile(file, bytes.data(), piece, &put, nullptr) || put == 0) return false;
        bytes.remove_prefix(put);
    }
    return true;
}

constexpr std::size_t kChunkSize = std::size_t(1) << 16;

// Attributes a replaced file passes on to the file that replaces it. Others either follow from
// the new file itself (archive, compressed, sparse) or cannot be set (encrypted).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool setAttributes(const std::wstring& path, DWORD attributes) {
    return ::SetFileAttributesW(path.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
}

// The spelling an existing entry has on disk. A replacement takes it over, so that writing
// "A.TXT" onto "a.txt" leaves the file named "a.txt", as an overwrite in place would.
std::wstring spellingOnDisk(const std::wstring& path) {
    const std::size_t nameStart = path.find_last_of(L"\\/:") + 1;
    if (path.find_first_of(L"*?<>\"", nameStart) != std::wstring::npos) return path;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return path;
    ::FindClose(search);
    return path.substr(0, nameStart) + found.cFileName;
}

// A file that another program has just opened (a virus scanner, the search indexer) can refuse a
// replacement for a moment; a few short waits ride that out.
bool moveOnto(const std::wstring& from, const std::wstring& to) {
    for (DWORD wait = 10;; wait *= 2) {
        if (::MoveFileExW(from.c_str(), to.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || wait > 80) {
            return false;
        }
        ::Sleep(wait);
    }
}

// A new temporary file in folder, removed again unless commit moves it onto its target.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& folder) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = win32Path(folder / (L".qm318-" + randomSuffix() + L".tmp"));
            handle_ = FileHandle(::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
            if (handle_.valid()) return;
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
        path_.clear();
    }
    ~TemporaryFile() {
        handle_.close();
        if (!path_.empty()) {
            setAttributes(path_, FILE_ATTRIBUTE_NORMAL);  // a read-only file cannot be deleted
            ::DeleteFileW(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE handle() const { return handle_.get(); }
    bool created() const { return handle_.valid(); }

    // Moves the file onto target, flushed to disk first when durable. A replaced file passes its
    // attributes on; a read-only one is replaced too (as a rename replaces it on POSIX) and the
    // new file is read-only in its turn.
    bool commit(const std::wstring& target, std::optional<DWORD> replacedAttributes, bool durable) {
        if ((durable && !::FlushFileBuffers(handle_.get())) || !handle_.close()) return false;
        if (!replacedAttributes) {
            if (!moveOnto(path_, target)) return false;
            path_.clear();
            return true;
        }
        const DWORD old = *replacedAttributes;
        setAttributes(path_, old & kKeptAttributes);  // best effort, as POSIX's fchmod
        // The API refuses to replace a read-only file: the mark comes off for the move and goes
        // back when the move fails.
        const bool unmarked = (old & FILE_ATTRIBUTE_READONLY) != 0 &&
                              setAttributes(target, old & ~FILE_ATTRIBUTE_READONLY);
        if (!moveOnto(path_, spellingOnDisk(target))) {
            if (unmarked) setAttributes(target, old);
            return false;
        }
        path_.clear();
        return true;
    }

private:
    std::wstring path_;
    FileHandle handle_;
};

// Creates or replaces target with what fill writes into the handle it is given. Readers see the
// old file or the new one, never a part; a durable replacement also survives a power cut.
bool replaceAtomically(const std::optional<fs::path>& target, bool durable,
                       const std::function<bool(HANDLE)>& fill) {
    if (!target) return false;
    const std::wstring targetPath = win32Path(*target);
    const DWORD old = ::GetFileAttributesW(targetPath.c_str());
    std::optional<DWORD> replaced;
    if (old != INVALID_FILE_ATTRIBUTES) {
        if ((old & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
        replaced = old;
    }
    TemporaryFile temporary(folderOf(*target));
    return temporary.created() && fill(temporary.handle()) &&
           temporary.commit(targetPath, replaced, durable);
}

}  // namespace

std::optional<fs::path> mapWindowsPath(std::string_view windowsPath) {
    if (windowsPath.empty() || windowsPath.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // The start: a drive ("D:\x" from its root, "D:x" from its current folder), a server and
    // share ("\\server\share\x", the first two names), the current drive's root ("\x"), or else
    // the current folder.
    std::wstring mapped;
    std::size_t rootNames = 0;
    std::string_view rest = windowsPath;
    if (rest.size() >= 2 && isAsciiLetter(rest[0]) && rest[1] == ':') {
        mapped = {wchar_t(rest[0]), L':'};
        rest.remove_prefix(2);
        if (!rest.empty() && isPathSeparator(rest.front())) mapped += L'\\';
    } else if (rest.size() >= 2 && isPathSeparator(rest[0]) && isPathSeparator(rest[1])) {
        mapped = L"\\\\";
        rootNames = 2;
    } else if (isPathSeparator(rest[0])) {
        mapped = L"\\";
    }
    const std::vector<std::string> names = splitGbkNames(rest);
    if (names.size() < rootNames) return std::nullopt;
    for (const std::string& gbkName : names) {
        const std::optional<std::u16string> name = windowsName(gbkName);
        if (!name) return std::nullopt;
        if (!mapped.empty() && mapped.back() != L'\\' && mapped.back() != L':') mapped += L'\\';
        mapped += wide(*name);
    }
    return fs::path(mapped);
}

// std::filesystem::canonical does not resolve links on Windows; the system does, for the file
// that an open handle reaches.
std::optional<fs::path> realPath(const fs::path& path) {
    const FileHandle opened(::CreateFileW(
        win32Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened.valid()) return std::nullopt;
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(opened.get(), real.data(),
                                                         DWORD(real.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return std::nullopt;
        if (length < real.size()) {
            real.resize(length);
            break;
        }
        real.resize(length);  // the size needed, its terminating zero included
    }
    // The answer has the long form's prefix: "\\?\C:\..." or "\\?\UNC\server\share\...".
    if (real.starts_with(L"\\\\?\\UNC\\")) return fs::path(L"\\\\" + real.substr(8));
    if (real.starts_with(L"\\\\?\\")) return fs::path(real.substr(4));
    return fs::path(real);
}

bool pathExists(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    if (!path) return false;
    const std::wstring api = win32Path(*path);
    const DWORD attributes = ::GetFileAttributesW(api.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
    // A symbolic link counts by what it points to: opening it follows the link.
    const FileHandle target(
        ::CreateFileW(api.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return target.valid();
}

std::optional<std::string> readFileBytes(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    std::error_code error;
    return path ? readWholeFile(*path, error) : std::nullopt;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    return replaceAtomically(target, true, [bytes](HANDLE file) { return writeAll(file, bytes); });
}

bool writeFileBytes(std::string_view windowsPath, std::string_view bytes) {
    return replaceAtomically(mapWindowsPath(windowsPath), false,
                             [bytes](HANDLE file) { return writeAll(file, bytes); });
}

namespace {

// Copies the rest of the file to out and closes it.
bool copyContents(RegularFile& in, HANDLE out) {
    std::error_code error;
    std::vector<char> buffer(kChunkSize);
    for (;;) {
        const std::optional<std::size_t> got = in.read(buffer.data(), buffer.size(), error);
        if (!got) return false;
        if (*got == 0) break;
        if (!writeAll(out, std::string_view(buffer.data(), *got))) return false;
    }
    // Closed before a replacement: Windows does not replace a file that is open, which the
    // source is when it is copied onto itself.
    in.close();
    return true;
}

bool copyOnto(const std::optional<fs::path>& source, const std::optional<fs::path>& destination) {
    std::error_code error;
    std::optional<RegularFile> in = source ? RegularFile::open(*source, error) : std::nullopt;
    if (!in) return false;
    return replaceAtomically(destination, false,
                             [&in](HANDLE out) { return copyContents(*in, out); });
}

// A new file at destination (CREATE_NEW: a name already taken is left alone) filled by fill;
// deleted again when fill or the close fails.
Creation createNewFile(const fs::path& destination, const std::function<bool(HANDLE)>& fill) {
    const std::wstring path = win32Path(destination);
    FileHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Creation::AlreadyThere
                                                                           : Creation::Failed;
    }
    if (fill(out.get()) && out.close()) return Creation::Made;
    out.close();
    ::DeleteFileW(path.c_str());
    return Creation::Failed;
}

}  // namespace

bool copyFileTo(std::string_view source, std::string_view destination) {
    return copyOnto(mapWindowsPath(source), mapWindowsPath(destination));
}

std::optional<std::vector<std::string>> systemNames(std::string_view relativeWindowsPath) {
    if (relativeWindowsPath.empty() || relativeWindowsPath.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const std::string& gbkName : splitGbkNames(relativeWindowsPath)) {
        const std::optional<std::u16string> name = windowsName(gbkName);
        if (!name) return std::nullopt;
        std::string utf8;
        utf16ToUtf8(*name, utf8, false);
        names.push_back(std::move(utf8));
    }
    return names;
}

Creation createFolder(const fs::path& folder) {
    if (::CreateDirectoryW(win32Path(folder).c_str(), nullptr)) return Creation::Made;
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? Creation::AlreadyThere : Creation::Failed;
}

Creation copyToNewFile(const fs::path& source, const fs::path& destination) {
    std::error_code error;
    std::optional<RegularFile> in = RegularFile::open(source, error);
    if (!in) return Creation::Failed;
    return createNewFile(destination, [&in](HANDLE out) { return copyContents(*in, out); });
}

Creation writeNewFile(const fs::path& destination, std::string_view bytes) {
    return createNewFile(destination, [bytes](HANDLE out) { return writeAll(out, bytes); });
}

bool copyFileOnto(const fs::path& source, const fs::path& destination) {
    return copyOnto(source, destination);
}

bool writeFileOnto(const fs::path& destination, std::string_view bytes) {
    return replaceAtomically(destination, false,
                             [bytes](HANDLE file) { return writeAll(file, bytes); });
}

bool makeFolder(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    if (!path) return false;
    const std::wstring api = win32Path(*path);
    if (::CreateDirectoryW(api.c_str(), nullptr)) return true;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    const DWORD attributes = ::GetFileAttributesW(api.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool deleteFile(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    // DeleteFileW never removes a folder, nor a read-only file.
    return path && ::DeleteFileW(win32Path(*path).c_str());
}

bool mayRewriteInPlace(const fs::path& file) {
    const std::wstring path = win32Path(file);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return false;
    }
    // Windows has no mode bits to look at: whether this user may write the file, and make a new
    // file beside it, is found by trying, without changing either.
    const FileHandle writable(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
    if (!writable.valid()) return false;
    const std::wstring probe = win32Path(folderOf(file) / (L".qm318-" + randomSuffix() + L".tmp"));
    const FileHandle created(::CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return created.valid();
}

fs::path entryIgnoringCase(const fs::path& folder, std::u8string_view name) {
    return folder / fs::path(name);
}

fs::path programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return fs::path(path).parent_path();
        }
        // Cut short: a long path. No path is longer than 32,767 units.
        if (path.size() > 32768) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace qm318
