/*
 * Reports the physical memory Windows counts as available, from GlobalMemoryStatusEx.
 */
#include "platform/memory_info.h"

#include <windows.h>

namespace qm318 {

std::optional<std::uint64_t> availableMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status)) return std::nullopt;
    return status.ullAvailPhys;
}

}  // namespace qm318
