#pragma once

// The benchmarks' photo-like layer (PhotoLayer.h) as an image buffer of the
// model, ready to become a layer's pixels.

#include "model/ZVImageBuffer.h"
#include "support/PhotoLayer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace zvbench {

inline ZVImageBuffer::Pointer photoBuffer(int width, int height)
{
    const std::vector<std::uint8_t> photo = photoLayer(width, height);
    auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes(),
                    photo.data() + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
    return buffer;
}

} // namespace zvbench
