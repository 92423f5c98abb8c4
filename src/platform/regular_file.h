#pragma once
// A regular file open for reading: the one kind of file this tool reads. A folder, a device or a
// pipe is turned away when it is opened (a device could be endless), and opening never waits (on
// POSIX, a FIFO nobody writes to would otherwise block the open for ever).
//
// Errors are std::errc values, the same on every platform, since callers compare against them:
// no_such_file_or_directory, is_a_directory, invalid_argument (anything else that is not a
// regular file), permission_denied, file_too_large, not_enough_memory, and others as the system
// reports them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace qm318 {

class RegularFile {
public:
    // Nothing, with the reason in error, when the path is not a regular file that can be read.
    static std::optional<RegularFile> open(const std::filesystem::path& path,
                                           std::error_code& error);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // The file's size now.
    std::optional<std::uint64_t> size(std::error_code& error) const;
    // Reads up to size bytes into buffer: the number read, 0 at the end of the file, nothing on
    // an error.
    std::optional<std::size_t> read(char* buffer, std::size_t size, std::error_code& error);
    // Reads up to size bytes at the offset; several threads may read at their own offsets at
    // once (where read then goes on from is not defined). The number read, 0 at the end of the
    // file, nothing on an error.
    std::optional<std::size_t> readAt(std::uint64_t offset, char* buffer, std::size_t size,
                                      std::error_code& error) const;
    // Goes back to the file's start.
    bool rewind(std::error_code& error);
    // Closes the file now (nothing is read after this).
    void close();

private:
    explicit RegularFile(std::intptr_t handle) : handle_(handle) {}

    std::intptr_t handle_;  // a descriptor on POSIX, a HANDLE on Windows; kClosed when closed
    static constexpr std::intptr_t kClosed = -1;
};

}  // namespace qm318
