/*
 * Turns a data file's bytes, or an already loaded weapon table, into DataFileRecords: a header
 * span and, per weapon record, spans for its block and its index and name cells. These are 32-bit
 * offsets and lengths into one text that the result owns. Plain text files are cut directly at
 * their record heads, while UTF-16 files and files that makesFileBinary flags go to
 * buildWeaponTable and are read back through recordsOfTable. readDataFileRecords reads the file,
 * maps read errors and leaves the cutting to cutDataFileRecords. Any std::bad_alloc while cutting,
 * including one during a table load, becomes NotEnoughMemory.
 */
#include "compare/data_file_records.h"

#include <new>

#include "loader/line_endings.h"
#include "loader/record_heads.h"
#include "loader/row_extraction.h"
#include "loader/weapon_table_loader.h"
#include "platform/file_read.h"

namespace qm318 {
namespace {

// What the sentinel record begins with.
constexpr std::string_view kLineBreakAfterFile = kSentinelRecord.substr(0, 2);

// Both values are narrowed to 32 bits to fit a TextRef.
TextRef refOf(std::size_t offset, std::size_t length) {
    return {std::uint32_t(offset), std::uint32_t(length)};
}

// A cell the column's rule cuts out of the block's first key line of the column, in the text.
TextRef cellIn(std::string_view text, TextRef block, std::size_t column) {
    // cutKeyLine gives a span relative to the block, so the block's offset is added to place it in
    // the whole text. A zero length means there is no cell and yields an empty TextRef.
    const TextSpan cell =
        cutKeyLine(text.substr(block.offset, block.length), kWeaponColumns[column]);
    return cell.length == 0 ? TextRef{} : refOf(block.offset + cell.offset, cell.length);
}

RecordsResult failure(RecordsError error) {
    RecordsResult result;
    result.error = error;
    return result;
}

}  // namespace

DataFileRecords recordsOfTable(const WeaponTablePtr& table) {
    const std::string_view text = table->text();
    // The first row is the text before the first record and the last one the sentinel record.
    const std::size_t weapons = table->rowCount() >= 2 ? table->rowCount() - 2 : 0;
    std::vector<DataFileRecords::Record> records;
    records.reserve(weapons);
    // Offsets come from pointer differences, so the table's record texts and cells must be views
    // into table->text().
    const auto offsetOf = [&](std::string_view part) {
        return std::size_t(part.data() - text.data());
    };
    const auto cellRef = [&](std::size_t row, std::size_t column) {
        const std::string_view cell = table->cell(row, column);
        return cell.empty() ? TextRef{} : refOf(offsetOf(cell), cell.size());
    };
    for (std::size_t row = 1; row <= weapons; ++row) {
        const std::string_view record = table->recordText(row);
        // The record head is skipped so that the block starts after the head, as blocks cut from a
        // file's own bytes do.
        records.push_back(
            {refOf(offsetOf(record) + kRecordHead.size(), record.size() - kRecordHead.size()),
             cellRef(row, kColumnIndex), cellRef(row, kColumnName)});
    }
    // With 0 or 1 rows there is no row 1, and the header is the whole text. Otherwise the header
    // runs up to where row 1's record text begins.
    const std::size_t firstAfterHeader = std::min<std::size_t>(1, table->rowCount());
    const TextRef header = firstAfterHeader < table->rowCount()
                               ? refOf(0, offsetOf(table->recordText(firstAfterHeader)))
                               : refOf(0, text.size());
    return DataFileRecords(table, header, std::move(records));
}

namespace {

// The records as the table's own load cuts them: for a file whose conversion is one of the whole
// file, which the record heads in the file's bytes do not tell.
RecordsResult recordsOfLoadedTable(TextBuffer bytes) {
    const WeaponTablePtr table = buildWeaponTable(std::move(bytes));
    // Two rows are the header and the sentinel, so two or fewer rows means there is no weapon
    // record.
    if (table->rowCount() <= 2) return failure(RecordsError::NoRecord);
    return {recordsOfTable(table), RecordsError::None, {}};
}

}  // namespace

DataFileRecords::DataFileRecords(TextBuffer text, TextRef header, std::vector<Record> records)
    : text_(std::move(text)), header_(header), records_(std::move(records)) {}

DataFileRecords::DataFileRecords(WeaponTablePtr table, TextRef header, std::vector<Record> records)
    : table_(std::move(table)), header_(header), records_(std::move(records)) {}

RecordsResult cutDataFileRecords(TextBuffer bytes) {
    try {
        std::string_view text = bytes.view();
        if (startsAsUtf16(text)) return recordsOfLoadedTable(std::move(bytes));
        // The zero-byte test comes after the UTF-16 test because UTF-16 text of ASCII characters
        // holds zero bytes.
        if (text.find('\0') != std::string_view::npos) return failure(RecordsError::ZeroBytes);
        if (makesFileBinary(text)) return recordsOfLoadedTable(std::move(bytes));

        // An empty file yields no header and no records rather than NoRecord.
        if (text.empty())
            return {DataFileRecords(std::move(bytes), {}, {}), RecordsError::None, {}};
        // The table's text goes on with the sentinel record, "\r\n(Weapon...": so "(Weapon" at
        // the file's very end is a head too.
        bytes.append(kLineBreakAfterFile);
        // The view is taken again after the append so that it covers the appended line break.
        text = bytes.view();
        const std::vector<TextSpan> heads = fileRecordHeadsBetween(text, 0, text.size());
        if (heads.empty()) return failure(RecordsError::NoRecord);
        std::vector<DataFileRecords::Record> records;
        records.reserve(heads.size());
        for (std::size_t k = 0; k < heads.size(); ++k) {
            const std::size_t begin = heads[k].offset + heads[k].length;
            // A block runs from just past its head to the next head, and the last one runs to the
            // end of the text, including the appended line break. With heads at offsets 10 (length
            // 7) and 50, the first block has offset 17 and length 33.
            const std::size_t end = k + 1 < heads.size() ? heads[k + 1].offset : text.size();
            const TextRef block = refOf(begin, end - begin);
            records.push_back(
                {block, cellIn(text, block, kColumnIndex), cellIn(text, block, kColumnName)});
        }
        // The header is everything before the first head, and it is empty when the file starts
        // with a head.
        const TextRef header = refOf(0, heads[0].offset);
        return {
            DataFileRecords(std::move(bytes), header, std::move(records)), RecordsError::None, {}};
    } catch (const std::bad_alloc&) {
        return failure(RecordsError::NotEnoughMemory);
    }
}

RecordsResult readDataFileRecords(const std::filesystem::path& path) {
    std::error_code error;
    // The extra size passed is that of the line break that cutDataFileRecords appends.
    std::optional<TextBuffer> bytes =
        readWholeFileToBuffer(path, error, kMaxDataFileBytes, kLineBreakAfterFile.size());
    if (!bytes) {
        RecordsResult result;
        // Every error other than the three recognised ones becomes NotReadable, and cause keeps
        // the original error code in every case.
        result.error = error == std::errc::no_such_file_or_directory ? RecordsError::NotFound
                       : error == std::errc::file_too_large          ? RecordsError::TooLarge
                       : error == std::errc::not_enough_memory       ? RecordsError::NotEnoughMemory
                                                                     : RecordsError::NotReadable;
        result.cause = error;
        return result;
    }
    return cutDataFileRecords(std::move(*bytes));
}

}  // namespace qm318
