// Unpacking LZMA "alone" streams as the game writes them (no end marker) and as most tools do (with
// one), and refusing the streams a hostile file could make expensive or that are cut short.

#include <gtest/gtest.h>

#include <string>

#include "compression/lzma_alone.h"
#include "sample_lzma.h"

namespace qm318 {
namespace {

std::string somePlainBytes() {
    std::string plain;
    for (int i = 0; i < 200000; ++i)
        plain += char(i * 7 % 251 ^ i / 1000);
    return plain;
}

// Builds a 13-byte header: the properties byte, then the dictionary size in 4 bytes and the
// unpacked size in 8 bytes, both least significant byte first.
std::string withHeader(std::uint8_t properties, std::uint32_t dictionary, std::uint64_t size) {
    std::string header(13, '\0');
    header[0] = char(properties);
    for (int i = 0; i < 4; ++i)
        header[1 + i] = char(dictionary >> (8 * i));
    for (int i = 0; i < 8; ++i)
        header[5 + i] = char(size >> (8 * i));
    return header;
}

TEST(LzmaAlone, UnpacksStreamsWithAndWithoutAnEndMarker) {
    const std::string plain = somePlainBytes();
    for (const bool endMarker : {false, true}) {
        SCOPED_TRACE(endMarker ? "with an end marker" : "without an end marker");
        const std::string packed = sample::packLzmaAlone(plain, endMarker);
        EXPECT_EQ(std::uint8_t(packed[0]), 0x5D);
        EXPECT_TRUE(looksLzmaAlone(packed));
        std::string error;
        const std::optional<std::string> unpacked = unpackLzmaAlone(packed, error);
        ASSERT_TRUE(unpacked) << error;
        EXPECT_EQ(*unpacked, plain);
    }
}

TEST(LzmaAlone, RefusesWhatItCannotUnpackWithTheReason) {
    const std::string plain = somePlainBytes();
    const std::string packed = sample::packLzmaAlone(plain);
    std::string garbage = packed;
    // Every third byte after the 13-byte header is flipped, leaving the header valid so that the
    // failure comes from the stream itself.
    for (std::size_t i = 13; i < garbage.size(); i += 3)
        garbage[i] = char(garbage[i] ^ 0x5A);
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Each case passes when its error text contains the given fragment; 1ull << 40 is
    // 1099511627776, and 268435456 is 256 MiB. A header claiming 100 more bytes than the stream
    // holds must run out of input and report truncation.
    const Case cases[] = {
        {"shorter than a header", packed.substr(0, 12), "12 bytes are shorter than its 13-byte"},
        {"properties byte 225", withHeader(225, 1 << 24, 10) + "xxxx", "properties byte 225"},
        {"a 1 GiB dictionary", withHeader(0x5D, 1u << 30, 10) + "xxxx", "more than 256 MiB"},
        {"an unknown size", withHeader(0x5D, 1 << 24, ~0ull) + "xxxx", "does not say how large"},
        {"a declared size of 1 TiB", withHeader(0x5D, 1 << 24, 1ull << 40) + "xxxx",
         "unpacks to 1099511627776 bytes, more than the 268435456"},
        {"cut in half", packed.substr(0, packed.size() / 2), "truncated"},
        {"a declared size larger than the stream",
         withHeader(0x5D, 1 << 24, plain.size() + 100) + packed.substr(13), "truncated"},
        {"garbage after the header", garbage, "LZMA stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(unpackLzmaAlone(c.bytes, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(LzmaAlone, TheOutputStopsAtTheDeclaredSize) {
    // A stream that holds more than its header declares gives exactly the declared bytes.
    const std::string plain = somePlainBytes();
    std::string packed = sample::packLzmaAlone(plain, true);
    // The stream still holds all 200000 bytes and an end marker, but the new header declares 1000,
    // so unpacking must stop there.
    packed.replace(0, 13, withHeader(0x5D, 1 << 24, 1000));
    std::string error;
    const std::optional<std::string> unpacked = unpackLzmaAlone(packed, error);
    ASSERT_TRUE(unpacked) << error;
    EXPECT_EQ(*unpacked, plain.substr(0, 1000));
}

TEST(LzmaAlone, TellsPackedStartsFromOthers) {
    EXPECT_TRUE(looksLzmaAlone(withHeader(0x5D, 1 << 24, 5)));
    EXPECT_TRUE(looksLzmaAlone(withHeader(0x5D, 3 << 20, 5)));  // 2^n + 2^(n-1)
    // 5 MiB is neither a power of two nor such a power plus its half, so it is refused, as are a
    // zero dictionary, properties byte 230 and plain record text.
    EXPECT_FALSE(looksLzmaAlone(withHeader(0x5D, 5 << 20, 5)));
    EXPECT_FALSE(looksLzmaAlone(withHeader(0x5D, 0, 5)));
    EXPECT_FALSE(looksLzmaAlone(withHeader(230, 1 << 24, 5)));
    EXPECT_FALSE(looksLzmaAlone("(Weapon"));
}

}  // namespace
}  // namespace qm318
