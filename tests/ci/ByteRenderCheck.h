#pragma once

// Renders straight to 8-bit memory against the float render stored as bytes
// the way a render stores them: kernels that make their bytes themselves
// must give the very same bytes, whatever the destination's alignment.

#include "ConvolutionTestImages.h"

#include "ci/ImageNode.h"
#include "ci/PixelRows.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvtest {

// `image` as premultiplied 8-bit pixels in `format` over (0, 0) to its size.
inline ci::Image byteImage(const FloatImage& image, ci::PixelFormat format)
{
    std::vector<std::uint8_t> bytes(image.pixels.size());
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    for (int r = 0; r < image.height; ++r)
        ci::reference::convertRowFromFloat(image.at(image.x, image.y + r), format,
            reinterpret_cast<std::byte*>(bytes.data() + std::size_t(image.height - 1 - r) * rowBytes), image.width);
    return ci::Image::imageWithBitmapCopy(bytes.data(), std::ptrdiff_t(rowBytes), image.width, image.height, format);
}

// Whether the render of `bounds` of `image` in `format` goes straight to bytes.
inline bool rendersStraightToBytes(const ci::Image& image, const ci::Rect& bounds, ci::PixelFormat format)
{
    return ci::planRender(image.node())->rendersBytes(ci::pixelsCentredIn(bounds), format);
}

// Every byte of the render of `bounds` in `format`, into bitmaps starting
// 0, 4, 16 and 36 bytes past a cache line, equals the float render's.
inline void expectFloatRenderBytes(const ci::Image& image, const ci::Rect& bounds, ci::PixelFormat format,
    const std::string& what)
{
    const int width = int(bounds.size.width), height = int(bounds.size.height);
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<float> floats(std::size_t(width) * std::size_t(height) * 4);
    ci::Context().render(image, floats.data(), std::ptrdiff_t(width) * 16, bounds, ci::PixelFormat::RGBAf);
    std::vector<std::uint8_t> expected(rowBytes * std::size_t(height));
    for (int r = 0; r < height; ++r)
        ci::convertRowFromFloat(floats.data() + std::size_t(r) * std::size_t(width) * 4, format,
            reinterpret_cast<std::byte*>(expected.data() + std::size_t(r) * rowBytes), width);
    // Lines begun at each place: the pixels before a row's first whole line
    // are a vector and a part, a vector, or only a part.
    for (const std::size_t offset : {0, 4, 16, 36}) {
        std::vector<std::uint8_t> storage(expected.size() + 128, 0xcd);
        const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(storage.data()) % 64;
        std::uint8_t* bitmap = storage.data() + (64 - misalignment) % 64 + offset;
        ci::Context().render(image, bitmap, std::ptrdiff_t(rowBytes), bounds, format);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(int(bitmap[i]), int(expected[i]))
                << what << ": byte " << i % 4 << " of pixel " << i / 4 % std::size_t(width) << ","
                << i / rowBytes << " at offset " << offset;
        // Nothing written past the bitmap's ends.
        for (const std::uint8_t* byte = storage.data(); byte < bitmap; ++byte)
            ASSERT_EQ(*byte, 0xcd) << what << ": before the bitmap at offset " << offset;
        for (const std::uint8_t* byte = bitmap + expected.size(); byte < storage.data() + storage.size(); ++byte)
            ASSERT_EQ(*byte, 0xcd) << what << ": after the bitmap at offset " << offset;
    }
}

} // namespace zvtest
