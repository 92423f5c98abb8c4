// The rows cut while the file is read must be the loaded table's rows, cell for cell, whatever
// the line breaks, record heads, GBK bytes and sizes of the pieces and stretches it is read in.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "loader/table_stream.h"
#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "support/temp_dir.h"
#include "support/text_repeat.h"

namespace qm318 {
namespace {

using test_support::repeated;
using test_support::TempDir;
using Row = std::array<std::string, kColumnCount>;

struct Streamed {
    RowStreamOutcome outcome = RowStreamOutcome::NotStreamed;
    std::vector<Row> rows;
    std::vector<bool> startsTable;  // per row: handed over as the table's first row
    std::vector<bool> endsTable;    // per row: handed over as the sentinel's row
};

Streamed stream(const std::filesystem::path& file, const RowStreamOptions& options,
                const std::function<void()>& afterFirstPiece = {}) {
    Streamed result;
    std::mutex mutex;
    Streamed pending[2];
    bool firstPiece = true;
    RowStreamHandlers handlers;
    handlers.rows = [&](const RowPiece& piece) {
        Streamed& mine = pending[piece.worker];
        for (std::size_t i = 0; i < piece.rows.size(); ++i) {
            Row row;
            for (std::size_t c = 0; c < kColumnCount; ++c)
                row[c] = std::string(piece.rows[i][c]);
            mine.rows.push_back(row);
            mine.startsTable.push_back(i == 0 && piece.startsTable);
            mine.endsTable.push_back(i + 1 == piece.rows.size() && piece.endsTable);
        }
        const std::lock_guard lock(mutex);
        if (afterFirstPiece && std::exchange(firstPiece, false)) afterFirstPiece();
    };
    handlers.inOrder = [&](std::size_t worker) {
        Streamed& mine = pending[worker];
        result.rows.insert(result.rows.end(), mine.rows.begin(), mine.rows.end());
        result.startsTable.insert(result.startsTable.end(), mine.startsTable.begin(),
                                  mine.startsTable.end());
        result.endsTable.insert(result.endsTable.end(), mine.endsTable.begin(),
                                mine.endsTable.end());
        mine = {};
    };
    result.outcome = streamTableRows(file, handlers, options);
    return result;
}

// The table of the file's bytes built in memory, in separate passes that convert, finish and
// split the text: what every other way of loading the file must give.
WeaponTablePtr builtTable(const std::filesystem::path& file) {
    return buildWeaponTable(test_support::readBytes(file));
}

std::vector<Row> loadedRows(const std::filesystem::path& file) {
    const WeaponTablePtr table = builtTable(file);
    std::vector<Row> rows;
    for (std::size_t r = 0; r < table->rowCount(); ++r) {
        Row row;
        for (std::size_t c = 0; c < kColumnCount; ++c)
            row[c] = std::string(table->cell(r, c));
        rows.push_back(row);
    }
    return rows;
}

// unix2dos's own rule, byte by byte: a CR is read together with the byte after it, and any other
// control byte but TAB, LF and FF makes the file binary. UTF-16 files are converted whole.
bool loadedWhole(const std::string& bytes) {
    if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) return true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            ++i;
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\f') {
            return true;
        }
    }
    return false;
}

// Small pieces and stretches put their edges everywhere: inside heads, lines, CR runs and
// two-byte characters.
const std::vector<std::pair<const char*, RowStreamOptions>> kReadings = {
    {"as the command reads", {}},
    {"7-byte pieces, 64-byte stretches, two workers", {.pieceBytes = 7, .stretchBytes = 64}},
    {"16-byte pieces, one worker", {.pieceBytes = 16, .twoWorkers = false}},
    {"64-byte pieces, 200-byte stretches", {.pieceBytes = 64, .stretchBytes = 200}},
};

// A file that the conversion leaves as it is, whether mapped or read, is cut in one pass that
// finds its heads and cuts its rows together (the read one while it is read): the table must be
// the built one, records too.
void expectLoadsSameAsBuilt(const std::filesystem::path& file) {
    const WeaponTablePtr built = builtTable(file);
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "mapped" : "read");
        const WeaponTablePtr loaded =
            loadWeaponTableFile(file, {}, {.mapUnchangedFile = mapped}).table;
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->rowCount(), built->rowCount());
        for (std::size_t r = 0; r < built->rowCount(); ++r) {
            ASSERT_TRUE(loaded->recordText(r) == built->recordText(r)) << "record of row " << r;
            for (std::size_t c = 0; c < kColumnCount; ++c) {
                ASSERT_TRUE(loaded->cell(r, c) == built->cell(r, c))
                    << "row " << r << ", column " << c;
            }
        }
    }
}

void expectSameAsLoaded(const std::string& why, const std::string& bytes) {
    SCOPED_TRACE(why);
    TempDir dir;
    const std::filesystem::path file = dir.write("QM318.LTA", bytes);
    const std::vector<Row> expected = loadedRows(file);
    ASSERT_FALSE(expected.empty());
    expectLoadsSameAsBuilt(file);
    for (const auto& [reading, options] : kReadings) {
        SCOPED_TRACE(reading);
        const Streamed streamed = stream(file, options);
        if (loadedWhole(bytes)) {
            EXPECT_EQ(streamed.outcome, RowStreamOutcome::NotStreamed);
            continue;
        }
        ASSERT_EQ(streamed.outcome, RowStreamOutcome::Streamed);
        ASSERT_EQ(streamed.rows.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(streamed.rows[r], expected[r]) << "row " << r;
            EXPECT_EQ(streamed.startsTable[r], r == 0) << "row " << r;
            EXPECT_EQ(streamed.endsTable[r], r + 1 == expected.size()) << "row " << r;
        }
    }
}

std::string sample(std::size_t records, bool crlf) {
    SampleOptions options;
    options.records = records;
    options.crlf = crlf;
    return generateSampleLta(options);
}

TEST(TableStream, SampleFilesGiveTheLoadedRows) {
    expectSameAsLoaded("LF", sample(100, false));
    expectSameAsLoaded("CR LF", sample(100, true));
    // Loaded once by the window: CR LF, with a few LF lines written by hand since.
    std::string mixed = sample(100, true);
    for (std::size_t at = mixed.find("\r\n", 5000); at != std::string::npos;
         at = mixed.find("\r\n", at + 7919)) {
        mixed.erase(at, 1);
    }
    expectSameAsLoaded("CR LF with some LF lines", mixed);
    // Large enough to be cut in two halves at once.
    TempDir dir;
    expectLoadsSameAsBuilt(dir.write("large.lta", sample(4000, true)));
}

TEST(TableStream, HostileFilesGiveTheLoadedRowsOrAreLoadedWhole) {
    const std::string weapon = " (WeaponName \"AK47\" )\n (WeaponIndex 7 )\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"an empty file", ""},
        {"a line without a line break", repeated("ab\xb0\xa1 ", 5000)},
        {"a weapon name of 1 MB",
         "(Weapon\n (WeaponName \"" + repeated("\xb0\xa1", 1 << 19) + "\" )\n (WeaponIndex 1 )\n"},
        {"heads only, CR LF", repeated("(Weapon\r\n", 2000)},
        {"heads only, LF", repeated("(Weapon\n", 2000)},
        {"heads with a blank", repeated("(Weapon \r\n", 2000)},
        {"heads in capitals with a blank and LF", repeated("(WEAPON \n", 2000)},
        {"heads in capitals without a blank", repeated("(WEAPON\n" + weapon, 200)},
        {"heads with two blanks", repeated("(Weapon  \r\n" + weapon, 200)},
        {"heads on one line", repeated("(Weapon", 1000)},
        {"heads each ending in a lone CR", repeated("(Weapon\r", 1000)},
        {"heads after an unfinished head", repeated("(Weapon(Weapon\r\n", 1000)},
        {"heads after CR runs", repeated("\r\r\n(Weapon\n" + weapon + "\r(Weapon\r\r\n", 300)},
        {"a lead byte before a head", repeated("\x81(Weapon\n" + weapon, 300)},
        {"two lead bytes before a head", repeated("\x81\x81(Weapon\n" + weapon, 300)},
        {"a lead byte before a line break", repeated("\xb0\n(Weapon\n" + weapon, 300)},
        {"lead bytes before the closing quote",
         repeated("(Weapon\n (WeaponName \"A\x81\" )\n (WeaponIndex 3 )\n", 300)},
        {"a control byte after a CR", "(Weapon\r\x01\n" + weapon},
        {"a control byte after two CRs", "(Weapon\n" + weapon + "\r\r\x01"},
        {"a zero byte", "(Weapon\n" + weapon + std::string(1, '\0') + "(Weapon\n" + weapon},
        {"UTF-16 with a byte order mark", std::string("\xff\xfe(\0W\0\n\0", 8)},
        {"a file ending in a head with a blank", weapon + "(Weapon "},
        {"a file ending in a head without a line break", weapon + "(Weapon"},
        {"a file ending in a lone CR", "(Weapon\n" + weapon + "\r"},
        {"a file ending in a lead byte", "(Weapon\n" + weapon + "\x81"},
    };
    for (const auto& [why, bytes] : cases)
        expectSameAsLoaded(why, bytes);
}

TEST(TableStream, RandomMixesOfTheTrickyBytesGiveTheLoadedRows) {
    const std::vector<std::string> fragments = {"(Weapon\n",
                                                "(Weapon\r\n",
                                                "(Weapon \r\n",
                                                "(wEAPON \n",
                                                "(Weapon",
                                                "\n",
                                                "\r\n",
                                                "\r",
                                                "\r\r",
                                                "\x81",
                                                "\xb0\xa1",
                                                " (WeaponName \"",
                                                "\" )",
                                                " (WeaponIndex 12 )",
                                                " (PViewModelFileName \"Models\\PV\\a\" )",
                                                " (WeaponClass 3 )",
                                                "\t",
                                                "\x01"};
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        std::string bytes;
        const std::size_t pieces = 50 + random() % 400;
        for (std::size_t i = 0; i < pieces; ++i) {
            // The control byte is rare, so that most files are not binary.
            std::size_t f = random() % fragments.size();
            if (fragments[f] == "\x01" && random() % 4 != 0) f = 0;
            bytes += fragments[f];
        }
        expectSameAsLoaded("seed " + std::to_string(seed), bytes);
    }
}

TEST(TableStream, AFileThatShrinksWhileItsRowsAreHandedOverIsBroken) {
    TempDir dir;
    const std::string bytes = sample(200, false);
    const std::filesystem::path file = dir.write("QM318.LTA", bytes);
    const Streamed streamed =
        stream(file, {.pieceBytes = 512, .stretchBytes = 4096, .twoWorkers = false},
               [&] { std::filesystem::resize_file(file, bytes.size() / 2); });
    EXPECT_EQ(streamed.outcome, RowStreamOutcome::Broken);
}

TEST(TableStream, WhatCannotBeReadIsLeftToTheWholeLoad) {
    TempDir dir;
    EXPECT_EQ(stream(dir.path() / "missing.lta", {}).outcome, RowStreamOutcome::NotStreamed);
    EXPECT_EQ(stream(dir.path(), {}).outcome, RowStreamOutcome::NotStreamed);
    const std::filesystem::path file = dir.write("big.lta", repeated("(Weapon\n", 1000));
    EXPECT_EQ(stream(file, {.maxFileBytes = 100}).outcome, RowStreamOutcome::NotStreamed);
}

}  // namespace
}  // namespace qm318
