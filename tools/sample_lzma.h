#pragma once
// Packing files as the game does: a whole file as one LZMA "alone" stream (properties 0x5D, a
// 16 MiB dictionary, the exact unpacked size and, as in the game's files, no end marker).

#include <string>
#include <string_view>

namespace qm318::sample {

// The packed bytes; with endMarker, the stream ends with an end marker as most LZMA tools write.
std::string packLzmaAlone(std::string_view plain, bool endMarker = false);

}  // namespace qm318::sample
