#pragma once

// A brush tip: one 8-bit coverage channel (0 nothing, 255 full), rows top
// first, each row width bytes rounded up to a multiple of 64. Brushes share a
// tip and nobody changes it once a brush holds it. Archived as plain values
// ("width", "height", "rowBytes", "data").
//
//   auto tip = ZVBitmapBrushBuffer::initWithSize({40, 30}); // zero-filled
//   QVariantMap archive = tip->encodeWithCoder();
//   auto back = ZVBitmapBrushBuffer::initWithCoder(archive); // null when malformed

#include "imagelib/BufferDescription.h"
#include "platform/Geometry.h"

#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

class ZVBitmapBrushBuffer {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVBitmapBrushBuffer>;

    // Sides beyond this are refused: no brush is that large.
    static constexpr std::uint32_t maximumSide = 8192;

    ZVBitmapBrushBuffer(ConstructionKey, std::uint32_t width, std::uint32_t height);

    // Width and height truncated to whole pixels; null when a side is below 1
    // or above maximumSide.
    static Pointer initWithSize(platform::Size size);

    platform::Size size() const { return {double(m_width), double(m_height)}; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    std::uint32_t rowBytes() const { return m_rowBytes; }
    std::uint8_t* data() { return m_data.data(); }
    const std::uint8_t* data() const { return m_data.data(); }
    imagelib::BufferDescription bufferDescription() const;

    QVariantMap encodeWithCoder() const;
    // Null, with a log line, when a side is outside 1 to maximumSide, the
    // row bytes are below the width or a value has the wrong type. Data
    // shorter than height × rowBytes leaves the rest 0.
    static Pointer initWithCoder(const QVariantMap& archive);

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
    std::uint32_t m_rowBytes;
    std::vector<std::uint8_t> m_data;
};
