#include "platform/data_file_converter.h"

#include <string_view>
#include <system_error>

#include "platform/process.h"

namespace qm318 {
namespace {

// unix2dos writes the converted file as a temporary file beside it, "d2utmp" and six letters,
// and renames it over the file at the end. The one written last is the one of this run: an older
// one is only left behind by a run that was killed.
std::optional<std::uint64_t> unixToDosBytesWritten(const std::filesystem::path& file) {
    std::error_code error;
    std::optional<std::uint64_t> written;
    std::filesystem::file_time_type newest{};
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!std::string_view(it->path().filename().native()).starts_with("d2utmp")) continue;
        std::error_code entryError;
        const auto changed = it->last_write_time(entryError);
        const std::uintmax_t size = it->file_size(entryError);
        if (entryError || (written && changed < newest)) continue;
        newest = changed;
        written = size;
    }
    return written;
}

}  // namespace

// unix2dos quietly, in a UTF-8 locale so that it takes a file name as the bytes given. Whether it
// ran does not matter for the table: the load converts line breaks the same way in memory.
DataFileConverter platformDataFileConverter() {
    return {.runProgram =
                [](const std::filesystem::path& file) {
                    runAndWait({"unix2dos", "-q", file.string()}, {"LC_ALL=C.UTF-8"});
                },
            .bytesWritten = unixToDosBytesWritten,
            .writeBack = {}};
}

}  // namespace qm318
