#pragma once
// Bilinear texture lookups with the texture repeated beyond [0, 1], in integer arithmetic once the
// texel position is known.

#include <cstdint>
#include <cstring>
#include <optional>

#include "texture/rgba_image.h"

namespace qm318 {

class TextureSampler {
public:
    // Nothing for a texture without pixels, with fewer bytes than its size needs, or larger than
    // 2^20 texels a side.
    static std::optional<TextureSampler> of(const RgbaImage* texture);

    // The texel colour at (u, v), (0, 0) being the top left corner of the texture, as RGBA bytes
    // in a little-endian word (red lowest).
    std::uint32_t sample(float u, float v) const {
        const Position x = position(u * widthF_, width_, maskX_);
        const Position y = position(v * heightF_, height_, maskY_);
        const std::uint32_t top = lerp(texel(x.first, y.first), texel(x.second, y.first), x.weight);
        const std::uint32_t bottom =
            lerp(texel(x.first, y.second), texel(x.second, y.second), x.weight);
        return lerp(top, bottom, y.weight);
    }

private:
    // The two texels a coordinate falls between and the weight of the second, 0 to 256.
    struct Position {
        std::uint32_t first, second, weight;
    };

    static Position position(float scaled, std::uint32_t size, std::uint32_t mask) {
        // Texel centres sit at half-texel offsets. Far outside [0, 1] only the repeat matters,
        // and the bounds keep the conversion to an integer defined (NaN goes to the lower one).
        constexpr float kBound = 4194304.0f;  // 2^22
        float t = scaled - 0.5f;
        t = t > -kBound ? (t < kBound ? t : kBound) : -kBound;
        std::int32_t whole = static_cast<std::int32_t>(t);
        if (float(whole) > t) --whole;
        const auto weight = static_cast<std::uint32_t>((t - float(whole)) * 256.0f);
        return {wrap(whole, size, mask), wrap(whole + 1, size, mask), weight};
    }

    static std::uint32_t wrap(std::int32_t i, std::uint32_t size, std::uint32_t mask) {
        if (mask != 0 || size == 1) return std::uint32_t(i) & mask;
        const std::int32_t rest = i % std::int32_t(size);
        return std::uint32_t(rest < 0 ? rest + std::int32_t(size) : rest);
    }

    std::uint32_t texel(std::uint32_t x, std::uint32_t y) const {
        std::uint32_t value;
        std::memcpy(&value, texels_ + (std::size_t(y) * width_ + x) * 4, 4);
        return value;
    }

    // Each byte of a and b weighted (256 - weight) : weight, two bytes at a time.
    static std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
        const std::uint32_t keep = 256 - weight;
        const std::uint32_t redBlue =
            (((a & 0x00ff00ffu) * keep + (b & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu;
        const std::uint32_t greenAlpha =
            (((a >> 8) & 0x00ff00ffu) * keep + ((b >> 8) & 0x00ff00ffu) * weight) & 0xff00ff00u;
        return redBlue | greenAlpha;
    }

    const std::uint8_t* texels_ = nullptr;
    std::uint32_t width_ = 0, height_ = 0;
    float widthF_ = 0, heightF_ = 0;
    std::uint32_t maskX_ = 0, maskY_ = 0;  // size - 1 for a power of two, else 0
};

}  // namespace qm318
