/*
 * Draws the whole check box, image and title, without calling the platform cell's drawing. The box
 * origin and the title rectangle both measure currentImage(), so they stay in step when state or
 * highlight changes the image.
 */
#include "controls/UmbraCheckBoxCell.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraStyle.h"
#include "platform/Geometry.h"

#include <QPainter>

#include <cmath>

namespace {

// The order must match the name table in slot().
enum Slot { OnNormal, OnPressed, OffNormal, OffPressed, SlotCount };

const UmbraImageSlot& slot(Slot which)
{
    static const UmbraImageSlot images[SlotCount] = {
        UmbraImageSlot(QStringLiteral("HUD-Checkbox_On-N")),
        UmbraImageSlot(QStringLiteral("HUD-Checkbox_On-P")),
        UmbraImageSlot(QStringLiteral("HUD-Checkbox_Off-N")),
        UmbraImageSlot(QStringLiteral("HUD-Checkbox_Off-P")),
    };
    return images[which];
}

// Narrows to float first, then rounds halves away from zero: 6.5 gives 7.
float roundedf(double value)
{
    return std::round(static_cast<float>(value));
}

} // namespace

void UmbraCheckBoxCell::loadImages()
{
    for (int i = 0; i < SlotCount; ++i)
        slot(Slot(i)).image();
}

UmbraCheckBoxCell::UmbraCheckBoxCell()
{
    loadImages();
}

UmbraCheckBoxCell::UmbraCheckBoxCell(const QString& title) : ZVPlatformButtonCell(title)
{
    loadImages();
}

const UmbraImageSlot& UmbraCheckBoxCell::currentImage() const
{
    if (state() == ZVOnState)
        return slot(isHighlighted() ? OnPressed : OnNormal);
    // Each state other than on, a mixed one included, shows an off image.
    return slot(isHighlighted() ? OffPressed : OffNormal);
}

QPointF UmbraCheckBoxCell::imageOriginForFrame(const QRectF& frame) const
{
    const QSizeF size = currentImage().size();
    const float y = roundedf((frame.height() - size.height()) / 2 + frame.y());
    // Only a centred box has its x rounded; beside a title it keeps the frame's own left edge.
    const float x = title().isEmpty() ? roundedf((frame.width() - size.width()) / 2 + frame.x())
                                      : static_cast<float>(frame.x());
    return {x, y};
}

UmbraTextAttributes UmbraCheckBoxCell::titleAttributes() const
{
    const QColor color = isEnabled() ? UmbraStyle::titleColor() : UmbraStyle::disabledTitleColor();
    return UmbraTextAttributes(UmbraStyle::titleFont(), color, Qt::AlignLeft);
}

QRectF UmbraCheckBoxCell::titleRectForFrame(const QRectF& frame) const
{
    const QSizeF size = currentImage().size();
    const double textHeight = titleAttributes().lineHeight();
    // Leaves 3 between image and title and 1 at the right end. In a frame 100 wide at x 0 with an
    // image 14 wide, the title starts at 17, is 82 wide and ends at 99.
    const QRectF rect(frame.x() + size.width() + 3, frame.y() + (frame.height() - textHeight) / 2,
                      frame.width() - size.width() - 4, textHeight);
    return platform::integralRect(platform::Rect::fromQRectF(rect)).toQRectF();
}

void UmbraCheckBoxCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The opacity covers the image alone: restore() ends it before the title, which shows the
    // disabled state through its colour.
    painter.setOpacity(isEnabled() ? 1.0 : 0.75);
    painter.drawImage(imageOriginForFrame(frame), currentImage().image());
    painter.restore();
    if (!title().isEmpty())
        titleAttributes().drawInRect(painter, titleRectForFrame(frame), title());
}
