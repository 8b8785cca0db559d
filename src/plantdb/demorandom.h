// Deterministic random numbers for the demo data: the same seed gives the same sequence
// with every standard library, since mt19937_64's output is fixed and the ranges are ours.
#pragma once

#include <cstdint>
#include <random>

namespace plantdb {

class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed) : m_engine(seed) {}

    // A whole number in [lo, hi], by rejection so every value is equally likely.
    std::int64_t between(std::int64_t lo, std::int64_t hi)
    {
        const std::uint64_t span = std::uint64_t(hi - lo) + 1;
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t r;
        do {
            r = m_engine();
        } while (r >= limit);
        return lo + std::int64_t(r % span);
    }

    // True with the given chance, in percent.
    bool chance(int percent) { return between(0, 99) < percent; }

    template <typename List>
    const auto &pick(const List &list)
    {
        return list[std::size_t(between(0, std::int64_t(std::size(list)) - 1))];
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace plantdb
