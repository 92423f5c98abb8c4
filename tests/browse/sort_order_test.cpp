#include "browse/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(SortOrder, CompareCellsOrdersIntegersThenTextThenEmpty) {
    struct Case {
        std::string a;
        std::string b;
        int order;  // of a against b
    };
    const std::vector<Case> cases = {
        {"2", "10", -1},   // by value, not by bytes
        {"-5", "-40", 1},  // negative numbers
        {"-1", "0", -1},
        {"-0", "0", 0},  // the same value
        {"007", "7", 0},
        {"99999999999999999999", "100000000000000000000", -1},  // beyond 64 bits
        {"-100000000000000000000", "-99999999999999999999", -1},
        {"123456789012345678901234567890", "9", 1},
        {"9", "a", -1},                // any integer before any text
        {"-3", "-", -1},               // "-" alone is text
        {"1a", "2", 1},                // digits and more is text
        {"+1", "1", 1},                // so is a "+" sign
        {" 1", "1", 0},                // blanks around a number are set aside
        {"12217", "1222 ", 1},         // as the data file writes some indices
        {"10 ", "9", 1},
        {"-1 ", "0", -1},
        {"\t7\t", "8", -1},
        {" ", "a", -1},                // blanks alone are text
        {"9", " ", -1},
        {"1 2", "2", 1},               // a blank inside is text
        {"B", "a", -1},                // text by its bytes
        {"AK47", "AK47-S", -1},        // a prefix first
        {"Z", "\xb0\xcb", -1},         // ASCII before GBK; 八
        {"\xb0\xcb", "\xd6\xd0", -1},  // 八 before 中: GBK bytes follow the reading
        {"\x81\x40", "\xb0\xa1", -1},  // bytes compared unsigned
        {"zzz", "", -1},               // empty cells last
        {"-7", "", -1},
        {"", "", 0},
        {"AK47", "AK47", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(compareCells(c.a, c.b)), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareCells(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
    }
}

std::string record(const std::string& index, const std::string& name, const std::string& type) {
    std::string text = "(Weapon\r\n";
    if (!index.empty()) text += " (WeaponIndex " + index + " )\r\n";
    if (!name.empty()) text += " (WeaponName \"" + name + "\" )\r\n";
    if (!type.empty()) text += " (WeaponClass " + type + " )\r\n";
    return text;
}

// Rows: 0 the text before the first record, 1..7 these weapons, 8 the sentinel (index 9999,
// name "BY：青石匠", no class). The loader keeps only the digits of an index; a class keeps its
// sign.
WeaponTablePtr smallTable() {
    return buildWeaponTable(record("5", "M4A1", "2") + record("3", "", "7") +
                            record("12", utf8ToGbk("中"), "x") + record("5", "ak", "") +
                            record("", "AK47", "2") + record("40", utf8ToGbk("八"), "-1") +
                            record("007", "M4A1", "2"));
}

std::vector<std::uint32_t> sorted(const WeaponTablePtr& table, SortKey key,
                                  std::vector<std::uint32_t> rows = {}) {
    if (rows.empty()) {
        rows.resize(table->rowCount());
        std::iota(rows.begin(), rows.end(), 0u);
    }
    sortRows(*table, rows, key);
    return rows;
}

TEST(SortOrder, SortRowsIsStableAndKeepsEmptyCellsLast) {
    const WeaponTablePtr table = smallTable();
    struct Case {
        SortKey key;
        std::vector<std::uint32_t> rows;
    };
    const std::vector<Case> cases = {
        // 3, 5, 5, 7 (as 007), 12, 40, 9999, then the empty indexes in file order.
        {{kColumnIndex, false}, {2, 1, 4, 7, 3, 6, 8, 0, 5}},
        // Reversed, equal cells still in file order, empty cells still last.
        {{kColumnIndex, true}, {8, 6, 3, 7, 1, 4, 2, 0, 5}},
        // Text by bytes: ASCII upper case, lower case, then GBK (八 before 中), then the empty
        // names.
        {{kColumnName, false}, {5, 8, 1, 7, 4, 6, 3, 0, 2}},
        {{kColumnName, true}, {3, 6, 4, 1, 7, 8, 5, 0, 2}},
        // -1, 2, 2, 2, 7, then text ("x"); descending puts the text first.
        {{kColumnClass, false}, {6, 1, 5, 7, 2, 3, 0, 4, 8}},
        {{kColumnClass, true}, {3, 2, 1, 5, 7, 6, 0, 4, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted(table, c.key), c.rows)
            << "column " << c.key.column << (c.key.descending ? " desc" : "");
    }
}

TEST(SortOrder, EqualCellsKeepTheOrderTheyCameIn) {
    const WeaponTablePtr table = smallTable();
    // A filtered table in another order than the file's: rows 1 and 7 (both M4A1) stay as given.
    EXPECT_EQ(sorted(table, {kColumnName, false}, {7, 3, 1}),
              (std::vector<std::uint32_t>{7, 1, 3}));
    EXPECT_EQ(sorted(table, {kColumnName, true}, {7, 3, 1}), (std::vector<std::uint32_t>{3, 7, 1}));
}

// The sort reads summaries of the cells instead of the cells where it can; it must give exactly
// the order compareCells defines. Generated weapons, and cells made to defeat the summaries:
// long shared beginnings, differences after the eighth byte, integers of 18 digits and more.
TEST(SortOrder, SortRowsFollowsCompareCellsOnEveryColumn) {
    SampleOptions options;
    options.records = 400;
    std::string text = generateSampleLta(options);
    const std::vector<std::string> awkward = {"Models\\Weapons\\AK47\\AK47.ltb",
                                              "Models\\Weapons\\AK47\\AK47.ltb2",
                                              "Models\\Weapons\\AK47\\AK47.lta",
                                              "Models\\Weapons\\",
                                              "Models\\Weapons",
                                              "123456789012345678",
                                              "123456789012345679",
                                              "1234567890123456789",
                                              "-1234567890123456789",
                                              "-123456789012345678",
                                              "99999999999999999999",
                                              "12345678901234567890",
                                              "00000000000000000000000001",
                                              "1",
                                              "1 ",
                                              " 12 ",
                                              "-3 ",
                                              " ",
                                              "-0",
                                              "0",
                                              "abcdefgh",
                                              "abcdefghj",
                                              "abcdefghi",
                                              "abcdefgh\x81\x40",
                                              "abcdefg"};
    for (const std::string& cell : awkward) {
        text += "(Weapon\r\n (WeaponIndex " + cell + " )\r\n (WeaponName \"" + cell +
                "\" )\r\n (ModelFileName \"" + cell + "\" )\r\n";
    }
    const WeaponTablePtr table = buildWeaponTable(text);
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        for (const bool descending : {false, true}) {
            std::vector<std::uint32_t> expected(table->rowCount());
            std::iota(expected.begin(), expected.end(), 0u);
            std::stable_sort(
                expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
                    const std::string_view x = table->cell(a, column);
                    const std::string_view y = table->cell(b, column);
                    if (x.empty() || y.empty()) return !x.empty() && y.empty();
                    return descending ? compareCells(x, y) > 0 : compareCells(x, y) < 0;
                });
            ASSERT_EQ(sorted(table, {column, descending}), expected)
                << "column " << column << (descending ? " desc" : "");
        }
    }
}

TEST(SortOrder, ParseSortKeyTakesAKeyOrANumber) {
    struct Case {
        std::string text;
        std::optional<SortKey> key;
    };
    const std::vector<Case> cases = {
        {"WeaponIndex", SortKey{1, false}},
        {"weaponindex:desc", SortKey{1, true}},
        {"WEAPONNAME:DESC", SortKey{0, true}},
        {"PViewSkinFileName2", SortKey{14, false}},
        {"RenderStyleFileName:asc", SortKey{31, false}},
        {"3", SortKey{2, false}},
        {"3:desc", SortKey{2, true}},
        {"1", SortKey{0, false}},
        {"32", SortKey{31, false}},
        {"0", std::nullopt},
        {"33", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"+3", std::nullopt},
        {"", std::nullopt},
        {":desc", std::nullopt},
        {"3:", std::nullopt},
        {"3:up", std::nullopt},
        {"Weapon", std::nullopt},
        {"WeaponIndex ", std::nullopt},
        {"WeaponIndex:desc:desc", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SortKey> key = parseSortKey(c.text);
        ASSERT_EQ(key.has_value(), c.key.has_value()) << c.text;
        if (!key) continue;
        EXPECT_EQ(key->column, c.key->column) << c.text;
        EXPECT_EQ(key->descending, c.key->descending) << c.text;
    }
}

}  // namespace
}  // namespace qm318
