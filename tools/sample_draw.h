#pragma once
// The random choices of the sample generators.

#include <cstddef>
#include <cstdint>
#include <random>

namespace qm318 {

// Uniform draws by plain modulo over mt19937's output: the standard distributions differ between
// standard libraries, and a seed must give the same bytes with every one of them.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}

    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + std::int64_t(engine_() % std::uint32_t(high - low + 1));
    }
    std::size_t below(std::size_t count) { return engine_() % count; }
    bool percent(std::uint32_t chance) { return engine_() % 100 < chance; }

private:
    std::mt19937 engine_;
};

}  // namespace qm318
