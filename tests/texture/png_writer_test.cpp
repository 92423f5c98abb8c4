// PNG files read back with another decoder (stb_image) give the pixels that were written.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "texture/png_writer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace qm318 {
namespace {

// Lays out width * height pixels row by row, four bytes each, with every channel depending on x or
// y so that a swapped row or column changes the bytes. The casts wrap to 0..255: at x = 40 the red
// byte is 280 - 256 = 24.
RgbaImage gradient(std::uint32_t width, std::uint32_t height) {
    RgbaImage image{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            image.pixels.insert(image.pixels.end(),
                                {std::uint8_t(x * 7), std::uint8_t(y * 13), std::uint8_t(x ^ y),
                                 std::uint8_t(255 - x - y)});
        }
    }
    return image;
}

TEST(PngWriter, ReadsBackAsTheSameRgbaPixels) {
    // The sizes include a single pixel and both orientations of a non-square picture, so a width
    // and height exchanged in the writer would show up as wrong pixels.
    for (const auto& [width, height] : {std::pair{1u, 1u}, {7u, 3u}, {3u, 7u}, {64u, 64u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const RgbaImage image = gradient(width, height);
        const std::string png = encodePng(image);
        ASSERT_GT(png.size(), 8u);
        // Every PNG starts with this fixed eight-byte signature.
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        int w = 0;
        int h = 0;
        int channels = 0;
        // The last argument asks stb_image for four channels a pixel, and the deleter hands the
        // buffer back to stbi_image_free.
        const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &w,
                                  &h, &channels, 4),
            stbi_image_free);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(w, int(width));
        EXPECT_EQ(h, int(height));
        EXPECT_EQ(channels, 4);  // the file itself holds RGBA
        // Only the first image.pixels.size() bytes are compared; with four channels that is the
        // whole decoded buffer.
        EXPECT_EQ(std::vector<std::uint8_t>(pixels.get(), pixels.get() + image.pixels.size()),
                  image.pixels);
    }
}

TEST(PngWriter, RefusesPicturesWithoutPixelsOrWithTooFew) {
    // A default image and one byte short of width * height * 4 both make the writer return an
    // empty string.
    EXPECT_EQ(encodePng(RgbaImage{}), "");
    RgbaImage shortOfPixels = gradient(4, 4);
    shortOfPixels.pixels.resize(4 * 4 * 4 - 1);
    EXPECT_EQ(encodePng(shortOfPixels), "");
}

}  // namespace
}  // namespace qm318
