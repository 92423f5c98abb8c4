// `qm318 table` cuts and writes the rows while it reads the file. What it writes must be what
// writing the loaded table gives, byte for byte, in every format, with and without --all-rows.

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/table_output.h"
#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "support/temp_dir.h"
#include "support/text_repeat.h"

namespace qm318::cli {
namespace {

using test_support::repeated;
using test_support::TempDir;

// The table written from the whole loaded table: the file's rows, or all of them.
std::string writtenFromLoadedTable(const std::filesystem::path& file, RowFormat format,
                                   bool allRows) {
    // Loads the whole file and writes either every row or every row but the first and the last,
    // giving the reference that the streamed command's output must equal.
    const WeaponTablePtr table = loadWeaponTableFile(file).table;
    const std::size_t first = allRows ? 0 : 1;
    const std::size_t end = allRows ? table->rowCount() : table->rowCount() - 1;
    // The guard keeps the count from wrapping when the table has one or two rows and the file's
    // rows are asked for; five rows, for example, give first 1 and end 4, so rows 1, 2 and 3 are
    // written.
    std::vector<std::uint32_t> rows(end > first ? end - first : 0);
    std::iota(rows.begin(), rows.end(), std::uint32_t(first));
    std::ostringstream out;
    writeRows(out, *table, rows, format);
    return out.str();
}

// Generated sample text with the given number of records, its lines ending in CR LF or in LF.
std::string sample(std::size_t records, bool crlf) {
    SampleOptions options;
    options.records = records;
    options.crlf = crlf;
    return generateSampleLta(options);
}

TEST(StreamedTable, WritesWhatTheLoadedTableGivesByteForByte) {
    // One record body, its lines ending in CR LF, reused below under several kinds of head.
    const std::string weapon =
        " (WeaponName \"M4A1-\xba\xda\xc1\xfa\" )\r\n (WeaponIndex 12 )\r\n (WeaponClass 2 )\r\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a sample, LF", sample(200, false)},
        {"a sample, CR LF", sample(200, true)},
        {"an empty file", ""},
        {"text and no record", "; nothing but a comment\n"},
        {"cells that JSON, TSV and CSV escape",
         "(Weapon\n (WeaponName \"a,\\\"b\\\\c\td\" )\n (WeaponIndex 1 )\n"},
        {"heads of every kind",
         "(Weapon\n" + weapon + "(WEAPON \n" + weapon + "(weapon \r\n" + weapon + "(Weapon"},
        {"a head hidden by a lead byte", "(Weapon\r\n" + weapon + "\x81(Weapon\r\n" + weapon},
        {"a binary file, loaded whole", "(Weapon\n" + weapon + "\x02(Weapon\n" + weapon},
        {"a zero byte after a CR, where the table ends, loaded whole",
         "(Weapon\n" + weapon + std::string("\r\0", 2) + "(Weapon\n" + weapon},
        {"UTF-16, loaded whole", std::string("\xff\xfe(\0W\0\n\0", 8)},
        {"many records, small and large", repeated("(Weapon\n" + weapon, 3000) +
                                              "(Weapon\n (WeaponName \"" + repeated("x", 300000) +
                                              "\" )\n"},
    };
    TempDir dir;
    for (const auto& [why, bytes] : files) {
        SCOPED_TRACE(why);
        const std::filesystem::path file = dir.write("QM318.LTA", bytes);
        // Each file runs six times, three formats each with and without all rows, and every run is
        // compared with a fresh load of the same file.
        for (const RowFormat format : {RowFormat::JsonLines, RowFormat::Tsv, RowFormat::Csv}) {
            for (const bool allRows : {false, true}) {
                SCOPED_TRACE(allRows ? "all rows" : "the file's rows");
                TableOptions options;
                options.file = test_support::utf8Of(file);
                options.allRows = allRows;
                options.format = format;
                std::ostringstream out;
                std::ostringstream err;
                // A nonzero exit code fails the check and prints what the command wrote to its
                // error stream.
                EXPECT_EQ(runTable(options, out, err), 0) << err.str();
                // EXPECT_TRUE on the comparison keeps a mismatch from printing both outputs, which
                // reach hundreds of kilobytes in the last case; only the format number is printed.
                EXPECT_TRUE(out.str() == writtenFromLoadedTable(file, format, allRows))
                    << "format " << int(format);
            }
        }
    }
}

}  // namespace
}  // namespace qm318::cli
