/*
 * Writes the title line, then converts each row's GBK cells to UTF-8. The title line is written
 * even when no rows are given.
 */
#include "browse/copied_rows.h"

#include <string_view>

#include "model/weapon_columns.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

void appendCell(std::string& out, std::string_view utf8) {
    // Example: a"b becomes "a""b", while a cell without TAB, CR, LF or quote is copied unchanged.
    if (utf8.find_first_of("\t\r\n\"") == std::string_view::npos) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string rowsAsTabSeparatedText(const WeaponTable& table,
                                   const std::vector<std::uint32_t>& rows) {
    std::string out;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (c > 0) out += '\t';
        appendCell(out, kWeaponColumns[c].titleUtf8);
    }
    out += "\r\n";
    // Rows are written in the order given; nothing here sorts them.
    for (const std::uint32_t row : rows) {
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            if (c > 0) out += '\t';
            appendCell(out, gbkToUtf8(table.cell(row, c)));
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace qm318
