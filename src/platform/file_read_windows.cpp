#include <algorithm>

#include "platform/file_handle_windows.h"
#include "platform/regular_file.h"

namespace qm318 {
namespace {

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// ReadFile takes a 32-bit count.
constexpr std::size_t kLargestRead = std::size_t(1) << 30;

}  // namespace

// A folder can be opened too (FILE_FLAG_BACKUP_SEMANTICS), so that it is told apart from a file
// that cannot be opened. Everything is shared: other programs may go on writing, renaming or
// replacing the file while it is read, as they may on POSIX.
std::optional<RegularFile> RegularFile::open(const std::filesystem::path& path,
                                             std::error_code& error) {
    FileHandle handle(::CreateFileW(
        win32Path(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.valid()) {
        error = lastWin32Error();
        return std::nullopt;
    }
    // A device (NUL, CON, a serial port) or a pipe is no disk file.
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
        error = std::make_error_code(std::errc::invalid_argument);
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
        error = lastWin32Error();
        return std::nullopt;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    return RegularFile(reinterpret_cast<std::intptr_t>(handle.release()));
}

void RegularFile::close() {
    if (handle_ != kClosed) ::CloseHandle(handleOf(std::exchange(handle_, kClosed)));
}

std::optional<std::uint64_t> RegularFile::size(std::error_code& error) const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(handle_), &size)) {
        error = lastWin32Error();
        return std::nullopt;
    }
    return std::uint64_t(std::max<LONGLONG>(size.QuadPart, 0));
}

std::optional<std::size_t> RegularFile::read(char* buffer, std::size_t size,
                                             std::error_code& error) {
    DWORD got = 0;
    if (!::ReadFile(handleOf(handle_), buffer, DWORD(std::min(size, kLargestRead)), &got,
                    nullptr)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
        error = lastWin32Error();
        return std::nullopt;
    }
    return got;
}

// A read with an offset of its own on a handle opened for synchronous reads: it waits until done,
// and reads on other threads at other offsets do not disturb it.
std::optional<std::size_t> RegularFile::readAt(std::uint64_t offset, char* buffer, std::size_t size,
                                               std::error_code& error) const {
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(handleOf(handle_), buffer, DWORD(std::min(size, kLargestRead)), &got, &at)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
        error = lastWin32Error();
        return std::nullopt;
    }
    return got;
}

bool RegularFile::rewind(std::error_code& error) {
    if (::SetFilePointerEx(handleOf(handle_), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return true;
    error = lastWin32Error();
    return false;
}

}  // namespace qm318
