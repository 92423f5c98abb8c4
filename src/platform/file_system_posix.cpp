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

#include "platform/file_read.h"
#include "platform/regular_file.h"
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

    // Renames the file over target, flushed to disk first when durable.
    bool commit(const fs::path& target, bool durable) {
        if ((durable && ::fsync(fd_.get()) != 0) || !fd_.reset()) return false;
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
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
    if (!fill(temporary.fd()) || !temporary.commit(*target, durable)) return false;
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
    std::error_code error;
    std::optional<RegularFile> in = from ? RegularFile::open(*from, error) : std::nullopt;
    if (!in) return false;
    return replaceAtomically(mapWindowsPath(destination), false, [&in, &error](int out) {
        std::vector<char> buffer(kChunkSize);
        for (;;) {
            const std::optional<std::size_t> got = in->read(buffer.data(), buffer.size(), error);
            if (!got || *got == 0) return got.has_value();
            if (!writeAll(out, std::string_view(buffer.data(), *got))) return false;
        }
    });
}

bool makeFolder(std::string_view windowsPath) {
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    if (!path) return false;
    if (::mkdir(path->c_str(), 0777) == 0) return true;
    std::error_code error;
    return errno == EEXIST && fs::is_directory(*path, error);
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
