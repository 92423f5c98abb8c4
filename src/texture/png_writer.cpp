#include "texture/png_writer.h"

#include <climits>

// The writer's code is compiled here once, for this file alone, and writes into memory only: files
// are written by the tool's own file layer, which takes any path on every platform.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace qm318 {
namespace {

void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

}  // namespace

std::string encodePng(const RgbaImage& image) {
    const std::uint64_t stride = std::uint64_t(image.width) * 4;
    if (image.width == 0 || image.height == 0 || stride > INT_MAX || image.height > INT_MAX ||
        image.pixels.size() != stride * image.height) {
        return {};
    }
    std::string png;
    const int written = stbi_write_png_to_func(appendTo, &png, int(image.width), int(image.height),
                                               4, image.pixels.data(), int(stride));
    if (written == 0) return {};
    return png;
}

}  // namespace qm318
