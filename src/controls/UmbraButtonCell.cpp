/*
 * Paints a push button from two caps at their natural width and a fill stretched across the gap.
 * currentImages() picks the set, and both the drawing and titleRectForFrame() measure from it, so
 * the title follows the caps. The image slots and the title attributes are function-local statics,
 * built at first use and shared by the cells.
 */
#include "controls/UmbraButtonCell.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraStyle.h"
#include "platform/Geometry.h"

#include <QPainter>

#include <cmath>

namespace {

// The order must match the name table in slot(), which is indexed by these values.
enum Slot {
    NormalLeft, NormalFill, NormalRight,
    PressedLeft, PressedFill, PressedRight,
    BlueLeft, BlueFill, BlueRight,
    Help, SlotCount
};

const UmbraImageSlot& slot(Slot which)
{
    static const UmbraImageSlot images[SlotCount] = {
        UmbraImageSlot(QStringLiteral("buttonLeft-N")),     UmbraImageSlot(QStringLiteral("buttonFill-N")),
        UmbraImageSlot(QStringLiteral("buttonRight-N")),    UmbraImageSlot(QStringLiteral("buttonLeft-P")),
        UmbraImageSlot(QStringLiteral("buttonFill-P")),     UmbraImageSlot(QStringLiteral("buttonRight-P")),
        UmbraImageSlot(QStringLiteral("BluebuttonLeft-N")), UmbraImageSlot(QStringLiteral("BluebuttonFill-N")),
        UmbraImageSlot(QStringLiteral("BluebuttonRight-N")), UmbraImageSlot(QStringLiteral("Help_Button")),
    };
    return images[which];
}

} // namespace

void UmbraButtonCell::loadImages()
{
    for (int i = 0; i < SlotCount; ++i) {
        if (!slot(Slot(i)).isLoaded())
            slot(Slot(i)).image();
    }
}

UmbraButtonCell::UmbraButtonCell()
{
    loadImages();
}

UmbraButtonCell::UmbraButtonCell(const QString& title) : ZVPlatformButtonCell(title)
{
    loadImages();
}

const UmbraTextAttributes& UmbraButtonCell::titleAttributes()
{
    static const UmbraTextAttributes attributes(UmbraStyle::titleFont(), UmbraStyle::titleColor(), Qt::AlignHCenter);
    return attributes;
}

bool UmbraButtonCell::isDefaultButton() const
{
    return keyEquivalent() == QStringLiteral("\r");
}

UmbraButtonCell::CapImages UmbraButtonCell::currentImages() const
{
    // Tested before the highlight, so a pressed default button keeps its blue images; the interior
    // drawing marks the press through the composition mode instead.
    if (isDefaultButton())
        return {&slot(BlueLeft), &slot(BlueFill), &slot(BlueRight)};
    if (isHighlighted())
        return {&slot(PressedLeft), &slot(PressedFill), &slot(PressedRight)};
    return {&slot(NormalLeft), &slot(NormalFill), &slot(NormalRight)};
}

QRectF UmbraButtonCell::titleRectForFrame(const QRectF& frame) const
{
    const CapImages images = currentImages();
    const double leftWidth = images.left->width();
    const double fillWidth = std::trunc(frame.width() - leftWidth - images.right->width());
    const double textHeight = titleAttributes().lineHeight();
    // The title is centred on the fill image's height, not the frame's, then raised by one. With y
    // 10, a fill 20 high and text 14 high, the top is 10 - 1 + 3 = 12.
    const QRectF rect(frame.x() + leftWidth, frame.y() - 1 + (images.fill->height() - textHeight) / 2,
                      fillWidth, textHeight);
    return platform::integralRect(platform::Rect::fromQRectF(rect)).toQRectF();
}

void UmbraButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    const double x = frame.x();
    const double y = frame.y();
    if (bezelStyle() == ZVHelpButtonBezelStyle) {
        painter.save();
        // SourceAtop paints only where the target already has coverage and keeps the target's
        // alpha; SourceOver blends normally.
        painter.setCompositionMode(isHighlighted() ? QPainter::CompositionMode_SourceAtop
                                                   : QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPointF(x, y), slot(Help).image());
        painter.restore();
        return;
    }
    // From here the platform cell does all the drawing, so neither the caps nor the dark title
    // below are painted.
    if (!image().isNull()) {
        ZVPlatformButtonCell::drawInteriorWithFrame(painter, frame, controlView);
        return;
    }
    const CapImages images = currentImages();
    const bool atop = isDefaultButton() && isHighlighted();
    const double leftWidth = images.left->width();
    const double rightWidth = images.right->width();
    // Truncated to whole units: a frame 80.5 wide with caps of 10 gives a fill of 60, not 60.5.
    const double fillWidth = std::trunc(frame.width() - leftWidth - rightWidth);

    painter.save();
    painter.setCompositionMode(atop ? QPainter::CompositionMode_SourceAtop : QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(x, y), images.left->image());
    // Placed from the frame's right edge, so a fraction lost in the fill's width falls before this
    // cap and the outer edge stays exact.
    painter.drawImage(QPointF(x + frame.width() - rightWidth, y), images.right->image());
    // In a frame no wider than its caps the fill is left out and the caps may overlap.
    if (fillWidth > 0)
        painter.drawImage(QRectF(x + leftWidth, y, fillWidth, images.fill->height()), images.fill->image());
    painter.restore();

    if (!title().isEmpty())
        titleAttributes().drawInRect(painter, titleRectForFrame(frame), title());
}
