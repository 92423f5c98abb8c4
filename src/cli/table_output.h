#pragma once
// Writing table rows as UTF-8 JSON lines, TSV or CSV.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "model/weapon_table.h"

namespace qm318::cli {

enum class RowFormat { JsonLines, Tsv, Csv };

// JSON lines: one array of the 32 cells per row. TSV and CSV begin with a line of column titles;
// TSV writes TAB, CR, LF and backslash inside a cell as \t, \r, \n and \\, CSV quotes as RFC 4180.
void writeRows(std::ostream& out, const WeaponTable& table, std::span<const std::uint32_t> rows,
               RowFormat format);
// The same in parts: the line of column titles (empty for JSON lines), then the rows.
std::string titleLine(RowFormat format);
void appendRows(std::string& out, std::span<const CellViews> rows, RowFormat format);

// A JSON string as a JSON serialiser writes one that may hold any character: quote, backslash
// and control characters escaped, everything else as it is.
void appendJsonString(std::string& out, std::string_view utf8);

// Rows of UTF-8 fields that are not the table's, in the same formats: JSON lines of arrays, or a
// line of titles and then the rows for TSV and CSV. The rows are written in pieces and at the end.
class FieldRowWriter {
public:
    FieldRowWriter(std::ostream& out, RowFormat format, std::span<const std::string_view> titles);
    ~FieldRowWriter() { flush(); }
    FieldRowWriter(const FieldRowWriter&) = delete;
    FieldRowWriter& operator=(const FieldRowWriter&) = delete;

    void write(std::span<const std::string_view> fields);
    void flush();

private:
    void append(std::span<const std::string_view> fields);

    std::ostream& out_;
    RowFormat format_;
    std::string pending_;
};

}  // namespace qm318::cli
