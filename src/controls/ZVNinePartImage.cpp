/*
 * Cuts an image into nine tiles once, in the constructor, and later draws them into any rectangle.
 * A tile size that is not positive leaves all parts null, and drawing then does nothing. A null
 * image still gives parts of the right size, but fully transparent.
 */
#include "controls/ZVNinePartImage.h"

#include <QPainter>

#include <cmath>

ZVNinePartImage::ZVNinePartImage(const QImage& image, const QRectF& tileRect)
{
    const double tw = tileRect.width();
    const double th = tileRect.height();
    // Written as a negation so that a NaN size is refused too.
    if (!(tw > 0 && th > 0))
        return;
    // Part sizes are whole pixels, rounded up: a tile 4.5 wide gets a part 5 wide.
    const QSize partSize(static_cast<int>(std::ceil(tw)), static_cast<int>(std::ceil(th)));
    const double imageHeight = image.isNull() ? 3 * th : image.deviceIndependentSize().height();
    for (int index = 0; index < PartCount; ++index) {
        const int column = index % 3;
        const int rowFromTop = index / 3;
        // Rows count from the bottom of the image: the top row starts at 2 × th.
        const double rowFromBottom = 2 - rowFromTop;
        // With tiles 10 high and an image 30 high, the top row is read from y 0 and the bottom row
        // from y 20. The grid rests on the bottom edge, so in an image 32 high the top row starts
        // at y 2.
        const QRectF source(column * tw, imageHeight - (rowFromBottom + 1) * th, tw, th);
        QImage part(partSize, QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        if (!image.isNull()) {
            QPainter painter(&part);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // An upward shift by the rectangle's y is a shift toward the top here.
            painter.drawImage(QRectF(tileRect.x(), -tileRect.y(), tw, th), image, source);
        }
        m_parts[index] = part;
    }
}

void ZVNinePartImage::drawInRect(QPainter& painter, const QRectF& rect) const
{
    // The constructor fills all parts or none, so testing one is enough.
    if (m_parts[Center].isNull() || rect.isEmpty())
        return;
    const auto size = [this](Part p) { return QSizeF(m_parts[p].size()); };
    const double left = size(TopLeftCorner).width();
    const double right = size(TopRightCorner).width();
    const double top = size(TopLeftCorner).height();
    const double bottom = size(BottomLeftCorner).height();
    const double x0 = rect.left();
    const double y0 = rect.top();
    const double x1 = rect.right();
    const double y1 = rect.bottom();
    // With corners 8 wide, a rectangle of 30 leaves 14 for the middle. One of 12 leaves 0: the
    // corners keep their size and overlap, the later drawn right one on top.
    const double innerWidth = std::max(0.0, rect.width() - left - right);
    const double innerHeight = std::max(0.0, rect.height() - top - bottom);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(x0, y0, left, top), m_parts[TopLeftCorner]);
    painter.drawImage(QRectF(x0 + left, y0, innerWidth, top), m_parts[TopEdge]);
    // The right and bottom parts are placed from the far edges, so they stay flush with the
    // rectangle at any size.
    painter.drawImage(QRectF(x1 - right, y0, right, top), m_parts[TopRightCorner]);
    painter.drawImage(QRectF(x0, y0 + top, left, innerHeight), m_parts[LeftEdge]);
    painter.drawImage(QRectF(x0 + left, y0 + top, innerWidth, innerHeight), m_parts[Center]);
    painter.drawImage(QRectF(x1 - right, y0 + top, right, innerHeight), m_parts[RightEdge]);
    painter.drawImage(QRectF(x0, y1 - bottom, left, bottom), m_parts[BottomLeftCorner]);
    painter.drawImage(QRectF(x0 + left, y1 - bottom, innerWidth, bottom), m_parts[BottomEdge]);
    painter.drawImage(QRectF(x1 - right, y1 - bottom, right, bottom), m_parts[BottomRightCorner]);
    painter.restore();
}
