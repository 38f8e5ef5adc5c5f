#pragma once

// The layers the layered-document benchmarks save: a 4000 × 3000 canvas
// unless asked for another size.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>

#include "model/ZVImageBuffer.h"

#include <random>

namespace generatedlayers {

// Soft gradients with a little noise and a transparent corner, as painted
// layers look; each layer different.
inline ZVImageBuffer::Pointer generatedLayer(int seed, std::size_t width = 4000, std::size_t height = 3000)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(width), double(height)}, false);
    tbb::parallel_for(std::size_t(0), height, [&](std::size_t y) {
        std::minstd_rand rowNoise(std::uint32_t(seed * 7919 + y));
        auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
        for (std::size_t x = 0; x < width; ++x) {
            const bool clear = x + y < std::size_t(seed) * 100;
            const int alpha = clear ? 0 : 255;
            const int jitter = int(rowNoise() % 5);
            row[4 * x + 0] = std::uint8_t(clear ? 0 : (x / 16 + seed * 9 + jitter) % 256);
            row[4 * x + 1] = std::uint8_t(clear ? 0 : (y / 12 + seed * 5 + jitter) % 256);
            row[4 * x + 2] = std::uint8_t(clear ? 0 : ((x + y) / 24 + seed * 3) % 256);
            row[4 * x + 3] = std::uint8_t(alpha);
        }
    });
    return buffer;
}

} // namespace generatedlayers
