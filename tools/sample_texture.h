#pragma once
// The textures of the sample REZ tree: small DTX files with real pictures, in the four pixel
// formats the tool decodes, with every mipmap down to 1 x 1.

#include <cstdint>
#include <string>

#include "texture/dtx_reader.h"
#include "texture/rgba_image.h"

namespace qm318 {

// A picture that tells textures apart at a glance: a colour and its stripes chosen by `look`, a
// round emblem, and a transparent corner (cut out in DXT1, whose alpha has one bit).
RgbaImage samplePicture(std::uint64_t look, std::uint32_t width, std::uint32_t height);

// A DTX file of the picture in that format (3 to 6) with every mipmap, each made from the one
// before by averaging 2 x 2 pixels; DXT blocks come from libsquish's compressor. The command
// string holds `command` (cut at 127 bytes).
std::string encodeSampleDtx(const RgbaImage& picture, DtxFormat format, const std::string& command);

// The texture written for a path of the sample tree: its look, format (3 to 6) and size (64 x 64
// or 128 x 64) follow from the path's hash, and so does whether it is packed whole as the game
// packs many textures (one in eight: an LZMA stream, no end marker); the command string holds the
// path's key, so that every file differs from the others.
std::string sampleTextureBytes(std::uint64_t pathHash, const std::string& key);

}  // namespace qm318
