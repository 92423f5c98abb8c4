/*
 * Draws set-up triangles and lines into one band of rows. drawTriangle picks a textured or a
 * one-colour instance of drawRows. drawRows walks the rows the triangle and the band share, finds
 * each row's covered run from the signs of the three edge functions, and works out the attributes
 * at the run's start. drawSpan then steps those attributes pixel by pixel, tests depth, samples
 * and lights. drawLine steps a line in 1/256-pixel coordinates, and TextureSampler::of checks a
 * texture before it is sampled.
 */
#include "render/rasterizer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace qm318 {
namespace {

// lit and storePixel treat a colour word as red in its lowest byte, and that matches the memcpy'd
// bytes only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "texels are read as little-endian words");

// The light's share of 256, from the interpolated light (0 to 1, a little beyond by rounding).
std::uint32_t lightWeight(float light) {
    // Light 1 gives 256.5, so 256; light 0.25 gives 64. Negative light and NaN both fail `scaled >
    // 0` and give 0.
    const float scaled = light * 256.0f + 0.5f;
    return scaled > 0 ? (scaled < 256 ? std::uint32_t(scaled) : 256u) : 0u;
}

// Red and blue sit 16 bits apart, so one multiply scales both. With a weight of at most 256, 255 *
// 256 + 128 still fits each 16-bit lane; for example, red 200 at weight 64 gives (12800 + 128) >>
// 8 = 50. Alpha is always set to 255.
std::uint32_t lit(std::uint32_t colour, std::uint32_t weight) {
    const std::uint32_t redBlue =
        (((colour & 0x00ff00ffu) * weight + 0x00800080u) >> 8) & 0x00ff00ffu;
    const std::uint32_t green =
        (((colour & 0x0000ff00u) * weight + 0x00008000u) >> 8) & 0x0000ff00u;
    return redBlue | green | 0xff000000u;
}

// These are the attributes divided by z, which vary linearly across the picture, so interpolating
// them and dividing by inverseZ per pixel gives perspective-correct values.
struct Attributes {
    float inverseZ, uOverZ, vOverZ, lightOverZ;
};

float valueAt(const AttributePlane& plane, float dx, float dy) {
    return plane.value + plane.dx * dx + plane.dy * dy;
}

// One row's run of covered pixels, [x, end), with the attributes at x.
template <bool kTextured>
void drawSpan(const SetUpTriangle& t, std::uint8_t* pixels, float* depths, std::int32_t x,
              std::int32_t end, Attributes at) {
    for (; x < end; ++x) {
        // The attributes are advanced before any test, so a pixel skipped by `continue` still
        // moves them on.
        const float inverseZ = at.inverseZ;
        const float uOverZ = at.uOverZ, vOverZ = at.vOverZ, lightOverZ = at.lightOverZ;
        at.inverseZ += t.inverseZ.dx;
        at.uOverZ += t.uOverZ.dx;
        at.vOverZ += t.vOverZ.dx;
        at.lightOverZ += t.lightOverZ.dx;
        // Strictly nearer: of two equally near faces the one drawn first stays.
        if (!(inverseZ > depths[x])) continue;
        const float z = 1.0f / inverseZ;
        std::uint32_t colour = t.colour;
        if constexpr (kTextured) {
            colour = t.texture->sample(uOverZ * z, vOverZ * z);
            // A cut-out texel writes neither colour nor depth, so whatever lies behind it can
            // still be drawn.
            if ((colour >> 24) < 128) continue;  // cut out
        }
        depths[x] = inverseZ;
        storePixel(pixels, std::size_t(x), lit(colour, lightWeight(lightOverZ * z)));
    }
}

template <bool kTextured>
void drawRows(const SetUpTriangle& t, const Band& band) {
    // Only the rows both the triangle and the band cover are drawn.
    const std::int32_t firstRow = std::max(t.minY, band.firstRow);
    const std::int32_t lastRow = std::min(t.maxY, band.endRow - 1);
    const EdgeFunction& e0 = t.edges[0];
    const EdgeFunction& e1 = t.edges[1];
    const EdgeFunction& e2 = t.edges[2];
    for (std::int32_t y = firstRow; y <= lastRow; ++y) {
        // The OR of the three values is negative when any one is, which is when the pixel is
        // outside.
        std::int64_t v0 = e0.at(t.minX, y), v1 = e1.at(t.minX, y), v2 = e2.at(t.minX, y);
        std::int32_t x = t.minX;
        // A triangle covers one run of each row: find where it starts, then where it ends.
        while (x <= t.maxX && (v0 | v1 | v2) < 0) {
            v0 += e0.stepX;
            v1 += e1.stepX;
            v2 += e2.stepX;
            ++x;
        }
        if (x > t.maxX) continue;
        const std::int32_t start = x;
        // The first step is unconditional because `start` is covered; `x` ends at the first
        // uncovered pixel or at maxX + 1.
        do {
            v0 += e0.stepX;
            v1 += e1.stepX;
            v2 += e2.stepX;
            ++x;
        } while (x <= t.maxX && (v0 | v1 | v2) >= 0);
        // The attributes are taken from the triangle's own origin and this pixel, not carried over
        // from earlier rows, so they do not depend on where the band starts.
        const float dx = float(start) - t.originX;
        const float dy = float(y) - t.originY;
        const Attributes at{valueAt(t.inverseZ, dx, dy), valueAt(t.uOverZ, dx, dy),
                            valueAt(t.vOverZ, dx, dy), valueAt(t.lightOverZ, dx, dy)};
        // band.pixels and band.depths point at the picture's first row, so `y` indexes them
        // directly.
        const std::size_t row = std::size_t(y) * std::size_t(band.width);
        drawSpan<kTextured>(t, band.pixels + row * 4, band.depths + row, start, x, at);
    }
}

// C++ division truncates towards zero, so a negative quotient with a remainder is moved down by
// one: floorDiv(-1, 256) is -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The pixel whose centre is nearest a coordinate in 1/256 pixel.
std::int64_t nearestPixel(std::int64_t fixed) {
    // Pixel centres are at whole multiples of 256, so 383 goes to pixel 1 and 384, halfway, goes
    // up to pixel 2.
    return floorDiv(fixed + 128, 256);
}

}  // namespace

void drawTriangle(const SetUpTriangle& triangle, const Band& band) {
    if (triangle.maxY < band.firstRow || triangle.minY >= band.endRow) return;
    if (triangle.texture) {
        drawRows<true>(triangle, band);
    } else {
        drawRows<false>(triangle, band);
    }
}

void drawLine(const SetUpLine& line, const Band& band) {
    std::int64_t ax = line.fromX, ay = line.fromY, bx = line.toX, by = line.toY;
    // A line at exactly 45 degrees is stepped along x.
    const bool alongX = std::llabs(bx - ax) >= std::llabs(by - ay);
    // Along the longer axis, one pixel for each pixel centre between the ends; across, the pixel
    // nearest the line there.
    if (!alongX) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    // The ends are ordered so that `i` runs upwards from the first pixel centre at or after ax.
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t along = bx - ax;
    const std::int64_t across = by - ay;
    const std::int64_t alongLimit = alongX ? band.width - 1 : band.endRow - 1;
    // -floorDiv(-ax, 256) is the ceiling of ax / 256. In the y direction only the band's rows are
    // stepped; in the x direction, rows outside the band are skipped below.
    const std::int64_t alongFirst =
        std::max<std::int64_t>(-floorDiv(-ax, 256), alongX ? 0 : band.firstRow);
    const std::int64_t alongLast = std::min(floorDiv(bx, 256), alongLimit);
    for (std::int64_t i = alongFirst; i <= alongLast; ++i) {
        const std::int64_t offset =
            along == 0 ? 0 : floorDiv(2 * (i * 256 - ax) * across + along, 2 * along);
        const std::int64_t j = nearestPixel(ay + offset);
        const std::int64_t x = alongX ? i : j;
        const std::int64_t y = alongX ? j : i;
        if (x < 0 || x >= band.width || y < band.firstRow || y >= band.endRow) continue;
        storePixel(band.pixels, std::size_t(y) * std::size_t(band.width) + std::size_t(x),
                   line.colour);
    }
}

std::optional<TextureSampler> TextureSampler::of(const RgbaImage* texture) {
    constexpr std::uint32_t kMaxSide = 1u << 20;
    // The byte count is compared by division, so width * height is never formed.
    if (!texture || texture->width == 0 || texture->height == 0 || texture->width > kMaxSide ||
        texture->height > kMaxSide || texture->pixels.size() / 4 / texture->width < texture->height)
        return std::nullopt;
    TextureSampler sampler;
    sampler.texels_ = texture->pixels.data();
    sampler.width_ = texture->width;
    sampler.height_ = texture->height;
    sampler.widthF_ = float(texture->width);
    sampler.heightF_ = float(texture->height);
    // A power-of-two side wraps with an AND. A mask of 0 makes wrap fall back to a remainder,
    // except that a side of 1 ANDs with 0 to give texel 0.
    sampler.maskX_ = std::has_single_bit(texture->width) ? texture->width - 1 : 0;
    sampler.maskY_ = std::has_single_bit(texture->height) ? texture->height - 1 : 0;
    return sampler;
}

}  // namespace qm318
