#pragma once
// Files, folders and child processes named the way the data file and the window name them:
// Windows paths in GBK bytes, "\" (or "/") between the names, letter case not significant. A path
// is cut into names character by character (a "\" can be the second byte of a GBK character),
// empty names between doubled separators are skipped, and a path with a "." or ".." name is
// refused, so that no value can reach outside the folder it is joined to. Bytes that are not GBK
// become the replacement character U+FFFD in their name; they never make a separator or a dot
// name.
//
// On Linux a path maps onto the real tree: every name becomes UTF-8, and an existing file or
// folder is found whatever the letter case of each name (the exact spelling first, else the entry
// equal to it with ASCII letters compared without regard to case, the first in byte order when
// several are). Names that do not exist yet keep their spelling, so new files and folders are
// created as written. A path beginning with a separator starts at the root, any other one at the
// current working directory.
//
// On Windows every name becomes UTF-16 (code page 936), and the system finds it whatever its
// letter case. A path starts where Windows starts it: at a drive ("D:\x", or "D:x" from the
// drive's current folder), at a server's share ("\\server\share\x"), at the current drive's root
// ("\x"), or else at the current working directory. Trailing dots and blanks of a name are
// dropped, as Windows drops them, and a name that Windows would take for something else is
// refused: a device (CON, NUL, COM1, "nul.txt", ...), a name with ":" (a stream of another file),
// with wildcards or other characters Windows does not allow in names, or of nothing but dots and
// blanks. Paths longer than the API's old limit of 260 characters work.
//
// Nothing here throws: failures are false, -1 or nothing.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm318 {

// The names of the path in UTF-8, empty ones dropped, the same on every platform; nothing when the
// path is empty, holds a zero byte or has a "." or ".." name.
std::optional<std::vector<std::string>> windowsPathNames(std::string_view windowsPath);

// The real path, or nothing when the path is refused: empty, with a "." or ".." name, with a zero
// byte, or on Windows with a name that Windows would take for something else.
std::optional<std::filesystem::path> mapWindowsPath(std::string_view windowsPath);

// The real path of an existing file or folder, used as it is: absolute, with every symbolic link
// (on Windows also every junction) resolved, so that whether it lies within a folder can be told
// from its names. Nothing when it does not exist or cannot be resolved.
std::optional<std::filesystem::path> realPath(const std::filesystem::path& path);

// Whether a real path (see realPath) is the root or lies below it.
inline bool liesWithin(const std::filesystem::path& real, const std::filesystem::path& root) {
    return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
}

// True when a file or a folder is there (a symbolic link counts by what it points to).
bool pathExists(std::string_view windowsPath);

// The bytes of a regular file; nothing when it is missing, unreadable or not a regular file.
std::optional<std::string> readFileBytes(std::string_view windowsPath);

// Creates or replaces the file: the bytes go to a temporary file in the same folder, which then
// takes the target's place in one step (a rename, or on Linux a swap of the two names before the
// old file is removed), so readers see the old file or the new one, never a part. On failure
// the old file is untouched and no temporary file is left. A replaced file keeps its permission
// bits; on Windows its read-only, hidden and system attributes and the spelling of its name (a
// read-only file is replaced, as a rename replaces it on POSIX, and the new file is read-only).
// Exported files are not flushed to disk one by one: they can be exported again.
bool writeFileBytes(std::string_view windowsPath, std::string_view bytes);
// The same for a path of this system, used as it is (the tool's own files), and flushed to disk
// before the rename, so that a power cut leaves the old content or the new one.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Copies a regular file, creating or replacing the destination the way writeFileBytes does. False
// when the source is missing or not a regular file, or the destination's folder is missing.
bool copyFileTo(std::string_view source, std::string_view destination);

// Creates one folder. True when it was created or is already there as a folder; false when its
// parent is missing or a file has that name.
bool makeFolder(std::string_view windowsPath);

// For a caller that finds its folders once and keeps what it found (the export of many weapons):
// names as this system spells them, and files and folders at paths of this system, used as they
// are (no letter case looked up, no link checked).

// The names of a Windows path relative to a folder, as mapWindowsPath spells them on this system
// (UTF-8; on Windows with trailing dots and blanks dropped), before any letter case is looked up.
// Nothing when mapWindowsPath would refuse a path for one of them, or the path is empty.
std::optional<std::vector<std::string>> systemNames(std::string_view relativeWindowsPath);

// What making a new file or folder came to. AlreadyThere: something has the name (a file, a
// folder, a link, even one to nothing), and nothing was changed.
enum class Creation { Made, AlreadyThere, Failed };

// Makes one folder; its parent must be there.
Creation createFolder(const std::filesystem::path& folder);

// Creates a file that is not there yet, with the bytes of a regular file (copied by the system
// itself where it can) or the bytes given. On failure nothing of the new file is left. Unlike a
// replacement, a new file can be seen while it is written: it had no old content to keep.
Creation copyToNewFile(const std::filesystem::path& source,
                       const std::filesystem::path& destination);
Creation writeNewFile(const std::filesystem::path& destination, std::string_view bytes);

// copyFileTo and writeFileBytes for paths of this system: create or replace atomically.
bool copyFileOnto(const std::filesystem::path& source, const std::filesystem::path& destination);
bool writeFileOnto(const std::filesystem::path& destination, std::string_view bytes);

// Removes a file (a symbolic link itself, never what it points to); never removes a folder. On
// Windows a read-only file stays, as Windows keeps it.
bool deleteFile(std::string_view windowsPath);

// Whether a file may be rewritten in place: it is a file, and it and its folder are writable by
// this user and are not marked read-only (no write permission for the owner), which holds even for
// root, who may write anything. Windows has no mode bits: there the file must not have the
// read-only attribute, and the folder must take a new file.
bool mayRewriteInPlace(const std::filesystem::path& file);

// The entry of folder named name (UTF-8): spelled so, else equal to it but for ASCII letter case
// (the first such in byte order, as the path mapping takes it); folder / name when there is none,
// so that a new file is created as spelled. Windows finds names that way by itself.
std::filesystem::path entryIgnoringCase(const std::filesystem::path& folder,
                                        std::u8string_view name);

// The folder holding the running executable; empty when it cannot be found.
std::filesystem::path programFolder();

}  // namespace qm318
