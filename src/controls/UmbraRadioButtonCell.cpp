/*
 * Draws a radio button as one state image with a title to its right. The image is chosen anew from
 * the highlight and on/off state for each drawing, and the title rectangle is derived from that
 * image's width. Images and text attributes are function-level statics, created on first use and
 * shared by the cells.
 */
#include "controls/UmbraRadioButtonCell.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraStyle.h"

#include <QPainter>

#include <cmath>

const UmbraImageSlot& UmbraRadioButtonCell::radioOffImage()
{
    static const UmbraImageSlot slot(QStringLiteral("HUDRadioOffN"));
    return slot;
}

const UmbraImageSlot& UmbraRadioButtonCell::radioOnImage()
{
    static const UmbraImageSlot slot(QStringLiteral("HUDRadioOnN"));
    return slot;
}

const UmbraImageSlot& UmbraRadioButtonCell::radioPressedImage()
{
    static const UmbraImageSlot slot(QStringLiteral("HUDRadioOnP"));
    return slot;
}

UmbraRadioButtonCell::UmbraRadioButtonCell()
{
    setButtonType(ZVRadioButton);
}

UmbraRadioButtonCell::UmbraRadioButtonCell(const QString& title) : ZVPlatformButtonCell(title)
{
    setButtonType(ZVRadioButton);
}

const UmbraTextAttributes& UmbraRadioButtonCell::titleAttributes()
{
    static const UmbraTextAttributes attributes(UmbraStyle::titleFont(), UmbraStyle::titleColor(), Qt::AlignLeft);
    return attributes;
}

const UmbraImageSlot& UmbraRadioButtonCell::currentImage() const
{
    if (isHighlighted())
        return radioPressedImage();
    return state() == ZVOnState ? radioOnImage() : radioOffImage();
}

QRectF UmbraRadioButtonCell::titleRectForFrame(const QRectF& frame) const
{
    const float imageWidth = static_cast<float>(currentImage().width());
    const float textHeight = static_cast<float>(titleAttributes().lineHeight());
    // For a 100 by 20 frame at 0,0, an image 16 wide and text 14 high, the result is x 19, y 1,
    // width 80, height 14.
    const float x = std::round(static_cast<float>(frame.x()) + imageWidth + 3);
    const float y = std::round(static_cast<float>(frame.y()) - 2 + (static_cast<float>(frame.height()) - textHeight) / 2);
    const float w = std::ceil(static_cast<float>(frame.width()) - imageWidth - 4);
    const float h = std::ceil(textHeight);
    return {x, y, w, h};
}

void UmbraRadioButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The image keeps its own size at the frame's top left; just the title is centred vertically,
    // less 2 points.
    painter.drawImage(frame.topLeft(), currentImage().image());
    painter.restore();
    if (!title().isEmpty())
        titleAttributes().drawInRect(painter, titleRectForFrame(frame), title());
}
