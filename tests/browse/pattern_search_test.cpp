#include "browse/pattern_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "loader/weapon_table_loader.h"
#include "pattern/pattern_matcher.h"
#include "sample_data.h"

namespace qm318 {
namespace {

std::string record(const std::string& index, const std::string& name, const std::string& type) {
    return "(Weapon\r\n (WeaponIndex " + index + " )\r\n (WeaponName \"" + name +
           "\" )\r\n (WeaponClass " + type + " )\r\n (PViewModelFileName \"Models\\PV-" + name +
           ".ltb\" )\r\n";
}

// Rows: 0 the text before the first record, 1..6 these weapons, 7 the sentinel (index 9999, name
// "BY：青石匠").
WeaponTablePtr sampleTable() {
    return buildWeaponTable(
        record("1", "AK47", "3") + record("10", "ak-gold", "4") + record("21", "M4A1", "3") +
        record("100", "Ak \xbb\xc6\xbd\xf0", "13") +  // 黄金
        // "\xb0\x61" is one character whose second byte is "a"
        record("5", "\xb0\x61k", "2") + record("6", std::string(40, 'a') + "!", "2"));
}

std::vector<std::uint32_t> rowsOf(const WeaponTablePtr& table, SearchType type,
                                  const std::string& pattern) {
    const PatternSearchResult result = filterRowsByPattern(table, type, pattern);
    EXPECT_TRUE(result.valid) << pattern << ": " << result.errorUtf8;
    EXPECT_EQ(result.rows.table, table);
    return result.rows.rows;
}

TEST(PatternSearch, FindsRowsWhoseSearchColumnMatches) {
    const WeaponTablePtr table = sampleTable();
    struct Case {
        SearchType type;
        std::string pattern;
        std::vector<std::uint32_t> rows;
    };
    const std::vector<Case> cases = {
        {SearchType::Name, "^ak", {1, 2, 4}},  // ASCII letters without regard to case
        {SearchType::Name, "\xbb\xc6\xbd\xf0$", {4}},
        {SearchType::Name, "^.k$", {5}},     // a GBK character is one character
        {SearchType::Name, "^.a", {6}},      // never half of one: \xb0\x61 holds no "a"
        {SearchType::Name, "\xc6\xbd", {}},  // nor bytes across two characters
        {SearchType::Name, "[^\\x00-\\x7f]", {4, 5, 7}},
        {SearchType::Name, "^m4|gold$", {2, 3}},
        {SearchType::Index, "^1\\d*$", {1, 2, 4}},
        {SearchType::Index, "^9{4}$", {7}},
        {SearchType::Class, "^(3|13)$", {1, 3, 4}},
        {SearchType::PvModel, "\\\\pv-m4", {3}},
        {SearchType::Name, "^$", {0}},  // "^" and "$" are the cell's ends
        {SearchType::Name, "", {0, 1, 2, 3, 4, 5, 6, 7}},
        {SearchType::Name, "zzz", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowsOf(table, c.type, c.pattern), c.rows) << int(c.type) << " " << c.pattern;
    }
}

TEST(PatternSearch, PatternThatDoesNotCompileGivesTheReasonAndNoRows) {
    const WeaponTablePtr table = sampleTable();
    struct Case {
        std::string pattern;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"AK(", "missing closing parenthesis (at the end of the pattern)"},
        {"AK)", "unmatched closing parenthesis (at character 3 of the pattern)"},
        {"*AK", "quantifier does not follow a repeatable item (at character 1 of the pattern)"},
        {"[z-a]", "range out of order in character class (at character 4 of the pattern)"},
    };
    for (const Case& c : cases) {
        const PatternSearchResult result = filterRowsByPattern(table, SearchType::Name, c.pattern);
        EXPECT_FALSE(result.valid) << c.pattern;
        EXPECT_TRUE(result.rows.rows.empty()) << c.pattern;
        EXPECT_EQ(result.errorUtf8, c.error) << c.pattern;
    }
    // Without a table the pattern is still checked.
    EXPECT_FALSE(filterRowsByPattern(nullptr, SearchType::Name, "(").valid);
    const PatternSearchResult none = filterRowsByPattern(nullptr, SearchType::Name, "a");
    EXPECT_TRUE(none.valid);
    EXPECT_TRUE(none.rows.rows.empty());
}

// A pattern that backtracks exponentially exhausts the engine on the long run of a's (row 6): that
// row is counted as undecided, never silently taken for a miss, and the other rows are searched as
// usual.
TEST(PatternSearch, RowsOnWhichAHostilePatternGivesUpAreCountedAsUndecided) {
    const WeaponTablePtr table = sampleTable();
    struct Case {
        std::string pattern;
        std::vector<std::uint32_t> rows;
        std::size_t undecided;
    };
    const std::vector<Case> cases = {
        {"^(a+)+$", {}, 1},
        {"^(a|aa)+$", {}, 1},
        {"^(a+)+!$", {6}, 0},  // found at once where it matches
        {"!$", {6}, 0},
        {"^(a+)+b|!$", {}, 1},  // the first branch gives up before the second one is tried
        {"^(a+)+b|^ak", {1, 2, 4}, 1},
    };
    for (const Case& c : cases) {
        const PatternSearchResult result = filterRowsByPattern(table, SearchType::Name, c.pattern);
        EXPECT_EQ(result.rows.rows, c.rows) << c.pattern;
        EXPECT_EQ(result.undecided, c.undecided) << c.pattern;
        EXPECT_FALSE(result.cancelled);
    }
}

TEST(PatternSearch, StopsWhenCancelledAndSaysSo) {
    const WeaponTablePtr table = sampleTable();
    std::atomic<bool> cancel{true};
    const PatternSearchResult result = filterRowsByPattern(table, SearchType::Name, "a", &cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.rows.rows.empty());
    cancel = false;
    EXPECT_FALSE(filterRowsByPattern(table, SearchType::Name, "a", &cancel).cancelled);
}

// The search must find exactly what PatternMatcher finds in each cell, over generated names and
// paths full of GBK text.
TEST(PatternSearch, AgreesWithPatternMatcherOnEveryCell) {
    SampleOptions options;
    options.records = 300;
    const WeaponTablePtr table =
        buildWeaponTable(generateSampleLta(options) + record("7", "\x81\x30\xff\x80 x", "1"));
    const std::vector<std::string> patterns = {
        "ak47",
        "^m4",
        "\\d{3}$",
        "-s$",
        "pv-(awm|svd)",
        "[\xba\xda\xbd\xf0]\xc1\xfa",
        ".{6,}",
        "^\\w+$",
        "\xbb\xc6",
        "x$",
        "\\x{20ac}",
        // Ordinary patterns that backtrack a lot on every cell: a small budget per cell used to
        // drop many of the rows they match.
        "^(?:.*[A-Z]){4}",
        "^(.*)(.*)(.*)(.*)(.*)-",
        "(.*)\\\\(.*)\\\\(.*)\\\\(.*)",
    };
    for (const SearchType type :
         {SearchType::Name, SearchType::Index, SearchType::Class, SearchType::PvModel}) {
        for (const std::string& pattern : patterns) {
            std::vector<std::uint32_t> expected;
            PatternMatcher matcher;
            for (std::uint32_t row = 0; row < table->rowCount(); ++row) {
                ASSERT_TRUE(matcher.execute(pattern, table->cell(row, searchColumnOf(type)), false,
                                            false, false));
                if (matcher.matchCount() > 0) expected.push_back(row);
            }
            const PatternSearchResult result = filterRowsByPattern(table, type, pattern);
            EXPECT_EQ(result.rows.rows, expected) << int(type) << " " << pattern;
            EXPECT_EQ(result.undecided, 0u) << int(type) << " " << pattern;
        }
    }
}

}  // namespace
}  // namespace qm318
