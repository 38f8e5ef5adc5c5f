#include "model/ZVThumbnailImage.h"

ZVThumbnailImage::ZVThumbnailImage(QImage image)
    : m_image(std::move(image))
    , m_size{double(m_image.width()), double(m_image.height())}
{
}

ZVThumbnailImage::Pointer ZVThumbnailImage::copy() const
{
    auto thumbnail = std::make_shared<ZVThumbnailImage>();
    // A deep copy: the image may be drawn over this thumbnail's buffer bytes,
    // which the copy must not depend on.
    thumbnail->m_image = m_image.copy();
    thumbnail->m_size = m_size;
    thumbnail->m_isFlipped = m_isFlipped;
    thumbnail->m_offset = m_offset;
    if (m_buffer)
        thumbnail->m_buffer = m_buffer->copy();
    return thumbnail;
}
