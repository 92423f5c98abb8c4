/*
 * Formats rows of cells as JSON lines, TSV or CSV and writes them to a stream. Weapon-table cells
 * are GBK and are converted to UTF-8 unless they are all ASCII, while FieldRowWriter takes its
 * fields as given. writeRows formats rows in pieces of 512 on two threads and writes each pair of
 * pieces in row order. FieldRowWriter instead collects rows in pending_ and writes them when 512
 * KiB pile up or when flush is called. JSON lines has no title line; TSV and CSV start with one.
 */
#include "cli/table_output.h"

#include <algorithm>
#include <array>
#include <string>
#include <thread>

#include "text/encoding.h"

namespace qm318::cli {
namespace {

// ASCII cells are their own UTF-8; the others go through ICU.
template <typename Write>
void writeUtf8(std::string_view gbk, Write write) {
    const bool ascii = std::none_of(gbk.begin(), gbk.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (ascii) {
        write(gbk);
    } else {
        // The converted string is a temporary that lives until write returns, so the view passed
        // in stays valid for the call.
        write(std::string_view(gbkToUtf8(gbk)));
    }
}

// The bytes a JSON string may hold as they are: everything but quote, backslash and control
// characters.
constexpr std::array<bool, 256> kPlainJsonBytes = [] {
    // Bytes below 0x20 stay false, as do quote and backslash; bytes 0x80 and up count as plain, so
    // UTF-8 sequences are copied whole.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 256; ++c)
        plain[std::size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

bool isPlainJsonByte(char c) {
    return kPlainJsonBytes[static_cast<unsigned char>(c)];
}

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t at = 0;;) {
        std::size_t plainEnd = at;
        // Copies the longest run of plain bytes in one append before handling the one byte that
        // ends it.
        while (plainEnd < utf8.size() && isPlainJsonByte(utf8[plainEnd]))
            ++plainEnd;
        out.append(utf8.data() + at, plainEnd - at);
        if (plainEnd == utf8.size()) break;
        at = plainEnd + 1;
        switch (const char c = utf8[plainEnd]) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
        }
    }
    out += '"';
}

namespace {

// Backslash is escaped too, so a reader can undo \t, \r and \n without mistaking them for a
// literal backslash followed by a letter.
void appendTsvField(std::string& out, std::string_view cell) {
    for (const char c : cell) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
}

void appendCsvField(std::string& out, std::string_view cell) {
    // A cell is quoted only when it holds a comma, quote, CR or LF; inside the quotes each quote
    // is doubled, so a"b becomes "a""b".
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

template <typename AppendField>
void appendTitles(std::string& out, char delimiter, AppendField appendField) {
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (c > 0) out += delimiter;
        appendField(out, kWeaponColumns[c].titleUtf8);
    }
    out += '\n';
}

// The bytes of a GBK cell that need more than copying into a JSON string: those of two-byte
// characters, and those JSON escapes.
constexpr std::array<bool, 256> kJsonWorkBytes = [] {
    std::array<bool, 256> work{};
    for (int c = 0; c < 256; ++c)
        work[std::size_t(c)] = c >= 0x80 || c < 0x20 || c == '"' || c == '\\';
    return work;
}();

// JSON lines: the row as one array of its cells. Most cells are plain ASCII, copied as they are.
void appendJsonLine(std::string& out, const CellViews& cells) {
    // Reserves room for all cell bytes plus two quotes and a comma per column, and for the
    // brackets and newline: 3 × columns + 2, enough for the plain path.
    std::size_t bytes = 0;
    for (const std::string_view cell : cells)
        bytes += cell.size();
    out.reserve(out.size() + bytes + 3 * kColumnCount + 2);
    out += '[';
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (c > 0) out += ',';
        const std::string_view cell = cells[c];
        // A cell with none of these bytes needs neither escaping nor conversion, so it is copied
        // between quotes as it is.
        if (std::none_of(cell.begin(), cell.end(),
                         [](char b) { return kJsonWorkBytes[static_cast<unsigned char>(b)]; })) {
            out += '"';
            out += cell;
            out += '"';
            continue;
        }
        writeUtf8(cell, [&out](std::string_view utf8) { appendJsonString(out, utf8); });
    }
    out += "]\n";
}

template <typename AppendField>
void appendDelimited(std::string& out, const CellViews& cells, char delimiter,
                     AppendField appendField) {
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (c > 0) out += delimiter;
        writeUtf8(cells[c], [&](std::string_view utf8) { appendField(out, utf8); });
    }
    out += '\n';
}

void appendRow(std::string& out, const CellViews& cells, RowFormat format) {
    switch (format) {
        case RowFormat::JsonLines: appendJsonLine(out, cells); return;
        case RowFormat::Tsv: appendDelimited(out, cells, '\t', appendTsvField); return;
        case RowFormat::Csv: appendDelimited(out, cells, ',', appendCsvField); return;
    }
}

// Rows are formatted in pieces of this many, two pieces at a time on two threads, and the pieces
// are written in order as each pair is done. Small pieces keep reusing the same memory, which
// stays in the cache.
constexpr std::size_t kRowsPerPiece = 512;
// Each piece's string gets this much room before the first pass, so typical pieces are formatted
// without the string growing.
constexpr std::size_t kPieceBytes = 512 * 1024;

template <typename AppendRows>
void writeInPieces(std::ostream& out, std::span<const std::uint32_t> rows, AppendRows appendRows) {
    const auto pieceAt = [&](std::size_t start) {
        // Clamps the start so a piece past the end is empty: with 1300 rows, the second pass takes
        // rows 1024 to 1299 plus an empty piece.
        start = std::min(start, rows.size());
        return rows.subspan(start, std::min(kRowsPerPiece, rows.size() - start));
    };
    std::string pieces[2];
    for (std::string& piece : pieces)
        piece.reserve(kPieceBytes);
    for (std::size_t first = 0; first < rows.size(); first += 2 * kRowsPerPiece) {
        // appendRows runs on two threads at once, each writing only its own string, so it must not
        // change any state the other call reads.
        std::thread second([&] { appendRows(pieces[1], pieceAt(first + kRowsPerPiece)); });
        appendRows(pieces[0], pieceAt(first));
        second.join();
        for (std::string& piece : pieces) {
            // The pieces are written only after both threads finish, and in order, so rows keep
            // their given order.
            out.write(piece.data(), std::streamsize(piece.size()));
            piece.clear();
        }
    }
}

}  // namespace

std::string titleLine(RowFormat format) {
    std::string titles;
    switch (format) {
        case RowFormat::JsonLines: break;
        case RowFormat::Tsv: appendTitles(titles, '\t', appendTsvField); break;
        case RowFormat::Csv: appendTitles(titles, ',', appendCsvField); break;
    }
    return titles;
}

void appendRows(std::string& out, std::span<const CellViews> rows, RowFormat format) {
    for (const CellViews& cells : rows)
        appendRow(out, cells, format);
}

void writeRows(std::ostream& out, const WeaponTable& table, std::span<const std::uint32_t> rows,
               RowFormat format) {
    out << titleLine(format);
    writeInPieces(out, rows, [&](std::string& text, std::span<const std::uint32_t> piece) {
        for (const std::uint32_t row : piece)
            appendRow(text, table.cells(row), format);
    });
}

FieldRowWriter::FieldRowWriter(std::ostream& out, RowFormat format,
                               std::span<const std::string_view> titles)
    : out_(out), format_(format) {
    // For TSV and CSV the titles go into pending_ as the first row; for JSON lines pending_ starts
    // empty.
    if (format_ != RowFormat::JsonLines) append(titles);
}

void FieldRowWriter::write(std::span<const std::string_view> fields) {
    append(fields);
    // Rows pile up in pending_ until it reaches 512 KiB; rows left below that reach the stream
    // only at a later flush call.
    if (pending_.size() >= kPieceBytes) flush();
}

void FieldRowWriter::append(std::span<const std::string_view> fields) {
    if (format_ == RowFormat::JsonLines) pending_ += '[';
    for (std::size_t i = 0; i < fields.size(); ++i) {
        switch (format_) {
            case RowFormat::JsonLines:
                if (i > 0) pending_ += ',';
                appendJsonString(pending_, fields[i]);
                break;
            case RowFormat::Tsv:
                if (i > 0) pending_ += '\t';
                appendTsvField(pending_, fields[i]);
                break;
            case RowFormat::Csv:
                if (i > 0) pending_ += ',';
                appendCsvField(pending_, fields[i]);
                break;
        }
    }
    pending_ += format_ == RowFormat::JsonLines ? "]\n" : "\n";
}

void FieldRowWriter::flush() {
    out_.write(pending_.data(), std::streamsize(pending_.size()));
    pending_.clear();
}

}  // namespace qm318::cli
