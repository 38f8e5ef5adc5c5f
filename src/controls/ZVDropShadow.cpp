/*
 * Builds a shadow from the alpha channel of a drawing. The drawing is first rendered into a layer
 * of its own, whose alpha is copied into a larger buffer, blurred, tinted and painted at the
 * offset, with the layer on top. The margin both enlarges the buffer and shifts the shadow back,
 * so the two uses must agree.
 */
#include "controls/ZVDropShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box blur of a row or column of alpha values, radius r, edges transparent.
void boxBlur(const std::vector<int>& in, std::vector<int>& out, int count, int stride, int offset, int r)
{
    // The sum slides along the line, so the cost does not grow with r. With r = 1, the values 0,
    // 90, 0 become 30, 30, 30. Input and output must be different buffers, because values already
    // passed are read again when they leave the window.
    const int window = 2 * r + 1;
    int sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += (i >= 0 && i < count) ? in[offset + i * stride] : 0;
    for (int i = 0; i < count; ++i) {
        out[offset + i * stride] = (sum + window / 2) / window;
        const int leaving = i - r;
        const int entering = i + r + 1;
        sum -= (leaving >= 0 && leaving < count) ? in[offset + leaving * stride] : 0;
        sum += (entering >= 0 && entering < count) ? in[offset + entering * stride] : 0;
    }
}

} // namespace

int ZVDropShadow::margin() const { return static_cast<int>(std::ceil(m_blurRadius)) + 1; }

QImage ZVDropShadow::shadowOfImage(const QImage& image) const
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int grow = margin();
    const int w = source.width() + 2 * grow;
    const int h = source.height() + 2 * grow;
    std::vector<int> alpha(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            alpha[static_cast<std::size_t>(y + grow) * w + x + grow] = qAlpha(row[x]);
    }

    // Three box passes each way approach a Gaussian whose spread is about half the radius.
    const double sigma = std::max(0.0, m_blurRadius / 2.0);
    // A blur radius of 4 gives sigma 2 and a box radius of 2; a radius of 1 gives 0, which skips
    // the blur and leaves a sharp shadow.
    const int boxRadius = static_cast<int>(std::lround(std::sqrt(sigma * sigma + 1.0 / 3.0) - 0.5));
    if (boxRadius > 0) {
        std::vector<int> scratch(alpha.size());
        for (int pass = 0; pass < 3; ++pass) {
            // Rows go into scratch and columns come back, so each pass ends with its result in
            // alpha.
            for (int y = 0; y < h; ++y)
                boxBlur(alpha, scratch, w, 1, y * w, boxRadius);
            for (int x = 0; x < w; ++x)
                boxBlur(scratch, alpha, h, w, x, boxRadius);
        }
    }

    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    const double tint = m_color.alphaF();
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = std::clamp(static_cast<int>(std::lround(alpha[static_cast<std::size_t>(y) * w + x] * tint)), 0, 255);
            // The image format stores premultiplied colour, so the tint is scaled by the new
            // alpha.
            row[x] = qPremultiply(qRgba(m_color.red(), m_color.green(), m_color.blue(), a));
        }
    }
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    return shadow;
}

void ZVDropShadow::paint(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& drawing) const
{
    const QRect area = bounds.toAlignedRect();
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is read.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.translate(-area.topLeft());
        drawing(layerPainter);
    }
    const QImage shadow = shadowOfImage(layer);
    // The shadow image is larger by the margin on each side, so it starts that much further up and
    // left.
    painter.drawImage(QPointF(area.topLeft()) + m_offset - QPointF(margin(), margin()), shadow);
    painter.drawImage(area.topLeft(), layer);
}
