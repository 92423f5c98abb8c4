#include "sample_lzma.h"

#include <lzma.h>

#include <stdexcept>

namespace qm318::sample {

std::string packLzmaAlone(std::string_view plain, bool endMarker) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 6);
    options.dict_size = std::uint32_t(1) << 24;  // lc 3, lp 0, pb 2 from the preset: 0x5D
    // LZMA1EXT writes no end marker when it is told the size, and one when it is not.
    if (!endMarker) {
        options.ext_size_low = std::uint32_t(plain.size());
        options.ext_size_high = std::uint32_t(std::uint64_t(plain.size()) >> 32);
    }
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("liblzma has no LZMA1 encoder");

    std::string packed(13, '\0');
    packed[0] = char(0x5D);
    for (int i = 0; i < 4; ++i)
        packed[1 + i] = char(options.dict_size >> (8 * i));
    for (int i = 0; i < 8; ++i)
        packed[5 + i] = char(std::uint64_t(plain.size()) >> (8 * i));

    stream.next_in = reinterpret_cast<const std::uint8_t*>(plain.data());
    stream.avail_in = plain.size();
    std::uint8_t chunk[1 << 16];
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        ret = lzma_code(&stream, LZMA_FINISH);
        packed.append(reinterpret_cast<const char*>(chunk), sizeof chunk - stream.avail_out);
    }
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END) throw std::runtime_error("liblzma could not pack the file");
    return packed;
}

}  // namespace qm318::sample
