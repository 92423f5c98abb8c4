/*
 * Reads DTX textures and decodes one mipmap to RGBA pixels. A file is read whole and unpacked when
 * it is an LZMA stream rather than a plain texture. Its header is then parsed and checked, and the
 * chosen level is found by adding up the byte sizes of every larger mipmap. That level is decoded
 * from 32-bit BGRA, or from DXT1, DXT3 or DXT5 blocks through squish. Each failure becomes a
 * DtxProblem kind with up to four numbers and an optional detail. describeDtxProblem turns it into
 * the message stored beside it, and the header is kept whenever it could be read.
 */
#include "texture/dtx_reader.h"

#include <squish.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>

#include "compression/lzma_alone.h"
#include "platform/file_read.h"

namespace qm318 {
namespace {

// Little-endian fields at fixed offsets of a buffer known to be long enough.
class FieldReader {
public:
    // Fields are put together byte by byte, so the result does not depend on the host's byte
    // order. There is no bounds check, so callers check the size first: readHeader compares it
    // against kDtxHeaderBytes and isPackedDtx against 8.
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}
    std::uint32_t u32(std::size_t at) const {
        return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
    }
    std::uint16_t u16(std::size_t at) const { return std::uint16_t(u8(at) | u8(at + 1) << 8); }
    std::uint8_t u8(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }

private:
    std::string_view bytes_;
};

// Appends little-endian fields in call order; encodeDtxHeader relies on that order matching the
// offsets readHeader reads.
class FieldWriter {
public:
    void u32(std::uint32_t value) {
        u16(std::uint16_t(value));
        u16(std::uint16_t(value >> 16));
    }
    void u16(std::uint16_t value) {
        u8(std::uint8_t(value));
        u8(std::uint8_t(value >> 8));
    }
    void u8(std::uint8_t value) { bytes_ += char(value); }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Decodes the 4 x 4 blocks of a DXT mipmap, clipping the blocks at the right and bottom edges.
void decodeDxt(const std::uint8_t* blocks, int squishFlag, std::size_t blockBytes,
               RgbaImage& image) {
    // Blocks run left to right, then top to bottom, and a partial block at an edge still takes a
    // full block of data; for example, a 5 x 3 image has 2 x 1 blocks.
    const std::uint32_t blocksWide = (image.width + 3) / 4;
    const std::uint32_t blocksHigh = (image.height + 3) / 4;
    std::uint8_t decoded[16 * 4];
    for (std::uint32_t by = 0; by < blocksHigh; ++by) {
        for (std::uint32_t bx = 0; bx < blocksWide; ++bx) {
            // squish writes 16 pixels of 4 bytes each, row by row, into decoded, from blockBytes
            // of input.
            squish::Decompress(decoded, blocks, squishFlag);
            blocks += blockBytes;
            // At the right edge only the pixels inside the image are copied: for width 5, the
            // block at bx 1 gives min(4, 1) = 1 column.
            const std::uint32_t columns = std::min<std::uint32_t>(4, image.width - bx * 4);
            const std::uint32_t rows = std::min<std::uint32_t>(4, image.height - by * 4);
            for (std::uint32_t row = 0; row < rows; ++row) {
                std::uint8_t* target =
                    image.pixels.data() + (std::size_t(by * 4 + row) * image.width + bx * 4) * 4;
                std::memcpy(target, decoded + row * 16, columns * 4);
            }
        }
    }
}

void decodeBgra(const std::uint8_t* source, RgbaImage& image) {
    std::uint8_t* target = image.pixels.data();
    const std::size_t pixels = std::size_t(image.width) * image.height;
    for (std::size_t i = 0; i < pixels; ++i, source += 4, target += 4) {
        // BGRA to RGBA: blue and red swap places, green and alpha stay where they are.
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
        target[3] = source[3];
    }
}

using Kind = DtxProblem::Kind;

DtxProblem problemOf(Kind kind, std::array<std::int64_t, 4> n = {}, std::string detail = {}) {
    return {kind, n, std::move(detail)};
}

// The message is built from the problem before the problem is moved into the result.
DtxDecodeResult failure(DtxProblem problem, std::optional<DtxHeader> header = std::nullopt) {
    DtxDecodeResult result;
    result.header = std::move(header);
    result.error = describeDtxProblem(problem);
    result.problem = std::move(problem);
    return result;
}

}  // namespace

std::string describeDtxProblem(const DtxProblem& p) {
    const auto n = [&p](std::size_t i) { return std::to_string(p.n[i]); };
    switch (p.kind) {
        case Kind::None: return {};
        case Kind::ShorterThanHeader:
            return "not a DTX texture: " + n(0) + " bytes are shorter than its 164-byte header";
        case Kind::NotVersion5:
            return "not a DTX texture of version -5 (the header says version " + n(0) + ")";
        case Kind::NoPixels: return "the texture has no pixels (" + n(0) + " x " + n(1) + ")";
        case Kind::NoMipmaps: return "the texture has no mipmaps";
        case Kind::TooManyMipmaps:
            return "the header names " + n(0) + " mipmaps, more than a " + n(1) + " x " + n(2) +
                   " texture has (" + n(3) + ")";
        case Kind::UnsupportedFormat:
            return "pixel format " + n(0) + " (" +
                   std::string(dtxFormatName(std::uint8_t(p.n[0]))) +
                   ") is not supported: only 32-bit BGRA, DXT1, DXT3 and DXT5 are";
        case Kind::NoSuchMipmap:
            // The last valid level is the count minus one: with 4 mipmaps, levels 0 to 3.
            return "there is no mipmap " + n(0) + ": the texture has " + n(1) + " (0 to " +
                   std::to_string(p.n[1] - 1) + ")";
        case Kind::MipmapTooLarge:
            return "a " + n(0) + " x " + n(1) +
                   " mipmap is larger than this tool decodes (8192 x 8192 pixels)";
        case Kind::EndsEarly:
            return "the file ends before the end of mipmap " + n(0) + " (" + n(1) +
                   " bytes needed, " + n(2) + " there)";
        case Kind::PackedUnreadable:
            return "the texture is LZMA-compressed and cannot be unpacked: " + p.detail;
        case Kind::FileTooLarge:
            return "the file is larger than 256 MB, more than any texture this tool reads";
        case Kind::NoSuchFile: return "no such file";
        case Kind::NotRegularFile: return "not a regular file";
        case Kind::CannotRead: return "cannot read it: " + p.detail;
    }
    return {};
}

// Walks from level 0 toward smaller mipmaps until the longer side fits within side, and stops at
// the last level even if that one does not fit. For example, 256 x 128 with 4 mipmaps and side 64:
// levels 0 and 1 are too large, so level 2 (64 x 32) is returned.
unsigned largestMipmapAtMost(const DtxHeader& header, std::uint32_t side) {
    unsigned level = 0;
    while (level + 1 < header.mipmapCount) {
        const MipmapSize size = mipmapSize(header, level);
        if (std::max(size.width, size.height) <= side) break;
        ++level;
    }
    return level;
}

// The number of halvings until both sides reach 1, plus one: bit_width(256) is 9, so a 256 x 128
// texture holds at most 9 mipmaps, 256 down to 1. The 1u gives a 0 x 0 size one level.
unsigned mipmapLimit(std::uint32_t width, std::uint32_t height) {
    return unsigned(std::bit_width(std::max({width, height, 1u})));
}

namespace {

// The header, or the problem that keeps it from being read.
std::optional<DtxHeader> readHeader(std::string_view bytes, DtxProblem& problem) {
    if (bytes.size() < kDtxHeaderBytes) {
        problem = problemOf(Kind::ShorterThanHeader, {std::int64_t(bytes.size())});
        return std::nullopt;
    }
    const FieldReader in(bytes);
    DtxHeader h;
    h.resourceType = in.u32(0);
    h.version = std::int32_t(in.u32(4));
    h.width = in.u16(8);
    h.height = in.u16(10);
    h.mipmapCount = in.u16(12);
    h.sectionCount = in.u16(14);
    h.flags = std::int32_t(in.u32(16));
    h.userFlags = std::int32_t(in.u32(20));
    h.textureGroup = in.u8(24);
    h.mipmapsToUse = in.u8(25);
    h.pixelFormat = in.u8(26);
    h.mipmapOffset = in.u8(27);
    h.uvMipmapOffset = in.u8(28);
    h.priority = in.u8(29);
    // The four bytes at offset 30 are reinterpreted as a float, not converted.
    h.detailScale = std::bit_cast<float>(in.u32(30));
    h.detailAngle = std::int16_t(in.u16(34));
    std::memcpy(h.command.data(), bytes.data() + 36, h.command.size());

    // The checks run in this order and the first that fails is reported; the pixel format is
    // checked later, in decodePlainDtx, not here.
    if (h.version != kDtxVersion) {
        problem = problemOf(Kind::NotVersion5, {h.version});
        return std::nullopt;
    }
    if (h.width == 0 || h.height == 0) {
        problem = problemOf(Kind::NoPixels, {h.width, h.height});
        return std::nullopt;
    }
    if (h.mipmapCount == 0) {
        problem = problemOf(Kind::NoMipmaps);
        return std::nullopt;
    }
    // Rejecting more levels than the size allows means each counted level is a mipmap of at least
    // 1 x 1 that halves the one before it.
    const unsigned limit = mipmapLimit(h.width, h.height);
    if (h.mipmapCount > limit) {
        problem = problemOf(Kind::TooManyMipmaps, {h.mipmapCount, h.width, h.height, limit});
        return std::nullopt;
    }
    return h;
}

}  // namespace

std::optional<DtxHeader> readDtxHeader(std::string_view bytes, std::string& error) {
    DtxProblem problem;
    std::optional<DtxHeader> header = readHeader(bytes, problem);
    // error is written only on failure; on success it keeps whatever it held before.
    if (!header) error = describeDtxProblem(problem);
    return header;
}

// Writes the fields in the order and at the offsets readHeader reads them, 36 bytes in all, and
// then appends the command bytes.
std::string encodeDtxHeader(const DtxHeader& h) {
    FieldWriter out;
    out.u32(h.resourceType);
    out.u32(std::uint32_t(h.version));
    out.u16(h.width);
    out.u16(h.height);
    out.u16(h.mipmapCount);
    out.u16(h.sectionCount);
    out.u32(std::uint32_t(h.flags));
    out.u32(std::uint32_t(h.userFlags));
    for (const std::uint8_t byte : {h.textureGroup, h.mipmapsToUse, h.pixelFormat, h.mipmapOffset,
                                    h.uvMipmapOffset, h.priority}) {
        out.u8(byte);
    }
    out.u32(std::bit_cast<std::uint32_t>(h.detailScale));
    out.u16(std::uint16_t(h.detailAngle));
    std::string bytes = out.take();
    bytes.append(h.command.data(), h.command.size());
    return bytes;
}

MipmapSize mipmapSize(const DtxHeader& header, unsigned level) {
    const auto halved = [level](std::uint32_t size) {
        // Shifting a 32-bit value by 32 or more is undefined, hence the explicit 1; a side never
        // drops below 1. For example, width 256 at level 3 gives 32, and height 2 at level 3 gives
        // 1.
        return level >= 32 ? 1u : std::max<std::uint32_t>(1, size >> level);
    };
    return {halved(header.width), halved(header.height)};
}

std::optional<std::uint64_t> mipmapBytes(std::uint8_t pixelFormat, MipmapSize size) {
    // Block formats round each side up to whole 4 x 4 blocks. A 5 x 3 mipmap has 2 blocks, so it
    // takes 16 bytes in DXT1 and 32 in DXT3 or DXT5, against 60 bytes as BGRA.
    const std::uint64_t blocks = std::uint64_t((size.width + 3) / 4) * ((size.height + 3) / 4);
    switch (DtxFormat(pixelFormat)) {
        case DtxFormat::Bgra32: return std::uint64_t(size.width) * size.height * 4;
        case DtxFormat::Dxt1: return blocks * 8;
        case DtxFormat::Dxt3:
        case DtxFormat::Dxt5: return blocks * 16;
        default: return std::nullopt;
    }
}

bool isDecodedFormat(std::uint8_t pixelFormat) {
    // Only formats with a known byte size can be decoded, so a defined size for a 1 x 1 mipmap
    // marks them.
    return mipmapBytes(pixelFormat, {1, 1}).has_value();
}

std::string_view dtxFormatName(std::uint8_t pixelFormat) {
    switch (DtxFormat(pixelFormat)) {
        case DtxFormat::Palette8: return "8-bit palette";
        case DtxFormat::Bits8: return "8-bit";
        case DtxFormat::Bits16: return "16-bit";
        case DtxFormat::Bgra32: return "32-bit BGRA";
        case DtxFormat::Dxt1: return "DXT1";
        case DtxFormat::Dxt3: return "DXT3";
        case DtxFormat::Dxt5: return "DXT5";
        case DtxFormat::Palette32: return "32-bit palette";
    }
    // Values outside the enumeration fall out of the switch and get this name.
    return "unknown";
}

namespace {

// The game packs some textures whole as LZMA streams. A plain texture has its version at offset 4.
bool isPackedDtx(std::string_view bytes) {
    // A buffer whose version field already matches is taken as plain, even when it also looks like
    // an LZMA stream.
    const bool plainHeader =
        bytes.size() >= 8 && FieldReader(bytes).u32(4) == std::uint32_t(kDtxVersion);
    return !plainHeader && looksLzmaAlone(bytes);
}

DtxDecodeResult decodePlainDtx(std::string_view bytes, unsigned level) {
    DtxProblem problem;
    std::optional<DtxHeader> header = readHeader(bytes, problem);
    if (!header) return failure(std::move(problem));
    const std::uint8_t format = header->pixelFormat;
    // Checked before any size is computed, so the dereferences of mipmapBytes below always have a
    // value.
    if (!isDecodedFormat(format)) {
        return failure(problemOf(Kind::UnsupportedFormat, {format}), header);
    }
    if (level >= header->mipmapCount) {
        return failure(problemOf(Kind::NoSuchMipmap, {level, header->mipmapCount}), header);
    }
    const MipmapSize size = mipmapSize(*header, level);
    if (std::uint64_t(size.width) * size.height > kMaxDecodedPixels) {
        return failure(problemOf(Kind::MipmapTooLarge, {size.width, size.height}), header);
    }

    // Where the mipmap starts: after the header and every larger mipmap.
    std::uint64_t offset = kDtxHeaderBytes;
    // For example, a 256 x 256 DXT1 texture at level 2 starts after the header plus 32768 + 8192
    // bytes: 64 x 64 and then 32 x 32 blocks of 8 bytes each.
    for (unsigned larger = 0; larger < level; ++larger)
        offset += *mipmapBytes(format, mipmapSize(*header, larger));
    const std::uint64_t length = *mipmapBytes(format, size);
    // Offsets and lengths are summed in 64 bits before they are compared with the buffer size.
    if (offset + length > bytes.size()) {
        return failure(problemOf(Kind::EndsEarly, {level, std::int64_t(offset + length),
                                                   std::int64_t(bytes.size())}),
                       header);
    }
    DtxDecodeResult result;
    result.header = header;
    RgbaImage& image = result.image.emplace();
    image.width = size.width;
    image.height = size.height;
    image.pixels.resize(std::size_t(size.width) * size.height * 4);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data() + offset);
    switch (DtxFormat(format)) {
        case DtxFormat::Bgra32: decodeBgra(data, image); break;
        case DtxFormat::Dxt1: decodeDxt(data, squish::kDxt1, 8, image); break;
        case DtxFormat::Dxt3: decodeDxt(data, squish::kDxt3, 16, image); break;
        // Only DXT5 reaches default, because isDecodedFormat has already turned away every other
        // format.
        default: decodeDxt(data, squish::kDxt5, 16, image); break;
    }
    return result;
}

}  // namespace

DtxDecodeResult decodeDtx(std::string_view bytes, unsigned level) {
    return decodeDtx(bytes, [level](const DtxHeader&) { return level; });
}

DtxDecodeResult decodeDtx(std::string_view bytes, const LevelChoice& chooseLevel) {
    const bool packed = isPackedDtx(bytes);
    TextBuffer unpacked;
    std::string error;
    const std::optional<std::string_view> plain =
        plainBytesOf(bytes, !packed, unpacked, error, kMaxDtxFileBytes);
    // plainBytesOf is told whether the bytes are already plain. When it cannot give plain bytes,
    // the failure has no header and carries its error text as detail.
    if (!plain) return failure(problemOf(Kind::PackedUnreadable, {}, std::move(error)));
    DtxProblem problem;
    // The header is read here only so that chooseLevel can see it. If it fails, level 0 is passed,
    // and decodePlainDtx reads the header again and reports its problem.
    const std::optional<DtxHeader> header = readHeader(*plain, problem);
    DtxDecodeResult result = decodePlainDtx(*plain, header ? chooseLevel(*header) : 0);
    // Set after decoding, so a failure also reports whether the file was packed.
    result.compressed = packed;
    return result;
}

DtxDecodeResult loadDtxFile(const std::filesystem::path& file, unsigned level) {
    return loadDtxFile(file, [level](const DtxHeader&) { return level; });
}

DtxDecodeResult loadDtxFile(const std::filesystem::path& file, const LevelChoice& chooseLevel) {
    std::error_code error;
    const std::optional<std::string> bytes = readWholeFile(file, error, kMaxDtxFileBytes);
    if (!bytes) {
        // Read errors are sorted into problem kinds by their error code: a directory or an invalid
        // argument counts as not a regular file, and any other code becomes CannotRead with the
        // system's message.
        if (error == std::errc::file_too_large) {
            return failure(problemOf(Kind::FileTooLarge));
        }
        if (error == std::errc::no_such_file_or_directory)
            return failure(problemOf(Kind::NoSuchFile));
        if (error == std::errc::invalid_argument || error == std::errc::is_a_directory) {
            return failure(problemOf(Kind::NotRegularFile));
        }
        return failure(problemOf(Kind::CannotRead, {}, error.message()));
    }
    return decodeDtx(*bytes, chooseLevel);
}

}  // namespace qm318
