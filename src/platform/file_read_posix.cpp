/*
 * POSIX side of RegularFile: the class keeps an open descriptor in handle_, and every method
 * passes it to a system call after converting it to int. Failures come back as an empty optional
 * or false, with error taken from errno in the generic category. Reads that a signal interrupts
 * (EINTR) are tried again.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/regular_file.h"

namespace qm318 {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

}  // namespace

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the check on the open descriptor
// then turns it away, and reads of the regular file block as usual.
std::optional<RegularFile> RegularFile::open(const std::filesystem::path& path,
                                             std::error_code& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = lastError();
        return std::nullopt;
    }
    // From here file owns fd, so each early return below closes it through the destructor.
    RegularFile file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = lastError();
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        // A directory gives is_a_directory, while a FIFO, socket or device gives invalid_argument.
        error = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                           : std::errc::invalid_argument);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
}

void RegularFile::close() {
    // handle_ becomes kClosed before the close, so a second call or the destructor does nothing.
    if (handle_ != kClosed) ::close(int(std::exchange(handle_, kClosed)));
}

std::optional<std::uint64_t> RegularFile::size(std::error_code& error) const {
    struct stat info {};
    if (::fstat(int(handle_), &info) != 0) {
        error = lastError();
        return std::nullopt;
    }
    // A negative st_size is clamped to 0.
    return std::uint64_t(std::max<off_t>(info.st_size, 0));
}

std::optional<std::size_t> RegularFile::read(char* buffer, std::size_t size,
                                             std::error_code& error) {
    for (;;) {
        const ssize_t got = ::read(int(handle_), buffer, size);
        // A result of 0 means end of file, which readInto relies on to stop.
        if (got >= 0) return std::size_t(got);
        if (errno != EINTR) {
            error = lastError();
            return std::nullopt;
        }
    }
}

std::optional<std::size_t> RegularFile::readAt(std::uint64_t offset, char* buffer, std::size_t size,
                                               std::error_code& error) const {
    for (;;) {
        // pread leaves the shared file offset alone, so read and rewind are unaffected.
        const ssize_t got = ::pread(int(handle_), buffer, size, off_t(offset));
        if (got >= 0) return std::size_t(got);
        if (errno != EINTR) {
            error = lastError();
            return std::nullopt;
        }
    }
}

bool RegularFile::rewind(std::error_code& error) {
    // lseek returns the new offset, so only 0 means success here.
    if (::lseek(int(handle_), 0, SEEK_SET) == 0) return true;
    error = lastError();
    return false;
}

}  // namespace qm318
