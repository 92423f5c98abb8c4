#pragma once
// A picture as 8-bit RGBA pixels, row after row from the top, four bytes a pixel.

#include <cstdint>
#include <vector>

namespace qm318 {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

}  // namespace qm318
