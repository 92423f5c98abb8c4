/*
 * Estimates the memory still available on Linux from the MemAvailable line of /proc/meminfo. When
 * the cgroup v2 limit and usage files both read as numbers, the room left under that limit caps
 * the estimate.
 */
#include "platform/memory_info.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace qm318 {
namespace {

std::optional<std::uint64_t> memAvailableFromProc() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kibibytes = 0;
    std::string unit;
    // Each line is read as a key and a number, and getline skips the rest, such as " kB". For
    // example, "MemAvailable: 2048 kB" gives 2,097,152 bytes. A line whose second field is not a
    // number ends the loop.
    while (meminfo >> key >> kibibytes) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") return kibibytes * 1024;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> readNumber(const char* path) {
    std::ifstream file(path);
    std::uint64_t value = 0;
    if (file >> value) return value;
    return std::nullopt;  // missing, or "max"
}

// The room left under a cgroup v2 memory limit, which a container sets below the machine's.
std::optional<std::uint64_t> roomInControlGroup() {
    const std::optional<std::uint64_t> limit = readNumber("/sys/fs/cgroup/memory.max");
    const std::optional<std::uint64_t> used = readNumber("/sys/fs/cgroup/memory.current");
    if (!limit || !used) return std::nullopt;
    // Usage at or above the limit yields 0 rather than an unsigned wrap-around. For example, a
    // limit of 512 MiB with 600 MiB used gives 0.
    return *limit > *used ? *limit - *used : 0;
}

}  // namespace

std::optional<std::uint64_t> availableMemoryBytes() {
    std::optional<std::uint64_t> available = memAvailableFromProc();
    if (const std::optional<std::uint64_t> room = roomInControlGroup()) {
        // When /proc/meminfo gives nothing, the cgroup room alone is the answer.
        available = available ? std::min(*available, *room) : *room;
    }
    return available;
}

}  // namespace qm318
