#include "compression/lzma_alone.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace qm318 {
namespace {

constexpr std::uint32_t kMaxDictionaryBytes = std::uint32_t(256) << 20;
constexpr std::uint64_t kUnknownSize = ~std::uint64_t(0);

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

std::string checkHeader(const LzmaAloneHeader& header, std::uint64_t maxUnpackedBytes) {
    if (header.properties >= 225) {
        return "not an LZMA stream: its properties byte " + std::to_string(header.properties) +
               " is not below 225";
    }
    if (header.dictionarySize > kMaxDictionaryBytes) {
        return "the LZMA stream asks for a dictionary of " + std::to_string(header.dictionarySize) +
               " bytes, more than 256 MiB";
    }
    if (header.unpackedSize == kUnknownSize) {
        return "the LZMA stream does not say how large it unpacks, which the game's files always "
               "do";
    }
    if (header.unpackedSize > maxUnpackedBytes) {
        return "the LZMA stream says it unpacks to " + std::to_string(header.unpackedSize) +
               " bytes, more than the " + std::to_string(maxUnpackedBytes) + " this tool reads";
    }
    return {};
}

}  // namespace

std::optional<LzmaAloneHeader> peekLzmaAloneHeader(std::string_view bytes) {
    if (bytes.size() < kLzmaAloneHeaderBytes) return std::nullopt;
    LzmaAloneHeader header;
    header.properties = static_cast<std::uint8_t>(bytes[0]);
    header.dictionarySize = std::uint32_t(littleEndian(bytes, 1, 4));
    header.unpackedSize = littleEndian(bytes, 5, 8);
    return header;
}

bool looksLzmaAlone(std::string_view bytes) {
    const std::optional<LzmaAloneHeader> header = peekLzmaAloneHeader(bytes);
    if (!header || header->properties >= 225) return false;
    const std::uint32_t dictionary = header->dictionarySize;
    if (dictionary == 0) return false;
    const std::uint32_t lowestBit = dictionary & (~dictionary + 1);
    return dictionary == lowestBit || dictionary == lowestBit * 3;
}

namespace {

// liblzma's large blocks (the dictionary, as large as 16 MiB in the game's files) come from memory
// taken for large texts, huge pages where the system has them: on this kind of machine every
// 4 KiB page touched for the first time costs a trap, which made the dictionary alone cost as
// much as the decoding. Small blocks come from malloc.
constexpr std::size_t kLargeBlockBytes = std::size_t(1) << 20;

struct LargeBlocks {
    std::vector<TextBuffer> blocks;
};

void* allocateBlock(void* opaque, std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    const std::size_t bytes = count * size;
    if (bytes < kLargeBlockBytes) return std::malloc(bytes);
    auto& large = *static_cast<LargeBlocks*>(opaque);
    try {
        TextBuffer block;
        block.resize(bytes);
        large.blocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return large.blocks.back().data();
}

void freeBlock(void* opaque, void* pointer) {
    if (pointer == nullptr) return;
    auto& large = *static_cast<LargeBlocks*>(opaque);
    for (auto it = large.blocks.begin(); it != large.blocks.end(); ++it) {
        if (it->data() == pointer) {
            large.blocks.erase(it);
            return;
        }
    }
    std::free(pointer);
}

// The header checked, or nothing with the reason in error.
std::optional<LzmaAloneHeader> checkedHeader(std::string_view bytes, std::string& error,
                                             std::uint64_t maxUnpackedBytes) {
    const std::optional<LzmaAloneHeader> header = peekLzmaAloneHeader(bytes);
    if (!header) {
        error = "not an LZMA stream: " + std::to_string(bytes.size()) +
                " bytes are shorter than its 13-byte header";
        return std::nullopt;
    }
    error = checkHeader(*header, maxUnpackedBytes);
    if (!error.empty()) return std::nullopt;
    if (header->properties % 9 + header->properties / 9 % 5 > LZMA_LCLP_MAX) {
        error = "not an LZMA stream: its properties byte " + std::to_string(header->properties) +
                " names lc + lp above 4";
        return std::nullopt;
    }
    return header;
}

// Decodes the stream after the header into `out`, exactly header.unpackedSize bytes.
bool decodeInto(const LzmaAloneHeader& header, std::string_view bytes, char* out,
                std::string& error) {
    // The raw LZMA1 decoder takes the header's settings and decodes exactly the declared size,
    // accepting an end marker there or none. No match reaches further back than the output's
    // start, so a dictionary larger than the output is never needed (a small texture does not
    // take the 16 MiB the game's headers name).
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 0)) {
        error = "liblzma has no LZMA1 decoder";
        return false;
    }
    options.lc = header.properties % 9;
    options.lp = header.properties / 9 % 5;
    options.pb = header.properties / 45;
    const std::uint64_t needed = std::max<std::uint64_t>(header.unpackedSize, LZMA_DICT_SIZE_MIN);
    options.dict_size =
        std::uint32_t(std::clamp<std::uint64_t>(header.dictionarySize, LZMA_DICT_SIZE_MIN, needed));
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options.ext_size_low = std::uint32_t(header.unpackedSize);
    options.ext_size_high = std::uint32_t(header.unpackedSize >> 32);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    LargeBlocks large;
    const lzma_allocator allocator{allocateBlock, freeBlock, &large};
    lzma_stream stream = LZMA_STREAM_INIT;
    stream.allocator = &allocator;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
        error = "liblzma cannot decode an LZMA stream with these settings";
        return false;
    }
    stream.next_in = reinterpret_cast<const std::uint8_t*>(bytes.data()) + kLzmaAloneHeaderBytes;
    stream.avail_in = bytes.size() - kLzmaAloneHeaderBytes;
    stream.next_out = reinterpret_cast<std::uint8_t*>(out);
    stream.avail_out = std::size_t(header.unpackedSize);
    const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    const std::uint64_t produced = stream.total_out;
    lzma_end(&stream);

    // Once the declared size is out, whatever follows it (an end marker or not) is not read.
    if (produced == header.unpackedSize && ret != LZMA_MEM_ERROR) return true;
    if (ret == LZMA_OK || ret == LZMA_BUF_ERROR || ret == LZMA_STREAM_END) {
        error = "the LZMA stream is truncated: it unpacks to " + std::to_string(produced) +
                " of the " + std::to_string(header.unpackedSize) + " bytes it declares";
    } else if (ret == LZMA_MEM_ERROR) {
        error = "there is not enough memory to unpack the LZMA stream";
    } else {
        error = "the LZMA stream is damaged after " + std::to_string(produced) + " unpacked bytes";
    }
    return false;
}

}  // namespace

std::optional<std::string> unpackLzmaAlone(std::string_view bytes, std::string& error,
                                           std::uint64_t maxUnpackedBytes) {
    const std::optional<LzmaAloneHeader> header = checkedHeader(bytes, error, maxUnpackedBytes);
    if (!header) return std::nullopt;
    std::string unpacked(std::size_t(header->unpackedSize), '\0');
    if (!decodeInto(*header, bytes, unpacked.data(), error)) return std::nullopt;
    return unpacked;
}

bool unpackLzmaAloneInto(std::string_view bytes, TextBuffer& unpacked, std::string& error,
                         std::uint64_t maxUnpackedBytes) {
    const std::optional<LzmaAloneHeader> header = checkedHeader(bytes, error, maxUnpackedBytes);
    if (!header) return false;
    try {
        unpacked.resize(std::size_t(header->unpackedSize));
    } catch (const std::bad_alloc&) {
        error = "there is not enough memory to unpack the LZMA stream";
        return false;
    }
    return decodeInto(*header, bytes, unpacked.data(), error);
}

std::optional<std::string_view> plainBytesOf(std::string_view bytes, bool looksPlain,
                                             TextBuffer& unpacked, std::string& error,
                                             std::uint64_t maxUnpackedBytes) {
    if (looksPlain) return bytes;
    if (!unpackLzmaAloneInto(bytes, unpacked, error, maxUnpackedBytes)) return std::nullopt;
    return unpacked.view();
}

}  // namespace qm318
