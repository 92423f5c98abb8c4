// A mapped data file held with a read lease: whoever writes to the file or cuts it short waits
// until the buffer has copied its bytes privately, so the text never changes under its reader.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/text_buffer.h"
#include "support/temp_dir.h"
#include "support/text_repeat.h"

namespace qm318 {
namespace {

using test_support::TempDir;

// Several pages, each different, so that a page read from the changed file would show.
std::string pagesOfText() {
    std::string text;
    for (int page = 0; text.size() < 64 * 4096; ++page)
        text += test_support::repeated("page " + std::to_string(page) + "\r\n", 300);
    return text;
}

std::optional<TextBuffer> mapLeased(const std::filesystem::path& file, std::size_t size) {
    if (!TextBuffer::leasesFiles()) return std::nullopt;
    return TextBuffer::mapFileLeased(file, size, 16);
}

TEST(FileLease, TheTextStaysAsItWasWhenAnotherProgramRewritesOrTruncatesTheFile) {
    if (!TextBuffer::leasesFiles())
        GTEST_SKIP() << "this build reads files instead of leasing them";
    const std::string original = pagesOfText();
    const std::vector<std::pair<const char*, std::string>> writers = {
        {"rewritten in place", "printf 'new' > QM318.LTA"},
        {"cut short", "dd of=QM318.LTA bs=1 seek=100 count=0 2>/dev/null"},
        {"appended to", "printf 'more' >> QM318.LTA"},
    };
    for (const auto& [why, command] : writers) {
        SCOPED_TRACE(why);
        TempDir dir;
        const std::filesystem::path file = dir.write("QM318.LTA", original);
        std::optional<TextBuffer> text = mapLeased(file, original.size());
        ASSERT_TRUE(text) << "no lease on a file nobody writes to";
        // The writer waits for the lease, which the buffer lets go once its copy is made.
        const std::string run = "cd '" + dir.path().string() + "' && " + command;
        ASSERT_EQ(std::system(run.c_str()), 0);
        EXPECT_NE(test_support::readBytes(file), original);
        EXPECT_TRUE(text->view() == original);
        // The copy is the buffer's own: writing to it and growing it work as with any buffer.
        text->append("(Weapon\r\n");
        EXPECT_TRUE(text->view().substr(0, original.size()) == original);
    }
}

TEST(FileLease, AWriterInThisProgramWaitsForTheCopyToo) {
    if (!TextBuffer::leasesFiles())
        GTEST_SKIP() << "this build reads files instead of leasing them";
    const std::string original = pagesOfText();
    TempDir dir;
    const std::filesystem::path file = dir.write("QM318.LTA", original);
    // Mapped on a thread that has ended by the time the lease is broken, as the window's load is.
    std::optional<TextBuffer> text;
    std::thread([&] { text = mapLeased(file, original.size()); }).join();
    ASSERT_TRUE(text);
    std::thread writer([&] { dir.write("QM318.LTA", "short"); });
    writer.join();
    EXPECT_TRUE(text->view() == original);
}

TEST(FileLease, NoLeaseWhileTheFileIsOpenForWritingOrOfAnotherSize) {
    if (!TextBuffer::leasesFiles())
        GTEST_SKIP() << "this build reads files instead of leasing them";
    TempDir dir;
    const std::filesystem::path file = dir.write("QM318.LTA", pagesOfText());
    const std::size_t size = std::filesystem::file_size(file);
    {
        std::ofstream openForWriting(file, std::ios::app);
        EXPECT_FALSE(mapLeased(file, size));
    }
    EXPECT_FALSE(mapLeased(file, size + 1));
    // Let go when the buffer goes: a writer then need not wait for anyone.
    { EXPECT_TRUE(mapLeased(file, size)); }
    dir.write("QM318.LTA", "x");
    EXPECT_EQ(test_support::readBytes(file), "x");
}

}  // namespace
}  // namespace qm318
