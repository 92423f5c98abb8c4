#include "platform/data_file_converter.h"

#include "platform/process.h"

namespace qm318 {

// unix2dos quietly, in a UTF-8 locale so that it takes a file name as the bytes given. Whether it
// ran does not matter for the table: the load converts line breaks the same way in memory.
DataFileConverter platformDataFileConverter() {
    return {.runProgram =
                [](const std::filesystem::path& file) {
                    runAndWait({"unix2dos", "-q", file.string()}, {"LC_ALL=C.UTF-8"});
                },
            .writeBack = {}};
}

}  // namespace qm318
