/*
 * Adds noise in place, row after row, from one generator seeded per call, so the order of the
 * loops is part of the result.
 */
#include "imagelib/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace imagelib {

void addGaussianNoise16(const BufferDescription& buffer, int mean, int standardDeviation, std::uint32_t seed)
{
    constexpr std::size_t componentsPerPixel = 4;
    if (!holdsPixels(buffer, componentsPerPixel * sizeof(std::uint16_t)))
        return;
    // Box-Muller over a fixed generator, so the sequence is the same on every
    // standard library.
    std::mt19937 generator(seed);
    // The added 1 keeps 0 out, whose logarithm would be infinite.
    const auto uniform = [&] { return (double(generator()) + 1.0) / 4294967297.0; }; // in (0, 1)
    double spare = 0;
    bool hasSpare = false;
    const auto gaussian = [&] {
        if (hasSpare) {
            hasSpare = false;
            return spare;
        }
        // The two draws stand in separate statements because their order must be fixed; the sine
        // half is saved for the next call.
        const double radius = std::sqrt(-2.0 * std::log(uniform()));
        const double angle = 2.0 * std::numbers::pi * uniform();
        spare = radius * std::sin(angle);
        hasSpare = true;
        return radius * std::cos(angle);
    };
    for (std::size_t y = 0; y < buffer.height; ++y) {
        std::uint8_t* row = buffer.row(y);
        for (std::size_t i = 0; i < buffer.width * componentsPerPixel; ++i) {
            std::uint16_t component;
            std::memcpy(&component, row + i * 2, 2);
            const long noise = std::lround(mean + standardDeviation * gaussian());
            // The sum is formed in long before clamping, so 65000 plus 900 gives 65535 instead of
            // wrapping.
            component = std::uint16_t(std::clamp<long>(component + noise, 0, 65535));
            std::memcpy(row + i * 2, &component, 2);
        }
    }
}

} // namespace imagelib
