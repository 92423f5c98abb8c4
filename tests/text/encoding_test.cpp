/*
 * Checks the text conversions of text/encoding.h against known bytes: percent decoding of the
 * stored caption, conversions among GBK, UTF-8 and UTF-16 with a default or chosen code page, and
 * the GBK decoders that report byte offsets or reuse a buffer. Where it can, a test compares one
 * function with another. gbkToUtf16WithOffsets and gbkToUtf16Into must give exactly what toUtf16
 * gives, so toUtf16 serves as the reference. Many cases fix what happens on empty input, an
 * embedded zero, invalid sequences and characters with no mapping. The last test runs several
 * conversions on eight threads at once.
 */
#include "text/encoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qm318 {
namespace {

// "QM318读取工具 v1.1     BY:青石匠": the window caption, one blank after 工具 and five after v1.1.
const std::string kCaptionGbk =
    "QM318\xb6\xc1\xc8\xa1\xb9\xa4\xbe\xdf v1.1     BY:\xc7\xe0\xca\xaf\xbd\xb3";
// "模糊搜索_请输入关键词": the search box hint, 21 bytes, 11 characters.
const std::string kCueBannerGbk =
    "\xc4\xa3\xba\xfd\xcb\xd1\xcb\xf7_\xc7\xeb\xca\xe4\xc8\xeb\xb9\xd8\xbc\xfc\xb4\xca";
// One character in both encodings: two bytes in GBK and three in UTF-8, the smallest multi-byte
// case on each side.
const std::string kDuGbk = "\xb6\xc1";       // 读
const std::string kDuUtf8 = "\xe8\xaf\xbb";  // 读

// The caption as the program stores it: ASCII letters, digits and "." as themselves, a blank as
// "+", every other byte as "%" and two lower-case hexadecimal digits.
std::string storedForm(std::string_view gbk) {
    // Built up one input byte at a time: one output byte for a kept byte or a blank, three for an
    // escape.
    std::string out;
    for (const char c : gbk) {
        // Taken as unsigned so that bytes from 0x80 up compare as 128 to 255 and print as two
        // digits; as a negative int, "%02x" would print eight.
        const auto byte = static_cast<unsigned char>(c);
        // Only letters, digits and "." pass unchanged, so ":" and "_" become escapes.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '.') {
            out.push_back(c);
        } else if (byte == ' ') {
            // The decoder turns "+" back into a blank, as the "plus is a blank" case shows.
            out.push_back('+');
        } else {
            // Room for "%", two digits and the terminating zero that snprintf writes.
            char escape[4];
            // "%%" is a literal percent; for example ":" (0x3a) gives "%3a".
            std::snprintf(escape, sizeof escape, "%%%02x", byte);
            out += escape;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// percentDecode

TEST(PercentDecode, StoredCaptionDecodesToCaption) {
    // The expected text shows the rules at work: ":" became "%3a" and the five blanks became
    // "+++++".
    const std::string stored = storedForm(kCaptionGbk);
    EXPECT_EQ(stored, "QM318%b6%c1%c8%a1%b9%a4%be%df+v1.1+++++BY%3a%c7%e0%ca%af%bd%b3");
    // Decoding must give back exactly the GBK bytes that storedForm encoded.
    EXPECT_EQ(percentDecode(stored), kCaptionGbk);
}

// A table of small inputs, each fixing one rule of the decoder, from escapes in either case of hex
// digit to malformed or truncated escapes.
TEST(PercentDecode, EscapesBlanksAndPlainBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // "%2541" shows a single pass: "%25" becomes "%", and the "41" after it is copied as text and
    // not decoded again.
    const std::vector<Case> cases = {
        {"upper-case letter", "%41", "A"},
        {"lower-case hex digit", "%3a", ":"},
        {"upper-case hex digit", "%3A", ":"},
        {"two-byte character", "%b6%c1", kDuGbk},
        {"two-byte character, upper-case digits", "%B6%C1", kDuGbk},
        {"plus is a blank", "a+b", "a b"},
        {"escaped plus stays a plus", "%2B", "+"},
        {"decoded percent is not decoded again", "%2541", "%41"},
        {"plain text", "AK47_Knife-v1.1", "AK47_Knife-v1.1"},
        {"empty text", "", ""},
        {"two-byte character outside an escape", "x" + kDuGbk, "x" + kDuGbk},
        {"percent at the end", "ab%", "ab"},
        {"one digit at the end", "ab%4", "ab@"},  // the missing low digit counts as 0
        {"escape giving zero", "a%00b", "ab"},
        // A byte that is no hexadecimal digit counts as -2; the low eight bits are kept.
        {"no digits", "%zz", "\xde"},       // 16 * -2 - 2 = -34
        {"bad high digit", "%g1", "\xe1"},  // 16 * -2 + 1 = -31
        {"bad low digit", "%1g", "\x0e"},   // 16 * 1 - 2 = 14
        {"escape followed by text", "%41%42C", "ABC"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the report, since every case runs in the same test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(percentDecode(c.text), c.expected);
    }
}

// With true, the decoded bytes are read as UTF-8 and converted to GBK. With false, they come back
// as decoded.
TEST(PercentDecode, Utf8ResultConvertedToGbk) {
    EXPECT_EQ(percentDecode("%e8%af%bb", true), kDuGbk);
    // The "+" is turned into a blank before the conversion, and the blank survives it.
    EXPECT_EQ(percentDecode("QM+%e8%af%bb", true), "QM " + kDuGbk);
    EXPECT_EQ(percentDecode("%e8%af%bb", false), kDuUtf8);
}

TEST(PercentDecode, TextEndsAtFirstZeroByte) {
    // The view is six bytes long with a zero at index 2. Decoding stops there, so the "%41" after
    // it never becomes "A".
    EXPECT_EQ(percentDecode(std::string_view("a+\0%41", 6)), "a ");
}

// ---------------------------------------------------------------------------------------------
// toUtf16 / multiByteToUtf16

TEST(ToUtf16, CueBannerIgnoresCodePageUnlessAsked) {
    // Without the third argument, the code page is ignored and the text is read as GBK. This holds
    // even for 12345, which the converter does not know (see below).
    for (const int codePage : {0, kCodePageGbk, kCodePageUtf8, 1252, 12345}) {
        SCOPED_TRACE(codePage);
        const std::u16string units = toUtf16(kCueBannerGbk, codePage);
        EXPECT_EQ(units, u"模糊搜索_请输入关键词");
        // The wide buffer handed to the edit control: 11 units and the zero unit.
        EXPECT_EQ((units.size() + 1) * sizeof(char16_t), 24u);
        EXPECT_EQ(units.c_str()[11], u'\0');
    }
}

// With true the code page counts, and an unknown page gives an empty result rather than falling
// back to GBK.
TEST(ToUtf16, ChosenCodePage) {
    EXPECT_EQ(toUtf16(kDuUtf8, kCodePageUtf8, true), u"读");
    EXPECT_EQ(toUtf16("\xe9", 1252, true), u"é");
    EXPECT_EQ(toUtf16(kDuGbk, kCodePageGbk, true), u"读");
    // A code page the converter does not know gives the empty buffer.
    EXPECT_EQ(toUtf16("abc", 12345, true), u"");
}

// Three copies make 6 bytes that must give 9 units, so the output has to hold more units than the
// input has bytes.
TEST(ToUtf16, CodePageGivingMoreUnitsThanBytes) {
    // In ISCII (code page 57011) these two bytes are one syllable of three units.
    const std::string syllable = "\xc0\xe9";
    const std::u16string once = toUtf16(syllable, 57011, true);
    // A page the platform lacks gives an empty result (as with 12345 above), so the test is
    // skipped rather than failed.
    if (once.empty()) GTEST_SKIP() << "code page 57011 is unknown here";
    EXPECT_EQ(toUtf16(syllable + syllable + syllable, 57011, true), once + once + once);
}

TEST(ToUtf16, EmptyAndZeroByte) {
    EXPECT_EQ(toUtf16(""), u"");
    // The zero at index 2 ends the input, so "cd" is dropped.
    EXPECT_EQ(toUtf16(std::string_view("ab\0cd", 5)), u"ab");
}

// Here the default is UTF-8, and a GBK page is used only when the third argument is true.
TEST(MultiByteToUtf16, Utf8UnlessAsked) {
    EXPECT_EQ(multiByteToUtf16(kDuUtf8), u"读");
    EXPECT_EQ(multiByteToUtf16(kDuUtf8, kCodePageGbk, false), u"读");
    EXPECT_EQ(multiByteToUtf16(kDuGbk, kCodePageGbk, true), u"读");
    // Four UTF-8 bytes become a surrogate pair; the buffer must hold both units.
    const std::u16string face = multiByteToUtf16("x\xf0\x9f\x98\x80");
    // One unit for "x" and two for the surrogate pair: 3 in all.
    EXPECT_EQ(face, u"x\U0001F600");
    EXPECT_EQ(face.size(), 3u);
    EXPECT_EQ(multiByteToUtf16(""), u"");
}

// ---------------------------------------------------------------------------------------------
// utf16ToMultiByte

TEST(Utf16ToMultiByte, GbkUnlessAsked) {
    // Here the default is GBK, and the code page argument counts only with true; an unknown page
    // then gives an empty string.
    EXPECT_EQ(utf16ToMultiByte(u"读"), kDuGbk);
    EXPECT_EQ(utf16ToMultiByte(u"读", kCodePageUtf8, false), kDuGbk);
    EXPECT_EQ(utf16ToMultiByte(u"读", kCodePageUtf8, true), kDuUtf8);
    EXPECT_EQ(utf16ToMultiByte(u"读", kCodePageGbk, true), kDuGbk);
    EXPECT_EQ(utf16ToMultiByte(u"模糊搜索_请输入关键词"), kCueBannerGbk);
    EXPECT_EQ(utf16ToMultiByte(u"abc", 12345, true), "");
}

TEST(Utf16ToMultiByte, StopsAtZeroUnit) {
    // The zero unit ends the input here; utf16ToUtf8Strict below keeps it instead.
    EXPECT_EQ(utf16ToMultiByte(std::u16string_view(u"a\0b", 3)), "a");
    EXPECT_EQ(utf16ToMultiByte(u""), "");
}

TEST(Utf16ToMultiByte, UnmappableCharacterStillGivesText) {
    // No GBK character for U+1F600, nor for an unpaired surrogate: the rest survives.
    for (const std::u16string& units :
         {std::u16string(u"a\U0001F600b"), std::u16string{u'a', char16_t(0xD800), u'b'}}) {
        const std::string text = utf16ToMultiByte(units);
        // Only the ends and a minimum length are fixed: whatever stands for the middle character
        // takes at least one byte.
        ASSERT_GE(text.size(), 3u);
        EXPECT_EQ(text.front(), 'a');
        EXPECT_EQ(text.back(), 'b');
    }
}

// ---------------------------------------------------------------------------------------------
// utf8ToGbk / gbkToUtf8

TEST(GbkUtf8, RoundTrip) {
    struct Case {
        const char* name;
        std::string gbk;
        std::string utf8;
    };
    // In the "trail byte" case, the second byte of each pair lies in the ASCII range; each pair
    // must still be read as one character and not split.
    const std::vector<Case> cases = {
        {"caption", kCaptionGbk, "QM318读取工具 v1.1     BY:青石匠"},
        {"cue banner", kCueBannerGbk, "模糊搜索_请输入关键词"},
        {"ascii", "(Weapon \r\n", "(Weapon \r\n"},
        {"trail byte with letter value", "\xb0\x61\xb0\x5c", "癮癨"},
        {"empty", "", ""},
    };
    // Each case is checked in both directions and as a round trip from GBK.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8);
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk);
        EXPECT_EQ(utf8ToGbk(gbkToUtf8(c.gbk)), c.gbk);
    }
}

// Bad bytes must neither empty the result nor disturb the valid text around them.
TEST(GbkUtf8, InvalidInputStillGivesText) {
    struct Case {
        const char* name;
        std::string gbk;
        std::string validPrefix;
        std::string validSuffix;
    };
    const std::vector<Case> cases = {
        {"lone lead byte at the end", "a\x81", "a", ""},
        {"lead byte with a bad trail byte", "\x81 x", "", " x"},
        {"byte 0xFF", "x\xffy", "x", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string units = toUtf16(c.gbk);
        EXPECT_FALSE(units.empty());
        const std::string utf8 = gbkToUtf8(c.gbk);
        // At least one byte beyond the valid prefix and suffix shows that the bad bytes were
        // replaced, not dropped.
        ASSERT_GT(utf8.size(), c.validPrefix.size() + c.validSuffix.size());
        EXPECT_EQ(utf8.substr(0, c.validPrefix.size()), c.validPrefix);
        EXPECT_EQ(utf8.substr(utf8.size() - c.validSuffix.size()), c.validSuffix);
    }

    // The literal is split in two because "\xffb" would be read as a single hex escape that
    // swallows the "b".
    const std::string gbk = utf8ToGbk(
        "a\xff"
        "b");  // 0xFF is never valid in UTF-8
    ASSERT_GE(gbk.size(), 3u);
    EXPECT_EQ(gbk.front(), 'a');
    EXPECT_EQ(gbk.back(), 'b');
}

TEST(GbkUtf8, TextEndsAtFirstZeroByte) {
    // Both directions stop at the zero byte, so the "b" after it is lost.
    EXPECT_EQ(gbkToUtf8(std::string_view("a\0"
                                         "b",
                                         3)),
              "a");
    EXPECT_EQ(utf8ToGbk(std::string_view("a\0"
                                         "b",
                                         3)),
              "a");
}

// ---------------------------------------------------------------------------------------------
// utf16ToUtf8Strict

TEST(Utf16ToUtf8Strict, ConvertsOrRefuses) {
    // The bool reports success; the strict form refuses bad UTF-16 instead of replacing it.
    std::string utf8;
    EXPECT_TRUE(utf16ToUtf8Strict(u"读", utf8));
    EXPECT_EQ(utf8, kDuUtf8);

    // A surrogate pair gives one four-byte UTF-8 sequence.
    EXPECT_TRUE(utf16ToUtf8Strict(u"\U0001F600", utf8));
    EXPECT_EQ(utf8, "\xf0\x9f\x98\x80");

    // Unlike utf16ToMultiByte, the zero unit is converted and kept: the output holds all three
    // bytes.
    EXPECT_TRUE(utf16ToUtf8Strict(std::u16string_view(u"a\0b", 3), utf8));
    EXPECT_EQ(utf8, std::string("a\0b", 3));

    EXPECT_TRUE(utf16ToUtf8Strict(u"", utf8));
    EXPECT_EQ(utf8, "");

    // An unpaired high surrogate at the end and an unpaired low surrogate at the start are both
    // refused.
    EXPECT_FALSE(utf16ToUtf8Strict(std::u16string{u'a', char16_t(0xD800)}, utf8));
    EXPECT_FALSE(utf16ToUtf8Strict(std::u16string{char16_t(0xDC00), u'a'}, utf8));
}

// ---------------------------------------------------------------------------------------------
// gbkToUtf16WithOffsets

TEST(GbkToUtf16WithOffsets, OffsetOfEachUnitsCharacter) {
    // Each UTF-16 unit comes with the offset of the GBK byte where its character starts. For "a读b"
    // that is 0, 1, 3: the two-byte character takes offsets 1 and 2.
    struct Case {
        const char* name;
        std::string gbk;
        std::u16string units;
        std::vector<std::int32_t> offsets;
    };
    const std::vector<Case> cases = {
        {"mixed", "a" + kDuGbk + "b", u"a读b", {0, 1, 3}},
        {"two-byte characters", "\xb6\xc1\xc8\xa1", u"读取", {0, 2}},  // 读取
        {"trail byte with letter value", "x\xb0\x61y", u"x癮y", {0, 1, 3}},
        {"empty", "", u"", {}},
        {"ends at zero byte", std::string("ab\0c", 4), u"ab", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf16WithOffsets result = gbkToUtf16WithOffsets(c.gbk);
        EXPECT_EQ(result.units, c.units);
        EXPECT_EQ(result.byteOffsets, c.offsets);
    }
}

TEST(GbkToUtf16WithOffsets, InvalidInputKeepsOneOffsetPerUnit) {
    // Each literal is copied into a std::string, so the trace prints it.
    for (const std::string gbk : {"a\x81", "\x81 x", "x\xffy"}) {
        SCOPED_TRACE(gbk);
        const Utf16WithOffsets result = gbkToUtf16WithOffsets(gbk);
        // Invalid input must give the same units as toUtf16, with one offset per unit, each offset
        // inside the input and each one larger than the one before.
        EXPECT_EQ(result.units, toUtf16(gbk));
        ASSERT_EQ(result.byteOffsets.size(), result.units.size());
        for (std::size_t i = 0; i < result.byteOffsets.size(); ++i) {
            EXPECT_GE(result.byteOffsets[i], 0);
            EXPECT_LT(result.byteOffsets[i], std::int32_t(gbk.size()));
            if (i > 0) {
                EXPECT_GT(result.byteOffsets[i], result.byteOffsets[i - 1]);
            }
        }
    }
}

TEST(GbkToUtf16WithOffsets, InvalidSequenceReplacedAtItsOffset) {
    struct Case {
        const char* name;
        std::string gbk;
        std::u16string units;
        std::vector<std::int32_t> offsets;
    };
    // A lead byte followed by a byte that cannot be a trail byte becomes U+FFFD alone, and that
    // next byte is read afresh. A following lead byte is taken as the trail, so "\x81\x81" is one
    // character and "@" sits at offset 2.
    const std::vector<Case> cases = {
        {"lone lead byte at the end", "a\x81", u"a\uFFFD", {0, 1}},
        {"lead byte before a blank", "\x81 x", u"\uFFFD x", {0, 1, 2}},
        {"lead byte before 0x7F", "\x81\x7f@", u"\uFFFD\x7f@", {0, 1, 2}},
        {"lead byte before 0xFF", "\x81\xff", u"\uFFFD\uF8F5", {0, 1}},
        {"lead byte taken as a trail byte", "\x81\x81@", u"\u4E96@", {0, 2}},
        {"lead byte before a zero byte", std::string("\x81\0@", 3), u"\uFFFD", {0}},
        {"0x80 and 0xFF alone", "\x80\xff", u"\u20AC\uF8F5", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf16WithOffsets result = gbkToUtf16WithOffsets(c.gbk);
        EXPECT_EQ(result.units, c.units);
        EXPECT_EQ(result.byteOffsets, c.offsets);
        // toUtf16 must agree case by case, so the two decoders cannot drift apart.
        EXPECT_EQ(toUtf16(c.gbk), c.units);
    }
}

// ---------------------------------------------------------------------------------------------
// gbkToUtf16Into

// It reads most text through a table of its own; it must give what toUtf16 gives for every byte,
// every pair of bytes, and texts where valid and invalid sequences follow one another.
TEST(GbkToUtf16Into, GivesWhatToUtf16Gives) {
    // The buffer starts with other text, so a call that appended rather than replaced would fail
    // the first comparison.
    std::u16string units = u"left over from an earlier text";
    // Byte 0 is left out because a zero ends the text; every other single byte and all 255 * 255
    // pairs are compared.
    for (int first = 1; first < 256; ++first) {
        const std::string one(1, char(first));
        gbkToUtf16Into(one, units);
        ASSERT_EQ(units, toUtf16(one)) << first;
        for (int second = 1; second < 256; ++second) {
            const std::string two = {char(first), char(second)};
            gbkToUtf16Into(two, units);
            // ASSERT stops at the first mismatch, so a broken table does not report tens of
            // thousands of failures.
            ASSERT_EQ(units, toUtf16(two)) << first << " " << second;
        }
    }
    // Texts where valid and invalid sequences follow one another, a zero inside a text, a long
    // text, and a dangling lead byte between two valid runs.
    const std::vector<std::string> texts = {
        "",
        "a\x81",
        "\x81 x",
        "x\xffy",
        "\x80\xff",
        "\x81\x7f@",
        "\x81\x81@",
        kCaptionGbk,
        "\xb0\x61k\xbb\xc6\xbd\xf0\x81",
        std::string("ab\0\xbb\xc6", 5),
        std::string(1000, 'x'),
        kCueBannerGbk + "\xa3" + kCueBannerGbk,
    };
    for (const std::string& text : texts) {
        gbkToUtf16Into(text, units);
        EXPECT_EQ(units, toUtf16(text)) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Conversions on several threads

TEST(Encoding, ConcurrentConversionsAgree) {
    // Each test runs in a process of its own under ctest, so the threads here also race to fill
    // whatever tables a platform fills on first use.
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    // Each thread only bumps a shared count; the result is read once after every thread has
    // joined.
    std::atomic<int> failures{0};
    // Every thread waits at the latch, so all eight begin converting at the same moment.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                // The caption ends in a two-byte character, so its last unit starts two bytes
                // before the end.
                const Utf16WithOffsets caption = gbkToUtf16WithOffsets(kCaptionGbk);
                if (caption.units != u"QM318读取工具 v1.1     BY:青石匠" ||
                    caption.byteOffsets.size() != caption.units.size() ||
                    caption.byteOffsets.back() != std::int32_t(kCaptionGbk.size()) - 2) {
                    ++failures;
                }
                if (utf8ToGbk("模糊搜索_请输入关键词") != kCueBannerGbk) ++failures;
                // The lone lead byte must become the replacement character, as in the offsets
                // test.
                if (gbkToUtf8("a\x81") != "a\xef\xbf\xbd") ++failures;
                // The character with no GBK mapping must come out as "?" after the GBK bytes of
                // the first character.
                if (utf16ToMultiByte(u"读\U0001F600") != kDuGbk + "?") ++failures;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace qm318
