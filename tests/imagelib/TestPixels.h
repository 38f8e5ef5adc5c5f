#pragma once

// Small pixel buffers for the image-library tests: hand-written ones, and
// seeded random ones whose rows are padded and whose first byte is off any
// vector alignment, so vector tails and row strides are exercised.

#include "imagelib/BufferDescription.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace testpixels {

class TestImage {
public:
    // Width × height pixels of bytesPerPixel bytes; rows `padding` bytes longer
    // than needed; the first row starts `offset` bytes into the storage.
    TestImage(std::size_t width, std::size_t height, std::size_t bytesPerPixel, std::size_t padding = 0,
              std::size_t offset = 0)
        : m_bytesPerPixel(bytesPerPixel)
        , m_storage(offset + height * (width * bytesPerPixel + padding) + 1, 0xEE)
        , m_description{m_storage.data() + offset, height, width, width * bytesPerPixel + padding}
    {
    }

    // Rows given packed, top first.
    static TestImage fromBytes(std::size_t width, std::size_t height, std::size_t bytesPerPixel,
                               std::initializer_list<int> bytes)
    {
        TestImage image(width, height, bytesPerPixel);
        std::size_t i = 0;
        for (int b : bytes)
            image.m_storage[i++] = std::uint8_t(b);
        return image;
    }

    // Seeded random bytes; with premultiplied, no colour byte exceeds the
    // pixel's fourth byte.
    void fillRandom(std::uint32_t seed, bool premultiplied = false)
    {
        std::mt19937 generator(seed);
        for (std::size_t y = 0; y < height(); ++y) {
            std::uint8_t* row = m_description.row(y);
            for (std::size_t i = 0; i < width() * m_bytesPerPixel; ++i)
                row[i] = std::uint8_t(generator());
            if (premultiplied && m_bytesPerPixel == 4)
                for (std::size_t x = 0; x < width(); ++x)
                    for (int c = 0; c < 3; ++c)
                        row[x * 4 + c] = std::uint8_t(row[x * 4 + c] % (row[x * 4 + 3] + 1));
        }
    }

    const imagelib::BufferDescription& description() const { return m_description; }
    std::size_t width() const { return m_description.width; }
    std::size_t height() const { return m_description.height; }
    std::uint8_t* pixel(std::size_t x, std::size_t y) { return m_description.row(y) + x * m_bytesPerPixel; }

    // The pixel bytes, packed, without the padding.
    std::vector<std::uint8_t> pixels() const
    {
        std::vector<std::uint8_t> packed;
        for (std::size_t y = 0; y < height(); ++y)
            packed.insert(packed.end(), m_description.row(y), m_description.row(y) + width() * m_bytesPerPixel);
        return packed;
    }

    // Whether the bytes outside the pixels still hold their fill value.
    bool paddingUntouched() const
    {
        std::vector<bool> isPixel(m_storage.size(), false);
        for (std::size_t y = 0; y < height(); ++y) {
            const std::size_t start = std::size_t(m_description.row(y) - m_storage.data());
            for (std::size_t i = 0; i < width() * m_bytesPerPixel; ++i)
                isPixel[start + i] = true;
        }
        for (std::size_t i = 0; i < m_storage.size(); ++i)
            if (!isPixel[i] && m_storage[i] != 0xEE)
                return false;
        return true;
    }

private:
    std::size_t m_bytesPerPixel;
    std::vector<std::uint8_t> m_storage;
    imagelib::BufferDescription m_description;
};

inline std::vector<std::uint8_t> bytes(std::initializer_list<int> values)
{
    return std::vector<std::uint8_t>(values.begin(), values.end());
}

// Shapes that put odd widths, vector tails and unaligned starts under test.
struct Shape {
    std::size_t width;
    std::size_t height;
    std::size_t padding;
    std::size_t offset;
};

inline const std::vector<Shape>& oddShapes()
{
    static const std::vector<Shape> shapes{
        {1, 1, 0, 0}, {3, 2, 1, 1}, {17, 5, 3, 7}, {31, 9, 0, 13}, {65, 3, 5, 1}, {129, 4, 2, 3}, {1000, 300, 36, 5},
    };
    return shapes;
}

} // namespace testpixels
