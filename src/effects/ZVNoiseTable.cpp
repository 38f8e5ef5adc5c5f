#include "effects/ZVNoiseTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zvnoise {
namespace {

std::uint64_t splitMix64(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint16_t tableValue(double gaussian)
{
    return std::uint16_t(std::clamp(std::nearbyint(tableMean + tableDeviation * gaussian), 0.0, 65535.0));
}

} // namespace

void tablePixel(std::int64_t column, std::int64_t row, std::uint16_t out[4])
{
    constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ull;
    // Distinct counters for every (seed, column, row, pair); 32 bits of each coordinate.
    const std::uint64_t counter = (std::uint64_t(std::uint32_t(row)) << 32 | std::uint32_t(column)) * 2;
    for (int pair = 0; pair < 2; ++pair) {
        const std::uint64_t bits = splitMix64((counter + std::uint64_t(pair)) * golden + tableSeed * golden + golden);
        // u1 in (0, 1) keeps the logarithm finite.
        const double u1 = (double(bits >> 32) + 0.5) / 4294967296.0;
        const double u2 = double(bits & 0xffffffffu) / 4294967296.0;
        const double radius = std::sqrt(-2 * std::log(u1));
        const double angle = 2 * std::numbers::pi * u2;
        out[2 * pair] = tableValue(radius * std::cos(angle));
        out[2 * pair + 1] = tableValue(radius * std::sin(angle));
    }
}

} // namespace zvnoise
