#pragma once
// The game's compressed files: a plain file (a texture, a model) packed whole as an LZMA "alone"
// stream. Its 13-byte header is the properties byte ((pb * 5 + lp) * 9 + lc), the dictionary size
// (u32) and the exact unpacked size (u64, all little-endian); the raw LZMA1 data follows, in the
// game's files without an end marker. Decoding goes through liblzma.
//
// Everything a hostile header could make expensive is refused before decoding: a properties byte
// of 225 or more, a dictionary above 256 MiB, an unpacked size of "unknown" or above the caller's
// limit. The output never grows past the declared size, so a stream costs no more memory than it
// says it needs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_buffer.h"

namespace qm318 {

inline constexpr std::size_t kLzmaAloneHeaderBytes = 13;
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t(256) << 20;

struct LzmaAloneHeader {
    std::uint8_t properties = 0;
    std::uint32_t dictionarySize = 0;
    std::uint64_t unpackedSize = 0;
};

// The header at the start of bytes, when they are long enough to hold one; nothing is checked.
std::optional<LzmaAloneHeader> peekLzmaAloneHeader(std::string_view bytes);

// Whether bytes begin as an LZMA alone stream does: at least a header, a properties byte below 225
// and a dictionary size of 2^n or 2^n + 2^(n-1) bytes, as every LZMA encoder writes it.
bool looksLzmaAlone(std::string_view bytes);

// The unpacked bytes of an LZMA alone stream, or nothing with the reason in error (one sentence).
// A stream may end with an end marker or not; one that gives fewer bytes than its header declares
// is truncated.
std::optional<std::string> unpackLzmaAlone(std::string_view bytes, std::string& error,
                                           std::uint64_t maxUnpackedBytes = kMaxUnpackedBytes);

// The same into a buffer whose memory is taken for large texts (huge pages where the system has
// them, no bytes set twice); false with the reason in error.
bool unpackLzmaAloneInto(std::string_view bytes, TextBuffer& unpacked, std::string& error,
                         std::uint64_t maxUnpackedBytes = kMaxUnpackedBytes);

// A file of the game as it is stored: plain, or packed whole as an LZMA alone stream. When the
// file does not look plain (the caller's test of its first bytes), it is unpacked into `unpacked`
// and the result views that; a plain file's bytes are handed back as they are. Nothing, with the
// reason in error, when a packed file cannot be unpacked.
std::optional<std::string_view> plainBytesOf(std::string_view bytes, bool looksPlain,
                                             TextBuffer& unpacked, std::string& error,
                                             std::uint64_t maxUnpackedBytes = kMaxUnpackedBytes);

}  // namespace qm318
