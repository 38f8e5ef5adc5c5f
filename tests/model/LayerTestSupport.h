/*
 * Builds pixel holders with known contents and reads or writes single pixels straight in their
 * buffers, four bytes each. The test selection and model replace the selection that layer code
 * sees, and the assertion counter swaps the handler for as long as it lives.
 */
#pragma once

// Small fixtures for the layer tests: bitmap layers over hand-filled pixels,
// stand-ins for the image model and its selection, and a guard that counts
// failed assertions instead of aborting.

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "SelectionTestSupport.h"
#include "platform/Log.h"

#include <array>
#include <cstdint>
#include <vector>

namespace layertest {

using Pixel = std::array<std::uint8_t, 4>; // blue, green, red, alpha (premultiplied)

inline ZVLayerPixelsHolder::Pointer holderOfSize(int width, int height, Pixel fill = {0, 0, 0, 0})
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(
        ZVImageBuffer::initWithSize({double(width), double(height)}));
    auto buffer = holder->_imageBuffer();
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by rowBytes and not by 4 * width, since a buffer may pad its rows.
        auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes();
        for (int x = 0; x < width; ++x)
            std::copy(fill.begin(), fill.end(), row + 4 * x);
    }
    return holder;
}

inline void setPixel(const ZVLayerPixelsHolder::Pointer& holder, int x, int y, Pixel pixel)
{
    auto buffer = holder->_imageBuffer();
    // With 16 bytes per row, pixel (2, 1) starts at 16 + 8 = 24. The position must lie inside the
    // buffer.
    auto* at = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + 4 * std::size_t(x);
    std::copy(pixel.begin(), pixel.end(), at);
}

inline Pixel pixelAt(const ZVLayerPixelsHolder::Pointer& holder, int x, int y)
{
    auto buffer = holder->_imageBuffer();
    const auto* at = static_cast<const std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes()
        + 4 * std::size_t(x);
    return {at[0], at[1], at[2], at[3]};
}

inline void fillRect(const ZVLayerPixelsHolder::Pointer& holder, int x, int y, int width, int height, Pixel pixel)
{
    // The ends are exclusive: x 2 with width 4 writes columns 2 to 5, and a width or height of
    // zero writes nothing.
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            setPixel(holder, i, j, pixel);
}

// A selection over a canvas rectangle, its bytes given row by row from the top.
class TestSelectionController : public selectiontest::StandInSelectionServices {
public:
    bool selected = false;
    platform::Rect rectInView;
    std::vector<std::uint8_t> maskBytes;
    // Mutable because getMaskRegion is const; it holds the region of the latest call only.
    mutable platform::Rect askedRegion;

    bool hasSelection() const override { return selected; }
    platform::Rect selectionRectInViewCoordinates() const override { return rectInView; }
    platform::Rect _localSelectionRect() const override { return {0, 0, rectInView.size.width, rectInView.size.height}; }
    std::vector<std::uint8_t> getMaskRegion(const platform::Rect& rect, bool) const override
    {
        askedRegion = rect;
        // The same bytes come back whatever region is asked for, so the test must size them to the
        // region it expects.
        return maskBytes;
    }
};

class TestMagickWand : public IMMagickWand {
public:
    // Borrowed and null by default; the test keeps the selection alive while the model uses it.
    IMSelectionServices* selection = nullptr;
    IMSelectionServices* selectionController() const override { return selection; }
};

// Counts failed assertions while it lives.
class AssertionCounter {
public:
    AssertionCounter()
        : m_previous(platform::setAssertionHandler([this](const char*, int, const QString&) { ++count; }))
    {
    }
    // Puts the previous handler back, so nested counters must end in reverse order, as local
    // variables do.
    ~AssertionCounter() { platform::setAssertionHandler(m_previous); }
    // The installed handler holds this object's address, so a copy would not be counted into and
    // would restore the handler a second time.
    AssertionCounter(const AssertionCounter&) = delete;
    AssertionCounter& operator=(const AssertionCounter&) = delete;

    int count = 0;

private:
    platform::AssertionHandler m_previous;
};

} // namespace layertest
