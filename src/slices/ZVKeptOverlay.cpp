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
        layer.setTransform(transform);
        layer.setRenderHints(painter.renderHints());
        layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw(layer);
        ++m_redrawCount;

    }
    // Within the painter's clip, as the overlay itself would have drawn.
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), m_image);
    painter.restore();
}

void ZVKeptOverlay::drop()
{
    m_image = QImage();
    m_transform = QTransform();
}
