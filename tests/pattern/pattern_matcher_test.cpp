/*
 * Tests PatternMatcher, which runs a pattern over a subject with positional flags: case-sensitive,
 * multiline, global, and quote placeholder. It then answers queries about the latest run (1-based
 * matches, submatches, byte positions, replacement text, compile errors) until the next execute
 * replaces them. Defaults are case-insensitive, multiline and global. CompiledPattern compiles
 * once and answers each find with Match, NoMatch or GaveUp. It reports the same compile errors as
 * PatternMatcher, and its default is multiline like PatternMatcher's.
 */
#include "pattern/pattern_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm318 {
namespace {

// CRLF lines, with two WeaponIndex keys that differ only in letter case.
const std::string kBlock =
    " (WeaponName \"AK47\" )\r\n (WeaponIndex 12 )\r\n (weaponindex 13 )\r\n (Damage 35 )\r\n";

// Every match of a run as (0-based byte offset, text).
std::vector<std::pair<TextPos, std::string>> allMatches(const PatternMatcher& matcher) {
    std::vector<std::pair<TextPos, std::string>> found;
    for (int i = 1; i <= matcher.matchCount(); ++i) {
        // Starts at -1, so a position that is never filled in shows up in a failure.
        TextPos position = -1;
        std::string text = matcher.matchText(i, &position);
        found.emplace_back(position, std::move(text));
    }
    return found;
}

TEST(PatternMatcher, KeyLineOfACrLfBlockIsMatchedWithoutItsLineBreak) {
    PatternMatcher matcher;
    // "$" matches before the CR, so the CR is not part of the match.
    ASSERT_TRUE(matcher.execute("^ \\(WeaponIndex .+ \\)$", kBlock, false, true, true, false));
    ASSERT_EQ(matcher.matchCount(), 2);  // letter case ignored by default
    EXPECT_EQ(matcher.matchText(1), " (WeaponIndex 12 )");
    EXPECT_EQ(matcher.matchText(2), " (weaponindex 13 )");

    // The subject is a copy of the first match, taken before execute replaces the outcome.
    ASSERT_TRUE(matcher.execute("[0-9]+", matcher.matchText(1), false, true, true, false));
    EXPECT_EQ(matcher.matchText(1), "12");
    EXPECT_EQ(matcher.patternText(), "[0-9]+");
}

TEST(PatternMatcher, FlagsChangeWhatMatches) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.execute("^ \\(WeaponIndex .+ \\)$", kBlock, true));
    EXPECT_EQ(matcher.matchCount(), 1) << "case-sensitive run takes only the exact key";

    ASSERT_TRUE(matcher.execute("^ \\(WeaponIndex .+ \\)$", kBlock, false, true, false));
    EXPECT_EQ(matcher.matchCount(), 1) << "without global only the first match";
    EXPECT_EQ(matcher.matchText(1), " (WeaponIndex 12 )");

    ASSERT_TRUE(matcher.execute("^ \\(WeaponIndex .+ \\)$", kBlock, false, false));
    // Whole-subject anchors fail here, because the subject begins with the WeaponName line.
    EXPECT_EQ(matcher.matchCount(), 0) << "without multiline ^ and $ are the subject's ends";
}

TEST(PatternMatcher, MissesAndOutOfRangeIndexesGiveEmptyValues) {
    PatternMatcher matcher;
    EXPECT_EQ(matcher.matchCount(), 0);
    EXPECT_EQ(matcher.matchText(1), "");
    EXPECT_EQ(matcher.patternText(), "");
    EXPECT_EQ(matcher.replace("x"), "");
    EXPECT_EQ(matcher.subMatchCount(), 0);

    ASSERT_TRUE(matcher.execute("^ \\(SkinFileName .+ \\)$", kBlock));
    EXPECT_EQ(matcher.matchCount(), 0);
    EXPECT_EQ(matcher.matchText(1), "");

    ASSERT_TRUE(matcher.execute("Weapon", kBlock));
    ASSERT_EQ(matcher.matchCount(), 3);
    // Match indexes start at 1, so 0 is out of range like 4, which is one past the count of 3.
    EXPECT_EQ(matcher.matchText(0), "");
    EXPECT_EQ(matcher.matchText(4), "");
    // "Weapon" has no groups, so group 1 does not exist.
    EXPECT_EQ(matcher.subMatchText(1, 1), "");
}

TEST(PatternMatcher, PatternThatDoesNotCompileFailsCleanly) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.execute("a", "a"));
    // A pattern that does not compile leaves no matches, but patternText still reports it.
    EXPECT_FALSE(matcher.execute("(", "((("));
    EXPECT_EQ(matcher.matchCount(), 0);
    EXPECT_EQ(matcher.matchText(1), "");
    EXPECT_EQ(matcher.patternText(), "(");
    EXPECT_EQ(matcher.replace("x"), "");
    // The object stays usable.
    EXPECT_TRUE(matcher.execute("a", "a"));
    EXPECT_EQ(matcher.matchCount(), 1);
}

TEST(PatternMatcher, QuotePlaceholderStandsForADoubleQuoteOnlyWhenAsked) {
    const std::string placeholder(kQuotePlaceholder);
    const std::string subject = "\"AK\" and " + placeholder + "AK" + placeholder;
    PatternMatcher matcher;
    // With the last flag set, the placeholder in the pattern becomes '"'. The subject is not
    // rewritten, so only the real quotes match.
    ASSERT_TRUE(
        matcher.execute(placeholder + "AK" + placeholder, subject, false, true, true, true));
    ASSERT_EQ(matcher.matchCount(), 1);
    EXPECT_EQ(matcher.matchText(1), "\"AK\"");
    EXPECT_EQ(matcher.patternText(), "\"AK\"");

    ASSERT_TRUE(
        matcher.execute(placeholder + "AK" + placeholder, subject, false, true, true, false));
    ASSERT_EQ(matcher.matchCount(), 1);
    EXPECT_EQ(matcher.matchText(1), placeholder + "AK" + placeholder);
}

// "^" matches at the start and after every CR and every LF, also between the CR and the LF of a
// pair; "$" at the end and before every CR and LF. Byte offsets equal unit offsets here.
TEST(PatternMatcher, LineAnchorsTreatEveryCrAndLfAsALineEnd) {
    struct Case {
        const char* pattern;
        bool multiline;
        std::string subject;
        std::vector<std::pair<TextPos, std::string>> expected;
    };
    const std::vector<Case> cases = {
        {"^$", true, "a\r\n\r\nb\rc\n", {{2, ""}, {3, ""}, {4, ""}, {9, ""}}},
        {"^.", true, "a\r\n\r\nb\rc\n", {{0, "a"}, {5, "b"}, {7, "c"}}},
        {".$", true, "a\r\n\r\nb\rc\n", {{0, "a"}, {5, "b"}, {7, "c"}}},
        {"^", false, "a\nb", {{0, ""}}},
        {"$", false, "a\nb\n", {{4, ""}}},               // only the very end, not before a final LF
        {"a.b", true, "a\rb a\nb a b", {{8, "a b"}}},    // "." passes neither CR nor LF
        {"[^x]", true, "\r\n", {{0, "\r"}, {1, "\n"}}},  // a class still matches line breaks
        {"\\^a", true, "^a", {{0, "^a"}}},               // an escaped caret is a character
        {"x*", true, "ab", {{0, ""}, {1, ""}, {2, ""}}},  // empty matches step one unit on
    };
    for (const Case& c : cases) {
        PatternMatcher matcher;
        // Case-insensitive, with multiline chosen per case.
        ASSERT_TRUE(matcher.execute(c.pattern, c.subject, false, c.multiline)) << c.pattern;
        EXPECT_EQ(allMatches(matcher), c.expected) << c.pattern << " multiline=" << c.multiline;
    }
}

TEST(PatternMatcher, MatchTextsArePositionedInGbkBytes) {
    // "黄金 AK 黄金 ak": two-byte characters count once in the engine's offsets, but positions
    // are reported in bytes and texts are the subject's own bytes.
    const std::string subject = "\xbb\xc6\xbd\xf0 AK \xbb\xc6\xbd\xf0 ak";
    PatternMatcher matcher;
    // Bytes 0 to 3 are the two GBK characters, with AK at 5. The second pair starts at 8, so its
    // second character is at 10, and "ak" is at 13. The default ignores case, so AK also matches.
    ASSERT_TRUE(matcher.execute("\xbd\xf0 (ak)", subject));
    EXPECT_EQ(allMatches(matcher), (std::vector<std::pair<TextPos, std::string>>{
                                       {2, "\xbd\xf0 AK"}, {10, "\xbd\xf0 ak"}}));
    TextPos position = -1;
    EXPECT_EQ(matcher.subMatchText(2, 1, &position), "ak");
    EXPECT_EQ(position, 13);
    // The count of groups in the pattern, not of matches.
    EXPECT_EQ(matcher.subMatchCount(), 1);
}

TEST(PatternMatcher, IgnoringCaseFoldsAsciiLettersOnly) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.execute("WEAPON", "weapon"));
    EXPECT_EQ(matcher.matchCount(), 1);
    // Full-width Ａ (GBK A3 C1) and its small form ａ (A3 E1) are different characters.
    ASSERT_TRUE(matcher.execute("\xa3\xc1", "\xa3\xe1"));
    EXPECT_EQ(matcher.matchCount(), 0);
}

TEST(PatternMatcher, ReplaceExpandsGroupsWholeMatchAndDollar) {
    struct Case {
        const char* pattern;
        bool global;
        const char* replacement;
        const char* expected;
    };
    // $n is a group, $& the whole match, $$ one dollar, $` the text before and $' the text after.
    // For ", " the result is "a=1" + "b=2|a=1" + "b=2".
    const std::vector<Case> cases = {
        {"(\\w+)=(\\d+)", true, "$2:$1", "1:a, 2:b"}, {"(\\w+)=(\\d+)", false, "$2:$1", "1:a, b=2"},
        {"\\d", true, "[$&]", "a=[1], b=[2]"},        {"=", true, "$$", "a$1, b$2"},
        {"(a)|(x)", false, "<$2>", "<>=1, b=2"},  // a group that took no part is empty
        {"(a)", false, "$9$0", "$9$0=1, b=2"},    // no such group: the text stays
        {", ", true, "$'|$`", "a=1b=2|a=1b=2"},
    };
    for (const Case& c : cases) {
        PatternMatcher matcher;
        // Case-sensitive and multiline; only global changes between cases.
        ASSERT_TRUE(matcher.execute(c.pattern, "a=1, b=2", true, true, c.global)) << c.pattern;
        EXPECT_EQ(matcher.replace(c.replacement), c.expected) << c.pattern << " " << c.replacement;
    }
}

TEST(PatternMatcher, CopiesKeepTheirOwnOutcome) {
    PatternMatcher original;
    ASSERT_TRUE(original.execute("b+", "abbbc"));
    // A copy keeps its own outcome; a later run on the original leaves the copy's results as they
    // were.
    const PatternMatcher copy = original;
    ASSERT_TRUE(original.execute("c", "xyz"));
    EXPECT_EQ(original.matchCount(), 0);
    EXPECT_EQ(copy.matchText(1), "bbb");
    EXPECT_EQ(copy.replace("-"), "a-c");
}

TEST(PatternMatcher, RunawayBacktrackingFailsInsteadOfHanging) {
    PatternMatcher matcher;
    const std::string subject = std::string(30, 'a') + "!";
    // Nested quantifiers on a subject that fails at its last character. execute returns false with
    // no matches instead of hanging.
    EXPECT_FALSE(matcher.execute("^(\\w+\\s?)*$", subject, true, false));
    EXPECT_EQ(matcher.matchCount(), 0);
}

TEST(PatternMatcher, LongLinesDoNotExhaustTheStack) {
    const std::string line = " (WeaponName \"" + std::string(5'000'000, 'x') + "\" )\r\n";
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.execute("^ \\(WeaponName .+ \\)$", line));
    // Two shorter, because the match stops before the CR LF.
    EXPECT_EQ(matcher.matchText(1).size(), line.size() - 2);
}

TEST(PatternMatcher, ErrorTellsWhyAndWhereAPatternDoesNotCompile) {
    struct Case {
        std::string pattern;
        bool multiline;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"(", true, "missing closing parenthesis (at the end of the pattern)"},
        {"a)", false, "unmatched closing parenthesis (at character 2 of the pattern)"},
        // The "^" that multi-line runs rewrite does not move the place.
        {"^a)", true, "unmatched closing parenthesis (at character 3 of the pattern)"},
        {"^a)", false, "unmatched closing parenthesis (at character 3 of the pattern)"},
        // A GBK character counts once: 黄金 then ")".
        {"\xbb\xc6\xbd\xf0)", false,
         "unmatched closing parenthesis (at character 3 of the pattern)"},
    };
    for (const Case& c : cases) {
        PatternMatcher matcher;
        EXPECT_FALSE(matcher.execute(c.pattern, "x", false, c.multiline)) << c.pattern;
        EXPECT_EQ(matcher.errorUtf8(), c.error) << c.pattern;
        // Case-insensitive, with the same multiline flag; the error text must equal the matcher's.
        const CompiledPattern compiled(c.pattern, false, c.multiline);
        EXPECT_FALSE(compiled.valid()) << c.pattern;
        EXPECT_EQ(compiled.errorUtf8(), c.error) << c.pattern;

        // A successful run clears the previous error.
        ASSERT_TRUE(matcher.execute("a", "a"));
        EXPECT_EQ(matcher.errorUtf8(), "") << "a pattern that compiles has no error";
    }
}

TEST(CompiledPattern, TellsWhetherEachSubjectMatches) {
    using Found = CompiledPattern::Found;
    // Not multiline, so "^" and "$" are the subject's ends. Case-insensitive, so "M4" matches
    // "m4".
    CompiledPattern pattern("^m4.*\xba\xda\xc1\xfa$", false, false);  // ^m4.*黑龙$
    ASSERT_TRUE(pattern.valid());
    EXPECT_EQ(pattern.errorUtf8(), "");
    const std::vector<std::pair<std::string, Found>> subjects = {
        {"M4A1-\xba\xda\xc1\xfa", Found::Match},
        {"m4-\xba\xda\xc1\xfa", Found::Match},
        {"AK47-\xba\xda\xc1\xfa", Found::NoMatch},
        {"M4A1-\xba\xda\xc1\xfa \xb8\xc4", Found::NoMatch},  // "$" is the subject's end
        {"M4A1-\xba\xda", Found::NoMatch},
        {"", Found::NoMatch},
    };
    for (const auto& [subject, found] : subjects)
        EXPECT_EQ(pattern.find(subject), found) << subject;

    CompiledPattern hostile("^(a|aa)+$", false, false);
    // Like the runaway case above, this gives up rather than running on, and finds stay usable
    // afterwards.
    EXPECT_EQ(hostile.find(std::string(40, 'a') + "!"), Found::GaveUp);
    EXPECT_EQ(hostile.find("aaaa"), Found::Match) << "usable after giving up";

    CompiledPattern lines("^b$");  // multi-line, as PatternMatcher runs by default
    EXPECT_EQ(lines.find("a\r\nb\r\nc"), Found::Match);
    // The moved-to pattern keeps the compiled pattern and still finds matches.
    CompiledPattern moved = std::move(lines);
    EXPECT_EQ(moved.find("a\nb"), Found::Match);

    CompiledPattern invalid("(");
    EXPECT_FALSE(invalid.valid());
    // An invalid pattern answers NoMatch rather than failing.
    EXPECT_EQ(invalid.find("((("), Found::NoMatch);
}

}  // namespace
}  // namespace qm318
