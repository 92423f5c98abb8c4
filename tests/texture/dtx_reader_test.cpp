// The DTX reader against pixels computed by hand from the DXT block layout, and against hostile
// files.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "sample_lzma.h"
#include "texture/dtx_reader.h"

namespace qm318 {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
using Bytes = std::vector<std::uint8_t>;

// decodeDtx and the file helpers take text, so byte vectors are copied into a string first.
std::string asText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Only the format, size and mipmap count are set; every other field keeps the DtxHeader default,
// the version included.
DtxHeader headerOf(DtxFormat format, std::uint16_t width, std::uint16_t height,
                   std::uint16_t mipmaps) {
    DtxHeader header;
    header.pixelFormat = std::uint8_t(format);
    header.width = width;
    header.height = height;
    header.mipmapCount = mipmaps;
    return header;
}

// The encoded header bytes followed at once by the pixel data, the layout decodeDtx reads.
std::string dtxFile(const DtxHeader& header, const std::string& data) {
    return encodeDtxHeader(header) + data;
}

Pixel pixelAt(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    // Rows run top to bottom at 4 bytes per pixel. In a 2 x 1 image, pixel (1, 0) starts at byte
    // 4.
    const std::size_t at = (std::size_t(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// The 16 pixels of a 4 x 4 texture made of one block, in reading order.
std::vector<Pixel> decodeBlock(DtxFormat format, const Bytes& block) {
    // A 4 x 4 texture with one mipmap is exactly one block, and level 0 decodes it.
    const DtxDecodeResult result = decodeDtx(dtxFile(headerOf(format, 4, 4, 1), asText(block)), 0);
    EXPECT_TRUE(result.image) << result.error;
    std::vector<Pixel> pixels;
    // On failure the vector stays empty, so the caller's comparison fails as well and nothing
    // reads a missing image.
    if (!result.image) return pixels;
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x)
            pixels.push_back(pixelAt(*result.image, x, y));
    }
    return pixels;
}

// Colour indices 0, 1, 2, 3 repeated over the 16 pixels: 0b11100100 in every index byte.
constexpr std::uint8_t kIndices0123 = 0xe4;

// Each block is decoded as a texture of its own, and all 16 pixels are compared with values worked
// out from the block layout.
TEST(DtxReader, DxtBlocksDecodeToTheColoursComputedByHand) {
    struct Case {
        const char* what;
        DtxFormat format;
        Bytes block;
        std::vector<Pixel> firstFour;  // pixels 0 to 3; the rest repeat them unless said below
        std::vector<Pixel> all;        // when not empty: all 16 pixels
    };
    // DXT1, four colours: red 0xf800 = (255, 0, 0) above black; the two between are 2/3 and 1/3 of
    // the way: 170 and 85.
    const Bytes dxt1Four = {0x00,         0xf8,         0x00,         0x00,
                            kIndices0123, kIndices0123, kIndices0123, kIndices0123};
    // DXT1, first endpoint not above the second: three colours and transparent black. 0x8410 is
    // red 16/31, green 32/63, blue 16/31: (132, 130, 132); half of that is (66, 65, 66).
    const Bytes dxt1Three = {0x00,         0x00,         0x10,         0x84,
                             kIndices0123, kIndices0123, kIndices0123, kIndices0123};
    // DXT3: alpha given per pixel in 4 bits (pixel i has i, that is i * 17), and the colour block
    // always in four colours, even with black (0x0000) below blue (0x001f): 85 and 170 of blue.
    Bytes dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe};
    // The 8 alpha bytes come first, low nibble first: 0x10 gives pixel 0 alpha 0 and pixel 1 alpha
    // 1. The colour block follows with its endpoints stored little-endian.
    dxt3.insert(dxt3.end(),
                {0x00, 0x00, 0x1f, 0x00, kIndices0123, kIndices0123, kIndices0123, kIndices0123});
    std::vector<Pixel> dxt3Pixels;
    // Index 0 is the first endpoint (black) and index 1 the second (blue). Index 2 is 2/3 of the
    // first plus 1/3 of the second, 255 / 3 = 85, and index 3 is 170. The alpha here is replaced
    // per pixel below.
    const Pixel dxt3Colours[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 0, 85, 0}, {0, 0, 170, 0}};
    for (std::uint8_t i = 0; i < 16; ++i) {
        // The index byte repeats 0, 1, 2, 3 in each row, so pixel i takes colour i % 4.
        Pixel p = dxt3Colours[i % 4];
        // A 4-bit alpha scaled by 17 fills the byte: 15 * 17 = 255.
        p[3] = std::uint8_t(i * 17);
        dxt3Pixels.push_back(p);
    }
    // DXT5 alpha, first value above the second: eight values, six between them in sevenths. 210
    // and 70: 190, 170, 150, 130, 110, 90. Pixel i takes index i % 8: 3 bits each, little-endian
    // (0, 1, ..., 7 packs to 0x88 0xc6 0xfa twice). The colour is white (0xffff, index 0).
    const Bytes alphaIndices = {0x88, 0xc6, 0xfa, 0x88, 0xc6, 0xfa};
    // Two alpha endpoints, six index bytes, then a colour block with both endpoints 0xffff and all
    // indices 0, so every pixel is white and only the alpha varies.
    Bytes dxt5Eight = {210, 70};
    dxt5Eight.insert(dxt5Eight.end(), alphaIndices.begin(), alphaIndices.end());
    dxt5Eight.insert(dxt5Eight.end(), {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0});
    // First value not above the second: six values (four between them in fifths), then 0 and
    // 255. 50 and 200: 80, 110, 140, 170.
    Bytes dxt5Six = {50, 200};
    dxt5Six.insert(dxt5Six.end(), alphaIndices.begin(), alphaIndices.end());
    dxt5Six.insert(dxt5Six.end(), {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0});
    // Pixel i has alpha index i % 8, and the list holds the value for each index.
    const auto whiteWithAlpha = [](std::vector<std::uint8_t> alphas) {
        std::vector<Pixel> pixels;
        for (std::size_t i = 0; i < 16; ++i)
            pixels.push_back({255, 255, 255, alphas[i % 8]});
        return pixels;
    };

    const std::vector<Case> cases = {
        {"DXT1 four colours",
         DtxFormat::Dxt1,
         dxt1Four,
         {{255, 0, 0, 255}, {0, 0, 0, 255}, {170, 0, 0, 255}, {85, 0, 0, 255}},
         {}},
        {"DXT1 three colours and transparent",
         DtxFormat::Dxt1,
         dxt1Three,
         {{0, 0, 0, 255}, {132, 130, 132, 255}, {66, 65, 66, 255}, {0, 0, 0, 0}},
         {}},
        {"DXT3 explicit alpha", DtxFormat::Dxt3, dxt3, {}, dxt3Pixels},
        {"DXT5 eight alpha values",
         DtxFormat::Dxt5,
         dxt5Eight,
         {},
         whiteWithAlpha({210, 70, 190, 170, 150, 130, 110, 90})},
        {"DXT5 six alpha values, 0 and 255",
         DtxFormat::Dxt5,
         dxt5Six,
         {},
         whiteWithAlpha({50, 200, 80, 110, 140, 170, 0, 255})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Pixel> expected = c.all;
        // When only four pixels are given, the other twelve repeat them row by row, because each
        // row uses indices 0 to 3.
        if (expected.empty()) {
            for (std::size_t i = 0; i < 16; ++i)
                expected.push_back(c.firstFour[i % 4]);
        }
        EXPECT_EQ(decodeBlock(c.format, c.block), expected);
    }
}

TEST(DtxReader, ThirtyTwoBitPixelsAreStoredBlueGreenRedAlpha) {
    // Two pixels of 4 bytes; the decoded image is RGBA, so the stored 1, 2, 3, 4 must read as (3,
    // 2, 1, 4).
    const std::string data = asText({1, 2, 3, 4, 250, 251, 252, 253});
    const DtxDecodeResult result =
        decodeDtx(dtxFile(headerOf(DtxFormat::Bgra32, 2, 1, 1), data), 0);
    ASSERT_TRUE(result.image) << result.error;
    EXPECT_EQ(pixelAt(*result.image, 0, 0), (Pixel{3, 2, 1, 4}));
    EXPECT_EQ(pixelAt(*result.image, 1, 0), (Pixel{252, 251, 250, 253}));
}

// Each mipmap filled with a value of its own, so that reading the wrong bytes shows.
std::string levelsFilled(DtxFormat format, const DtxHeader& header) {
    std::string data;
    for (unsigned level = 0; level < header.mipmapCount; ++level) {
        // The byte count of this level, from its own size as mipmapSize gives it, so the data
        // length matches what the reader expects.
        const std::uint64_t bytes = *mipmapBytes(std::uint8_t(format), mipmapSize(header, level));
        if (format == DtxFormat::Bgra32) {
            // All four bytes of a pixel are equal, so the channel order cannot change the expected
            // value.
            data.append(bytes, char(10 + level));  // grey (10 + level), alpha the same
        } else {
            // Solid colour blocks: both endpoints 0x0000 but red = level (5 bits), indices 0.
            for (std::uint64_t b = 0; b < bytes / 8; ++b)
                data +=
                    asText({0, std::uint8_t(level << 3), 0, std::uint8_t(level << 3), 0, 0, 0, 0});
        }
    }
    return data;
}

TEST(DtxReader, MipmapsHalveDownToOnePixelWhateverTheShape) {
    struct Case {
        DtxFormat format;
        std::uint16_t width, height;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // every level
        std::uint64_t fileBytes;                                     // header and every mipmap
    };
    // Halving rounds down and stops at 1 on each side: 3 x 5 gives 1 x 2 and then 1 x 1, that is
    // 15 + 2 + 1 pixels at 4 bytes each, plus the 164-byte header.
    const std::vector<Case> cases = {
        // 10 x 6 in 4 x 4 blocks: 3 x 2 blocks, then 2 x 1, 1, 1.
        {DtxFormat::Dxt1, 10, 6, {{10, 6}, {5, 3}, {2, 1}, {1, 1}}, 164 + 8 * (6 + 2 + 1 + 1)},
        {DtxFormat::Dxt1, 1, 1, {{1, 1}}, 164 + 8},
        {DtxFormat::Bgra32, 3, 5, {{3, 5}, {1, 2}, {1, 1}}, 164 + 4 * (15 + 2 + 1)},
        {DtxFormat::Bgra32,
         16,
         2,
         {{16, 2}, {8, 1}, {4, 1}, {2, 1}, {1, 1}},
         164 + 4 * (32 + 8 + 4 + 2 + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const DtxHeader header =
            headerOf(c.format, c.width, c.height, std::uint16_t(c.sizes.size()));
        // mipmapLimit must count exactly the levels listed for the shape.
        EXPECT_EQ(mipmapLimit(c.width, c.height), c.sizes.size());
        const std::string file = dtxFile(header, levelsFilled(c.format, header));
        EXPECT_EQ(file.size(), c.fileBytes);
        for (unsigned level = 0; level < c.sizes.size(); ++level) {
            const DtxDecodeResult result = decodeDtx(file, level);
            ASSERT_TRUE(result.image) << "level " << level << ": " << result.error;
            EXPECT_EQ(result.image->width, c.sizes[level].first);
            EXPECT_EQ(result.image->height, c.sizes[level].second);
            EXPECT_EQ(result.image->pixels.size(),
                      std::size_t(c.sizes[level].first) * c.sizes[level].second * 4);
            const Pixel expected =
                c.format == DtxFormat::Bgra32
                    ? Pixel{std::uint8_t(10 + level), std::uint8_t(10 + level),
                            std::uint8_t(10 + level), std::uint8_t(10 + level)}
                    : Pixel{std::uint8_t((level << 3) | (level >> 2)), 0, 0, 255};
            const std::uint32_t w = result.image->width;
            const std::uint32_t h = result.image->height;
            // Each level has its own fill, so the first and last pixel show whether the right
            // bytes were read at the right size.
            EXPECT_EQ(pixelAt(*result.image, 0, 0), expected) << "level " << level;
            EXPECT_EQ(pixelAt(*result.image, w - 1, h - 1), expected) << "level " << level;
        }
    }
}

TEST(DtxReader, HostileFilesEndInAClearErrorWithoutAPicture) {
    const auto withHeader = [](DtxHeader header, std::string data = {}) {
        return dtxFile(header, data);
    };
    DtxHeader otherVersion = headerOf(DtxFormat::Dxt1, 4, 4, 1);
    // Every other field is valid, so the version alone causes the rejection.
    otherVersion.version = -2;
    struct Case {
        const char* what;
        std::string bytes;
        unsigned level;
        const char* error;  // a part of the message
        // Whether the result still carries a header. It does not when the header itself is
        // rejected (length, version, no mipmaps, no pixels, too many mipmaps). It does when the
        // header was read but the pixels cannot be decoded.
        bool headerRead;
    };
    // 8192 * 8192 * 4 + 164 = 268435620 bytes needed. DXT5 8 x 8 with two levels needs 64 + 16 +
    // 164 = 244, so 79 bytes of data leave 243. A 65535 x 65535 DXT1 texture passes the size limit
    // at level 15, where it is 1 x 1, and then fails on the missing data of the levels before it.
    const std::vector<Case> cases = {
        {"empty file", "", 0, "shorter than its 164-byte header", false},
        {"truncated header", withHeader(headerOf(DtxFormat::Dxt1, 4, 4, 1)).substr(0, 100), 0,
         "100 bytes are shorter", false},
        {"not a DTX at all", std::string(400, 'x'), 0, "not a DTX texture of version -5", false},
        {"another version", withHeader(otherVersion, std::string(8, '\0')), 0, "version -2", false},
        {"65535 x 65535", withHeader(headerOf(DtxFormat::Bgra32, 65535, 65535, 1)), 0,
         "65535 x 65535 mipmap is larger than this tool decodes (8192 x 8192 pixels)", true},
        {"a mipmap without its pixels", withHeader(headerOf(DtxFormat::Bgra32, 8192, 8192, 1)), 0,
         "ends before the end of mipmap 0 (268435620 bytes needed, 164 there)", true},
        {"65535 x 65535 DXT1 asking for its smallest mipmap",
         withHeader(headerOf(DtxFormat::Dxt1, 65535, 65535, 16)), 15,
         "ends before the end of mipmap 15", true},
        {"more mipmaps than the size allows", withHeader(headerOf(DtxFormat::Dxt1, 16, 4, 6)), 0,
         "names 6 mipmaps, more than a 16 x 4 texture has (5)", false},
        {"no mipmaps", withHeader(headerOf(DtxFormat::Dxt1, 4, 4, 0)), 0, "no mipmaps", false},
        {"no pixels", withHeader(headerOf(DtxFormat::Dxt1, 0, 4, 1)), 0, "no pixels (0 x 4)",
         false},
        {"unknown format", withHeader(headerOf(DtxFormat(9), 4, 4, 1), std::string(64, '\0')), 0,
         "pixel format 9 (unknown) is not supported", true},
        {"palette format",
         withHeader(headerOf(DtxFormat::Palette8, 4, 4, 1), std::string(64, '\0')), 0,
         "pixel format 0 (8-bit palette) is not supported: only 32-bit BGRA, DXT1, DXT3 and DXT5",
         true},
        {"a mipmap short by one byte",
         withHeader(headerOf(DtxFormat::Dxt5, 8, 8, 2), std::string(79, '\0')), 1,
         "ends before the end of mipmap 1 (244 bytes needed, 243 there)", true},
        {"a mipmap beyond the count",
         withHeader(headerOf(DtxFormat::Dxt1, 8, 8, 2), std::string(40, '\0')), 2,
         "no mipmap 2: the texture has 2 (0 to 1)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DtxDecodeResult result = decodeDtx(c.bytes, c.level);
        // In every case no image comes back, and the message contains the expected part.
        EXPECT_FALSE(result.image);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(result.header.has_value(), c.headerRead);
    }
}

TEST(DtxReader, HeaderFieldsReadBackAsWritten) {
    DtxHeader header = headerOf(DtxFormat::Dxt5, 256, 128, 9);
    header.resourceType = 0x01020304;
    header.sectionCount = 2;
    header.flags = -7;
    header.userFlags = 0x7fffffff;
    header.textureGroup = 1;
    header.mipmapsToUse = 4;
    header.mipmapOffset = 5;
    header.uvMipmapOffset = 6;
    header.priority = 7;
    header.detailScale = 1.5f;
    header.detailAngle = -90;
    header.command[0] = 'c';
    const std::string bytes = encodeDtxHeader(header);
    ASSERT_EQ(bytes.size(), kDtxHeaderBytes);
    // Little-endian fields: resource type 0x01020304, version -5 as 0xfffffffb, width 256, height
    // 128, 9 mipmaps and 2 sections.
    EXPECT_EQ(bytes.substr(0, 16),
              asText({4, 3, 2, 1, 0xfb, 0xff, 0xff, 0xff, 0, 1, 128, 0, 9, 0, 2, 0}));
    EXPECT_EQ(std::uint8_t(bytes[26]), 6);  // the pixel format, third byte of the extra data
    std::string error;
    const std::optional<DtxHeader> read = readDtxHeader(bytes, error);
    ASSERT_TRUE(read) << error;
    // Encoding the header again must give identical bytes, which shows every field survived the
    // read.
    EXPECT_EQ(encodeDtxHeader(*read), bytes);
    EXPECT_EQ(read->detailScale, 1.5f);
    EXPECT_EQ(read->detailAngle, -90);
}

TEST(DtxReader, FilesThatCannotBeReadSaySo) {
    test_support::TempDir dir;
    const DtxHeader header = headerOf(DtxFormat::Dxt1, 4, 4, 1);
    dir.write("ok.dtx", dtxFile(header, std::string(8, '\0')));
    // A folder named like a texture, so the load fails at the regular-file check and not because
    // nothing is there.
    std::filesystem::create_directory(dir.path() / "folder.dtx");
    EXPECT_TRUE(loadDtxFile(dir.path() / "ok.dtx", 0).image);
    EXPECT_EQ(loadDtxFile(dir.path() / "missing.dtx", 0).error, "no such file");
    EXPECT_EQ(loadDtxFile(dir.path() / "folder.dtx", 0).error, "not a regular file");
}

TEST(DtxReader, ACompressedTextureDecodesLikeItsPlainTwin) {
    const DtxHeader header = headerOf(DtxFormat::Dxt1, 8, 8, 2);
    std::string data;
    // Varied bytes make each block decode differently, so a shifted unpack would show. 40 bytes
    // are the 32 of the 8 x 8 level and the 8 of the 4 x 4 level.
    for (int i = 0; i < 40; ++i) data += char(i * 37);
    const std::string plain = dtxFile(header, data);
    const DtxDecodeResult expected = decodeDtx(plain, 0);
    ASSERT_TRUE(expected.image) << expected.error;
    EXPECT_FALSE(expected.compressed);
    // Streams with and without an end marker must both unpack to the same pixels as the plain
    // file.
    for (const bool endMarker : {false, true}) {
        const DtxDecodeResult packed = decodeDtx(sample::packLzmaAlone(plain, endMarker), 0);
        ASSERT_TRUE(packed.image) << packed.error;
        EXPECT_TRUE(packed.compressed);
        EXPECT_EQ(packed.image->pixels, expected.image->pixels);
    }
    // Only the first 20 bytes of the packed file, so unpacking fails and the error says why.
    const std::string cut = sample::packLzmaAlone(plain).substr(0, 20);
    const DtxDecodeResult truncated = decodeDtx(cut, 0);
    EXPECT_FALSE(truncated.image);
    EXPECT_NE(truncated.error.find("LZMA-compressed and cannot be unpacked"), std::string::npos)
        << truncated.error;
}

}  // namespace
}  // namespace qm318
