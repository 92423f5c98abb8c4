// DTX files from arbitrary bytes: every mipmap the header names is decoded. A decode either gives
// a picture of the mipmap's size or one sentence saying why not, never both; 32-bit pixels are the
// file's own bytes in RGBA order; DXT1 alpha is 0 or 255; and a picture is only made from bytes
// that are there, so a hostile size never allocates more than a few times the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "texture/dtx_reader.h"

namespace {

using qm318::fuzz::literal;

void checkLevel(std::string_view bytes, unsigned level) {
    const qm318::DtxDecodeResult result = qm318::decodeDtx(bytes, level);
    const std::string what = literal(bytes, 200) + " level " + std::to_string(level);
    FUZZ_CHECK(result.image.has_value() != !result.error.empty(), what + ": " + result.error);
    if (!result.image) return;
    FUZZ_CHECK(result.header.has_value(), what + ": a picture without a header");
    const qm318::DtxHeader& header = *result.header;
    const qm318::MipmapSize size = qm318::mipmapSize(header, level);
    const qm318::RgbaImage& image = *result.image;
    FUZZ_CHECK(image.width == size.width && image.height == size.height &&
                   image.pixels.size() == std::size_t(size.width) * size.height * 4,
               what + ": the picture's size");
    FUZZ_CHECK(level < header.mipmapCount, what + ": a mipmap beyond the count");

    std::uint64_t offset = qm318::kDtxHeaderBytes;
    for (unsigned larger = 0; larger < level; ++larger)
        offset += *qm318::mipmapBytes(header.pixelFormat, qm318::mipmapSize(header, larger));
    const std::uint64_t length = *qm318::mipmapBytes(header.pixelFormat, size);
    FUZZ_CHECK(offset + length <= bytes.size(), what + ": decoded bytes that are not there");
    // At most 8 bytes of picture per byte of input (DXT1: 16 pixels from 8 bytes).
    FUZZ_CHECK(image.pixels.size() <= 8 * length, what + ": the picture outgrows its bytes");

    const auto format = qm318::DtxFormat(header.pixelFormat);
    if (format == qm318::DtxFormat::Bgra32) {
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            const auto* source = reinterpret_cast<const std::uint8_t*>(bytes.data() + offset + i);
            FUZZ_CHECK(
                image.pixels[i] == source[2] && image.pixels[i + 1] == source[1] &&
                    image.pixels[i + 2] == source[0] && image.pixels[i + 3] == source[3],
                what + ": pixel " + std::to_string(i / 4) + " is not its bytes in RGBA order");
        }
    } else if (format == qm318::DtxFormat::Dxt1) {
        for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
            FUZZ_CHECK(image.pixels[i] == 0 || image.pixels[i] == 255,
                       what + ": DXT1 alpha " + std::to_string(image.pixels[i]));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<qm318::DtxHeader> header = qm318::readDtxHeader(bytes, error);
    FUZZ_CHECK(header.has_value() == error.empty(), literal(bytes, 200) + ": " + error);
    // Every level the header names, and the one after the last.
    const unsigned levels = header ? std::min<unsigned>(header->mipmapCount, 16) : 0;
    for (unsigned level = 0; level <= levels; ++level)
        checkLevel(bytes, level);
    return 0;
}
