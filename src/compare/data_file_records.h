#pragma once
// A data file read for a comparison: the text before its first record and its weapon records, cut
// where the weapon table cuts them, with each record's index and name cells as the table has them.
//
// A text file is cut at its record heads as they stand in its own bytes (see
// fileRecordHeadsBetween), which gives the table's records and cells without converting its line
// breaks; records then keep the file's own line breaks, which the comparison reads alike. A file
// that unix2dos takes for binary, and a UTF-16 one, go through the table's own load instead. The
// file is only ever read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "model/weapon_table.h"
#include "platform/text_buffer.h"

namespace qm318 {

class DataFileRecords {
public:
    struct Record {
        TextRef block;  // after its "(Weapon" head, up to the next head or the text's end
        TextRef index;  // the table's index cell (column 2)
        TextRef name;   // the table's name cell (column 1)
    };

    DataFileRecords(TextBuffer text, TextRef header, std::vector<Record> records);
    DataFileRecords(WeaponTablePtr table, TextRef header, std::vector<Record> records);

    std::string_view text() const { return table_ ? table_->text() : text_.view(); }
    // The text before the first record (the table's first row).
    std::string_view header() const { return slice(header_); }
    std::size_t recordCount() const { return records_.size(); }
    std::string_view block(std::size_t record) const { return slice(records_[record].block); }
    std::string_view index(std::size_t record) const { return slice(records_[record].index); }
    std::string_view name(std::size_t record) const { return slice(records_[record].name); }

private:
    std::string_view slice(TextRef ref) const { return text().substr(ref.offset, ref.length); }

    TextBuffer text_;
    WeaponTablePtr table_;  // holds the text instead, when the file went through the table's load
    TextRef header_;
    std::vector<Record> records_;
};

enum class RecordsError {
    None,
    NotFound,
    NotReadable,
    TooLarge,
    NotEnoughMemory,
    ZeroBytes,  // a zero byte, which no text file holds: a binary file
    NoRecord,   // not empty, yet no "(Weapon" record head
};

struct RecordsResult {
    std::optional<DataFileRecords> records;  // nothing on error
    RecordsError error = RecordsError::None;
    std::error_code cause;
};

// The records of the file's bytes. An empty file is a data file without records; a file that holds
// a zero byte, or that is not empty and holds no record, is not a data file.
RecordsResult cutDataFileRecords(TextBuffer bytes);

// The records of a loaded table, which they keep alive: record i is the table's row i + 1.
DataFileRecords recordsOfTable(const WeaponTablePtr& table);

// Reads the file and cuts its records as above.
RecordsResult readDataFileRecords(const std::filesystem::path& path);

}  // namespace qm318
