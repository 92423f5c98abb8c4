#pragma once
// The game's textures: LithTech DTX files of version -5.
//
// A file is a 164-byte little-endian header, then the mipmaps, largest first, each half the width
// and height of the one before (at least 1 pixel), then sections this reader does not need. The
// header: resource type (u32), version (i32), width, height, mipmap count and section count (u16
// each), flags and user flags (i32 each), 12 bytes of extra data (texture group, mipmaps to use,
// pixel format, mipmap offset, texture-coordinate mipmap offset, priority: one byte each; detail
// scale f32; detail angle i16) and a 128-byte command string.
//
// The game stores many textures LZMA-compressed (an LZMA "alone" stream of the whole file); those
// are unpacked first and then read as any other.
//
// Pixel formats 3 (32-bit BGRA), 4 (DXT1), 5 (DXT3) and 6 (DXT5) decode to RGBA; DXT blocks go
// through libsquish. A DXT mipmap is stored in whole 4 x 4 blocks, so its size is rounded up to
// them. Every length is checked against the bytes there are before anything is allocated, so a
// hostile file costs no more memory than a few times its own size and ends in an error, never a
// crash.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "texture/rgba_image.h"

namespace qm318 {

enum class DtxFormat : std::uint8_t {
    Palette8 = 0,
    Bits8 = 1,
    Bits16 = 2,
    Bgra32 = 3,
    Dxt1 = 4,
    Dxt3 = 5,
    Dxt5 = 6,
    Palette32 = 7,
};

inline constexpr std::size_t kDtxHeaderBytes = 164;
inline constexpr std::int32_t kDtxVersion = -5;

struct DtxHeader {
    std::uint32_t resourceType = 0;
    std::int32_t version = kDtxVersion;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t mipmapCount = 0;
    std::uint16_t sectionCount = 0;
    std::int32_t flags = 0;
    std::int32_t userFlags = 0;
    std::uint8_t textureGroup = 0;
    std::uint8_t mipmapsToUse = 0;
    std::uint8_t pixelFormat = 0;  // a DtxFormat, or any byte in a file this reader refuses
    std::uint8_t mipmapOffset = 0;
    std::uint8_t uvMipmapOffset = 0;
    std::uint8_t priority = 0;
    float detailScale = 0;
    std::int16_t detailAngle = 0;
    std::array<char, 128> command{};
};

// The largest picture this reader decodes: 8192 x 8192 pixels (256 MB of RGBA), and the largest
// file it reads.
inline constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t(8192) * 8192;
inline constexpr std::uint64_t kMaxDtxFileBytes = std::uint64_t(256) << 20;

// The header of a DTX file of version -5 with at least one pixel and a mipmap count its size
// allows; nothing, with the reason in error (one sentence), otherwise. The pixel format is not
// checked here.
std::optional<DtxHeader> readDtxHeader(std::string_view bytes, std::string& error);
// The 164 bytes of a header, as readDtxHeader reads them.
std::string encodeDtxHeader(const DtxHeader& header);

struct MipmapSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
MipmapSize mipmapSize(const DtxHeader& header, unsigned level);
// How many mipmaps a texture of that size can have: down to 1 x 1.
unsigned mipmapLimit(std::uint32_t width, std::uint32_t height);
// The bytes a mipmap of that size takes in the file; nothing for the formats not decoded.
std::optional<std::uint64_t> mipmapBytes(std::uint8_t pixelFormat, MipmapSize size);

bool isDecodedFormat(std::uint8_t pixelFormat);
// The format's name for messages: "32-bit BGRA", "DXT1", "8-bit palette", or "unknown".
std::string_view dtxFormatName(std::uint8_t pixelFormat);

// Why a texture cannot be decoded, as values a reader can word in its own language.
struct DtxProblem {
    enum class Kind {
        None,
        ShorterThanHeader,  // n: the file's bytes
        NotVersion5,        // n: the version the header names
        NoPixels,           // n: width, height
        NoMipmaps,
        TooManyMipmaps,     // n: mipmaps named, width, height, mipmaps there can be
        UnsupportedFormat,  // n: the pixel format
        NoSuchMipmap,       // n: the level asked for, the mipmaps there are
        MipmapTooLarge,     // n: width, height
        EndsEarly,          // n: the level, bytes needed, bytes there
        PackedUnreadable,   // detail: the LZMA reader's reason
        FileTooLarge,
        NoSuchFile,
        NotRegularFile,
        CannotRead,  // detail: the system's reason
    };
    Kind kind = Kind::None;
    std::array<std::int64_t, 4> n{};
    std::string detail;  // UTF-8
};
// The problem in one English sentence, as the command line prints it.
std::string describeDtxProblem(const DtxProblem& problem);

struct DtxDecodeResult {
    std::optional<DtxHeader> header;  // when the header could be read
    std::optional<RgbaImage> image;   // when the mipmap was decoded
    std::string error;                // otherwise, one sentence saying why
    DtxProblem problem;               // and the same as values
    bool compressed = false;          // the file was LZMA-compressed
};

// Decodes mipmap `level` (0 is the largest) of a DTX file's bytes.
DtxDecodeResult decodeDtx(std::string_view bytes, unsigned level);
// The same for the level chosen from the texture's header, the file unpacked and read once.
using LevelChoice = std::function<unsigned(const DtxHeader&)>;
DtxDecodeResult decodeDtx(std::string_view bytes, const LevelChoice& chooseLevel);
// The same for a file on disk (a regular file of at most kMaxDtxFileBytes).
DtxDecodeResult loadDtxFile(const std::filesystem::path& file, unsigned level);
DtxDecodeResult loadDtxFile(const std::filesystem::path& file, const LevelChoice& chooseLevel);

// The largest mipmap whose sides are both at most `side`, or the smallest there is.
unsigned largestMipmapAtMost(const DtxHeader& header, std::uint32_t side);

}  // namespace qm318
