/*
 * Paints the tag's background box, and copies the tag's generated image to the canvas cut where
 * the slice part ends, drawing nothing when there is no image.
 */
#include "slices/ZVSliceStringTexture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void ZVSliceStringTexture::_drawBoxWithFrameSize(QPainter& painter, platform::Size size)
{
    const double w = size.width, h = size.height;
    const double r = std::min(kCornerRadius, std::min(w, h) / 2);
    // Square corners but the lower-right one (y down here).
    QPainterPath box;
    box.moveTo(0, 0);
    box.lineTo(w, 0);
    box.lineTo(w, h - r);
    // Starts at three o'clock, at (w, h − r), and turns clockwise to six o'clock, at (w − r, h);
    // the next line then runs along the bottom edge.
    box.arcTo(QRectF(w - 2 * r, h - 2 * r, 2 * r, 2 * r), 0, -90);
    box.lineTo(0, h);
    box.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(box, boxColor());
    painter.restore();
}

void ZVSliceStringTexture::drawWithBounds(QPainter& painter, const platform::Rect& bounds,
                                          const platform::Rect& intersection, const platform::Rect& baseIntersection)
{
    genTextureIfNeeded();
    if (!texName())
        return;
    // With bounds starting at x 10 and an intersection ending at x 40 the target is 30 wide,
    // whatever the tag's own width.
    const QRectF target(bounds.origin.x, bounds.origin.y, platform::maxX(intersection) - bounds.origin.x,
                        platform::maxY(intersection) - bounds.origin.y);
    const QRectF source(0, 0, baseIntersection.size.width, baseIntersection.size.height);
    // One texel a unit, as the canvas draws its tags: the unscaled copy.
    if (target.size() == source.size())
        painter.drawImage(target.topLeft(), lastBitmapRep(), source);
    else
        painter.drawImage(target, lastBitmapRep(), source);
}
