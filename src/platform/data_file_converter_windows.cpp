#include "platform/data_file_converter.h"

#include "platform/file_system.h"

namespace qm318 {

// Written through a temporary file and a replace, flushed first, so that the data file is always
// either the old text or the whole new one.
DataFileConverter platformDataFileConverter() {
    return {.runProgram = {},
            .bytesWritten = {},
            .writeBack = [](const std::filesystem::path& file, std::string_view converted) {
                return writeFileAtomically(file, converted);
            }};
}

}  // namespace qm318
