#pragma once
// How the data file's line breaks reach the disk when the window loads it.
//
// On Linux Debian's unix2dos rewrites the file: it may start as soon as the first piece read needs
// a change and runs beside the load. Windows has no such converter installed, so there the bytes
// the load converted in memory (identical to what unix2dos writes) are written back to the file,
// atomically, once they are all read.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace qm318 {

struct DataFileConverter {
    // Runs a converter program over the file; returns when it has ended.
    std::function<void(const std::filesystem::path& file)> runProgram;
    // While runProgram runs: how much of the converted file it has written, when it can tell.
    std::function<std::optional<std::uint64_t>(const std::filesystem::path& file)> bytesWritten;
    // Replaces the file's content with the converted bytes; false when it could not.
    std::function<bool(const std::filesystem::path& file, std::string_view converted)> writeBack;
};

// The converter of the platform this build is for.
DataFileConverter platformDataFileConverter();

}  // namespace qm318
