// What the file layer does on POSIX only: names mapped onto the Linux tree by a directory scan,
// symbolic links, FIFOs, permission bits and the umask, writes cut short by a file size limit,
// child processes under signals, and the program's folder from /proc.

#include "platform/file_system.h"
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system_fixture.h"
#include "support/file_size_limit.h"

namespace qm318::file_system_test {
namespace {

using test_support::FileSizeLimit;

TEST_F(FileSystemTest, MapsEachNameToTheEntryOnDiskWhateverItsCase) {
    write("dup/ABC.txt", "upper");
    write("dup/Abc.txt", "mixed");
    struct Case {
        std::string windows;
        std::string expected;  // UTF-8, relative to the temporary folder
    };
    const std::vector<Case> cases = {
        {"Models\\PlayerView\\pv-m4a1.ltb", "Models/PlayerView/pv-m4a1.ltb"},
        {"MODELS\\PLAYERVIEW\\PV-M4A1.LTB", "Models/PlayerView/pv-m4a1.ltb"},
        {"models/playerview/Pv-M4a1.Ltb", "Models/PlayerView/pv-m4a1.ltb"},
        {"MODELS\\\\PlayerView//\\/PV-M4A1.LTB\\\\", "Models/PlayerView/pv-m4a1.ltb"},
        {kUnpackGbk + "\\TEX.DTX", kUnpackUtf8 + "/Tex.dtx"},
        // Exact spelling first, else the first match in byte order.
        {"DUP\\abc.txt", "dup/abc.txt"},
        {"dup\\Abc.txt", "dup/Abc.txt"},
        {"dup\\aBc.TXT", "dup/ABC.txt"},
        // Missing names are kept as spelled, below a resolved parent too.
        {"MODELS\\NewFolder\\New.TXT", "Models/NewFolder/New.TXT"},
        {kUnpackGbk + "\\" + kNewGbk + ".TXT", kUnpackUtf8 + "/" + kNewUtf8 + ".TXT"},
        {"models\\playerview\\PV-M4A1.LTB\\Below", "Models/PlayerView/pv-m4a1.ltb/Below"},
        {"Models\\...", "Models/..."},
        // A "\" that is the second byte of a GBK character does not separate names.
        {kBackslashTrailGbk + "\\INNER.TXT", kBackslashTrailUtf8 + "/inner.txt"},
        // Case is ignored on the UTF-8 names, never on GBK bytes or on non-ASCII letters.
        {kTrailUpperAGbk, kTrailUpperAUtf8},
        {kWideLowerGbk, kWideLowerUtf8},
        {kWideUpperGbk, kWideUpperUtf8},
        {"X{1}", "X{1}"},  // "[" and "{" differ by the same bit as "A" and "a"
        {"X[1]", "x[1]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapped(win(c.windows)), real(c.expected).string()) << c.windows;
    }
}

// The program folder's own files: found by the same rule, as UTF-8 names.
TEST_F(FileSystemTest, AnEntryIsFoundWhateverTheCaseOfItsAsciiLetters) {
    write("dup/ABC.txt", "upper");
    write("dup/Abc.txt", "mixed");
    write(kUnpackUtf8 + "/NAMED.txt", "named");
    const struct {
        std::string folder;
        std::u8string name;
        std::string expected;
    } cases[] = {
        {"dup", u8"abc.txt", "dup/abc.txt"},  // exact spelling first
        {"dup", u8"ABC.txt", "dup/ABC.txt"},
        {"dup", u8"aBC.TXT", "dup/ABC.txt"},  // else the first in byte order
        {kUnpackUtf8, u8"named.TXT", kUnpackUtf8 + "/NAMED.txt"},
        {"dup", u8"missing.TXT", "dup/missing.TXT"},  // a new name as spelled
        {"no such folder", u8"X", "no such folder/X"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entryIgnoringCase(real(c.folder), c.name), real(c.expected)) << c.expected;
    }
}

TEST_F(FileSystemTest, PathsWithoutALeadingSeparatorMapBelowTheWorkingFolder) {
    const WorkingFolder inside(real("Models"));
    EXPECT_EQ(mapped("playerview\\PV-M4A1.LTB"), "PlayerView/pv-m4a1.ltb");
    EXPECT_EQ(mapped("PLAYERVIEW//New"), "PlayerView/New");

    std::string fromRoot = real("models").string();  // "/" separators, misspelled case
    EXPECT_EQ(mapped(fromRoot + "/PlayerView"), real("Models/PlayerView").string());
    EXPECT_EQ(mapped("/" + fromRoot + "\\PlayerView"), real("Models/PlayerView").string());
}

TEST_F(FileSystemTest, LinksCountByWhatTheyPointToAndOnlyAsciiLettersIgnoreCase) {
    fs::create_symlink(real("nowhere"), real("dangling"));
    fs::create_symlink(real("Models"), real("link"));
    const std::vector<std::pair<std::string, bool>> cases = {
        {"LINK\\PlayerView", true},
        {"dangling", false},
        {kWideLowerGbk, false},  // ＡＢ is on disk; ａｂ is another name here
        {kWideUpperGbk, true},
    };
    for (const auto& [path, exists] : cases)
        EXPECT_EQ(pathExists(win(path)), exists) << path;
}

TEST_F(FileSystemTest, AFifoIsNeitherReadNorCopiedAndNothingWaits) {
    ASSERT_EQ(::mkfifo(real("pipe").c_str(), 0600), 0);
    const auto before = tree();
    EXPECT_FALSE(readFileBytes(win("PIPE")).has_value());
    EXPECT_FALSE(copyFileTo(win("PIPE"), win("dup\\out.txt")));
    EXPECT_EQ(tree(), before);
}

TEST_F(FileSystemTest, ReadOfAnUnreadableFileGivesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    fs::permissions(real("Models/PlayerView/pv-m4a1.ltb"), fs::perms::none);
    EXPECT_FALSE(readFileBytes(win("Models\\PlayerView\\pv-m4a1.ltb")).has_value());
}

TEST_F(FileSystemTest, WriteKeepsTheModeOfAReplacedFileAndUsesTheUmaskForANewOne) {
    const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> writes = {
        {"write", [&](const std::string& file) { return writeFileBytes(win(file), "new"); }},
        {"copy", [&](const std::string& file) { return copyFileTo(win("Tex.dtx"), win(file)); }},
        {"write onto", [&](const std::string& file) { return writeFileOnto(real(file), "new"); }},
        {"copy onto",
         [&](const std::string& file) { return copyFileOnto(real("Tex.dtx"), real(file)); }},
        {"new file",
         [&](const std::string& file) {
             return writeNewFile(real(file), "new") == Creation::Made;
         }},
        {"new copy",
         [&](const std::string& file) {
             return copyToNewFile(real("Tex.dtx"), real(file)) == Creation::Made;
         }},
    };
    write("Tex.dtx", "texture");
    const mode_t savedMask = ::umask(022);
    for (const auto& [name, operation] : writes) {
        SCOPED_TRACE(name);
        write("dup/abc.txt", "old");
        fs::permissions(real("dup/abc.txt"), fs::perms(0640));
        fs::remove(real("dup/fresh.txt"));
        // The new-file calls replace nothing: only their new file is looked at.
        const bool replaced = std::string_view(name).starts_with("new") || operation("dup/abc.txt");
        const bool created = operation("dup/fresh.txt");
        EXPECT_TRUE(replaced);
        EXPECT_TRUE(created);
        EXPECT_EQ(fs::status(real("dup/abc.txt")).permissions(), fs::perms(0640));
        EXPECT_EQ(fs::status(real("dup/fresh.txt")).permissions(), fs::perms(0644));
        EXPECT_EQ(namesIn(real("dup")), (std::vector<std::string>{"abc.txt", "fresh.txt"}))
            << "no temporary file is left";
    }
    ::umask(savedMask);
}

// A link is a name taken, even when it leads nowhere: a new file is never made through it.
TEST_F(FileSystemTest, ANewFileIsNotMadeThroughALink) {
    fs::create_symlink(real("dup/abc.txt"), real("to-file"));
    fs::create_symlink(real("nowhere/new.txt"), real("to-nothing"));
    const auto before = tree();
    for (const char* link : {"to-file", "to-nothing"}) {
        EXPECT_EQ(writeNewFile(real(link), "x"), Creation::AlreadyThere) << link;
        EXPECT_EQ(copyToNewFile(real("dup/abc.txt"), real(link)), Creation::AlreadyThere) << link;
    }
    EXPECT_EQ(tree(), before);
    EXPECT_FALSE(fs::exists(real("nowhere")));
}

TEST_F(FileSystemTest, AFailedWriteOrCopyLeavesTheOldFileAndNoTemporaryFile) {
    write("Big.bin", bigContent());
    const auto before = tree();
    const std::string target = win("Models\\PlayerView\\PV-M4A1.LTB");
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"write", [&] { return writeFileBytes(target, bigContent()); }},
        {"copy", [&] { return copyFileTo(win("big.bin"), target); }},
        {"write onto",
         [&] { return writeFileOnto(real("Models/PlayerView/pv-m4a1.ltb"), bigContent()); }},
        {"copy onto",
         [&] { return copyFileOnto(real("Big.bin"), real("Models/PlayerView/pv-m4a1.ltb")); }},
        {"new file",
         [&] { return writeNewFile(real("Models/New.bin"), bigContent()) != Creation::Failed; }},
        {"new copy",
         [&] {
             return copyToNewFile(real("Big.bin"), real("Models/New.bin")) != Creation::Failed;
         }},
    };
    for (const auto& [name, operation] : operations) {
        bool succeeded = true;
        {
            const FileSizeLimit limit(4096);
            succeeded = operation();
        }
        EXPECT_FALSE(succeeded) << name;
        EXPECT_EQ(tree(), before) << name;
    }
    ASSERT_TRUE(writeFileBytes(target, bigContent())) << "without the limit the write succeeds";
}

TEST_F(FileSystemTest, WriteIntoAReadOnlyFolderFailsAndLeavesTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    const auto before = tree();
    fs::permissions(real("Models/PlayerView"), fs::perms(0555));
    const bool written = writeFileBytes(win("Models\\PlayerView\\pv-m4a1.ltb"), "new");
    const bool copied = copyFileTo(win("dup\\abc.txt"), win("Models\\PlayerView\\pv-m4a1.ltb"));
    fs::permissions(real("Models/PlayerView"), fs::perms(0755));
    EXPECT_FALSE(written);
    EXPECT_FALSE(copied);
    EXPECT_EQ(tree(), before);
}

TEST_F(FileSystemTest, DeleteRemovesALinkToAFolderAsALink) {
    fs::create_symlink(real("Models"), real("link"));
    ASSERT_TRUE(deleteFile(win("LINK")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(real("link"))));
    EXPECT_EQ(readBytes(real("Models/PlayerView/pv-m4a1.ltb")), kModelBytes);
}

// Shell commands that succeed when the environment the shell was started with holds exactly one
// entry for the name (the shell's own variables would hide duplicates).
constexpr const char* kCountOld =
    "test \"$(tr '\\0' '\\n' < /proc/$$/environ | grep -c '^QM318_TEST_OLD=')\" = 1";
constexpr const char* kCountX =
    "test \"$(tr '\\0' '\\n' < /proc/$$/environ | grep -c '^QM318_TEST_X=')\" = 1";

TEST(RunAndWait, GivesTheExitStatusOrMinusOne) {
    ::setenv("QM318_TEST_OLD", "old", 1);
    ::setenv("QM318_TEST_OLDER", "kept", 1);
    ::unsetenv("QM318_TEST_X");
    struct Case {
        std::vector<std::string> argv;
        std::vector<std::string> environment;
        int expected;
    };
    const std::vector<Case> cases = {
        {{"sh", "-c", "exit 3"}, {}, 3},
        {{"sh", "-c", "exit 0"}, {}, 0},
        {{"sh", "-c", "exit 127"}, {}, 127},
        {{"true"}, {}, 0},
        {{"false"}, {}, 1},
        {{"qm318-no-such-program-anywhere"}, {}, -1},
        {{}, {}, -1},
        {{""}, {}, -1},
        {{"sh", "-c", "kill -KILL $$"}, {}, -1},
        {{"sh", "-c", "test \"$1\" = 'a b'", "sh", "a b"}, {}, 0},
        {{"sh", "-c", "test \"$QM318_TEST_X\" = 1"}, {"QM318_TEST_X=1"}, 0},
        {{"sh", "-c", "test \"$QM318_TEST_X\" = 1"}, {}, 1},
        {{"sh", "-c", "test \"$QM318_TEST_X\" = 2"}, {"QM318_TEST_X=1", "QM318_TEST_X=2"}, 0},
        {{"sh", "-c", "test \"$QM318_TEST_OLD\" = old"}, {}, 0},
        {{"sh", "-c", "test \"$QM318_TEST_OLD\" = new"}, {"QM318_TEST_OLD=new"}, 0},
        {{"sh", "-c", "test -z \"$QM318_TEST_OLD\""}, {"QM318_TEST_OLD="}, 0},
        // One entry per name in the block the child gets (getenv would see only the first).
        {{"sh", "-c", kCountOld}, {"QM318_TEST_OLD=new"}, 0},
        {{"sh", "-c", kCountX}, {"QM318_TEST_X=1", "QM318_TEST_X=2"}, 0},
        // Overriding a name leaves a longer name that begins with it alone.
        {{"sh", "-c", "test \"$QM318_TEST_OLDER\" = kept"}, {"QM318_TEST_OLD=new"}, 0},
        {{"true"}, {"NO_EQUALS_SIGN"}, -1},
        {{"true"}, {"=value"}, -1},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.argv)
            shown += "[" + a + "]";
        EXPECT_EQ(runAndWait(c.argv, c.environment), c.expected) << shown;
    }
    ::unsetenv("QM318_TEST_OLD");
    ::unsetenv("QM318_TEST_OLDER");
    EXPECT_EQ(::getenv("QM318_TEST_X"), nullptr) << "the extra entries are for the child only";
}

// Puts a file on this process's standard input and outputs until the end of the scope.
class StandardStreamsOnFile {
public:
    explicit StandardStreamsOnFile(const fs::path& file) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (int stream = 0; stream < 3; ++stream) {
            saved_[stream] = ::dup(stream);
            ::dup2(fd, stream);
        }
        ::close(fd);
    }
    ~StandardStreamsOnFile() {
        for (int stream = 0; stream < 3; ++stream) {
            ::dup2(saved_[stream], stream);
            ::close(saved_[stream]);
        }
    }

private:
    int saved_[3] = {-1, -1, -1};
};

TEST(RunAndWait, TheChildStreamsAreDevNullWhateverThisProcessHas) {
    const TempDir dir;
    const fs::path file = dir.path() / "streams";
    int status = -2;
    {
        const StandardStreamsOnFile streams(file);
        status = runAndWait({"sh", "-c",
                             "echo out; echo err >&2; "
                             "for fd in 0 1 2; do [ \"$(readlink /proc/$$/fd/$fd)\" = /dev/null ] "
                             "|| exit 1; done"});
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(file), "");
}

TEST(RunAndWait, TheChildGetsDefaultActionsForSignalsIgnoredHere) {
    const sighandler_t saved = ::signal(SIGTERM, SIG_IGN);
    const int status = runAndWait({"sh", "-c", "kill -TERM $$; exit 0"});
    ::signal(SIGTERM, saved);
    EXPECT_EQ(status, -1) << "the child should have been ended by SIGTERM";
}

volatile sig_atomic_t alarmsSeen = 0;
void countAlarm(int) {
    alarmsSeen = alarmsSeen + 1;
}

TEST(RunAndWait, KeepsWaitingWhenASignalInterruptsTheWait) {
    struct sigaction action {};
    struct sigaction saved {};
    action.sa_handler = countAlarm;
    action.sa_flags = 0;  // no SA_RESTART: waitpid returns EINTR
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, &saved);
    itimerval every20ms{{0, 20000}, {0, 20000}};
    ::setitimer(ITIMER_REAL, &every20ms, nullptr);
    alarmsSeen = 0;

    const int status = runAndWait({"sh", "-c", "sleep 0.3; exit 5"});

    itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &saved, nullptr);
    EXPECT_GT(alarmsSeen, 0);
    EXPECT_EQ(status, 5);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningTestProgram) {
    // The name this program was started by, as given to exec: independent of /proc/self/exe.
    const fs::path started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    const fs::path folder = programFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(fs::equivalent(folder, fs::absolute(started).parent_path())) << folder;
    EXPECT_TRUE(fs::equivalent(folder / started.filename(), started)) << folder;
}

}  // namespace
}  // namespace qm318::file_system_test
