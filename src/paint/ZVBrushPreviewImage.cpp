/*
 * Wraps a surface's pixel bytes in an image without copying them; a missing surface or missing
 * bytes leaves the image null.
 */
#include "paint/ZVBrushPreviewImage.h"

ZVBrushPreviewImage::ZVBrushPreviewImage(std::shared_ptr<ZVPaintingSurface> surface) : m_holder(std::move(surface))
{
    if (!m_holder)
        return;
    const ZVLayerPixelsHolder::Pointer& pixels = m_holder->pixelsHolder();
    if (!pixels || !pixels->bytes())
        return;
    const platform::Size size = m_holder->size();
    // The row length is passed on so that rows longer than width × 4 bytes still line up.
    m_image = QImage(static_cast<const uchar*>(pixels->bytes()), int(size.width), int(size.height),
                     qsizetype(pixels->rowBytes()), QImage::Format_RGBA8888_Premultiplied);
}
