#pragma once

// An opaque photo-like layer for the benchmarks: smooth gradients, a broad
// bump and a little noise, 8-bit premultiplied, rows of width × 4 bytes, top
// row first. The byte order is the caller's (the colour channels come first,
// alpha last).

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zvbench {

inline std::vector<std::uint8_t> photoLayer(int width, int height)
{
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 4;
    std::vector<std::uint8_t> b(std::size_t(rowBytes) * std::size_t(height));
    tbb::parallel_for(0, height, [&](int y) {
        std::uint32_t state = 2654435761u ^ std::uint32_t(y) * 40503u;
        std::uint8_t* row = b.data() + std::ptrdiff_t(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const float noise = float(state & 0xff) / 255.0f - 0.5f;
            const float u = float(x) / float(width), v = float(y) / float(height);
            const float bump = std::exp(-8.0f * ((u - 0.4f) * (u - 0.4f) + (v - 0.6f) * (v - 0.6f)));
            const float rgb[3] = {0.2f + 0.6f * u + 0.2f * bump, 0.3f + 0.5f * v * (1 - u), 0.8f - 0.5f * bump};
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = std::uint8_t(std::lround(std::clamp(rgb[c] + 0.1f * noise, 0.0f, 1.0f) * 255));
            row[4 * x + 3] = 255;
        }
    });
    return b;
}

} // namespace zvbench
