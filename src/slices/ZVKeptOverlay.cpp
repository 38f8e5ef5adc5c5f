/*
 * Draws an overlay through a kept image and redraws that image only when the caller reports a
 * change or the device size or transform differs. A redraw runs the caller's function on a
 * transparent layer, then settles whether the result can be shown as one without alpha. Both ways
 * end in one drawImage in device pixels. With keeping switched off or not possible, the function
 * draws straight on the painter.
 */
#include "slices/ZVKeptOverlay.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

bool& keepingEnabled()
{
    static bool enabled = true;
    return enabled;
}

} // namespace

void ZVKeptOverlay::setKeepingEnabled(bool enabled) { keepingEnabled() = enabled; }

// Stops at the first pixel whose alpha is below 255; a format without an alpha channel needs no
// look at the pixels.
bool ZVKeptOverlay::isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

void ZVKeptOverlay::paint(QPainter& painter, bool unchanged, bool keepable,
                          const std::function<void(QPainter&)>& draw)
{
    if (!keepingEnabled()) {
        draw(painter);
        return;
    }
    const QPaintDevice* device = painter.device();
    if (!keepable || !device || device->devicePixelRatioF() != 1.0) {
        drop();
        draw(painter);
        return;
    }
    const QSize size(device->width(), device->height());
    const QTransform transform = painter.transform();
    if (!unchanged || m_image.size() != size || transform != m_transform) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        m_transform = transform;
        QPainter layer(&m_image);
        // The layer takes the painter's transform, so the drawing lands on the same device pixels
        // as it would directly.
        layer.setTransform(transform);
        layer.setRenderHints(painter.renderHints());
        layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw(layer);
        layer.end();
        ++m_redrawCount;
        // Opaque all over, the image is drawn as one without alpha: a copy.
        m_opaque = isOpaque(m_image);
        // This image borrows m_image's pixels without owning them, so m_image must keep its buffer
        // as long as m_drawn is in use.
        m_drawn = m_opaque ? QImage(m_image.constBits(), m_image.width(), m_image.height(), m_image.bytesPerLine(),
                                    QImage::Format_RGB32)
                           : m_image;
    }
    // Within the painter's clip, as the overlay itself would have drawn.
    painter.save();
    // The transform is already in the kept pixels; leaving it set would apply it twice.
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), m_drawn);
    painter.restore();
}

void ZVKeptOverlay::drop()
{
    m_drawn = QImage();
    m_image = QImage();
    m_transform = QTransform();
}
