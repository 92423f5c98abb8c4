#pragma once
// What the Windows files of the platform layer share: an owned handle, the form in which a path
// reaches the wide-character API, and Win32 error codes as the std::errc values that callers
// compare against (the same values the POSIX side gives).

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace qm318 {

// Closes a handle on every path out of a function.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~FileHandle() { close(); }
    FileHandle(FileHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    // Closes now and reports whether the close went well (it can report a late write error).
    bool close() {
        const HANDLE handle = release();
        return handle == INVALID_HANDLE_VALUE || handle == nullptr || ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// The path as the wide-character API takes it. A path too long for the API's plain form gets the
// "\\?\" prefix, which lifts the length limit; since the prefix also turns off the API's own
// clean-up of the path, the path is made absolute and clean first.
std::wstring win32Path(const std::filesystem::path& path);

// UTF-16 units as the wide-character API takes them (wchar_t is 16 bits on Windows).
inline std::wstring wide(std::u16string_view units) {
    return std::wstring(units.begin(), units.end());
}

// The error as a std::errc value where there is one, else as the system's code.
std::error_code win32Error(DWORD code);
inline std::error_code lastWin32Error() {
    return win32Error(::GetLastError());
}

}  // namespace qm318
