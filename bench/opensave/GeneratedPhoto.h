#pragma once

// The photo the codec benchmarks encode: smooth gradients and soft blobs with
// sensor-like noise, opaque, 6000 × 4000 unless asked for another size,
// interleaved RGB or RGBA.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace generatedphoto {

inline constexpr std::size_t kWidth = 6000;
inline constexpr std::size_t kHeight = 4000;

// channels 3: R, G, B; channels 4: R, G, B and an opaque alpha (so also
// premultiplied).
inline std::vector<std::uint8_t> photo(int channels, std::size_t width = kWidth, std::size_t height = kHeight)
{
    std::vector<std::uint8_t> pixels(width * height * std::size_t(channels));
    std::mt19937 noise(5);
    for (std::size_t y = 0; y < height; ++y) {
        const double v = double(y) / height;
        for (std::size_t x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double blob = std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 18);
            const double base[3] = {90 + 80 * u + 60 * blob, 60 + 120 * v * u + 40 * blob,
                                    140 - 90 * v + 50 * std::sin(6 * u)};
            std::uint8_t* pixel = &pixels[(y * width + x) * std::size_t(channels)];
            for (int c = 0; c < 3; ++c)
                pixel[c] = std::uint8_t(std::clamp(base[c] + double(int(noise() % 9) - 4), 0.0, 255.0));
            if (channels == 4)
                pixel[3] = 255;
        }
    }
    return pixels;
}

} // namespace generatedphoto
