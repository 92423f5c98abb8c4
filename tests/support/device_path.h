#pragma once
// A device: something that is not a regular file and must never be read as one (on POSIX it
// reads without end).

#include <filesystem>

namespace qm318::test_support {

inline std::filesystem::path aDevice() {
#if defined(_WIN32)
    return "NUL";
#else
    return "/dev/zero";
#endif
}

}  // namespace qm318::test_support
