// The window's load and the data file on disk: the file is handed to the converter only when the
// conversion could change it and the file may be rewritten in place; otherwise it stays exactly as
// it was (same bytes, not written or replaced), and the table is the same either way.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loader/line_endings.h"
#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "support/data_file_converter.h"
#include "support/temp_dir.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::TempDir;

// A modification time long past, so that any write or replacement of the file shows; in whole
// seconds, which is what the Windows build's standard library keeps of it.
const fs::file_time_type kLongAgo = std::chrono::floor<std::chrono::seconds>(
    fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));

// Gives a folder its permission bits until the end of the scope, then 0755 again so that the
// temporary folder can be removed.
class FolderMode {
public:
    FolderMode(fs::path folder, fs::perms mode) : folder_(std::move(folder)) {
        fs::permissions(folder_, mode);
    }
    ~FolderMode() { fs::permissions(folder_, fs::perms(0755)); }

private:
    fs::path folder_;
};

bool ownerMayWrite(const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none;
}

std::string sample(bool crlf) {
    SampleOptions options;
    options.records = 30;
    options.crlf = crlf;
    return generateSampleLta(options);
}

TEST(DataFileConversion, TheFileIsRewrittenOnlyWhenItCanChangeAndMayBeWritten) {
    if (!test_support::dataFileConverterAvailable()) GTEST_SKIP() << "unix2dos is not installed";
#if defined(_WIN32)
    // A folder's read-only attribute does not keep new files out of it on Windows.
    constexpr bool folderModesCount = false;
#else
    constexpr bool folderModesCount = true;
#endif
    const std::string lf = sample(false);
    const std::string crlf = sample(true);
    ASSERT_EQ(unixToDos(lf), crlf);
    struct Case {
        std::string why;
        std::string bytes;
        fs::perms fileMode;
        fs::perms folderMode;
        bool converted;
    };
    const std::vector<Case> cases = {
        {"a writable LF file", lf, fs::perms(0644), fs::perms(0755), true},
        {"a writable CR LF file", crlf, fs::perms(0644), fs::perms(0755), false},
        // Its first bytes do not show that the conversion changes it.
        {"a CR LF file with an LF line at its end", crlf + " (WeaponClass 3 )\n", fs::perms(0644),
         fs::perms(0755), true},
        // Root may write anything, so only the mode bits tell that these are not to be changed.
        {"a read-only LF file", lf, fs::perms(0444), fs::perms(0755), false},
        {"an LF file in a read-only folder", lf, fs::perms(0644), fs::perms(0555), false},
        {"a read-only LF file in a read-only folder", lf, fs::perms(0444), fs::perms(0555), false},
        // unix2dos takes a file with a control byte for binary and leaves it alone.
        {"an LF file with a control byte", lf + "\x01\n", fs::perms(0644), fs::perms(0755), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        fs::create_directory(dir.path() / "data");
        if (c.folderMode != fs::perms(0755) && !folderModesCount) continue;
        const fs::path file = dir.write("data/QM318.LTA", c.bytes);
        fs::last_write_time(file, kLongAgo);
        fs::permissions(file, c.fileMode);
        const bool writable = ownerMayWrite(file);

        std::mutex mutex;
        std::vector<fs::path> calls;
        const auto record = [&](const fs::path& path) {
            const std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(path);
        };
        const DataFileConverter platform = platformDataFileConverter();
        DataFileConverter recordingConverter;
        if (platform.runProgram) {
            recordingConverter.runProgram = [&](const fs::path& path) {
                record(path);
                platform.runProgram(path);
            };
        }
        if (platform.writeBack) {
            recordingConverter.writeBack = [&](const fs::path& path, std::string_view converted) {
                record(path);
                return platform.writeBack(path, converted);
            };
        }
        LoadResult result;
        {
            const FolderMode folderMode(dir.path() / "data", c.folderMode);
            result = loadAndConvertDataFile(file, {}, recordingConverter);
        }

        ASSERT_EQ(result.error, LoadError::None);
        ASSERT_NE(result.table, nullptr);
        const WeaponTablePtr expected = buildWeaponTable(c.bytes);
        EXPECT_EQ(result.table->rowCount(), expected->rowCount());
        EXPECT_TRUE(result.table->text() == expected->text()) << "the table text differs";
        EXPECT_EQ(result.fileConverted, c.converted);
        if (c.converted) {
            EXPECT_EQ(calls, std::vector<fs::path>{file});
            EXPECT_TRUE(readBytes(file) == unixToDos(c.bytes)) << "the file is not converted";
        } else {
            EXPECT_TRUE(calls.empty());
            EXPECT_TRUE(readBytes(file) == c.bytes) << "the file changed";
            EXPECT_EQ(fs::last_write_time(file), kLongAgo) << "the file was replaced or written";
            EXPECT_EQ(ownerMayWrite(file), writable);
        }
        fs::permissions(file, fs::perms(0644));
        // Nothing else appeared beside the file.
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path() / "data"))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"QM318.LTA"});
    }
}

// The progress of the window's load covers the converter's run too: it grows and never reaches
// the total while the converter still runs, moves on with what the converter has written, and
// reaches the total at the end; without a rewrite it covers reading and cutting alone.
TEST(WholeLoadProgress, CoversReadingCuttingAndTheConvertersRun) {
    TempDir dir;
    const std::string lf = sample(false);
    for (const bool crlf : {false, true}) {
        const fs::path file = dir.write("QM318.LTA", crlf ? unixToDos(lf) : lf);
        std::mutex mutex;
        std::vector<std::pair<std::size_t, std::size_t>> reports;
        std::size_t reportsBeforeConverterEnded = 0;
        bool converterEnded = false;
        std::uint64_t written = 0;
        DataFileConverter converter;
        converter.runProgram = [&](const fs::path&) {
            // Runs until the rows are cut, then writes its file in four steps.
            for (;;) {
                {
                    const std::lock_guard lock(mutex);
                    if (!reports.empty() && reports.back().first * 3 >= reports.back().second * 2)
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            for (int step = 1; step <= 4; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(120));
                const std::lock_guard lock(mutex);
                written = unixToDos(lf).size() * std::uint64_t(step) / 4;
            }
            const std::lock_guard lock(mutex);
            reportsBeforeConverterEnded = reports.size();
            converterEnded = true;
        };
        converter.bytesWritten = [&](const fs::path&) -> std::optional<std::uint64_t> {
            const std::lock_guard lock(mutex);
            return written;
        };
        const LoadResult result = loadAndConvertDataFile(
            file,
            [&](std::size_t done, std::size_t total) {
                const std::lock_guard lock(mutex);
                reports.emplace_back(done, total);
            },
            converter);
        ASSERT_EQ(result.error, LoadError::None);
        EXPECT_EQ(result.fileConverted, !crlf);
        EXPECT_EQ(converterEnded, !crlf);
        ASSERT_FALSE(reports.empty());
        const std::size_t total = reports.front().second;
        EXPECT_EQ(total, fs::file_size(file) * 3)
            << "read, cut and rewritten, each the file's size";
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].second, total);
            if (i > 0) {
                EXPECT_GE(reports[i].first, reports[i - 1].first) << "went back at " << i;
            }
            if (i + 1 < reports.size()) {
                EXPECT_LT(reports[i].first, total) << "full too early at " << i;
            }
        }
        EXPECT_EQ(reports.back().first, total);
        if (!crlf) {
            // Reports arrived while the converter wrote, between two thirds and the total.
            std::size_t whileWriting = 0;
            for (std::size_t i = 0; i < reportsBeforeConverterEnded; ++i) {
                whileWriting += reports[i].first > total * 2 / 3 ? 1 : 0;
            }
            EXPECT_GE(whileWriting, 2u);
        }
    }
}

}  // namespace
}  // namespace qm318
