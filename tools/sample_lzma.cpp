#include "sample_lzma.h"

#include <lzma.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace qm318::sample {
namespace {

constexpr std::uint32_t kGameDictionary = std::uint32_t(1) << 24;
// The smallest dictionary the encoder is given: every file of the sample fits in it, so that one
// encoder's tables serve them all.
constexpr std::uint32_t kMinEncoderDictionary = std::uint32_t(1) << 16;

// One encoder a thread, kept between files: starting it again with the same dictionary reuses its
// tables, which a new one would allocate and fault in for every file.
class Encoder {
public:
    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() { lzma_end(&stream_); }
    lzma_stream& stream() { return stream_; }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace

std::string packLzmaAlone(std::string_view plain, bool endMarker) {
    lzma_options_lzma options{};
    // The fastest preset: the sample writes hundreds of packed files, and the game's decoder reads
    // any encoder's stream. lc 3, lp 0, pb 2 as in the game's files: 0x5D.
    lzma_lzma_preset(&options, 0);
    // The header names the game's 16 MiB dictionary, but the encoder needs none larger than the
    // file: a decoder's larger dictionary reads the same stream, and the encoder's tables for 16
    // MiB would cost a quarter of a second a file.
    options.dict_size = std::clamp<std::uint32_t>(
        std::bit_ceil(std::uint32_t(std::min<std::size_t>(plain.size(), kGameDictionary))),
        kMinEncoderDictionary, kGameDictionary);
    // LZMA1EXT writes no end marker when it is told the size, and one when it is not.
    if (!endMarker) {
        options.ext_size_low = std::uint32_t(plain.size());
        options.ext_size_high = std::uint32_t(std::uint64_t(plain.size()) >> 32);
    }
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    thread_local Encoder encoder;
    lzma_stream& stream = encoder.stream();
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("liblzma has no LZMA1 encoder");

    std::string packed(13, '\0');
    packed[0] = char(0x5D);
    for (int i = 0; i < 4; ++i)
        packed[1 + i] = char(kGameDictionary >> (8 * i));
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
    if (ret != LZMA_STREAM_END) throw std::runtime_error("liblzma could not pack the file");
    return packed;
}

}  // namespace qm318::sample
