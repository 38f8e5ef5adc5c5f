#pragma once

// The preview stroke's picture: an image over the pixel bytes of a painting
// surface, which it keeps alive so the bytes outlive every use of the image.
//
//   auto image = std::make_shared<ZVBrushPreviewImage>(surface);
//   painter.drawImage(0, 0, image->image());

#include "paint/ZVPaintingSurface.h"

#include <QImage>

#include <memory>

class ZVBrushPreviewImage {
public:
    using Pointer = std::shared_ptr<ZVBrushPreviewImage>;

    // Red, green, blue and alpha premultiplied, as a preview surface stores
    // them, over the surface's rows.
    explicit ZVBrushPreviewImage(std::shared_ptr<ZVPaintingSurface> surface);

    const std::shared_ptr<ZVPaintingSurface>& surface() const { return m_holder; }
    const QImage& image() const { return m_image; }

private:
    std::shared_ptr<ZVPaintingSurface> m_holder;
    QImage m_image;
};
