#pragma once

// The clouds' noise texture as the generator fills it, and the clouds
// worked out in double precision from the same bytes.

#include "effects/ZVCloudsNoise.h"

#include "ci/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace cloudstest {

constexpr int textureSize = 1024;

// BGRA bytes, top row first: texel (c, r) holds round(clamp((Noise2d(s + c, s + r) + 1) / 2) × 255).
inline std::shared_ptr<std::vector<std::uint8_t>> textureBytes(std::uint32_t seed)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(textureSize) * textureSize * 4);
    for (int r = 0; r < textureSize; ++r) {
        for (int c = 0; c < textureSize; ++c) {
            const double v = std::clamp((Noise2d(seed + std::uint32_t(c), seed + std::uint32_t(r)) + 1.0) * 0.5, 0.0, 1.0);
            std::uint8_t* p = bytes->data() + (std::size_t(r) * textureSize + std::size_t(c)) * 4;
            p[0] = p[1] = p[2] = std::uint8_t(std::lround(v * 255));
            p[3] = 255;
        }
    }
    return bytes;
}

inline std::shared_ptr<std::vector<std::uint8_t>> uniformTextureBytes(std::uint8_t value)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(textureSize) * textureSize * 4, value);
    for (std::size_t i = 3; i < bytes->size(); i += 4)
        (*bytes)[i] = 255;
    return bytes;
}

inline ci::Image textureImage(const std::shared_ptr<std::vector<std::uint8_t>>& bytes)
{
    return ci::Image::imageWithBitmap(bytes->data(), textureSize * 4, textureSize, textureSize,
                                      ci::PixelFormat::BGRA8, bytes);
}

// One octave at the pixel centre (x, y): lattice points wrap modulo the texture.
inline double octave(const std::vector<std::uint8_t>& bytes, double x, double y, double seed, double zoom,
                     double frequency)
{
    const auto lattice = [&](long long X, long long Y) {
        const long long c = ((X % textureSize) + textureSize) % textureSize;
        const long long r = ((Y % textureSize) + textureSize) % textureSize;
        return 2.0 * bytes[std::size_t((r * textureSize + c) * 4 + 2)] / 255.0 - 1.0;
    };
    const double px = (x + seed) * zoom * frequency, py = (y + seed) * zoom * frequency;
    const double X = std::floor(px), Y = std::floor(py);
    const double fx = px - X, fy = py - Y;
    const auto w0 = [](double t) { return 3 * (1 - t) * (1 - t) - 2 * (1 - t) * (1 - t) * (1 - t); };
    const auto w1 = [](double t) { return 3 * t * t - 2 * t * t * t; };
    const long long ix = (long long)X, iy = (long long)Y;
    const double s0 = lattice(ix, iy) * w0(fx) + lattice(ix + 1, iy) * w1(fx);
    const double s1 = lattice(ix, iy + 1) * w0(fx) + lattice(ix + 1, iy + 1) * w1(fx);
    return s0 * w0(fy) + s1 * w1(fy);
}

// The summed eight octaves at the pixel centre (x, y), single-precision frequencies.
inline double cloudsSum(const std::vector<std::uint8_t>& bytes, double x, double y, float seed)
{
    double sum = 0;
    float frequency = 0.33333334f;
    double persistence = 1;
    for (int k = 0; k < 8; ++k) {
        sum += persistence * octave(bytes, x, y, seed, 0.03125, frequency);
        frequency *= 2;
        persistence /= 2;
    }
    return sum;
}

} // namespace cloudstest
