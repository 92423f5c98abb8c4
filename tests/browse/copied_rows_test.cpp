#include "browse/copied_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "loader/weapon_table_loader.h"

namespace qm318 {
namespace {

TEST(CopiedRows, ATitleLineThenOneLinePerRowWithEveryCellOnce) {
    // Row 1: index 7, name 黄金 (GBK), class 3. Row 2: a name with a TAB and a model path with a
    // double quote cut out of a key line the quoted rule stops at.
    const WeaponTablePtr table = buildWeaponTable(
        std::string("(Weapon\r\n (WeaponIndex 7 )\r\n (WeaponName \"\xbb\xc6\xbd\xf0\" )\r\n"
                    " (WeaponClass 3 )\r\n"
                    "(Weapon\r\n (WeaponIndex 8 )\r\n (WeaponName \"A\tB\" )\r\n"));
    const std::string text = rowsAsTabSeparatedText(*table, {1, 2});

    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(text.ends_with("\r\n"));
    // 32 titles, the first two the name's and the index's.
    EXPECT_TRUE(lines[0].starts_with("\xe6\xad\xa6\xe5\x99\xa8\xe5\x90\x8d\xe7\xa7\xb0\t"))
        << lines[0];
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\t'), 31);
    // Cells in column order, UTF-8, empty cells kept as empty fields.
    EXPECT_EQ(lines[1], "\xe9\xbb\x84\xe9\x87\x91\t7\t3" + std::string(29, '\t'));
    // A cell holding a TAB is quoted, so it stays one cell.
    EXPECT_EQ(lines[2], "\"A\tB\"\t8" + std::string(30, '\t'));
}

TEST(CopiedRows, NoRowsGiveTheTitleLineAlone) {
    const WeaponTablePtr table = buildWeaponTable(std::string());
    const std::string text = rowsAsTabSeparatedText(*table, {});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

}  // namespace
}  // namespace qm318
