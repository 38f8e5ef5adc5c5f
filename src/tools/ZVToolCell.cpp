/*
 * Draws a palette cell in layers: the shared frame image first, then either the selection fill or
 * the small icon. A cell without an image, or one being pressed, stops after the frame.
 */
#include "tools/ZVToolCell.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "tools/ZVToolsPaletteImages.h"

#include <QPainter>

QColor ZVToolCell::selectedFillColor() { return UmbraStyle::calibratedWhite(50.0 / 255.0, 0.8); }

const QImage& ZVToolCell::frameImage()
{
    // Built once, on the first call; the images must be registered before the lookup by name.
    static const QImage image = [] {
        registerToolsPaletteImages();
        return UmbraImages::imageNamed(QStringLiteral("ToolFrame"));
    }();
    return image;
}

void ZVToolCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(frame.topLeft(), frameImage());
    const QImage icon = image();
    // A cell 24 wide places its icon (24 - 16) / 2 = 4 from the left edge. The selection fill is
    // inset by 1 on each side, leaving the frame's border visible.
    if (!icon.isNull() && !isHighlighted()) {
        if (state() == ZVOnState)
            painter.fillRect(frame.adjusted(1, 1, -1, -1), selectedFillColor());
        else
            painter.drawImage(QPointF(frame.x() + (frame.width() - 16) / 2, frame.y() + (frame.height() - 16) / 2),
                              icon);
    }
    painter.restore();
}
