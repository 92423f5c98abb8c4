#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "platform/file_read.h"
#include "platform/windows_path.h"
#include "text/gbk_text.h"

namespace qm318 {
namespace fs = std::filesystem;

namespace {

// The entry of folder spelled name, else the first in byte order equal to it with ASCII letters
// compared without regard to case; nothing when there is none or the folder cannot be listed.
std::optional<std::string> findEntry(const fs::path& folder, const std::string& name) {
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    struct stat info {};
    if (::lstat((where / name).c_str(), &info) == 0) return name;

    std::optional<std::string> best;
    std::error_code error;
    for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().native();
        // std::string compares bytes as unsigned char, which gives byte order.
        if (equalsIgnoringAsciiCase(entry, name) && (!best || entry < *best)) best = entry;
    }
    return best;
}

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    void release() { fd_ = -1; }
    // Closes now and reports whether the close went well (it can report a late write error).
    bool reset() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(std::size_t(put));
    }
    return true;
}

constexpr std::size_t kChunkSize = std::size_t(1) << 16;

// A regular file opened for reading, its status in info; -1 when the path names anything else or
// cannot be opened. O_NONBLOCK keeps the open of a FIFO from waiting for a writer (the check then
// turns it away); it changes nothing for a regular file.
int openRegularFile(const fs::path& path, struct stat& info) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const int opened = fd.get();
    fd.release();
    return opened;
}

bool copyThroughBuffer(int in, int out) {
    // Reads block as usual from here on.
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    std::vector<char> buffer(kChunkSize);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        if (!writeAll(out, std::string_view(buffer.data(), std::size_t(got)))) return false;
    }
}

// Copies the rest of a regular file to out, up to its end. The kernel copies it where the file
// systems allow (copy_file_range), without the bytes passing through this process; else a buffer
// does. A file that says it is empty is read all the same: some (in /proc, say) are not.
bool copyContents(int in, const struct stat& info, int out) {
    if (info.st_size > 0) {
        for (;;) {
            const ssize_t copied =
                ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
            if (copied > 0) continue;
            if (copied == 0) return true;
            if (errno == EINTR) continue;
            // Not between these files or not on this kernel: the buffer goes on from where the
            // kernel stopped, since both offsets moved with what it copied.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                errno != EAGAIN) {
                return false;
            }
            break;
        }
    }
    return copyThroughBuffer(in, out);
}

std::string randomSuffix() {
    thread_local std::mt19937_64 generator(
        std::random_device{}() ^ std::uint64_t(::getpid()) ^
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

// A new temporary file in folder, removed again unless commit renames it onto its target.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& folder) : fd_(create(folder, path_)) {}
    ~TemporaryFile() {
        fd_.reset();
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_.get(); }

    // Puts the file in target's place, flushed to disk first when durable.
    bool commit(const fs::path& target, bool durable, bool replacing) {
        if ((durable && ::fsync(fd_.get()) != 0) || !fd_.reset()) return false;
        // A file that need not survive a power cut takes the place of the one it replaces by
        // swapping names with it, as atomically as a rename over it would; the old file, under
        // the temporary name now, is then removed. A rename over a file would make ext4 write the
        // new file out at once (auto_da_alloc, its guard for files replaced without a flush),
        // which an export of many files pays for dearly. Where the file system cannot swap names
        // (or the old file has gone), the rename does it.
        if (!durable && replacing && exchange(target)) {
            if (::unlink(path_.c_str()) == 0 || errno == ENOENT) {
                path_.clear();
                return true;
            }
            // What was there has become a folder since it was looked at: it goes back.
            exchange(target);
            return false;
        }
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    bool exchange(const fs::path& target) const {
        return ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0;
    }

    // The descriptor of a new file with a name not taken yet, its path in path; -1 and an empty
    // path when it cannot be made.
    static int create(const fs::path& folder, fs::path& path) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            path = folder / (".qm318-" + randomSuffix() + ".tmp");
            // 0666 lets the umask decide the bits, as for any file the user creates.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) return fd;
            if (errno != EEXIST) break;
        }
        path.clear();
        return -1;
    }

    fs::path path_;  // declared before fd_: create sets it while fd_ is initialised
    Descriptor fd_;
};

// Best effort: makes a rename in folder survive a crash; the file itself is already on disk.
void syncFolder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// Creates or replaces target with what fill writes into the descriptor it is given. Readers see the
// old file or the new one, never a part; a durable replacement also survives a power cut.
bool replaceAtomically(const std::optional<fs::path>& target, bool durable,
                       const std::function<bool(int)>& fill) {
    if (!target) return false;
    struct stat old {};
    const bool replacing = ::stat(target->c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) return false;

    const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
    TemporaryFile temporary(folder);
    if (temporary.fd() < 0) return false;
    // Best effort: some file systems (FAT mounts, say) refuse permission changes.
    if (replacing && S_ISREG(old.st_mode)) ::fchmod(temporary.fd(), old.st_mode & 07777);
    if (!fill(temporary.fd()) || !temporary.commit(*target, durable, replacing)) return false;
    if (durable) syncFolder(folder);
    return true;
}

}  // namespace

std::optional<fs::path> mapWindowsPath(std::string_view windowsPath) {
    const std::optional<std::vector<std::string>> names = windowsPathNames(windowsPath);
    if (!names) return std::nullopt;
    fs::path resolved = isPathSeparator(windowsPath.front()) ? fs::path("/") : fs::path();
    // Once a name is missing, nothing below it can exist, so the rest is taken as spelled.
    bool lookingUp = true;
    for (const std::string& name : *names) {
        std::optional<std::string> found;
        if (lookingUp) found = findEntry(resolved, name);
        lookingUp = found.has_value();
        resolved /= found.value_or(name);
    }
    return resolved;
}

std::optional<fs::path> realPath(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (error) return std::nullopt;
    return real;
}

bool pathExists(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    std::error_code error;
    return path && fs::exists(fs::status(*path, error));
}

std::optional<std::string> readFileBytes(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    std::error_code error;
    return path ? readWholeFile(*path, error) : std::nullopt;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    return replaceAtomically(target, true, [bytes](int fd) { return writeAll(fd, bytes); });
}

bool writeFileBytes(std::string_view windowsPath, std::string_view bytes) {
    return replaceAtomically(mapWindowsPath(windowsPath), false,
                             [bytes](int fd) { return writeAll(fd, bytes); });
}

bool copyFileTo(std::string_view source, std::string_view destination) {
    const std::optional<fs::path> from = mapWindowsPath(source);
    struct stat info {};
    const Descriptor in(from ? openRegularFile(*from, info) : -1);
    if (in.get() < 0) return false;
    return replaceAtomically(mapWindowsPath(destination), false,
                             [&in, &info](int out) { return copyContents(in.get(), info, out); });
}

bool makeFolder(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    if (!path) return false;
    if (::mkdir(path->c_str(), 0777) == 0) return true;
    std::error_code error;
    return errno == EEXIST && fs::is_directory(*path, error);
}

std::optional<std::vector<std::string>> systemNames(std::string_view relativeWindowsPath) {
    return windowsPathNames(relativeWindowsPath);
}

Creation createFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0777) == 0) return Creation::Made;
    return errno == EEXIST ? Creation::AlreadyThere : Creation::Failed;
}

namespace {

// A new file at destination (O_EXCL: a link there, even to nothing, counts as taken) filled by
// fill; removed again when fill or the close fails.
Creation createNewFile(const fs::path& destination, const std::function<bool(int)>& fill) {
    // 0666 lets the umask decide the bits, as for any file the user creates.
    Descriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.get() < 0) return errno == EEXIST ? Creation::AlreadyThere : Creation::Failed;
    if (fill(out.get()) && out.reset()) return Creation::Made;
    out.reset();
    ::unlink(destination.c_str());
    return Creation::Failed;
}

}  // namespace

Creation copyToNewFile(const fs::path& source, const fs::path& destination) {
    struct stat info {};
    const Descriptor in(openRegularFile(source, info));
    if (in.get() < 0) return Creation::Failed;
    return createNewFile(destination,
                         [&in, &info](int out) { return copyContents(in.get(), info, out); });
}

Creation writeNewFile(const fs::path& destination, std::string_view bytes) {
    return createNewFile(destination, [bytes](int out) { return writeAll(out, bytes); });
}

bool copyFileOnto(const fs::path& source, const fs::path& destination) {
    struct stat info {};
    const Descriptor in(openRegularFile(source, info));
    if (in.get() < 0) return false;
    return replaceAtomically(destination, false,
                             [&in, &info](int out) { return copyContents(in.get(), info, out); });
}

bool writeFileOnto(const fs::path& destination, std::string_view bytes) {
    return replaceAtomically(destination, false, [bytes](int out) { return writeAll(out, bytes); });
}

bool deleteFile(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    // unlink never removes a folder: it fails with EISDIR.
    return path && ::unlink(path->c_str()) == 0;
}

bool mayRewriteInPlace(const fs::path& file) {
    const auto writable = [](const fs::path& path, bool folder) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) == folder &&
               (info.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
    };
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    return writable(file, false) && writable(folder, true);
}

fs::path entryIgnoringCase(const fs::path& folder, std::u8string_view name) {
    const std::string spelled(name.begin(), name.end());
    return folder / findEntry(folder, spelled).value_or(spelled);
}

fs::path programFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable.parent_path();
}

}  // namespace qm318
