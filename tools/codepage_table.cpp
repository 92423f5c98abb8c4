// qm318-codepage-table: what the conversions give, one line per input: every GBK byte and byte
// pair, every UTF-16 unit written as GBK and as UTF-8, and UTF-8 and UTF-16 inputs that reach each
// rule for invalid input. Two builds that print the same table convert alike.
//
//   qm318-codepage-table [FILE]      writes the table to FILE, else to standard output
//
// A line is a section, the input, " :" and the output, all bytes and units in hexadecimal:
//   gbk> 81 7F : FFFD 007F            toUtf16 of GBK bytes
//   gbk@ 81 7F : FFFD@0 007F@1        gbkToUtf16WithOffsets, each unit with its byte offset
//   gbk< D83D DE00 : 3F               utf16ToMultiByte of units to code page 936
// and likewise utf8>, utf8<, utf16le>, utf16le<, utf16be>, utf16be<, and cp> and cp< for code
// page numbers that name no code page.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/encoding.h"

namespace {

using namespace qm318;

constexpr int kCodePageUtf16Le = 1200;
constexpr int kCodePageUtf16Be = 1201;

class Table {
public:
    void bytesToUnits(std::string_view section, std::string_view bytes, std::u16string_view units) {
        begin(section);
        appendBytes(bytes);
        text_ += " :";
        appendUnits(units);
        text_ += '\n';
    }

    void unitsToBytes(std::string_view section, std::u16string_view units, std::string_view bytes) {
        begin(section);
        appendUnits(units);
        text_ += " :";
        appendBytes(bytes);
        text_ += '\n';
    }

    void bytesToUnitsWithOffsets(std::string_view section, std::string_view bytes,
                                 const Utf16WithOffsets& converted) {
        begin(section);
        appendBytes(bytes);
        text_ += " :";
        for (std::size_t i = 0; i < converted.units.size(); ++i) {
            appendHex(converted.units[i], 4);
            text_ += '@';
            text_ += i < converted.byteOffsets.size() ? std::to_string(converted.byteOffsets[i])
                                                      : std::string("missing");
        }
        text_ += '\n';
    }

    const std::string& text() const { return text_; }

private:
    void begin(std::string_view section) { text_ += section; }

    void appendHex(unsigned value, int digits) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        text_ += ' ';
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
            text_ += kDigits[(value >> shift) & 0xF];
        }
    }

    void appendBytes(std::string_view bytes) {
        for (const char byte : bytes)
            appendHex(static_cast<unsigned char>(byte), 2);
    }

    void appendUnits(std::u16string_view units) {
        for (const char16_t unit : units)
            appendHex(unit, 4);
    }

    std::string text_;
};

std::string bytesOf(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values)
        bytes.push_back(char(value));
    return bytes;
}

std::u16string unitsOf(char32_t codePoint) {
    if (codePoint < 0x10000) return std::u16string(1, char16_t(codePoint));
    codePoint -= 0x10000;
    return {char16_t(0xD800 + (codePoint >> 10)), char16_t(0xDC00 + (codePoint & 0x3FF))};
}

// Picks from a list with a generator whose sequence the standard fixes, so that every build
// draws the same inputs.
class Picker {
public:
    template <typename T>
    T from(const std::vector<T>& values) {
        return values[generator_() % values.size()];
    }
    std::size_t below(std::size_t limit) { return generator_() % limit; }

private:
    std::mt19937 generator_{318};
};

// Every single byte and every byte pair after a byte from 0x80 up, then byte strings drawn from
// bytes at the edges of GBK's lead and trail ranges.
void addGbkDecoding(Table& table, Picker& picker) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string bytes = bytesOf({byte});
        table.bytesToUnits("gbk>", bytes, toUtf16(bytes));
    }
    for (int lead = 0x80; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const std::string bytes = bytesOf({lead, trail});
            table.bytesToUnits("gbk>", bytes, toUtf16(bytes));
        }
    }
    const std::vector<int> alphabet = {0x00, 0x0A, 0x20, 0x3F, 0x40, 0x41, 0x7E, 0x7F,
                                       0x80, 0x81, 0xA1, 0xB0, 0xC1, 0xD7, 0xFE, 0xFF};
    for (int i = 0; i < 4000; ++i) {
        std::string bytes;
        const std::size_t length = 2 + picker.below(10);
        while (bytes.size() < length)
            bytes.push_back(char(picker.from(alphabet)));
        table.bytesToUnitsWithOffsets("gbk@", bytes, gbkToUtf16WithOffsets(bytes));
    }
}

// Surrogates alone, in pairs and out of order, and code points beyond the BMP at the edges of the
// ranges whose characters a code page that lacks them leaves out.
std::vector<std::u16string> surrogateCases() {
    std::vector<std::u16string> cases = {
        {0xD800},
        {0xDBFF},
        {0xDC00},
        {0xDFFF},
        {0xD800, 0x0041},
        {0x0041, 0xDC00},
        {0xDC00, 0xD800},
        {0xD800, 0xD800, 0xDC00},
        {0xD800, 0xDC00, 0xDC00},
        {0xDBFF, 0xDFFF, 0x0041},
    };
    for (const char32_t codePoint :
         {0x10000, 0x1BC9F, 0x1BCA0, 0x1BCA3, 0x1BCA4, 0x1D172, 0x1D173, 0x1D17A, 0x1D17B, 0x1F600,
          0x20000, 0xDFFFF, 0xE0000, 0xE0001, 0xE0FFF, 0xE1000, 0xF0000, 0x10FFFF}) {
        cases.push_back(unitsOf(codePoint));
    }
    return cases;
}

// Every unit from U+0001 up, the surrogate cases, then unit strings drawn from characters GBK
// has, lacks or leaves out, and surrogates.
void addEncoding(Table& table, Picker& picker, std::string_view section, int codePage) {
    for (char32_t unit = 1; unit < 0x10000; ++unit) {
        const std::u16string units(1, char16_t(unit));
        table.unitsToBytes(section, units, utf16ToMultiByte(units, codePage, true));
    }
    for (const std::u16string& units : surrogateCases()) {
        table.unitsToBytes(section, units, utf16ToMultiByte(units, codePage, true));
    }
    const std::vector<char16_t> alphabet = {0x0041, 0x003F, 0x00E9, 0x00AD, 0x0080, 0x20AC,
                                            0x4E02, 0x8BFB, 0xF8F5, 0xFEFF, 0xFFFD, 0x3164,
                                            0x0000, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000};
    for (int i = 0; i < 3000; ++i) {
        std::u16string units;
        const std::size_t length = 2 + picker.below(8);
        while (units.size() < length)
            units.push_back(picker.from(alphabet));
        table.unitsToBytes(section, units, utf16ToMultiByte(units, codePage, true));
    }
}

// Every single byte and every byte pair after a byte from 0x80 up; three and four bytes after the
// lead bytes of longer sequences, the later bytes drawn from the edges of the continuation ranges
// and from bytes that begin sequences; then random byte strings of such bytes.
void addUtf8Decoding(Table& table, Picker& picker) {
    const auto add = [&](const std::string& bytes) {
        table.bytesToUnits("utf8>", bytes, toUtf16(bytes, kCodePageUtf8, true));
    };
    for (int byte = 0; byte < 256; ++byte)
        add(bytesOf({byte}));
    for (int lead = 0x80; lead < 256; ++lead) {
        for (int second = 0; second < 256; ++second)
            add(bytesOf({lead, second}));
    }
    const std::vector<int> later = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                    0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xF5, 0xFF};
    for (const int lead :
         {0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4}) {
        for (int second = 1; second < 256; ++second) {
            for (const int third : later)
                add(bytesOf({lead, second, third}));
        }
    }
    for (const int lead : {0xE0, 0xED, 0xF0, 0xF1, 0xF3, 0xF4}) {
        for (const int second : later) {
            for (const int third : later) {
                for (const int fourth : later)
                    add(bytesOf({lead, second, third, fourth}));
            }
        }
    }
    std::vector<int> alphabet = later;
    alphabet.insert(alphabet.end(), {0x00, 0xC1, 0xDF, 0xED, 0xF4});
    for (int i = 0; i < 3000; ++i) {
        std::string bytes;
        const std::size_t length = 2 + picker.below(10);
        while (bytes.size() < length)
            bytes.push_back(char(picker.from(alphabet)));
        add(bytes);
    }
}

// Byte strings of up to four bytes (five from fewer bytes) that make units below, at and above
// the surrogates, and odd lengths.
void addUtf16Decoding(Table& table, std::string_view section, int codePage) {
    const std::vector<int> bytes = {0x01, 0x41, 0xD7, 0xD8, 0xDB, 0xDC, 0xDF, 0xE0, 0xFF};
    std::vector<std::string> strings = {""};
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& prefix : strings) {
            for (const int byte : bytes)
                longer.push_back(prefix + char(byte));
        }
        for (const std::string& text : longer) {
            table.bytesToUnits(section, text, toUtf16(text, codePage, true));
        }
        strings = std::move(longer);
    }
    const std::vector<int> fewer = {0x41, 0xD8, 0xDC};
    for (const int a : fewer) {
        for (const int b : fewer) {
            for (const int c : fewer) {
                for (const int d : fewer) {
                    for (const int e : fewer) {
                        const std::string text = bytesOf({a, b, c, d, e});
                        table.bytesToUnits(section, text, toUtf16(text, codePage, true));
                    }
                }
            }
        }
    }
}

void addUtf16Encoding(Table& table, std::string_view section, int codePage) {
    std::vector<std::u16string> cases = surrogateCases();
    for (const char16_t unit : {0x0041, 0x0100, 0x4100, 0x8BFB, 0xFEFF, 0xFFFD, 0xFFFF}) {
        cases.push_back(std::u16string(1, unit));
    }
    for (const std::u16string& units : cases) {
        table.unitsToBytes(section, units, utf16ToMultiByte(units, codePage, true));
    }
}

// Numbers that name no code page, or only the system's current setting, convert nothing.
void addCodePageNumbers(Table& table) {
    for (const int codePage : {-1, 0, 1, 2, 3, 42, 12345}) {
        const std::string label = std::to_string(codePage);
        table.bytesToUnits("cp> " + label, "a", toUtf16("a", codePage, true));
        table.unitsToBytes("cp< " + label, u"a", utf16ToMultiByte(u"a", codePage, true));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: qm318-codepage-table [FILE]\n");
        return 2;
    }
    Table table;
    Picker picker;
    addGbkDecoding(table, picker);
    addEncoding(table, picker, "gbk<", kCodePageGbk);
    addUtf8Decoding(table, picker);
    addEncoding(table, picker, "utf8<", kCodePageUtf8);
    addUtf16Decoding(table, "utf16le>", kCodePageUtf16Le);
    addUtf16Decoding(table, "utf16be>", kCodePageUtf16Be);
    addUtf16Encoding(table, "utf16le<", kCodePageUtf16Le);
    addUtf16Encoding(table, "utf16be<", kCodePageUtf16Be);
    addCodePageNumbers(table);

    const std::string& text = table.text();
    if (argc == 1) {
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
    }
    // Binary, so that Windows adds no carriage return and both builds write the same bytes.
    std::ofstream file(argv[1], std::ios::binary);
    file.write(text.data(), std::streamsize(text.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "qm318-codepage-table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
