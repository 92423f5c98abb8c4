#pragma once
// Drawing set-up triangles and lines into a band of the picture's rows. Every pixel's value
// depends only on the triangle and the pixel, never on where the band starts, so that any split
// into bands gives the same picture.

#include <cstdint>
#include <cstring>

#include "render/triangle_setup.h"

namespace qm318 {

// Rows [firstRow, endRow) of a picture: RGBA bytes, and 1 / z of what is drawn there (0 where
// nothing is).
struct Band {
    std::uint8_t* pixels = nullptr;  // the picture's first row
    float* depths = nullptr;
    std::int32_t width = 0;
    std::int32_t firstRow = 0, endRow = 0;
};

// Writes an RGBA word (red in the lowest byte) as a pixel's four bytes.
inline void storePixel(std::uint8_t* pixels, std::size_t index, std::uint32_t colour) {
    std::memcpy(pixels + index * 4, &colour, 4);
}

void drawTriangle(const SetUpTriangle& triangle, const Band& band);
// One pixel wide, without depth.
void drawLine(const SetUpLine& line, const Band& band);

}  // namespace qm318
