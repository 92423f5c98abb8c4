// What the file layer does on Windows only: GBK paths become UTF-16 names, drives, servers and the
// drive's root start a path, names Windows cannot hold are refused, long paths work, a replaced
// file keeps its attributes, a replacement that Windows refuses leaves everything as it was, and
// child processes get their arguments and environment exactly as given.

#include "platform/file_system.h"
#include "platform/process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/file_read.h"
#include "platform/file_system_fixture.h"

namespace qm318::file_system_test {
namespace {

using namespace std::string_literals;

// The mapped path in Windows' own form, "<refused>" when the path is refused.
std::wstring mappedWide(std::string_view windowsPath) {
    // mapWindowsPath gives an empty optional for a refused path. The marker string lets refused
    // and mapped paths be compared in one EXPECT_EQ, and shows up readably in failure output.
    // native() is the wide form on Windows, so expected values are wide literals.
    const std::optional<fs::path> path = mapWindowsPath(windowsPath);
    return path ? path->native() : L"<refused>";
}

// Each case maps a path and compares it with the exact wide string. Forward slashes become
// backslashes. Doubled separators collapse to one, except the pair that starts a server path. A
// trailing separator is dropped except after a drive's colon, and letter case is kept.
TEST(WindowsPaths, StartAtADriveAServerTheDrivesRootOrTheWorkingFolder) {
    struct Case {
        std::string windows;
        std::wstring expected;
    };
    // A lone separator, as in "/" and "\\Models\\x", stays a path from the root of the current
    // drive. "\\\\\\server" keeps only two leading separators.
    const std::vector<Case> cases = {
        {"C:\\Models\\PlayerView", L"C:\\Models\\PlayerView"},
        {"c:/models//playerview/", L"c:\\models\\playerview"},
        {"D:\\", L"D:\\"},
        // A drive without a separator is the drive's current folder, as Windows reads it.
        {"D:", L"D:"},
        {"D:Models\\x", L"D:Models\\x"},
        {"\\Models\\x", L"\\Models\\x"},
        {"/", L"\\"},
        {"\\\\server\\share\\Models", L"\\\\server\\share\\Models"},
        {"//server/share", L"\\\\server\\share"},
        {"\\\\\\server\\\\share\\x", L"\\\\server\\share\\x"},
        {"Models\\\\x", L"Models\\x"},
        // Windows drops trailing dots and blanks; the mapping drops them too.
        {"Models. \\x.txt.", L"Models\\x.txt"},
        {" lead\\x", L" lead\\x"},
        {"Models\\...x", L"Models\\...x"},
        // GBK names become the same characters; a "\" second byte stays inside its name.
        {kUnpackGbk + "\\" + kBackslashTrailGbk + "\\" + kNewGbk + ".txt", L"解包\\乗\\新.txt"},
        // Bytes that are not GBK become U+FFFD, never a separator.
        {"ab\x81/x", L"ab\uFFFD\\x"},
        {"\x81 \\x", L"\uFFFD\\x"},
        // Names that only begin like a device's.
        {"nul1\\console\\com10\\lpt\\auxiliary.txt", L"nul1\\console\\com10\\lpt\\auxiliary.txt"},
    };
    // Streaming c.windows names the failing input; EXPECT lets the loop go on and report every
    // failing case, not just the first.
    for (const Case& c : cases)
        EXPECT_EQ(mappedWide(c.windows), c.expected) << c.windows;
}

// Names that Windows would read as something else than a file of that name in that folder: a
// device, a stream of another file, wildcards, the folder itself, or a server without a share.
TEST(WindowsPaths, RefuseNamesThatWindowsWouldReadAsSomethingElse) {
    // These are refused: colons anywhere but after a drive letter, wildcard and redirection
    // characters, control bytes and device names in any case, even with an extension or trailing
    // blanks. So are names that trimming trailing dots and blanks would leave empty, "..", a
    // server with no share, and paths starting with "\\\\?\\" or "\\\\.\\".
    const std::vector<std::string> refused = {
        "x\\a:b",
        "C:\\Models\\pv.ltb:stream",
        "a*",
        "a?",
        "a<b",
        "a>b",
        "a|b",
        "a\"b",
        "a\x01z",
        "NUL",
        "C:\\Models\\nul.txt",
        "Com1",
        "LPT9.log",
        "CON ",
        "aux .txt",
        "conin$",
        "...",
        " ",
        ". .",
        "Models\\..",
        "Models\\. \\x",
        "\\\\server",
        "\\\\server\\",
        "\\\\?\\C:\\x",
        "\\\\.\\C:",
        "\\\\.\\pipe\\x",
        "C\x81:",
    };
    // Every entry is checked even after one fails, and the path is streamed so the failing one is
    // named.
    for (const std::string& path : refused)
        EXPECT_EQ(mappedWide(path), L"<refused>") << path;
}

// The GBK bytes must land on disk as the same Unicode characters, checked through std::filesystem
// with the wide names. The lookups with ".TXT" still find and read the file because Windows
// compares names without regard to case.
TEST_F(FileSystemTest, AGbkNameIsTheSameCharactersOnDisk) {
    const std::string folder = "\xd6\xd0\xce\xc4 \xc4\xa3\xd0\xcd";  // 中文 模型
    ASSERT_TRUE(makeFolder(win(folder)));
    ASSERT_TRUE(writeFileBytes(win(folder + "\\" + kNewGbk + ".txt"), "x"));
    EXPECT_TRUE(fs::is_regular_file(dir_.path() / L"中文 模型" / L"新.txt"));
    EXPECT_TRUE(pathExists(win(folder + "\\" + kNewGbk + ".TXT")));
    EXPECT_EQ(readFileBytes(win(folder + "\\" + kNewGbk + ".TXT")), "x");
}

// The fixture's files are reached three more ways: from the root of the current drive with no
// letter, relative to the drive's current folder (letter and colon with no separator), and with
// the drive letter in the other case.
TEST_F(FileSystemTest, PathsFromTheDrivesRootOrItsCurrentFolder) {
    const std::string absolute = utf8Of(dir_.path());
    // Guards the assumption that the fixture folder starts with a drive letter, not a server, so
    // the substrings below split it as their comments show.
    ASSERT_EQ(absolute.substr(1, 2), ":\\") << absolute;
    const std::string drive = absolute.substr(0, 2);  // "C:"
    const std::string fromRoot = absolute.substr(2);  // "\users\...\qm318-test-..."
    // XOR with 0x20 flips the case of an ASCII letter: 'C' (0x43) becomes 'c' (0x63) and back.
    const std::string otherCase = char(drive[0] ^ 0x20) + absolute.substr(1);  // "c:\users..."
    // A drive-relative path such as "C:MODELS\\..." is read against the current folder on that
    // drive, so the fixture folder is made current for the reads and the write below.
    const WorkingFolder inside(dir_.path());
    EXPECT_EQ(readFileBytes(fromRoot + "\\Models\\PlayerView\\PV-M4A1.LTB"), kModelBytes);
    // drive + "MODELS\\..." gives "C:MODELS\\...", with no separator after the colon; the name's
    // case also differs from the file on disk.
    EXPECT_EQ(readFileBytes(drive + "MODELS\\PlayerView\\pv-m4a1.ltb"), kModelBytes);
    EXPECT_EQ(readFileBytes(otherCase + "\\Models\\PlayerView\\pv-m4a1.ltb"), kModelBytes);
    EXPECT_TRUE(writeFileBytes(drive + "Models\\New.txt", "new"));
    // The write through the drive-relative form must land in the fixture's own Models folder,
    // checked through its real path.
    EXPECT_EQ(readBytes(real("Models/New.txt")), "new");
}

// Calls visit with the name and attributes of every entry of a folder whose path may be too long
// for std::filesystem.
void forEachEntry(const std::wstring& folder,
                  const std::function<void(const std::wstring&, DWORD)>& visit) {
    // The "\\*" pattern lists every entry of the folder. If the first call fails, for example on a
    // missing folder, nothing is visited. Callers pass the "\\\\?\\" form so paths beyond MAX_PATH
    // are accepted.
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // "." and ".." are skipped so that visit sees only real children; otherwise the recursive
        // removal would walk back up.
        if (name != L"." && name != L"..") visit(name, found.dwFileAttributes);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// The names are sorted so that the comparison does not depend on the order FindNextFileW returns
// entries.
std::vector<std::string> namesInLongFolder(const std::wstring& folder) {
    std::vector<std::string> names;
    forEachEntry(folder, [&](const std::wstring& name, DWORD) { names.push_back(utf8Of(name)); });
    std::sort(names.begin(), names.end());
    return names;
}

// Removes such a folder and everything in it, deepest first.
void removeLongTree(const std::wstring& folder) {
    // Subfolders are emptied and removed before the folder itself, because RemoveDirectoryW
    // refuses a folder that still has entries. Failures are not reported here; the test checks the
    // result with fs::exists afterwards.
    forEachEntry(folder, [&](const std::wstring& name, DWORD attributes) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            removeLongTree(folder + L"\\" + name);
        } else {
            ::DeleteFileW((folder + L"\\" + name).c_str());
        }
    });
    ::RemoveDirectoryW(folder.c_str());
}

// Each level adds "\\level N " plus 32 letters, 42 characters. Eight levels add 336 characters, so
// the path passes MAX_PATH (260) whatever the fixture folder's length.
TEST_F(FileSystemTest, PathsLongerThanTheOldLimitOfTheApiWork) {
    std::string folder = win("Empty");
    for (int level = 0; level < 8; ++level) {
        folder += "\\level " + std::to_string(level) + " " + std::string(32, 'n');
        // Streaming the size shows how long the path was when folder creation failed.
        ASSERT_TRUE(makeFolder(folder)) << folder.size();
    }
    ASSERT_GT(folder.size(), std::size_t(MAX_PATH));
    // The raw Win32 listing below needs the "\\\\?\\" prefix to accept a path this long; the
    // optional is dereferenced because these plain names map.
    const std::wstring longForm = L"\\\\?\\" + mapWindowsPath(folder)->native();
    const std::string file = folder + "\\File.bin";
    EXPECT_TRUE(writeFileBytes(file, bigContent()));
    EXPECT_TRUE(pathExists(file));
    EXPECT_EQ(readFileBytes(file), bigContent());
    EXPECT_TRUE(copyFileTo(file, folder + "\\Copy.bin"));
    // Reading the copy under an upper-case name checks both the long-path copy and case-blind
    // lookup.
    EXPECT_EQ(readFileBytes(folder + "\\COPY.BIN"), bigContent());
    EXPECT_TRUE(writeFileAtomically(*mapWindowsPath(file), "atomic"));
    EXPECT_EQ(readFileBytes(file), "atomic");
    // A plain writable file may be rewritten in place; the read-only test below expects the
    // opposite.
    EXPECT_TRUE(mayRewriteInPlace(*mapWindowsPath(file)));
    std::error_code error;
    EXPECT_EQ(readWholeFile(*mapWindowsPath(folder + "\\copy.bin"), error), bigContent());
    EXPECT_EQ(namesInLongFolder(longForm), (std::vector<std::string>{"Copy.bin", "File.bin"}));
    EXPECT_TRUE(deleteFile(file));
    EXPECT_FALSE(pathExists(file));
    // The tree is removed through the prefixed path, because its depth is beyond MAX_PATH; only
    // the short top folder is then checked.
    removeLongTree(L"\\\\?\\" + real("Empty").native());
    EXPECT_FALSE(fs::exists(real("Empty")));
}

DWORD attributesOf(const fs::path& file) {
    return ::GetFileAttributesW(file.c_str());
}

// As a rename replaces a file whatever its mode on POSIX and the new file keeps the mode, a
// read-only or hidden file is replaced and the new file is read-only or hidden in its turn.
TEST_F(FileSystemTest, AReplacedFileKeepsItsReadOnlyAndHiddenAttributes) {
    // file and target name the same file: one as a real path, the other as a Windows path in
    // different case.
    const fs::path file = real("Models/PlayerView/pv-m4a1.ltb");
    const std::string target = win("MODELS\\PlayerView\\PV-M4A1.LTB");
    constexpr DWORD kMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    // SetFileAttributesW replaces all the attributes, so the file ends up exactly read-only and
    // hidden.
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), kMarks));
    EXPECT_FALSE(mayRewriteInPlace(file));
    // Each operation replaces the marked file and must succeed despite the read-only mark.
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"write", [&] { return writeFileBytes(target, "written"); }},
        {"copy", [&] { return copyFileTo(win("dup\\abc.txt"), target); }},
        {"atomic write", [&] { return writeFileAtomically(file, "atomic"); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(operation());
        EXPECT_EQ(attributesOf(file) & kMarks, kMarks);
        // The folder still holds only the one file, under its original lower-case name. So the
        // upper-case target did not rename it, and no temporary or backup file was left behind.
        EXPECT_EQ(namesIn(real("Models/PlayerView")), std::vector<std::string>{"pv-m4a1.ltb"});
    }
    // The atomic write ran last, so its bytes are what the file now holds.
    EXPECT_EQ(readBytes(file), "atomic");
    EXPECT_FALSE(deleteFile(target)) << "Windows keeps a read-only file from being deleted";
    EXPECT_EQ(readBytes(file), "atomic");
    // The marks come only from the file being replaced; a file that did not exist before is
    // created without them.
    ASSERT_TRUE(writeFileBytes(win("Models\\PlayerView\\Fresh.txt"), "fresh"));
    EXPECT_EQ(attributesOf(real("Models/PlayerView/Fresh.txt")) & kMarks, 0u)
        << "a new file gets no marks";
}

// Another program holds the file open and lets others read it but not replace it.
TEST_F(FileSystemTest, AReplacementWindowsRefusesLeavesTheOldFileAndNoTemporaryFile) {
    // Big.bin gives the copy a source whose bytes differ from the held file's.
    write("Big.bin", bigContent());
    const fs::path file = real("Models/PlayerView/pv-m4a1.ltb");
    const std::string target = win("Models\\PlayerView\\PV-M4A1.LTB");
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"write", [&] { return writeFileBytes(target, bigContent()); }},
        {"copy", [&] { return copyFileTo(win("big.bin"), target); }},
        {"atomic write", [&] { return writeFileAtomically(file, bigContent()); }},
    };
    // The first pass uses a plain file, the second a read-only one, so refusal is checked both
    // when the file could be rewritten in place and when it could not. FILE_ATTRIBUTE_NORMAL
    // clears every other mark.
    for (const DWORD marks : {DWORD(FILE_ATTRIBUTE_NORMAL), DWORD(FILE_ATTRIBUTE_READONLY)}) {
        ASSERT_TRUE(::SetFileAttributesW(file.c_str(), marks));
        // The snapshot is taken before the handle is opened, and every failed operation must leave
        // the tree equal to it, with no temporary file.
        const auto before = tree();
        // Sharing only FILE_SHARE_READ makes Windows refuse any other open for writing or deletion
        // while this handle is open, so every replacement must fail.
        HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(name) +
                         (marks == FILE_ATTRIBUTE_READONLY ? ", read-only" : ""));
            EXPECT_FALSE(operation());
            EXPECT_EQ(tree(), before);
            // A failed replacement must also leave the read-only mark exactly as it was set for
            // this pass.
            EXPECT_EQ(attributesOf(file) & FILE_ATTRIBUTE_READONLY,
                      marks & FILE_ATTRIBUTE_READONLY);
        }
        ::CloseHandle(held);
    }
    // The file is still read-only from the second pass; the write succeeds anyway, as in the test
    // above.
    EXPECT_TRUE(writeFileBytes(target, "new")) << "once the file is let go, the write succeeds";
    EXPECT_EQ(readBytes(file), "new");
}

// A device or a pipe is never read as a file, and opening a pipe does not wait for its writer.
TEST(ReadWholeFileOnWindows, RefusesDevicesAndPipes) {
    // The process id makes the pipe name differ between test runs that happen at the same time.
    const std::wstring pipeName =
        L"\\\\.\\pipe\\qm318-test-" + std::to_wstring(::GetCurrentProcessId());
    // One instance with no client connected; reading it would wait for a writer, so the test would
    // hang unless the pipe is refused before it is read.
    const HANDLE pipe = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // NUL is tried in its plain and its "\\\\.\\" forms, and the pipe by its full name.
    for (const std::wstring& path : {std::wstring(L"NUL"), std::wstring(L"\\\\.\\NUL"), pipeName}) {
        std::error_code error;
        EXPECT_FALSE(readWholeFile(path, error).has_value());
        // The refusal must be invalid_argument, not a missing-file or read error.
        EXPECT_EQ(error, std::errc::invalid_argument) << error.message();
    }
    ::CloseHandle(pipe);
}

// The records the echo program wrote, by kind, in order.
std::multimap<char, std::string> recordsIn(const std::string& bytes) {
    // Each record is a kind byte, then text, then a NUL; "Aplain\0" gives ('A', "plain"). A
    // multimap inserts equal keys after the existing ones, so each kind keeps the order the
    // program wrote.
    std::multimap<char, std::string> records;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\0', start);
        records.emplace(bytes[start], bytes.substr(start + 1, end - start - 1));
        start = end + 1;
    }
    return records;
}

std::vector<std::string> recordsOf(const std::multimap<char, std::string>& records, char kind) {
    std::vector<std::string> found;
    // equal_range yields one kind's records in the order they were written.
    const auto [from, to] = records.equal_range(kind);
    for (auto it = from; it != to; ++it)
        found.push_back(it->second);
    return found;
}

class RunAndWaitTest : public ::testing::Test {
protected:
    // Starts the echo program found at program (a GBK path) with arguments; the records it wrote.
    std::multimap<char, std::string> echo(const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& environment = {}) {
        // The old output is removed so that a second echo call in the same test cannot read the
        // first call's records.
        const fs::path output = dir_.path() / "echo.out";
        fs::remove(output);
        // The output file is the child's first argument; the test's own arguments follow it.
        std::vector<std::string> argv = {program, utf8Of(output)};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // A nonzero exit code fails the test, but the records are still read so later checks show
        // what arrived.
        EXPECT_EQ(runAndWait(argv, environment), 0);
        return recordsIn(readBytes(output));
    }
    std::string echoProgram() const { return utf8Of(programFolder() / "qm318_argv_echo.exe"); }

    TempDir dir_;
};

// The arguments cover quoting: empty ones, blanks, tabs and newlines, quotes, and runs of
// backslashes before a quote or at the end. They also include characters that cmd and the
// environment would expand, which must arrive unchanged.
TEST_F(RunAndWaitTest, EveryArgumentArrivesAsGiven) {
    const std::vector<std::string> arguments = {
        "plain",
        "",
        "two words",
        "tab\there",
        "new\nline",
        "quote\"inside",
        "\"",
        "\"\"",
        "\\",
        "trailing\\",
        "trailing two\\\\",
        "back\\\\\"quote",
        "C:\\Program Files\\x\\",
        "\\\\server\\share",
        "*?%PATH%^&|<>",
        kUnpackGbk + " " + kNewGbk,
    };
    std::vector<std::string> expected = arguments;
    // The last argument is given in GBK, and the child reports UTF-8, so only that expected entry
    // differs.
    expected.back() = kUnpackUtf8 + " " + kNewUtf8;
    const auto records = echo(echoProgram(), arguments);
    // 'A' records are argv as the child's C runtime split the command line, and 'L' records are
    // the same line split by CommandLineToArgvW; both splits must match.
    EXPECT_EQ(recordsOf(records, 'A'), expected) << "as the C runtime reads them";
    EXPECT_EQ(recordsOf(records, 'L'), expected) << "as CommandLineToArgvW reads them";
}

std::vector<std::string> entriesNamed(const std::multimap<char, std::string>& records,
                                      const std::string& upperName) {
    std::vector<std::string> found;
    for (const std::string& entry : recordsOf(records, 'E')) {
        std::string name = entry.substr(0, entry.find('='));
        for (char& c : name)
            c = char(std::toupper((unsigned char)c));
        if (name == upperName) found.push_back(entry);
    }
    return found;
}

// The parent sets OLD and OLDER, and clears X. The extra entries replace OLD under a lower-case
// spelling, give X twice and carry a GBK value.
TEST_F(RunAndWaitTest, TheEnvironmentGetsTheExtraEntriesReplacingTheSameNameInAnyCase) {
    ::SetEnvironmentVariableW(L"QM318_TEST_OLD", L"old");
    ::SetEnvironmentVariableW(L"QM318_TEST_OLDER", L"kept");
    ::SetEnvironmentVariableW(L"QM318_TEST_X", nullptr);
    const auto records = echo(
        echoProgram(), {},
        {"qm318_test_old=new", "QM318_TEST_X=1", "QM318_TEST_X=2", "QM318_TEST_GBK=" + kUnpackGbk});
    // Only the extra's lower-case spelling remains; the parent's "QM318_TEST_OLD=old" was
    // replaced, not kept alongside.
    EXPECT_EQ(entriesNamed(records, "QM318_TEST_OLD"),
              std::vector<std::string>{"qm318_test_old=new"});
    // OLDER only begins like OLD, so it is a different name and passes through unchanged.
    EXPECT_EQ(entriesNamed(records, "QM318_TEST_OLDER"),
              std::vector<std::string>{"QM318_TEST_OLDER=kept"});
    // Of two extras with the same name, the later one wins.
    EXPECT_EQ(entriesNamed(records, "QM318_TEST_X"), std::vector<std::string>{"QM318_TEST_X=2"});
    EXPECT_EQ(entriesNamed(records, "QM318_TEST_GBK"),
              std::vector<std::string>{"QM318_TEST_GBK=" + kUnpackUtf8});
    EXPECT_FALSE(entriesNamed(records, "PATH").empty()) << "the current entries are passed on";

    wchar_t value[8] = {};
    // The parent's own environment is unchanged: X is still unset, so the call returns 0.
    EXPECT_EQ(::GetEnvironmentVariableW(L"QM318_TEST_X", value, 8), 0u)
        << "the extra entries are for the child only";
    // OLD still has its old value: GetEnvironmentVariableW returns 3, the length of "old" without
    // the terminator.
    EXPECT_EQ(::GetEnvironmentVariableW(L"QM318_TEST_OLD", value, 8), 3u);
    ::SetEnvironmentVariableW(L"QM318_TEST_OLD", nullptr);
    ::SetEnvironmentVariableW(L"QM318_TEST_OLDER", nullptr);
}

TEST_F(RunAndWaitTest, TheChildsStreamsAreNulAndItHasNoWindow) {
    // Three 'S' records, one per standard stream, must each report a character device with no
    // console behind it. Reading gives zero bytes, writing succeeds, and the child has no console
    // window.
    const auto records = echo(echoProgram(), {});
    EXPECT_EQ(recordsOf(records, 'S'),
              std::vector<std::string>(3, std::to_string(FILE_TYPE_CHAR) + " no console"));
    EXPECT_EQ(recordsOf(records, 'R'), std::vector<std::string>{"ok 0"}) << "nothing to read";
    EXPECT_EQ(recordsOf(records, 'W'), std::vector<std::string>{"ok"});
    EXPECT_EQ(recordsOf(records, 'C'), std::vector<std::string>{"no window"});
}

TEST_F(RunAndWaitTest, GivesTheExitCodeOrMinusOne) {
    struct Case {
        std::vector<std::string> argv;
        std::vector<std::string> environment;
        int expected;
    };
    // Exit codes pass through unchanged, including 300, which does not fit in a byte. "cmd" is
    // found with or without ".exe". The result is -1 for a missing program, an empty argv, an
    // empty name, a quote in the program name, or an environment entry with no '=' or an empty
    // name.
    const std::vector<Case> cases = {
        {{"cmd", "/c", "exit", "7"}, {}, 7},
        {{"cmd", "/c", "exit", "0"}, {}, 0},
        {{"cmd", "/c", "exit", "300"}, {}, 300},
        {{"cmd.exe", "/c", "exit", "3"}, {}, 3},
        {{"qm318-no-such-program-anywhere"}, {}, -1},
        {{}, {}, -1},
        {{""}, {}, -1},
        {{"cmd\"", "/c", "exit", "0"}, {}, -1},
        {{"cmd", "/c", "exit", "0"}, {"NO_EQUALS_SIGN"}, -1},
        {{"cmd", "/c", "exit", "0"}, {"=value"}, -1},
    };
    for (const Case& c : cases) {
        // Each argument is bracketed so that empty ones are visible in the failure message.
        std::string shown;
        for (const std::string& a : c.argv)
            shown += "[" + a + "]";
        EXPECT_EQ(runAndWait(c.argv, c.environment), c.expected) << shown;
    }
}

TEST_F(RunAndWaitTest, AProgramInAFolderWithBlanksAndChineseRunsAndFindsItsFolder) {
    const fs::path folder = dir_.path() / L"my tools 解包";
    fs::create_directory(folder);
    fs::copy_file(programFolder() / "qm318_argv_echo.exe", folder / "echo copy.exe");
    // The program path gives the folder's Chinese part as GBK bytes, while the folder was created
    // under its wide name, so running it checks the mapping too.
    const std::string program =
        utf8Of(dir_.path()) + "\\my tools " + kUnpackGbk + "\\echo copy.exe";
    const auto records = echo(program, {"x"});
    EXPECT_EQ(recordsOf(records, 'A'), std::vector<std::string>{"x"});
    // The 'P' record is the folder the child finds for itself, which must be the folder it was
    // copied into.
    EXPECT_EQ(recordsOf(records, 'P'), std::vector<std::string>{utf8Of(folder)});
}

TEST(ProgramFolder, HoldsTheRunningTestProgram) {
    const fs::path folder = programFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    // The folder must hold this very test program, so programFolder points at the running
    // executable's folder.
    EXPECT_TRUE(fs::is_regular_file(folder / "qm318_platform_tests.exe")) << folder;
}

}  // namespace
}  // namespace qm318::file_system_test
