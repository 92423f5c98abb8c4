#pragma once
// The converter the window uses on the data file at every load: Debian's unix2dos on Linux, the
// converted bytes written back on Windows.

#include <cstdlib>

#include "platform/data_file_converter.h"

namespace qm318::test_support {

// Whether the platform's converter can run here: unix2dos must be installed where it is used.
inline bool dataFileConverterAvailable() {
    if (!platformDataFileConverter().runProgram) return true;
    return std::system("command -v unix2dos > /dev/null 2>&1") == 0;
}

}  // namespace qm318::test_support
