// The file operations as every platform gives them: Windows paths in GBK, names found whatever
// their letter case, "." and ".." refused, files replaced whole or not at all.

#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system_fixture.h"

namespace qm318::file_system_test {
namespace {

using namespace std::string_literals;

TEST_F(FileSystemTest, RefusesEmptyPathsAndDotNames) {
    // The "s" suffix keeps the NUL, so the last-but-one entry is three bytes, not just "a". The
    // others are dot names alone, at the start, in the middle, at the end, after doubled
    // separators and inside an absolute path.
    const std::vector<std::string> refused = {
        "",      "..",        ".",         "a\\..\\b",  ".\\x",
        "a\\.",  "a/..",      "\\..\\tmp", "a\\\\..\\", win("Models\\..\\dup"),
        "a\0b"s, "\\x\\.\\y",
    };
    // mapped turns an empty optional from mapWindowsPath into "<refused>", so only a refusal
    // passes here.
    for (const std::string& path : refused)
        EXPECT_EQ(mapped(path), "<refused>") << path;
}

TEST_F(FileSystemTest, EveryOperationRefusesPathsThatCouldLeaveTheirFolder) {
    fs::create_directories(real("work/a"));
    write("work/b", "b");
    write("outside", "outside");
    // Taken before any call, so a refused operation that still creates, writes or deletes anything
    // shows up at the final comparison.
    const auto before = tree();
    // Relative paths now start at work, where "a" and "b" exist and "outside" sits one level up,
    // so each refused path would reach something real.
    const WorkingFolder inside(real("work"));
    // Each would reach an existing file or folder, or make a new one, if it were let through.
    const std::vector<std::string> refused = {
        "a\\..\\b",
        ".\\b",
        "a\\.\\b",
        "..\\outside",
        "a\\..\\new",
        "..\\new",
        "..",
        ".",
        "",
        win("work\\..\\outside"),
        "a/../b",
        "..\\",
        win("work\\.\\b"),
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(pathExists(path));
        EXPECT_FALSE(readFileBytes(path).has_value());
        EXPECT_FALSE(writeFileBytes(path, "X"));
        EXPECT_FALSE(copyFileTo(path, "copy"));
        // "b" is a real file, so this failure can come only from refusing the destination.
        EXPECT_FALSE(copyFileTo("b", path));
        EXPECT_FALSE(makeFolder(path));
        EXPECT_FALSE(deleteFile(path));
    }
    EXPECT_EQ(tree(), before);
    // The same operations with a plain name do act, so the checks above can fail.
    EXPECT_TRUE(copyFileTo("B", "copy"));
    // readFileBytes gives an optional, which compares equal to the string only when it holds those
    // bytes.
    EXPECT_EQ(readFileBytes("copy"), "b");
}

TEST_F(FileSystemTest, PathsWithoutALeadingSeparatorOrDriveStartAtTheWorkingFolder) {
    const WorkingFolder inside(real("Models"));
    // The name is resolved from the working folder Models, and both the case and the doubled "//"
    // are absorbed.
    EXPECT_EQ(readFileBytes("PlayerView\\PV-m4a1.ltb"), kModelBytes);
    EXPECT_EQ(readFileBytes("playerview//pv-m4a1.LTB"), kModelBytes);
    EXPECT_TRUE(pathExists("PLAYERVIEW"));
    // The folder is found by case, while the missing name "New.txt" is created as spelled.
    ASSERT_TRUE(writeFileBytes("PlayerView\\New.txt", "new"));
    EXPECT_EQ(readBytes(real("Models/PlayerView/New.txt")), "new");
}

TEST_F(FileSystemTest, PathExistsForFilesAndFoldersWhateverTheirCase) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"MODELS\\playerview\\PV-M4A1.LTB", true},
        {"models", true},
        {kUnpackGbk, true},
        {kUnpackGbk + "\\tex.dtx", true},
        {kBackslashTrailGbk + "\\INNER.TXT", true},
        {"Models\\missing", false},
        {"Models\\PlayerView\\pv-m4a1.ltb\\x", false},
        // Case is ignored on letters, never on GBK bytes: these differ in a second byte only.
        {kTrailUpperAGbk, false},
    };
    for (const auto& [path, exists] : cases)
        EXPECT_EQ(pathExists(win(path)), exists) << path;
}

TEST_F(FileSystemTest, ReadGivesTheExactBytesWhateverTheCase) {
    // The last two bytes form a GBK pair whose second byte is "\", stored here as plain file
    // content that must come back unchanged.
    const std::string binary = "a\0b\xff\r\n\x81\x5c"s;
    write(kUnpackUtf8 + "/Bin.dat", binary);
    // Three hundred thousand bytes, more than one read, so a read that stops after one chunk would
    // fail.
    write(kUnpackUtf8 + "/Big.bin", bigContent());
    write("Empty.txt", "");
    // "\" and "/" both separate names.
    EXPECT_EQ(readFileBytes(win(kUnpackGbk + "\\bin.DAT")), binary);
    EXPECT_EQ(readFileBytes(win(kUnpackGbk + "/BIG.BIN")), bigContent());
    EXPECT_EQ(readFileBytes(win("MODELS\\PlayerView\\PV-M4A1.ltb")), kModelBytes);
    // An empty file gives an empty string, not an empty optional.
    EXPECT_EQ(readFileBytes(win("empty.TXT")), "");
}

TEST_F(FileSystemTest, ReadGivesNothingForWhatIsNotARegularFile) {
    // A missing file, two folders and a path below a file: each gives no value.
    for (const std::string path : {"Models\\missing.ltb", "Models", "MODELS\\PLAYERVIEW",
                                   "Models\\PlayerView\\pv-m4a1.ltb\\x"}) {
        EXPECT_FALSE(readFileBytes(win(path)).has_value()) << path;
    }
}

TEST_F(FileSystemTest, WriteCreatesAFileAsSpelledInAFolderFoundWhateverItsCase) {
    const std::string bytes = "new\0\xff\r\n"s;
    // The folder part is matched to the UTF-8 folder on disk, while the new GBK name is converted
    // and keeps its upper-case ".TXT".
    ASSERT_TRUE(writeFileBytes(win(kUnpackGbk + "\\" + kNewGbk + ".TXT"), bytes));
    EXPECT_EQ(readBytes(real(kUnpackUtf8 + "/" + kNewUtf8 + ".TXT")), bytes);
    EXPECT_EQ(namesIn(real(kUnpackUtf8)),
              (std::vector<std::string>{"Tex.dtx", kNewUtf8 + ".TXT"}));  // no temporary file

    // "EMPTY" finds Empty, and zero bytes still make a regular file.
    ASSERT_TRUE(writeFileBytes(win("EMPTY\\Nothing.txt"), ""));
    EXPECT_TRUE(fs::is_regular_file(real("Empty/Nothing.txt")));
    EXPECT_EQ(fs::file_size(real("Empty/Nothing.txt")), 0u);
}

TEST_F(FileSystemTest, WriteReplacesTheFileSpelledInAnyCaseKeepingItsName) {
    // The replaced file keeps its lower-case name on disk, and the shorter content leaves no tail
    // of the old bytes.
    ASSERT_TRUE(writeFileBytes(win("MODELS\\PLAYERVIEW\\PV-M4A1.LTB"), "short"));
    EXPECT_EQ(readBytes(real("Models/PlayerView/pv-m4a1.ltb")), "short");
    EXPECT_EQ(namesIn(real("Models/PlayerView")), std::vector<std::string>{"pv-m4a1.ltb"});
    // A write past the size of one read then grows the same file.
    ASSERT_TRUE(writeFileBytes(win("Models\\PlayerView\\pv-m4a1.ltb"), bigContent()));
    EXPECT_EQ(readBytes(real("Models/PlayerView/pv-m4a1.ltb")), bigContent());
}

TEST_F(FileSystemTest, WriteFailsWhenTheFolderIsMissingOrTheTargetIsAFolder) {
    const auto before = tree();
    for (const std::string path : {"Missing\\x.txt", "Models\\Missing\\x.txt", "Models\\PlayerView",
                                   "EMPTY", "Models\\PlayerView\\pv-m4a1.ltb\\x"}) {
        EXPECT_FALSE(writeFileBytes(win(path), "X")) << path;
    }
    // None of the failed writes created, changed or removed anything.
    EXPECT_EQ(tree(), before);
}

TEST_F(FileSystemTest, CopyMakesAnExactCopyFoundThroughAnyCase) {
    write(kUnpackUtf8 + "/Big.bin", bigContent());
    // The source is found through upper case and the folder "models" as Models, while the new name
    // keeps the spelling "Copy.BIN".
    ASSERT_TRUE(copyFileTo(win(kUnpackGbk + "\\BIG.BIN"), win("models\\PlayerView\\Copy.BIN")));
    EXPECT_EQ(readBytes(real("Models/PlayerView/Copy.BIN")), bigContent());
    // namesIn sorts by byte, and "C" (0x43) comes before "p", so Copy.BIN is first.
    EXPECT_EQ(namesIn(real("Models/PlayerView")),
              (std::vector<std::string>{"Copy.BIN", "pv-m4a1.ltb"}));
}

TEST_F(FileSystemTest, CopyReplacesAnExistingDestination) {
    // The copy overwrites the existing file under its on-disk name and leaves the source as it
    // was.
    ASSERT_TRUE(copyFileTo(win(kUnpackGbk + "\\tex.dtx"), win("MODELS\\PLAYERVIEW\\PV-M4A1.LTB")));
    EXPECT_EQ(readBytes(real("Models/PlayerView/pv-m4a1.ltb")), "texture");
    EXPECT_EQ(namesIn(real("Models/PlayerView")), std::vector<std::string>{"pv-m4a1.ltb"});
    EXPECT_EQ(readBytes(real(kUnpackUtf8 + "/Tex.dtx")), "texture");
}

TEST_F(FileSystemTest, CopyOfAFileOntoItselfKeepsItsContent) {
    const auto before = tree();
    // Source and destination differ only in the case of "DUP" and are one file; the call must
    // succeed without emptying it.
    EXPECT_TRUE(copyFileTo(win("dup\\abc.txt"), win("DUP\\abc.txt")));
    EXPECT_EQ(tree(), before);
}

TEST_F(FileSystemTest, CopyFailsWithoutARegularSourceOrADestinationFolder) {
    const auto before = tree();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Models\\missing.ltb", "dup\\out.txt"},  // no source
        {"Models\\PlayerView", "dup\\out.txt"},   // a folder as source
        {"dup\\abc.txt", "Missing\\out.txt"},     // no destination folder
        {"dup\\abc.txt", "Models"},               // a folder as destination
        {"dup\\abc.txt", "Models\\PlayerView\\pv-m4a1.ltb\\x"},
    };
    for (const auto& [source, destination] : cases) {
        EXPECT_FALSE(copyFileTo(win(source), win(destination))) << source << " -> " << destination;
    }
    // Each failed copy leaves no partial destination behind.
    EXPECT_EQ(tree(), before);
}

TEST_F(FileSystemTest, MakeFolderCreatesOneLevelAsSpelled) {
    // Only the last name is made, under a parent found by case.
    ASSERT_TRUE(makeFolder(win("MODELS\\NewOne")));
    EXPECT_TRUE(fs::is_directory(real("Models/NewOne")));
    // The new folder sits beside PlayerView, not a second "MODELS" folder.
    EXPECT_EQ(namesIn(real("Models")), (std::vector<std::string>{"NewOne", "PlayerView"}));
    ASSERT_TRUE(makeFolder(win(kUnpackGbk + "\\" + kNewGbk)));
    EXPECT_TRUE(fs::is_directory(real(kUnpackUtf8 + "/" + kNewUtf8)));
}

TEST_F(FileSystemTest, MakeFolderAcceptsAFolderThatIsThereWhateverItsCase) {
    const auto before = tree();
    // A folder already there in another case counts as made, with nothing new created.
    EXPECT_TRUE(makeFolder(win("models\\PLAYERVIEW")));
    EXPECT_TRUE(makeFolder(win("Empty")));
    EXPECT_EQ(tree(), before);
}

TEST_F(FileSystemTest, MakeFolderFailsWithoutAParentOrOverAFile) {
    const auto before = tree();
    // A missing parent, a missing grandparent, an existing file in other case, and a name below a
    // file.
    for (const std::string path : {"Missing\\Child", "Models\\Missing\\Child",
                                   "Models\\PlayerView\\PV-M4A1.LTB", "dup\\abc.txt\\Child"}) {
        EXPECT_FALSE(makeFolder(win(path))) << path;
    }
    EXPECT_EQ(tree(), before);
}

// For a caller that found its folders itself: a new file or folder is made only where nothing has
// the name, and nothing is left of one that could not be made whole.
TEST_F(FileSystemTest, NewFilesAndFoldersAreMadeOnlyWhereNothingHasTheName) {
    write("Big.bin", bigContent());
    const fs::path big = real("Big.bin");
    struct Case {
        const char* why;
        std::function<Creation()> make;
        Creation expected;
        // An empty made means the case must add nothing to the tree.
        std::string made;  // the new file (UTF-8, relative) and its bytes, when one is made
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a copy", [&] { return copyToNewFile(big, real("dup/new.bin")); }, Creation::Made,
         "dup/new.bin", bigContent()},
        {"bytes", [&] { return writeNewFile(real("dup/new.txt"), "new"); }, Creation::Made,
         "dup/new.txt", "new"},
        {"a folder", [&] { return createFolder(real("dup/sub")); }, Creation::Made, "dup/sub",
         "<folder>"},
        {"a copy onto a file", [&] { return copyToNewFile(big, real("dup/abc.txt")); },
         Creation::AlreadyThere, "", ""},
        {"bytes onto a file", [&] { return writeNewFile(real("dup/abc.txt"), "x"); },
         Creation::AlreadyThere, "", ""},
        {"a folder onto a folder", [&] { return createFolder(real("Empty")); },
         Creation::AlreadyThere, "", ""},
        {"a folder onto a file", [&] { return createFolder(real("dup/abc.txt")); },
         Creation::AlreadyThere, "", ""},
        {"a copy of nothing", [&] { return copyToNewFile(real("missing"), real("dup/x")); },
         Creation::Failed, "", ""},
        {"a copy of a folder", [&] { return copyToNewFile(real("Empty"), real("dup/x")); },
         Creation::Failed, "", ""},
        {"a copy into no folder", [&] { return copyToNewFile(big, real("missing/x")); },
         Creation::Failed, "", ""},
        {"bytes into no folder", [&] { return writeNewFile(real("missing/x"), "x"); },
         Creation::Failed, "", ""},
        {"a folder in no folder", [&] { return createFolder(real("missing/x")); }, Creation::Failed,
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The expected tree is built from the current one for each case, so earlier cases cannot
        // leak into later ones.
        auto expected = tree();
        if (!c.made.empty())
            expected[utf8Of(real(c.made).lexically_relative(dir_.path()))] = c.bytes;
        EXPECT_EQ(c.make(), c.expected);
        EXPECT_EQ(tree(), expected);
        // The file or folder made is removed, so the next case sees the fixture tree again.
        if (!c.made.empty()) fs::remove(real(c.made));
    }
}

// Appended name by name to the mapped folder, the names give what the mapping gives for the
// joined path where no name below the folder exists yet.
TEST_F(FileSystemTest, SystemNamesSpellAPathBelowAFolderAsTheMappingDoes) {
    // Fresh does not exist, so every name below it is missing and is kept as spelled, the
    // condition under which the mapping and systemNames agree.
    const fs::path folder = *mapWindowsPath(win("Fresh"));
    // The list covers doubled, trailing and lone separators, a GBK pair ending in "\", a trailing
    // dot and space, a reserved device name, a colon, dot names and an embedded NUL.
    for (const std::string& relative :
         {"a\\b"s, "x//y\\"s, "\\\\"s, kNewGbk + "\\" + kBackslashTrailGbk + "z", "a.\\b "s,
          "nul.txt"s, "a:b"s, "..\\x"s, "a\\.\\b"s, "a\0b"s}) {
        SCOPED_TRACE(relative);
        const std::optional<fs::path> mapped = mapWindowsPath(win("Fresh\\" + relative));
        const std::optional<std::vector<std::string>> names = systemNames(relative);
        // A path refused by one must be refused by the other.
        ASSERT_EQ(names.has_value(), mapped.has_value());
        if (!names) continue;
        // Names are appended one by one as UTF-8 paths, then the whole is compared as text.
        fs::path joined = folder;
        for (const std::string& name : *names)
            joined /= utf8Path(name);
        EXPECT_EQ(utf8Of(*mapped), utf8Of(joined));
    }
    // An empty relative path has no names and is refused.
    EXPECT_FALSE(systemNames("").has_value());
}

TEST_F(FileSystemTest, DeleteRemovesAFileSpelledInAnyCase) {
    ASSERT_TRUE(deleteFile(win("MODELS\\PLAYERVIEW\\PV-M4A1.LTB")));
    EXPECT_FALSE(fs::exists(real("Models/PlayerView/pv-m4a1.ltb")));
    // Removing the file leaves its folder in place.
    EXPECT_TRUE(fs::is_directory(real("Models/PlayerView")));
    EXPECT_FALSE(deleteFile(win("Models\\PlayerView\\pv-m4a1.ltb"))) << "already gone";
}

TEST_F(FileSystemTest, DeleteNeverRemovesAFolder) {
    const auto before = tree();
    for (const std::string path : {"Models\\PlayerView", "EMPTY", "Models\\missing.ltb"}) {
        // With and without a trailing "\", neither a folder nor a missing file is deleted.
        EXPECT_FALSE(deleteFile(win(path) + "\\")) << path;
        EXPECT_FALSE(deleteFile(win(path))) << path;
    }
    EXPECT_EQ(tree(), before);
}

// The exports tell whether a file lies within its root by the names of its real path.
TEST_F(FileSystemTest, RealPathIsOneAbsolutePathForEveryWayToWhatExists) {
    const std::optional<fs::path> plain = realPath(real("Models/PlayerView/pv-m4a1.ltb"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->is_absolute());
    EXPECT_EQ(readBytes(*plain), kModelBytes);
    // ".." and "." are resolved, so this roundabout path equals the plain one.
    EXPECT_EQ(realPath(real("Models") / ".." / "Models" / "." / "PlayerView" / "pv-m4a1.ltb"),
              plain);
    EXPECT_EQ(realPath(real("Models/PlayerView")), plain->parent_path());
    {
        const WorkingFolder inside(real("Models"));
        // A relative path resolves against the working folder to the same absolute path.
        EXPECT_EQ(realPath("PlayerView/pv-m4a1.ltb"), plain);
    }
    EXPECT_FALSE(realPath(real("Models/missing")).has_value());
    // Only what exists has a real path: a missing last name or a missing middle folder gives
    // nothing.
    EXPECT_FALSE(realPath(real("Models/missing/pv-m4a1.ltb")).has_value());
}

// The data file is rewritten in place only when it and its folder may be written.
TEST_F(FileSystemTest, MayRewriteInPlaceOnlyAWritableFile) {
    const fs::path file = real("Models/PlayerView/pv-m4a1.ltb");
    EXPECT_TRUE(mayRewriteInPlace(file));
    EXPECT_FALSE(mayRewriteInPlace(real("Models/PlayerView/missing.ltb")));
    // A folder is not a file to rewrite.
    EXPECT_FALSE(mayRewriteInPlace(real("Models/PlayerView")));
    // Read-only: no write permission on POSIX, the read-only attribute on Windows.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // With every write bit removed the file is refused, though its folder stays writable.
    EXPECT_FALSE(mayRewriteInPlace(file));
    // Checking writability leaves no probe file in the folder.
    EXPECT_EQ(namesIn(real("Models/PlayerView")), std::vector<std::string>{"pv-m4a1.ltb"});
}

}  // namespace
}  // namespace qm318::file_system_test
