#pragma once
// Pictures as PNG files (through stb_image_write).

#include <string>

#include "texture/rgba_image.h"

namespace qm318 {

// The picture as the bytes of an 8-bit RGBA PNG file; empty when it cannot be encoded (no pixels,
// or a size PNG cannot hold).
std::string encodePng(const RgbaImage& image);

}  // namespace qm318
