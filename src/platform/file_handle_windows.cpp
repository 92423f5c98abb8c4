/*
 * Turns paths and error codes into the forms the Windows platform files need. A short or already
 * prefixed path stays as it is; any other is made absolute through fullPathOf and given the
 * verbatim prefix. Win32 codes map onto std::errc values, and any other code stays a system error.
 */
#include "platform/file_handle_windows.h"

#include <string_view>

namespace qm318 {
namespace {

// Below this many units a path goes to the API as it is. CreateDirectoryW allows the least:
// MAX_PATH less room for an 8.3 file name.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool hasPrefix(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The absolute, clean form of the path; empty when there is none.
std::wstring fullPathOf(const std::wstring& path) {
    // Room for the path plus MAX_PATH units as a first guess; a larger need is met by the loop.
    std::wstring full(path.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0) return {};
        // A length below the buffer's size counts the characters written without the terminating
        // zero, which means success.
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // the size needed, its terminating zero included
    }
}

}  // namespace

std::wstring win32Path(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    if (native.size() < kPlainPathLimit || hasPrefix(native, L"\\\\?\\") ||
        hasPrefix(native, L"\\\\.\\")) {
        return native;
    }
    const std::wstring full = fullPathOf(native);
    // With no full path the original goes through unchanged; a result that already carries a
    // prefix needs none added.
    if (full.empty() || hasPrefix(full, L"\\\\?\\") || hasPrefix(full, L"\\\\.\\")) {
        return full.empty() ? native : full;
    }
    // A share path takes the UNC form: \\srv\share\a becomes \\?\UNC\srv\share\a, its two leading
    // backslashes dropped.
    if (hasPrefix(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::error_code win32Error(DWORD code) {
    using std::errc;
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY: return std::make_error_code(errc::no_such_file_or_directory);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD: return std::make_error_code(errc::permission_denied);
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_COMMITMENT_LIMIT: return std::make_error_code(errc::not_enough_memory);
        case ERROR_FILE_TOO_LARGE: return std::make_error_code(errc::file_too_large);
        case ERROR_FILENAME_EXCED_RANGE: return std::make_error_code(errc::filename_too_long);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return std::make_error_code(errc::no_space_on_device);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return std::make_error_code(errc::file_exists);
        case ERROR_WRITE_PROTECT: return std::make_error_code(errc::read_only_file_system);
        case ERROR_DIR_NOT_EMPTY: return std::make_error_code(errc::directory_not_empty);
        case ERROR_INVALID_HANDLE: return std::make_error_code(errc::bad_file_descriptor);
        case ERROR_INVALID_PARAMETER: return std::make_error_code(errc::invalid_argument);
        // Any other code keeps its own value, in the system category.
        default: return {int(code), std::system_category()};
    }
}

}  // namespace qm318
