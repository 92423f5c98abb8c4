/*
 * Makes the DTX textures of the sample tree. samplePicture draws a shaded, striped picture of one
 * hue with a disc in the opposite hue and a transparent corner. encodeSampleDtx writes a DTX
 * header and then each mipmap level, each level halved from the one before, as squish-compressed
 * DXT blocks or as raw BGRA bytes. sampleTextureBytes chooses the look, format and width from a
 * path's hash and keeps each encoding in a cache guarded by a mutex, so many paths share one
 * picture. Only the header's command string is rewritten for each path, and about one result in
 * eight is packed with LZMA.
 */
#include "sample_texture.h"

#include <squish.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "sample_lzma.h"

namespace qm318 {
namespace {

struct Colour {
    double r, g, b;
};

// A saturated colour of the hue (0 to 360 degrees).
Colour hueColour(double hue) {
    // h lies in [0, 6) and picks one of six sectors; for hue 200, h is 3.33, x is 1 - |1.33 - 1| =
    // 0.67, and case 3 gives {0, 0.67, 1}.
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    switch (int(h)) {
        case 0: return {1, x, 0};
        case 1: return {x, 1, 0};
        case 2: return {0, 1, x};
        case 3: return {0, x, 1};
        case 4: return {x, 0, 1};
        default: return {1, 0, x};
    }
}

std::uint8_t channel(double value) {
    // Rounds to the nearest step and clamps to 0 to 255; 0.5 gives lround(127.5) = 128.
    return std::uint8_t(std::clamp(std::lround(value * 255.0), 0L, 255L));
}

// Each pixel the average of the 2 x 2 pixels above it (1 x 2 or 2 x 1 at a side of 1 pixel).
RgbaImage halved(const RgbaImage& image) {
    RgbaImage half;
    // A side of 1 stays 1, so the chain of levels ends at 1 x 1; a 128 x 64 picture halves to 64 x
    // 32.
    half.width = std::max<std::uint32_t>(1, image.width / 2);
    half.height = std::max<std::uint32_t>(1, image.height / 2);
    half.pixels.resize(std::size_t(half.width) * half.height * 4);
    for (std::uint32_t y = 0; y < half.height; ++y) {
        for (std::uint32_t x = 0; x < half.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                unsigned count = 0;
                for (std::uint32_t sy = y * 2; sy < std::min(y * 2 + 2, image.height); ++sy) {
                    for (std::uint32_t sx = x * 2; sx < std::min(x * 2 + 2, image.width); ++sx) {
                        sum += image.pixels[(std::size_t(sy) * image.width + sx) * 4 + c];
                        ++count;
                    }
                }
                // Adding count / 2 rounds to the nearest value; a sum of 7 over 4 pixels gives (7
                // + 2) / 4 = 2.
                half.pixels[(std::size_t(y) * half.width + x) * 4 + c] =
                    std::uint8_t((sum + count / 2) / count);
            }
        }
    }
    return half;
}

void appendBgra(std::string& out, const RgbaImage& image) {
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        // RGBA in memory becomes B, G, R, A in the file.
        out += char(image.pixels[i + 2]);
        out += char(image.pixels[i + 1]);
        out += char(image.pixels[i]);
        out += char(image.pixels[i + 3]);
    }
}

// Block after block, row after row; pixels past the picture's edge are masked out.
void appendDxt(std::string& out, const RgbaImage& image, int squishFlag) {
    // A DXT1 block is 8 bytes and a DXT3 or DXT5 block is 16, so the 16-byte encoded buffer below
    // holds either.
    const std::size_t blockBytes = squishFlag == squish::kDxt1 ? 8 : 16;
    for (std::uint32_t by = 0; by < image.height; by += 4) {
        for (std::uint32_t bx = 0; bx < image.width; bx += 4) {
            std::array<std::uint8_t, 64> block{};
            int mask = 0;
            for (std::uint32_t y = 0; y < 4; ++y) {
                for (std::uint32_t x = 0; x < 4; ++x) {
                    if (bx + x >= image.width || by + y >= image.height) continue;
                    const std::size_t at = (std::size_t(by + y) * image.width + bx + x) * 4;
                    std::copy_n(image.pixels.begin() + std::ptrdiff_t(at), 4,
                                block.begin() + (y * 4 + x) * 4);
                    // Bit y * 4 + x marks a pixel that lies inside the picture. A 2 x 2 mipmap
                    // sets only bits 0, 1, 4 and 5, so squish fits colours to those four pixels
                    // alone.
                    mask |= 1 << (y * 4 + x);
                }
            }
            std::array<char, 16> encoded{};
            // The range fit is quick, and good enough for a sample.
            squish::CompressMasked(block.data(), mask, encoded.data(),
                                   squishFlag | squish::kColourRangeFit);
            out.append(encoded.data(), blockBytes);
        }
    }
}

}  // namespace

RgbaImage samplePicture(std::uint64_t look, std::uint32_t width, std::uint32_t height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height * 4);
    const Colour base = hueColour(double(look % 360));
    const Colour accent = hueColour(double(look % 360) + 180.0);
    // The width of the diagonal stripes is 4, 6 or 8 pixels, chosen by look / 360.
    const std::uint32_t stripe = 4 + std::uint32_t(look / 360 % 3) * 2;
    const double radius = height / 3.0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Brightness falls from 1.0 on the top row toward 0.55 at the bottom.
            const double shade = 0.55 + 0.45 * (1.0 - double(y) / height);
            const bool dark = (x + y) / stripe % 2 == 1;
            const double dx = x + 0.5 - width / 2.0;
            const double dy = y + 0.5 - height / 2.0;
            const bool emblem = std::sqrt(dx * dx + dy * dy) < radius;
            const Colour c = emblem ? accent : base;
            const double k = emblem ? 0.95 : shade * (dark ? 0.6 : 1.0);
            std::uint8_t* pixel = &image.pixels[(std::size_t(y) * width + x) * 4];
            pixel[0] = channel(c.r * k);
            pixel[1] = channel(c.g * k);
            pixel[2] = channel(c.b * k);
            // At height 64, pixels with x + y < 16 are fully transparent.
            pixel[3] = x + y < height / 4 ? 0 : 255;  // the cut-out corner
        }
    }
    return image;
}

std::string encodeSampleDtx(const RgbaImage& picture, DtxFormat format,
                            const std::string& command) {
    DtxHeader header;
    header.width = std::uint16_t(picture.width);
    header.height = std::uint16_t(picture.height);
    header.mipmapCount = std::uint16_t(mipmapLimit(picture.width, picture.height));
    header.pixelFormat = std::uint8_t(format);
    header.mipmapsToUse = std::uint8_t(header.mipmapCount);
    header.detailScale = 1.0f;
    // At most size - 1 bytes are copied, so the last byte of the command field is never written
    // here.
    std::copy_n(command.begin(), std::min<std::size_t>(command.size(), header.command.size() - 1),
                header.command.begin());
    std::string bytes = encodeDtxHeader(header);
    RgbaImage mipmap = picture;
    // Level 0 is the picture itself, and each later level halves the one before it.
    for (unsigned level = 0; level < header.mipmapCount; ++level) {
        if (level > 0) mipmap = halved(mipmap);
        switch (format) {
            case DtxFormat::Dxt1: appendDxt(bytes, mipmap, squish::kDxt1); break;
            case DtxFormat::Dxt3: appendDxt(bytes, mipmap, squish::kDxt3); break;
            case DtxFormat::Dxt5: appendDxt(bytes, mipmap, squish::kDxt5); break;
            default: appendBgra(bytes, mipmap); break;
        }
    }
    return bytes;
}

std::string sampleTextureBytes(std::uint64_t pathHash, const std::string& key) {
    // Pictures are few and shared: 24 looks in 4 formats and 2 sizes. Only the header's command
    // string is the path's own.
    const std::uint64_t look = pathHash % 24;
    const DtxFormat format = DtxFormat(3 + pathHash / 24 % 4);
    const std::uint32_t width = pathHash / 96 % 2 == 0 ? 64 : 128;
    static std::mutex mutex;
    static std::map<std::uint64_t, std::string> encoded;  // by look, format and size
    std::string bytes;
    {
        const std::lock_guard lock(mutex);
        // A format below 8 makes format * 2 + 1 fit in the 16 steps per look, so keys never
        // collide. Look 5, format 4 and width 128 give 80 + 8 + 1 = 89.
        const std::uint64_t which = look * 16 + std::uint64_t(format) * 2 + (width == 64 ? 0 : 1);
        auto it = encoded.find(which);
        if (it == encoded.end()) {
            it = encoded
                     .emplace(which, encodeSampleDtx(samplePicture(look * 97, width, 64), format,
                                                     std::string()))
                     .first;
        }
        // The cached encoding is copied while the lock is held, so the per-path edits below never
        // touch the shared string.
        bytes = it->second;
    }
    const std::size_t commandAt = 36;  // where the header's command string begins
    const std::string command = key.substr(0, 127);
    // The cached header was encoded with an empty command, so writing the key's first 127 bytes
    // here gives the same header as encoding with that command.
    std::copy(command.begin(), command.end(), bytes.begin() + std::ptrdiff_t(commandAt));
    // Packing comes after the command is placed, so a packed file holds its path too.
    if (pathHash / 192 % 8 == 0) return sample::packLzmaAlone(bytes);
    return bytes;
}

}  // namespace qm318
