#pragma once

// The picture of a layer or mask thumbnail: an image with the place it sits
// at inside its thumbnail box (offset), the pixel buffer it was drawn from,
// and whether it is the picture of an empty group. The layers and masks
// palettes draw it; the layers make it on their thumbnail threads.

#include "model/ZVImageBuffer.h"
#include "platform/Geometry.h"

#include <QImage>

#include <memory>

class ZVThumbnailImage {
public:
    using Pointer = std::shared_ptr<ZVThumbnailImage>;

    ZVThumbnailImage() = default;
    // The image's size is the image's pixel size until set otherwise.
    explicit ZVThumbnailImage(QImage image);

    const QImage& image() const { return m_image; }
    void setImage(QImage image) { m_image = std::move(image); }
    // The drawing size in points.
    platform::Size size() const { return m_size; }
    void setSize(platform::Size size) { m_size = size; }
    // Whether the image's own coordinates run downward; the palettes' drawing
    // code reads it.
    bool isFlipped() const { return m_isFlipped; }
    void setFlipped(bool flipped) { m_isFlipped = flipped; }

    platform::Point offset() const { return m_offset; }
    void setOffset(platform::Point offset) { m_offset = offset; }
    const ZVImageBuffer::Pointer& buffer() const { return m_buffer; }
    void setBuffer(ZVImageBuffer::Pointer buffer) { m_buffer = std::move(buffer); }
    bool isEmptyGroupImage() const { return m_isEmptyGroupImage; }
    void setIsEmptyGroupImage(bool isEmptyGroupImage) { m_isEmptyGroupImage = isEmptyGroupImage; }

    // A copy with its own pixels: the image, the same offset, size and
    // flipping, and a copy of the buffer. The empty-group flag is not copied.
    Pointer copy() const;

private:
    QImage m_image;
    platform::Size m_size;
    bool m_isFlipped = false;
    platform::Point m_offset;
    ZVImageBuffer::Pointer m_buffer;
    bool m_isEmptyGroupImage = false;
};
