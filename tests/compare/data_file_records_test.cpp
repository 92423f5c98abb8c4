// A data file read for a comparison holds the records and cells of the weapon table, whatever its
// line breaks, and a file that is not a data file is told apart from an empty one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/data_file_records.h"
#include "compare/record_lines.h"
#include "loader/record_heads.h"
#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "support/temp_dir.h"

namespace qm318 {
namespace {

// Generated sample text with the given number of records, its lines ending in CR LF or in LF.
std::string sample(std::size_t records, bool crlf) {
    SampleOptions options;
    options.records = records;
    options.crlf = crlf;
    return generateSampleLta(options);
}

TEST(DataFileRecords, HoldTheTablesRecordsAndCells) {
    const std::string weapon =
        " (WeaponName \"M4A1-\xba\xda\xc1\xfa\" )\r\n (weaponindex 12 )\r\n (WeaponClass 2 )\r\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a sample, LF", sample(300, false)},
        {"a sample, CR LF", sample(300, true)},
        {"heads of every kind",
         "; x\n(Weapon\n" + weapon + "(WEAPON \n" + weapon + "(weapon \r\n" + weapon + "(Weapon"},
        {"a head hidden by a lead byte", "(Weapon\r\n" + weapon + "\x81(Weapon\r\n" + weapon},
        {"lone CRs and LFs", "(Weapon\n (WeaponIndex 1 )\r (WeaponName \"a\" )\n\r(Weapon\r\r\n"},
        {"a binary file, whose LF heads are no heads",
         "(Weapon\n" + weapon + "\x02(Weapon\n" + weapon + "(Weapon\r\n" + weapon},
    };
    for (const auto& [why, bytes] : files) {
        SCOPED_TRACE(why);
        // Builds the reference table from the same bytes; the records must number two fewer than
        // its rows, and record k corresponds to row k + 1, since row 1 holds the first record.
        const WeaponTablePtr table = buildWeaponTable(std::string_view(bytes));
        const RecordsResult result = cutDataFileRecords(TextBuffer(bytes));
        ASSERT_TRUE(result.records);
        const DataFileRecords& records = *result.records;
        ASSERT_EQ(records.recordCount(), table->rowCount() - 2);
        // The header is the table's text up to where row 1's record starts, found by pointer
        // difference with recordText(1) taken as a view into text(); with no record the prefix is
        // empty.
        const std::string_view firstRecord =
            records.recordCount() > 0 ? table->recordText(1) : table->text();
        EXPECT_TRUE(sameLines(records.header(),
                              table->text().substr(0, firstRecord.data() - table->text().data())));
        for (std::size_t record = 0; record < records.recordCount(); ++record) {
            const std::size_t row = record + 1;
            EXPECT_EQ(records.index(record), table->cell(row, kColumnIndex)) << record;
            EXPECT_EQ(records.name(record), table->cell(row, kColumnName)) << record;
            // The block starts after the record head, so the head's length is cut from the row's
            // record text before the lines are compared.
            EXPECT_TRUE(
                sameLines(records.block(record), table->recordText(row).substr(kRecordHead.size())))
                << record;
        }
    }
}

TEST(DataFileRecords, TellWhatIsNoDataFile) {
    struct Case {
        const char* what;
        std::string bytes;
        RecordsError error;
        std::size_t records;
    };
    // Strings with zero bytes are built with an explicit length because a literal would stop at
    // the first zero: PK, bytes 3 and 4, two zeros and an 8-byte head make 14; a 28-byte record
    // plus CR and zero makes 30.
    const std::vector<Case> cases = {
        {"an empty file", "", RecordsError::None, 0},
        {"a record and nothing else", "(Weapon\n", RecordsError::None, 1},
        {"text without a record", "; just a comment\r\n(WeaponList\r\n)\r\n",
         RecordsError::NoRecord, 0},
        {"blank lines", "\r\n\n", RecordsError::NoRecord, 0},
        {"bytes with a zero among them", std::string("PK\3\4\0\0(Weapon\n", 14),
         RecordsError::ZeroBytes, 0},
        {"a zero byte after a CR, which unix2dos reads as text",
         std::string("(Weapon\r\n (WeaponIndex 1 )\r\n\r\0", 30), RecordsError::ZeroBytes, 0},
        {"control bytes without a record", "\x01\x02\x03garbage", RecordsError::NoRecord, 0},
        {"UTF-16 without a record", std::string("\xff\xfe;\0 \0x\0", 8), RecordsError::NoRecord, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordsResult result = cutDataFileRecords(TextBuffer(c.bytes));
        EXPECT_EQ(result.error, c.error);
        // Records are present exactly when the error is None, so an empty file yields zero
        // records, while blank lines or a lone comment yield NoRecord.
        EXPECT_EQ(result.records.has_value(), c.error == RecordsError::None);
        if (result.records) {
            EXPECT_EQ(result.records->recordCount(), c.records);
        }
    }
}

TEST(DataFileRecords, ReadingAFileTellsWhyItCannotBeRead) {
    test_support::TempDir dir;
    // A missing path gives NotFound, while the temporary directory itself, which exists but is not
    // a file, gives NotReadable.
    EXPECT_EQ(readDataFileRecords(dir.path() / "missing.lta").error, RecordsError::NotFound);
    EXPECT_EQ(readDataFileRecords(dir.path()).error, RecordsError::NotReadable);
    const std::string bytes = sample(20, true);
    const std::filesystem::path file = dir.write("QM318.LTA", bytes);
    const RecordsResult result = readDataFileRecords(file);
    ASSERT_TRUE(result.records);
    EXPECT_EQ(result.records->recordCount(), 20u);
    // Reading leaves the file's bytes as they were.
    EXPECT_EQ(test_support::readBytes(file), bytes);
}

}  // namespace
}  // namespace qm318
